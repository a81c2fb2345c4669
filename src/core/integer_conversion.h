#pragma once

// The one conversion of doubles to 32-bit integers that colours, plot
// positions and the caption use.

#include <cstdint>
#include <limits>

namespace kelvo {

// Truncates toward zero to 64 bits and keeps the low 32 bits as a signed
// number. NaN, infinities and values outside the 64-bit range stand for the
// most negative 64-bit value, whose low 32 bits are 0; so they convert to 0.
// The range is checked before converting, because converting such a value
// directly is undefined behaviour.
inline std::int32_t TruncateToInt32(double value) {
    // 2^63 is exactly representable; every double in [-2^63, 2^63) truncates
    // to a value that fits in 64 bits. NaN fails both comparisons.
    constexpr double kTwoTo63 = 9223372036854775808.0;
    std::int64_t whole = std::numeric_limits<std::int64_t>::min();
    if (value >= -kTwoTo63 && value < kTwoTo63) whole = static_cast<std::int64_t>(value);
    // Unsigned conversions keep the low 32 bits without overflow; C++20 makes
    // the final conversion to a signed type modular.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(whole)));
}

}  // namespace kelvo
