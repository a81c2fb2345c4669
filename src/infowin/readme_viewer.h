#pragma once

// The read-me viewer: one modeless, resizable window for the whole program
// that shows the read-me file read-only in a fixed-pitch font.
//
// Rules for callers:
// - Window thread only; a QApplication must exist while a window is open.
// - Open with a file name that has no folder: it is looked for in the current
//   folder, then beside the executable, then in the installed data folder.
// - The window belongs to its parent: it goes when the parent goes.

#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <cstdint>

class QPlainTextEdit;
class QWidget;

namespace kelvo {

inline constexpr const char* READ_ME_FILE_NAME = "ReadKlv.txt";

// States of the viewer's window: created, its text control made, its text loaded.
inline constexpr std::uint32_t VIEW_OPEN = 0x10000;
inline constexpr std::uint32_t VIEW_INITIALISED = 0x20000;
inline constexpr std::uint32_t VIEW_LOADED = 0x40000;

// The folders the read-me is looked for in, in order.
QStringList ReadMeFolders();
// Tests name their own folders; an empty list restores the usual ones.
void SetReadMeFolders(QStringList folders);
// The path of the first file of that name in the folders that can be opened
// and is not empty, or an empty string.
QString FindReadMeFile(const QString& fileName);

class ReadMeWindow;

class CReadMeDlg {
public:
    CReadMeDlg() = default;
    ~CReadMeDlg();
    CReadMeDlg(const CReadMeDlg&) = delete;
    CReadMeDlg& operator=(const CReadMeDlg&) = delete;

    // Shows the file in a new window, or restores the open window from the
    // minimised state without reading the file again. A missing or empty file
    // opens nothing. Returns whether a window exists afterwards.
    bool Open(const QString& fileName, QWidget* parent);

    std::uint32_t ViewFlags() const { return m_viewFlags; }
    // The window and its text control while the window exists, else null.
    QWidget* Window() const;
    QPlainTextEdit* Editor() const;

private:
    friend class ReadMeWindow;

    QPointer<ReadMeWindow> m_window;
    QMetaObject::Connection m_windowGone;
    QString m_path;
    std::uint32_t m_viewFlags = 0;
};

// The program's one viewer.
extern CReadMeDlg g_readMeViewer;

}  // namespace kelvo
