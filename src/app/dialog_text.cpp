#include "app/dialog_text.h"

#include <cmath>
#include <limits>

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
        if (value != 0.0) end = FormatInt(end, TruncateToInt32(value), kCaptionFormat);
    } else {
        end = CopyText("Kelvo ", buffer, 0);
        end = FormatReal(end, value, kCaptionFormat);
    }
    return std::string(buffer, end);
}

int ReadNumber(std::string_view text) {
    std::size_t position = 0;
    auto isBlank = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    };
    while (position < text.size() && isBlank(text[position])) ++position;
    bool negative = false;
    if (position < text.size() && (text[position] == '+' || text[position] == '-')) {
        negative = text[position] == '-';
        ++position;
    }
    // Accumulate the magnitude in 64 bits and stop growing it once it is out of range.
    constexpr long long kCap = static_cast<long long>(std::numeric_limits<int>::max()) + 1;
    long long magnitude = 0;
    while (position < text.size() && text[position] >= '0' && text[position] <= '9') {
        if (magnitude <= kCap) magnitude = magnitude * 10 + (text[position] - '0');
        ++position;
    }
    if (negative) {
        return magnitude >= kCap ? std::numeric_limits<int>::min() : static_cast<int>(-magnitude);
    }
    return magnitude >= kCap ? std::numeric_limits<int>::max() : static_cast<int>(magnitude);
}

}  // namespace kelvo
