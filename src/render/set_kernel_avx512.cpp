// The escape iteration in 8 lanes of AVX-512F. Built with -mavx512f (see
// render/CMakeLists.txt); called only on processors that have AVX-512F.

#include <sleef.h>

#include <cstdint>

#include "render/set_kernel_paths.h"

namespace kelvo {
namespace {

struct Lanes {
    using Vec = __m512d;
    static constexpr int kCount = 8;
    static Vec Exp(Vec value) { return Sleef_expd8_u10avx512f(value); }
    static Vec Log(Vec value) { return Sleef_logd8_u35avx512f(value); }
    static Vec Atan2(Vec y, Vec x) { return Sleef_atan2d8_u35avx512f(y, x); }
    // All eight lanes; the masked form, because GCC 12 warns that the plain
    // one's undefined pass-through vector may be used uninitialised.
    static Vec Sqrt(Vec value) { return _mm512_mask_sqrt_pd(value, 0xFF, value); }
    template <typename Mask>
    static unsigned Bits(Mask mask) {
        const __m512i lanes = reinterpret_cast<__m512i>(mask);
        return static_cast<unsigned>(_mm512_test_epi64_mask(lanes, lanes));
    }
    static void SinCos(Vec angle, Vec& sine, Vec& cosine) {
        const Sleef___m512d_2 both = Sleef_sincosd8_u35avx512f(angle);
        sine = both.x;
        cosine = both.y;
    }
    static void Leave() { _mm256_zeroupper(); }
};

#include "render/set_kernel_body.inc"

}  // namespace

#define KELVO_KERNEL_NAMESPACE kernel_avx512
#include "render/set_kernel_entries.inc"

}  // namespace kelvo
