// Cost of parquet drawing 3 (growing loops) on the largest picture: a start
// paints the background and builds the track shapes and the grid; a step
// redraws the animating cells and lets the movers rewire (measured over a run
// of steps, so the grid grows and fills while it is measured); the largest
// fast-forward is one step that also switches the instant rule; a repaint is
// the step after a change of the colour option, which draws every cell.

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "benchmark_support.h"
#include "core/mode.h"
#include "core/random_sequence.h"
#include "parquet/loop_parquet.h"
#include "tracks/track_memory.h"

namespace kelvo {
namespace {

constexpr int kLoopDrawing = 3;

void MeasureLoopDrawing(benchmark::State& state, ParquetWork work) {
    if (SetUpTrackWorkMemory() != 0) {
        state.SkipWithError("no memory");
        return;
    }
    MeasureParquetDrawing(state, kLoopDrawing, work);
}

void BM_LoopDrawingStart(benchmark::State& state) { MeasureLoopDrawing(state, ParquetWork::Start); }
BENCHMARK(BM_LoopDrawingStart);

void BM_LoopDrawingStep(benchmark::State& state) { MeasureLoopDrawing(state, ParquetWork::Step); }
BENCHMARK(BM_LoopDrawingStep);

void BM_LoopDrawingLargestFastForward(benchmark::State& state) {
    MeasureLoopDrawing(state, ParquetWork::LargestFastForward);
}
BENCHMARK(BM_LoopDrawingLargestFastForward);

// The heaviest step: all 100 cells of the 612 x 612 grid drawn and composed.
void BM_LoopDrawingColourRepaint(benchmark::State& state) {
    DialogState dialog;
    if (SetUpTrackWorkMemory() != 0 || !PrepareLargestPicture(dialog)) {
        state.SkipWithError("no memory");
        return;
    }
    dialog.m_number = 16;
    SeedRandom(1);
    StartLoopParquet(dialog);
    // Grow the loops for a while first, so that most cells carry tracks.
    for (int step = 0; step < 2000; ++step) StepLoopParquet(dialog, 1);
    for (auto _ : state) {
        dialog.ToggleModeBits(MODE_OPT_RADIO);
        benchmark::DoNotOptimize(StepLoopParquet(dialog, 1));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_LoopDrawingColourRepaint);

}  // namespace
}  // namespace kelvo
