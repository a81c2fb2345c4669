/*
 * Tests the frame output helpers: file names, the whole-or-nothing frame write, the output folder
 * check, PPM encoding, the progress line and the ordered frame writer. Tests that touch the file
 * system use FolderTest, which makes a fresh folder per test and lists what is left in it, so each
 * test can check that no hidden temporary file remains. The before-rename hook reports into two
 * globals, so a test can see each temporary path while it still exists. The ordered writer test is
 * parameterized over encoder counts and failure kinds, and its fake encoder carries the frame
 * index in the first pixel so that order and bytes can be checked.
 */
#include "export/frame_files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace kelvo {
namespace {

namespace fs = std::filesystem;

// A fresh folder under the temporary folder, removed after the test.
class FolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp fills in the XXXXXX inside the string's own buffer, so on success `pattern`
        // already holds the new folder's path.
        std::string pattern = (fs::temp_directory_path() / "kelvo-frames-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
    }
    void TearDown() override { fs::remove_all(m_folder); }
    // Entries come in directory order, which is unspecified; tests with more than one name sort
    // the list before comparing it.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_folder)) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }
    std::string m_folder;
};

// The width is that of the last index, frameCount - 1: for 11 frames the last index is 10 (two
// digits), so 7 becomes 07; for 10 frames the last index is 9, so 9 stays one digit; for 10000000
// frames it is 9999999, so seven digits.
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
    // The NUL byte checks that binary data is written whole and not cut at the first zero.
    const std::vector<char> bytes = {'a', 'b', '\0', 'c'};
    EXPECT_EQ(WriteFrameFile(m_folder, "frame-1.png", 1, bytes), "");
    std::ifstream file(m_folder + "/frame-1.png", std::ios::binary);
    const std::vector<char> read{std::istreambuf_iterator<char>(file), {}};
    EXPECT_EQ(read, bytes);
    EXPECT_EQ(Names(), std::vector<std::string>{"frame-1.png"});
}

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string{std::istreambuf_iterator<char>(file), {}};
}

TEST_F(FolderTest, TheFrameGetsTheModeOfANewFileUnderTheUmask) {
    // With mask 022 the file must get 0644 & ~022 = 0644, and with 077 it must get 0600. The umask
    // is restored straight after the write so later tests see the old one.
    for (const mode_t mask : {mode_t{022}, mode_t{077}}) {
        const mode_t old = ::umask(mask);
        EXPECT_EQ(WriteFrameFile(m_folder, "frame-0.png", 0, {'p'}), "");
        ::umask(old);
        struct stat status {};
        ASSERT_EQ(::stat((m_folder + "/frame-0.png").c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0644 & ~mask) << std::oct << mask;
    }
}

TEST_F(FolderTest, ASymlinkPlantedUnderATemporaryNameIsNotFollowed) {
    // Another user of a shared folder points the hidden name that the frame's
    // temporary file used to have at a file of the exporting user.
    const std::string victim = m_folder + "/victim";
    std::ofstream(victim) << "keep me";
    // The planted link uses the fixed name ".frame-1.png.part". The write must neither follow it
    // nor remove it: the victim keeps its text and the link is still there afterwards.
    const std::string planted = m_folder + "/.frame-1.png.part";
    ASSERT_EQ(::symlink(victim.c_str(), planted.c_str()), 0);

    const std::vector<char> bytes(4096, 'f');
    EXPECT_EQ(WriteFrameFile(m_folder, "frame-1.png", 1, bytes), "");

    EXPECT_EQ(ReadFile(victim), "keep me");
    EXPECT_TRUE(ReadFile(m_folder + "/frame-1.png") == std::string(bytes.begin(), bytes.end()));
    EXPECT_TRUE(fs::is_symlink(planted));
    std::vector<std::string> names = Names();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{".frame-1.png.part", "frame-1.png", "victim"}));
}

TEST_F(FolderTest, TwoWritersOfOneFrameNameEachWriteWholeFiles) {
    // Two exports into one folder write the same frame names at the same
    // time; each file that lands must be one writer's whole frame.
    const std::vector<char> first(1 << 20, 'a');
    const std::vector<char> second(1 << 20, 'b');
    constexpr int kRounds = 40;
    std::string firstErrors;
    std::string secondErrors;
    const auto writer = [&](const std::vector<char>& bytes, std::string& errors) {
        for (int round = 0; round < kRounds; ++round) {
            errors += WriteFrameFile(m_folder, "frame-0.png", 0, bytes);
        }
    };
    // std::cref and std::ref are needed because std::thread copies its arguments; without them
    // each thread would append its errors to its own copy.
    std::thread one(writer, std::cref(first), std::ref(firstErrors));
    std::thread two(writer, std::cref(second), std::ref(secondErrors));
    one.join();
    two.join();
    EXPECT_EQ(firstErrors, "");
    EXPECT_EQ(secondErrors, "");
    const std::string landed = ReadFile(m_folder + "/frame-0.png");
    // The surviving file must equal one writer's whole frame, never a mix of the two or a cut-off
    // file.
    EXPECT_TRUE(landed == std::string(first.begin(), first.end()) ||
                landed == std::string(second.begin(), second.end()))
        << landed.size() << " bytes";
    EXPECT_EQ(Names(), std::vector<std::string>{"frame-0.png"});
}

// The temporary files the hook saw, and whether each existed then.
std::vector<std::string> g_seenTemporaries;
// These are globals because BeforeRenameHook is a plain function pointer: only a lambda without
// captures converts to it.
std::vector<bool> g_seenExisting;

TEST_F(FolderTest, EachWriteHasAHiddenTemporaryFileOfItsOwnBesideTheFrame) {
    SetBeforeRenameHook([](const char* temporary) {
        g_seenTemporaries.emplace_back(temporary);
        g_seenExisting.push_back(fs::exists(temporary));
    });
    // The trailing slash on the folder checks that the temporary path still has exactly one slash
    // before the hidden name, since the prefix check below would fail on a doubled one.
    EXPECT_EQ(WriteFrameFile(m_folder + "/", "frame-2.png", 2, {'a'}), "");
    EXPECT_EQ(WriteFrameFile(m_folder, "frame-2.png", 2, {'b'}), "");
    SetBeforeRenameHook(nullptr);
    ASSERT_EQ(g_seenTemporaries.size(), 2u);
    const std::string prefix = m_folder + "/.frame-2.png.";
    for (std::size_t i = 0; i < 2; ++i) {
        const std::string& temporary = g_seenTemporaries[i];
        EXPECT_EQ(temporary.compare(0, prefix.size(), prefix), 0) << temporary;
        // The path must be longer than the prefix plus ".part", so at least one character of the
        // per-write random part lies between them.
        EXPECT_GT(temporary.size(), prefix.size() + std::string(".part").size()) << temporary;
        EXPECT_EQ(temporary.substr(temporary.size() - 5), ".part") << temporary;
        EXPECT_TRUE(g_seenExisting[i]) << temporary;
    }
    // Two writes of the same frame name use different temporary names.
    EXPECT_NE(g_seenTemporaries[0], g_seenTemporaries[1]);
    EXPECT_EQ(ReadFile(m_folder + "/frame-2.png"), "b");
    EXPECT_EQ(Names(), std::vector<std::string>{"frame-2.png"});
}

TEST_F(FolderTest, AFailedRenameRemovesTheTemporaryFileAndNamesTheFrame) {
    // A folder in the frame's place: the data is written, the rename fails.
    fs::create_directory(m_folder + "/frame-3.png");
    const std::string error = WriteFrameFile(m_folder, "frame-3.png", 3, {'x'});
    EXPECT_EQ(error, "cannot write frame 3 to '" + m_folder + "/frame-3.png': Is a directory");
    // Only the directory remains, which shows that the temporary file was removed after the failed
    // rename.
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
    // The checks above have already run when the test is skipped; only the permission case needs a
    // user who is not the superuser.
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not stop the superuser";
    // 0500 leaves read and search permission but takes away write permission.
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
    // The header "P6\n2 2\n255\n" is 11 bytes, and 4 pixels of 3 bytes add 12, which gives 23.
    ASSERT_EQ(bytes.size(), header.size() + 12);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + static_cast<long>(header.size())), header);
    const std::vector<unsigned char> body(bytes.begin() + static_cast<long>(header.size()),
                                          bytes.end());
    EXPECT_EQ(body, (std::vector<unsigned char>{0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80,
                                                0x90, 0xA0, 0xB0, 0xC0}));
}

TEST(PpmTest, ABufferWithPpmSizeOfRoomTakesFrameAfterFrameInPlace) {
    const std::uint32_t first[4] = {0x010203, 0x040506, 0x070809, 0x0A0B0C};
    const std::uint32_t second[4] = {0xF1F2F3, 0xF4F5F6, 0xF7F8F9, 0xFAFBFC};
    std::vector<char> buffer;
    buffer.reserve(PpmSize(2));
    // The buffer's data pointer is taken after reserve; if it is unchanged after two encodes,
    // neither encode reallocated.
    const char* room = buffer.data();
    EncodePpm(first, 2, buffer);
    EncodePpm(second, 2, buffer);
    EXPECT_EQ(buffer, EncodePpm(second, 2));
    EXPECT_EQ(buffer.size(), PpmSize(2));
    EXPECT_EQ(buffer.data(), room);
}

TEST(ProgressLineTest, FillsTheBarInProportion) {
    EXPECT_EQ(ProgressLine(0, 4, 8), "\r[........] 0/4 frames");
    // One frame of four fills 8 / 4 = 2 of the 8 cells with '#'.
    EXPECT_EQ(ProgressLine(1, 4, 8), "\r[##......] 1/4 frames");
    EXPECT_EQ(ProgressLine(4, 4, 8), "\r[########] 4/4 frames");
}

// The ordered writer: frames whose encoders finish in any order are written
// in the order they came, each with its own bytes, in the room reserved for
// them; a failed write, an encoder that fails or one that runs out of memory
// stops the frames after it; with no encoder thread every frame is encoded by
// the caller.
enum class Failure { None, Write, Encoder, EncoderMemory };

struct WriterCase {
    int encoders;
    Failure failure;
    // The index of the frame that fails, or -1 in the cases without a failure.
    int failingFrame;
};

// GoogleTest calls this to print a case in failure messages instead of dumping its raw bytes.
void PrintTo(const WriterCase& writerCase, std::ostream* out) {
    *out << writerCase.encoders << " encoders, failure " << static_cast<int>(writerCase.failure)
         << " at frame " << writerCase.failingFrame;
}

class OrderedFrameWriterTest : public ::testing::TestWithParam<WriterCase> {};

TEST_P(OrderedFrameWriterTest, WritesEveryFrameInOrderUntilAFailure) {
    const WriterCase writerCase = GetParam();
    constexpr int kFrames = 24;
    constexpr std::size_t kRoom = 1000;
    constexpr std::size_t kWork = 300;
    const auto encode = [&](const std::uint32_t* pixels, int side, std::vector<char>& bytes,
                            std::vector<unsigned char>& work) {
        // Early frames take longest, so later ones finish first.
        std::this_thread::sleep_for(std::chrono::microseconds((kFrames - pixels[0]) * 200));
        // Before this check, frame i sleeps (24 - i) * 200 µs, from 4.8 ms for frame 0 down to 0.2
        // ms for frame 23, so with several encoders later frames finish first. The checks confirm
        // that each slot arrives empty, with its reserved room and a work area of exactly kWork
        // bytes.
        EXPECT_TRUE(bytes.empty());
        EXPECT_GE(bytes.capacity(), kRoom);
        EXPECT_EQ(work.size(), kWork);
        if (static_cast<int>(pixels[0]) == writerCase.failingFrame) {
            if (writerCase.failure == Failure::Encoder) return Encoding::Failed;
            if (writerCase.failure == Failure::EncoderMemory) return Encoding::NoMemory;
        }
        // The bytes {index, side} let the write check that each frame got its own bytes and not
        // another slot's.
        bytes.push_back(static_cast<char>(pixels[0]));
        bytes.push_back(static_cast<char>(side));
        return Encoding::Done;
    };
    std::vector<int> written;
    std::vector<std::thread::id> writers;
    const auto write = [&](int index, const std::vector<char>& bytes) -> std::string {
        writers.push_back(std::this_thread::get_id());
        // Empty bytes mean that the encoder failed; the text returned here becomes Error(). A
        // NoMemory result never reaches the write; the writer makes its own message for it.
        if (bytes.empty()) return "frame " + std::to_string(index) + " not encoded";
        EXPECT_EQ(bytes, (std::vector<char>{static_cast<char>(index), 2}));
        if (writerCase.failure == Failure::Write && index == writerCase.failingFrame) {
            return "frame " + std::to_string(index) + " failed";
        }
        written.push_back(index);
        return "";
    };
    OrderedFrameWriter writer(writerCase.encoders, encode, write);
    ASSERT_TRUE(writer.Reserve(2, kRoom, kWork));
    bool accepted = true;
    int submitted = 0;
    // The loop stops at the first Submit that returns false; `submitted` also counts that refused
    // call.
    for (std::uint32_t frame = 0; frame < kFrames && accepted; ++frame) {
        const std::uint32_t pixels[4] = {frame, 0, 0, 0};
        accepted = writer.Submit(pixels, 2);
        ++submitted;
    }
    // Finish runs only if every Submit was accepted, because of the short-circuit.
    const bool finished = accepted && writer.Finish();

    const bool fails = writerCase.failure != Failure::None;
    // A failure at frame k leaves exactly frames 0 to k-1 written, in order, for every kind of
    // failure.
    const int expectedWrites = fails ? writerCase.failingFrame : kFrames;
    std::vector<int> expected(static_cast<std::size_t>(expectedWrites));
    for (int i = 0; i < expectedWrites; ++i) expected[static_cast<std::size_t>(i)] = i;
    EXPECT_EQ(written, expected);
    EXPECT_EQ(finished, !fails);
    EXPECT_EQ(writer.OutOfMemory(), writerCase.failure == Failure::EncoderMemory);
    const std::string frame = "frame " + std::to_string(writerCase.failingFrame);
    switch (writerCase.failure) {
        case Failure::None: EXPECT_EQ(writer.Error(), ""); break;
        case Failure::Write: EXPECT_EQ(writer.Error(), frame + " failed"); break;
        case Failure::Encoder: EXPECT_EQ(writer.Error(), frame + " not encoded"); break;
        case Failure::EncoderMemory:
            EXPECT_EQ(writer.Error(), "no memory to encode " + frame);
            break;
    }
    if (fails) {
        // Once the writer has stopped, any later Submit is refused as well.
        EXPECT_FALSE(writer.Submit(std::vector<std::uint32_t>(4).data(), 2));
    }
    // Every write is made on the caller's thread.
    for (const std::thread::id id : writers) EXPECT_EQ(id, std::this_thread::get_id());
    // The caller may have submitted frames past the failing one before it learned of the failure,
    // so the submit count is only bounded from below.
    EXPECT_GE(submitted, expectedWrites);
    // The writer may start fewer helpers than asked for, never more.
    EXPECT_LE(writer.EncoderCount(), writerCase.encoders);
}

// The cases cover 0, 1 and 3 encoders without failure, write failures at frames 5 and 0, and
// encoder failures and lack of memory both with helpers and with the caller encoding.
INSTANTIATE_TEST_SUITE_P(
    Encoders, OrderedFrameWriterTest,
    ::testing::Values(WriterCase{0, Failure::None, -1}, WriterCase{1, Failure::None, -1},
                      WriterCase{3, Failure::None, -1}, WriterCase{3, Failure::Write, 5},
                      WriterCase{0, Failure::Write, 5}, WriterCase{2, Failure::Write, 0},
                      WriterCase{3, Failure::Encoder, 7}, WriterCase{0, Failure::Encoder, 2},
                      WriterCase{3, Failure::EncoderMemory, 6},
                      WriterCase{0, Failure::EncoderMemory, 0}));

}  // namespace
}  // namespace kelvo
