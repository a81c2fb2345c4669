// The choice of the kernel path and the calls into the per-processor kernels.
// This unit is built for the baseline processor; it only enters a kernel
// built for a newer one after asking the processor whether it has the
// instructions.

#include "render/set_kernel.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstddef>

#include "render/orbit_tracks.h"
#include "render/set_kernel_paths.h"

namespace kelvo {

// The baseline kernel: 2 lanes of SSE2 on x86-64, 2 lanes of 128-bit
// WebAssembly vectors in the browser build, which has no wider path.
#if defined(__wasm__)
namespace kernel_baseline = kernel_wasm;
#define KELVO_WIDE_KERNELS 0
#else
namespace kernel_baseline = kernel_sse2;
#define KELVO_WIDE_KERNELS 1
#endif

double KernelRealPower(double base, double exponent) { return std::pow(base, exponent); }

namespace {

// Times the AVX-512 path's logarithm in 8 lanes against two halves of 4 lanes
// over squared moduli like those of the iteration, and returns whether the
// halves are used. On some processors the library's 8-lane logarithm takes
// tens of nanoseconds a lane instead of under one, with values read from
// memory, depending on where the program was loaded
// (render/set_kernel_avx512.cpp); both forms give the same bits, so the
// choice changes only the speed. The halves are taken unless the 8 lanes are
// clearly faster, so that a noisy start-up errs towards the form that never
// stalls. Runs once, on the first use of the AVX-512 path, and takes well
// under a millisecond.
bool ChooseAvx512LogInHalves() {
#if !KELVO_WIDE_KERNELS
    return false;
#else
    constexpr int kSamples = 1024;
    static double values[kSamples];
    static double logs[kSamples];
    double value = 0.3;
    for (double& sample : values) {
        // A spread of values between about 0.05 and 8, no two alike.
        value = value * 1.618033988749895 + 0.05;
        if (value > 8.0) value -= 7.9;
        sample = value;
    }
    using Clock = std::chrono::steady_clock;
    const auto fastest = [](bool halves) {
        auto best = Clock::duration::max();
        for (int round = 0; round < 5; ++round) {
            const auto started = Clock::now();
            kernel_avx512::LogSample(halves, values, kSamples, logs);
            best = std::min(best, Clock::now() - started);
        }
        return best;
    };
    const auto eightLanes = fastest(false);
    const auto halves = fastest(true);
    const bool inHalves = eightLanes * 4 > halves * 3;
    kernel_avx512::SetLogInHalves(inHalves);
    return inHalves;
#endif
}

// The choice above, made once when the AVX-512 path is first wanted, or the
// choice of a test.
std::atomic<int>& Avx512LogChoice() {
    static std::atomic<int> choice{-1};  // -1: not made yet, 0: 8 lanes, 1: halves
    return choice;
}

void ChooseAvx512LogOnce() {
    static const bool chosen = [] {
        if (Avx512LogChoice().load() < 0) {
            Avx512LogChoice().store(ChooseAvx512LogInHalves() ? 1 : 0);
        }
        return true;
    }();
    (void)chosen;
}

std::atomic<KernelPath>& PathInUse() {
    static std::atomic<KernelPath> path{[] {
        const KernelPath fastest = FastestKernelPath();
        if (fastest == KernelPath::Avx512) ChooseAvx512LogOnce();
        return fastest;
    }()};
    return path;
}

using StreamFunction = void (*)(StreamRecord&);
using StepFunction = void (*)(StepRecord&);

StreamFunction StreamFunctionOf(KernelPath path) {
    switch (path) {
#if KELVO_WIDE_KERNELS
        case KernelPath::Avx512:
            return kernel_avx512::IterateStream;
        case KernelPath::Avx2:
            return kernel_avx2::IterateStream;
#endif
        default:
            return kernel_baseline::IterateStream;
    }
}

// A batch is long enough that the lanes stay busy to its end most of the
// time, and short enough that a request is still seen within a few
// microseconds.
constexpr int kBatchParameters = kMaxKernelBatch;

StepFunction StepFunctionOf(KernelPath path) {
    switch (path) {
#if KELVO_WIDE_KERNELS
        case KernelPath::Avx512:
            return kernel_avx512::StepLanes;
        case KernelPath::Avx2:
            return kernel_avx2::StepLanes;
#endif
        default:
            return kernel_baseline::StepLanes;
    }
}

}  // namespace

bool KernelPathSupported(KernelPath path) {
    switch (path) {
        case KernelPath::Reference:
        case KernelPath::Baseline:
            return true;
#if KELVO_WIDE_KERNELS
        case KernelPath::Avx2:
            // The library's AVX2 functions use fused multiply-adds inside.
            return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
        case KernelPath::Avx512:
            // It takes the logarithm in AVX2 halves on some processors.
            return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx2") &&
                   __builtin_cpu_supports("fma");
#else
        case KernelPath::Avx2:
        case KernelPath::Avx512:
            return false;
#endif
    }
    return false;
}

KernelPath FastestKernelPath() {
    for (const KernelPath path : {KernelPath::Avx512, KernelPath::Avx2}) {
        if (KernelPathSupported(path)) return path;
    }
    return KernelPath::Baseline;
}

KernelPath CurrentKernelPath() { return PathInUse().load(std::memory_order_relaxed); }

bool Avx512LogInHalves() {
    if (!KernelPathSupported(KernelPath::Avx512)) return false;
    ChooseAvx512LogOnce();
    return Avx512LogChoice().load() == 1;
}

void SetAvx512LogInHalves(bool halves) {
    if (!KernelPathSupported(KernelPath::Avx512)) return;
    ChooseAvx512LogOnce();
    Avx512LogChoice().store(halves ? 1 : 0);
#if KELVO_WIDE_KERNELS
    kernel_avx512::SetLogInHalves(halves);
#endif
}

bool SetKernelPath(KernelPath path) {
    if (!KernelPathSupported(path)) return false;
    if (path == KernelPath::Avx512) ChooseAvx512LogOnce();
    PathInUse().store(path, std::memory_order_relaxed);
    return true;
}

int KernelLaneCount(KernelPath path) {
    switch (path) {
        case KernelPath::Baseline:
            return 2;
        case KernelPath::Avx2:
            return 4;
        case KernelPath::Avx512:
            return 8;
        case KernelPath::Reference:
            break;
    }
    return 1;
}

const char* KernelPathName(KernelPath path) {
    switch (path) {
        case KernelPath::Baseline:
            return "baseline";
        case KernelPath::Avx2:
            return "avx2";
        case KernelPath::Avx512:
            return "avx512";
        case KernelPath::Reference:
            break;
    }
    return "reference";
}

int KernelBatchSize(KernelPath path) {
    return path == KernelPath::Reference ? 1 : kBatchParameters;
}

void IterateParameters(KernelPath path, const Complex* parameters, int count,
                       const KernelStep& step, Escape* escapes, Complex* orbits) {
    const bool recordable = orbits == nullptr || step.limit <= kMaxRecordedIterations;
    if (path == KernelPath::Reference || !recordable) {
        // One parameter at a time through the scalar loop.
        for (int k = 0; k < count; ++k) {
            Complex* orbit = orbits != nullptr ? orbits + static_cast<std::ptrdiff_t>(k) * step.limit
                                               : nullptr;
            escapes[k] = IterateParameter(parameters[k], step.limit, step.intExponent,
                                          step.exponent, [orbit](std::int32_t s, Complex z) {
                                              if (orbit != nullptr) orbit[s - 1] = z;
                                          });
        }
        return;
    }
    const StreamFunction stream = StreamFunctionOf(path);
    double parameterRe[kBatchParameters];
    double parameterIm[kBatchParameters];
    std::int32_t iterations[kBatchParameters];
    double previousNorm[kBatchParameters];
    double norm[kBatchParameters];
    double lastRe[kBatchParameters];
    double lastIm[kBatchParameters];
    // Filled only up to each parameter's escape iteration, and read no further.
    double orbitRe[kBatchParameters * kMaxRecordedIterations];
    double orbitIm[kBatchParameters * kMaxRecordedIterations];
    const bool record = orbits != nullptr;
    for (int first = 0; first < count; first += kBatchParameters) {
        StreamRecord batch{std::min(kBatchParameters, count - first),
                           step.limit,
                           step.intExponent,
                           step.exponent,
                           parameterRe,
                           parameterIm,
                           iterations,
                           previousNorm,
                           norm,
                           lastRe,
                           lastIm,
                           record ? orbitRe : nullptr,
                           record ? orbitIm : nullptr,
                           step.limit};
        for (int i = 0; i < batch.count; ++i) {
            parameterRe[i] = parameters[first + i].re;
            parameterIm[i] = parameters[first + i].im;
        }
        stream(batch);
        for (int i = 0; i < batch.count; ++i) {
            Escape& escape = escapes[first + i];
            escape.iterations = iterations[i];
            escape.previousNorm = previousNorm[i];
            escape.norm = norm[i];
            escape.last = Complex{lastRe[i], lastIm[i]};
            if (!record) continue;
            Complex* orbit = orbits + static_cast<std::ptrdiff_t>(first + i) * step.limit;
            const double* re = orbitRe + static_cast<std::ptrdiff_t>(i) * step.limit;
            const double* im = orbitIm + static_cast<std::ptrdiff_t>(i) * step.limit;
            for (std::int32_t s = 0; s < escape.iterations; ++s) orbit[s] = Complex{re[s], im[s]};
        }
    }
}

int PlainBatchSize(KernelPath path) {
    return path == KernelPath::Reference ? 1 : kMaxPlainBatch;
}

void IterateParameterArrays(KernelPath path, const double* parameterRe, const double* parameterIm,
                            int count, const KernelStep& step, const EscapeArrays& escapes) {
    if (path == KernelPath::Reference) {
        for (int k = 0; k < count; ++k) {
            const Escape escape =
                IterateParameter(Complex{parameterRe[k], parameterIm[k]}, step.limit,
                                 step.intExponent, step.exponent, [](std::int32_t, Complex) {});
            escapes.iterations[k] = escape.iterations;
            escapes.previousNorm[k] = escape.previousNorm;
            escapes.norm[k] = escape.norm;
            escapes.lastRe[k] = escape.last.re;
            escapes.lastIm[k] = escape.last.im;
        }
        return;
    }
    StreamRecord stream{count,
                        step.limit,
                        step.intExponent,
                        step.exponent,
                        parameterRe,
                        parameterIm,
                        escapes.iterations,
                        escapes.previousNorm,
                        escapes.norm,
                        escapes.lastRe,
                        escapes.lastIm,
                        nullptr,
                        nullptr,
                        0};
    StreamFunctionOf(path)(stream);
}

void StepPoints(KernelPath path, const Complex* points, const Complex* parameters, int count,
                const KernelStep& step, Complex* images) {
    if (path == KernelPath::Reference) {
        for (int i = 0; i < count; ++i) {
            images[i] = Add(ExponentStep(points[i], step.intExponent, step.exponent), parameters[i]);
        }
        return;
    }
    const StepFunction stepLanes = StepFunctionOf(path);
    const int lanes = KernelLaneCount(path);
    StepRecord record;
    record.intExponent = step.intExponent;
    record.exponent = step.exponent;
    for (int first = 0; first < count; first += lanes) {
        record.count = std::min(lanes, count - first);
        for (int i = 0; i < record.count; ++i) {
            record.pointRe[i] = points[first + i].re;
            record.pointIm[i] = points[first + i].im;
            record.parameterRe[i] = parameters[first + i].re;
            record.parameterIm[i] = parameters[first + i].im;
        }
        stepLanes(record);
        for (int i = 0; i < record.count; ++i) {
            images[first + i] = Complex{record.imageRe[i], record.imageIm[i]};
        }
    }
}

void FadePixels(KernelPath path, std::uint32_t* pixels, std::int32_t count) {
    switch (path) {
#if KELVO_WIDE_KERNELS
        case KernelPath::Avx512:
            kernel_avx512::FadePixels(pixels, count);
            return;
        case KernelPath::Avx2:
            kernel_avx2::FadePixels(pixels, count);
            return;
#else
        case KernelPath::Avx512:
        case KernelPath::Avx2:
            break;
#endif
        case KernelPath::Baseline:
            kernel_baseline::FadePixels(pixels, count);
            return;
        case KernelPath::Reference:
            break;
    }
    for (std::int32_t i = 0; i < count; ++i) pixels[i] = FadeTrackPixel(pixels[i]);
}

}  // namespace kelvo
