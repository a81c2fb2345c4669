/*
 * Tests for the fade parquet drawing: the fixture seeds the engine generator, starts the drawing
 * on a square frame and then checks the layout sizes, the painted margins, the colour tables, the
 * distinct tiles and the 33-frame change animation against the globals the drawing writes.
 * Fast-forwarding and the change rule are checked by replaying the same seed, so two runs from one
 * seed must make identical choices. Standalone tests then pin the three helpers (TubeOverPattern,
 * MarkRing, CrossfadeTiles) with small hand-traced inputs. The helpers read CurrentFadeLayout and
 * the shared tile and pixel buffers, so they are meaningful only after a Start for the current
 * side.
 */
#include "parquet/fade_parquet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

#include "core/mode.h"
#include "core/random_sequence.h"
#include "parquet/parquet_test_support.h"
#include "raster/work_memory.h"

namespace kelvo {
namespace {

// Each test begins on a kStartPicture frame; a test that calls UseSide must call Start again
// before reading tiles or cells, because the layout and buffers belong to the last start.
class FadeParquetTest : public ParquetDrawingTest {
protected:
    void SetUp() override {
        ParquetDrawingTest::SetUp();
        UseSide(kStartPicture);
    }

    // Seeding right before the start makes the chosen cells and new tiles repeat for equal seeds,
    // which the fast-forward and rule tests depend on.
    std::int32_t Start(unsigned seed = 1) {
        SeedRandom(seed);
        return StartFadeParquet(dialog);
    }

    // Tiles are stored with stride equal to their edge, so the first s*s pixels of a slot are the
    // whole tile.
    std::vector<Cell> Tile(int slot) const {
        const int s = CurrentFadeLayout().tileEdge;
        return std::vector<Cell>(g_tiles82[slot], g_tiles82[slot] + s * s);
    }

    // The s x s frame region whose first pixel lies at `cell`.
    std::vector<Cell> CellPixels(std::int32_t cell) const {
        // Frame rows are frameSide pixels apart, so each tile row starts one frameSide further
        // into g_pixels than the last.
        const TileGridLayout& layout = CurrentFadeLayout();
        const int s = layout.tileEdge;
        std::vector<Cell> pixels;
        for (int r = 0; r < s; ++r) {
            const Cell* row = g_pixels + cell + r * layout.frameSide;
            pixels.insert(pixels.end(), row, row + s);
        }
        return pixels;
    }

    std::int32_t& CodeAt(std::int32_t cell) const { return GridCodeAt(CurrentFadeLayout(), cell); }

    // Every pixel of the frame shows the tile of its grid cell; outside the
    // grid the coloured pattern continues the grid's tiling.
    void ExpectFramePaintedFromGrid() const {
        const TileGridLayout& layout = CurrentFadeLayout();
        const int s = layout.tileEdge;
        // Offsets in the margin before the grid are negative; wrap maps them into 0..s-1, e.g. s =
        // 57 and -12 give ((-12 % 57) + 57) % 57 = 45.
        auto wrap = [s](int value) { return ((value % s) + s) % s; };
        ExpectPictureShowsTileGrid(layout.frameSide, {g_tiles82, s, layout.count, layout.origin},
                                   [wrap, s](int dy, int dx) {
                                       return g_tiles82[kFadePatternSlot][wrap(dy) * s + wrap(dx)];
                                   });
    }
};

TEST_F(FadeParquetTest, SizesFollowTheFrameSide) {
    // In each row the last value equals (side - count * second value) / 2: 204 - 4*57 = -24 gives
    // -12, 501 - 6*81 = 15 gives 7, 612 - 8*81 = -36 gives -18, so a negative value means the grid
    // overhangs the frame.
    const TileLayoutCase cases[] = {{204, 57, 29, 4, -12},
                                    {500, 81, 41, 6, 7},
                                    {501, 81, 41, 6, 7},
                                    {612, 81, 41, 8, -18},
                                    {134, 37, 19, 4, -7}};
    for (const TileLayoutCase& c : cases) {
        SCOPED_TRACE(c.side);
        UseSide(c.side);
        EXPECT_EQ(Start(), c.count);
        ExpectTileLayout(CurrentFadeLayout(), c);
    }
}

TEST_F(FadeParquetTest, MarginsContinueThePatternAcrossTheGrid) {
    // 500 leaves margins of 7 on every side, 501 of 7 before and 8 after the grid.
    for (const int side : {204, 500, 501, 612}) {
        SCOPED_TRACE(side);
        UseSide(side);
        // Filling with kUntouched first makes any pixel the start fails to paint show up as a
        // mismatch.
        FillPixels(0, side * side, kUntouched);
        Start();
        ExpectFramePaintedFromGrid();
    }
    // Both colour tables.
    dialog.SetModeBits(MODE_OPT_RADIO);
    Start();
    ExpectFramePaintedFromGrid();
}

TEST_F(FadeParquetTest, ColoursComeFromTheTableTheOptionChooses) {
    Start();
    EXPECT_EQ(CurrentPatternColors().color[0], 0x5C6C40u);
    EXPECT_EQ(CurrentPatternColors().color[3], 0x7D649Bu);
    dialog.SetModeBits(MODE_OPT_RADIO);
    Start();
    EXPECT_EQ(CurrentPatternColors().color[0], 0xEB6075u);
    EXPECT_EQ(CurrentPatternColors().color[2], 0xC0FFFFu);
}

// Slot 3 is left out because it holds the crossfade image rather than a tile of its own.
TEST_F(FadeParquetTest, InteriorTilesAllDiffer) {
    for (const int side : {134, 204, 612}) {
        UseSide(side);
        Start();
        const int slots[] = {0, 1, 2, 4, 5, 6, 7, 8, 9, 10, 11};
        for (const int a : slots) {
            for (const int b : slots) {
                if (a < b) {
                    EXPECT_NE(Tile(a), Tile(b)) << "side " << side << ": " << a << ", " << b;
                }
            }
        }
    }
}

TEST_F(FadeParquetTest, OneChangeTakesThirtyThreeFrames) {
    Start(4);
    // A step of zero frames must leave the frame as it is, so before is the picture right after
    // the start.
    EXPECT_EQ(StepFadeParquet(dialog, 0), 1);
    const std::vector<Cell> before = Frame();

    EXPECT_EQ(StepFadeParquet(dialog, 1), 1);
    const std::int32_t cell = g_fadeCell;
    const std::int32_t oldSlot = g_fadeOld;
    const std::int32_t newSlot = g_fadeNew;
    EXPECT_NE(oldSlot, newSlot);
    EXPECT_EQ(CodeAt(cell) & 0xFF, newSlot) << "the grid takes the new code at once";
    EXPECT_EQ(Frame(), before) << "the first frame shows the old tile";
    EXPECT_EQ(CellPixels(cell), Tile(oldSlot));

    // The first step plus these 32 make the 33 frames of one change; the step at phase 28 uses
    // weight 28/28, which equals the new tile, and after phase 32 the phase returns to 0.
    for (int phase = 1; phase <= 32; ++phase) {
        SCOPED_TRACE(phase);
        EXPECT_EQ(StepFadeParquet(dialog, 1), 1);
        EXPECT_EQ(g_fadeCell, cell);
        if (phase < kFadeSteps) {
            EXPECT_EQ(CellPixels(cell), Tile(kFadeBlendSlot));
            EXPECT_NE(CellPixels(cell), Tile(newSlot));
        } else {
            EXPECT_EQ(CellPixels(cell), Tile(newSlot));
        }
        EXPECT_EQ(g_fadePhase, phase < 32 ? phase + 1 : 0);
    }
    ExpectFramePaintedFromGrid();
}

TEST_F(FadeParquetTest, FastForwardBlendsOnlyTheLastFrameAndEndsLikeSingleSteps) {
    struct Case {
        int frames;
        std::int32_t phase;
    };
    // The phase after n frames from a start is n mod 33: 34 frames finish one change and open the
    // next, and 141 = 4*33 + 9 ends at phase 9.
    for (const Case& c :
         {Case{33, 0}, Case{20, 20}, Case{1, 1}, Case{34, 1}, Case{33 * 4 + 9, 9}}) {
        SCOPED_TRACE(c.frames);
        Start(8);
        EXPECT_EQ(StepFadeParquet(dialog, c.frames), 1);
        EXPECT_EQ(g_fadePhase, c.phase);
        const std::vector<Cell> fastForwarded = Frame();
        const std::int32_t cell = g_fadeCell;

        Start(8);
        // Single steps from the same seed must reach the same picture as one multi-frame step.
        for (int frame = 0; frame < c.frames; ++frame) StepFadeParquet(dialog, 1);
        EXPECT_EQ(Frame(), fastForwarded);
        if (c.phase == 0) {
            EXPECT_EQ(CellPixels(cell), Tile(g_fadeNew));
            ExpectFramePaintedFromGrid();
        }
    }
}

TEST_F(FadeParquetTest, TwentyFramesEndOnTheCrossfadeAtNineteenTwentyEighths) {
    Start(6);
    // Frame 1 shows the old tile and frame n for n >= 2 is drawn at phase n - 1, so the twentieth
    // frame uses weight 19/28.
    StepFadeParquet(dialog, 20);
    const std::int32_t oldSlot = g_fadeOld;
    const std::int32_t newSlot = g_fadeNew;
    const std::vector<Cell> shown = CellPixels(g_fadeCell);
    CrossfadeTiles(CurrentFadeLayout().tileEdge, newSlot, oldSlot, kFadeBlendSlot, 19, 28);
    EXPECT_EQ(shown, Tile(kFadeBlendSlot));
    EXPECT_NE(shown, Tile(oldSlot));
    EXPECT_NE(shown, Tile(newSlot));
}

TEST_F(FadeParquetTest, ChangesFollowTheRule) {
    // The drawing calls NextRandom() once per change; replay the same sequence here.
    constexpr int kChanges = 300;
    SeedRandom(12);
    std::vector<int> draws;
    for (int k = 0; k < kChanges; ++k) draws.push_back(NextRandom());

    Start(12);
    const int count = CurrentFadeLayout().count;
    std::set<std::int32_t> seen;
    for (int k = 0; k < kChanges; ++k) {
        // This replays how the drawing picks the cell: j lies in 1..count-2 and i is taken from
        // the draw shifted by three, so edge rows and columns never change; with count 4, count -
        // 2 = 2 gives indices 1 or 2.
        const int r = draws[k] | 0x10000000;
        const int j = r % (count - 2) + 1;
        const int i = (r >> 3) % (count - 2) + 1;
        const std::int32_t oldCode = g_cellGrid[i * count + j];
        // Exactly kFadeChangeFrames frames complete one change, so each call handles one draw from
        // the replayed sequence.
        StepFadeParquet(dialog, kFadeChangeFrames);
        const std::int32_t newCode = g_cellGrid[i * count + j];
        SCOPED_TRACE(testing::Message() << "change " << k << ": " << oldCode << " -> " << newCode);
        EXPECT_EQ(g_fadeOld, oldCode);
        EXPECT_EQ(g_fadeNew, newCode);
        // When bits 7 to 9 of the draw are all clear (one draw in eight), an even old code becomes
        // 11 and an odd one 10; otherwise it flips bit 0 or bits 0 and 3, e.g. 8 becomes 9 or 1.
        const bool bitsSevenToNineClear = ((draws[k] >> 7) & 7) == 0;
        if (oldCode == 10 || oldCode == 11) {
            EXPECT_TRUE(newCode == 0 || newCode == 1 || newCode == 8 || newCode == 9);
        } else if (bitsSevenToNineClear) {
            EXPECT_EQ(newCode, (oldCode & 1) == 0 ? 11 : 10);
        } else {
            EXPECT_TRUE(newCode == (oldCode ^ 1) || newCode == (oldCode ^ 9));
        }
        seen.insert(newCode);
    }
    // All six codes must appear over 300 changes, so each branch of the rule is reached.
    EXPECT_EQ(seen, (std::set<std::int32_t>{0, 1, 8, 9, 10, 11}));
    ExpectFramePaintedFromGrid();
}

TEST_F(FadeParquetTest, ColourChangeAbandonsTheChangeWithItsNewTileShown) {
    Start(3);
    // After ten frames the change is midway through its crossfade.
    StepFadeParquet(dialog, 10);
    const std::int32_t cell = g_fadeCell;
    const std::int32_t newSlot = g_fadeNew;
    dialog.SetModeBits(MODE_OPT_RADIO);
    // The colour change repaints everything, so the interrupted cell shows its new tile at once
    // and the phase is 0.
    EXPECT_EQ(StepFadeParquet(dialog, 5), 1);
    EXPECT_EQ(g_fadePhase, 0);
    EXPECT_EQ(CurrentPatternColors().color[3], 0x00641Eu);
    EXPECT_EQ(CellPixels(cell), Tile(newSlot));
    ExpectFramePaintedFromGrid();
    // The next frame starts a new change.
    StepFadeParquet(dialog, 1);
    EXPECT_EQ(g_fadePhase, 1);
}

TEST_F(FadeParquetTest, ColourOptionAlsoInvertsThePatternShading) {
    // In the normal colours the corner rings are drawn on the inverted pattern,
    // so the cells of zero intensity (shown in the plain ground colour) lie
    // elsewhere than with the alternate colours; a change of colours alone
    // would keep them in place.
    auto groundCells = []() {
        const int s = CurrentFadeLayout().tileEdge;
        const Cell ground = CurrentPatternColors().color[3];
        std::vector<bool> cells(s * s);
        for (int k = 0; k < s * s; ++k) cells[k] = g_tiles82[kFadePatternSlot][k] == ground;
        return cells;
    };
    Start();
    const std::vector<bool> normal = groundCells();
    dialog.SetModeBits(MODE_OPT_RADIO);
    Start();
    // Comparing only which cells hold the ground colour keeps this independent of the colour
    // values themselves.
    EXPECT_NE(groundCells(), normal);
}

TEST_F(FadeParquetTest, OtherOptionsDoNotInterruptTheChange) {
    Start(3);
    // Options other than MODE_OPT_RADIO must not trigger a repaint, so the crossfade goes on from
    // phase 10 to 11.
    StepFadeParquet(dialog, 10);
    dialog.SetModeBits(MODE_OPT_B);
    StepFadeParquet(dialog, 1);
    EXPECT_EQ(g_fadePhase, 11);
    EXPECT_EQ(CellPixels(g_fadeCell), Tile(kFadeBlendSlot));
}

TEST(TubeOverPattern, TubeOverMarkLinesStartsFromTheGround) {
    PatternColors colors;
    colors.color[0] = 0x0000FF;  // tube at full mask
    colors.color[1] = 0x00FF00;  // tube at low mask
    colors.color[2] = 0xFF0000;  // pattern at full intensity
    colors.color[3] = 0x102030;  // ground
    EXPECT_EQ(TubeOverPattern(0, 0, colors), 0x102030u);
    EXPECT_EQ(TubeOverPattern(0, 255, colors), 0xFF0000u);
    // A pattern value above 255 gives the same full pattern colour as 255.
    EXPECT_EQ(TubeOverPattern(0, 300, colors), 0xFF0000u);
    // A full mask reaches the full-mask tube colour whether or not the pixel lies on a mark line.
    EXPECT_EQ(TubeOverPattern(255, 1, colors), 0x0000FFu);
    EXPECT_EQ(TubeOverPattern(255, 80, colors), 0x0000FFu);
    // Low-mask tube colour toward the full one: 255*155/255 and 255*100/255.
    EXPECT_EQ(TubeOverPattern(100, 0, colors), 0x009B64u);
    EXPECT_EQ(TubeOverPattern(100, 200, colors), 0x009B64u);
    // On a mark line from the ground: 0x10*155/255 = 9, 0x20*155/255 = 19,
    // 0x30*155/255 + 100 = 129.
    EXPECT_EQ(TubeOverPattern(100, 1, colors), 0x091381u);
}

TEST(MarkRing, MarksTheRingCellsAndTheirMirrors) {
    constexpr int kSide = 5;
    std::vector<Cell> map(kSide * kSide, 0);
    RingParams params;
    // Only flags & 0xFF reaches the cells, so every marked cell holds 7 and RING_RISING leaves no
    // trace.
    params.flags = RING_RISING | 7;
    params.pixels = map.data();
    params.stride = kSide;
    params.radius = 5;
    WalkCircleOctant(MarkRing, params);
    // Steps (4, 0), (4, 1), (4, 2) and the diagonal step (3, 3).
    const std::set<std::pair<int, int>> marked = {{0, 3}, {0, 4}, {1, 3}, {1, 4}, {2, 3},
                                                  {2, 4}, {3, 0}, {3, 1}, {3, 2}, {3, 3},
                                                  {4, 0}, {4, 1}, {4, 2}};
    for (int r = 0; r < kSide; ++r) {
        for (int c = 0; c < kSide; ++c) {
            EXPECT_EQ(map[r * kSide + c], marked.count({r, c}) != 0 ? 7u : 0u) << r << ", " << c;
        }
    }
}

TEST(MarkRing, RadiusOneMarksOnlyTheCornerCell) {
    std::vector<Cell> map(3 * 3, 0);
    RingParams params;
    params.flags = 1;
    // Pointing at the centre leaves room around it, so any write to a neighbour would land in the
    // map and fail the comparison.
    params.pixels = map.data() + 4;  // the centre of a 3 x 3 map, stride 3
    params.stride = 3;
    params.radius = 1;
    WalkCircleOctant(MarkRing, params);
    EXPECT_EQ(map, (std::vector<Cell>{0, 0, 0, 0, 1, 0, 0, 0, 0}));
}

class CrossfadeTilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The tile slots exist only after the work memory is set up, so failure aborts the test
        // before the copies.
        ASSERT_EQ(SetUpParquetWorkMemory(), 0);
        // Old tile in slot 0, new tile in slot 1, a 2 x 2 tile each.
        const Cell oldPixels[4] = {0xC80010, 0x000000, 0xFFFFFF, 0x808080};
        const Cell newPixels[4] = {0x00C8FF, 0xFFFFFF, 0x000000, 0x808080};
        std::copy_n(oldPixels, 4, g_tiles82[0]);
        std::copy_n(newPixels, 4, g_tiles82[1]);
    }
    std::vector<Cell> Blend(int a) {
        // Slot 1 is the new tile and slot 0 the old one, with weights out of kFadeSteps = 28 as
        // the drawing uses them.
        CrossfadeTiles(2, 1, 0, kFadeBlendSlot, a, kFadeSteps);
        return std::vector<Cell>(g_tiles82[kFadeBlendSlot], g_tiles82[kFadeBlendSlot] + 4);
    }
};

TEST_F(CrossfadeTilesTest, EndPointsAreTheOldAndTheNewTile) {
    EXPECT_EQ(Blend(0), (std::vector<Cell>{0xC80010, 0x000000, 0xFFFFFF, 0x808080}));
    EXPECT_EQ(Blend(kFadeSteps), (std::vector<Cell>{0x00C8FF, 0xFFFFFF, 0x000000, 0x808080}));
}

// The grey pixel is the same in both tiles, so every weight must leave it at 0x808080.
TEST_F(CrossfadeTilesTest, ChannelsThatDipBelowTheNearerEndArePulledBack) {
    // Weight 7/28, nearer the old tile. Red (200 -> 0): 150 is below 200, so
    // (150 + 200) / 2 = 175; green (0 -> 200): 50; blue (16 -> 255): 2121/28 = 75.
    // Rising from black: 255*7/28 = 63; falling from white: 191 -> (191+255)/2.
    EXPECT_EQ(Blend(7), (std::vector<Cell>{0xAF324B, 0x3F3F3F, 0xDFDFDF, 0x808080}));
    // Weight 21/28, nearer the new tile. Red 50; green 150 -> 175; blue
    // 5467/28 = 195 -> 225. Rising from black: 191 -> 223; falling: 63.
    EXPECT_EQ(Blend(21), (std::vector<Cell>{0x32AFE1, 0xDFDFDF, 0x3F3F3F, 0x808080}));
}

}  // namespace
}  // namespace kelvo
