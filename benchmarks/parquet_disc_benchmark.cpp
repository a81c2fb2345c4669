// Cost of parquet drawing 0 (quarter-disc tiles) on the largest picture:
// a start builds the eight tiles and paints the whole frame; a step swaps one
// interior cell's tile.

#include <benchmark/benchmark.h>

#include "benchmark_support.h"

namespace kelvo {
namespace {

constexpr int kDiscDrawing = 0;

void BM_DiscParquetStart(benchmark::State& state) {
    MeasureParquetDrawing(state, kDiscDrawing, ParquetWork::Start);
}
BENCHMARK(BM_DiscParquetStart);

void BM_DiscParquetStep(benchmark::State& state) {
    MeasureParquetDrawing(state, kDiscDrawing, ParquetWork::Step);
}
BENCHMARK(BM_DiscParquetStep);

}  // namespace
}  // namespace kelvo
