// Times plain set frames as the page draws them: drawing 1 at 612 x 612 and
// the exponent 2.5, on the baseline kernel path (SSE2 natively, 128-bit
// WebAssembly vectors in the browser build), with the rows on one core and
// on two. The same source is built natively and for the browser, so
// scripts/web-benchmark prints the two side by side. Wall-clock medians: on a
// busy machine the figures say as much as the machine lets them.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "core/dialog_state.h"
#include "core/mode.h"
#include "core/render_link.h"
#include "render/row_pool.h"
#include "render/set_kernel.h"
#include "render/set_renderer.h"

namespace {

constexpr int kSide = 612;
constexpr double kExponent = 2.5;
constexpr int kFrames = 9;

double MedianFrameMs(kelvo::DialogState& dialog, int rowWorkers) {
    kelvo::SetRowWorkers(rowWorkers);
    (void)kelvo::DrawSetFrame(dialog, 0, kExponent, kelvo::FramePacing::Unpaced);  // warm-up
    std::vector<double> times;
    for (int frame = 0; frame < kFrames; ++frame) {
        const auto start = std::chrono::steady_clock::now();
        (void)kelvo::DrawSetFrame(dialog, 0, kExponent, kelvo::FramePacing::Unpaced);
        const auto end = std::chrono::steady_clock::now();
        times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    kelvo::SetRowWorkers(kelvo::kRowWorkersAutomatic);
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace

int main() {
    using namespace kelvo;
    DialogState dialog;
    if (dialog.ReserveFrameBuffer(kSide * kSide) != 0) return 1;
    dialog.ResizePicture(kSide, kSide);
    ResetRenderLink();
    g_request = 0;
    dialog.m_mode = 0;  // set view, drawing 1, no options
    dialog.m_number = 1;
    if (!SetKernelPath(KernelPath::Baseline)) return 1;
#if defined(__EMSCRIPTEN__)
    const char* platform = "wasm (SIMD128)";
#else
    const char* platform = "native (SSE2)";
#endif
    for (const int workers : {1, 2}) {
        std::printf("%-15s set frame 612, p = 2.5, %d row worker%s: %7.2f ms\n", platform, workers,
                    workers == 1 ? " " : "s", MedianFrameMs(dialog, workers));
    }
    return 0;
}
