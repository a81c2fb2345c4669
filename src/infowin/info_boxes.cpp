#include "infowin/info_boxes.h"

#include <QApplication>
#include <QStyle>
#include <QWidget>

#include "infowin/about_box.h"
#include "infowin/readme_viewer.h"

namespace kelvo {

void ShowAboutBox(QWidget* parent, const QFont& font, const QIcon& icon) {
    const QString readMe = QString::fromLatin1(READ_ME_FILE_NAME);
    const bool offered = !FindReadMeFile(readMe).isEmpty();
    AboutBoxParams params;
    params.parent = parent;
    params.flags = ABOUT_MODE_ABOUT;
    params.font = font;
    params.icon = icon;
    if (offered) params.fileName = readMe;
    if (CAboutBox::Run(params) == ABOUT_RESULT_OK && offered) g_readMeViewer.Open(readMe, parent);
}

void ShowErrorBox(QWidget* parent, const QFont& font, const QString& text) {
    const QStyle* style = parent != nullptr ? parent->style() : QApplication::style();
    AboutBoxParams params;
    params.parent = parent;
    params.flags = ABOUT_MODE_ERROR;
    params.font = font;
    params.icon = style->standardIcon(QStyle::SP_MessageBoxCritical);
    params.messageLines = {text};
    CAboutBox::Run(params);
}

}  // namespace kelvo
