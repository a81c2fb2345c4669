// kelvo-export: the engine's frames as PNG files or a PPM stream, without a
// window, a display or Qt.

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "export/export_arguments.h"
#include "export/frame_export.h"
#include "export/frame_files.h"
#include "export/png_frames.h"

namespace {

using namespace kelvo;

constexpr int kBadArguments = 2;
constexpr int kFailed = 1;
constexpr int kProgressBarWidth = 40;

void ReportError(const std::string& text) {
    std::fprintf(stderr, "kelvo-export: %s\n", text.c_str());
}

// Encoders: one per processor core, so that the frames are encoded on the
// cores the drawing leaves free, and on all of them when the encoding is the
// slower part.
int EncoderThreads() {
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : static_cast<int>(cores);
}

// Test hook, for kelvo-export's own tests only: when this variable is set, the
// program stops just before it renames its first frame into place, says so on
// standard error ("kelvo-export: paused before renaming PATH") and waits for a
// signal, so that a test can interrupt it at that moment.
constexpr const char* kPauseBeforeRenameVariable = "KELVO_EXPORT_TEST_PAUSE_BEFORE_RENAME";

void PauseBeforeRename(const char* temporaryPath) {
    std::fprintf(stderr, "kelvo-export: paused before renaming %s\n", temporaryPath);
    std::fflush(stderr);
    for (;;) ::pause();
}

// Shows how far the export is, on a terminal only.
class Progress {
public:
    Progress(int total, bool shown) : m_total(total), m_shown(shown) {}
    void Update(int done) {
        if (!m_shown) return;
        // Redraw only when the bar or the tenth of a percent moves.
        const long long step = static_cast<long long>(done) * 1000 / m_total;
        if (step == m_lastStep && done != m_total) return;
        m_lastStep = step;
        const std::string line = ProgressLine(done, m_total, kProgressBarWidth);
        std::fputs(line.c_str(), stderr);
        m_lineOpen = true;
    }
    // Ends the bar's line, so that what follows starts on a line of its own.
    void Finish() {
        if (m_lineOpen) std::fputc('\n', stderr);
        m_lineOpen = false;
    }

private:
    int m_total;
    bool m_shown;
    long long m_lastStep = -1;
    bool m_lineOpen = false;
};

// The one line for memory that runs out, before the first frame or later.
int ReportNoMemory(int side) {
    ReportError("no memory for a picture of " + std::to_string(side) + " x " +
                std::to_string(side));
    return kFailed;
}

int Export(const ExportSettings& settings);

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const ExportArguments read = ReadExportArguments(arguments);
    if (!read.error.empty()) {
        ReportError(read.error);
        return kBadArguments;
    }
    if (read.help) {
        std::fputs(ExportUsage().c_str(), stdout);
        return 0;
    }
    try {
        return Export(read.settings);
    } catch (const std::bad_alloc&) {
        // Nothing between a frame file's creation and its rename allocates,
        // so only whole frames are left behind.
        return ReportNoMemory(read.settings.side);
    }
}

namespace {

int Export(const ExportSettings& settings) {
    const bool toFolder = settings.output == ExportOutput::Folder;
    if (toFolder) {
        const std::string problem = CheckOutputFolder(settings.folder);
        if (!problem.empty()) {
            ReportError(problem);
            return kFailed;
        }
        // Ctrl-C, SIGTERM or SIGHUP must not leave a half-written hidden file.
        RemoveTemporaryFileOnInterrupt();
        if (std::getenv(kPauseBeforeRenameVariable) != nullptr)
            SetBeforeRenameHook(PauseBeforeRename);
    } else {
        if (::isatty(STDOUT_FILENO) != 0) {
            ReportError("standard output is a terminal: pipe the PPM stream into a program");
            return kBadArguments;
        }
        // A reader that goes away makes the write fail and is reported, not a silent signal.
        std::signal(SIGPIPE, SIG_IGN);
    }

    Progress progress(settings.frames, ::isatty(STDERR_FILENO) != 0);
    std::string failure;
    // PNG frames are encoded on the encoder threads while the next frames are
    // drawn, and written here in order.
    OrderedFrameWriter pngWriter(
        toFolder ? EncoderThreads() : 0, EncodePng,
        [&settings, &progress](int index, const std::vector<char>& png) -> std::string {
            if (png.empty()) return "cannot encode frame " + std::to_string(index) + " as PNG";
            std::string problem = WriteFrameFile(
                settings.folder, FrameFileName(index, settings.frames, ".png"), index, png);
            if (problem.empty()) progress.Update(index + 1);
            return problem;
        });
    // Everything a frame needs is had before the first one: each held
    // frame's copy, file bytes and encoder memory, or the PPM picture; the
    // drawing's memory follows in ExportFrames.
    if (toFolder && !pngWriter.Reserve(settings.side, PngSizeBound(settings.side),
                                       PngWorkBytes(settings.side))) {
        return ReportNoMemory(settings.side);
    }
    std::vector<char> ppmPicture;
    if (!toFolder) ppmPicture.reserve(PpmSize(settings.side));
    bool outOfMemory = false;
    ExportEnd end = ExportFrames(settings, [&](const ShownFrame& frame) {
        // The drawing calls this; memory that runs out here ends the export
        // as a failed frame does, without unwinding through the drawing.
        try {
            if (toFolder) return pngWriter.Submit(frame.pixels, frame.side);
            failure = WritePpmFrame(stdout, frame.pixels, frame.side, frame.index, ppmPicture);
            if (!failure.empty()) return false;
            progress.Update(frame.index + 1);
            return true;
        } catch (const std::bad_alloc&) {
            outOfMemory = true;
            return false;
        }
    });
    if (toFolder && end == ExportEnd::Finished && !pngWriter.Finish()) {
        end = ExportEnd::StoppedBySink;
    }
    if (toFolder && !pngWriter.Error().empty()) failure = pngWriter.Error();
    progress.Finish();

    if (end == ExportEnd::NoMemory || outOfMemory || (toFolder && pngWriter.OutOfMemory())) {
        return ReportNoMemory(settings.side);
    }
    if (end == ExportEnd::StoppedBySink) {
        ReportError(failure);
        return kFailed;
    }
    return 0;
}

}  // namespace
