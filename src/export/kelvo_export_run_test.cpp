// The built kelvo-export, run as a user runs it, without a display: its
// argument errors, an unusable folder, --help, a small export compared pixel
// for pixel with the frames the real render thread presents, the PPM stream
// against the PNG files, the PNG encoder's reserved memory, exports under
// scarce memory, a write failure in the middle of an export, and an export
// ended by a signal.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "export/export_arguments.h"
#include "export/export_test_support.h"
#include "export/frame_files.h"
#include "export/png_frames.h"

namespace kelvo {
namespace {

namespace fs = std::filesystem;
using export_test::Frame;

struct Outcome {
    int status = -1;  // -1 when the program did not exit
    int signal = 0;   // the signal that ended it, or 0
    std::string out;
    std::string err;
};

std::string ReadAll(int descriptor) {
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
        if (count <= 0) break;
        text.append(buffer, static_cast<std::size_t>(count));
    }
    return text;
}

// Runs kelvo-export with `arguments` and no display: DISPLAY, WAYLAND_DISPLAY
// and QT_QPA_PLATFORM are removed from its environment. Standard error goes to
// a file, so it is not a terminal and the program must stay silent on success.
// A nonzero `addressSpace` limits the program's address space to that many
// bytes.
Outcome RunExport(const std::vector<std::string>& arguments, rlim_t addressSpace = 0) {
    Outcome outcome;
    char errName[] = "/tmp/kelvo-export-err-XXXXXX";
    const int errFile = ::mkstemp(errName);
    int out[2];
    if (errFile < 0 || ::pipe(out) != 0) return outcome;
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::dup2(errFile, STDERR_FILENO);
        const int nothing = ::open("/dev/null", O_RDONLY);
        ::dup2(nothing, STDIN_FILENO);
        ::close(out[0]);
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        ::unsetenv("QT_QPA_PLATFORM");
        std::vector<char*> argv;
        std::string program = KELVO_EXPORT_PROGRAM;
        argv.push_back(program.data());
        std::vector<std::string> copies = arguments;
        for (std::string& argument : copies) argv.push_back(argument.data());
        argv.push_back(nullptr);
        if (addressSpace != 0) {
            const rlimit limit{addressSpace, addressSpace};
            if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(126);
        }
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    outcome.out = ReadAll(out[0]);
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    ::lseek(errFile, 0, SEEK_SET);
    outcome.err = ReadAll(errFile);
    ::close(errFile);
    ::unlink(errName);
    return outcome;
}

// A kelvo-export started in the background, without a display, with its
// standard error on a pipe. The signals a test sends have their default
// dispositions in it, as a program started from a shell has.
struct RunningExport {
    pid_t pid = -1;
    int err = -1;  // read end of its standard error
};

RunningExport StartExport(const std::vector<std::string>& arguments, bool pauseBeforeRename) {
    RunningExport running;
    int err[2];
    if (::pipe(err) != 0) return running;
    running.pid = ::fork();
    if (running.pid == 0) {
        ::dup2(err[1], STDERR_FILENO);
        const int nothing = ::open("/dev/null", O_RDWR);
        ::dup2(nothing, STDIN_FILENO);
        ::dup2(nothing, STDOUT_FILENO);
        ::close(err[0]);
        // (Qt's headers make "signals" a keyword.)
        sigset_t interrupts;
        ::sigemptyset(&interrupts);
        for (const int interrupt : {SIGINT, SIGTERM, SIGHUP}) {
            std::signal(interrupt, SIG_DFL);
            ::sigaddset(&interrupts, interrupt);
        }
        ::sigprocmask(SIG_UNBLOCK, &interrupts, nullptr);
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        ::unsetenv("QT_QPA_PLATFORM");
        if (pauseBeforeRename) ::setenv("KELVO_EXPORT_TEST_PAUSE_BEFORE_RENAME", "1", 1);
        std::vector<char*> argv;
        std::string program = KELVO_EXPORT_PROGRAM;
        argv.push_back(program.data());
        std::vector<std::string> copies = arguments;
        for (std::string& argument : copies) argv.push_back(argument.data());
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(err[1]);
    running.err = err[0];
    return running;
}

// Reads `running`'s standard error until it holds a whole line that starts
// with `start`, and returns the rest of that line; empty after a generous
// guard against a hang or at the end of the output.
std::string AwaitLine(const RunningExport& running, const std::string& start) {
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (std::chrono::steady_clock::now() < deadline) {
        const std::size_t at = text.find(start);
        const std::size_t end = at == std::string::npos ? at : text.find('\n', at);
        if (end != std::string::npos) return text.substr(at + start.size(), end - at - start.size());
        pollfd ready{running.err, POLLIN, 0};
        if (::poll(&ready, 1, 1000) <= 0) continue;
        char buffer[4096];
        const ssize_t count = ::read(running.err, buffer, sizeof buffer);
        if (count <= 0) break;
        text.append(buffer, static_cast<std::size_t>(count));
    }
    ADD_FAILURE() << "no line starting with '" << start << "' on standard error; it says: " << text;
    return {};
}

// Waits for `running` to end; its wait status.
int AwaitEnd(RunningExport& running) {
    int status = 0;
    ::waitpid(running.pid, &status, 0);
    ::close(running.err);
    running = {};
    return status;
}

std::vector<std::string> Split(const std::string& line) {
    std::istringstream words(line);
    std::vector<std::string> arguments;
    for (std::string word; words >> word;) arguments.push_back(word);
    return arguments;
}

class ExportProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kelvo-export-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
    }
    void TearDown() override {
        ::chmod(m_folder.c_str(), 0700);
        fs::remove_all(m_folder);
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_folder)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    // The arguments of a run into the test's folder.
    std::vector<std::string> IntoFolder(const std::string& line) const {
        std::vector<std::string> arguments = Split(line);
        arguments.push_back("--out");
        arguments.push_back(m_folder);
        return arguments;
    }
    std::string m_folder;
};

struct ErrorCase {
    const char* arguments;  // followed by --out FOLDER
    const char* message;
};

TEST_F(ExportProgramTest, EveryBadArgumentIsOneLineAnExitStatusOf2AndNoFile) {
    const ErrorCase cases[] = {
        {"--view set --drawing 1 --size 134 --frames 2 --fast", "unknown flag '--fast' (see --help)"},
        {"--drawing 1 --size 134 --frames 2 --view", "--view needs a value"},
        {"--view julia --drawing 1 --size 134 --frames 2", "unknown view 'julia': use set or parquet"},
        {"--view parquet --drawing 7 --size 134 --frames 2",
         "drawing must be a whole number from 1 to 6, not '7'"},
        {"--view set --drawing 0 --size 134 --frames 2",
         "--drawing counts from 1 as the window does: 1 to 6"},
        {"--view set --drawing 1 --size 100 --frames 2",
         "size must be a whole number from 134 to 2160, not '100'"},
        {"--view set --drawing 1 --size 2161 --frames 2",
         "size must be a whole number from 134 to 2160, not '2161'"},
        {"--view set --drawing 1 --size 134 --frames 2 --number 0",
         "number must be a whole number from -999 to 999 other than 0, not '0'"},
        {"--view set --drawing 1 --size 134 --frames 0",
         "frames must be a whole number from 1 to 6666 in the set view, not '0'"},
        {"--view set --drawing 1 --size 134 --frames ten",
         "frames must be a whole number from 1 to 6666 in the set view, not 'ten'"},
        {"--view set --drawing 1 --size 134 --frames 2 --stream ppm",
         "give either --out or --stream, not both"},
        {"--view parquet --drawing 5 --size 134 --frames 2 --options fly,sparkle",
         "unknown option 'sparkle' for the parquet view: use alternate-colors, fly, linear, "
         "big-circle"},
    };
    for (const ErrorCase& error : cases) {
        const Outcome outcome = RunExport(IntoFolder(error.arguments));
        EXPECT_EQ(outcome.status, 2) << error.arguments;
        EXPECT_EQ(outcome.err, std::string("kelvo-export: ") + error.message + "\n");
        EXPECT_EQ(outcome.out, "");
    }
    // Neither --out nor --stream.
    const Outcome neither = RunExport(Split("--view set --drawing 1 --size 134 --frames 2"));
    EXPECT_EQ(neither.status, 2);
    EXPECT_EQ(neither.err, "kelvo-export: give --out FOLDER or --stream ppm\n");
    EXPECT_TRUE(Names().empty());
}

TEST_F(ExportProgramTest, AMissingOrUnwritableFolderIsRefusedBeforeAnyFrame) {
    const std::string base = "--view set --drawing 1 --size 134 --frames 2 --out ";
    const Outcome missing = RunExport(Split(base + m_folder + "/none"));
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "kelvo-export: cannot use folder '" + m_folder +
                               "/none': No such file or directory\n");

    // A path below a regular file cannot be written, not even by the superuser.
    const std::string file = m_folder + "/file";
    ::close(::open(file.c_str(), O_WRONLY | O_CREAT, 0644));
    const Outcome belowFile = RunExport(Split(base + file + "/frames"));
    EXPECT_EQ(belowFile.status, 1);
    EXPECT_EQ(belowFile.err,
              "kelvo-export: cannot use folder '" + file + "/frames': Not a directory\n");
    EXPECT_EQ(Names(), std::vector<std::string>{"file"});

    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not stop the superuser";
    fs::remove(file);
    ASSERT_EQ(::chmod(m_folder.c_str(), 0500), 0);
    const Outcome unwritable = RunExport(Split(base + m_folder));
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_EQ(unwritable.err,
              "kelvo-export: cannot write to folder '" + m_folder + "': Permission denied\n");
    ::chmod(m_folder.c_str(), 0700);
    EXPECT_TRUE(Names().empty());
}

TEST_F(ExportProgramTest, HelpDocumentsEveryFlagOnStandardOutput) {
    const Outcome help = RunExport({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(help.out, ExportUsage());
    for (const char* flag : {"--view", "--drawing", "--size", "--frames", "--number", "--options",
                             "--start", "--seed", "--out", "--stream", "--help"}) {
        EXPECT_NE(help.out.find(flag), std::string::npos) << flag;
    }
}

// The frames of a PPM stream, as RGB pixels.
std::vector<Frame> ParsePpmStream(const std::string& stream, int side) {
    const std::string header = "P6\n" + std::to_string(side) + " " + std::to_string(side) + "\n255\n";
    const std::size_t body = static_cast<std::size_t>(side) * static_cast<std::size_t>(side) * 3;
    std::vector<Frame> frames;
    std::size_t at = 0;
    while (at < stream.size()) {
        if (stream.compare(at, header.size(), header) != 0 || stream.size() - at < header.size() + body) {
            ADD_FAILURE() << "a malformed PPM picture at byte " << at;
            break;
        }
        at += header.size();
        Frame frame;
        for (std::size_t i = 0; i < body; i += 3) {
            const auto byte = [&](std::size_t k) {
                return static_cast<std::uint32_t>(static_cast<unsigned char>(stream[at + i + k]));
            };
            frame.push_back((byte(0) << 16) | (byte(1) << 8) | byte(2));
        }
        frames.push_back(std::move(frame));
        at += body;
    }
    return frames;
}

Frame ReadPng(const std::string& path) {
    const QImage image(QString::fromStdString(path));
    Frame frame;
    EXPECT_FALSE(image.isNull()) << path;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) frame.push_back(image.pixel(x, y) & 0xFFFFFF);
    }
    return frame;
}

class SmallExportTest : public ExportProgramTest,
                        public ::testing::WithParamInterface<const char*> {};

TEST_P(SmallExportTest, PngFramesAndThePpmStreamAreTheWindowsFrames) {
    const std::string line = std::string(GetParam()) + " --size 134 --frames 3";
    const ExportArguments read = ReadExportArguments(IntoFolder(line));
    ASSERT_EQ(read.error, "");
    const ExportSettings& settings = read.settings;

    const Outcome files = RunExport(IntoFolder(line));
    ASSERT_EQ(files.status, 0) << files.err;
    EXPECT_EQ(files.err, "");
    EXPECT_EQ(files.out, "");
    EXPECT_EQ(Names(), (std::vector<std::string>{"frame-0.png", "frame-1.png", "frame-2.png"}));

    std::vector<std::string> streamArguments = Split(line);
    streamArguments.push_back("--stream");
    streamArguments.push_back("ppm");
    const Outcome stream = RunExport(streamArguments);
    ASSERT_EQ(stream.status, 0) << stream.err;
    EXPECT_EQ(stream.err, "");
    const std::vector<Frame> streamed = ParsePpmStream(stream.out, settings.side);
    ASSERT_EQ(streamed.size(), 3u);

    const std::vector<Frame> shown = export_test::WindowFramesFromRenderThread(settings);
    ASSERT_EQ(shown.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        const Frame png = ReadPng(m_folder + "/" + FrameFileName(k, 3, ".png"));
        EXPECT_TRUE(png == shown[static_cast<std::size_t>(k)]) << "PNG frame " << k;
        EXPECT_TRUE(streamed[static_cast<std::size_t>(k)] == png) << "PPM frame " << k;
    }
    EXPECT_FALSE(shown.front() == shown.back());
}

INSTANTIATE_TEST_SUITE_P(SetAndParquet, SmallExportTest,
                         ::testing::Values("--view set --drawing 1",
                                           "--view set --drawing 4 --options high-depth",
                                           "--view parquet --drawing 1 --seed 99",
                                           "--view parquet --drawing 4 --number 4"),
                         [](const ::testing::TestParamInfo<const char*>& run) {
                             std::string name = run.param;
                             std::string kept;
                             for (const char c : name) {
                                 if (std::isalnum(static_cast<unsigned char>(c)) != 0) kept += c;
                             }
                             return kept;
                         });

TEST_F(ExportProgramTest, AFrameThatCannotBeWrittenEndsTheExportAndLeavesOnlyWholeFrames) {
    // A folder stands where frame 1 should go.
    fs::create_directory(m_folder + "/frame-1.png");
    const Outcome outcome =
        RunExport(IntoFolder("--view parquet --drawing 3 --size 134 --frames 3"));
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err, "kelvo-export: cannot write frame 1 to '" + m_folder +
                               "/frame-1.png': Is a directory\n");
    EXPECT_EQ(Names(), (std::vector<std::string>{"frame-0.png", "frame-1.png"}));
    EXPECT_FALSE(QImage(QString::fromStdString(m_folder + "/frame-0.png")).isNull());
}

// The worst case for the compressor, noise, fits the room PngSizeBound
// reserves and the work area PngWorkBytes gives, without any allocation: the
// bytes stay where they were reserved. The file holds the picture, and a work
// area too small is told as a lack of memory.
TEST(PngFramesTest, NoiseFitsTheReservedRoomAndWorkAreaAndReadsBack) {
    std::mt19937 random(27);
    for (const int side : {134, 2160}) {
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(side) * side);
        for (std::uint32_t& pixel : pixels) pixel = 0xFF000000u | (random() & 0xFFFFFFu);
        std::vector<char> bytes;
        bytes.reserve(PngSizeBound(side));
        const char* room = bytes.data();
        std::vector<unsigned char> work(PngWorkBytes(side));
        ASSERT_EQ(EncodePng(pixels.data(), side, bytes, work), Encoding::Done) << side;
        EXPECT_EQ(bytes.data(), room) << side;
        EXPECT_GT(bytes.size(), 3 * pixels.size()) << "noise does not compress";

        QImage image;
        ASSERT_TRUE(image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()),
                                       static_cast<int>(bytes.size()), "PNG"));
        ASSERT_EQ(image.width(), side);
        ASSERT_EQ(image.height(), side);
        bool same = true;
        for (int y = 0; y < side && same; ++y) {
            for (int x = 0; x < side && same; ++x) {
                same = image.pixel(x, y) ==
                       pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(side) +
                              static_cast<std::size_t>(x)];
            }
        }
        EXPECT_TRUE(same) << side;

        std::vector<unsigned char> tooLittle(PngWorkBytes(side) / 8);
        bytes.clear();
        EXPECT_EQ(EncodePng(pixels.data(), side, bytes, tooLittle), Encoding::NoMemory);
    }
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizers reserve far more address space than any limit below.
#define KELVO_ADDRESS_SPACE_LIMITS_WORK 0
#else
#define KELVO_ADDRESS_SPACE_LIMITS_WORK 1
#endif

// Scarce memory: a large export under an address-space limit either runs
// whole or ends with the one "no memory" line and status 1, and leaves only
// whole frames, never a hidden file; it never dies by a signal, whatever the
// limit. Where memory runs out depends on the machine (its libraries, its
// cores and so its encoder threads), so the smallest limit under which the
// export runs is found first, and the limits just below it are where a frame
// would otherwise run out in the middle of the export.
class ScarceMemoryTest : public ExportProgramTest,
                         public ::testing::WithParamInterface<const char*> {
protected:
    static constexpr rlim_t kMegabyte = 1024 * 1024;
    static constexpr int kSide = 2160;
    static constexpr int kFrames = 2;

    // Runs the export under `megabytes`, checks that it ended one of the two
    // ways, and says whether it ran whole.
    bool RunsWholeUnder(rlim_t megabytes) {
        for (const std::string& name : Names()) fs::remove(m_folder + "/" + name);
        std::vector<std::string> arguments = Split(
            "--view parquet --drawing 6 --size 2160 --frames 2");
        const bool toFolder = std::string(GetParam()) == "png";
        if (toFolder) {
            arguments.insert(arguments.end(), {"--out", m_folder});
        } else {
            arguments.insert(arguments.end(), {"--stream", "ppm"});
        }
        const Outcome outcome = RunExport(arguments, megabytes * kMegabyte);
        const std::string where = std::to_string(megabytes) + " MB";
        EXPECT_EQ(outcome.signal, 0) << where << ": " << strsignal(outcome.signal) << "\n"
                                     << outcome.err;
        const std::vector<std::string> names = Names();
        for (const std::string& name : names) {
            EXPECT_EQ(name.rfind("frame-", 0), 0u) << where << ": " << name;
            EXPECT_FALSE(QImage(QString::fromStdString(m_folder + "/" + name)).isNull())
                << where << ": " << name;
        }
        if (outcome.status == 0) {
            EXPECT_EQ(outcome.err, "") << where;
            if (toFolder) {
                EXPECT_EQ(names, (std::vector<std::string>{"frame-0.png", "frame-1.png"})) << where;
            } else {
                EXPECT_EQ(outcome.out.size(), kFrames * PpmSize(kSide)) << where;
            }
            return true;
        }
        EXPECT_EQ(outcome.status, 1) << where;
        EXPECT_EQ(outcome.err, "kelvo-export: no memory for a picture of 2160 x 2160\n") << where;
        return false;
    }
};

TEST_P(ScarceMemoryTest, AnExportRunsWholeOrEndsWithTheNoMemoryLine) {
#if !KELVO_ADDRESS_SPACE_LIMITS_WORK
    GTEST_SKIP() << "address-space limits do not work under the sanitizers";
#else
    // 96 MB holds the program but not a 2160 x 2160 export; the upper bound
    // doubles until the export runs.
    rlim_t failing = 96;
    rlim_t running = 512;
    EXPECT_FALSE(RunsWholeUnder(failing));
    while (!RunsWholeUnder(running)) {
        ASSERT_FALSE(HasFailure());
        failing = running;
        running *= 2;
        ASSERT_LE(running, 65536u) << "the export does not run under 64 GB";
    }
    while (running - failing > 2) {
        const rlim_t middle = failing + (running - failing) / 2;
        if (RunsWholeUnder(middle)) {
            running = middle;
        } else {
            failing = middle;
        }
        ASSERT_FALSE(HasFailure());
    }
    for (const rlim_t below : {1, 3, 6, 10, 16, 24, 36, 52, 80}) {
        if (running > 96 + static_cast<rlim_t>(below)) RunsWholeUnder(running - below);
    }
#endif
}

INSTANTIATE_TEST_SUITE_P(PngAndPpm, ScarceMemoryTest, ::testing::Values("png", "ppm"));

struct SignalCase {
    int signal;
    const char* name;
};

void PrintTo(const SignalCase& signalCase, std::ostream* out) { *out << signalCase.name; }

class InterruptedExportTest : public ExportProgramTest,
                              public ::testing::WithParamInterface<SignalCase> {};

TEST_P(InterruptedExportTest, TheSignalRemovesTheTemporaryFileAndEndsTheProgram) {
    // The test hook holds the program between the last byte of frame 0 and
    // its rename: the hidden file is complete and not yet in place.
    RunningExport running = StartExport(
        IntoFolder("--view parquet --drawing 3 --size 134 --frames 3"), true);
    ASSERT_GT(running.pid, 0);
    const std::string temporary = AwaitLine(running, "kelvo-export: paused before renaming ");
    if (temporary.empty()) {
        ::kill(running.pid, SIGKILL);
        AwaitEnd(running);
        return;
    }
    EXPECT_TRUE(fs::exists(temporary)) << temporary;
    EXPECT_EQ(fs::path(temporary).parent_path(), fs::path(m_folder));

    ASSERT_EQ(::kill(running.pid, GetParam().signal), 0);
    const int status = AwaitEnd(running);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), GetParam().signal) << strsignal(WTERMSIG(status));
    EXPECT_FALSE(fs::exists(temporary)) << temporary;
    EXPECT_TRUE(Names().empty());
}

INSTANTIATE_TEST_SUITE_P(TermIntHup, InterruptedExportTest,
                         ::testing::Values(SignalCase{SIGTERM, "SIGTERM"},
                                           SignalCase{SIGINT, "SIGINT"},
                                           SignalCase{SIGHUP, "SIGHUP"}),
                         [](const ::testing::TestParamInfo<SignalCase>& run) {
                             return std::string(run.param.name);
                         });

TEST_F(ExportProgramTest, ASignalInTheMiddleOfALongExportLeavesOnlyWholeFrames) {
    // No hook: the signal lands wherever the program is, on whichever of its
    // threads (the set view's first drawings share rows with helper threads).
    RunningExport running =
        StartExport(IntoFolder("--view set --drawing 2 --size 612 --frames 6666"), false);
    ASSERT_GT(running.pid, 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!fs::exists(m_folder + "/frame-0002.png") && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(::kill(running.pid, SIGTERM), 0);
    const int status = AwaitEnd(running);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    const std::vector<std::string> names = Names();
    EXPECT_GE(names.size(), 3u);
    for (const std::string& name : names) {
        EXPECT_EQ(name.rfind("frame-", 0), 0u) << name;
        EXPECT_FALSE(QImage(QString::fromStdString(m_folder + "/" + name)).isNull()) << name;
    }
}

}  // namespace
}  // namespace kelvo
