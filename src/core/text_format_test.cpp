/*
 * Table-driven checks of the text builders: FormatInt's width cut and plus flag, FormatReal's
 * fifteen-digit form, its digit-count limits and non-finite values, and CopyText and AppendText
 * chaining. Most checks also confirm that the returned pointer sits on the terminator, which is
 * what lets the builders chain.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <string>

#include "core/text_format.h"

namespace kelvo {
namespace {

struct IntCase {
    int value;
    int flags;
    const char* expected;
};

void PrintTo(const IntCase& c, std::ostream* out) { *out << c.value << " flags " << c.flags; }

class FormatIntTest : public ::testing::TestWithParam<IntCase> {};

TEST_P(FormatIntTest, WritesTheExpectedText) {
    const IntCase& c = GetParam();
    // The buffer starts with other text, so a call that wrote nothing, or left no terminator where
    // expected, fails the string comparison.
    char buffer[64] = "unchanged";
    char* end = FormatInt(buffer, c.value, c.flags);
    EXPECT_STREQ(buffer, c.expected);
    EXPECT_EQ(end, buffer + std::string(c.expected).size());
}

// Worked cuts: 12345 at width 4 is "12345", five characters, so the last four "2345" are kept and
// the first becomes "~", giving "~345"; -100 at width 3 is "-100", giving "~00"; 100 with the plus
// flag already fills its width 3, so it returns before any "+" is added; 0x100 | 200 has a low
// byte of 200, clamped to 38, and 0x100 is not the plus flag.
INSTANTIATE_TEST_SUITE_P(
    Examples, FormatIntTest,
    ::testing::Values(IntCase{42, 15, "42"}, IntCase{-7, 15, "-7"}, IntCase{12345, 4, "~345"},
                      IntCase{2, 4, "2"}, IntCase{5, 0x203, "+5"}, IntCase{99, 0x203, "+99"},
                      IntCase{100, 0x203, "100"}, IntCase{-10, 0x203, "-10"},
                      IntCase{-100, 0x203, "~00"}, IntCase{7, 15, "7"},
                      IntCase{-2147483647 - 1, 0, "-2147483648"},
                      IntCase{-2147483647 - 1, 5, "~3648"}, IntCase{123, 0x100 | 200, "123"}));

struct RealCase {
    double value;
    const char* expected;
};

void PrintTo(const RealCase& c, std::ostream* out) { *out << c.value; }

class FormatRealTest : public ::testing::TestWithParam<RealCase> {};

TEST_P(FormatRealTest, WritesFifteenDigitForm) {
    const RealCase& c = GetParam();
    char buffer[64];
    char* end = FormatReal(buffer, c.value, 15);
    EXPECT_STREQ(buffer, c.expected);
    EXPECT_EQ(end, buffer + std::string(c.expected).size());
}

// For 1000.0 the digits are "100000000000000" with point 4, so the exponent is "e+4"; the mantissa
// ".100000000000000" is cut to 15 - 3 = 12 characters and its zeros stripped, giving ".1e+4". For
// 1e-150 the point is -149, whose text "-149" is wider than 3 and becomes "~49". For 2/3 the
// sixteenth character, the rounded 7, is cut away.
INSTANTIATE_TEST_SUITE_P(
    Examples, FormatRealTest,
    ::testing::Values(RealCase{1.0, "1.0"}, RealCase{100.0, "100.0"}, RealCase{123.456, "123.456"},
                      RealCase{1.25, "1.25"}, RealCase{-1.5, "-1.5"}, RealCase{0.5, ".5"},
                      RealCase{0.001234, ".001234"}, RealCase{2.0 / 3.0, ".66666666666666"},
                      RealCase{1000.0, ".1e+4"}, RealCase{1234.5, ".12345e+4"},
                      RealCase{6667.0, ".6667e+4"}, RealCase{0.00001, ".1e-4"},
                      RealCase{0.0001, ".0001"}, RealCase{1e100, ".1e101"},
                      RealCase{1e-150, ".1e~49"}, RealCase{1.1, "1.1"},
                      RealCase{-0.25, "-.25"}));

// Zero gets point 1 from ToDecimalDigits, so the mantissa is "0." followed by zeros; the zeros are
// stripped and a lone trailing point gets a "0" back.
TEST(FormatRealTest, ZeroIsShownConsistently) {
    char buffer[64];
    FormatReal(buffer, 0.0, 15);
    EXPECT_STREQ(buffer, "0.0");
}

TEST(FormatRealTest, NegativeOrZeroFlagsMeanEighteenDigits) {
    char withZero[64];
    char withNegative[64];
    FormatReal(withZero, 2.0 / 3.0, 0);
    // A negative flags value is treated as 0, which in turn means 18 digits, so both calls must
    // give the same text.
    FormatReal(withNegative, 2.0 / 3.0, -5);
    // 18 rounded digits of the double nearest 2/3 are 666666666666666630; the
    // last one is cut.
    EXPECT_STREQ(withZero, ".66666666666666663");
    EXPECT_STREQ(withNegative, withZero);
}

// One or two digits leave fewer digits than places before the point; the text
// still comes from the rounded digits and fits its width.
TEST(FormatRealTest, FewDigitsForAWholeNumberKeepItsLeadingDigits) {
    struct Case {
        double value;
        int digits;
        const char* expected;
    };
    // For 123.0 at 2 digits the rounded digits "12" are padded to "120" for point 3, and "120." is
    // cut to "12". For 0.5 at 1 digit ".5" is cut to ".", the "0" added after a trailing point is
    // cut again by the width, leaving "."; 1234.5 at 4 digits keeps only "." before "e+4".
    const Case cases[] = {{123.0, 1, "1"},   {12.0, 1, "1"},    {99.5, 2, "10"},
                          {123.0, 2, "12"},  {5.0, 1, "5"},     {-12.0, 2, "-1"},
                          {0.5, 1, "."},     {1.0, 2, "1."},    {150.0, 3, "150"},
                          {1234.5, 4, ".e+4"}, {0.25, 3, ".25"}};
    for (const Case& c : cases) {
        char buffer[64];
        char* end = FormatReal(buffer, c.value, c.digits);
        EXPECT_STREQ(buffer, c.expected) << c.value << " with " << c.digits;
        EXPECT_EQ(end, buffer + std::string(c.expected).size());
    }
}

// Every digit count fits the 64-byte buffer: 63 characters and the terminator.
TEST(FormatRealTest, ManyDigitsStayInsideTheBuffer) {
    // Counts above 63 are clamped to 63, so each result plus its terminator fits the 64 bytes and
    // still begins with ".333".
    for (int digits : {62, 63, 64, 100, 255}) {
        auto buffer = std::make_unique<char[]>(64);
        char* end = FormatReal(buffer.get(), 1.0 / 3.0, digits);
        EXPECT_LE(end - buffer.get(), 63) << digits;
        EXPECT_EQ(std::string(buffer.get(), 4), ".333") << digits;
    }
    // 2^-200 has far more than 63 significant digits.
    auto buffer = std::make_unique<char[]>(64);
    // The sign, the point and a four-character exponent all have to come out of the 63 characters,
    // which is why only a range of lengths is checked.
    FormatReal(buffer.get(), -std::ldexp(1.0, -200), 255);
    const std::size_t length = std::string(buffer.get()).size();
    EXPECT_LE(length, 63u);
    EXPECT_GE(length, 60u);
}

TEST(FormatRealTest, NonFiniteValuesDoNotOverrunTheBuffer) {
    char buffer[64];
    // Infinity bypasses the digit layout and is copied as "inf", limited to the digit count.
    FormatReal(buffer, 1.0 / 0.0, 15);
    EXPECT_STREQ(buffer, "inf");
}

TEST(CopyTextTest, LimitCutsAndTerminates) {
    char buffer[32] = "xxxxxxxxxx";
    // With limit 3 only "Par" is copied and the terminator is written over the old characters; a
    // limit of 0 copies the whole source.
    char* end = CopyText("Parquet ", buffer, 3);
    EXPECT_STREQ(buffer, "Par");
    EXPECT_EQ(end, buffer + 3);
    end = CopyText("Parquet ", buffer, 0);
    EXPECT_STREQ(buffer, "Parquet ");
    EXPECT_EQ(end, buffer + 8);
}

TEST(AppendTextTest, AppendsAndChains) {
    char buffer[32] = "";
    char* end = AppendText("Kelvo ", buffer, 0);
    EXPECT_STREQ(buffer, "Kelvo ");
    end = FormatReal(end, 1.0, 15);
    // AppendText looks for the end of the existing text itself, so a limit of -1 (no limit) puts
    // "!" exactly where FormatReal left its terminator, the place `end` still points to.
    AppendText("!", buffer, -1);
    EXPECT_STREQ(buffer, "Kelvo 1.0!");
    EXPECT_EQ(*end, '!');
}

}  // namespace
}  // namespace kelvo
