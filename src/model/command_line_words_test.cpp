/*
 * Checks ReadOptionNames against a table of cases run through one parameterized test. Each case
 * gives the view, the zero-based drawing, the comma-separated list, and the bits and error line it
 * must yield, with "" meaning the list was accepted. The cases run from an empty list and a view's
 * four options in any order to lists that are refused.
 */
#include "model/command_line_words.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/mode.h"

namespace kelvo {
namespace {

struct OptionListCase {
    bool parquet;
    int drawingIndex;
    const char* list;
    std::uint32_t bits;
    const char* error;
};

class OptionListTest : public ::testing::TestWithParam<OptionListCase> {};

TEST_P(OptionListTest, ReadsTheBitsOrSaysWhatIsWrong) {
    const OptionListCase& run = GetParam();
    // All bits are set first, so an expected 0 shows that ReadOptionNames clears `bits` itself,
    // for an empty list and after a refusal, whatever it held before.
    std::uint32_t bits = 0xFFFFFFFF;
    EXPECT_EQ(ReadOptionNames(run.list, run.parquet, run.drawingIndex, bits), run.error);
    EXPECT_EQ(bits, run.bits);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, OptionListTest,
    ::testing::Values(
        OptionListCase{false, 0, "", 0, ""},
        OptionListCase{false, 5, "high-interpolations,real-tracks,high-depth,high-resolution",
                       MODE_OPT_RADIO | MODE_OPT_A | MODE_OPT_B | MODE_OPT_C, ""},
        OptionListCase{true, 3, "big-circle,alternate-colors", MODE_OPT_C | MODE_OPT_RADIO, ""},
        // A name of the other view, an empty name, and an option the window
        // grays for the drawing; nothing read before the fault is kept.
        OptionListCase{true, 3, "fly,real-tracks", 0,
                       "unknown option 'real-tracks' for the parquet view: use alternate-colors, "
                       "fly, linear, big-circle"},
        OptionListCase{false, 4, "real-tracks,", 0, "empty option name in 'real-tracks,'"},
        OptionListCase{false, 4, "real-tracks,high-interpolations", 0,
                       "option 'high-interpolations' has no effect on drawing 5 of the set view"}));

}  // namespace
}  // namespace kelvo
