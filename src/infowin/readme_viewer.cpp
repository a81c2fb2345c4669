#include "infowin/readme_viewer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QTextCursor>
#include <QWidget>
#include <algorithm>

#include "infowin/version_info.h"

#ifndef KELVO_DATA_DIR
#error "KELVO_DATA_DIR must come from the build: the installed data folder"
#endif

namespace kelvo {

CReadMeDlg g_readMeViewer;

namespace {

constexpr int kClientWidth = 400;
constexpr int kClientHeight = 300;
constexpr int kWindowX = 100;
constexpr int kWindowY = 80;
constexpr int kMargin = 5;
// The file may have grown since its length was taken: read a little more.
constexpr qint64 kReadReserve = 4;
// Room for the version texts; ReadVersionInfo writes at most 61 characters.
constexpr int kVersionBufferChars = 64;

QStringList& FolderOverride() {
    static QStringList folders;
    return folders;
}

// The length of a file opened for reading; 0 when it cannot be opened.
qint64 FileLength(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return 0;
    return file.size();
}

void SelectNothing(QPlainTextEdit* editor) {
    QTextCursor cursor = editor->textCursor();
    cursor.clearSelection();
    editor->setTextCursor(cursor);
}

}  // namespace

QStringList ReadMeFolders() {
    if (!FolderOverride().isEmpty()) return FolderOverride();
    // A program started from a desktop launcher does not start in its own
    // folder, so the current folder is only the first place to look.
    return {QDir::currentPath(), QCoreApplication::applicationDirPath(),
            QStringLiteral(KELVO_DATA_DIR)};
}

void SetReadMeFolders(QStringList folders) { FolderOverride() = std::move(folders); }

QString FindReadMeFile(const QString& fileName) {
    for (const QString& folder : ReadMeFolders()) {
        const QString path = QDir(folder).filePath(fileName);
        if (FileLength(path) != 0) return path;
    }
    return QString();
}

// The viewer's window. Its construction is the window's initialisation.
class ReadMeWindow : public QWidget {
public:
    ReadMeWindow(CReadMeDlg& owner, QWidget* parent)
        : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
          m_owner(owner) {
        setAttribute(Qt::WA_DeleteOnClose);
        resize(kClientWidth, kClientHeight);
        move(kWindowX, kWindowY);

        m_editor = new QPlainTextEdit(this);
        m_editor->setGeometry(kMargin, kMargin, kClientWidth - 2 * kMargin,
                              kClientHeight - 2 * kMargin);
        m_editor->setReadOnly(true);
        m_editor->setLineWrapMode(QPlainTextEdit::NoWrap);
        m_editor->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        m_owner.m_viewFlags |= VIEW_INITIALISED;
    }

    QPlainTextEdit* Editor() const { return m_editor; }

protected:
    void showEvent(QShowEvent* event) override {
        QWidget::showEvent(event);
        if ((m_owner.m_viewFlags & VIEW_INITIALISED) == 0 ||
            (m_owner.m_viewFlags & VIEW_LOADED) != 0) {
            return;
        }
        m_owner.m_viewFlags |= VIEW_LOADED;
        LoadText();
        SelectNothing(m_editor);
    }

    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        if ((m_owner.m_viewFlags & VIEW_LOADED) == 0 || isMinimized()) return;
        m_editor->resize(std::max(0, width() - 2 * kMargin), std::max(0, height() - 2 * kMargin));
    }

    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape) {
            close();
            return;
        }
        // F1 has no meaning here; it must not reach the main window either.
        if (event->key() == Qt::Key_F1) return;
        QWidget::keyPressEvent(event);
    }

private:
    // The file's bytes as they are; bytes that are not UTF-8 show as replacement
    // characters. A file that cannot be read leaves the text empty.
    void LoadText() {
        QFile file(m_owner.m_path);
        if (!file.open(QIODevice::ReadOnly)) return;
        const qint64 length = file.size();
        if (length == 0) return;
        const QByteArray bytes = file.read(length + kReadReserve);
        if (bytes.isEmpty()) return;
        m_editor->setPlainText(QString::fromUtf8(bytes));
    }

    CReadMeDlg& m_owner;
    QPlainTextEdit* m_editor = nullptr;
};

CReadMeDlg::~CReadMeDlg() {
    // A window still open when the viewer goes must not report back to it.
    if (m_window != nullptr) {
        QObject::disconnect(m_windowGone);
        if (QCoreApplication::instance() != nullptr) delete m_window.data();
    }
}

QWidget* CReadMeDlg::Window() const { return m_window.data(); }

QPlainTextEdit* CReadMeDlg::Editor() const {
    return m_window != nullptr ? m_window->Editor() : nullptr;
}

bool CReadMeDlg::Open(const QString& fileName, QWidget* parent) {
    if (m_viewFlags != 0 && m_window != nullptr) {
        if (m_window->isMinimized()) m_window->showNormal();
        SelectNothing(m_window->Editor());
        return true;
    }

    char company[kVersionBufferChars] = {};
    char product[kVersionBufferChars] = {};
    char legal[kVersionBufferChars] = {};
    VersionFixedInfo fixed;
    QString title = fileName;
    if (ReadVersionInfo(fixed, {company, product, legal}) >= VERSION_RESULT_TEXTS) {
        title = QString::fromLatin1(product) + QLatin1Char(' ') + fileName;
    }

    const QString path = FindReadMeFile(fileName);
    if (path.isEmpty()) return false;

    m_path = path;
    m_viewFlags = VIEW_OPEN;
    m_window = new ReadMeWindow(*this, parent);
    m_windowGone = QObject::connect(m_window, &QObject::destroyed, [this] { m_viewFlags = 0; });
    m_window->setWindowTitle(title);
    m_window->show();
    SelectNothing(m_window->Editor());
    return true;
}

}  // namespace kelvo
