// The drawings at pictures beyond the window's scale-1 largest: a set frame
// (drawing 1, p = 2.5, one core, the fastest kernel path) and one step of each
// parquet drawing, at 1224 (the largest picture at scale 2) and 2160 (the
// largest the engine draws). A parquet step must stay well inside its frame
// interval: 25 ms at the normal clock (drawing 1 steps every 8 intervals,
// drawings 5 and 6 every second one).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>

#include "core/dialog_state.h"
#include "core/mode.h"
#include "core/picture_sides.h"
#include "core/random_sequence.h"
#include "core/render_link.h"
#include "render/drawing_table.h"
#include "render/row_pool.h"
#include "render/set_renderer.h"
#include "tracks/track_memory.h"

namespace kelvo {
namespace {

// A dialog with a picture of `side` pixels and memory for it; false when
// the memory is refused.
bool PreparePicture(DialogState& dialog, int side) {
    if (SetUpTrackWorkMemory(kLargestPictureSide) != 0) return false;
    if (dialog.ReserveFrameBuffer(side * side) != 0) return false;
    dialog.ResizePicture(side, side);
    return dialog.m_width == side;
}

// One step of parquet drawing range(1) at side range(0), after a start and
// the first step (which seeds the track drawings).
void LargeParquetStep(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    const int index = static_cast<int>(state.range(1));
    DialogState dialog;
    dialog.m_mode = MODE_PARQUET | static_cast<std::uint32_t>(index) |
                    KindOfDrawing(static_cast<std::uint32_t>(index));
    dialog.m_number = index >= 3 ? 4 : 100;
    if (!PreparePicture(dialog, side)) {
        state.SkipWithError("no memory");
        return;
    }
    const ParquetDrawing& drawing = ParquetDrawingAt(index);
    SeedRandom(1);
    drawing.start(dialog);
    drawing.step(dialog, 0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(drawing.step(dialog, 1));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(LargeParquetStep)
    ->ArgNames({"side", "drawing"})
    ->ArgsProduct({{1224, kLargestPictureSide}, {0, 1, 2, 3, 4, 5}})
    ->Unit(benchmark::kMillisecond);

// One whole frame of set drawing 1 at p = 2.5 and side range(0), on the
// calling thread.
void LargeSetFrame(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    DialogState dialog;
    if (!PreparePicture(dialog, side)) {
        state.SkipWithError("no memory");
        return;
    }
    ResetRenderLink();
    g_request = 0;
    dialog.m_number = 1;
    SetRowWorkers(1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(DrawSetFrame(dialog, 0, 2.5, FramePacing::Unpaced));
        benchmark::ClobberMemory();
    }
    SetRowWorkers(kRowWorkersAutomatic);
    state.SetItemsProcessed(state.iterations() * side * side);
}
BENCHMARK(LargeSetFrame)
    ->ArgName("side")
    ->Arg(1224)
    ->Arg(kLargestPictureSide)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvo
