#pragma once

// The command line of kelvo-saver: where it draws (its own window, the root
// window or a window of another program), and what (the tour of all twelve
// drawings, or one drawing with its menu options).
//
// The grammar is the one kelvo-export reads (model/command_line.h): screen-saver
// hosts start their modules with single-dash long options (-root,
// -window-id ID), which it reads as the double-dash ones. Reading touches
// nothing outside this unit: no display is opened and nothing is written.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/picture_sides.h"

namespace kelvo {

enum class SaverTarget {
    OwnWindow,      // a window of its own, with F11 for full screen
    RootWindow,     // --root: the screen's root window
    ForeignWindow,  // --window-id or XSCREENSAVER_WINDOW: a window another program made
};

enum class SaverView { Set, Parquet };

// How long each drawing of the tour shows, in seconds.
inline constexpr int kDefaultTourSeconds = 20;
inline constexpr int kShortestTourSeconds = 5;
inline constexpr int kLongestTourSeconds = 3600;

struct SaverSettings {
    SaverTarget target = SaverTarget::OwnWindow;
    std::uint32_t windowId = 0;  // ForeignWindow only
    // The set view on a screen larger than the window's largest picture: the
    // whole set fills the picture unless --plane window is given.
    SetPlane plane = SetPlane::Fitted;

    // The tour, unless one drawing was chosen with --view.
    bool tour = true;
    int tourSeconds = kDefaultTourSeconds;

    // One drawing (tour == false).
    SaverView view = SaverView::Set;
    int drawingIndex = 0;       // 0 to 5: drawings 1 to 6 as the window numbers them
    std::uint32_t options = 0;  // MODE_OPT_RADIO, MODE_OPT_A, MODE_OPT_B, MODE_OPT_C
};

struct SaverArguments {
    bool help = false;      // --help: print the usage and do nothing else
    std::string error;      // one line without the program name; empty when valid
    SaverSettings settings; // valid when neither help nor error
};

// Reads the arguments after the program name. `screenSaverWindow` is the
// value of XSCREENSAVER_WINDOW when it is set: the host's window, used unless
// --window-id names another.
SaverArguments ReadSaverArguments(const std::vector<std::string>& arguments,
                                  const std::optional<std::string>& screenSaverWindow);

// An X window id written in decimal or as 0x hex; nothing for anything else,
// for 0 and for values beyond 32 bits.
std::optional<std::uint32_t> ParseWindowId(std::string_view text);

// The text --help prints.
std::string SaverUsage();

// The long options the program accepts, without their dashes, for the check
// that the settings description offers them.
std::vector<std::string> SaverOptionNames();

}  // namespace kelvo
