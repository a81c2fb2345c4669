/*
 * Drives the soft parquet drawing only through StartSoftParquet and StepSoftParquet, then reads
 * the shared module state (g_softRewiring, g_softRules, g_cells, g_slotSwingScale, the noise
 * seeds) to check geometry, seeding, swing scales, transition lengths, side switching, option
 * changes and instant branching. The fixture seeds the random sequence before every start, so each
 * test is repeatable for its seed.
 */
#include "parquet/soft_parquet.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "core/mode.h"
#include "core/random_sequence.h"
#include "raster/raster.h"
#include "parquet/track_drawing_test_support.h"
#include "raster/work_memory.h"
#include "tracks/track_geometry.h"
#include "tracks/track_memory.h"
#include "tracks/track_paths.h"

namespace kelvo {
namespace {

class SoftParquetTest : public TrackDrawingTest {
protected:
    // Seeding before the start makes the seed choice, rewiring and swing depend only on `seed`.
    std::int32_t Start(unsigned seed = 1) {
        SeedRandom(seed);
        return StartSoftParquet(dialog);
    }
    void StartAndSeed(unsigned seed = 1) {
        ASSERT_EQ(Start(seed), 4);
        // n of 0 still makes one step; the first step after a start seeds the loop or lays out the
        // preset figure.
        StepSoftParquet(dialog, 0);
    }
    // Steps until a mover's operation changed cells other than the seed's.
    void StepUntilRewired(int limit = 120) {
        // `limit` bounds the loop, so a seed that never rewires fails the assertion below instead
        // of hanging.
        for (int step = 0; step < limit && g_softRewiring.score == 0; ++step) {
            StepSoftParquet(dialog, 1);
        }
        ASSERT_GT(g_softRewiring.score, 0);
    }
};

TEST_F(SoftParquetTest, StartBuildsTheGridAndShowsTheNoiseOnly) {
    // With index 40 the expected seeds come from table entries 38 and 39; the `& 63` keeps the
    // index inside the table.
    g_noiseIndex = 40;
    for (const int side : {134, 204, 612}) {
        SCOPED_TRACE(side);
        UseSide(side);
        MarkPicture();
        ASSERT_EQ(Start(), 4);
        const int d = LargeCellGridFor(side, side).cellSize;
        EXPECT_EQ(g_cellSize, d);
        // The stride is the cell edge plus kSoftTileMargin, which is 9.
        EXPECT_EQ(g_tileStride, d + 9);
        EXPECT_EQ(g_swingTable, g_softSwingTable);
        EXPECT_EQ(g_sideCounter, 0);
        // The start draws step 0, an even step: the seeds moved on by one.
        EXPECT_EQ(g_noiseSeedA, g_noiseTable[(g_noiseIndex - 2) & 63]);
        EXPECT_EQ(g_noiseSeedB, g_noiseTable[(g_noiseIndex - 1) & 63]);
        // No tracks: every pixel is background noise, which has no red.
        for (const Cell pixel : Picture()) ASSERT_EQ(pixel >> 16, 0u);
        // -1 means the start wrote nothing into the guard pixels behind the picture.
        EXPECT_EQ(FirstChangedGuard(), -1);
    }
}

TEST_F(SoftParquetTest, FirstStepSeedsWithSlowTransitions) {
    ASSERT_EQ(Start(), 4);
    const std::vector<Cell> started = Picture();
    StepSoftParquet(dialog, 0);
    // The seeding step returns before DrawSoftFrame, so the picture still equals the one the start
    // drew.
    EXPECT_EQ(Picture(), started);
    // The post carries the mover count, which is 1 when the first loop is seeded without the
    // alternate colours.
    EXPECT_EQ(sink.posts, (std::vector<RecordingSink::Post>{{RS_NUMBER, 1}}));
    EXPECT_EQ(UsedSlots(), 2);
    ForEachSlot([](int index, const TrackSlot& slot) {
        if (slot.shape != kFreeShape) {
            EXPECT_EQ(slot.length, kSoftFirstLength) << index;
        }
    });
    // SetUp sets the number to 10, which is at least 3 and so is kept; 0 or less would give -1,
    // and 1 or 2 would give 3.
    EXPECT_EQ(g_softLength, 10);
}

TEST_F(SoftParquetTest, AlternateColoursLayOutTheFigureWithTheSmallestSwing) {
    // 0xDEAD marks every scale, so slots the figure leaves alone can be told from the ones it
    // sets.
    for (int k = 0; k < kSlotSwingScales; ++k) g_slotSwingScale[k] = 0xDEAD;
    dialog.SetModeBits(MODE_OPT_RADIO);
    StartAndSeed(11);
    const int presetCells[4] = {5, 6, 9, 10};
    const int expected[4][2][3] = {{{3, 2, 5}, {4, 5, 2}},
                                   {{6, 7, 4}, {5, 4, 7}},
                                   {{2, 3, 0}, {1, 0, 3}},
                                   {{7, 6, 1}, {0, 1, 6}}};
    for (int i = 0; i < 4; ++i) {
        const TrackCell& cell = g_cells[presetCells[i]];
        for (int s = 0; s < 2; ++s) {
            EXPECT_EQ(cell.slots[s].start, expected[i][s][0]);
            EXPECT_EQ(cell.slots[s].end, expected[i][s][2]);
            EXPECT_EQ(cell.slots[s].length, kSoftFirstLength);
        }
        for (int slot = 0; slot < 4; ++slot) {
            EXPECT_EQ(g_slotSwingScale[presetCells[i] * 4 + slot], 1u);
        }
    }
    // Cells outside the figure keep their scales.
    EXPECT_EQ(g_slotSwingScale[0], 0xDEADu);
}

TEST_F(SoftParquetTest, EveryChangedCellGetsARandomSwingOfItsOwn) {
    dialog.m_number = 5;
    StartAndSeed(5);
    // Clearing after the seeding step leaves nonzero scales only in cells that a later rewiring
    // changed.
    for (int k = 0; k < kSlotSwingScales; ++k) g_slotSwingScale[k] = 0;
    StepUntilRewired();
    // For a cell size of 63 the bounds are 63 * 7 / 48 = 9 and 63 * 14 / 48 = 18 pixels.
    const int d = 63;
    int scaled = 0;
    for (int k = 0; k < kSlotSwingScales; ++k) {
        const SwingVector scale = g_slotSwingScale[k];
        if (scale == 0) continue;
        ++scaled;
        EXPECT_GE(SwingMagnitudeX(scale), d * 7 / 48) << k;
        EXPECT_LE(SwingMagnitudeX(scale), d * 14 / 48) << k;
        EXPECT_GE(SwingMagnitudeY(scale), d * 7 / 48) << k;
        EXPECT_LE(SwingMagnitudeY(scale), d * 14 / 48) << k;
    }
    // Whole cells at a time: four slots each.
    EXPECT_GT(scaled, 0);
    // A changed cell gets a scale in each of its four slots, so the count is a multiple of four.
    EXPECT_EQ(scaled % 4, 0);
}

TEST_F(SoftParquetTest, NumberGivesTheLaterTransitionLengths) {
    struct Case {
        std::int32_t number, shortest, longest;
    };
    // Number 2 is raised to 3 and, being 8 or less, gets no jitter; 9 gets up to +7 (16), 16 up to
    // +15 (31), 30 up to +31 (61).
    const Case cases[] = {{2, 3, 3}, {9, 9, 16}, {16, 16, 31}, {30, 30, 61}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        dialog.m_number = c.number;
        StartAndSeed(9);
        for (int step = 0; step < 100; ++step) StepSoftParquet(dialog, 1);
        int later = 0;
        ForEachSlot([&](int index, const TrackSlot& slot) {
            // Slots still at kSoftFirstLength come from the first figure and are skipped.
            if (slot.shape == kFreeShape || slot.length == kSoftFirstLength) return;
            ++later;
            EXPECT_GE(slot.length, c.shortest) << index;
            EXPECT_LE(slot.length, c.longest) << index;
        });
        EXPECT_GT(later, 0);
    }
}

TEST_F(SoftParquetTest, SideSegmentsSwitchSidesOnceNoCellHasRoomAndMoverOneRests) {
    dialog.m_number = 5;
    StartAndSeed();
    StepUntilRewired();
    RewiringState& state = g_softRewiring;
    // noOpen set to 1 stands for no cell having room; with two movers, mover 1's entries begin at
    // kMaxChangedCells.
    state.noOpen = 1;
    state.movers = 2;
    // Mover 1 holds a cell whose track is being redrawn over 50 frames.
    TrackCell* cell = state.cells[0];
    const int k = cell->FindUsedSlotFrom(0);
    ASSERT_GE(k, 0);
    cell->SetPendingEnd(k, cell->slots[k].end);
    g_transitionLength = 50;
    ASSERT_NE(cell->BeginCellTransitions(), 0);
    // A busy entry in mover 1's range keeps the side segments where they are.
    state.cells[kMaxChangedCells] = cell;
    state.busy[kMaxChangedCells] = kEntryBusy;
    const std::int32_t before = g_sideCounter;
    StepSoftParquet(dialog, 1);
    EXPECT_EQ(g_sideCounter, before);
    // Mover 1 at rest: the segments switch sides.
    for (int e = kMaxChangedCells; e < kMoverEntries; ++e) {
        state.cells[e] = nullptr;
        state.busy[e] = 0;
    }
    StepSoftParquet(dialog, 1);
    EXPECT_EQ(g_sideCounter, before + 1);
}

TEST_F(SoftParquetTest, OptionChangesTakeEffectAtTheNextStep) {
    StartAndSeed();
    for (int step = 0; step < 8; ++step) StepSoftParquet(dialog, 1);
    // The mode changes between steps; g_softOptions keeps the old bits until the next step
    // compares them.
    dialog.SetModeBits(MODE_OPT_RADIO | MODE_OPT_B);
    EXPECT_EQ(g_softOptions, 0u);
    StepSoftParquet(dialog, 1);
    EXPECT_EQ(g_softOptions, MODE_OPT_RADIO | MODE_OPT_B);
    EXPECT_EQ(g_softRules, RULE_NO_FLY | RULE_ONE_WIDE);
    // The alternate brush is in block 0 and the bubbles have started again:
    // step 10 gives birth to a bubble.
    EXPECT_EQ(g_trackBlocks[0][8 + 6 * 9 + 4], 170u);  // 255 doubled less 340
    EXPECT_EQ(g_bubbleCount, 1);
}

TEST_F(SoftParquetTest, LargeStepCountMakesOneStepAndSwitchesInstantBranching) {
    StartAndSeed();
    const std::int32_t before = g_stepIndex;
    // Even a large n advances g_stepIndex by one; every n above 1 flips RULE_INSTANT, so the
    // second such step turns it off again.
    StepSoftParquet(dialog, 1990);
    EXPECT_EQ(g_stepIndex, before + 1);
    EXPECT_NE(g_softRules & RULE_INSTANT, 0u);
    StepSoftParquet(dialog, 1990);
    EXPECT_EQ(g_softRules & RULE_INSTANT, 0u);
}

}  // namespace
}  // namespace kelvo
