// Widget tests of the read-me viewer and the About box's offer: where the file
// is found, the title, the window's place and margin, opening again, closing,
// F1, files that are missing, empty, not UTF-8, not regular, very large or of
// very many lines, the font's fixed pitch, and the window's end before the
// application's.
#include "infowin/readme_viewer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "infowin/about_box.h"
#include "infowin/info_boxes.h"
#include "infowin/program_version.h"
#include "version/version_info.h"

namespace kelvo {
namespace {

const QString kName = QString::fromLatin1(READ_ME_FILE_NAME);
const QString kRestNotShown =
    QStringLiteral("[The rest of the file is not shown: it is longer than 1 MB.]");
constexpr qsizetype kShownBytes = 1024 * 1024;

// Whether every character of `text` advances as far as every other in `font`.
bool AdvancesAlike(const QFont& font, const QString& text) {
    const QFontMetrics metrics(font);
    for (const QChar character : text) {
        if (metrics.horizontalAdvance(character) != metrics.horizontalAdvance(text.front())) {
            return false;
        }
    }
    return true;
}

// Runs `call`, which may open the FIFO at `fifo` for reading. An open that
// blocks would hang the test for ever: after a deadline a helper opens the
// FIFO's write end, which lets such an open return. Returns whether the helper
// had to.
bool CallBlockedOnFifo(const QString& fifo, const std::function<void()>& call) {
    using namespace std::chrono_literals;
    std::mutex lock;
    std::condition_variable done;
    bool finished = false;
    std::atomic<bool> rescued = false;
    std::thread helper([&] {
        const auto deadline = std::chrono::steady_clock::now() + 3s;
        std::unique_lock<std::mutex> guard(lock);
        while (!finished) {
            if (std::chrono::steady_clock::now() < deadline) {
                done.wait_until(guard, deadline);
                continue;
            }
            // A write end opens without blocking only while a reader has the FIFO open.
            const int writer = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0) {
                rescued = true;
                ::close(writer);
            }
            done.wait_for(guard, 50ms);
        }
    });
    call();
    {
        const std::lock_guard<std::mutex> guard(lock);
        finished = true;
    }
    done.notify_all();
    helper.join();
    return rescued;
}

class ReadMeViewerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        SetReadMeFolders({folder.path()});
    }

    void TearDown() override {
        if (QWidget* window = viewer.Window()) delete window;
        CAboutBox::SetRunner({});
        SetReadMeFolders({});
        InstallEmbeddedVersionBlock();
    }

    void Write(const QByteArray& bytes, const QString& in = QString()) {
        QFile file(QDir(in.isEmpty() ? folder.path() : in).filePath(kName));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    void OpenViewer() {
        ASSERT_TRUE(viewer.Open(kName, nullptr));
        ASSERT_NE(viewer.Window(), nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(viewer.Window()));
    }

    QString Text() { return viewer.Editor()->toPlainText(); }

    QTemporaryDir folder;
    CReadMeDlg viewer;
};

TEST_F(ReadMeViewerTest, ShowsTheFileReadOnlyInAFixedPitchFont) {
    Write("Kelvo\nline two\n");
    OpenViewer();
    EXPECT_EQ(viewer.Window()->windowTitle(), "Kelvo ReadKlv.txt");
    EXPECT_EQ(Text(), "Kelvo\nline two\n");
    EXPECT_TRUE(viewer.Editor()->isReadOnly());
    // What the user sees of a fixed pitch: narrow and wide letters advance alike.
    // (Qt's fixed-pitch flag is false for some monospace faces.)
    EXPECT_TRUE(AdvancesAlike(viewer.Editor()->font(), QStringLiteral("iW.m")));
    EXPECT_FALSE(viewer.Editor()->textCursor().hasSelection());
    EXPECT_EQ(viewer.Window()->size(), QSize(400, 300));
    EXPECT_EQ(viewer.Window()->pos(), QPoint(100, 80));
    EXPECT_EQ(viewer.Editor()->geometry(), QRect(5, 5, 390, 290));
    EXPECT_EQ(viewer.ViewFlags(), VIEW_OPEN | VIEW_INITIALISED | VIEW_LOADED);
}

TEST_F(ReadMeViewerTest, WithoutVersionTextsTheTitleIsTheFileName) {
    SetProgramVersionBlock({});
    Write("text");
    OpenViewer();
    EXPECT_EQ(viewer.Window()->windowTitle(), "ReadKlv.txt");
}

TEST_F(ReadMeViewerTest, OpeningAgainRestoresWithoutReadingAgain) {
    Write("first");
    OpenViewer();
    QWidget* window = viewer.Window();
    window->showMinimized();
    QCoreApplication::processEvents();
    ASSERT_TRUE(window->isMinimized());
    Write("second");

    EXPECT_TRUE(viewer.Open(kName, nullptr));
    QCoreApplication::processEvents();
    EXPECT_EQ(viewer.Window(), window);
    EXPECT_FALSE(window->isMinimized());
    EXPECT_EQ(Text(), "first");
}

TEST_F(ReadMeViewerTest, ResizingKeepsTheMargin) {
    Write("text");
    OpenViewer();
    viewer.Window()->resize(520, 410);
    QCoreApplication::processEvents();
    EXPECT_EQ(viewer.Editor()->geometry(), QRect(5, 5, 510, 400));
}

TEST_F(ReadMeViewerTest, EscapeDestroysTheWindowAndTheNextOpenReadsAgain) {
    Write("first");
    OpenViewer();
    QTest::keyClick(viewer.Editor(), Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(viewer.Window(), nullptr);
    EXPECT_EQ(viewer.ViewFlags(), 0u);

    Write("second");
    OpenViewer();
    EXPECT_EQ(Text(), "second");
}

TEST_F(ReadMeViewerTest, F1DoesNothing) {
    Write("text");
    OpenViewer();
    QTest::keyClick(viewer.Editor(), Qt::Key_F1);
    EXPECT_TRUE(viewer.Window()->isVisible());
    EXPECT_EQ(viewer.ViewFlags(), VIEW_OPEN | VIEW_INITIALISED | VIEW_LOADED);
}

// The text shows the file's bytes: valid UTF-8 as its characters, anything
// else byte for byte as ISO-8859-1, so that no byte is dropped or replaced.
TEST_F(ReadMeViewerTest, TheTextIsTheFilesCharactersOrElseItsBytes) {
    struct Case {
        const char* name;
        QByteArray bytes;
        QString text;
    };
    const Case cases[] = {
        {"valid UTF-8",
         "caf\xC3\xA9 20\xC2\xB0"
         "C \xE2\x9C\x93 \xF0\x9D\x84\x9E\n",
         QStringLiteral(u"caf\u00E9 20\u00B0C \u2713 \U0001D11E\n")},
        {"Latin-1 bytes",
         "caf\xE9 20\xB0"
         "C \xA9 2026",
         QStringLiteral(u"caf\u00E9 20\u00B0C \u00A9 2026")},
        {"a byte-order mark", "\xEF\xBB\xBFKelvo\n", QStringLiteral(u"\uFEFFKelvo\n")},
        {"a byte-order mark before Latin-1",
         "\xEF\xBB\xBF"
         "caf\xE9",
         QStringLiteral(u"\u00EF\u00BB\u00BF"
                        "caf\u00E9")},
        {"a sequence cut at the end", "abc\xE2\x82", QStringLiteral(u"abc\u00E2\u0082")},
        {"an encoded surrogate", "a\xED\xB2\x80", QStringLiteral(u"a\u00ED\u00B2\u0080")},
        {"control characters", QByteArray("a\tb\x01\x0b\x0c\x1b\x7f\0c\n\nd", 13),
         QString::fromLatin1(QByteArray("a\tb\x01\x0b\x0c\x1b\x7f\0c\n\nd", 13))},
        {"control characters in Latin-1", QByteArray("a\tb\x01\x1b\x7f\0\x81\x9f\n\xE9", 11),
         QString::fromLatin1(QByteArray("a\tb\x01\x1b\x7f\0\x81\x9f\n\xE9", 11))},
        {"bytes that are not text", QByteArray("ab\xff\xfe\x80\0cd\xc3", 9),
         QString::fromLatin1(QByteArray("ab\xff\xfe\x80\0cd\xc3", 9))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write(c.bytes);
        OpenViewer();
        EXPECT_EQ(Text(), c.text);
        delete viewer.Window();
    }
}

TEST_F(ReadMeViewerTest, AMissingOrEmptyFileOpensNothing) {
    EXPECT_FALSE(viewer.Open(kName, nullptr));
    Write("");
    EXPECT_FALSE(viewer.Open(kName, nullptr));
    EXPECT_EQ(viewer.Window(), nullptr);
    EXPECT_EQ(viewer.ViewFlags(), 0u);
}

TEST_F(ReadMeViewerTest, TheFirstFolderWithANonEmptyFileWins) {
    QTemporaryDir second;
    QTemporaryDir third;
    SetReadMeFolders({folder.path(), second.path(), third.path()});
    Write("later", third.path());
    EXPECT_EQ(FindReadMeFile(kName), QDir(third.path()).filePath(kName));
    Write("", folder.path());  // empty: skipped
    Write("earlier", second.path());
    EXPECT_EQ(FindReadMeFile(kName), QDir(second.path()).filePath(kName));
}

// An installed program finds its data beside its own folder (bin/../share/kelvo)
// wherever the package put it, before the folder the build was configured with.
TEST_F(ReadMeViewerTest, TheUsualFoldersAreTheCurrentOneThenTheProgramsThenTheData) {
    SetReadMeFolders({});
    // A folder of its own as the current one: a test runner may start the test
    // in the program's folder, which the list holds once only.
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString started = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
    const QStringList folders = ReadMeFolders();
    QDir::setCurrent(started);
    ASSERT_EQ(folders.size(), 4);
    EXPECT_EQ(folders[0], elsewhere.path());
    EXPECT_EQ(folders[1], QCoreApplication::applicationDirPath());
    QDir programs(QCoreApplication::applicationDirPath());
    ASSERT_TRUE(programs.cdUp());
    EXPECT_EQ(folders[2], programs.filePath(QStringLiteral("share/kelvo")));
    EXPECT_TRUE(folders[3].endsWith(QStringLiteral("/kelvo")));
}

// The About box offers the file only when there is one with text, and OK from
// it opens the program's viewer.
TEST_F(ReadMeViewerTest, TheAboutBoxOffersOnlyAFileWithText) {
    std::optional<AboutBoxParams> seen;
    CAboutBox::SetRunner([&seen](const AboutBoxParams& params) {
        seen = params;
        return ABOUT_RESULT_OK;
    });
    ShowAboutBox(nullptr, QFont(), QIcon());
    ASSERT_TRUE(seen.has_value());
    EXPECT_TRUE(seen->fileName.isEmpty());
    EXPECT_EQ(g_readMeViewer.Window(), nullptr);

    Write("");
    ShowAboutBox(nullptr, QFont(), QIcon());
    EXPECT_TRUE(seen->fileName.isEmpty());
    EXPECT_EQ(g_readMeViewer.Window(), nullptr);

    Write("text");
    ShowAboutBox(nullptr, QFont(), QIcon());
    EXPECT_EQ(seen->fileName, kName);
    EXPECT_EQ(seen->flags, ABOUT_MODE_ABOUT);
    ASSERT_NE(g_readMeViewer.Window(), nullptr);
    EXPECT_EQ(g_readMeViewer.Editor()->toPlainText(), "text");
    delete g_readMeViewer.Window();
}

TEST_F(ReadMeViewerTest, CancelFromTheAboutBoxOpensNoViewer) {
    Write("text");
    CAboutBox::SetRunner([](const AboutBoxParams&) { return ABOUT_RESULT_CANCEL; });
    ShowAboutBox(nullptr, QFont(), QIcon());
    EXPECT_EQ(g_readMeViewer.Window(), nullptr);
}

// A FIFO of the read-me's name is not a file to show, and opening it for
// reading would wait for a writer: nothing may wait for it.
TEST_F(ReadMeViewerTest, AFifoIsNeitherOfferedNorOpenedAndNothingWaitsForIt) {
    const QString fifo = QDir(folder.path()).filePath(kName);
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    std::optional<AboutBoxParams> seen;
    CAboutBox::SetRunner([&seen](const AboutBoxParams& params) {
        seen = params;
        return ABOUT_RESULT_OK;
    });
    struct Case {
        const char* name;
        std::function<void()> call;
        std::function<void()> check;
    };
    QString found = QStringLiteral("<not called>");
    bool opened = true;
    const Case cases[] = {
        {"the search", [&] { found = FindReadMeFile(kName); },
         [&] { EXPECT_TRUE(found.isEmpty()); }},
        {"the viewer", [&] { opened = viewer.Open(kName, nullptr); },
         [&] {
             EXPECT_FALSE(opened);
             EXPECT_EQ(viewer.Window(), nullptr);
         }},
        {"the About box's offer", [&] { ShowAboutBox(nullptr, QFont(), QIcon()); },
         [&] {
             ASSERT_TRUE(seen.has_value());
             EXPECT_TRUE(seen->fileName.isEmpty());
             EXPECT_EQ(g_readMeViewer.Window(), nullptr);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(CallBlockedOnFifo(fifo, c.call));
        c.check();
    }
}

// A file swapped for a FIFO after the search gives an empty viewer, at once.
TEST_F(ReadMeViewerTest, ReadingAFifoGivesNoTextAndDoesNotWait) {
    const QString fifo = QDir(folder.path()).filePath(kName);
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QString text = QStringLiteral("<not called>");
    EXPECT_FALSE(CallBlockedOnFifo(fifo, [&] { text = ReadMeText(fifo); }));
    EXPECT_TRUE(text.isEmpty());
}

// A large file shows its start, cut at a line end, and a last line that says
// the rest is not shown; the file is never read whole.
TEST_F(ReadMeViewerTest, ALargeFileShowsItsFirstMegabyteAndSaysSo) {
    // Lines of about 120 bytes: a megabyte of them is fewer lines than are shown.
    QByteArray lines;
    for (int number = 0; lines.size() < 8 * kShownBytes; ++number) {
        lines += "line " + QByteArray::number(number) + " of a long read-me " +
                 QByteArray(100, '.') + "\n";
    }
    QByteArray randomBytes(3 * kShownBytes, '\0');
    std::uint32_t seed = 12345;
    for (char& byte : randomBytes) {
        seed = seed * 1103515245u + 12345u;
        byte = static_cast<char>(seed >> 24);
    }
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {{"8 MB of lines", lines}, {"3 MB of random bytes", randomBytes}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write(c.bytes);
        OpenViewer();
        const QString text = Text();
        EXPECT_TRUE(text.endsWith(QLatin1Char('\n') + kRestNotShown));
        const QString shown = text.left(text.size() - kRestNotShown.size());
        // Each byte shows as at most one character.
        EXPECT_LE(shown.size(), kShownBytes);
        EXPECT_GT(shown.size(), kShownBytes / 2);
        // Whole lines of the file.
        EXPECT_TRUE(shown.endsWith(QLatin1Char('\n')));
        if (c.bytes == lines) {
            EXPECT_TRUE(lines.startsWith(shown.toUtf8()));
        }
        delete viewer.Window();
    }
}

TEST_F(ReadMeViewerTest, AFileOfAtMostAMegabyteShowsWhole) {
    QByteArray bytes;
    // 8192 lines of 128 bytes: fewer lines than are shown.
    while (bytes.size() < kShownBytes) bytes += QByteArray(127, 'a' + bytes.size() % 26) + "\n";
    bytes.truncate(kShownBytes);
    Write(bytes);
    OpenViewer();
    EXPECT_EQ(Text(), QString::fromLatin1(bytes));
    delete viewer.Window();

    // One byte more, and the line it begins is cut off.
    Write(bytes + "x");
    OpenViewer();
    const qsizetype lastLine = bytes.lastIndexOf('\n') + 1;
    EXPECT_EQ(Text(), QString::fromLatin1(bytes.left(lastLine)) + kRestNotShown);
}

// Every line costs the text control time and memory, however short: a
// megabyte of empty lines took it seconds and hundreds of megabytes. The text
// it holds ends after the first 10000 lines, with a line that says so.
TEST_F(ReadMeViewerTest, AtMostTenThousandLinesAreShown) {
    const QString linesNotShown =
        QStringLiteral("[The rest of the file is not shown: it has more than 10000 lines.]");
    const QString tenThousandLineEnds(10000, QLatin1Char('\n'));
    struct Case {
        const char* name;
        QByteArray bytes;
        QString text;
    };
    const Case cases[] = {
        {"10000 lines", QByteArray(10000, '\n'), tenThousandLineEnds},
        {"10000 lines and a last one without its end", QByteArray(10000, '\n') + "x",
         tenThousandLineEnds + linesNotShown},
        {"a megabyte of empty lines", QByteArray(kShownBytes, '\n'),
         tenThousandLineEnds + linesNotShown},
        {"3 MB of empty lines", QByteArray(3 * kShownBytes, '\n'),
         tenThousandLineEnds + linesNotShown},
        {"lines of Latin-1 bytes", QByteArray("\xE9\n").repeated(20000),
         QStringLiteral(u"\u00E9\n").repeated(10000) + linesNotShown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write(c.bytes);
        OpenViewer();
        // Sizes and ends, not the texts themselves: a failure would print all of them.
        const QString text = Text();
        EXPECT_EQ(text.size(), c.text.size());
        EXPECT_TRUE(text == c.text) << "ends with " << text.right(80).toStdString();
        EXPECT_LE(viewer.Editor()->document()->blockCount(), 10000 + 1);
        delete viewer.Window();
    }
}

// A single line of megabytes would take the window thread seconds to lay out.
TEST_F(ReadMeViewerTest, AVeryLongLineIsCut) {
    const QByteArray longLine(10000, 'x');
    Write(longLine + "\nshort\n");
    OpenViewer();
    EXPECT_EQ(Text(), QString(4096, QLatin1Char('x')) +
                          QStringLiteral(" [The rest of this line is not shown.]\nshort\n"));
}

TEST_F(ReadMeViewerTest, AFileOfOneHugeLineShowsItsStartAndSaysSo) {
    QByteArray line;
    while (line.size() < 3 * kShownBytes)
        line += "\xc3\xa9\xe2\x82\xac";  // two- and three-byte characters
    Write(line);
    OpenViewer();
    const QString text = Text();
    EXPECT_TRUE(
        text.endsWith(QStringLiteral(" [The rest of this line is not shown.]\n") + kRestNotShown));
    EXPECT_FALSE(text.contains(QChar::ReplacementCharacter));
    EXPECT_TRUE(text.startsWith(QString::fromUtf8(line.left(3000))));
}

// The program's one viewer is a static object: its window must be gone before
// the application ends, and the viewer must keep nothing of it.
TEST_F(ReadMeViewerTest, TheProgramsViewerWindowGoesWhenTheApplicationIsAboutToQuit) {
    Write("text");
    ASSERT_TRUE(g_readMeViewer.Open(kName, nullptr));
    const QPointer<QWidget> window = g_readMeViewer.Window();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit",
                                          Qt::DirectConnection));
    EXPECT_EQ(window, nullptr);
    EXPECT_EQ(g_readMeViewer.Window(), nullptr);
    EXPECT_EQ(g_readMeViewer.ViewFlags(), 0u);
    delete window.data();
}

// A viewer destroyed while its window is open (a static one at the process's
// exit, when the window system may be gone) leaves the window alone; the
// window still works and goes by itself.
TEST_F(ReadMeViewerTest, AViewerThatGoesLeavesItsOpenWindowAlone) {
    Write("text");
    QPointer<QWidget> window;
    QPointer<QPlainTextEdit> editor;
    {
        CReadMeDlg shortLived;
        ASSERT_TRUE(shortLived.Open(kName, nullptr));
        window = shortLived.Window();
        editor = shortLived.Editor();
    }
    ASSERT_NE(window, nullptr);
    window->resize(300, 200);
    QTest::keyClick(editor, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(window, nullptr);
    delete window.data();
}

TEST(FixedPitchFontTest, AProportionalFaceIsReplacedByOneWhoseLettersAdvanceAlike) {
    QFont proportional(QStringLiteral("DejaVu Sans"));
    proportional.setPointSize(11);
    const QString letters = QStringLiteral("iW.m");
    if (AdvancesAlike(proportional, letters)) GTEST_SKIP() << "no proportional face to start from";
    const QFont chosen = FixedPitchFont(proportional);
    EXPECT_TRUE(AdvancesAlike(chosen, letters));
    EXPECT_EQ(chosen.pointSize(), 11);

    // A face that is fixed-pitch already stays.
    EXPECT_EQ(FixedPitchFont(chosen), chosen);
}

}  // namespace
}  // namespace kelvo
