#include "infowin/info_boxes.h"

#include <unistd.h>

#include <QPixmap>
#include <cerrno>
#include <cstddef>
#include <new>

#include "infowin/about_box.h"
#include "infowin/readme_viewer.h"
#include "kelvo_resources.h"

namespace kelvo {

namespace {

QIcon& PreparedErrorIcon() {
    static QIcon icon;
    return icon;
}

// Collects characters in a buffer on the stack and writes them out whenever it
// is full, so that nothing is allocated on the way to the file descriptor.
class ErrorLineWriter {
public:
    void Put(char character) noexcept {
        if (m_used == sizeof m_buffer) Flush();
        m_buffer[m_used++] = character;
    }

    void Flush() noexcept {
        std::size_t written = 0;
        while (written < m_used) {
            const ssize_t result = ::write(STDERR_FILENO, m_buffer + written, m_used - written);
            if (result < 0 && errno == EINTR) continue;
            if (result <= 0) break;  // nowhere left to report to
            written += static_cast<std::size_t>(result);
        }
        m_used = 0;
    }

private:
    char m_buffer[256] = {};
    std::size_t m_used = 0;
};

char AsciiOrQuestionMark(char16_t unit) { return unit < 0x80 ? static_cast<char>(unit) : '?'; }

}  // namespace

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

void PrepareErrorBox() {
    QIcon& icon = PreparedErrorIcon();
    if (!icon.isNull()) return;
    // An icon made from a file name reads the file only when a pixmap is
    // asked for; one made from a pixmap holds the decoded image already.
    const QPixmap pixmap(ErrorIconResource());
    if (!pixmap.isNull()) icon = QIcon(pixmap);
}

void ShowErrorBox(QWidget* parent, const QFont& font, const QString& text) {
    // Everything from here on may need memory that is no longer there: the
    // box's controls, texts and images. Then the message still reaches the
    // user, on standard error.
    try {
        PrepareErrorBox();
        AboutBoxParams params;
        params.parent = parent;
        params.flags = ABOUT_MODE_ERROR;
        params.font = font;
        params.icon = PreparedErrorIcon();
        params.messageLines = {text};
        CAboutBox::Run(params);
    } catch (const std::bad_alloc&) {
        WriteErrorLine(text);
    }
}

void WriteErrorLine(const QString& text) noexcept {
    ErrorLineWriter writer;
    for (const QChar character : text) writer.Put(AsciiOrQuestionMark(character.unicode()));
    writer.Put('\n');
    writer.Flush();
}

void WriteErrorLine(const char* text) noexcept {
    ErrorLineWriter writer;
    for (const char* next = text; *next != '\0'; ++next) {
        writer.Put(AsciiOrQuestionMark(static_cast<unsigned char>(*next)));
    }
    writer.Put('\n');
    writer.Flush();
}

}  // namespace kelvo
