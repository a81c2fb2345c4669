/*
 * Checks that TruncateToInt32 truncates fractions toward zero, wraps values past 32 bits and maps
 * values outside the 64-bit range to 0, and that PixelFromColorRef swaps red and blue.
 */
#include "core/integer_conversion.h"

#include <gtest/gtest.h>

#include <limits>

#include "core/pixel.h"

namespace kelvo {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(TruncateToInt32Test, KeepsTheLowBitsOfTheTruncatedValue) {
    struct Case {
        double value;
        std::int32_t expected;
    };
    const Case cases[] = {
        {0.0, 0},
        {-1.9, -1},
        {-7.9, -7},
        {7.99, 7},
        {2147483647.0, 2147483647},
        {2147483648.0, std::numeric_limits<std::int32_t>::min()},
        {4294967297.0, 1},
        {4294967301.0, 5},
        {1099511627781.0, 5},  // 2^40 + 5
        {-4294967296.0, 0},
        {-9223372036854775808.0, 0},  // -2^63 itself: low 32 bits 0
        {9223372036854775808.0, 0},   // 2^63: out of range
        {1e30, 0},
        {1e300, 0},
        {-1e300, 0},
        {kInfinity, 0},
        {-kInfinity, 0},
        {kNaN, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(TruncateToInt32(c.value), c.expected) << c.value;
}

TEST(PixelFromColorRefTest, SwapsRedAndBlue) {
    EXPECT_EQ(PixelFromColorRef(0x00D0E0F0), 0x00F0E0D0u);
    EXPECT_EQ(PixelFromColorRef(0x0000003F), 0x003F0000u);
    EXPECT_EQ(PixelFromColorRef(0x00FF0000), 0x000000FFu);
}

}  // namespace
}  // namespace kelvo
