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

// Loads the error box's icon from the program's resources and keeps it in
// memory. The program calls it at start-up before it reserves its large
// blocks, so that the box that reports a refused reservation finds its icon
// ready instead of asking for memory that may not be there.
void PrepareErrorBox();

// One line of text with the error icon, centred on (500, 200); modal. The icon
// is the program's own (prepared by PrepareErrorBox, else loaded now), never
// the icon theme's. When memory runs out while the box is made or shown, the
// text goes to standard error instead.
void ShowErrorBox(QWidget* parent, const QFont& font, const QString& text);

// Writes a line of text on standard error without allocating memory, for
// reports made when memory has run out. Characters outside ASCII are written
// as '?'.
void WriteErrorLine(const QString& text) noexcept;
void WriteErrorLine(const char* text) noexcept;

}  // namespace kelvo
