// Whole plain frames and orbit-tracks frames of the set view at the largest
// picture (612 x 612), with their rows (or a tracks row's orbits) computed by
// the calling thread alone and by it together with one helper of the row
// pool, so that one run shows what the second core gives.
// Both are measured in real time (a frame's wall-clock time), since CPU time
// would add up both threads; the CPU column is that of the whole process.

#include <benchmark/benchmark.h>

#include <immintrin.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <thread>

#include "benchmark_support.h"
#include "render/orbit_tracks.h"
#include "render/set_kernel.h"

namespace kelvo {
namespace {

// The kernel path range(0) (0 the scalar reference loop, 1 baseline SSE2,
// 2 AVX2, 3 AVX-512F) for one benchmark, named in its label; the processor's
// own path comes back when the benchmark ends. A path the processor lacks
// skips the benchmark.
class KernelPathOfBenchmark {
public:
    explicit KernelPathOfBenchmark(benchmark::State& state) : m_saved(CurrentKernelPath()) {
        const auto path = static_cast<KernelPath>(state.range(0));
        m_usable = SetKernelPath(path);
        if (m_usable) {
            state.SetLabel(KernelPathLabel(path));
        } else {
            state.SkipWithError("this processor cannot run the kernel path");
        }
    }
    KernelPathOfBenchmark(const KernelPathOfBenchmark&) = delete;
    KernelPathOfBenchmark& operator=(const KernelPathOfBenchmark&) = delete;
    ~KernelPathOfBenchmark() { SetKernelPath(m_saved); }
    bool Usable() const { return m_usable; }

private:
    KernelPath m_saved;
    bool m_usable = false;
};

// One frame of set drawing range(0) at exponent range(1) / 10, its rows
// computed by range(2) threads.
void PlainFrame612ByRowWorkers(benchmark::State& state) {
    MeasureSetFrame(state, static_cast<std::uint32_t>(state.range(0)), state.range(1),
                    static_cast<int>(state.range(2)));
}
BENCHMARK(PlainFrame612ByRowWorkers)
    ->ArgNames({"drawing", "exponent_x10", "row_workers"})
    ->ArgsProduct({{0, 2}, {25, 30, -20}, {1, 2}})
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

// One frame of the orbit tracks of set drawing range(1) (3 to 5, all options
// at their defaults) at exponent range(2) / 10 on kernel path range(0) (2 AVX2,
// 3 AVX-512F; a path the processor lacks is skipped), the orbits
// computed by range(3) threads; the plotting stays on the calling thread. With a whole
// exponent the orbits are computed one parameter at a time on the calling
// thread, so 2 workers gain nothing there.
// On a machine shared with other work the wall-clock time says little about
// what the second core gives, so the counter render_thread_ms adds the calling
// thread's own CPU time per frame: with the orbits on a helper it is the part
// of the frame that stays in order on the render thread, the least a frame can
// take on an idle machine.
double ThreadCpuMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

void TracksFrame612ByRowWorkers(benchmark::State& state) {
    const KernelPathOfBenchmark path(state);
    if (!path.Usable()) return;
    DialogState& dialog = BenchmarkDialog();
    dialog.m_mode = static_cast<std::uint32_t>(state.range(1)) |
                    KindOfDrawing(static_cast<std::uint32_t>(state.range(1)));
    dialog.m_number = 1;
    const double exponent = static_cast<double>(state.range(2)) / 10;
    SetRowWorkers(static_cast<int>(state.range(3)));
    double threadMilliseconds = 0;
    double byRenderThread = 0;
    double takenOver = 0;
    for (auto _ : state) {
        const double before = ThreadCpuMilliseconds();
        benchmark::DoNotOptimize(DrawSetFrame(dialog, 0, exponent, FramePacing::Unpaced));
        threadMilliseconds += ThreadCpuMilliseconds() - before;
        const TrackBatchCounts counts = LastTrackBatchCounts();
        byRenderThread += static_cast<double>(counts.byRenderThread);
        takenOver += static_cast<double>(counts.takenOver);
        benchmark::DoNotOptimize(g_pixels[kLargestSide * kLargestSide / 2]);
    }
    SetRowWorkers(kRowWorkersAutomatic);
    const auto perFrame = [&state](double total) {
        return benchmark::Counter(total / static_cast<double>(state.iterations()));
    };
    state.counters["render_thread_ms"] = perFrame(threadMilliseconds);
    // Batches of the rows the render thread computed itself, and those it
    // computed again because a helper held them too long.
    state.counters["own_batches"] = perFrame(byRenderThread);
    state.counters["taken_over"] = perFrame(takenOver);
}
BENCHMARK(TracksFrame612ByRowWorkers)
    ->ArgNames({"path", "drawing", "exponent_x10", "row_workers"})
    ->ArgsProduct({{2, 3}, {3, 4, 5}, {25, 30}, {1, 2}})
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

// The same frames on a chosen kernel path, range(0), so that a processor with
// AVX-512 also measures the AVX2 path that most processors take.
void PlainFrame612ByPath(benchmark::State& state) {
    const KernelPathOfBenchmark path(state);
    if (!path.Usable()) return;
    MeasureSetFrame(state, static_cast<std::uint32_t>(state.range(1)), state.range(2),
                    static_cast<int>(state.range(3)));
}
BENCHMARK(PlainFrame612ByPath)
    ->ArgNames({"path", "drawing", "exponent_x10", "row_workers"})
    ->ArgsProduct({{0, 1, 2, 3}, {0}, {25, 30, 20, -20}, {1, 2}})
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

// The reference for whole exponents: the obvious vector loop, written
// without the renderer. Four parameters of a row side by side in AVX2, z = z^3
// + c by squaring and multiplying, up to 32 steps or until all four have
// escaped, on the 612 x 612 grid of drawing 0, coloured as ReferenceFrame612
// colours; the rows are shared by the calling thread and one more, which
// waits for each frame on a spinning counter, so that no thread start or
// wake-up is counted. Processors without AVX2 skip it.
struct CubeGrid {
    double x0;
    double y0;
    double step;
};

__attribute__((target("avx2"))) void CubeRows(const CubeGrid& grid, int firstRow, int rowStep) {
    const __m256d four = _mm256_set1_pd(4.0);
    const __m256d laneOffsets = _mm256_set_pd(3.0, 2.0, 1.0, 0.0);
    for (int row = firstRow; row < kLargestSide; row += rowStep) {
        const __m256d ci = _mm256_set1_pd(grid.y0 - static_cast<double>(row) * grid.step);
        std::uint32_t* pixels = g_pixels + row * kLargestSide;
        for (int column = 0; column < kLargestSide; column += 4) {
            const __m256d columns = _mm256_add_pd(_mm256_set1_pd(column), laneOffsets);
            const __m256d cr =
                _mm256_add_pd(_mm256_set1_pd(grid.x0), _mm256_mul_pd(columns, _mm256_set1_pd(grid.step)));
            __m256d zr = _mm256_setzero_pd();
            __m256d zi = _mm256_setzero_pd();
            int escaped = 0;  // bit i: lane i has escaped
            for (int s = 0; s < kPlainIterations && escaped != 0xF; ++s) {
                const __m256d squareRe = _mm256_sub_pd(_mm256_mul_pd(zr, zr), _mm256_mul_pd(zi, zi));
                const __m256d squareIm = _mm256_add_pd(_mm256_mul_pd(zr, zi), _mm256_mul_pd(zi, zr));
                const __m256d cubeRe =
                    _mm256_sub_pd(_mm256_mul_pd(squareRe, zr), _mm256_mul_pd(squareIm, zi));
                const __m256d cubeIm =
                    _mm256_add_pd(_mm256_mul_pd(squareRe, zi), _mm256_mul_pd(squareIm, zr));
                zr = _mm256_add_pd(cubeRe, cr);
                zi = _mm256_add_pd(cubeIm, ci);
                const __m256d norm = _mm256_add_pd(_mm256_mul_pd(zr, zr), _mm256_mul_pd(zi, zi));
                escaped |= _mm256_movemask_pd(_mm256_cmp_pd(norm, four, _CMP_NLT_UQ));
            }
            const int lanes = std::min(4, kLargestSide - column);
            for (int i = 0; i < lanes; ++i) pixels[column + i] = (escaped >> i) & 1 ? 0xFFFFC0u : 0u;
        }
    }
}

void WholeExponentReference612(benchmark::State& state) {
    if (!__builtin_cpu_supports("avx2")) {
        state.SkipWithError("this processor has no AVX2");
        return;
    }
    BenchmarkDialog();
    const double scale = PictureScale(kLargestSide, kLargestSide);
    const double span = 4 * scale;
    const CubeGrid grid{-2.05 * scale,
                        static_cast<double>((kLargestSide + 1) >> 1) * span / kLargestSide,
                        span / kLargestSide};
    const int threads = static_cast<int>(state.range(0));
    std::atomic<int> frame{0};
    std::atomic<int> done{0};
    std::atomic<bool> quit{false};
    std::thread other;
    if (threads == 2) {
        other = std::thread([&] {
            int seen = 0;
            for (;;) {
                while (frame.load(std::memory_order_acquire) == seen) {
                    if (quit.load(std::memory_order_relaxed)) return;
                    __builtin_ia32_pause();
                }
                ++seen;
                CubeRows(grid, 1, 2);
                done.fetch_add(1, std::memory_order_release);
            }
        });
    }
    int frames = 0;
    for (auto _ : state) {
        if (threads == 2) frame.fetch_add(1, std::memory_order_release);
        CubeRows(grid, 0, threads);
        ++frames;
        if (threads == 2) {
            while (done.load(std::memory_order_acquire) != frames) __builtin_ia32_pause();
        }
        benchmark::DoNotOptimize(g_pixels[kLargestSide * kLargestSide / 2]);
    }
    quit.store(true);
    if (other.joinable()) other.join();
    state.SetItemsProcessed(state.iterations() * kLargestSide * kLargestSide);
}
BENCHMARK(WholeExponentReference612)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(2)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvo
