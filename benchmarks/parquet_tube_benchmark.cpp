// Cost of parquet drawings 1 (turning tube tiles) and 2 (crossfading tube
// tiles) on the largest picture: a start builds the tiles and paints the whole
// frame; a step shows one frame of a turn or change (one tile copy, in drawing
// 2 mostly a crossfade first); the largest fast-forward shows 199 units of
// frames in one call. The drawing is the benchmark's argument.

#include <benchmark/benchmark.h>

#include "benchmark_support.h"

namespace kelvo {
namespace {

constexpr int kTubeDrawing = 1;
constexpr int kFadeDrawing = 2;

int DrawingArgument(const benchmark::State& state) { return static_cast<int>(state.range(0)); }

void BM_TubeDrawingStart(benchmark::State& state) {
    MeasureParquetDrawing(state, DrawingArgument(state), ParquetWork::Start);
}
BENCHMARK(BM_TubeDrawingStart)->Arg(kTubeDrawing)->Arg(kFadeDrawing);

void BM_TubeDrawingStep(benchmark::State& state) {
    MeasureParquetDrawing(state, DrawingArgument(state), ParquetWork::Step);
}
BENCHMARK(BM_TubeDrawingStep)->Arg(kTubeDrawing)->Arg(kFadeDrawing);

void BM_TubeDrawingLargestFastForward(benchmark::State& state) {
    MeasureParquetDrawing(state, DrawingArgument(state), ParquetWork::LargestFastForward);
}
BENCHMARK(BM_TubeDrawingLargestFastForward)->Arg(kTubeDrawing)->Arg(kFadeDrawing);

}  // namespace
}  // namespace kelvo
