// Cost of the track library's geometry and brushes at the sizes of the
// largest picture (612 x 612): building the shape table for the largest cell
// (201 pixels, drawings 4 and 5), one morph and one swing path through it,
// and stamping a full cell (four resting tracks) with each brush: the disc
// brush at drawing 3's largest cell (63 pixels), the dashed and the soft
// brush at 201 pixels with the brush sizes of drawings 4 and 5.

#include <benchmark/benchmark.h>

#include <utility>
#include <vector>

#include "raster/work_memory.h"
#include "tracks/cell_drawing.h"
#include "tracks/track_brushes.h"
#include "tracks/track_geometry.h"
#include "tracks/track_memory.h"
#include "tracks/track_network.h"
#include "tracks/track_paths.h"

namespace kelvo {
namespace {

constexpr int kLargestCell = 201;  // drawings 4 and 5 at 612 x 612
constexpr int kLargestDiscCell = 63;  // drawing 3's cap

bool PrepareShapes(benchmark::State& state, int cellSize) {
    if (SetUpTrackWorkMemory() != 0) {
        state.SkipWithError("no memory");
        return false;
    }
    SetTrackCellGeometry(cellSize);
    BuildTrackShapes();
    return true;
}

void BM_BuildTrackShapes(benchmark::State& state) {
    if (!PrepareShapes(state, kLargestCell)) return;
    for (auto _ : state) {
        BuildTrackShapes();
        benchmark::ClobberMemory();
    }
    state.counters["path room"] = g_trackShapes[PATH_OUT].Room();
}
BENCHMARK(BM_BuildTrackShapes);

// Halfway from a wide arc at port 0 to an S-curve that starts at port 5.
void BM_MorphTrack(benchmark::State& state) {
    if (!PrepareShapes(state, kLargestCell)) return;
    for (auto _ : state) {
        MorphTrack(SHAPE_WIDE_ARC, SHAPE_S_CURVE, 0, 5, 5, 10);
        benchmark::ClobberMemory();
    }
    state.counters["points"] = g_trackShapes[PATH_OUT].Count();
}
BENCHMARK(BM_MorphTrack);

// A third of the way from the straight track to a wide arc at port 2, with
// drawing 5's table and a large swing scale.
void BM_SwingTrack(benchmark::State& state) {
    if (!PrepareShapes(state, kLargestCell)) return;
    SetSwingTable(SwingTableChoice::Soft);
    SetSwingScale(MakeSwingVector(kLargestCell * 14 / 48, kLargestCell * 10 / 48));
    for (auto _ : state) {
        SwingTrack(SHAPE_WIDE_ARC, SHAPE_STRAIGHT, 2, 3, 10);
        benchmark::ClobberMemory();
    }
    state.counters["points"] = g_trackShapes[PATH_OUT].Count();
    SetSwingScale(0);
    SetSwingTable(SwingTableChoice::LoopAndDash);
}
BENCHMARK(BM_SwingTrack);

// --- Stamping a full cell ---------------------------------------------------------

// A cell with four resting tracks of different shapes: a U-turn, an
// S-curve, a track to the far side's nearer port and a wide arc.
TrackCell& FullCell() {
    InitGrid(4);
    TrackCell& cell = g_cells[5];
    for (const auto& [a, b] : {std::pair{0, 1}, std::pair{2, 6}, std::pair{3, 5}, std::pair{4, 7}}) {
        cell.FindFreeSlot();
        cell.OccupySlot(a, b);
    }
    return cell;
}

// An intensity canvas for one cell with room for every brush around it.
struct CellCanvas {
    explicit CellCanvas(int cellSize) : side(cellSize + 2 * kMargin), cells(side * side, 0) {}
    Cell* Map() { return cells.data() + kMargin * side + kMargin; }
    static constexpr int kMargin = 32;
    int side;
    std::vector<Cell> cells;
};

// The brush records of drawings 4 (blocks 0-3) and 5 (block 0 afterwards).
void WriteDashedBrushes() {
    BrushRecord record;
    record.rowLength = 31;
    record.dashedSide = 29;
    record.offset = 15;
    record.softSide = 30;
    record.imageRows = 31;
    for (int v = 0; v < kDashVariants; ++v) {
        WriteBrushRecord(g_trackBlocks[v], record);
        for (int row = 0; row < 31; ++row)
            for (int column = 0; column < 31; ++column)
                *BrushImageCell(g_trackBlocks[v], row, column) = static_cast<Cell>(41 + (row + column) % 2);
    }
    SetupDashPatterns();
}

void WriteSoftBrush() {
    BrushRecord record;
    record.rowLength = 9;
    record.dashedSide = 7;
    record.offset = 5;
    record.softSide = 8;
    record.imageRows = 9;
    WriteBrushRecord(g_trackBlocks[0], record);
    for (int row = 0; row < 10; ++row)
        for (int column = 0; column < 9; ++column)
            *BrushImageCell(g_trackBlocks[0], row, column) = static_cast<Cell>(10 * row + column);
}

template <class Draw>
void MeasureFullCell(benchmark::State& state, int cellSize, Draw draw) {
    CellCanvas canvas(cellSize);
    TrackCell& cell = FullCell();
    for (auto _ : state) {
        benchmark::DoNotOptimize(draw(cell, canvas.Map(), canvas.side));
        benchmark::ClobberMemory();
    }
}

void BM_StampFullCellDisc(benchmark::State& state) {
    if (!PrepareShapes(state, kLargestDiscCell)) return;
    MeasureFullCell(state, kLargestDiscCell, DrawCellTracks);
}
BENCHMARK(BM_StampFullCellDisc);

void BM_StampFullCellDashed(benchmark::State& state) {
    if (!PrepareShapes(state, kLargestCell)) return;
    WriteDashedBrushes();
    MeasureFullCell(state, kLargestCell, DrawRestingCellDashed);
}
BENCHMARK(BM_StampFullCellDashed);

void BM_StampFullCellSoft(benchmark::State& state) {
    if (!PrepareShapes(state, kLargestCell)) return;
    WriteSoftBrush();
    MeasureFullCell(state, kLargestCell, DrawRestingCellSoft);
}
BENCHMARK(BM_StampFullCellSoft);

}  // namespace
}  // namespace kelvo
