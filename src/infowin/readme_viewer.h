#pragma once

// The read-me viewer: one modeless, resizable window for the whole program
// that shows the read-me file read-only in a fixed-pitch font.
//
// Rules for callers:
// - Window thread only; a QApplication must exist while a window is open.
// - Open with a file name that has no folder: it is looked for in the current
//   folder, beside the executable, in share/kelvo beside the executable's
//   folder, then in the data folder the build was configured with.
// - Only a regular file that is not empty counts; nothing else is ever opened
//   in a way that could block (a FIFO, a device).
// - The window belongs to its parent: it goes when the parent goes, and at the
//   latest when the application is about to quit. The viewer object never
//   deletes the window itself, so a viewer destroyed at the process's exit
//   touches no widget.

#include <QPointer>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

class QFont;
class QPlainTextEdit;
class QWidget;

namespace kelvo {

inline constexpr const char* READ_ME_FILE_NAME = "ReadKlv.txt";

// States of the viewer's window: created, its text control made, its text loaded.
inline constexpr std::uint32_t VIEW_OPEN = 0x10000;
inline constexpr std::uint32_t VIEW_INITIALISED = 0x20000;
inline constexpr std::uint32_t VIEW_LOADED = 0x40000;

// The viewer shows at most this many bytes of the file, cut at the last line
// end inside them, and at most READ_ME_SHOWN_LINES lines of them; a line longer
// than READ_ME_LONGEST_LINE characters is cut there. Larger texts take the
// window thread seconds to lay out: its time and memory grow with the bytes
// and, above all, with the lines (a megabyte of empty lines is a million).
inline constexpr qint64 READ_ME_SHOWN_BYTES = 1024 * 1024;
inline constexpr int READ_ME_SHOWN_LINES = 10000;
inline constexpr int READ_ME_LONGEST_LINE = 4096;
// The last line of a text cut at READ_ME_SHOWN_BYTES or at READ_ME_SHOWN_LINES,
// and the end of a cut line.
inline constexpr const char* READ_ME_REST_NOT_SHOWN =
    "[The rest of the file is not shown: it is longer than 1 MB.]";
inline constexpr const char* READ_ME_LINES_NOT_SHOWN =
    "[The rest of the file is not shown: it has more than 10000 lines.]";
inline constexpr const char* READ_ME_LINE_CUT = " [The rest of this line is not shown.]";

// The folders the read-me is looked for in, in order.
QStringList ReadMeFolders();
// Tests name their own folders; an empty list restores the usual ones.
void SetReadMeFolders(QStringList folders);
// The path of the first regular file of that name in the folders that can be
// opened and is not empty, or an empty string.
QString FindReadMeFile(const QString& fileName);
// The text the viewer shows for the file at `path`, bounded as above; empty
// when it is not a readable regular file. Shown bytes that are valid UTF-8
// show as their characters; otherwise every byte shows as the ISO-8859-1
// character of its number, so none is dropped or replaced. A byte-order mark
// stays as U+FEFF; line ends, tabs and control characters stay as they are.
QString ReadMeText(const QString& path);

// A fixed-pitch face in the size of `preferred`: `preferred` itself when its
// characters all advance alike, else the first of the usual monospace families
// that does. Qt's own fixed-pitch flag is not asked: it is false for some
// monospace faces.
QFont FixedPitchFont(const QFont& preferred);

class ReadMeWindow;
struct ReadMeState;

class CReadMeDlg {
public:
    CReadMeDlg();
    // Leaves an open window alone: it may run at the process's exit, when the
    // window system may be gone. The window goes with its parent or when the
    // application is about to quit, and outlives the viewer safely.
    ~CReadMeDlg();
    CReadMeDlg(const CReadMeDlg&) = delete;
    CReadMeDlg& operator=(const CReadMeDlg&) = delete;

    // Shows the file in a new window, or restores the open window from the
    // minimised state without reading the file again. A missing or empty file
    // opens nothing. Returns whether a window exists afterwards.
    bool Open(const QString& fileName, QWidget* parent);

    std::uint32_t ViewFlags() const;
    // The window and its text control while the window exists, else null.
    QWidget* Window() const;
    QPlainTextEdit* Editor() const;

private:
    QPointer<ReadMeWindow> m_window;
    // The file and the view flags, shared with the window, which resets the
    // flags when it goes, whether or not the viewer still exists.
    std::shared_ptr<ReadMeState> m_state;
};

// The program's one viewer.
extern CReadMeDlg g_readMeViewer;

}  // namespace kelvo
