/*
 * Produces the dialog's texts as plain functions with no shared state. BuildCaption writes a mode
 * word and the caption value into a local buffer. ReadNumber parses the number box's text and
 * holds results at the 32-bit ends. HelpForControl picks a control's name and tip from its id and
 * a ControlHelpState snapshot.
 */
#include "model/dialog_text.h"

#include <cmath>
#include <limits>

#include "model/layout.h"
#include "core/integer_conversion.h"
#include "core/mode.h"
#include "core/text_format.h"

namespace kelvo {

namespace {
// Both formatters are asked for 15 significant digits and at most 15 characters.
constexpr int kCaptionFormat = 15;
}  // namespace

std::string BuildCaption(std::uint32_t mode, double value) {
    // FormatReal needs 64 bytes behind its start position.
    char buffer[128] = {};
    char* end = nullptr;
    if ((mode & MODE_PARQUET) != 0) {
        end = CopyText("Parquet ", buffer, 0);
        // A value equal to 0.0, including -0.0, leaves only the word; NaN is unequal to 0 and goes
        // on to the truncation.
        if (value != 0.0) end = FormatInt(end, TruncateToInt32(value), kCaptionFormat);
    } else {
        end = CopyText("Kelvo ", buffer, 0);
        end = FormatReal(end, value, kCaptionFormat);
    }
    // end is one past the last character the formatters wrote, so the string takes no terminator
    // from the buffer.
    return std::string(buffer, end);
}

int ReadNumber(std::string_view text) {
    std::size_t position = 0;
    auto isBlank = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    };
    while (position < text.size() && isBlank(text[position])) ++position;
    bool negative = false;
    // The sign must directly follow the blanks and be directly followed by digits: in "- 5" the
    // blank stops the digit loop, and the result is 0.
    if (position < text.size() && (text[position] == '+' || text[position] == '-')) {
        negative = text[position] == '-';
        ++position;
    }
    // Accumulate the magnitude in 64 bits and stop growing it once it is out of range.
    constexpr long long kCap = static_cast<long long>(std::numeric_limits<int>::max()) + 1;
    long long magnitude = 0;
    while (position < text.size() && text[position] >= '0' && text[position] <= '9') {
        // Before a digit is added, the magnitude is at most kCap, so one step stays far inside
        // long long. Once it passes kCap it is frozen: "99999999999" stops at 9999999999, which
        // still maps to the int maximum.
        if (magnitude <= kCap) magnitude = magnitude * 10 + (text[position] - '0');
        ++position;
    }
    if (negative) {
        // A magnitude of exactly kCap (2147483648) fits an int only as a negative, where it is
        // INT_MIN itself.
        return magnitude >= kCap ? std::numeric_limits<int>::min() : static_cast<int>(-magnitude);
    }
    return magnitude >= kCap ? std::numeric_limits<int>::max() : static_cast<int>(magnitude);
}

ControlHelp HelpForControl(int id, const ControlHelpState& state) {
    const std::string view = state.parquetView ? "parquet view" : "set view";
    switch (id) {
        case ID_NEXT_DRAWING:
            return {"Next drawing", "Next drawing of the " + view + " (now drawing " +
                                        std::to_string(state.drawing + 1) + " of 6)"};
        case ID_GO:
            return {"Go", "Go: start the animation of drawing " + std::to_string(state.drawing + 1)};
        case ID_STOP:
            if (state.introPending)
                return {"Demonstration", "DEMO: a tour of both views that runs by itself"};
            return {"Stop", "Stop the animation"};
        case ID_RESET:
            // While running, this control skips ahead by the number in the box instead of
            // resetting.
            if (state.running) return {"Skip ahead", "Skip ahead by the number of steps in the box"};
            return {"Reset", "Reset: start the drawing afresh"};
        case ID_NUMBER:
            if (state.parquetView)
                return {"Skip length", "How far a skip goes (-999 to 999, not 0)"};
            return {"Exponent step",
                    "The exponent changes by 1 / this number each frame (-999 to 999, not 0)"};
        case ID_CLOCK:
            if (state.slow)
                return {"Clock: slow", "Slow frames (100 ms); click or press Space for normal (25 ms)"};
            return {"Clock: normal", "Normal frames (25 ms); click or press Space for slow (100 ms)"};
        default:
            return {};
    }
}

}  // namespace kelvo
