/*
 * Tests the tube parquet drawing through its shared globals. Each test seeds the engine generator,
 * starts the drawing for a square frame, then steps the turn script and compares frame pixels with
 * the g_tiles64 slots and the cell grid. The fixture takes its dialog and frame buffer from
 * ParquetDrawingTest, and its helpers read CurrentTubeLayout, so they are only valid after a
 * start. The last two tests check the pixel combiners on their own, with hand-built colours.
 */
#include "parquet/tube_parquet.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <vector>

#include "core/mode.h"
#include "core/random_sequence.h"
#include "parquet/parquet_test_support.h"
#include "raster/work_memory.h"

namespace kelvo {
namespace {

// The slots a turn shows, in order, ending on the final tile; by the new code.
const std::vector<int> kTurnToOne = {10, 12, 2, 8, 9, 3, 9, 8, 2, 13, 11, 1};
// The turn toward code 0 shares the middle slots 2, 8, 9, 3, 9, 8, 2 with the turn toward 1; only
// the first two and last three entries differ. Each list ends on the slot whose number equals the
// new grid code, which the tests rely on when they call CellShows(cell, newCode).
const std::vector<int> kTurnToZero = {11, 13, 2, 8, 9, 3, 9, 8, 2, 12, 10, 0};

class TubeParquetTest : public ParquetDrawingTest {
protected:
    void SetUp() override {
        ParquetDrawingTest::SetUp();
        // Every test begins at the same picture side; tests that need other sizes call UseSide
        // again before their Start.
        UseSide(kStartPicture);
    }

    std::int32_t Start(unsigned seed = 1) {
        // Seeding before each start makes the cell choices repeatable, so two starts with the same
        // seed turn the same cells in the same order.
        SeedRandom(seed);
        return StartTubeParquet(dialog);
    }

    // Whether the s x s frame region at `cell` holds the tile of `slot`.
    bool CellShows(std::int32_t cell, int slot) const {
        const TileGridLayout& layout = CurrentTubeLayout();
        const int s = layout.tileEdge;
        for (int r = 0; r < s; ++r) {
            for (int c = 0; c < s; ++c) {
                // The frame row stride is frameSide while the tile row stride is s. With side 204,
                // pixel (2, 5) of the tile is read at cell + 2*204 + 5 in the frame and at 2*s + 5
                // in the slot.
                if (g_pixels[cell + r * layout.frameSide + c] != g_tiles64[slot][r * s + c]) {
                    return false;
                }
            }
        }
        return true;
    }

    // Grid code of the cell whose first pixel lies at `cell`.
    std::int32_t& CodeAt(std::int32_t cell) const { return GridCodeAt(CurrentTubeLayout(), cell); }

    // Every pixel of the frame shows the tile of its grid cell, or the ground
    // outside the grid.
    void ExpectFramePaintedFromGrid() const {
        const TileGridLayout& layout = CurrentTubeLayout();
        const Cell ground = CurrentTubeColors().color[3];
        // The lambda ignores its coordinates, so every pixel outside the grid must equal the
        // ground colour.
        ExpectPictureShowsTileGrid(layout.frameSide,
                                   {g_tiles64, layout.tileEdge, layout.count, layout.origin},
                                   [ground](int, int) { return ground; });
    }
};

TEST_F(TubeParquetTest, SizesFollowTheFrameSide) {
    const TileLayoutCase cases[] = {
        {204, 57, 29, 4, -12}, {612, 63, 32, 10, -9}, {134, 37, 19, 4, -7}, {400, 63, 32, 6, 11}};
    for (const TileLayoutCase& c : cases) {
        SCOPED_TRACE(c.side);
        UseSide(c.side);
        EXPECT_EQ(Start(), c.count);
        ExpectTileLayout(CurrentTubeLayout(), c);
    }
}

TEST_F(TubeParquetTest, StartPaintsTheGridOnTheGround) {
    for (const int side : {204, 400, 612}) {
        SCOPED_TRACE(side);
        UseSide(side);
        Start();
        const TileGridLayout& layout = CurrentTubeLayout();
        // The interior starts as a checkerboard of the two orientations.
        for (int i = 1; i < layout.count - 1; ++i) {
            for (int j = 1; j < layout.count - 1; ++j) {
                // Border rows and columns are left out. For interior cell (1, 2) the expected code
                // is 3 & 1 = 1, and for (2, 2) it is 0.
                EXPECT_EQ(g_cellGrid[i * layout.count + j], (i + j) & 1);
            }
        }
        ExpectFramePaintedFromGrid();
    }
}

TEST_F(TubeParquetTest, ColoursComeFromTheTableTheOptionChooses) {
    Start();
    EXPECT_EQ(CurrentTubeColors().color[0], 0x200040u);
    EXPECT_EQ(CurrentTubeColors().color[3], 0x400000u);
    EXPECT_EQ(CurrentTubeColors().color[5], 0x9B9BFFu);
    // The option is read only by a start, so Start runs again before the second table is checked.
    dialog.SetModeBits(MODE_OPT_RADIO);
    Start();
    EXPECT_EQ(CurrentTubeColors().color[0], 0xFF7F7Fu);
    EXPECT_EQ(CurrentTubeColors().color[3], 0xC0FFFFu);
    EXPECT_EQ(CurrentTubeColors().color[4], 0x40407Fu);
}

TEST_F(TubeParquetTest, AllFourteenTilesDiffer) {
    for (const int side : {134, 204, 612}) {
        UseSide(side);
        Start();
        const int s = CurrentTubeLayout().tileEdge;
        for (int a = 0; a < kTubeSlotCount; ++a) {
            for (int b = a + 1; b < kTubeSlotCount; ++b) {
                // Only the first s*s entries of each slot are compared. Fourteen slots give
                // 14*13/2 = 91 pairs for each side.
                const std::vector<Cell> first(g_tiles64[a], g_tiles64[a] + s * s);
                const std::vector<Cell> second(g_tiles64[b], g_tiles64[b] + s * s);
                EXPECT_NE(first, second) << "side " << side << " slots " << a << " and " << b;
            }
        }
    }
}

TEST_F(TubeParquetTest, DiagonalAndBorderTilesAreTheBaseTubeTurned) {
    for (const int side : {134, 612}) {
        UseSide(side);
        Start();
        const int s = CurrentTubeLayout().tileEdge;
        // Slot 6 is the base quarter tube, and slots 4 and 0 are checked against it. With s = 37,
        // pixel (30, 20) has r + c = 50 > 36, so tile 0 must hold base pixel (36 - 20, 36 - 30) =
        // (16, 6).
        const Cell* const base = g_tiles64[6];
        auto at = [s](const Cell* tile, int r, int c) { return tile[r * s + c]; };
        for (int r = 0; r < s; ++r) {
            for (int c = 0; c < s; ++c) {
                // The quarter tube around (0, 0) is symmetric about the diagonal.
                ASSERT_EQ(at(base, r, c), at(base, c, r)) << side << ": " << r << ", " << c;
                // Tile 4 carries it around the opposite corner.
                ASSERT_EQ(at(g_tiles64[4], r, c), at(base, s - 1 - c, s - 1 - r));
                // Tile 0 keeps it above the anti-diagonal and mirrors it below.
                const Cell expected =
                    r + c <= s - 1 ? at(base, r, c) : at(base, s - 1 - c, s - 1 - r);
                ASSERT_EQ(at(g_tiles64[0], r, c), expected) << side << ": " << r << ", " << c;
            }
        }
    }
}

TEST_F(TubeParquetTest, FastForwardUnitIsOneWholeTurn) {
    Start();
    // A whole turn is 11 intermediate images plus the final tile, 12 frames. The second start,
    // made in the middle of a turn, gives the same count.
    EXPECT_EQ(TubeFastForwardUnit(), 12);
    StepTubeParquet(dialog, 5);
    Start();
    EXPECT_EQ(TubeFastForwardUnit(), 12);
}

TEST_F(TubeParquetTest, StartPresetsTheWholeTurnScript) {
    // A start after a turn has loaded its own direction lays the same preset down.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        Start();
        const std::vector<int> presetSlots = {10, 12, 2, 8, 9, 3, 9, 8, 2, 12, 11};
        for (std::size_t k = 0; k < presetSlots.size(); ++k) {
            // Shift binds tighter than |, so slot 10 is expected as (1 << 16) | 10 = 0x1000A: hold
            // 1 in the high half. Entry 0 is not checked, because each turn writes its own final
            // tile there.
            EXPECT_EQ(g_turnFrames[k + 1], 1 << 16 | presetSlots[k]) << "entry " << k + 1;
        }
        EXPECT_EQ(g_turnFrames[12], -1);
        StepTubeParquet(dialog, 5);
    }
}

TEST_F(TubeParquetTest, TurnsShowTheirScriptFrameByFrameInBothDirections) {
    Start(7);
    // A step of zero frames shows nothing and returns 1 before any turn has begun.
    EXPECT_EQ(StepTubeParquet(dialog, 0), 1);
    std::set<std::int32_t> directions;
    for (int turn = 0; turn < 24; ++turn) {
        SCOPED_TRACE(turn);
        std::vector<int> holds;
        std::int32_t cell = -1;
        std::int32_t newCode = -1;
        for (int frame = 0; frame < 12; ++frame) {
            holds.push_back(StepTubeParquet(dialog, 1));
            if (frame == 0) {
                // The cell and its grid code are read after the first frame, because that step
                // starts the turn, picks the cell and stores its new code, which decides which
                // slot list to expect.
                cell = g_turnCell;
                newCode = CodeAt(cell);
                directions.insert(newCode);
            }
            const std::vector<int>& script = newCode == 1 ? kTurnToOne : kTurnToZero;
            EXPECT_TRUE(CellShows(cell, script[frame])) << "frame " << frame;
            // The position counts 1..11 through the intermediate images and falls back to 0 once
            // the final tile is shown.
            EXPECT_EQ(g_turnPos, frame < 11 ? frame + 1 : 0);
        }
        EXPECT_EQ(holds, (std::vector<int>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 8}));
        ExpectFramePaintedFromGrid();
    }
    // Seed 7 over 24 turns must produce turns toward both codes.
    EXPECT_EQ(directions, (std::set<std::int32_t>{0, 1}));
}

TEST_F(TubeParquetTest, FastForwardStopsWhereTheScriptSays) {
    struct Case {
        int frames;
        std::int32_t hold;
        std::int32_t position;
        int shownIndex;  // index into the turn's slot list
    };
    for (const Case& c :
         {Case{12, 8, 0, 11}, Case{11, 1, 11, 10}, Case{1, 1, 1, 0}, Case{14, 1, 2, 1}}) {
        SCOPED_TRACE(c.frames);
        Start(3);
        EXPECT_EQ(StepTubeParquet(dialog, c.frames), c.hold);
        EXPECT_EQ(g_turnPos, c.position);
        const std::int32_t newCode = CodeAt(g_turnCell);
        const std::vector<int>& script = newCode == 1 ? kTurnToOne : kTurnToZero;
        EXPECT_TRUE(CellShows(g_turnCell, script[c.shownIndex]));
    }
}

TEST_F(TubeParquetTest, FastForwardEndsWhereSingleStepsEnd) {
    Start(11);
    // 12*7 + 5 = 89 frames: seven whole turns plus five frames of an eighth.
    StepTubeParquet(dialog, 12 * 7 + 5);
    const std::vector<Cell> fastForwarded = Frame();
    const std::int32_t position = g_turnPos;
    Start(11);
    for (int frame = 0; frame < 12 * 7 + 5; ++frame) StepTubeParquet(dialog, 1);
    EXPECT_EQ(g_turnPos, position);
    EXPECT_EQ(Frame(), fastForwarded);
}

TEST_F(TubeParquetTest, TwoTurnsOfTheSameCellRestoreItsTile) {
    Start(5);
    const std::vector<Cell> original = Frame();
    std::vector<int> turns(CurrentTubeLayout().count * CurrentTubeLayout().count, 0);
    bool restored = false;
    for (int turn = 0; turn < 40; ++turn) {
        // Each call of 12 frames covers exactly one turn, so it ends on a final tile with hold 8.
        EXPECT_EQ(StepTubeParquet(dialog, 12), 8);
        const std::int32_t cell = g_turnCell;
        // The pointer difference gives the grid index of the cell's code, which counts how often
        // that cell has turned.
        const int index = static_cast<int>(&CodeAt(cell) - g_cellGrid);
        // A turn flips the cell's code between the two orientations, so after every second turn of
        // the same cell its pixels must match the first picture again.
        if (++turns[index] % 2 == 0) {
            const int n = dialog.m_width;
            const int s = CurrentTubeLayout().tileEdge;
            for (int r = 0; r < s; ++r) {
                for (int c = 0; c < s; ++c) {
                    ASSERT_EQ(g_pixels[cell + r * n + c], original[cell + r * n + c]);
                }
            }
            restored = true;
        }
    }
    EXPECT_TRUE(restored);
}

TEST_F(TubeParquetTest, StepOfZeroFramesChangesNothing) {
    Start();
    const std::vector<Cell> before = Frame();
    EXPECT_EQ(StepTubeParquet(dialog, 0), 1);
    // A negative count is treated like zero.
    EXPECT_EQ(StepTubeParquet(dialog, -4), 1);
    EXPECT_EQ(Frame(), before);
    EXPECT_EQ(g_turnPos, 0);
}

TEST_F(TubeParquetTest, ColourChangeRepaintsAndTheTurnGoesOn) {
    Start(9);
    EXPECT_EQ(StepTubeParquet(dialog, 5), 1);
    const std::int32_t cell = g_turnCell;
    const std::int32_t newCode = CodeAt(cell);
    const std::vector<int>& script = newCode == 1 ? kTurnToOne : kTurnToZero;

    dialog.SetModeBits(MODE_OPT_RADIO);
    // When the colours change, the step repaints the frame instead of advancing, so it returns 1
    // and the position stays at 5, even though 7 frames were asked for.
    EXPECT_EQ(StepTubeParquet(dialog, 7), 1);
    EXPECT_EQ(g_turnPos, 5);
    EXPECT_EQ(CurrentTubeColors().color[3], 0xC0FFFFu);
    // The repaint draws each cell from its grid code, and the turning cell already holds its new
    // code, so it shows its final tile at once.
    EXPECT_TRUE(CellShows(cell, newCode)) << "the turning cell shows its final tile";
    ExpectFramePaintedFromGrid();

    for (int frame = 5; frame < 12; ++frame) {
        EXPECT_EQ(StepTubeParquet(dialog, 1), frame < 11 ? 1 : 8);
        EXPECT_EQ(g_turnCell, cell);
        // After the repaint the same turn goes on from script entry 5 up to its final tile.
        EXPECT_TRUE(CellShows(cell, script[frame])) << "frame " << frame;
    }
}

TEST_F(TubeParquetTest, OtherOptionsDoNotInterruptTheTurn) {
    Start(9);
    StepTubeParquet(dialog, 3);
    const std::vector<Cell> before = Frame();
    dialog.SetModeBits(MODE_OPT_A | MODE_OPT_C);
    // Option bits other than the colour choice cause no repaint, so this step advances the turn
    // from 3 to 4.
    EXPECT_EQ(StepTubeParquet(dialog, 1), 1);
    EXPECT_EQ(g_turnPos, 4);
    EXPECT_EQ(CurrentTubeColors().color[3], 0x400000u);
    // Only the turning cell changed.
    const std::vector<Cell> after = Frame();
    const int n = dialog.m_width;
    const int s = CurrentTubeLayout().tileEdge;
    for (int k = 0; k < n * n; ++k) {
        // Row and column are offsets from the turning cell's first pixel; only pixels outside its
        // s x s square must stay unchanged.
        const int row = k / n - g_turnCell / n;
        const int column = k % n - g_turnCell % n;
        if (row < 0 || column < 0 || row >= s || column >= s) {
            ASSERT_EQ(after[k], before[k]) << k;
        }
    }
}

TEST(ShadeTube, BlendsTheTubeOverItsGlow) {
    TubeColors colors;
    colors.color[0] = 0x0000FF;  // edge
    colors.color[1] = 0x00FF00;  // centre
    colors.color[2] = 0xFF0000;  // glow
    colors.color[3] = 0x102030;  // ground
    EXPECT_EQ(ShadeTube(0, 0, colors), 0x102030u);
    EXPECT_EQ(ShadeTube(0, 255, colors), 0xFF0000u);
    // A glow above 255 counts as full strength.
    EXPECT_EQ(ShadeTube(0, 400, colors), 0xFF0000u);
    EXPECT_EQ(ShadeTube(255, 0, colors), 0x0000FFu);
    // With a full mask the blend goes all the way to the edge colour, whatever the glow is.
    EXPECT_EQ(ShadeTube(255, 9, colors), 0x0000FFu);
    // 255*(255-100)/255 = 155 and 255*100/255 = 100.
    EXPECT_EQ(ShadeTube(100, 0, colors), 0x009B64u);
    EXPECT_EQ(ShadeTube(100, 7, colors), 0x9B0064u);
    // Ground toward glow, red: 0x10*155/255 + 0xFF*100/255 = 9 + 100; blue: 0x30*155/255 = 29.
    EXPECT_EQ(ShadeTube(0, 100, colors), 0x6D131Du);
}

TEST(AddLight, AddsScaledLightAndSaturates) {
    const Cell light = 0x405060;
    EXPECT_EQ(AddLight(0, 0x102030, light), 0x102030u);
    EXPECT_EQ(AddLight(static_cast<Cell>(-5), 0x102030, light), 0x102030u);
    EXPECT_EQ(AddLight(255, 0x102030, light), 0x507090u);
    // A mask above 255 is limited to 255, so 999 adds the full light.
    EXPECT_EQ(AddLight(999, 0x102030, light), 0x507090u);
    // 0x40*128/255 = 32, 0x50*128/255 = 40, 0x60*128/255 = 48.
    EXPECT_EQ(AddLight(128, 0x102030, light), 0x304860u);
    // Each channel sums to 0x130 (0xF0 + 0x40, 0xE0 + 0x50, 0xD0 + 0x60) and is limited to 0xFF.
    EXPECT_EQ(AddLight(255, 0xF0E0D0, light), 0xFFFFFFu);
}

}  // namespace
}  // namespace kelvo
