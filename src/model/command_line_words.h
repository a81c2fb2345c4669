#pragma once

// The words kelvo-export and kelvo-saver share on their command lines: the
// views' names, the menu options by name, and the quoting of a given value in
// an error line.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/picture_sides.h"

namespace kelvo {

// "set" or "parquet".
std::string ViewName(bool parquet);

// `text` between single quotes, as error lines show a value given; a control
// character shows as \xNN, so that the line stays one line.
std::string Quoted(std::string_view text);

// The view named "set" or "parquet" into `parquet`; "" or a one-line error.
std::string ReadViewName(std::string_view text, bool& parquet);

// A drawing numbered 1 to 6, as the window numbers them, into `drawingIndex`
// (0 to 5); "" or a one-line error (`drawingIndex` unchanged then).
std::string ReadDrawingNumber(std::string_view text, int& drawingIndex);

// The set view's plane named "window" or "fitted" into `plane`; "" or a
// one-line error.
std::string ReadPlaneName(std::string_view text, SetPlane& plane);

// The menu options named in a comma-separated `list` for drawing
// `drawingIndex` (0 to 5) of a view, as mode bits in `bits`. Set view:
// real-tracks, high-resolution, high-depth, high-interpolations; parquet view:
// alternate-colors, fly, linear, big-circle (each name says what the option
// does when it is on). An option the window grays for the drawing is refused.
// Returns "" or a one-line error; `bits` is 0 after an error.
std::string ReadOptionNames(std::string_view list, bool parquet, int drawingIndex,
                            std::uint32_t& bits);

}  // namespace kelvo
