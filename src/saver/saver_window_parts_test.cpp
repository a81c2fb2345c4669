// The display-free parts of kelvo-saver's X side: the icon property, the
// visual check and the double click.

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "saver/double_click.h"
#include "saver/visual_check.h"
#include "saver/window_icon.h"

namespace kelvo {
namespace {

TEST(WindowIconTest, HoldsTheThreeSizesWholeAndShaped) {
    const std::span<const std::uint32_t> words = WindowIconWords();
    std::vector<int> sides;
    std::set<std::uint32_t> alphas;
    std::size_t at = 0;
    while (at + 2 <= words.size()) {
        const std::uint32_t width = words[at], height = words[at + 1];
        ASSERT_EQ(width, height);
        ASSERT_LE(at + 2 + width * height, words.size());
        for (std::size_t i = 0; i < width * height; ++i) alphas.insert(words[at + 2 + i] >> 24);
        sides.push_back(static_cast<int>(width));
        at += 2 + width * height;
    }
    EXPECT_EQ(at, words.size());
    EXPECT_EQ(sides, (std::vector<int>{16, 32, 48}));
    // Opaque inside, transparent or soft at the rounded corners.
    EXPECT_TRUE(alphas.count(0xFF) == 1 && *alphas.begin() < 0x80);
}

TEST(VisualCheckTest, TakesTwentyFourBitTrueColourInThirtyTwoBitWords) {
    VisualFacts visual{24, 32, true, true, 0xFF0000u, 0xFF00u, 0xFFu};
    EXPECT_EQ(VisualProblem(visual), "");
    visual.depth = 32;
    EXPECT_EQ(VisualProblem(visual), "");

    const std::string refused =
        "the window's visual (depth 16) is not 24-bit true colour, which is all this program draws";
    VisualFacts high{16, 16, true, true, 0xF800u, 0x7E0u, 0x1Fu};
    EXPECT_EQ(VisualProblem(high), refused);
    VisualFacts swapped = visual;
    swapped.redMask = 0xFFu;
    swapped.blueMask = 0xFF0000u;
    EXPECT_NE(VisualProblem(swapped), "");
    VisualFacts packed = visual;
    packed.bitsPerPixel = 24;
    EXPECT_NE(VisualProblem(packed), "");
    VisualFacts palette = visual;
    palette.colourClass = false;
    EXPECT_NE(VisualProblem(palette), "");
    VisualFacts missing = visual;
    missing.found = false;
    EXPECT_NE(VisualProblem(missing), "");
}

TEST(DoubleClickTest, TwoPressesWithinTheTimeAcrossTheClocksWrap) {
    DoubleClick click;
    EXPECT_FALSE(click.Press(1000));
    EXPECT_TRUE(click.Press(1400));
    // The completing press starts no new double click.
    EXPECT_FALSE(click.Press(1500));
    EXPECT_FALSE(click.Press(2000));  // 500 ms later: a first press again
    EXPECT_TRUE(click.Press(2100));
    EXPECT_FALSE(click.Press(0xFFFFFF00u));
    EXPECT_TRUE(click.Press(0x00000050u));  // 0x150 ms later, past the wrap
}

}  // namespace
}  // namespace kelvo
