// Whole frames of the set view at the largest picture (612 x 612), beside a
// plain reference that computes the same grid with std::complex and std::pow,
// so that one run shows the renderer's speed as a ratio to the obvious code.
// Every frame benchmark here runs on one core and takes the kernel path as its
// first argument: 0 the scalar reference loop, 1 baseline (SSE2), 2 AVX2,
// 3 AVX-512F; a path the processor lacks is skipped.

#include <benchmark/benchmark.h>

#include <complex>
#include <cstdint>
#include <cstdlib>

#include "benchmark_support.h"
#include "core/mode.h"
#include "core/render_link.h"
#include "render/orbit_tracks.h"
#include "render/set_kernel.h"
#include "render/set_kernel_paths.h"
#include "render/set_renderer.h"

namespace kelvo {
namespace {

constexpr int kSide = kLargestSide;

// Measures whole frames as MeasureSetFrame does, on one core, with kernel path
// `path`.
void MeasureOnKernelPath(benchmark::State& state, std::int64_t path, std::uint32_t drawing,
                         std::int64_t exponentTimesTen) {
    const KernelPath kernelPath = static_cast<KernelPath>(path);
    const KernelPath saved = CurrentKernelPath();
    if (!SetKernelPath(kernelPath)) {
        state.SkipWithError("this processor cannot run the kernel path");
        return;
    }
    state.SetLabel(KernelPathLabel(kernelPath));
    MeasureSetFrame(state, drawing, exponentTimesTen, 1);
    SetKernelPath(saved);
}

// One frame of set drawing range(1) at exponent range(2) / 10 on kernel path
// range(0).
void SetFrame612(benchmark::State& state) {
    MeasureOnKernelPath(state, state.range(0), static_cast<std::uint32_t>(state.range(1)),
                        state.range(2));
}
BENCHMARK(SetFrame612)
    ->ArgNames({"path", "drawing", "exponent_x10"})
    ->ArgsProduct({{0, 1, 2, 3}, {0, 2}, {25, 30, -20}})
    ->Unit(benchmark::kMillisecond);

// One frame of the orbit tracks of drawing range(1) at exponent range(2) / 10
// on kernel path range(0), with the passes over changed pixels (range(3) = 0)
// or, as the reference, over the whole picture at every row (range(3) = 1).
void TracksFrame612(benchmark::State& state) {
    g_trackPassScope =
        state.range(3) != 0 ? TrackPassScope::WholePicture : TrackPassScope::ChangedPixels;
    MeasureOnKernelPath(state, state.range(0), static_cast<std::uint32_t>(state.range(1)),
                        state.range(2));
    g_trackPassScope = TrackPassScope::ChangedPixels;
}
// The scalar reference with both kinds of passes, and the kernel paths with
// the changed-pixel passes.
BENCHMARK(TracksFrame612)
    ->ArgNames({"path", "drawing", "exponent_x10", "whole_picture"})
    ->ArgsProduct({{0}, {3, 4, 5}, {25, 30, -20}, {0, 1}})
    ->ArgsProduct({{1, 2, 3}, {3, 4, 5}, {25, 30, -20}, {0}})
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

// The AVX-512 path's logarithm on 1024 values read from memory, in 8 lanes
// (range(0) = 0) or in two AVX2 halves (1); the time is that of all 1024. On some
// processors, and there depending on where the program was loaded, the
// library's 8-lane logarithm takes tens of nanoseconds a value instead of
// half of one; the kernel then uses the halves, which give the same bits
// (SetAvx512LogInHalves). Run the program a few times to see both cases.
void Avx512Logarithm(benchmark::State& state) {
    if (!KernelPathSupported(KernelPath::Avx512)) {
        state.SkipWithError("this processor has no AVX-512");
        return;
    }
    constexpr int kValues = 1024;
    static double values[kValues];
    static double logs[kValues];
    // A spread of squared moduli between 0.05 and 8, no two alike.
    for (int i = 0; i < kValues; ++i) {
        const double turn = i * 0.618033988749895;
        values[i] = 0.05 + 7.9 * (turn - static_cast<int>(turn));
    }
    const bool halves = state.range(0) != 0;
    for (auto _ : state) {
        kernel_avx512::LogSample(halves, values, kValues, logs);
        benchmark::DoNotOptimize(logs[kValues / 2]);
    }
    state.SetLabel(halves ? "two AVX2 halves" : "8 lanes");
    state.SetItemsProcessed(state.iterations() * kValues);
}
BENCHMARK(Avx512Logarithm)->ArgName("halves")->Arg(0)->Arg(1);

// The reference: the same 612 x 612 grid, 32 iterations and escape test, with
// z = std::pow(z, p) + c on std::complex<double>, colouring like drawing 0.
void ReferenceFrame612(benchmark::State& state) {
    BenchmarkDialog();
    const double exponent = static_cast<double>(state.range(0)) / 10;
    const double scale = PictureScale(kSide, kSide);
    const double span = 4 * scale;
    const double x0 = -2.05 * scale;
    const double y0 = static_cast<double>((kSide + 1) >> 1) * span / kSide;
    for (auto _ : state) {
        for (int row = 0; row < kSide; ++row) {
            const double y = y0 - static_cast<double>(row) * span / kSide;
            std::uint32_t* pixels = g_pixels + row * kSide;
            for (int column = 0; column < kSide; ++column) {
                const std::complex<double> c(x0 + static_cast<double>(column) * span / kSide, y);
                std::complex<double> z;
                int s = 0;
                while (s < kPlainIterations) {
                    ++s;
                    z = std::pow(z, exponent) + c;
                    if (!(std::norm(z) < 4.0)) break;
                }
                pixels[column] = s < kPlainIterations ? 0xFFFFC0u : 0u;
            }
        }
        benchmark::DoNotOptimize(g_pixels[kSide * kSide / 2]);
    }
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(ReferenceFrame612)
    ->ArgName("exponent_x10")
    ->Arg(30)
    ->Arg(25)
    ->Arg(20)
    ->Arg(-20)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvo
