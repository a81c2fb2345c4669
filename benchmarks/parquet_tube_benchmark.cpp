// Cost of parquet drawings 1 (turning tube tiles) and 2 (crossfading tube
// tiles) on the largest picture: a start builds the tiles and paints the whole
// frame; a step shows one frame of a turn or change (one tile copy, in drawing
// 2 mostly a crossfade first); the largest fast-forward shows 199 units of
// frames in one call.

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "core/dialog_state.h"
#include "parquet/work_memory.h"
#include "render/drawing_table.h"

namespace kelvo {
namespace {

constexpr int kLargestSide = 612;
constexpr int kTubeDrawing = 1;
constexpr int kFadeDrawing = 2;
// The largest count the render loop multiplies the fast-forward unit by.
constexpr int kLargestAdvance = 199;

// Prepares the work memory and a 612 x 612 picture; false when memory is refused.
bool PrepareLargestPicture(DialogState& dialog) {
    if (SetUpParquetWorkMemory() != 0) return false;
    if (dialog.ReserveFrameBuffer(kLargestSide * kLargestSide) != 0) return false;
    dialog.m_width = dialog.m_height = kLargestSide;
    return true;
}

void BM_TubeDrawingStart(benchmark::State& state) {
    DialogState dialog;
    if (!PrepareLargestPicture(dialog)) {
        state.SkipWithError("no memory");
        return;
    }
    const ParquetDrawing& drawing = ParquetDrawingAt(static_cast<int>(state.range(0)));
    std::srand(1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(drawing.start(dialog));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_TubeDrawingStart)->Arg(kTubeDrawing)->Arg(kFadeDrawing);

void BM_TubeDrawingStep(benchmark::State& state) {
    DialogState dialog;
    if (!PrepareLargestPicture(dialog)) {
        state.SkipWithError("no memory");
        return;
    }
    const ParquetDrawing& drawing = ParquetDrawingAt(static_cast<int>(state.range(0)));
    std::srand(1);
    drawing.start(dialog);
    for (auto _ : state) {
        benchmark::DoNotOptimize(drawing.step(dialog, 1));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_TubeDrawingStep)->Arg(kTubeDrawing)->Arg(kFadeDrawing);

void BM_TubeDrawingLargestFastForward(benchmark::State& state) {
    DialogState dialog;
    if (!PrepareLargestPicture(dialog)) {
        state.SkipWithError("no memory");
        return;
    }
    const ParquetDrawing& drawing = ParquetDrawingAt(static_cast<int>(state.range(0)));
    std::srand(1);
    drawing.start(dialog);
    const std::int32_t frames = kLargestAdvance * drawing.fastForwardUnit();
    for (auto _ : state) {
        benchmark::DoNotOptimize(drawing.step(dialog, frames));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_TubeDrawingLargestFastForward)->Arg(kTubeDrawing)->Arg(kFadeDrawing);

}  // namespace
}  // namespace kelvo
