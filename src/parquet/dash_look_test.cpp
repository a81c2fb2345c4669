#include "parquet/dash_look.h"

#include <algorithm>
#include <gtest/gtest.h>

#include <vector>

#include "raster/work_memory.h"
#include "parquet/large_cell_tracks.h"
#include "tracks/track_geometry.h"
#include "tracks/track_test_support.h"

namespace kelvo {
namespace {

constexpr int kImageSide = kDashImageSide;
constexpr int kDashHeaderFields = 8;

// Image cell (row, column) of a brush block.
Cell& ImageCell(Cell* block, int row, int column) {
    return block[kDashHeaderFields + row * kImageSide + column];
}

class DashLookTest : public TrackMemoryTest {
protected:
    // The look of the option for a picture of side `width`, with the cell
    // geometry the drawing's start would set.
    static void BuildLook(std::uint32_t alternate, int width) {
        SetTrackCellGeometry(LargeCellGridFor(width, width).cellSize);
        BuildDashLook(alternate, width);
    }
};

TEST_F(DashLookTest, SourceBrushIsASymmetricConePeakingAtTheImageCentre) {
    BuildLook(0, 612);
    Cell* block = g_trackBlocks[kDashSourceBlock];
    const Cell header[kDashHeaderFields] = {8, 1, 31, 29, 15, 30, 0, 31};
    for (int k = 0; k < kDashHeaderFields; ++k) EXPECT_EQ(block[k], header[k]) << k;
    // The centre row is the eighth's first row, then its mirror image.
    const Cell firstRow[15] = {0, 18, 37, 55, 73, 91, 111, 127, 147, 165, 183, 201, 219, 237, 255};
    for (int c = 0; c < 15; ++c) {
        EXPECT_EQ(ImageCell(block, 15, 1 + c), firstRow[c]);
        EXPECT_EQ(ImageCell(block, 15, 29 - c), firstRow[c]);
        EXPECT_EQ(ImageCell(block, 1 + c, 15), firstRow[c]);
    }
    // Second row of the eighth, one row off the centre: ..., 215, 231, 0.
    EXPECT_EQ(ImageCell(block, 14, 14), 231u);
    EXPECT_EQ(ImageCell(block, 14, 2), 16u);
    for (int r = 0; r < kImageSide; ++r) {
        for (int c = 0; c < kImageSide; ++c) {
            const Cell v = ImageCell(block, r, c);
            ASSERT_EQ(v, ImageCell(block, c, r)) << r << ", " << c;
            if (r == 0 || c == 0 || r == 30 || c == 30) {
                ASSERT_EQ(v, 0u) << r << ", " << c;
            }
            if (r >= 1 && r <= 29 && c >= 1 && c <= 29) {
                ASSERT_EQ(v, ImageCell(block, 30 - r, c));
                ASSERT_EQ(v, ImageCell(block, r, 30 - c));
            }
        }
    }
}

TEST_F(DashLookTest, ShiftedCopyBlendsFourNeighboursWithOddInnerValues) {
    BuildLook(0, 612);
    Cell* shifted = g_trackBlocks[0];  // moved by a quarter pixel right and down
    // 0.0625 * 231 + 0.1875 * 237 + 0.5625 * 255 + 0.1875 * 237 = 246.75.
    EXPECT_EQ(ImageCell(shifted, 15, 15), 247u);
    for (int k = 0; k < kDashShiftedBlocks; ++k) {
        const Cell* block = g_trackBlocks[k];
        EXPECT_EQ(block[2], 31u);
        EXPECT_EQ(block[3], 29u);
    }
    // The largest edge value sets the scale that brings edges to full strength.
    EXPECT_GT(g_dashLook.evenScale, 0);
    EXPECT_LE(g_dashLook.evenScale, 255);
}

// A source block with the given values at image cells (row, column) and
// nothing else, for ShiftBrush cases.
struct SourceValue {
    int row, column;
    Cell value;
};

class ShiftBrushTest : public DashLookTest {
protected:
    Cell* Source(std::initializer_list<SourceValue> values) {
        Cell* block = g_trackBlocks[kDashSourceBlock];
        const Cell header[kDashHeaderFields] = {8, 1, 31, 29, 15, 30, 0, 31};
        std::copy_n(header, kDashHeaderFields, block);
        std::fill_n(block + kDashHeaderFields, kImageSide * kImageSide, 0);
        for (const SourceValue& v : values) ImageCell(block, v.row, v.column) = v.value;
        return block;
    }
    // The destination's image cells of rows and columns first..last.
    static std::vector<Cell> Square(Cell* block, int first, int last) {
        std::vector<Cell> cells;
        for (int r = first; r <= last; ++r) {
            for (int c = first; c <= last; ++c) cells.push_back(ImageCell(block, r, c));
        }
        return cells;
    }
};

TEST_F(ShiftBrushTest, OneValueSpreadsOverFourCellsWhoseEdgesTurnEven) {
    g_dashLook.edgeMask = 1;
    Cell* source = Source({{6, 6, 100}});
    Cell* destination = g_trackBlocks[0];
    // 0.5625 * 100 = 56.25 -> 57 -> edge 56; 0.1875 * 100 = 18.75 -> 19 -> 18;
    // 0.0625 * 100 = 6.25 -> 7 -> 6.
    EXPECT_EQ(ShiftBrush(source, destination, 0.25, 0.25), 56);
    EXPECT_EQ(Square(destination, 5, 8),
              (std::vector<Cell>{0, 0, 0, 0, 0, 56, 18, 0, 0, 18, 6, 0, 0, 0, 0, 0}));
}

TEST_F(ShiftBrushTest, EdgeMaskDecidesWhetherTheCellInsideTheEdgeStaysOdd) {
    Cell* source = Source({{5, 5, 101}, {5, 6, 101}, {5, 7, 101}, {6, 5, 101}, {6, 6, 101},
                           {6, 7, 101}, {7, 5, 101}, {7, 6, 101}, {7, 7, 101}});
    Cell* destination = g_trackBlocks[1];
    g_dashLook.edgeMask = 0;
    EXPECT_EQ(ShiftBrush(source, destination, 0.0, 0.0), 100);
    EXPECT_EQ(Square(destination, 5, 7),
              (std::vector<Cell>{100, 100, 100, 100, 101, 100, 100, 100, 100}));
    g_dashLook.edgeMask = 1;
    EXPECT_EQ(ShiftBrush(source, destination, 0.0, 0.0), 100);
    EXPECT_EQ(Square(destination, 5, 7), std::vector<Cell>(9, 100));
}

TEST_F(ShiftBrushTest, LoneOnesVanishAndTheScanGoesOnToTheNextValue) {
    g_dashLook.edgeMask = 1;
    Cell* source = Source({{5, 5, 1}, {5, 6, 9}, {5, 7, 9}, {5, 8, 9}});
    Cell* destination = g_trackBlocks[2];
    EXPECT_EQ(ShiftBrush(source, destination, 0.0, 0.0), 8);
    EXPECT_EQ(ImageCell(destination, 5, 5), 0u);
    EXPECT_EQ(ImageCell(destination, 5, 6), 8u);
    EXPECT_EQ(ImageCell(destination, 5, 7), 8u);
    EXPECT_EQ(ImageCell(destination, 5, 8), 8u);
}

TEST_F(DashLookTest, RingWaveStartsInStepWithTheMargin) {
    struct Case {
        std::uint32_t alternate;
        int width;
        std::int32_t waveMax, waveShift, wavePos, waveVel;
    };
    const Case cases[] = {
        // Margin 105, speed 1: 105 - 101 = 4.
        {0, 612, 101, 5, 4, -1},
        // Margin 105, speed 4: 420 - 201 = 219 lies beyond 201, so the wave
        // starts on its way back: 201 - 18 / 4 = 197, velocity -4 + 5.
        {1, 612, 201, 6, 197, 1},
        {0, 204, 32, 2, 7, -1},
        {1, 204, 63, 3, 56, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        BuildLook(c.alternate, c.width);
        EXPECT_EQ(g_waveMax, c.waveMax);
        EXPECT_EQ(g_waveShift, c.waveShift);
        EXPECT_EQ(g_wavePos, c.wavePos);
        EXPECT_EQ(g_waveVel, c.waveVel);
    }
}

TEST_F(DashLookTest, ColoursAndThresholdsFollowTheOption) {
    BuildLook(0, 204);
    EXPECT_EQ(g_dashLook.threshold, 192);
    EXPECT_EQ(g_dashColours[DASH_INNER_HIGH], 0xFFFFE0u);
    EXPECT_EQ(g_dashColours[DASH_RING_DARK], 0x301000u);
    EXPECT_EQ(g_dashColours[DASH_EDGE_FLASH_BASE], 0x604000u);
    BuildLook(1, 204);
    EXPECT_EQ(g_dashLook.threshold, 128);
    EXPECT_EQ(g_dashColours[DASH_INNER_HIGH], 0xFFF0C0u);
    EXPECT_EQ(g_dashColours[DASH_EDGE_FLASH], 0xC04080u);
}

TEST(MixPixels, WeighsEachChannelInTwoHundredFiftySixths) {
    EXPECT_EQ(MixPixels(0xFF0000, 0x0000FF, 256, 0), 0xFF0000u);
    EXPECT_EQ(MixPixels(0xFF0000, 0x0000FF, 0, 256), 0x0000FFu);
    // (0x80 * 100 + 0x40 * 156) / 256 = 89 = 0x59 in every channel.
    EXPECT_EQ(MixPixels(0x808080, 0x404040, 100, 156), 0x595959u);
    // 255 * 255 / 256 truncates to 254.
    EXPECT_EQ(MixPixels(0xFFFFFF, 0, 255, 1), 0xFEFEFEu);
}

class DashColourTest : public DashLookTest {
protected:
    static constexpr int kSide = 204;
    // Colours a picture whose every pixel holds `intensity` and returns the
    // colour of pixel `index`.
    static Cell ColourOf(Cell intensity, const DashColouring& state, int index = 0) {
        std::vector<Cell> picture(kSide * kSide, intensity);
        ColourDashPicture(picture.data(), kSide, state);
        return picture[static_cast<std::size_t>(index)];
    }
};

TEST_F(DashColourTest, TrackIntensitiesTakeTheInnerAndEdgeColours) {
    BuildLook(0, kSide);
    const Cell* colour = g_dashColours;
    const DashColouring plain{3, 10, false};
    // Inner values above the threshold: 255 - 192 = 63.
    EXPECT_EQ(ColourOf(255, plain), MixPixels(colour[DASH_INNER_HIGH], colour[DASH_INNER_MID], 63, 193));
    // The brightest dash: 383 - 192 = 191 (not above 200).
    EXPECT_EQ(ColourOf(383, plain), MixPixels(colour[DASH_INNER_HIGH], colour[DASH_INNER_MID], 191, 65));
    // Up to the threshold: 18 * 101 / 16 = 113.
    EXPECT_EQ(ColourOf(101, plain), MixPixels(colour[DASH_INNER_MID], colour[DASH_INNER_LOW], 113, 143));
    // Edge values, plain and flashing.
    const std::int32_t w = 10 * g_dashLook.evenScale;
    EXPECT_EQ(ColourOf(10, plain), MixPixels(colour[DASH_EDGE], colour[DASH_RING_LIGHT], w, 255 - w));
    EXPECT_EQ(ColourOf(10, {3, 10, true}),
              MixPixels(colour[DASH_EDGE_FLASH], colour[DASH_EDGE_FLASH_BASE], w, 255 - w));

    BuildLook(1, kSide);
    // 383 - 128 = 255, above 200: 255 + 0 / 4.
    EXPECT_EQ(ColourOf(383, plain), MixPixels(colour[DASH_INNER_HIGH], colour[DASH_INNER_MID], 255, 1));
    // 301 - 128 = 173.
    EXPECT_EQ(ColourOf(301, plain), MixPixels(colour[DASH_INNER_HIGH], colour[DASH_INNER_MID], 173, 83));
}

TEST_F(DashColourTest, BackgroundIsRingBandsThatBreatheSixteenTimesFasterAtLengthEight) {
    BuildLook(0, kSide);
    auto background = [](const DashColouring& state) {
        std::vector<Cell> picture(kSide * kSide, 0);
        ColourDashPicture(picture.data(), kSide, state);
        return picture;
    };
    const std::vector<Cell> rings = background({5, 10, false});
    // Only the two ring colours and their blends, never a track colour.
    for (const Cell pixel : rings) ASSERT_EQ(pixel >> 24, 0u);
    EXPECT_NE(rings, background({200, 10, false}));
    // Step k at length 8 breathes as far as step 16k at any other length.
    for (const std::int32_t k : {1, 7, 40}) {
        EXPECT_EQ(background({k, 8, false}), background({16 * k, 3, false})) << k;
        EXPECT_NE(background({k, 8, false}), background({k, 3, false})) << k;
    }
}

}  // namespace
}  // namespace kelvo
