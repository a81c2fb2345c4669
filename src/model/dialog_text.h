#pragma once

// Texts of the main dialog: the window caption, the reading of the number box,
// and the names and tips of the controls. All are plain functions of their
// inputs.

#include <cstdint>
#include <string>
#include <string_view>

namespace kelvo {

// The caption for the mode word and the caption value: "Kelvo " and the value
// with 15 significant digits in the set view; "Parquet " and the value cut to a
// whole number in the parquet view, or "Parquet " alone when the value is 0.
std::string BuildCaption(std::uint32_t mode, double value);

// Reads a number the way the C library's atoi does (leading blanks, a sign,
// digits up to the first other character; no digits gives 0), except that a
// value beyond the 32-bit range is held at the nearest end of it instead of
// being undefined.
int ReadNumber(std::string_view text);

// The numbers the box accepts: -999 to 999 without 0.
constexpr bool IsAcceptedNumber(int number) {
    return number != 0 && number <= 999 && number >= -999;
}

// The number a parquet drawing (0 to 5) puts in the box when it is selected:
// a skip of 100 in the tile drawings, one worker in the growing loops, and
// changes 25 frames long in the dashed and soft tracks.
constexpr int ParquetDrawingNumber(int index) { return index < 3 ? 100 : (index == 3 ? 1 : 25); }

// What a control's name and tip depend on.
struct ControlHelpState {
    bool parquetView = false;
    int drawing = 0;  // 0 to 5
    bool running = false;
    bool introPending = false;
    bool slow = false;
};

// A control's short accessible name and the tip that says what it does now.
struct ControlHelp {
    std::string name;
    std::string tip;
};

// The help of control `id` (the dialog's ids: 4, 3, 1007, 1003, 1002, 1005);
// empty texts for any other id.
ControlHelp HelpForControl(int id, const ControlHelpState& state);

}  // namespace kelvo
