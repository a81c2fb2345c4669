// The escape iteration in 2 lanes of SSE2, which every x86-64 processor has:
// the path that always runs. Built with the project's baseline flags.

#include <sleef.h>

#include <cstdint>

#include "render/set_kernel_paths.h"

namespace kelvo {
namespace {

struct Lanes {
    using Vec = __m128d;
    static constexpr int kCount = 2;
    static Vec Exp(Vec value) { return Sleef_expd2_u10sse2(value); }
    static Vec Log(Vec value) { return Sleef_logd2_u35sse2(value); }
    static Vec Atan2(Vec y, Vec x) { return Sleef_atan2d2_u35sse2(y, x); }
    static Vec Sqrt(Vec value) { return _mm_sqrt_pd(value); }
    template <typename Mask>
    static unsigned Bits(Mask mask) {
        return static_cast<unsigned>(_mm_movemask_pd(reinterpret_cast<Vec>(mask)));
    }
    static void SinCos(Vec angle, Vec& sine, Vec& cosine) {
        const Sleef___m128d_2 both = Sleef_sincosd2_u35sse2(angle);
        sine = both.x;
        cosine = both.y;
    }
    // Nothing to clear: the unit uses only the 128-bit registers.
    static void Leave() {}
};

#include "render/set_kernel_body.inc"

}  // namespace

#define KELVO_KERNEL_NAMESPACE kernel_sse2
#include "render/set_kernel_entries.inc"

}  // namespace kelvo
