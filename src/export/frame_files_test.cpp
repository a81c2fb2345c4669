#include "export/frame_files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace kelvo {
namespace {

namespace fs = std::filesystem;

// A fresh folder under the temporary folder, removed after the test.
class FolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kelvo-frames-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
    }
    void TearDown() override { fs::remove_all(m_folder); }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_folder)) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }
    std::string m_folder;
};

TEST(FrameFileNameTest, PadsToTheDigitsOfTheLastFrame) {
    EXPECT_EQ(FrameFileName(0, 1, ".png"), "frame-0.png");
    EXPECT_EQ(FrameFileName(9, 10, ".png"), "frame-9.png");
    EXPECT_EQ(FrameFileName(7, 11, ".png"), "frame-07.png");
    EXPECT_EQ(FrameFileName(7, 100, ".png"), "frame-07.png");
    EXPECT_EQ(FrameFileName(42, 101, ".png"), "frame-042.png");
    EXPECT_EQ(FrameFileName(6665, 6666, ".png"), "frame-6665.png");
    EXPECT_EQ(FrameFileName(3, 10000000, ".png"), "frame-0000003.png");
}

TEST_F(FolderTest, WritesTheWholeFileUnderItsNameAndNothingElse) {
    const std::vector<char> bytes = {'a', 'b', '\0', 'c'};
    EXPECT_EQ(WriteFrameFile(m_folder, "frame-1.png", 1, bytes), "");
    std::ifstream file(m_folder + "/frame-1.png", std::ios::binary);
    const std::vector<char> read{std::istreambuf_iterator<char>(file), {}};
    EXPECT_EQ(read, bytes);
    EXPECT_EQ(Names(), std::vector<std::string>{"frame-1.png"});
}

TEST_F(FolderTest, AFailedRenameRemovesTheTemporaryFileAndNamesTheFrame) {
    // A folder in the frame's place: the data is written, the rename fails.
    fs::create_directory(m_folder + "/frame-3.png");
    const std::string error = WriteFrameFile(m_folder, "frame-3.png", 3, {'x'});
    EXPECT_EQ(error, "cannot write frame 3 to '" + m_folder + "/frame-3.png': Is a directory");
    EXPECT_FALSE(fs::exists(TemporaryFramePath(m_folder, "frame-3.png")));
    EXPECT_EQ(Names(), std::vector<std::string>{"frame-3.png"});
}

TEST_F(FolderTest, RefusesAMissingFolderAFileAndAnUnwritableFolder) {
    EXPECT_EQ(CheckOutputFolder(m_folder), "");
    EXPECT_EQ(CheckOutputFolder(m_folder + "/missing"),
              "cannot use folder '" + m_folder + "/missing': No such file or directory");
    std::ofstream(m_folder + "/plain") << "x";
    EXPECT_EQ(CheckOutputFolder(m_folder + "/plain"), "'" + m_folder + "/plain' is not a folder");
    EXPECT_EQ(CheckOutputFolder(m_folder + "/plain/below"),
              "cannot use folder '" + m_folder + "/plain/below': Not a directory");
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not stop the superuser";
    ASSERT_EQ(::chmod(m_folder.c_str(), 0500), 0);
    EXPECT_EQ(CheckOutputFolder(m_folder),
              "cannot write to folder '" + m_folder + "': Permission denied");
    ::chmod(m_folder.c_str(), 0700);
}

TEST(PpmTest, HeaderThenRedGreenBlueRowByRow) {
    // A 2 x 2 picture, top row first; the top byte is ignored.
    const std::uint32_t pixels[4] = {0xFF102030, 0x00405060, 0x00708090, 0x00A0B0C0};
    const std::vector<char> bytes = EncodePpm(pixels, 2);
    const std::string header = "P6\n2 2\n255\n";
    ASSERT_EQ(bytes.size(), header.size() + 12);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + static_cast<long>(header.size())), header);
    const std::vector<unsigned char> body(bytes.begin() + static_cast<long>(header.size()),
                                          bytes.end());
    EXPECT_EQ(body, (std::vector<unsigned char>{0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80,
                                                0x90, 0xA0, 0xB0, 0xC0}));
}

TEST(ProgressLineTest, FillsTheBarInProportion) {
    EXPECT_EQ(ProgressLine(0, 4, 8), "\r[........] 0/4 frames");
    EXPECT_EQ(ProgressLine(1, 4, 8), "\r[##......] 1/4 frames");
    EXPECT_EQ(ProgressLine(4, 4, 8), "\r[########] 4/4 frames");
}

}  // namespace
}  // namespace kelvo
