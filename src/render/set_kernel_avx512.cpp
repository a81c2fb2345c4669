// The escape iteration in 8 lanes of AVX-512F. Built with -mavx512f (see
// render/CMakeLists.txt); called only on processors that have AVX-512F.

#include <sleef.h>

#include <cstdint>

#include "render/set_kernel_paths.h"

namespace kelvo {
namespace {

// Whether the logarithm is taken in two halves of 4 lanes (set once from the
// baseline unit's start-up timing, render/set_kernel.cpp). On some processors
// the library's 8-lane logarithm is slower than the two halves by tens of
// times; both give the same bits. Read and written with the compiler's
// builtins: this unit must not instantiate std::atomic's inline members.
bool g_logInHalves = false;

struct Lanes {
    using Vec = __m512d;
    static constexpr int kCount = 8;
    static Vec Exp(Vec value) { return Sleef_expd8_u10avx512f(value); }
    static Vec Log(Vec value) {
        if (__atomic_load_n(&g_logInHalves, __ATOMIC_RELAXED)) return LogInHalves(value);
        return Sleef_logd8_u35avx512f(value);
    }
    static Vec LogInHalves(Vec value) {
        // Through memory: GCC 12 warns about the halves' insert and extract
        // intrinsics as about the plain square root below, and a log costs far
        // more than the stores and loads.
        double lanes[8];
        _mm512_storeu_pd(lanes, value);
        _mm256_storeu_pd(lanes, Sleef_logd4_u35avx2(_mm256_loadu_pd(lanes)));
        _mm256_storeu_pd(lanes + 4, Sleef_logd4_u35avx2(_mm256_loadu_pd(lanes + 4)));
        return _mm512_loadu_pd(lanes);
    }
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

namespace kernel_avx512 {

void SetLogInHalves(bool halves) { __atomic_store_n(&g_logInHalves, halves, __ATOMIC_RELAXED); }

void LogSample(bool halves, const double* values, std::int32_t count, double* logs) {
    for (std::int32_t i = 0; i + Lanes::kCount <= count; i += Lanes::kCount) {
        const __m512d value = _mm512_loadu_pd(values + i);
        _mm512_storeu_pd(logs + i,
                         halves ? Lanes::LogInHalves(value) : Sleef_logd8_u35avx512f(value));
    }
    Lanes::Leave();
}

}  // namespace kernel_avx512

}  // namespace kelvo
