#include "tracks/cell_drawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "raster/work_memory.h"
#include "tracks/track_brushes.h"
#include "tracks/track_geometry.h"
#include "tracks/track_network.h"
#include "tracks/track_paths.h"
#include "tracks/track_test_support.h"

namespace kelvo {
namespace {

// An intensity canvas in test-owned heap memory for one cell of edge d, with
// a margin on every side; Map() addresses the cell's top-left pixel.
class Canvas {
public:
    Canvas(int d, int margin) : m_side(d + 2 * margin), m_margin(margin), m_cells(m_side * m_side, 0) {}
    Cell* Map() { return m_cells.data() + m_margin * m_side + m_margin; }
    int Stride() const { return m_side; }
    void Clear() { std::fill(m_cells.begin(), m_cells.end(), 0); }
    bool Blank() const {
        return std::all_of(m_cells.begin(), m_cells.end(), [](Cell cell) { return cell == 0; });
    }
    bool operator==(const Canvas& other) const { return m_cells == other.m_cells; }
    // The extent of the nonzero cells, in cell coordinates: {min x, min y, max x, max y}.
    std::array<int, 4> Extent() const {
        std::array<int, 4> extent = {1 << 20, 1 << 20, -(1 << 20), -(1 << 20)};
        for (int y = 0; y < m_side; ++y) {
            for (int x = 0; x < m_side; ++x) {
                if (m_cells[y * m_side + x] == 0) continue;
                extent[0] = std::min(extent[0], x - m_margin);
                extent[1] = std::min(extent[1], y - m_margin);
                extent[2] = std::max(extent[2], x - m_margin);
                extent[3] = std::max(extent[3], y - m_margin);
            }
        }
        return extent;
    }

private:
    int m_side;
    int m_margin;
    std::vector<Cell> m_cells;
};

constexpr int kGridCount = 4;
constexpr int kInnerCell = 5;  // an inner cell of the 4 by 4 grid

class CellDrawing : public TrackMemoryTest {
protected:
    static constexpr int kCellSize = 21;

    void SetUp() override {
        TrackMemoryTest::SetUp();
        BuildShapes(kCellSize);
        SetSideShapes(0);
        InitGrid(kGridCount);
        g_transitionLength = 3;
        for (Cell* block : g_trackBlocks) std::fill_n(block, ParquetWorkMemory::kTrackBlockCells, 0);
    }

    void TearDown() override {
        SetSwingTable(SwingTableChoice::Soft);
        SetSwingScale(0);
        SetSwingTable(SwingTableChoice::LoopAndDash);
        TrackMemoryTest::TearDown();
    }

    // Gives the inner cell a resting track a -> b in a free slot.
    static TrackCell& RestingTrack(int a, int b) {
        TrackCell& cell = g_cells[kInnerCell];
        cell.FindFreeSlot();
        cell.OccupySlot(a, b);
        return cell;
    }

    // A dashed brush of one cell at offset 0 whose value at image cell (1, 1)
    // is 1 in all four variants, with the dash patterns of the current shapes.
    static void OneCellDashBrush() {
        BrushRecord record;
        record.rowLength = 4;
        record.dashedSide = 1;
        record.imageRows = 4;
        for (int v = 0; v < kDashVariants; ++v) {
            WriteBrushRecord(g_trackBlocks[v], record);
            *BrushImageCell(g_trackBlocks[v], 1, 1) = 1;
        }
        SetupDashPatterns();
    }

    // A 3 by 3 soft brush of even intensity 100 (image 5 cells wide).
    static void FlatSoftBrush() {
        BrushRecord record;
        record.rowLength = 5;
        record.softSide = 3;
        record.offset = 2;
        record.imageRows = 5;
        WriteBrushRecord(g_trackBlocks[0], record);
        for (int row = 0; row < 5; ++row)
            for (int column = 0; column < 5; ++column) *BrushImageCell(g_trackBlocks[0], row, column) = 100;
    }
};

using DrawOperation = std::function<int(TrackCell&, Cell*, int)>;

struct NamedOperation {
    const char* name;
    DrawOperation draw;
};

std::vector<NamedOperation> AllOperations() {
    return {
        {"DrawCellTracks", DrawCellTracks},
        {"DrawBusyCellDashed", DrawBusyCellDashed},
        {"DrawRestingCellDashed", DrawRestingCellDashed},
        {"DrawBusyCellSoft",
         [](TrackCell& cell, Cell* map, int stride) { return DrawBusyCellSoft(cell, map, stride, 0); }},
        {"DrawRestingCellSoft", DrawRestingCellSoft},
    };
}

TEST_F(CellDrawing, EmptyAndCornerCellsAreNeverDrawn) {
    OneCellDashBrush();
    FlatSoftBrush();
    for (const NamedOperation& operation : AllOperations()) {
        for (int index : {0, kInnerCell}) {
            SCOPED_TRACE(testing::Message() << operation.name << " cell " << index);
            InitGrid(kGridCount);
            TrackCell& cell = g_cells[index];
            // A resting and an animating track, which the flags hide.
            cell.FindFreeSlot();
            cell.OccupySlot(0, 5);
            cell.AddTrack(2, 3);
            cell.BeginCellTransitions();
            cell.flags = index == 0 ? CELL_CORNER : CELL_EMPTY;
            Canvas canvas(kCellSize, 8);
            EXPECT_EQ(operation.draw(cell, canvas.Map(), canvas.Stride()), 0);
            EXPECT_TRUE(canvas.Blank());
            EXPECT_EQ(cell.slots[1].counter, 3);
            EXPECT_EQ(cell.slots[0].counter, kAtRest);
        }
    }
}

TEST_F(CellDrawing, DiscTracksAnimateThenRestAndEndTheBusyState) {
    TrackCell* out[kMaxChangedCells] = {};
    ASSERT_EQ(g_cells[kInnerCell].SeedLoop(out, kGridCount, 2), 2);
    TrackCell& cell = g_cells[kInnerCell];
    Canvas canvas(kCellSize, 8);
    // Frames with counter 3, 2, 1, 0 are transition frames; the cell stays busy.
    for (int frame = 0; frame < 4; ++frame) {
        canvas.Clear();
        EXPECT_EQ(DrawCellTracks(cell, canvas.Map(), canvas.Stride()), 1) << frame;
        EXPECT_NE(cell.flags & CELL_BUSY, 0u) << frame;
        EXPECT_FALSE(canvas.Blank());
    }
    // The next frame draws the U-turn at rest and ends the busy state.
    canvas.Clear();
    EXPECT_EQ(DrawCellTracks(cell, canvas.Map(), canvas.Stride()), 0);
    EXPECT_EQ(cell.flags & CELL_BUSY, 0u);
    Canvas resting(kCellSize, 8);
    PlaceShape(SHAPE_U_TURN, PATH_OUT, 2);
    StampDiscPath(resting.Map(), resting.Stride());
    EXPECT_TRUE(canvas == resting);
}

TEST_F(CellDrawing, DiscDrawsEveryUsedSlotAndMarksOnlyTheAnimatingOnes) {
    TrackCell& cell = RestingTrack(0, 5);
    cell.AddTrack(2, 3);
    cell.AddTrack(7, 6);
    ASSERT_EQ(cell.BeginCellTransitions(), 0b110);
    Canvas canvas(kCellSize, 8);
    EXPECT_EQ(DrawCellTracks(cell, canvas.Map(), canvas.Stride()), 0b110);
    // The resting straight track is drawn too: its middle is full intensity.
    EXPECT_EQ(canvas.Map()[10 * canvas.Stride() + 7], 255u);
}

TEST_F(CellDrawing, DashedBusyCellDrawsOnlyTheTransitionsWithTheirPhase) {
    OneCellDashBrush();
    // Slot 0 rests; slot 1 grows (its dashes follow the path length).
    TrackCell& cell = RestingTrack(0, 5);
    cell.AddTrack(2, 3);
    ASSERT_EQ(cell.BeginCellTransitions(), 0b10);
    Canvas canvas(kCellSize, 8);
    EXPECT_EQ(DrawBusyCellDashed(cell, canvas.Map(), canvas.Stride()), 0b10);
    EXPECT_EQ(cell.slots[0].counter, kAtRest);
    Canvas expected(kCellSize, 8);
    StampDashed(expected.Map(), expected.Stride(), g_dashPatterns[0], true);
    EXPECT_TRUE(canvas == expected);

    // A swing (only the end moves) keeps pattern entry 0's phase.
    for (int frame = 0; frame < 4; ++frame) DrawBusyCellDashed(cell, canvas.Map(), canvas.Stride());
    EXPECT_EQ(cell.flags & CELL_BUSY, 0u);
    cell.SetPendingEnd(1, 6);
    ASSERT_EQ(cell.BeginCellTransitions(), 0b10);
    ASSERT_EQ(cell.slots[1].pendingStart, kNoPort);
    canvas.Clear();
    EXPECT_EQ(DrawBusyCellDashed(cell, canvas.Map(), canvas.Stride()), 0b10);
    expected.Clear();
    StampDashed(expected.Map(), expected.Stride(), g_dashPatterns[0], false);
    EXPECT_TRUE(canvas == expected);
}

TEST_F(CellDrawing, DashedRestingCellUsesEachShapesPatternAndKeepsTheBusyState) {
    OneCellDashBrush();
    TrackCell& cell = RestingTrack(0, 5);
    cell.AddTrack(2, 3);
    cell.BeginCellTransitions();
    // Only the resting straight track is drawn, with the straight shape's pattern.
    Canvas canvas(kCellSize, 8);
    EXPECT_EQ(DrawRestingCellDashed(cell, canvas.Map(), canvas.Stride()), 0b01);
    EXPECT_NE(cell.flags & CELL_BUSY, 0u);
    EXPECT_EQ(cell.slots[1].counter, 3);
    Canvas expected(kCellSize, 8);
    PlaceShape(SHAPE_STRAIGHT, PATH_OUT, 0);
    StampDashed(expected.Map(), expected.Stride(), g_dashPatterns[SHAPE_STRAIGHT], false);
    EXPECT_TRUE(canvas == expected);
}

TEST_F(CellDrawing, SoftBusyCellBendsEachSlotByItsOwnSwingScale) {
    FlatSoftBrush();
    SetSwingTable(SwingTableChoice::Soft);
    // Two identical cells whose straight tracks swing toward an S-curve, one
    // with a small and one with a large swing scale.
    const SwingVector scales[2] = {MakeSwingVector(1, 1), MakeSwingVector(-9, 9)};
    Canvas canvases[2] = {Canvas(kCellSize, 40), Canvas(kCellSize, 40)};
    for (int k = 0; k < 2; ++k) {
        InitGrid(kGridCount);
        TrackCell& cell = RestingTrack(0, 5);
        RestingTrack(1, 4);
        cell.SetPendingEnd(0, 4);
        cell.SetPendingEnd(1, 0);
        ASSERT_EQ(cell.BeginCellTransitions(), 0b11);
        SetSlotSwingScale(kInnerCell, 0, scales[k]);
        SetSlotSwingScale(kInnerCell, 1, MakeSwingVector(2, 3));
        // The first frame is the old shape; the second one swings.
        EXPECT_EQ(DrawBusyCellSoft(cell, canvases[k].Map(), canvases[k].Stride(), kInnerCell), 0b11);
        canvases[k].Clear();
        EXPECT_EQ(DrawBusyCellSoft(cell, canvases[k].Map(), canvases[k].Stride(), kInnerCell), 0b11);
        // The last slot drawn leaves its scale in the table.
        EXPECT_EQ(g_swingTable[0], MakeSwingVector(2, 3));
    }
    EXPECT_FALSE(canvases[0] == canvases[1]);
}

TEST_F(CellDrawing, SoftRestingCellDrawsTheRestingSlots) {
    FlatSoftBrush();
    TrackCell& cell = RestingTrack(0, 5);
    RestingTrack(6, 3);
    cell.AddTrack(2, 1);
    cell.BeginCellTransitions();
    Canvas canvas(kCellSize, 8);
    EXPECT_EQ(DrawRestingCellSoft(cell, canvas.Map(), canvas.Stride()), 0b011);
    EXPECT_NE(cell.flags & CELL_BUSY, 0u);
    EXPECT_EQ(cell.slots[2].counter, 3);
    // Both straight tracks are there; where they cross the brush's 100 shows.
    EXPECT_EQ(canvas.Map()[14 * canvas.Stride() + 7], 100u);
    EXPECT_EQ(canvas.Map()[13 * canvas.Stride() + 3], 100u);
}

// Rewires a grid like the track drawings' movers and draws every busy cell
// each frame with `drawBusy`, and every tenth step every cell with
// `drawResting`, all into one canvas (relative to the cell). Returns the
// number of cell frames drawn.
int DrawRandomNetwork(int count, int steps, unsigned seed, Canvas& canvas, const DrawOperation& drawBusy,
                      const DrawOperation& drawResting) {
    std::mt19937 random(seed);
    const auto draw = [&](int bound) { return static_cast<int>(random() % bound); };
    InitGrid(count);
    TrackCell* out[kMaxChangedCells] = {};
    g_transitionLength = 6;
    g_cells[count + 1].SeedLoop(out, count, 2);
    int frames = 0;
    for (int step = 0; step < steps; ++step) {
        for (int index = 0; index < count * count; ++index) {
            TrackCell& cell = g_cells[index];
            if ((cell.flags & CELL_BUSY) != 0) {
                drawBusy(cell, canvas.Map(), canvas.Stride());
                ++frames;
            }
            if (step % 10 == 0 && drawResting) drawResting(cell, canvas.Map(), canvas.Stride());
        }
        g_transitionLength = 6 + draw(12);
        const std::uint32_t mask = draw(2) == 0 ? CELL_OPEN : CELL_FULL;
        TrackCell* cell = FindCell(mask, count, draw(count), draw(count), draw(2), draw(2));
        if (cell == nullptr) continue;
        const std::uint32_t rules = static_cast<std::uint32_t>(draw(8));
        if ((cell->flags & CELL_FULL) != 0) {
            cell->RerouteCell(out, count, draw(8), draw(32), rules);
        } else {
            cell->BranchTrack(out, count, draw(4), draw(8), rules);
        }
    }
    return frames;
}

class RandomNetworkDrawing : public CellDrawing {};

TEST_F(RandomNetworkDrawing, DiscTracksOfDrawing3CellsStayWithinTheBrushReach) {
    // Drawing 3's cells are 39 to 63 pixels. Every track it draws, resting or
    // in any transition, stays within the disc brush's reach of its cell:
    // from 4 before the cell to 5 after it.
    for (int d : {39, 63}) {
        BuildShapes(d);
        SetSideShapes(0);
        Canvas canvas(d, 24);
        const int frames = DrawRandomNetwork(10, 250, 3, canvas, DrawCellTracks, nullptr);
        EXPECT_GT(frames, 3000);
        const std::array<int, 4> extent = canvas.Extent();
        EXPECT_GE(extent[0], -4) << d;
        EXPECT_GE(extent[1], -4) << d;
        EXPECT_LE(extent[2], d - 1 + 5) << d;
        EXPECT_LE(extent[3], d - 1 + 5) << d;
    }
}

TEST_F(RandomNetworkDrawing, DashedAndSoftCellsOfTheLargestPicture) {
    // Drawings 4 and 5 at 612 x 612: cells of 201 pixels in a 4 by 4 grid,
    // brushes of their full size; the canvas is heap memory and the work
    // memory has its sentinels, so a stamp or path out of bounds shows.
    constexpr int kLargestCell = 201;
    BuildShapes(kLargestCell);
    BrushRecord dashed;
    dashed.rowLength = 31;
    dashed.dashedSide = 29;
    dashed.offset = 15;
    dashed.softSide = 30;
    dashed.imageRows = 31;
    for (int v = 0; v < kDashVariants; ++v) {
        WriteBrushRecord(g_trackBlocks[v], dashed);
        for (int row = 0; row < 31; ++row)
            for (int column = 0; column < 31; ++column) *BrushImageCell(g_trackBlocks[v], row, column) = 41;
    }
    SetupDashPatterns();
    SetSideShapes(1);
    Canvas dashCanvas(kLargestCell, 48);
    EXPECT_GT(DrawRandomNetwork(4, 150, 7, dashCanvas, DrawBusyCellDashed, DrawRestingCellDashed), 200);
    EXPECT_FALSE(dashCanvas.Blank());

    // The soft brush with drawing 5's swing: scales of up to 14/48 of the cell.
    BrushRecord soft;
    soft.rowLength = 9;
    soft.dashedSide = 7;
    soft.offset = 5;
    soft.softSide = 8;
    soft.imageRows = 9;
    WriteBrushRecord(g_trackBlocks[0], soft);
    for (int row = 0; row < 10; ++row)
        for (int column = 0; column < 9; ++column) *BrushImageCell(g_trackBlocks[0], row, column) = 90;
    SetSwingTable(SwingTableChoice::Soft);
    for (int k = 0; k < kSlotSwingScales; ++k) {
        g_slotSwingScale[k] = MakeSwingVector(kLargestCell * (7 + k % 8) / 48, -kLargestCell * (7 + k / 8) / 48);
    }
    SetSideShapes(-1);
    Canvas softCanvas(kLargestCell, 160);
    const DrawOperation busySoft = [](TrackCell& cell, Cell* map, int stride) {
        return DrawBusyCellSoft(cell, map, stride, CellIndex(cell));
    };
    EXPECT_GT(DrawRandomNetwork(4, 150, 9, softCanvas, busySoft, DrawRestingCellSoft), 200);
    EXPECT_FALSE(softCanvas.Blank());
}

}  // namespace
}  // namespace kelvo
