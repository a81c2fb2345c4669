// Reading kelvo-saver's command line with CLI11.

#include "saver/saver_arguments.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <array>
#include <charconv>

#include "model/command_line_words.h"

namespace kelvo {

namespace {

// The long options, each with the value it takes ("" for a flag).
struct LongOption {
    std::string_view name;
    bool takesValue;
};
constexpr std::array<LongOption, 7> kLongOptions = {{
    {"root", false},
    {"window-id", true},
    {"view", true},
    {"drawing", true},
    {"options", true},
    {"seconds", true},
    {"help", false},
}};

// Screen-saver hosts pass "-root" and "-window-id ID"; every long option is
// taken in that single-dash spelling too. Values are left alone, so that a
// value that starts with a dash is never read as an option.
std::vector<std::string> WithDoubleDashes(const std::vector<std::string>& arguments) {
    std::vector<std::string> mapped;
    mapped.reserve(arguments.size());
    bool valueNext = false;
    for (const std::string& argument : arguments) {
        if (valueNext) {
            mapped.push_back(argument);
            valueNext = false;
            continue;
        }
        std::string spelled = argument;
        if (argument.size() > 2 && argument[0] == '-' && argument[1] != '-') {
            const std::string_view body = std::string_view(argument).substr(1);
            const std::string_view name = body.substr(0, body.find('='));
            const bool known = std::any_of(kLongOptions.begin(), kLongOptions.end(),
                                           [&](const LongOption& option) { return option.name == name; });
            if (known) spelled = "-" + argument;
        }
        if (spelled.size() > 2 && spelled.rfind("--", 0) == 0 && spelled.find('=') == std::string::npos) {
            const std::string_view name = std::string_view(spelled).substr(2);
            for (const LongOption& option : kLongOptions) {
                if (option.name == name) valueNext = option.takesValue;
            }
        }
        mapped.push_back(std::move(spelled));
    }
    return mapped;
}

// CLI11's messages can span lines; the program reports one line.
std::string OneLine(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

}  // namespace

std::optional<std::uint32_t> ParseWindowId(std::string_view text) {
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    // from_chars takes a sign; an id has none.
    if (text.empty() || text[0] == '-' || text[0] == '+') return std::nullopt;
    std::uint32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, problem] = std::from_chars(text.data(), end, value, base);
    if (problem != std::errc() || stop != end || value == 0) return std::nullopt;
    return value;
}

SaverArguments ReadSaverArguments(const std::vector<std::string>& arguments,
                                  const std::optional<std::string>& screenSaverWindow) {
    SaverArguments result;
    CLI::App app{"kelvo-saver"};
    app.set_help_flag("--help,-h");
    bool root = false;
    std::optional<std::string> windowId;
    std::optional<std::string> view;
    std::optional<int> drawing;
    std::optional<std::string> options;
    int seconds = kDefaultTourSeconds;
    app.add_flag("--root", root);
    app.add_option("--window-id", windowId);
    app.add_option("--view", view);
    app.add_option("--drawing", drawing);
    app.add_option("--options", options);
    app.add_option("--seconds", seconds);

    // CLI11 takes the arguments last first.
    std::vector<std::string> reversed = WithDoubleDashes(arguments);
    std::reverse(reversed.begin(), reversed.end());
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        result.help = true;
        return result;
    } catch (const CLI::ParseError& error) {
        result.error = OneLine(error.what());
        return result;
    }

    SaverSettings& settings = result.settings;
    if (root && windowId) {
        result.error = "give either --root or --window-id, not both";
        return result;
    }
    if (windowId) {
        const std::optional<std::uint32_t> id = ParseWindowId(*windowId);
        if (!id) {
            result.error = "window id must be a decimal or 0x hexadecimal number other than 0, not " +
                           Quoted(*windowId);
            return result;
        }
        settings.target = SaverTarget::ForeignWindow;
        settings.windowId = *id;
    } else if (screenSaverWindow && !screenSaverWindow->empty()) {
        // The host's own window, also when it asks for -root: that is where
        // it shows its modules.
        const std::optional<std::uint32_t> id = ParseWindowId(*screenSaverWindow);
        if (!id) {
            result.error = "XSCREENSAVER_WINDOW must hold a window id, not " + Quoted(*screenSaverWindow);
            return result;
        }
        settings.target = SaverTarget::ForeignWindow;
        settings.windowId = *id;
    } else if (root) {
        settings.target = SaverTarget::RootWindow;
    }

    if (seconds < kShortestTourSeconds || seconds > kLongestTourSeconds) {
        result.error = "seconds must be a whole number from " + std::to_string(kShortestTourSeconds) +
                       " to " + std::to_string(kLongestTourSeconds) + ", not " +
                       std::to_string(seconds);
        return result;
    }
    settings.tourSeconds = seconds;

    if (!view) {
        if (drawing) {
            result.error = "--drawing needs --view set or --view parquet";
            return result;
        }
        if (options) {
            result.error = "--options needs --view set or --view parquet";
            return result;
        }
        return result;
    }
    settings.tour = false;
    if (*view == "set") {
        settings.view = SaverView::Set;
    } else if (*view == "parquet") {
        settings.view = SaverView::Parquet;
    } else {
        result.error = "unknown view " + Quoted(*view) + ": use set or parquet";
        return result;
    }
    const int number = drawing.value_or(1);
    if (number == 0) {
        result.error = "--drawing counts from 1 as the window does: 1 to 6";
        return result;
    }
    if (number < 1 || number > 6) {
        result.error = "drawing must be a whole number from 1 to 6, not " + std::to_string(number);
        return result;
    }
    settings.drawingIndex = number - 1;
    if (options) {
        result.error = ReadOptionNames(*options, settings.view == SaverView::Parquet, settings.drawingIndex,
                                       settings.options);
    }
    return result;
}

std::vector<std::string> SaverOptionNames() {
    std::vector<std::string> names;
    for (const LongOption& option : kLongOptions) names.emplace_back(option.name);
    return names;
}

std::string SaverUsage() {
    return R"(Usage: kelvo-saver [--root | --window-id ID] [--seconds S]
       kelvo-saver [--root | --window-id ID] --view set|parquet [--drawing N]
                   [--options LIST]

Shows Kelvo's drawings filling a window or the whole screen, as a screen saver.

Where it draws:
  --root               on the screen's root window
  --window-id ID       in the window ID of another program (decimal or 0x hex)
  (neither)            in the window XSCREENSAVER_WINDOW names, when it is
                       set; otherwise in a window of its own: F11 or a double
                       click toggles full screen, Escape or q closes it
Single-dash spellings (-root, -window-id ID, -seconds S, ...) work as well.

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
  --help               show this text

The picture is square, as large as the window's shorter side allows, on black.
It runs at a low priority and paces its frames as the Kelvo window does.
SIGTERM or SIGINT ends it. It writes no files and keeps no settings.

Exit status: 0 when ended by a signal, a key or its window closing; 1 when the
display cannot be used; 2 when an argument is wrong.
)";
}

}  // namespace kelvo
