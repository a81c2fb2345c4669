#pragma once

// The vectorised escape iteration of the set drawings: several parameters of
// a row iterated side by side in the lanes of a vector of doubles, with the
// same results as IterateParameter and ExponentStep (render/set_math.h,
// render/set_renderer.h) for every lane.
//
// Rules for callers:
// - One path serves the whole process; it is chosen once from the processor
//   and may be changed by tests and benchmarks with SetKernelPath (an atomic,
//   so a render thread may read it while a test thread waits).
// - Whole-number exponents give results equal bit for bit to the scalar code:
//   square-and-multiply with the same operation order, and the C library's pow
//   for real iterates. With a real exponent the lanes use vector exp, log,
//   atan2 and sincos, which may differ from the C library's in the last bit.
// - No function here keeps state between calls, so two threads may iterate
//   different parameters at the same time.

#include <cstdint>

#include "render/set_math.h"
#include "render/set_renderer.h"

namespace kelvo {

// Reference: today's scalar loop, one parameter at a time. Baseline: 2 lanes
// of SSE2, which every x86-64 processor has. Avx2: 4 lanes. Avx512: 8 lanes.
enum class KernelPath { Reference, Baseline, Avx2, Avx512 };

// The largest KernelBatchSize.
inline constexpr int kMaxKernelBatch = 64;
// Iterates a recorded orbit may hold; the tracks drawings need at most 48.
inline constexpr int kMaxRecordedIterations = 64;

// Whether this processor can run `path`.
bool KernelPathSupported(KernelPath path);
// The widest path this processor supports.
KernelPath FastestKernelPath();
// The path in use; FastestKernelPath() until SetKernelPath changes it.
KernelPath CurrentKernelPath();
// Uses `path` from now on; returns false, and changes nothing, when the
// processor cannot run it.
bool SetKernelPath(KernelPath path);
// Whether the AVX-512 path takes its logarithms in two halves of 4 lanes
// instead of 8 lanes at once: chosen by a timing when the path is first used,
// since on some processors the 8-lane logarithm stalls. Both give the same
// bits. False where the processor lacks the path.
bool Avx512LogInHalves();
// Overrides that choice (tests and benchmarks); ignored without the path.
void SetAvx512LogInHalves(bool halves);
// Lanes of the path: 1, 2, 4 or 8.
int KernelLaneCount(KernelPath path);
// "reference", "baseline", "avx2" or "avx512".
const char* KernelPathName(KernelPath path);

// The fixed values of an iteration: limit u, integer exponent (0: the real
// exponent is used) and real exponent t.
struct KernelStep {
    std::int32_t limit;
    std::int32_t intExponent;
    double exponent;
};

// Iterates any number of parameters as IterateParameter does each: the lanes
// take the parameters in turn, a lane taking the next one as soon as its own is
// done. On the reference path, one parameter after the other. With
// `orbits` (room for count * step.limit iterates), iterate s of parameter k is
// recorded at orbits[k * step.limit + s - 1] for s up to its escape iteration;
// the limit must then be at most kMaxRecordedIterations.
void IterateParameters(KernelPath path, const Complex* parameters, int count,
                       const KernelStep& step, Escape* escapes, Complex* orbits = nullptr);

// Parameters a tracks row hands to IterateParameters at once before it peeks
// at the request word again (1 on the reference path).
int KernelBatchSize(KernelPath path);

// The results of IterateParameterArrays, one array per value of Escape, each
// with room for the count of parameters.
struct EscapeArrays {
    std::int32_t* iterations;
    double* previousNorm;
    double* norm;
    double* lastRe;
    double* lastIm;
};

// The largest PlainBatchSize.
inline constexpr int kMaxPlainBatch = 256;

// Iterates parameters (parameterRe[k], parameterIm[k]) as IterateParameters
// does, with the results in arrays: the plain rows' form, which neither packs
// nor unpacks a record per parameter.
void IterateParameterArrays(KernelPath path, const double* parameterRe, const double* parameterIm,
                            int count, const KernelStep& step, const EscapeArrays& escapes);

// Parameters a plain row hands to IterateParameterArrays at once before it
// peeks at the request word again (1 on the reference path).
int PlainBatchSize(KernelPath path);

// images[i] = ExponentStep(points[i]) + parameters[i] for any `count`.
void StepPoints(KernelPath path, const Complex* points, const Complex* parameters, int count,
                const KernelStep& step, Complex* images);

// Drawing 5's fade, FadeTrackPixel (render/orbit_tracks.h), of `count` pixels
// in place; every path gives the same pixels.
void FadePixels(KernelPath path, std::uint32_t* pixels, std::int32_t count);

}  // namespace kelvo
