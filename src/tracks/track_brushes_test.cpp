#include "tracks/track_brushes.h"

#include <algorithm>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "raster/work_memory.h"
#include "tracks/track_geometry.h"
#include "tracks/track_test_support.h"

namespace kelvo {
namespace {

// A square intensity map in test-owned heap memory (watched by
// AddressSanitizer), with its origin `margin` cells in from the top-left so
// that stamps may reach negative coordinates.
class Map {
public:
    Map(int side, int margin, std::int32_t fill = 0)
        : m_side(side), m_margin(margin), m_cells(side * side, static_cast<Cell>(fill)) {}
    Cell* Origin() { return m_cells.data() + m_margin * m_side + m_margin; }
    int Stride() const { return m_side; }
    std::int32_t At(int x, int y) const {
        return static_cast<std::int32_t>(m_cells[(y + m_margin) * m_side + x + m_margin]);
    }
    // Calls check(x, y, value) for every cell, in map coordinates.
    template <class Check>
    void ForEach(Check check) const {
        for (int y = -m_margin; y < m_side - m_margin; ++y)
            for (int x = -m_margin; x < m_side - m_margin; ++x) check(x, y, At(x, y));
    }

private:
    int m_side;
    int m_margin;
    std::vector<Cell> m_cells;
};

// Makes PATH_OUT hold the given points.
void SetPath(const std::vector<TrackPoint>& points) {
    PointList& path = g_trackShapes[PATH_OUT];
    path.Clear();
    for (const TrackPoint& point : points) path.Append(point);
}

class TrackBrushes : public TrackMemoryTest {
protected:
    void SetUp() override {
        TrackMemoryTest::SetUp();
        BuildShapes(63);
        for (Cell* block : g_trackBlocks) std::fill_n(block, ParquetWorkMemory::kTrackBlockCells, 0);
    }
};

const auto& T = kDiscBrushIntensity;

// --- Disc brush -------------------------------------------------------------------

TEST_F(TrackBrushes, DiscAtAPixelStampsTheTableCoreAndItsHalo) {
    Map map(24, 0);
    SetPath({{10, 10}});
    StampDiscPath(map.Origin(), map.Stride());
    map.ForEach([](int x, int y, std::int32_t value) {
        const int dx = x - 10;
        const int dy = y - 10;
        std::int32_t expected = 0;
        if (std::abs(dx) <= 3 && std::abs(dy) <= 3) {
            expected = T[dy + 4][dx + 4];
            if (dx >= -1 && dx <= 2 && dy >= -1 && dy <= 2) {
                EXPECT_EQ(expected, 255);
            }
        }
        // The halo: 28, 58, 28 just outside the middle of each side of the core.
        constexpr std::int32_t kHalo[3] = {28, 58, 28};
        if (std::abs(dx) == 4 && std::abs(dy) <= 1) expected = kHalo[dy + 1];
        if (std::abs(dy) == 4 && std::abs(dx) <= 1) expected = kHalo[dx + 1];
        EXPECT_EQ(value, expected) << "cell (" << x << ", " << y << ")";
    });
}

TEST_F(TrackBrushes, DiscHalfAPixelRightStampsMeansOfNeighbouringColumns) {
    Map map(24, 0);
    SetPath({{10.5, 10}});
    StampDiscPath(map.Origin(), map.Stride());
    map.ForEach([](int x, int y, std::int32_t value) {
        const int c = x - 7;  // block column
        const int r = y - 7;  // block row
        std::int32_t expected = 0;
        if (c >= 0 && c < 8 && r >= 0 && r < 7) {
            const std::int32_t mode = kDiscBrushMask[r + 1][c + 1];
            expected = mode > 0 ? 255 : mode < 0 ? 0 : (T[r + 1][c + 1] + T[r + 1][c]) / 2;
        }
        // The two 235 cells of the first and last stamped row light the cell
        // above, and the untouched row below the block.
        if ((x == 10 || x == 11) && (y == 6 || y == 14)) expected = 43;
        EXPECT_EQ(value, expected) << "cell (" << x << ", " << y << ")";
    });
}

TEST_F(TrackBrushes, DiscLeavesMaskedCellsAndKeepsLargerValues) {
    // Between pixels in both axes the block cell at row 6, column 7 would take
    // 25, but its mask leaves it alone.
    Map map(24, 0, 7);
    SetPath({{10.5, 10.5}});
    StampDiscPath(map.Origin(), map.Stride());
    EXPECT_EQ(map.At(14, 13), 7);
    EXPECT_EQ(map.At(10, 10), 255);
    // A second stamp never lowers a cell.
    Map bright(24, 0, 250);
    SetPath({{10, 10}});
    StampDiscPath(bright.Origin(), bright.Stride());
    bright.ForEach([](int, int, std::int32_t value) { EXPECT_GE(value, 250); });
}

// --- Soft brush ----------------------------------------------------------------------

// A soft brush whose image is the linear function 10 * row + column: the
// bilinear resampling of a linear function is the function at the shifted
// position, so every stamped cell (X, Y) of a point (x, y) holds
// trunc(10 * (Y - y + offset + 1) + (X - x + offset + 1)).
void WriteLinearSoftBrush(int offset, int side) {
    BrushRecord record;
    record.rowLength = side + 2;
    record.softSide = side;
    record.offset = offset;
    record.imageRows = side + 1;
    WriteBrushRecord(g_trackBlocks[0], record);
    for (int row = 0; row <= side + 1; ++row)
        for (int column = 0; column < record.rowLength; ++column)
            *BrushImageCell(g_trackBlocks[0], row, column) = static_cast<Cell>(10 * row + column);
}

TEST_F(TrackBrushes, SoftBrushResamplesItsImageAtTheFractionalPosition) {
    constexpr int kOffset = 5;
    constexpr int kSide = 8;
    WriteLinearSoftBrush(kOffset, kSide);
    for (const TrackPoint point : {TrackPoint{20, 20}, TrackPoint{20.25, 20.5}, TrackPoint{20, 20.75},
                                   TrackPoint{20.5, 20}, TrackPoint{-2, -3.25}}) {
        SCOPED_TRACE(testing::Message() << "point (" << point.x << ", " << point.y << ")");
        Map map(48, 12);
        SetPath({point});
        StampSoft(map.Origin(), map.Stride());
        // Truncated toward zero, less one below zero.
        const int ix = static_cast<int>(point.x) - (point.x < 0 ? 1 : 0);
        const int iy = static_cast<int>(point.y) - (point.y < 0 ? 1 : 0);
        map.ForEach([&](int x, int y, std::int32_t value) {
            const bool stamped = x >= ix - kOffset + 1 && x < ix - kOffset + 1 + kSide &&
                                 y >= iy - kOffset + 1 && y < iy - kOffset + 1 + kSide;
            const std::int32_t expected =
                stamped ? static_cast<std::int32_t>(10 * (y - point.y + kOffset + 1) +
                                                    (x - point.x + kOffset + 1))
                        : 0;
            ASSERT_EQ(value, expected) << "cell (" << x << ", " << y << ")";
        });
    }
}

TEST_F(TrackBrushes, SoftBrushStampsEveryPathPointWithMaxBlending) {
    WriteLinearSoftBrush(5, 8);
    Map map(48, 0, 60);
    SetPath({{20, 20}, {21, 20}});
    StampSoft(map.Origin(), map.Stride());
    // Cell (17, 17) takes 33 from the first point and 32 from the second;
    // both stay under the 60 already there. Cell (23, 23) takes 99 from the
    // first and keeps it over the second's 98; cell (24, 23) only the second
    // point reaches.
    EXPECT_EQ(map.At(17, 17), 60);
    EXPECT_EQ(map.At(23, 23), 99);
    EXPECT_EQ(map.At(24, 23), 99);
    EXPECT_EQ(map.At(24, 24), 60);
}

// --- Dashed brush -----------------------------------------------------------------------

// A dashed brush of one cell (offset 0) whose four variants hold `values`
// at image cell (1, 1).
void WriteOneCellDashBrush(const std::int32_t (&values)[kDashVariants]) {
    BrushRecord record;
    record.rowLength = 4;
    record.dashedSide = 1;
    record.offset = 0;
    record.imageRows = 4;
    for (int v = 0; v < kDashVariants; ++v) {
        WriteBrushRecord(g_trackBlocks[v], record);
        *BrushImageCell(g_trackBlocks[v], 1, 1) = static_cast<Cell>(values[v]);
    }
    SetupDashPatterns();
}

// A path along row 2 from x = 0, one point per cell.
std::vector<TrackPoint> RowPath(int count) {
    std::vector<TrackPoint> points;
    for (int k = 0; k < count; ++k) points.push_back({static_cast<double>(k), 2});
    return points;
}

TEST_F(TrackBrushes, DashedBrushWithAnEmptyImageWritesNothing) {
    // Larger brushes too: all 29 x 29 image cells of every variant are 0.
    BrushRecord record;
    record.rowLength = 31;
    record.dashedSide = 29;
    record.offset = 15;
    record.imageRows = 31;
    for (int v = 0; v < kDashVariants; ++v) WriteBrushRecord(g_trackBlocks[v], record);
    SetupDashPatterns();
    Map map(80, 20, -1);
    SetPath(RowPath(40));
    StampDashed(map.Origin(), map.Stride(), {0x55, 3}, false);
    StampDashed(map.Origin(), map.Stride(), {}, true);
    map.ForEach([](int x, int y, std::int32_t value) { ASSERT_EQ(value, -1) << x << ", " << y; });
}

// The dash terms a 1-valued odd cell gets along a row path, for a pattern.
std::vector<std::int32_t> DashTerms(const DashPattern& pattern, bool fromLength, int count) {
    Map map(64, 0);
    SetPath(RowPath(count));
    StampDashed(map.Origin(), map.Stride(), pattern, fromLength);
    std::vector<std::int32_t> terms;
    for (int k = 0; k < count; ++k) terms.push_back(map.At(k, 2) - 1);
    return terms;
}

std::vector<std::int32_t> TermsOf(const std::vector<int>& phases) {
    std::vector<std::int32_t> terms;
    for (int t : phases) terms.push_back((8 - t) * 16);
    return terms;
}

TEST_F(TrackBrushes, DashedBrushPhaseRunsUpAndDownAndSkipsAtMarkedPeaks) {
    WriteOneCellDashBrush({1, 1, 1, 1});
    // Period 16: t = 0, 1, ..., 8, ..., 1, giving terms 128 down to 0 and back.
    EXPECT_EQ(DashTerms({0, 0}, false, 20),
              TermsOf({0, 1, 2, 3, 4, 5, 6, 7, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3}));
    // A set bit skips one step after the first peak; the next bit (0) does not.
    EXPECT_EQ(DashTerms({1, 0}, false, 28),
              TermsOf({0, 1, 2, 3, 4, 5, 6, 7, 8, 6, 5, 4, 3, 2, 1, 0, 1,
                       2, 3, 4, 5, 6, 7, 8, 7, 6, 5, 4}));
    // Starting phase 5.
    EXPECT_EQ(DashTerms({0, 5}, false, 6), TermsOf({5, 6, 7, 8, 7, 6}));
    // From the length: 40 points start at phase 16 - (40 AND 31) / 2 = 12.
    const std::vector<std::int32_t> fromLength = DashTerms({0, 0}, true, 40);
    EXPECT_EQ(std::vector<std::int32_t>(fromLength.begin(), fromLength.begin() + 6),
              TermsOf({4, 3, 2, 1, 0, 1}));
}

TEST_F(TrackBrushes, DashedBrushKeepsEvenValuesAndPicksTheVariantByTheFraction) {
    WriteOneCellDashBrush({2, 4, 6, 8});
    Map map(16, 0);
    SetPath({{1, 1}, {3.75, 1}, {5, 1.75}, {7.75, 1.75}, {9.5, 1.5}});
    StampDashed(map.Origin(), map.Stride(), {0, 3}, false);
    EXPECT_EQ(map.At(1, 1), 2);
    EXPECT_EQ(map.At(3, 1), 4);
    EXPECT_EQ(map.At(5, 1), 6);
    EXPECT_EQ(map.At(7, 1), 8);
    EXPECT_EQ(map.At(9, 1), 2);  // fractions of exactly one half take variant 0
}

TEST_F(TrackBrushes, DashPatternsSpreadTheSkipsOverEachShape) {
    BrushRecord record;
    record.rowLength = 31;
    WriteBrushRecord(g_trackBlocks[0], record);
    BuildShapes(201);
    struct Case {
        int points;
        DashPattern expected;
    };
    const Case cases[] = {
        {18, {0, 0}},       // 16 steps: whole periods
        {24, {0x3FF, 4}},   // 22 steps: 1 period, rest 6: ten skips, phase 4
        {37, {0, 15}},      // 35 steps: rest 3: phase 16 - 1
        {158, {0x115, 0}},  // 156 steps: 9 periods, rest 12: four skips two periods apart
    };
    for (int k = 0; k < 4; ++k) g_trackShapes[1 + k].SetCount(cases[k].points);
    SetupDashPatterns();
    EXPECT_EQ(g_dashPatterns[0].bits, 0);
    EXPECT_EQ(g_dashPatterns[0].phase, 0);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(g_dashPatterns[1 + k].bits, cases[k].expected.bits) << cases[k].points;
        EXPECT_EQ(g_dashPatterns[1 + k].phase, cases[k].expected.phase) << cases[k].points;
    }
    for (int v = 0; v < kDashVariants; ++v) {
        EXPECT_EQ(g_dashVariants[v], g_trackBlocks[v] + 8 + 1 + 31) << v;
    }
}

}  // namespace
}  // namespace kelvo
