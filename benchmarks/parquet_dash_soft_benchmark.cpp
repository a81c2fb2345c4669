// Cost of parquet drawings 4 (dashed tracks) and 5 (soft tracks) on the
// largest picture: a start builds the brushes, shapes and grid and composes
// the first picture; a step recomposes the whole picture (every cell's
// tracks into the intensity canvas, then the colours) and lets the movers
// rewire, measured over a run of steps so that the network grows while it is
// measured; the largest fast-forward is one such step that also switches the
// instant rule. The drawing is the first argument, the colour option (1 =
// alternate: rings of the other look, or the bubbles) the second.

#include <benchmark/benchmark.h>

#include "benchmark_support.h"
#include "core/mode.h"
#include "tracks/track_memory.h"

namespace kelvo {
namespace {

constexpr int kDashDrawing = 4;
constexpr int kSoftDrawing = 5;

void MeasureTrackDrawing(benchmark::State& state, ParquetWork work) {
    if (SetUpTrackWorkMemory() != 0) {
        state.SkipWithError("no memory");
        return;
    }
    MeasureParquetDrawing(state, static_cast<int>(state.range(0)), work,
                          state.range(1) != 0 ? MODE_OPT_RADIO : 0);
}

void BothDrawingsAndColours(benchmark::internal::Benchmark* benchmark) {
    benchmark->ArgsProduct({{kDashDrawing, kSoftDrawing}, {0, 1}});
}

void BM_TrackDrawingStart(benchmark::State& state) {
    MeasureTrackDrawing(state, ParquetWork::Start);
}
BENCHMARK(BM_TrackDrawingStart)->Apply(BothDrawingsAndColours);

void BM_TrackDrawingStep(benchmark::State& state) { MeasureTrackDrawing(state, ParquetWork::Step); }
BENCHMARK(BM_TrackDrawingStep)->Apply(BothDrawingsAndColours);

void BM_TrackDrawingLargestFastForward(benchmark::State& state) {
    MeasureTrackDrawing(state, ParquetWork::LargestFastForward);
}
BENCHMARK(BM_TrackDrawingLargestFastForward)->Apply(BothDrawingsAndColours);

}  // namespace
}  // namespace kelvo
