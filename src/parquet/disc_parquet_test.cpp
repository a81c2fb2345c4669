/*
 * Tests drawing 0 of the parquet view. The fixture puts 256 sentinel pixels behind each picture
 * and checks that they stay untouched. It also checks that every picture pixel equals its cell's
 * tile or the ground colour. Further tests cover the grid formulas, the fixed start codes, tile
 * corners and BlendTwoColors' arithmetic. They also cover single-cell toggles drawing one random
 * number each, colour switches, tiny sides and every side from 134 to 612.
 */
#include "parquet/disc_parquet.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "core/mode.h"
#include "core/random_sequence.h"
#include "parquet/parquet_test_support.h"
#include "raster/work_memory.h"

namespace kelvo {
namespace {

// The two kColorPair entries as pixels: stored 0x00003F has red 0x3F, which lands in the pixel's
// top byte as 0x3F0000, and stored 0xE0FFFF becomes 0xFFFFE0.
constexpr Cell kDarkRed = 0x3F0000;
constexpr Cell kPaleYellow = 0xFFFFE0;
constexpr int kSentinelPixels = 256;
constexpr Cell kSentinel = 0xA5A5A5;

// The shared fixture with room for sentinels behind the largest picture.
class DiscParquetTest : public ParquetDrawingTest {
protected:
    DiscParquetTest() : ParquetDrawingTest(kSentinelPixels) {}

    // Sizes the picture and puts sentinels right behind its last pixel.
    void UsePicture(int side) {
        UseSide(side);
        // The sentinels start at index side * side, the first pixel past the picture, so each
        // picture size is guarded at its own end.
        FillPixels(side * side, kSentinelPixels, kSentinel);
    }

    void ExpectNothingOutsideThePicture() const {
        const int side = dialog.m_width;
        EXPECT_EQ(FirstPixelNotHolding(side * side, kSentinelPixels, kSentinel), -1)
            << "side " << side;
        EXPECT_TRUE(HeaderUnchanged()) << "side " << side;
    }

    std::vector<std::int32_t> Codes(int count) const {
        return std::vector<std::int32_t>(g_cellGrid, g_cellGrid + count * count);
    }

    // Checks every pixel: inside the grid the pixel of its cell's tile,
    // outside the ground colour.
    void ExpectPictureShowsTheGrid(Cell ground) const {
        const int side = dialog.m_width;
        SCOPED_TRACE(testing::Message() << "side " << side);
        ExpectPictureShowsTileGrid(
            side, {g_tiles36, kDiscCellEdge, DiscGridCount(side), DiscGridOrigin(side)},
            [ground](int, int) { return ground; });
    }
};

struct GridCase {
    int side;
    int count;
    int origin;
};

TEST_F(DiscParquetTest, GridCountAndOriginFollowThePictureSide) {
    // Count is ((side - 36) / 35 rounded down to even) + 2, and origin is (side - 35 * count) >>
    // 1. Side 134 gives 98 / 35 = 2, count 4, origin (134 - 140) >> 1 = -3. Side 245 gives 209 /
    // 35 = 5, made even 4, count 6, origin 17. Side 106 gives count 4 and origin -17, so border
    // cells hang partly outside the frame.
    const GridCase cases[] = {
        {134, 4, -3}, {204, 6, -3},  {245, 6, 17}, {500, 14, 5},
        {501, 14, 5}, {612, 18, -9}, {105, 2, 17}, {106, 4, -17},
    };
    for (const GridCase& c : cases) {
        EXPECT_EQ(DiscGridCount(c.side), c.count) << c.side;
        EXPECT_EQ(DiscGridOrigin(c.side), c.origin) << c.side;
        UsePicture(c.side);
        EXPECT_EQ(StartDiscParquet(dialog), c.count) << c.side;
        ExpectPictureShowsTheGrid(kPaleYellow);
        ExpectNothingOutsideThePicture();
    }
    // Division truncates towards zero: for side 1, (1 - 36) / 35 = -1, -1 & ~1 = -2 and -2 + 2 =
    // 0; side 0 takes the same path.
    EXPECT_EQ(DiscGridCount(1), 0);
    EXPECT_EQ(DiscGridCount(0), 0);
}

TEST_F(DiscParquetTest, StartFillsTheGridWithSeparateDiscs) {
    UsePicture(134);
    ASSERT_EQ(StartDiscParquet(dialog), 4);
    // Border cells hold the one-disc tiles 4 to 7; interior cells hold 0 where i + j is even and 1
    // where it is odd.
    EXPECT_EQ(Codes(4),
              (std::vector<std::int32_t>{4, 5, 4, 5, 7, 0, 1, 6, 4, 1, 0, 5, 7, 6, 7, 6}));
}

TEST_F(DiscParquetTest, TilesCarryTheirDiscsAtTheNamedCorners) {
    UsePicture(204);
    ASSERT_EQ(StartDiscParquet(dialog), 6);
    constexpr int last = kDiscCellEdge - 1;
    struct Corner {
        int row;
        int column;
    };
    const Corner corners[4] = {{0, 0}, {0, last}, {last, 0}, {last, last}};
    // For each slot: which corners (order as above) show the disc colour.
    const bool discAt[8][4] = {
        {true, false, false, true},   // 0
        {false, true, true, false},   // 1
        {false, true, true, false},   // 2 (colour-2 discs)
        {true, false, false, true},   // 3 (colour-2 discs)
        {false, false, false, true},  // 4
        {false, false, true, false},  // 5
        {true, false, false, false},  // 6
        {false, true, false, false},  // 7
    };
    for (int slot = 0; slot < 8; ++slot) {
        // Slots 2 and 3 come from the complement mask, so disc and ground colours trade places.
        const bool inverse = slot == 2 || slot == 3;
        const Cell disc = inverse ? kPaleYellow : kDarkRed;
        const Cell ground = inverse ? kDarkRed : kPaleYellow;
        for (int k = 0; k < 4; ++k) {
            const Cell pixel = g_tiles36[slot][corners[k].row * kDiscCellEdge + corners[k].column];
            EXPECT_EQ(pixel, discAt[slot][k] ? disc : ground) << "slot " << slot << " corner " << k;
        }
        // The centre (17, 17) lies about 24 pixels from every corner, outside each quarter disc of
        // radius 18, hence ground in all eight slots.
        EXPECT_EQ(g_tiles36[slot][17 * kDiscCellEdge + 17], ground) << "slot " << slot;
    }
    // The soft edge: mask 248 at row 0, column 17 of the disc at corner (0, 0).
    EXPECT_EQ(g_tiles36[6][17], BlendTwoColors(248, 0, DiscColors()));
    EXPECT_EQ(g_tiles36[6][18], kPaleYellow);
}

TEST(BlendTwoColors, BlendsFromTheGroundToTheDiscColour) {
    const TwoColorParams colors = {0x3F, 0, 0, 0x3F0000, 0xFF, 0xFF, 0xE0, 0xFFFFE0};
    EXPECT_EQ(BlendTwoColors(0, 123, colors), 0xFFFFE0u);
    EXPECT_EQ(BlendTwoColors(255, 123, colors), 0x3F0000u);
    // red (63*249 + 255*8) >> 8 = 69, green 255*8 >> 8 = 7, blue 224*8 >> 8 = 7
    EXPECT_EQ(BlendTwoColors(248, 0, colors), 0x450707u);
    // red (63*129 + 255*128) >> 8 = 159, green 127, blue 112
    EXPECT_EQ(BlendTwoColors(128, 0, colors), 0x9F7F70u);
}

TEST_F(DiscParquetTest, EachStepSwapsTheTileOfOneInteriorCell) {
    UsePicture(204);
    SeedRandom(7);
    ASSERT_EQ(StartDiscParquet(dialog), 6);
    const std::vector<Cell> started = Frame();
    const std::vector<std::int32_t> startCodes = Codes(6);

    EXPECT_EQ(StepDiscParquet(dialog, 0), 6);
    EXPECT_EQ(Frame(), started);
    EXPECT_EQ(Codes(6), startCodes);

    for (int step = 0; step < 60; ++step) {
        const std::vector<std::int32_t> before = Codes(6);
        EXPECT_EQ(StepDiscParquet(dialog, 1), 6);
        const std::vector<std::int32_t> after = Codes(6);
        int changed = 0;
        for (int i = 0; i < 6; ++i) {
            for (int j = 0; j < 6; ++j) {
                if (after[i * 6 + j] == before[i * 6 + j]) continue;
                ++changed;
                EXPECT_TRUE(i > 0 && i < 5 && j > 0 && j < 5) << i << "," << j;
                EXPECT_EQ(after[i * 6 + j] ^ before[i * 6 + j], 2);
            }
        }
        // Exactly one cell per step, even when the generator picks the previous cell again, since
        // each change flips one code once.
        EXPECT_EQ(changed, 1) << "step " << step;
    }
    // Interior cells keep their diagonal; border cells never change.
    const std::vector<std::int32_t> codes = Codes(6);
    for (int i = 0; i < 6; ++i) {
        for (int j = 0; j < 6; ++j) {
            const bool interior = i > 0 && i < 5 && j > 0 && j < 5;
            if (interior) {
                // Start codes 0 and 1 follow the parity of i + j; flipping the value 2 moves them
                // only between 0 and 2 or 1 and 3, so parity holds and codes stay below 4.
                EXPECT_EQ(codes[i * 6 + j] & 1, (i + j) & 1);
                EXPECT_LT(codes[i * 6 + j], 4);
            } else {
                EXPECT_EQ(codes[i * 6 + j], startCodes[i * 6 + j]);
            }
        }
    }
    ExpectPictureShowsTheGrid(kPaleYellow);
    ExpectNothingOutsideThePicture();
}

TEST_F(DiscParquetTest, AStepOfKChangesDrawsKNumbers) {
    UsePicture(612);
    ASSERT_EQ(StartDiscParquet(dialog), 18);
    SeedRandom(11);
    std::vector<int> sequence;
    for (int k = 0; k < 6; ++k) sequence.push_back(NextRandom());

    SeedRandom(11);
    EXPECT_EQ(StepDiscParquet(dialog, 5), 18);
    EXPECT_EQ(NextRandom(), sequence[5]);
    ExpectPictureShowsTheGrid(kPaleYellow);
    ExpectNothingOutsideThePicture();
}

TEST_F(DiscParquetTest, ColourSwitchRepaintsEverythingAndKeepsEveryCode) {
    UsePicture(245);
    SeedRandom(3);
    ASSERT_EQ(StartDiscParquet(dialog), 6);
    for (int step = 0; step < 25; ++step) StepDiscParquet(dialog, 1);
    const std::vector<std::int32_t> codes = Codes(6);

    dialog.SetModeBits(MODE_OPT_RADIO);
    // The 26th value of seed 3; reseeding and drawing 25 values puts the generator back just
    // before it.
    const int next = NextRandom();
    SeedRandom(3);
    for (int step = 0; step < 25; ++step) NextRandom();
    EXPECT_EQ(StepDiscParquet(dialog, 4), 6);
    EXPECT_EQ(NextRandom(), next);  // the four changes were dropped
    EXPECT_EQ(Codes(6), codes);
    EXPECT_EQ(g_pixels[0], kDarkRed);  // the margin shows the new ground
    EXPECT_EQ(g_tiles36[6][0], kPaleYellow);
    ExpectPictureShowsTheGrid(kDarkRed);

    // The other options change nothing.
    const std::vector<Cell> swapped = Frame();
    dialog.SetModeBits(MODE_OPT_A | MODE_OPT_B | MODE_OPT_C);
    EXPECT_EQ(StepDiscParquet(dialog, 0), 6);
    EXPECT_EQ(Frame(), swapped);
    EXPECT_EQ(Codes(6), codes);

    // Back to the normal colours, still with the same codes.
    dialog.ClearModeBits(MODE_OPT_RADIO);
    // The pending colour change takes this step, so its one change is dropped and the codes stay.
    EXPECT_EQ(StepDiscParquet(dialog, 1), 6);
    EXPECT_EQ(Codes(6), codes);
    EXPECT_EQ(g_pixels[0], kPaleYellow);
    ExpectPictureShowsTheGrid(kPaleYellow);
    ExpectNothingOutsideThePicture();
}

TEST_F(DiscParquetTest, StartTakesTheColourOptionAsItIs) {
    UsePicture(204);
    dialog.SetModeBits(MODE_OPT_RADIO);
    ASSERT_EQ(StartDiscParquet(dialog), 6);
    ExpectPictureShowsTheGrid(kDarkRed);
    // No pending change: a step changes one cell and repaints nothing else.
    const std::vector<Cell> before = Frame();
    StepDiscParquet(dialog, 1);
    int changed = 0;
    const std::vector<Cell> after = Frame();
    for (std::size_t k = 0; k < after.size(); ++k) changed += after[k] != before[k];
    EXPECT_GT(changed, 0);
    // One change redraws at most one 35 x 35 cell, 1225 pixels, and the swapped tile differs
    // somewhere, so at least one pixel changes.
    EXPECT_LE(changed, kDiscCellEdge * kDiscCellEdge);
}

TEST_F(DiscParquetTest, TinyPicturesHaveOnlyBorderCellsOrNothing) {
    // Side 2 gives (2 - 36) / 35 = 0, and side 105 gives 69 / 35 = 1, made even 0. Both give a
    // count of 2, whose cells are all border cells, so steps draw nothing.
    for (int side : {2, 35, 70, 105}) {
        UsePicture(side);
        ASSERT_EQ(StartDiscParquet(dialog), 2) << side;
        ExpectPictureShowsTheGrid(kPaleYellow);
        const std::vector<Cell> started = Frame();
        EXPECT_EQ(StepDiscParquet(dialog, 5), 2);
        EXPECT_EQ(Frame(), started) << side;
        ExpectNothingOutsideThePicture();
    }
    UsePicture(1);
    g_pixels[0] = 0x123456;
    EXPECT_EQ(StartDiscParquet(dialog), 0);
    EXPECT_EQ(StepDiscParquet(dialog, 3), 0);
    EXPECT_EQ(g_pixels[0], 0x123456u);
    ExpectNothingOutsideThePicture();
}

// Drawing 0 at every picture side the window allows: a start and a few steps,
// with the sanitizers watching and sentinels behind the picture.
TEST_F(DiscParquetTest, RunsAtEveryPictureSide) {
    SeedRandom(1);
    for (int side = 134; side <= 612; ++side) {
        UsePicture(side);
        const int count = DiscGridCount(side);
        ASSERT_EQ(StartDiscParquet(dialog), count) << side;
        // The count must fit the cell grid table, or the start would return 0.
        ASSERT_LE(count, kCellGridSide);
        EXPECT_EQ(StepDiscParquet(dialog, 0), count);
        EXPECT_EQ(StepDiscParquet(dialog, 1), count);
        EXPECT_EQ(StepDiscParquet(dialog, 3), count);
        ExpectNothingOutsideThePicture();
    }
}

}  // namespace
}  // namespace kelvo
