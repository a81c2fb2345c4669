// The escape iteration in 2 lanes of WebAssembly's 128-bit vectors, the one
// kernel of the browser build (built with -msimd128; every browser that runs
// threaded WebAssembly has it). exp, log, atan2 and sine and cosine are the
// vector functions of render/lane_math.inc, within a few ulps of the C
// library's (as the x86 paths' vector library is); the square root is the
// vector instruction.

#include <wasm_simd128.h>

#include <cstdint>

#include "render/set_kernel_paths.h"

namespace kelvo {
namespace {

using LaneVec = double __attribute__((vector_size(16)));
constexpr int kLaneCount = 2;
inline __attribute__((always_inline)) LaneVec LaneSqrt(LaneVec value) {
    return (LaneVec)wasm_f64x2_sqrt((v128_t)value);
}

#include "render/lane_math.inc"

struct Lanes {
    using Vec = LaneVec;
    static constexpr int kCount = kLaneCount;
    static Vec Exp(Vec value) { return VectorExp(value); }
    static Vec Log(Vec value) { return VectorLog(value); }
    static Vec Atan2(Vec y, Vec x) { return VectorAtan2(y, x); }
    static Vec Sqrt(Vec value) { return LaneSqrt(value); }
    template <typename Mask>
    static unsigned Bits(Mask mask) {
        return static_cast<unsigned>(wasm_i64x2_bitmask((v128_t)mask));
    }
    static void SinCos(Vec angle, Vec& sine, Vec& cosine) { VectorSinCos(angle, sine, cosine); }
    static void Leave() {}
};

#include "render/set_kernel_body.inc"

}  // namespace

#define KELVO_KERNEL_NAMESPACE kernel_wasm
#include "render/set_kernel_entries.inc"

}  // namespace kelvo
