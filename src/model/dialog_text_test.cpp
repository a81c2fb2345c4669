/*
 * Checks the caption text in both views, atoi-style parsing with results held at the int ends, and
 * the box's accepted range of -999 to 999 without 0.
 */
#include "model/dialog_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/mode.h"

namespace kelvo {
namespace {

TEST(BuildCaptionTest, SetViewShowsTheExponent) {
    EXPECT_EQ(BuildCaption(0, 1.0), "Kelvo 1.0");
    EXPECT_EQ(BuildCaption(3, 1.25), "Kelvo 1.25");
}

TEST(BuildCaptionTest, ParquetViewShowsAWholeCounterOrNothing) {
    EXPECT_EQ(BuildCaption(MODE_PARQUET, 0.0), "Parquet ");
    EXPECT_EQ(BuildCaption(MODE_PARQUET, 42.9), "Parquet 42");
    // The parquet value is cut toward zero, so -3.7 gives -3, not -4.
    EXPECT_EQ(BuildCaption(MODE_PARQUET, -3.7), "Parquet -3");
    // A value that is not a number is not 0.0, and counts as 0 when cut.
    EXPECT_EQ(BuildCaption(MODE_PARQUET, std::nan("")), "Parquet 0");
}

TEST(ReadNumberTest, ReadsLikeAtoi) {
    struct Case {
        const char* text;
        int value;
    };
    for (const Case c : {Case{"1", 1}, Case{"007", 7}, Case{"12ab", 12}, Case{"", 0}, Case{"-0", 0},
                         Case{"  -45", -45}, Case{"+9", 9}, Case{"abc", 0}, Case{"- 5", 0},
                         Case{"1000", 1000}, Case{"-999", -999}}) {
        EXPECT_EQ(ReadNumber(c.text), c.value) << '"' << c.text << '"';
    }
}

TEST(ReadNumberTest, HoldsValuesBeyondTheRangeAtItsEnds) {
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    EXPECT_EQ(ReadNumber("2147483647"), kMax);
    EXPECT_EQ(ReadNumber("2147483648"), kMax);
    // 2147483648 after a minus sign is INT_MIN itself, not a clamped value.
    EXPECT_EQ(ReadNumber("-2147483648"), kMin);
    EXPECT_EQ(ReadNumber("-2147483649"), kMin);
    // Digits beyond even 64 bits still give the maximum, because the magnitude stops growing once
    // it passes the cap.
    EXPECT_EQ(ReadNumber("999999999999999999999999999"), kMax);
}

TEST(IsAcceptedNumberTest, AcceptsMinus999To999WithoutZero) {
    EXPECT_TRUE(IsAcceptedNumber(1));
    EXPECT_TRUE(IsAcceptedNumber(999));
    EXPECT_TRUE(IsAcceptedNumber(-999));
    EXPECT_FALSE(IsAcceptedNumber(0));
    EXPECT_FALSE(IsAcceptedNumber(1000));
    EXPECT_FALSE(IsAcceptedNumber(-1000));
}

}  // namespace
}  // namespace kelvo
