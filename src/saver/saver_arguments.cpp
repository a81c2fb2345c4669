// Reading kelvo-saver's command line, with the grammar kelvo-export shares
// (model/command_line.h).

#include "saver/saver_arguments.h"

#include <array>
#include <charconv>

#include "model/command_line.h"
#include "model/command_line_words.h"

namespace kelvo {

namespace {

// The flags in the order their values are checked.
enum Flag { kRoot, kWindowId, kView, kDrawing, kOptions, kSeconds, kPlane, kFlagCount };
// Indexed by Flag, so the order here must match the enum: ReadFlags fills read.values in this
// order and the readers below take values[kRoot], values[kWindowId] and so on. The flag marks
// whether a value follows; root has none, so "--root=1" is refused as taking no value.
constexpr std::array<FlagSpec, kFlagCount> kFlags = {{
    {"root", false},
    {"window-id", true},
    {"view", true},
    {"drawing", true},
    {"options", true},
    {"seconds", true},
    {"plane", true},
}};

// Where the program draws: a window named on the command line wins over
// --root (a settings dialog's preview adds -window-id to a module's line that
// has -root), and the host's window wins over --root too.
std::string ReadTarget(const FlagValues& read, const std::optional<std::string>& screenSaverWindow,
                       SaverSettings& settings) {
    // Checked before the host's window and --root, so a named window wins over both: "--window-id
    // 12 --root" gives ForeignWindow with id 12.
    const std::optional<std::string>& windowId = read.values[kWindowId];
    if (windowId) {
        const std::optional<std::uint32_t> id = ParseWindowId(*windowId);
        // A bad id is refused outright rather than falling back to the host's window or --root.
        if (!id) {
            return "window id must be a decimal or 0x hexadecimal number other than 0, not " +
                   Quoted(*windowId);
        }
        // target and windowId are set together; windowId means nothing for the other targets and
        // stays 0 there.
        settings.target = SaverTarget::ForeignWindow;
        settings.windowId = *id;
    } else if (screenSaverWindow && !screenSaverWindow->empty()) {
        // The host's own window, also when it asks for -root: that is where
        // it shows its modules.
        const std::optional<std::uint32_t> id = ParseWindowId(*screenSaverWindow);
        // A set but unreadable variable is an error, while an empty one counts as unset and falls
        // through to --root or the own window.
        if (!id) return "XSCREENSAVER_WINDOW must hold a window id, not " + Quoted(*screenSaverWindow);
        settings.target = SaverTarget::ForeignWindow;
        settings.windowId = *id;
    } else if (read.values[kRoot]) {
        // With neither window nor --root the target keeps its default, OwnWindow.
        settings.target = SaverTarget::RootWindow;
    }
    // An empty string means success; every reader here returns an error text or nothing.
    return {};
}

// What the program draws: the tour, or one drawing with its options.
std::string ReadDrawing(const FlagValues& read, SaverSettings& settings) {
    // Without --view the tour stays on, and --drawing or --options alone are refused, since there
    // would be no drawing to apply them to.
    const std::optional<std::string>& view = read.values[kView];
    if (!view) {
        if (read.values[kDrawing]) return "--drawing needs --view set or --view parquet";
        if (read.values[kOptions]) return "--options needs --view set or --view parquet";
        return {};
    }
    // Written before the view name is checked; on an error the caller gets the error and settings
    // are not to be used.
    settings.tour = false;
    bool parquet = false;
    // ReadViewName also reports through `parquet` which view was named; the options check below
    // needs it.
    std::string error = ReadViewName(*view, parquet);
    if (!error.empty()) return error;
    settings.view = parquet ? SaverView::Parquet : SaverView::Set;
    if (read.values[kDrawing]) {
        // The number given counts from 1 and lands as an index from 0: "--drawing 5" gives
        // drawingIndex 4. Absent, the index stays 0.
        error = ReadDrawingNumber(*read.values[kDrawing], settings.drawingIndex);
        if (!error.empty()) return error;
    }
    // Options come last because whether one has an effect depends on the view and the drawing
    // index just read: real-tracks on set drawing 2 is refused.
    if (read.values[kOptions]) {
        return ReadOptionNames(*read.values[kOptions], parquet, settings.drawingIndex, settings.options);
    }
    return {};
}

// Checks run in a fixed order (target, drawing, seconds, plane) and the first error is the one
// reported.
std::string CheckValues(const FlagValues& read, const std::optional<std::string>& screenSaverWindow,
                        SaverSettings& settings) {
    std::string error = ReadTarget(read, screenSaverWindow, settings);
    if (!error.empty()) return error;
    error = ReadDrawing(read, settings);
    if (!error.empty()) return error;
    // Seconds are accepted even with --view, where tour is false; they are stored but only a tour
    // uses them.
    if (read.values[kSeconds]) {
        const std::optional<long long> seconds =
            ReadWholeIn(*read.values[kSeconds], kShortestTourSeconds, kLongestTourSeconds);
        if (!seconds) {
            return WholeNumberError("seconds", kShortestTourSeconds, kLongestTourSeconds,
                                    *read.values[kSeconds]);
        }
        // The range check above keeps the value within 5 to 3600, so the cast to int cannot
        // overflow.
        settings.tourSeconds = static_cast<int>(*seconds);
    }
    // The plane is the last check, so its result is the whole result.
    if (read.values[kPlane]) return ReadPlaneName(*read.values[kPlane], settings.plane);
    return {};
}

}  // namespace

std::optional<std::uint32_t> ParseWindowId(std::string_view text) {
    int base = 10;
    // Requires more than two characters: "0x" alone stays in base 10, from_chars stops at the 'x'
    // and the id is refused.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    // from_chars takes a sign; an id has none.
    if (text.empty() || text[0] == '-' || text[0] == '+') return std::nullopt;
    std::uint32_t value = 0;
    const char* end = text.data() + text.size();
    // On failure value is left untouched; a number beyond 32 bits, such as 4294967296, yields
    // result_out_of_range.
    const auto [stop, problem] = std::from_chars(text.data(), end, value, base);
    // stop != end refuses trailing text ("12a", "1e3"); value 0 refuses "0" and "0x0", which are
    // not window ids.
    if (problem != std::errc() || stop != end || value == 0) return std::nullopt;
    return value;
}

SaverArguments ReadSaverArguments(const std::vector<std::string>& arguments,
                                  const std::optional<std::string>& screenSaverWindow) {
    SaverArguments result;
    const FlagValues read = ReadFlags(arguments, kFlags);
    result.error = read.error;
    // Help counts only when the grammar found no error, so a bad flag beside --help still reports
    // the error.
    result.help = read.help && read.error.empty();
    // Help returns before the values are checked, so "--root --help" is help however the values
    // read.
    if (!result.error.empty() || result.help) return result;
    result.error = CheckValues(read, screenSaverWindow, result.settings);
    return result;
}

// The names follow kFlags in order; help is appended because the shared grammar handles it outside
// kFlags.
std::vector<std::string> SaverOptionNames() {
    std::vector<std::string> names;
    for (const FlagSpec& flag : kFlags) names.emplace_back(flag.name);
    names.emplace_back("help");
    return names;
}

// The test suite checks that this text contains "--" followed by every name SaverOptionNames
// returns, so a new flag must be described here.
std::string SaverUsage() {
    return R"(Usage: kelvo-saver [--root | --window-id ID] [--seconds S] [--plane P]
       kelvo-saver [--root | --window-id ID] --view set|parquet [--drawing N]
                   [--options LIST] [--plane P]

Shows Kelvo's drawings filling a window or the whole screen, as a screen saver.

Where it draws:
  --root               on the screen's root window
  --window-id ID       in the window ID of another program (decimal or 0x hex),
                       also when --root is given too
  (neither)            in the window XSCREENSAVER_WINDOW names, when it is
                       set; otherwise in a window of its own: F11 or a double
                       click toggles full screen, Escape or q closes it
Each flag may be written with one dash as well (-root, -window-id ID, ...),
as screen-saver hosts write them.

What it draws:
  (default)            a tour of the twelve drawings, one after the other
  --seconds S          how long each drawing of the tour shows, 5 to 3600
                       seconds (default 20)
  --view set|parquet   only one drawing: the set view (the Mandelbrot set over
                       an exponent) or the parquet view (tilings of square cells)
  --drawing N          drawing 1 to 6 of that view (default 1)
  --options LIST       menu options, comma separated, as kelvo-export takes
                       them. Set view, drawings 4 to 6: real-tracks,
                       high-resolution, high-depth, high-interpolations
                       (drawing 6 only). Parquet view: alternate-colors; and
                       for drawings 4 to 6 fly, linear, big-circle
  --plane fitted|window
                       the set view on a picture above 612 pixels: fitted
                       (default) draws the plane of the Kelvo window's 612
                       picture at the larger size, so the whole set fills the
                       picture; window widens the plane with the picture as
                       the window does above 408 pixels
  --help               show this text

The picture is square, as large as the window's shorter side allows, on black.
It runs at a low priority and paces its frames as the Kelvo window does.
A set drawing goes round a range of exponents where it shows structure.
SIGTERM, SIGINT or SIGHUP ends it. It writes no files and keeps no settings.

To run it from XScreenSaver, add the line "Kelvo" kelvo-saver --root to the
programs: list of ~/.xscreensaver, ending it with \n\ as the others end.

Exit status: 0 when ended by a signal, a key or its window closing; 1 when the
display, the window or memory cannot be used; 2 when an argument is wrong.
)";
}

}  // namespace kelvo
