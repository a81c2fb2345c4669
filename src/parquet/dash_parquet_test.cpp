/*
 * Checks the dash parquet drawing through the track-drawing fixture. Each test seeds the
 * generator, starts the drawing, which should return 4, and then drives StepDashParquet. The first
 * step, made with a count of 0, only seeds the loop. Later steps with a count of 1 animate slots,
 * apply options and flash edges. Results are read from the drawing's globals and compared with
 * pictures rebuilt from those same globals.
 */
#include "parquet/dash_parquet.h"

#include <algorithm>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "core/mode.h"
#include "core/random_sequence.h"
#include "raster/raster.h"
#include "parquet/track_drawing_test_support.h"
#include "tracks/track_geometry.h"
#include "tracks/track_memory.h"
#include "tracks/track_paths.h"

namespace kelvo {
namespace {

// Whether the pixel is a blend of the current look's two ring colours.
bool IsRingColour(Cell pixel) {
    // Tries every split of 255 between the two ring colours, from w = 0 to w = 255, and stops at
    // the first exact match; a pixel matching no split gives false.
    for (int w = 0; w < 256; ++w) {
        if (pixel == MixPixels(g_dashColours[DASH_RING_LIGHT], g_dashColours[DASH_RING_DARK], w,
                               255 - w)) {
            return true;
        }
    }
    return false;
}

class DashParquetTest : public TrackDrawingTest {
protected:
    std::int32_t Start(unsigned seed = 1) {
        SeedRandom(seed);
        return StartDashParquet(dialog);
    }
    // Starts and makes the first step (which only seeds).
    void StartAndSeed(unsigned seed = 1) {
        // A fatal assertion here ends only this helper, so a caller goes on after a failed start.
        ASSERT_EQ(Start(seed), 4);
        StepDashParquet(dialog, 0);
    }
    // The picture a frame without any track has.
    std::vector<Cell> EmptyGrid() const {
        // Colours a zeroed square with the current step index, dash length and flash state, so the
        // expected picture follows whatever those globals hold at the moment of the call.
        std::vector<Cell> picture(static_cast<std::size_t>(dialog.m_width) * dialog.m_width, 0);
        ColourDashPicture(picture.data(), dialog.m_width,
                          {g_stepIndex, g_dashLength, g_flashFrames != 0});
        return picture;
    }
};

TEST_F(DashParquetTest, StartBuildsTheGridAndShowsTheRingsOnly) {
    for (const int side : {134, 204, 612}) {
        SCOPED_TRACE(side);
        UseSide(side);
        MarkPicture();
        ASSERT_EQ(Start(), 4);
        // The cell size must be the one LargeCellGridFor picks for the side, and the tile stride
        // is that size plus 31.
        const int d = LargeCellGridFor(side, side).cellSize;
        EXPECT_EQ(g_cellSize, d);
        EXPECT_EQ(g_tileStride, d + 31);
        EXPECT_EQ(g_stepIndex, 0);
        EXPECT_EQ(g_cells[5].flags, CELL_EMPTY);
        EXPECT_EQ(g_swingTable, g_loopSwingTable);
        EXPECT_EQ(Picture(), EmptyGrid());
        EXPECT_EQ(FirstChangedGuard(), -1);
    }
}

TEST_F(DashParquetTest, FirstStepOnlySeedsTheLoop) {
    ASSERT_EQ(Start(), 4);
    const std::vector<Cell> started = Picture();
    EXPECT_EQ(StepDashParquet(dialog, 0), 0);
    EXPECT_EQ(g_stepIndex, 1);
    EXPECT_EQ(Picture(), started);
    EXPECT_EQ(sink.posts, (std::vector<RecordingSink::Post>{{RS_NUMBER, 1}}));
    EXPECT_EQ(dialog.m_value.load(), 0.0);
    // Two facing U-turns, both cells busy.
    EXPECT_EQ(UsedSlots(), 2);
    EXPECT_NE(g_dashRewiring.busy[0], 0);
    EXPECT_NE(g_dashRewiring.busy[1], 0);
    // Only the first two rewiring entries are filled; the third pointer stays null.
    EXPECT_EQ(g_dashRewiring.cells[2], nullptr);
    EXPECT_NE(g_dashRewiring.cells[0]->flags & CELL_OPEN, 0u);
}

TEST_F(DashParquetTest, AlternateColoursStartFromTheFigureOfEight) {
    dialog.SetModeBits(MODE_OPT_RADIO);
    StartAndSeed(7);
    // Cells 5, 6, 9 and 10: each must be open and busy rather than empty, and listed among the
    // first four rewiring cells.
    const int presetCells[4] = {5, 6, 9, 10};
    // The figure: U-turn pairs swinging into arcs.
    const int expected[4][2][3] = {{{2, 3, 5}, {4, 5, 3}},
                                   {{7, 6, 4}, {5, 4, 6}},
                                   {{3, 2, 0}, {1, 0, 2}},
                                   {{6, 7, 1}, {0, 1, 7}}};
    std::vector<TrackCell*> listed(g_dashRewiring.cells, g_dashRewiring.cells + 4);
    for (int i = 0; i < 4; ++i) {
        const TrackCell& cell = g_cells[presetCells[i]];
        EXPECT_EQ(cell.flags & (CELL_EMPTY | CELL_OPEN | CELL_BUSY), CELL_OPEN | CELL_BUSY);
        EXPECT_NE(std::find(listed.begin(), listed.end(), &g_cells[presetCells[i]]), listed.end());
        for (int s = 0; s < 2; ++s) {
            const TrackSlot& slot = cell.slots[s];
            // During the transition the slot ends on its new end.
            EXPECT_EQ(slot.start, expected[i][s][0]) << i << " " << s;
            EXPECT_EQ(slot.end, expected[i][s][2]) << i << " " << s;
            EXPECT_EQ(slot.previousShape, 1) << "a U-turn before";
            EXPECT_EQ(slot.counter, 10);
        }
        EXPECT_EQ(cell.slots[2].shape, kFreeShape);
    }
    for (int e = 0; e < 4; ++e) EXPECT_EQ(g_dashRewiring.busy[e], kPresetBusy);
}

TEST_F(DashParquetTest, NumberGivesTheTransitionLength) {
    struct Case {
        std::int32_t number, length, shortest, longest;
    };
    // A number of 1 pins every length to 3; 0 or less gives -1, meaning no animation; 9 and 25
    // keep that number as the dash length but let slot lengths reach 16 and 40.
    const Case cases[] = {{1, 3, 3, 3}, {0, -1, -1, -1}, {-5, -1, -1, -1},
                          {9, 9, 9, 16}, {25, 25, 25, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        dialog.m_number = c.number;
        StartAndSeed(3);
        EXPECT_EQ(g_dashLength, c.length);
        for (int step = 0; step < 45; ++step) StepDashParquet(dialog, 1);
        ForEachSlot([&](int index, const TrackSlot& slot) {
            // Free slots and slots shown at once carry no length to check.
            if (slot.shape == kFreeShape || slot.length == -1) return;
            EXPECT_GE(slot.length, c.shortest) << index;
            EXPECT_LE(slot.length, c.longest) << index;
        });
        EXPECT_GT(UsedSlots(), 2);
        // Without animation every change shows at once.
        if (c.length < 0) {
            EXPECT_FALSE(AnySlotAnimating());
        }
    }
}

TEST_F(DashParquetTest, EdgesFlashForTwoFramesAfterAnOperation) {
    StartAndSeed();
    EXPECT_EQ(g_flashFrames, 0);
    // The seed animates for 10 frames; then mover 0 branches its cell.
    int step = 0;
    // Thirty steps bound the wait, so a drawing that never flashes fails the assertion below
    // instead of looping.
    while (g_flashFrames == 0 && step < 30) {
        StepDashParquet(dialog, 1);
        ++step;
    }
    ASSERT_EQ(g_flashFrames, 2);
    EXPECT_GE(step, 10);
    StepDashParquet(dialog, 1);
    EXPECT_GE(g_flashFrames, 1);
}

TEST_F(DashParquetTest, OptionChangesTakeEffectAtTheNextStep) {
    StartAndSeed();
    for (int step = 0; step < 12; ++step) StepDashParquet(dialog, 1);
    EXPECT_EQ(g_dashRules, RULE_NO_FLY | RULE_NO_STRAIGHT | RULE_ONE_WIDE);
    dialog.SetModeBits(MODE_OPT_RADIO | MODE_OPT_A | MODE_OPT_C);
    // Setting mode bits alone changes nothing; g_dashOptions is taken at the next step.
    EXPECT_EQ(g_dashOptions, 0u);
    StepDashParquet(dialog, 1);
    EXPECT_EQ(g_dashOptions, MODE_OPT_RADIO | MODE_OPT_A | MODE_OPT_C);
    // With these options only RULE_NO_STRAIGHT stays, and the look's threshold becomes 128.
    EXPECT_EQ(g_dashRules, RULE_NO_STRAIGHT);
    EXPECT_EQ(g_dashLook.threshold, 128);
    // The picture of that step is already in the alternate colours: its
    // corner, where no track reaches, shows the alternate rings.
    EXPECT_TRUE(IsRingColour(g_pixels[0]));
    // Rebuilding look 0 reloads g_dashColours, so the same corner pixel no longer matches: it was
    // drawn in the other look.
    BuildDashLook(0, dialog.m_width);
    EXPECT_FALSE(IsRingColour(g_pixels[0]));
}

TEST_F(DashParquetTest, LargeStepCountMakesOneStepAndSwitchesInstantBranching) {
    StartAndSeed();
    StepDashParquet(dialog, 1);
    const std::int32_t before = g_stepIndex;
    // A count of 1990 still advances the step index by one, and it turns RULE_INSTANT on.
    StepDashParquet(dialog, 199 * 10);
    EXPECT_EQ(g_stepIndex, before + 1);
    EXPECT_NE(g_dashRules & RULE_INSTANT, 0u);
    // A count of 1 keeps the rule; a count of 2 clears it.
    StepDashParquet(dialog, 1);
    EXPECT_NE(g_dashRules & RULE_INSTANT, 0u);
    StepDashParquet(dialog, 2);
    EXPECT_EQ(g_dashRules & RULE_INSTANT, 0u);
}

}  // namespace
}  // namespace kelvo
