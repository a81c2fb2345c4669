#pragma once

// The entry points of the per-processor kernels (render/set_kernel_*.cpp) and
// the one scalar helper they call back into. Only render/set_kernel.cpp calls
// the entry points, after checking that the processor has the instructions.
//
// The records here are plain data with no constructors or member initialisers:
// the per-processor units must not create any inline function that baseline
// code shares, or the linker could keep their copy, built for a newer
// processor, for everyone.

#include <cstdint>

namespace kelvo {

inline constexpr int kKernelLaneSlots = 8;

// Input and output of a stream of parameters; the arrays hold `count` entries.
struct StreamRecord {
    std::int32_t count;
    std::int32_t limit;
    std::int32_t intExponent;
    double exponent;
    const double* parameterRe;
    const double* parameterIm;
    std::int32_t* iterations;
    double* previousNorm;
    double* norm;
    double* lastRe;
    double* lastIm;
    // Optional (null: not recorded): iterate s of parameter k at
    // [k * orbitStride + s - 1]; orbitStride is at least the limit.
    double* orbitRe;
    double* orbitIm;
    std::int32_t orbitStride;
};

// Input and output of StepPoints for one group of lanes.
struct StepRecord {
    std::int32_t count;
    std::int32_t intExponent;
    double exponent;
    double pointRe[kKernelLaneSlots], pointIm[kKernelLaneSlots];
    double parameterRe[kKernelLaneSlots], parameterIm[kKernelLaneSlots];
    double imageRe[kKernelLaneSlots], imageIm[kKernelLaneSlots];
};

// The C library's pow, compiled for the baseline processor: the kernels use it
// for real iterates, exactly as ExponentStep does.
double KernelRealPower(double base, double exponent);

namespace kernel_sse2 {
void IterateStream(StreamRecord& stream);
void StepLanes(StepRecord& points);
void FadePixels(std::uint32_t* pixels, std::int32_t count);
}  // namespace kernel_sse2
namespace kernel_avx2 {
void IterateStream(StreamRecord& stream);
void StepLanes(StepRecord& points);
void FadePixels(std::uint32_t* pixels, std::int32_t count);
}  // namespace kernel_avx2
namespace kernel_avx512 {
void IterateStream(StreamRecord& stream);
void StepLanes(StepRecord& points);
void FadePixels(std::uint32_t* pixels, std::int32_t count);
// The logarithm in two halves of 4 lanes from now on, or in 8 lanes.
void SetLogInHalves(bool halves);
// logs[i] = log(values[i]) for whole vectors of the count, in 8 lanes or in
// halves: the start-up timing's sample.
void LogSample(bool halves, const double* values, std::int32_t count, double* logs);
}  // namespace kernel_avx512
// The browser build's kernel (render/set_kernel_wasm.cpp), its only path.
namespace kernel_wasm {
void IterateStream(StreamRecord& stream);
void StepLanes(StepRecord& points);
void FadePixels(std::uint32_t* pixels, std::int32_t count);
}  // namespace kernel_wasm

}  // namespace kelvo
