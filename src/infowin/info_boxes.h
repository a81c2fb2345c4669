#pragma once

// The two ways the main window shows the About box class.

#include <QFont>
#include <QIcon>
#include <QString>

class QWidget;

namespace kelvo {

// The About box, offering the read-me file when one is found and not empty;
// closing it with OK then opens the file in the program's read-me viewer.
void ShowAboutBox(QWidget* parent, const QFont& font, const QIcon& icon);

// One line of text with the system's error icon, centred on (500, 200); modal.
void ShowErrorBox(QWidget* parent, const QFont& font, const QString& text);

}  // namespace kelvo
