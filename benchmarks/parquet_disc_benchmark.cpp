// Cost of parquet drawing 0 (quarter-disc tiles) on the largest picture:
// a start builds the eight tiles and paints the whole frame; a step swaps one
// interior cell's tile.

#include <benchmark/benchmark.h>

#include <cstdlib>

#include "core/dialog_state.h"
#include "parquet/work_memory.h"
#include "render/drawing_table.h"

namespace kelvo {
namespace {

constexpr int kLargestSide = 612;

// Prepares the work memory and a 612 x 612 picture; false when memory is refused.
bool PrepareLargestPicture(DialogState& dialog) {
    if (SetUpParquetWorkMemory() != 0) return false;
    if (dialog.ReserveFrameBuffer(kLargestSide * kLargestSide) != 0) return false;
    dialog.m_width = dialog.m_height = kLargestSide;
    return true;
}

void BM_DiscParquetStart(benchmark::State& state) {
    DialogState dialog;
    if (!PrepareLargestPicture(dialog)) {
        state.SkipWithError("no memory");
        return;
    }
    const ParquetDrawing& drawing = ParquetDrawingAt(0);
    std::srand(1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(drawing.start(dialog));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DiscParquetStart);

void BM_DiscParquetStep(benchmark::State& state) {
    DialogState dialog;
    if (!PrepareLargestPicture(dialog)) {
        state.SkipWithError("no memory");
        return;
    }
    const ParquetDrawing& drawing = ParquetDrawingAt(0);
    std::srand(1);
    drawing.start(dialog);
    for (auto _ : state) {
        benchmark::DoNotOptimize(drawing.step(dialog, 1));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DiscParquetStep);

}  // namespace
}  // namespace kelvo
