#pragma once

// Set-up shared by the benchmarks: a dialog with a frame buffer for the
// largest picture (612 x 612), and the measuring loops of a parquet drawing
// and of whole set frames.
//
// Rules for users:
// - Benchmark sources only; nothing here starts the render thread.
// - Each parquet measurement uses a dialog of its own, so that no mode bits of
//   another benchmark reach the drawing.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/dialog_state.h"
#include "core/mode.h"
#include "core/random_sequence.h"
#include "core/render_link.h"
#include "raster/work_memory.h"
#include "render/drawing_table.h"
#include "render/row_pool.h"
#include "render/set_kernel.h"
#include "render/set_renderer.h"

namespace kelvo {

inline constexpr int kLargestSide = MAX_PICTURE;

// Reserves a frame buffer for the largest picture and sizes the picture to it;
// false when the memory is refused.
inline bool PrepareLargestPicture(DialogState& dialog) {
    if (dialog.ReserveFrameBuffer(kLargestSide * kLargestSide) != 0) return false;
    dialog.ResizePicture(kLargestSide, kLargestSide);
    return true;
}

// What one iteration of a parquet benchmark does.
enum class ParquetWork {
    Start,               // builds the tiles and paints the whole frame
    Step,                // one frame after a start
    LargestFastForward,  // the largest count of fast-forward units in one call
};

// The largest count the render loop multiplies the fast-forward unit by.
inline constexpr int kLargestAdvance = 199;

// Measures `work` of parquet drawing `index` on the largest picture, with the
// work memory set up, the mode word's option bits `options`, and NextRandom()
// seeded with 1 before the start.
inline void MeasureParquetDrawing(benchmark::State& state, int index, ParquetWork work,
                                  std::uint32_t options = 0) {
    DialogState dialog;
    dialog.m_mode = options;
    if (SetUpParquetWorkMemory() != 0 || !PrepareLargestPicture(dialog)) {
        state.SkipWithError("no memory");
        return;
    }
    const ParquetDrawing& drawing = ParquetDrawingAt(index);
    SeedRandom(1);
    if (work == ParquetWork::Start) {
        for (auto _ : state) {
            benchmark::DoNotOptimize(drawing.start(dialog));
            benchmark::ClobberMemory();
        }
        return;
    }
    drawing.start(dialog);
    const std::int32_t frames =
        work == ParquetWork::Step ? 1 : kLargestAdvance * drawing.fastForwardUnit();
    for (auto _ : state) {
        benchmark::DoNotOptimize(drawing.step(dialog, frames));
        benchmark::ClobberMemory();
    }
}

// The label of a benchmark on kernel path `path`: its name, and for the
// AVX-512 path how it takes logarithms on this processor.
inline std::string KernelPathLabel(KernelPath path) {
    std::string label = KernelPathName(path);
    if (path == KernelPath::Avx512 && Avx512LogInHalves()) label += " (log in AVX2 halves)";
    return label;
}

// One dialog with the largest picture for every set benchmark of this program.
inline DialogState& BenchmarkDialog() {
    static DialogState dialog;
    static const bool ready = [] {
        const bool prepared = PrepareLargestPicture(dialog);
        ResetRenderLink();
        g_request = 0;  // nothing pending: frames run to their end
        return prepared;
    }();
    if (!ready) std::abort();
    return dialog;
}

// Measures whole frames of set drawing `drawing` (all options at their
// defaults) at exponent `exponentTimesTen` / 10, without waits, with the rows
// of plain frames computed by `rowWorkers` threads (1: the calling thread
// alone). CPU time counts the calling thread only: measurements with several
// row workers must use real time.
inline void MeasureSetFrame(benchmark::State& state, std::uint32_t drawing,
                            std::int64_t exponentTimesTen, int rowWorkers = 1) {
    DialogState& dialog = BenchmarkDialog();
    const double exponent = static_cast<double>(exponentTimesTen) / 10;
    dialog.m_mode = drawing | KindOfDrawing(drawing);
    dialog.m_number = 1;
    SetRowWorkers(rowWorkers);
    for (auto _ : state) {
        const std::uint32_t request = DrawSetFrame(dialog, 0, exponent, FramePacing::Unpaced);
        benchmark::DoNotOptimize(request);
        benchmark::DoNotOptimize(g_pixels[kLargestSide * kLargestSide / 2]);
    }
    SetRowWorkers(kRowWorkersAutomatic);
    state.SetItemsProcessed(state.iterations() * kLargestSide * kLargestSide);
}

}  // namespace kelvo
