// Widget tests of the read-me viewer and the About box's offer: where the file
// is found, the title, the window's place and margin, opening again, closing,
// F1, and files that are missing, empty or not text.
#include "infowin/readme_viewer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

#include "infowin/about_box.h"
#include "infowin/info_boxes.h"
#include "infowin/program_version.h"
#include "infowin/version_info.h"

namespace kelvo {
namespace {

const QString kName = QString::fromLatin1(READ_ME_FILE_NAME);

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
    EXPECT_TRUE(QFontInfo(viewer.Editor()->font()).fixedPitch());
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

TEST_F(ReadMeViewerTest, BytesThatAreNotTextStillShow) {
    Write(QByteArray("ab\xff\xfe\x80\0cd\xc3", 9));
    OpenViewer();
    EXPECT_TRUE(Text().startsWith(QStringLiteral("ab")));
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

TEST_F(ReadMeViewerTest, TheUsualFoldersAreTheCurrentOneThenTheProgramsThenTheData) {
    SetReadMeFolders({});
    const QStringList folders = ReadMeFolders();
    ASSERT_EQ(folders.size(), 3);
    EXPECT_EQ(folders[0], QDir::currentPath());
    EXPECT_EQ(folders[1], QCoreApplication::applicationDirPath());
    EXPECT_TRUE(folders[2].endsWith(QStringLiteral("/kelvo")));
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

}  // namespace
}  // namespace kelvo
