// Whole frames of the set view at the largest picture (612 x 612), beside a
// plain reference that computes the same grid with std::complex and std::pow,
// so that one run shows the renderer's speed as a ratio to the obvious code.

#include <benchmark/benchmark.h>

#include <complex>
#include <cstdint>
#include <cstdlib>

#include "benchmark_support.h"
#include "core/mode.h"
#include "core/render_link.h"
#include "render/orbit_tracks.h"
#include "render/set_renderer.h"

namespace kelvo {
namespace {

constexpr int kSide = kLargestSide;

// One frame of set drawing range(0) at exponent range(1) / 10.
void SetFrame612(benchmark::State& state) {
    MeasureSetFrame(state, static_cast<std::uint32_t>(state.range(0)), state.range(1));
}
BENCHMARK(SetFrame612)
    ->ArgNames({"drawing", "exponent_x10"})
    ->Args({0, 30})
    ->Args({0, 25})
    ->Args({2, 30})
    ->Args({2, 25})
    ->Unit(benchmark::kMillisecond);

// One frame of the orbit tracks of drawing range(0) at exponent range(1) / 10,
// with the passes over changed pixels (range(2) = 0) or, as the reference,
// over the whole picture at every row (range(2) = 1).
void TracksFrame612(benchmark::State& state) {
    g_trackPassScope =
        state.range(2) != 0 ? TrackPassScope::WholePicture : TrackPassScope::ChangedPixels;
    MeasureSetFrame(state, static_cast<std::uint32_t>(state.range(0)), state.range(1));
    g_trackPassScope = TrackPassScope::ChangedPixels;
}
BENCHMARK(TracksFrame612)
    ->ArgNames({"drawing", "exponent_x10", "whole_picture"})
    ->ArgsProduct({{3, 4, 5}, {30, 25}, {0, 1}})
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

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
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvo
