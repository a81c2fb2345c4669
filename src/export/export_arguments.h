#pragma once

// The command line of kelvo-export: which drawing to start, how the window
// would be set up for it, how many frames to make and where they go.
//
// Every value is checked against what the window itself allows: the view and
// drawing 1 to 6 of it (numbered as the window numbers them), the picture
// side 134 to 2160 (the engine's largest; a window on a dense screen draws
// up to that many device pixels), the number box's -999 to 999 without 0,
// the menu options that the window enables for that drawing, and at most the
// frames of one run. The grammar is the one kelvo-saver reads
// (model/command_line.h). Reading the arguments touches nothing outside this
// unit; the caller writes files only after it succeeded.

#include <cstdint>
#include <string>
#include <vector>

#include "core/picture_sides.h"

namespace kelvo {

enum class ExportView { Set, Parquet };
enum class ExportOutput { Folder, PpmStream };

inline constexpr int kSmallestExportSide = 134;
inline constexpr int kLargestExportSide = kLargestPictureSide;

// A run started the way the window starts it: the view and drawing selected
// (which restarts the drawing), the number in the box, the menu's options, and
// for the set view the exponent shown before go; then frames until `frames`.
struct ExportSettings {
    ExportView view = ExportView::Set;
    int drawingIndex = 0;  // 0 to 5: the window's drawings 1 to 6, as the mode word holds them
    int side = 0;          // the square picture's width and height
    int frames = 0;        // at least 1
    int number = 1;   // the number box
    std::uint32_t options = 0;  // MODE_OPT_RADIO, MODE_OPT_A, MODE_OPT_B, MODE_OPT_C
    double startExponent = 1.0;  // set view: the exponent the run starts from
    std::uint32_t seed = 1;      // parquet view: the clock tick NextRandom() is seeded with
    // Set view above the window's largest picture: the window's widening
    // plane (frames as the window's rule makes them), or the whole set fitted.
    SetPlane plane = SetPlane::Window;
    ExportOutput output = ExportOutput::Folder;
    std::string folder;  // ExportOutput::Folder only

    // The dialog's mode word for this view, drawing and options.
    std::uint32_t ModeWord() const;
};

struct ExportArguments {
    bool help = false;        // --help: print the usage and do nothing else
    std::string error;        // one line without the program name; empty when valid
    ExportSettings settings;  // valid when neither help nor error
};

// Reads the arguments after the program name.
ExportArguments ReadExportArguments(const std::vector<std::string>& arguments);

// The text --help prints.
std::string ExportUsage();

// The most frames one export makes in each view: one run of the window (the
// set animation ends at its frame 6666, a parquet run after ten million steps).
int LargestFrameCount(ExportView view);

}  // namespace kelvo
