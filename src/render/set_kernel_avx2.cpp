// The escape iteration in 4 lanes of AVX2. Built with -mavx2 (see
// render/CMakeLists.txt); called only on processors that have AVX2 and FMA,
// which the library's vector functions use.

#include <sleef.h>

#include <cstdint>

#include "render/set_kernel_paths.h"

namespace kelvo {
namespace {

struct Lanes {
    using Vec = __m256d;
    static constexpr int kCount = 4;
    static Vec Exp(Vec value) { return Sleef_expd4_u10avx2(value); }
    static Vec Log(Vec value) { return Sleef_logd4_u35avx2(value); }
    static Vec Atan2(Vec y, Vec x) { return Sleef_atan2d4_u35avx2(y, x); }
    static Vec Sqrt(Vec value) { return _mm256_sqrt_pd(value); }
    template <typename Mask>
    static unsigned Bits(Mask mask) {
        return static_cast<unsigned>(_mm256_movemask_pd(reinterpret_cast<Vec>(mask)));
    }
    static void SinCos(Vec angle, Vec& sine, Vec& cosine) {
        const Sleef___m256d_2 both = Sleef_sincosd4_u35avx2(angle);
        sine = both.x;
        cosine = both.y;
    }
    static void Leave() { _mm256_zeroupper(); }
};

#include "render/set_kernel_body.inc"

}  // namespace

#define KELVO_KERNEL_NAMESPACE kernel_avx2
#include "render/set_kernel_entries.inc"

}  // namespace kelvo
