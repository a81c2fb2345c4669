#include "infowin/readme_viewer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QStringDecoder>
#include <QTextCursor>
#include <QWidget>
#include <algorithm>
#include <cerrno>

#include "version/version_info.h"

#ifndef KELVO_DATA_DIR
#error "KELVO_DATA_DIR must come from the build: the installed data folder"
#endif

namespace kelvo {

CReadMeDlg g_readMeViewer;

struct ReadMeState {
    QString path;
    std::uint32_t viewFlags = 0;
};

namespace {

constexpr int kClientWidth = 400;
constexpr int kClientHeight = 300;
constexpr int kWindowX = 100;
constexpr int kWindowY = 80;
constexpr int kMargin = 5;
// Room for the version texts; ReadVersionInfo writes at most 61 characters.
constexpr int kVersionBufferChars = 64;
// A UTF-8 character is at most four bytes: a cut backs off at most three.
constexpr int kLongestUtf8Tail = 3;

QStringList& FolderOverride() {
    static QStringList folders;
    return folders;
}

// A read-only descriptor of a regular file that is not empty; invalid for
// anything else. The name is checked before it is opened, so a FIFO or a
// device is never opened, and the open does not block, so a file swapped for
// a FIFO in between cannot hang the window thread; the opened descriptor is
// checked again.
class RegularFile {
public:
    explicit RegularFile(const QString& path) {
        const QByteArray name = QFile::encodeName(path);
        struct stat status {};
        if (name.isEmpty() || ::stat(name.constData(), &status) != 0 || !IsShowable(status)) {
            return;
        }
        m_descriptor = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (m_descriptor < 0) return;
        if (::fstat(m_descriptor, &status) != 0 || !IsShowable(status)) {
            Close();
            return;
        }
    }
    ~RegularFile() { Close(); }
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    bool IsOpen() const { return m_descriptor >= 0; }

    // Up to `limit` bytes from the start; fewer at the end of the file or on an error.
    QByteArray ReadStart(qint64 limit) const {
        QByteArray bytes;
        if (!IsOpen()) return bytes;
        bytes.resize(limit);
        qint64 filled = 0;
        while (filled < limit) {
            const ssize_t got = ::read(m_descriptor, bytes.data() + filled,
                                       static_cast<std::size_t>(limit - filled));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            filled += got;
        }
        bytes.truncate(filled);
        return bytes;
    }

private:
    static bool IsShowable(const struct stat& status) {
        return S_ISREG(status.st_mode) && status.st_size > 0;
    }

    void Close() {
        if (m_descriptor >= 0) ::close(m_descriptor);
        m_descriptor = -1;
    }

    int m_descriptor = -1;
};

// Where a text of more than READ_ME_SHOWN_BYTES bytes is cut: after the last
// line end inside the limit. In a text without one, at the limit, or up to
// three bytes before it where that leaves valid UTF-8 and the limit splits a
// character; bytes that are not UTF-8 show one character each, so any place
// will do for them.
qint64 CutPosition(const QByteArray& bytes) {
    const qint64 lastLineEnd = bytes.lastIndexOf('\n', READ_ME_SHOWN_BYTES - 1);
    if (lastLineEnd >= 0) return lastLineEnd + 1;
    const QByteArrayView view(bytes);
    for (int back = 0; back <= kLongestUtf8Tail; ++back) {
        if (view.first(READ_ME_SHOWN_BYTES - back).isValidUtf8()) {
            return READ_ME_SHOWN_BYTES - back;
        }
    }
    return READ_ME_SHOWN_BYTES;
}

// Where the bytes are cut to READ_ME_SHOWN_LINES lines: after that many line
// ends, when more bytes follow; -1 when they hold no more lines than that.
qint64 LineCutPosition(const QByteArray& bytes) {
    qint64 lineEnd = -1;
    for (int lines = 0; lines < READ_ME_SHOWN_LINES; ++lines) {
        lineEnd = bytes.indexOf('\n', lineEnd + 1);
        if (lineEnd < 0) return -1;
    }
    return lineEnd + 1 < bytes.size() ? lineEnd + 1 : -1;
}

// Valid UTF-8 as its characters, with a leading byte-order mark kept as
// U+FEFF; anything else byte for byte as ISO-8859-1.
QString DecodeShownBytes(const QByteArray& bytes) {
    if (!QByteArrayView(bytes).isValidUtf8()) return QString::fromLatin1(bytes);
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom |
                                                       QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

// Cuts every line longer than READ_ME_LONGEST_LINE characters, never between
// the two halves of a surrogate pair.
QString CutLongLines(const QString& text) {
    QString result;
    qsizetype lineStart = 0;
    while (lineStart <= text.size()) {
        qsizetype lineEnd = text.indexOf(QLatin1Char('\n'), lineStart);
        const bool lastLine = lineEnd < 0;
        if (lastLine) lineEnd = text.size();
        const qsizetype length = lineEnd - lineStart;
        if (length <= READ_ME_LONGEST_LINE) {
            result += QStringView(text).mid(lineStart, length);
        } else {
            qsizetype kept = READ_ME_LONGEST_LINE;
            if (text.at(lineStart + kept).isLowSurrogate()) --kept;
            result += QStringView(text).mid(lineStart, kept);
            result += QLatin1String(READ_ME_LINE_CUT);
        }
        if (lastLine) break;
        result += QLatin1Char('\n');
        lineStart = lineEnd + 1;
    }
    return result;
}

bool AdvancesAlike(const QFont& font) {
    const QFontMetrics metrics(font);
    const int advance = metrics.horizontalAdvance(QLatin1Char('m'));
    for (const QChar character : QStringLiteral("iW.0 _|")) {
        if (metrics.horizontalAdvance(character) != advance) return false;
    }
    return advance > 0;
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
    // folder, so the current folder is only the first place to look. An
    // installed program finds its data beside its own folder, wherever the
    // package put it; the configured data folder comes last.
    const QString programFolder = QCoreApplication::applicationDirPath();
    QStringList folders = {QDir::currentPath(), programFolder,
                           QDir::cleanPath(programFolder + QStringLiteral("/../share/kelvo")),
                           QStringLiteral(KELVO_DATA_DIR)};
    folders.removeDuplicates();
    return folders;
}

void SetReadMeFolders(QStringList folders) { FolderOverride() = std::move(folders); }

QString FindReadMeFile(const QString& fileName) {
    for (const QString& folder : ReadMeFolders()) {
        const QString path = QDir(folder).filePath(fileName);
        if (RegularFile(path).IsOpen()) return path;
    }
    return QString();
}

QString ReadMeText(const QString& path) {
    const RegularFile file(path);
    // One byte more than is shown tells whether there is more.
    QByteArray bytes = file.ReadStart(READ_ME_SHOWN_BYTES + 1);
    const char* restNotShown = nullptr;
    if (bytes.size() > READ_ME_SHOWN_BYTES) {
        bytes.truncate(CutPosition(bytes));
        restNotShown = READ_ME_REST_NOT_SHOWN;
    }
    if (const qint64 lineCut = LineCutPosition(bytes); lineCut >= 0) {
        bytes.truncate(lineCut);
        restNotShown = READ_ME_LINES_NOT_SHOWN;
    }
    QString text = CutLongLines(DecodeShownBytes(bytes));
    if (restNotShown != nullptr) {
        if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n'))) text += QLatin1Char('\n');
        text += QLatin1String(restNotShown);
    }
    return text;
}

QFont FixedPitchFont(const QFont& preferred) {
    if (AdvancesAlike(preferred)) return preferred;
    static const char* const kFamilies[] = {"monospace",      "DejaVu Sans Mono", "Liberation Mono",
                                            "Noto Sans Mono", "Nimbus Mono PS",   "Courier New",
                                            "Courier"};
    for (const char* family : kFamilies) {
        QFont candidate = preferred;
        candidate.setFamilies({QString::fromLatin1(family)});
        candidate.setStyleHint(QFont::TypeWriter);
        candidate.setFixedPitch(true);
        if (AdvancesAlike(candidate)) return candidate;
    }
    QFont fallback = preferred;
    fallback.setStyleHint(QFont::Monospace);
    fallback.setFixedPitch(true);
    return fallback;
}

// The viewer's window. Its construction is the window's initialisation.
class ReadMeWindow : public QWidget {
public:
    ReadMeWindow(std::shared_ptr<ReadMeState> state, QWidget* parent)
        : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint),
          m_state(std::move(state)) {
        setAttribute(Qt::WA_DeleteOnClose);
        resize(kClientWidth, kClientHeight);
        move(kWindowX, kWindowY);

        m_editor = new QPlainTextEdit(this);
        m_editor->setGeometry(kMargin, kMargin, kClientWidth - 2 * kMargin,
                              kClientHeight - 2 * kMargin);
        m_editor->setReadOnly(true);
        m_editor->setLineWrapMode(QPlainTextEdit::NoWrap);
        m_editor->setFont(FixedPitchFont(QFontDatabase::systemFont(QFontDatabase::FixedFont)));
        m_state->viewFlags |= VIEW_INITIALISED;
    }

    ~ReadMeWindow() override { m_state->viewFlags = 0; }

    ReadMeWindow(const ReadMeWindow&) = delete;
    ReadMeWindow& operator=(const ReadMeWindow&) = delete;

    QPlainTextEdit* Editor() const { return m_editor; }

protected:
    void showEvent(QShowEvent* event) override {
        QWidget::showEvent(event);
        if ((m_state->viewFlags & VIEW_INITIALISED) == 0 ||
            (m_state->viewFlags & VIEW_LOADED) != 0) {
            return;
        }
        m_state->viewFlags |= VIEW_LOADED;
        // The file's first bytes as they are: as UTF-8 when they are, else as
        // ISO-8859-1. A file that cannot be read leaves the text empty.
        const QString text = ReadMeText(m_state->path);
        if (!text.isEmpty()) m_editor->setPlainText(text);
        SelectNothing(m_editor);
    }

    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        if ((m_state->viewFlags & VIEW_LOADED) == 0 || isMinimized()) return;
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
    std::shared_ptr<ReadMeState> m_state;
    QPlainTextEdit* m_editor = nullptr;
};

CReadMeDlg::CReadMeDlg() : m_state(std::make_shared<ReadMeState>()) {}

CReadMeDlg::~CReadMeDlg() = default;

std::uint32_t CReadMeDlg::ViewFlags() const { return m_state->viewFlags; }

QWidget* CReadMeDlg::Window() const { return m_window.data(); }

QPlainTextEdit* CReadMeDlg::Editor() const {
    return m_window != nullptr ? m_window->Editor() : nullptr;
}

bool CReadMeDlg::Open(const QString& fileName, QWidget* parent) {
    if (m_state->viewFlags != 0 && m_window != nullptr) {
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

    m_state->path = path;
    m_state->viewFlags = VIEW_OPEN;
    auto* window = new ReadMeWindow(m_state, parent);
    m_window = window;
    // The window is deleted while the application still works, never by a
    // static destructor at the process's exit.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, window,
                     [window] { delete window; });
    window->setWindowTitle(title);
    window->show();
    SelectNothing(window->Editor());
    return true;
}

}  // namespace kelvo
