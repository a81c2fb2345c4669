#include "parquet/loop_parquet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <utility>
#include <vector>

#include "core/mode.h"
#include "core/random_sequence.h"
#include "core/render_status.h"
#include "parquet/parquet_test_support.h"
#include "raster/work_memory.h"
#include "tracks/track_geometry.h"
#include "tracks/track_memory.h"
#include "tracks/track_network.h"

namespace kelvo {
namespace {

constexpr Cell kLoopDarkRed = 0x3F0000;
constexpr Cell kLoopPaleYellow = 0xFFFFE0;

// Cells of g_scratchA behind the last track block, which drawing 3 never uses.
constexpr int kTrackBlocksEnd = ParquetWorkMemory::kTrackBlockCount * 1032;
constexpr int kScratchCells = 82 * 82;

// A status report as the window would receive it, with the caption value the
// drawing had written when it posted.
struct Report {
    std::uint32_t code;
    std::int32_t param;
    double value;
    bool operator==(const Report&) const = default;
};

class ValueRecordingSink : public StatusSink {
public:
    explicit ValueRecordingSink(const DialogState& dialog) : m_dialog(dialog) {}
    void PostRenderStatus(std::uint32_t code, std::int32_t param) override {
        reports.push_back({code, param, m_dialog.m_value.load()});
    }
    std::vector<Report> reports;

private:
    const DialogState& m_dialog;
};

// One channel blend of the drawing, written out independently of it.
Cell Blend(Cell background, Cell track, int v) {
    Cell pixel = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int from = static_cast<int>((background >> shift) & 0xFF);
        const int to = static_cast<int>((track >> shift) & 0xFF);
        pixel |= static_cast<Cell>((from * (256 - v) + to * (v + 1)) / 256) << shift;
    }
    return pixel;
}
Cell ComposedNormal(int v) { return v == 0 ? kLoopPaleYellow : v == 255 ? kLoopDarkRed : Blend(kLoopPaleYellow, kLoopDarkRed, v); }
Cell ComposedAlternate(int v) {
    return v == 0 ? kLoopDarkRed : v == 255 ? kLoopPaleYellow : Blend(kLoopDarkRed, kLoopPaleYellow, v);
}

class LoopParquetTest : public ParquetDrawingTest {
protected:
    LoopParquetTest() : ParquetDrawingTest(4096) {}

    void SetUp() override {
        ParquetDrawingTest::SetUp();
        ASSERT_EQ(SetUpTrackWorkMemory(), 0);
        dialog.m_statusSink = &sink;
        dialog.SetModeBits(MODE_PARQUET | 3 | KindOfDrawing(3));
        dialog.m_number = 1;
        dialog.m_value = 0.0;
        UseSide(kStartPicture);
    }
    void TearDown() override { dialog.m_statusSink = nullptr; }

    std::int32_t Start(unsigned seed = 1) {
        SeedRandom(seed);
        sink.reports.clear();
        return StartLoopParquet(dialog);
    }
    void Step(std::int32_t n = 1) { EXPECT_EQ(StepLoopParquet(dialog, n), 0); }
    void Steps(int count, std::int32_t n = 1) {
        for (int k = 0; k < count; ++k) Step(n);
    }

    // Inner cells of the grid that are full.
    static int FullInnerCells() {
        const int count = CurrentLoopParquet().gridCount;
        int full = 0;
        for (int k = 0; k < count * count; ++k) {
            if ((g_cells[k].flags & (CELL_FULL | CELL_BORDER)) == CELL_FULL) ++full;
        }
        return full;
    }
    static int BusyCells() {
        const int count = CurrentLoopParquet().gridCount;
        int busy = 0;
        for (int k = 0; k < count * count; ++k) busy += (g_cells[k].flags & CELL_BUSY) != 0;
        return busy;
    }
    std::vector<Report> ReportsWithCode(std::uint32_t code) const {
        std::vector<Report> matching;
        for (const Report& r : sink.reports) {
            if (r.code == code) matching.push_back(r);
        }
        return matching;
    }

    ValueRecordingSink sink{dialog};
};

TEST_F(LoopParquetTest, GridFollowsThePictureSide) {
    struct Case {
        int side, cellSize, count, origin;
    };
    for (const Case& c : {Case{134, 39, 4, -11}, Case{204, 63, 4, -24}, Case{300, 63, 5, -8},
                          Case{612, 63, 10, -9}, Case{205, 63, 4, -24}}) {
        SCOPED_TRACE(c.side);
        UseSide(c.side);
        EXPECT_EQ(Start(), c.count);
        const LoopParquetState& loop = CurrentLoopParquet();
        EXPECT_EQ(loop.cellSize, c.cellSize);
        EXPECT_EQ(loop.gridCount, c.count);
        EXPECT_EQ(loop.originX, c.origin);
        EXPECT_EQ(loop.originY, c.origin);
        EXPECT_EQ(g_cellSize, c.cellSize);
        EXPECT_EQ(g_cellHalf, (c.cellSize + 1) / 2);
        EXPECT_EQ(g_cellThird, c.cellSize / 3);
        EXPECT_EQ(g_tileStride, c.cellSize + 5);
        // The grid covers the whole picture.
        EXPECT_GE(c.count * c.cellSize, c.side);
        // The start paints the background only and leaves an empty grid.
        EXPECT_EQ(FirstPixelNotHolding(0, c.side * c.side, kLoopPaleYellow), -1);
        EXPECT_EQ(g_cells[c.count + 1].flags, CELL_EMPTY);
        EXPECT_TRUE(sink.reports.empty());
    }
}

TEST_F(LoopParquetTest, OptionsGiveColoursAndRules) {
    for (std::uint32_t bits = 0; bits < 16; ++bits) {
        const std::uint32_t mode = (bits << 16) | MODE_PARQUET | 3;
        SCOPED_TRACE(bits);
        SetLoopOptions(mode);
        const LoopParquetState& loop = CurrentLoopParquet();
        const bool alternate = (mode & MODE_OPT_RADIO) != 0;
        EXPECT_EQ(loop.trackColour, alternate ? kLoopPaleYellow : kLoopDarkRed);
        EXPECT_EQ(loop.backgroundColour, alternate ? kLoopDarkRed : kLoopPaleYellow);
        EXPECT_EQ(loop.options, mode & MODE_OPTIONS);
        EXPECT_EQ((loop.rules & RULE_NO_FLY) != 0, (mode & MODE_OPT_A) == 0);
        EXPECT_EQ((loop.rules & RULE_NO_STRAIGHT) != 0, (mode & MODE_OPT_B) == 0);
        EXPECT_EQ((loop.rules & RULE_ONE_WIDE) != 0, (mode & MODE_OPT_C) == 0);
        EXPECT_EQ(loop.rules & RULE_INSTANT, 0u);
    }
}

TEST_F(LoopParquetTest, ComposeBlendsBackgroundTowardTrack) {
    SetLoopOptions(0);
    // Two rows of three values in a tile of stride 4, into a destination of stride 5.
    const Cell tile[8] = {0, 1, 128, 99, 255, 254, 77, 99};
    Cell destination[10];
    std::fill_n(destination, 10, kUntouched);
    ComposeLoopTile(tile, destination, 3, 2, 4, 5);
    const Cell expected[10] = {kLoopPaleYellow,       ComposedNormal(1),   ComposedNormal(128),
                               kUntouched,        kUntouched,          kLoopDarkRed,
                               ComposedNormal(254), ComposedNormal(77), kUntouched, kUntouched};
    EXPECT_TRUE(std::equal(destination, destination + 10, expected));
    // Red of 128: (255 * 128 + 63 * 129) / 256 = 159.
    EXPECT_EQ(ComposedNormal(128), 0x9F7F70u);

    // Stride 0 defaults: the tile to the width, the destination to the tile stride.
    SetLoopOptions(MODE_OPT_RADIO);
    std::fill_n(destination, 10, kUntouched);
    ComposeLoopTile(tile, destination, 4, 2);
    for (int k = 0; k < 8; ++k) EXPECT_EQ(destination[k], ComposedAlternate(static_cast<int>(tile[k])));
    EXPECT_EQ(destination[8], kUntouched);
}

TEST_F(LoopParquetTest, FirstStepOnlySeedsTheLoop) {
    Start(5);
    Step(0);
    EXPECT_EQ(sink.reports, (std::vector<Report>{{RS_NUMBER, 1, 0.0}}));
    EXPECT_EQ(dialog.m_value.load(), 0.0);
    EXPECT_EQ(g_stepIndex, 1);
    // Two facing U-turns grow in an inner cell and its neighbour (which may
    // lie in the border ring); nothing is drawn yet.
    EXPECT_EQ(BusyCells(), 2);
    int withTracks = 0;
    for (int k = 0; k < 16; ++k) withTracks += (g_cells[k].flags & (CELL_EMPTY | CELL_CORNER)) == 0;
    EXPECT_EQ(withTracks, 2);
    EXPECT_EQ(FirstPixelNotHolding(0, kStartPicture * kStartPicture, kLoopPaleYellow), -1);
    // The next step draws them.
    Step();
    EXPECT_NE(FirstPixelNotHolding(0, kStartPicture * kStartPicture, kLoopPaleYellow), -1);
}

// The score counts the inner cells that branching filled; every change of it
// is posted as a caption report that carries the mover count, after m_value
// got the new score. The mover count grows by one per 4 points. Runs with and
// without the instant rule.
TEST_F(LoopParquetTest, CaptionReportsFollowTheScore) {
    struct Run {
        int number;
        bool instant;
        int side;
    };
    for (const Run run : {Run{1, false, 300}, Run{16, true, MAX_PICTURE}}) {
        const int number = run.number;
        SCOPED_TRACE(testing::Message() << "number " << number << " instant " << run.instant);
        UseSide(run.side);
        dialog.m_number = number;
        Start(run.instant ? 17 : 2);
        std::int32_t score = 0;
        std::int32_t movers = 1;
        for (int step = 1; step <= 300; ++step) {
            sink.reports.clear();
            Step(step == 1 ? 0 : step == 2 && run.instant ? 2 : 1);
            const LoopParquetState& loop = CurrentLoopParquet();
            ASSERT_EQ(loop.score, FullInnerCells()) << "step " << step;
            std::vector<Report> expected;
            if (step == 1) expected.push_back({RS_NUMBER, 1, 0.0});
            if (loop.moverCount != movers) {
                // Mover 0 counts the movers before it rewires.
                expected.push_back({RS_NUMBER, loop.moverCount, static_cast<double>(score)});
                EXPECT_EQ(loop.moverCount, std::min(number, score / 4 + 1));
            }
            if (loop.score != score) {
                EXPECT_GT(loop.score, score);
                EXPECT_LE(loop.score, score + 2);
                expected.push_back({RS_CAPTION, loop.moverCount, static_cast<double>(loop.score)});
            }
            ASSERT_EQ(sink.reports, expected) << "step " << step;
            EXPECT_EQ(dialog.m_value.load(), loop.score);
            score = loop.score;
            movers = loop.moverCount;
        }
        EXPECT_GT(score, 0) << "the loops grow";
        // More movers join only when the number allows them.
        EXPECT_LE(movers, std::min(number, score / 4 + 1));
        EXPECT_EQ(movers > 1, number > 1);
    }
}

TEST_F(LoopParquetTest, NumberIsReadAtEveryStep) {
    UseSide(MAX_PICTURE);
    dialog.m_number = 16;
    Start(3);
    Step(0);
    Step(2);
    for (int step = 0; step < 400 && CurrentLoopParquet().moverCount == 1; ++step) Step();
    ASSERT_GT(CurrentLoopParquet().moverCount, 1);
    EXPECT_EQ(CurrentLoopParquet().moverLimit, 16);
    dialog.m_number = -7;
    sink.reports.clear();
    Steps(60);
    EXPECT_EQ(CurrentLoopParquet().moverLimit, 1);
    EXPECT_EQ(CurrentLoopParquet().moverCount, 1);
    const std::vector<Report> numbers = ReportsWithCode(RS_NUMBER);
    ASSERT_EQ(numbers.size(), 1u);
    EXPECT_EQ(numbers.front().param, 1);
    dialog.m_number = 999;
    Step();
    EXPECT_EQ(CurrentLoopParquet().moverLimit, 16);
}

TEST_F(LoopParquetTest, FastForwardSwitchesTheInstantRuleAndStepsOnce) {
    Start();
    Step(0);
    Step(10);
    EXPECT_NE(CurrentLoopParquet().rules & RULE_INSTANT, 0u);
    Step(1);
    EXPECT_NE(CurrentLoopParquet().rules & RULE_INSTANT, 0u);
    Step(1990);
    EXPECT_EQ(CurrentLoopParquet().rules & RULE_INSTANT, 0u);
    EXPECT_EQ(g_stepIndex, 4);
    EXPECT_EQ(TrackFastForwardUnit(), 10);
    // An option change rebuilds the rules without it.
    Step(2);
    dialog.SetModeBits(MODE_OPT_B);
    Step(1);
    EXPECT_EQ(CurrentLoopParquet().rules, RULE_NO_FLY | RULE_ONE_WIDE);
}

// Apart from the instant rule a fast-forward changes nothing: the largest one
// leaves the same picture and network as the smallest.
TEST_F(LoopParquetTest, LargestFastForwardEqualsAnyOther) {
    auto run = [this](std::int32_t n) {
        UseSide(MAX_PICTURE);
        Start(21);
        Steps(30);
        Step(n);
        Steps(200);
        Step(n);
        Steps(30);
        std::vector<std::uint32_t> flags;
        for (int k = 0; k < 100; ++k) flags.push_back(g_cells[k].flags);
        return std::make_pair(Frame(), flags);
    };
    const auto smallest = run(2);
    EXPECT_EQ(run(199 * TrackFastForwardUnit()), smallest);
    EXPECT_NE(run(1), smallest) << "the instant rule changes the growth";
}

// The other options change the rules of later operations only: the step that
// takes them draws exactly what it would have drawn without them.
TEST_F(LoopParquetTest, OtherOptionsReachTheNextStepWithoutARepaint) {
    auto run = [this](std::uint32_t options) {
        UseSide(MAX_PICTURE);
        dialog.ClearModeBits(MODE_OPTIONS);
        Start(4);
        Steps(60);
        dialog.SetModeBits(options);
        Step();
        return Frame();
    };
    const std::vector<Cell> unchanged = run(0);
    EXPECT_EQ(CurrentLoopParquet().rules, RULE_NO_FLY | RULE_NO_STRAIGHT | RULE_ONE_WIDE);
    EXPECT_EQ(run(MODE_OPT_A | MODE_OPT_C), unchanged);
    EXPECT_EQ(CurrentLoopParquet().rules, RULE_NO_STRAIGHT);
    EXPECT_EQ(CurrentLoopParquet().options, MODE_OPT_A | MODE_OPT_C);
    EXPECT_EQ(CurrentLoopParquet().trackColour, kLoopDarkRed);
}

// With the instant rule and one mover every change shows at once, so the grid
// rests between steps: a change of the colour option then repaints every
// pixel of the picture with the same intensities in the exchanged colours.
TEST_F(LoopParquetTest, ColourChangeRepaintsTheWholeGridInOneStep) {
    for (const int side : {347, 500, 612}) {
        SCOPED_TRACE(side);
        UseSide(side);
        Start(8);
        Step(0);
        Step(2);
        // Half as many branches as the grid has inner cells: room remains.
        const int inner = CurrentLoopParquet().gridCount - 2;
        Steps(8 + inner * inner);
        ASSERT_NE(CurrentLoopParquet().rules & RULE_INSTANT, 0u);
        ASSERT_EQ(CurrentLoopParquet().noOpenCells, 0);
        ASSERT_GT(CurrentLoopParquet().score, 0);
        const std::vector<Cell> normal = Frame();
        const int scoreBefore = CurrentLoopParquet().score;
        sink.reports.clear();

        dialog.SetModeBits(MODE_OPT_RADIO);
        Step();
        EXPECT_TRUE(sink.reports.empty()) << "no mover works in a repaint";
        EXPECT_EQ(CurrentLoopParquet().score, scoreBefore);
        const std::vector<Cell> alternate = Frame();
        // The green channel of a normal pixel is 255 - intensity. The cells of
        // the last branch were not drawn yet in the normal picture.
        const LoopParquetState& loop = CurrentLoopParquet();
        std::set<std::pair<int, int>> changedCells;
        int background = 0;
        for (int k = 0; k < side * side; ++k) {
            const int v = 255 - static_cast<int>((normal[k] >> 8) & 0xFF);
            ASSERT_EQ(normal[k], ComposedNormal(v)) << k;
            background += alternate[k] == kLoopDarkRed;
            if (alternate[k] != ComposedAlternate(v)) {
                changedCells.insert({(k / side - loop.originY) / loop.cellSize,
                                     (k % side - loop.originX) / loop.cellSize});
            }
        }
        EXPECT_LE(changedCells.size(), 2u);
        EXPECT_GT(background, side * side / 2);

        // Back to the normal colours: the same picture as before the change.
        dialog.ClearModeBits(MODE_OPT_RADIO);
        Step();
        const std::vector<Cell> again = Frame();
        for (int k = 0; k < side * side; ++k) {
            const int v = static_cast<int>((alternate[k] >> 8) & 0xFF);
            ASSERT_EQ(again[k], ComposedNormal(v)) << k;
        }
    }
}

// Every picture side the window allows: the drawing writes the whole picture
// and nothing behind it, and its tile canvas stays inside its own scratch
// buffer. Each side runs through the seed, the instant rule and a full repaint
// that clips the border ring on all four sides; every eighth side runs longer,
// into rerouting.
TEST_F(LoopParquetTest, EverySideDrawsInsideThePictureAndTheCanvas) {
    constexpr Cell kGuard = 0x5A5A5A5A;
    dialog.m_number = 16;
    for (int side = 134; side <= MAX_PICTURE; ++side) {
        SCOPED_TRACE(side);
        UseSide(side);
        const int pixels = side * side;
        const int spare = SpareBehind(pixels, 4096);
        FillPixels(0, pixels + spare, kUntouched);
        std::fill(g_scratchA + kTrackBlocksEnd, g_scratchA + kScratchCells, kGuard);
        std::fill_n(g_scratchC, kScratchCells, kGuard);

        ASSERT_GE(Start(static_cast<unsigned>(side)), 4);
        const int d = CurrentLoopParquet().cellSize;
        // The brush reaches 4 cells before and 5 after the cell, rows d + 5 apart.
        const int canvasEnd = (d + 10) * (d + 5);
        std::fill(g_scratchB + canvasEnd, g_scratchB + kScratchCells, kGuard);
        Step(0);
        Steps(side % 8 == 0 ? 60 : 10);
        Step(2);
        Steps(10);
        dialog.ToggleModeBits(MODE_OPT_RADIO | MODE_OPT_A);
        Step();
        Steps(3, 199 * TrackFastForwardUnit());

        ASSERT_EQ(FirstUndrawnPixel(pixels), -1);
        ASSERT_EQ(FirstPixelNotHolding(pixels, spare, kUntouched), -1);
        ASSERT_TRUE(HeaderUnchanged());
        ASSERT_TRUE(std::all_of(g_scratchA + kTrackBlocksEnd, g_scratchA + kScratchCells,
                                [](Cell c) { return c == kGuard; }));
        ASSERT_TRUE(std::all_of(g_scratchB + canvasEnd, g_scratchB + kScratchCells,
                                [](Cell c) { return c == kGuard; }));
        ASSERT_TRUE(std::all_of(g_scratchC, g_scratchC + kScratchCells,
                                [](Cell c) { return c == kGuard; }));
        dialog.ClearModeBits(MODE_OPTIONS);
    }
}

TEST_F(LoopParquetTest, PictureWithoutRoomForAGridIsOnlyCleared) {
    for (const int side : {0, 1, 17}) {
        SCOPED_TRACE(side);
        UseSide(side);
        FillPixels(0, 400, kUntouched);
        EXPECT_EQ(Start(), 0);
        Step(0);
        Step(1990);
        EXPECT_EQ(FirstPixelNotHolding(0, side * side, kLoopPaleYellow), -1);
        EXPECT_EQ(FirstPixelNotHolding(side * side, 400 - side * side, kUntouched), -1);
        EXPECT_TRUE(sink.reports.empty());
    }
}

}  // namespace
}  // namespace kelvo
