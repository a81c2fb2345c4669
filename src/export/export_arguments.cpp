// Reading kelvo-export's command line, with the grammar kelvo-saver shares
// (model/command_line.h).
//
// Sections: 1. Flags  2. Checks  3. Reading  4. Usage

#include "export/export_arguments.h"

#include <array>
#include <optional>
#include <string_view>

#include "model/command_line.h"
#include "model/command_line_words.h"
#include "model/dialog_text.h"
#include "core/mode.h"
#include "render/render_thread.h"
#include "render/set_renderer.h"

namespace kelvo {

namespace {

// ---------------------------------------------------------------------------
// 1. Flags
// ---------------------------------------------------------------------------

// The flags in the order their values are checked.
enum Flag {
    // The order of this enum is the order in which CheckValues reports errors, and each value
    // indexes both kFlags and the vector of given values.
    kView, kDrawing, kSize, kFrames, kNumber, kOptions, kStart, kSeed, kPlane, kOut, kStream,
    // kFlagCount sizes kFlags; any flag added must come before it and get a name at the same
    // position in kFlags.
    kFlagCount
};
// Names are listed in Flag order; ReadFlags returns values in this order, so a name out of place
// would hand one flag's value to another.
constexpr std::array<FlagSpec, kFlagCount> kFlags = {{
    {"view"}, {"drawing"}, {"size"}, {"frames"}, {"number"}, {"options"}, {"start"}, {"seed"},
    {"plane"}, {"out"}, {"stream"},
}};

// ---------------------------------------------------------------------------
// 2. Checks
// ---------------------------------------------------------------------------

// Checks the values given (`given[flag]` is null for a flag not given) in the
// order of the flags and fills `settings`; returns the first error.
std::string CheckValues(const std::vector<std::optional<std::string>>& given,
                        ExportSettings& settings) {
    // The four required flags are checked before any value is read, so a missing flag is reported
    // even when an earlier one holds a wrong value.
    for (const Flag required : {kView, kDrawing, kSize, kFrames}) {
        if (!given[required]) return "missing --" + std::string(kFlags[required].name);
    }

    bool parquet = false;
    // ReadViewName sets `parquet`, which the later checks depend on: the frame limit, the number's
    // default, and whether --start or --seed is allowed.
    std::string error = ReadViewName(*given[kView], parquet);
    if (!error.empty()) return error;
    settings.view = parquet ? ExportView::Parquet : ExportView::Set;
    // The drawing must be known before the options, which ReadOptionNames checks against it.
    error = ReadDrawingNumber(*given[kDrawing], settings.drawingIndex);
    if (!error.empty()) return error;

    // ReadWholeIn gives nothing for a text that is not a whole number or lies outside the range;
    // the usage text gives the range as 134 to 2160.
    const std::optional<long long> side =
        ReadWholeIn(*given[kSize], kSmallestExportSide, kLargestExportSide);
    if (!side) return WholeNumberError("size", kSmallestExportSide, kLargestExportSide, *given[kSize]);
    settings.side = static_cast<int>(*side);

    // The limit depends on the view: kFramesPerRun for the set view, kParquetStepBudget for the
    // parquet view.
    const int mostFrames = LargestFrameCount(settings.view);
    const std::optional<long long> frames = ReadWholeIn(*given[kFrames], 1, mostFrames);
    if (!frames) {
        return "frames must be a whole number from 1 to " + std::to_string(mostFrames) + " in the " +
               ViewName(parquet) + " view, not " + Quoted(*given[kFrames]);
    }
    settings.frames = static_cast<int>(*frames);

    // The number box's default: 1 in the set view, the drawing's own in the parquet view.
    settings.number = parquet ? ParquetDrawingNumber(settings.drawingIndex) : 1;
    // The range is checked before the cast, so the int passed to IsAcceptedNumber always lies
    // between -999 and 999.
    if (given[kNumber]) {
        const std::optional<long long> number = ReadWholeIn(*given[kNumber], -999, 999);
        if (!number || !IsAcceptedNumber(static_cast<int>(*number))) {
            return "number must be a whole number from -999 to 999 other than 0, not " +
                   Quoted(*given[kNumber]);
        }
        settings.number = static_cast<int>(*number);
    }

    if (given[kOptions]) {
        // Options replace nothing unless given; the view and drawing index read above let
        // ReadOptionNames refuse options the drawing does not take.
        error = ReadOptionNames(*given[kOptions], parquet, settings.drawingIndex, settings.options);
        if (!error.empty()) return error;
    }

    if (given[kStart]) {
        // --start is refused in the parquet view before its value is read, so even a valid number
        // there is an error.
        if (parquet) return "--start is for the set view only";
        const std::optional<double> start = ReadFiniteNumber(*given[kStart]);
        if (!start) return "start exponent must be a finite number, not " + Quoted(*given[kStart]);
        settings.startExponent = *start;
    }

    if (given[kSeed]) {
        if (!parquet) return "--seed is for the parquet view only";
        // The range 0 to 4294967295 is exactly that of a 32-bit unsigned value, so the cast below
        // keeps every accepted seed unchanged.
        const std::optional<long long> seed = ReadWholeIn(*given[kSeed], 0, 4294967295LL);
        if (!seed) return WholeNumberError("seed", 0, 4294967295LL, *given[kSeed]);
        settings.seed = static_cast<std::uint32_t>(*seed);
    }

    if (given[kPlane]) {
        error = ReadPlaneName(*given[kPlane], settings.plane);
        if (!error.empty()) return error;
    }

    // Both outputs at once are refused before either is read; giving neither is refused below, so
    // one of the two is required.
    if (given[kOut] && given[kStream]) return "give either --out or --stream, not both";
    if (given[kOut]) {
        // "--out=" with an empty value is refused here rather than left to fail when the first
        // frame is written.
        if (given[kOut]->empty()) return "--out needs a folder name";
        settings.output = ExportOutput::Folder;
        settings.folder = *given[kOut];
    } else if (given[kStream]) {
        if (*given[kStream] != "ppm") {
            return "unknown stream format " + Quoted(*given[kStream]) + ": use ppm";
        }
        settings.output = ExportOutput::PpmStream;
    } else {
        return "give --out FOLDER or --stream ppm";
    }
    // An empty string means every check passed; on an earlier return `settings` may already hold
    // some values.
    return {};
}

}  // namespace

// ---------------------------------------------------------------------------
// 3. Reading
// ---------------------------------------------------------------------------

std::uint32_t ExportSettings::ModeWord() const {
    // The mode word is built by OR of the view bit, the drawing index, the bits KindOfDrawing
    // gives for that index and the option bits that ReadOptionNames collected.
    const auto index = static_cast<std::uint32_t>(drawingIndex);
    const std::uint32_t viewBit = view == ExportView::Parquet ? MODE_PARQUET : 0;
    return viewBit | index | KindOfDrawing(index) | options;
}

int LargestFrameCount(ExportView view) {
    // These are the same limits CheckValues applies to --frames.
    return view == ExportView::Set ? kFramesPerRun : kParquetStepBudget;
}

ExportArguments ReadExportArguments(const std::vector<std::string>& arguments) {
    ExportArguments result;
    // ReadFlags handles the syntax only; the values it gives are checked afterwards by
    // CheckValues.
    const FlagValues read = ReadFlags(arguments, kFlags);
    result.error = read.error;
    // Help is reported only when the flags were read without error, so a syntax error wins over
    // --help.
    result.help = read.help && read.error.empty();
    // With an error or help the values are not checked, so --help together with wrong values still
    // shows the usage.
    if (!result.error.empty() || result.help) return result;
    result.error = CheckValues(read.values, result.settings);
    return result;
}

// ---------------------------------------------------------------------------
// 4. Usage
// ---------------------------------------------------------------------------

std::string ExportUsage() {
    // The limits in this text (134 to 2160 pixels, 6666 and 10000000 frames, -999 to 999) are
    // typed in rather than taken from the constants CheckValues uses, so a change to those
    // constants needs a change here too.
    return R"(Usage: kelvo-export --view set|parquet --drawing N --size S --frames K
                    [--number N] [--options LIST] [--start T] [--seed N]
                    [--plane window|fitted] (--out FOLDER | --stream ppm)

Draws frames of a Kelvo drawing without a window, as fast as the engine goes,
exactly as the window shows them: frame k is the picture the window shows at
the end of frame k of a run started the same way (the view and drawing
selected, the number typed, the options set in the menu, then go).

  --view set|parquet   the set view (the Mandelbrot set over an exponent) or
                       the parquet view (tilings of square cells)
  --drawing N          drawing 1 to 6 of the view, numbered as the window's
                       next-drawing button shows them
  --size S             side of the square picture, 134 to 2160 pixels
  --frames K           frames to make: 1 to 6666 in the set view (one run of
                       the window), 1 to 10000000 in the parquet view
  --number N           the window's number box, -999 to 999 but not 0.
                       Set view: the exponent changes by 1/N per frame
                       (default 1). Parquet view: drawing 4, how many workers
                       (1 to 16) rewire the loops (default 1); drawings 5 and 6,
                       the length in frames of every change, 0 or less for
                       changes at once (default 25); drawings 1 to 3 read it
                       only for a skip, which an export never makes (default 100)
  --options LIST       menu options, comma separated, as the window's menu sets
                       them for the drawing; an option the window grays for the
                       drawing is refused. Set view, drawings 4 to 6:
                         real-tracks          "Real tracks" chosen (grid rows
                                              hold the real part fixed)
                         high-resolution      "Low resolution" unchecked
                         high-depth           "Low depth" unchecked
                         high-interpolations  "Low interpolations" unchecked
                                              (drawing 6 only)
                       The set view's drawings 1 to 3 have no options.
                       Parquet view:
                         alternate-colors     "Alternate colors" chosen
                         fly                  "Disable fly" unchecked
                         linear               "Disable linear" unchecked
                         big-circle           "Disable big circle" unchecked
                       (fly, linear and big-circle: drawings 4 to 6 only)
  --start T            set view: the exponent of frame 0, the one the window
                       shows before go (default 1); frame k has T + k/N
  --seed N             parquet view: the clock tick, 0 to 4294967295, that the
                       random generator is seeded with when the drawing starts
                       (the window takes its clock; default 1)
  --plane window|fitted
                       set view, sizes above 612: window (default) widens the
                       plane with the picture as the window does above 408
                       pixels, so the set keeps the size it has at 612;
                       fitted draws the plane of the window's 612 picture at
                       the larger size, so the whole set fills the picture.
                       At 612 and below both are the window's plane
  --out FOLDER         write frame-0.png, frame-1.png, ... into FOLDER, which
                       must exist; the numbers are zero-padded to the width of
                       the last one (frame-00.png to frame-99.png for 100
                       frames); files of the same names are replaced
  --stream ppm         write the frames to standard output instead, one binary
                       PPM (P6) picture after another, for a video tool
  --help               show this text
Each flag may be written with one dash as well (-view set, -size=612, ...).

A frame of the set view is one exponent: its whole picture for drawings 1 to 3,
the picture after the last row of tracks for drawings 4 to 6. A frame of the
parquet view is one step of the drawing, with the blinking pixel of the bottom
row where the window shows it. The window holds frames for different times
(a set frame 20 or 40 frame intervals; parquet drawing 1 steps every 8
intervals, drawing 4 every interval, drawings 5 and 6 every second interval,
drawings 2 and 3 as their turns need); an export makes one picture per frame.
The soft tracks (parquet drawing 6) carry their shimmer on from one run to the
next in the window; an export shows the first run after the window starts.

Each picture is written to a new hidden temporary file of its own in FOLDER
(never through a file or link that is already there) and renamed into place,
so FOLDER never holds half a frame. When writing fails, the export stops,
removes its temporary file and names the frame that failed; the frames before
it stay in FOLDER, complete. Ctrl-C, SIGTERM and SIGHUP remove the temporary
file too before the export ends.

On a terminal, standard error shows a progress bar; otherwise nothing is
written there unless something goes wrong.

Exit status: 0 when every frame was written; 1 when writing failed or memory
was refused; 2 when an argument is wrong (nothing is written then).
)";
}

}  // namespace kelvo
