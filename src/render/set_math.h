#pragma once

// The arithmetic of the set renderer: complex numbers as pairs of doubles with
// the operations the iteration needs, and the exponentiation step z -> z^p.
// The conversion of doubles to integers is in core/integer_conversion.h.
//
// Sections: 1. Complex numbers  2. Exponentiation step
//
// Everything here is pure and inline: the iteration calls it tens of millions
// of times per frame. The build uses -ffp-contract=off, so every expression is
// evaluated as written, without fused multiply-adds.

#include <cmath>
#include <cstdint>
#include <limits>

#include "core/integer_conversion.h"

namespace kelvo {

// ---------------------------------------------------------------------------
// 1. Complex numbers
// ---------------------------------------------------------------------------

struct Complex {
    double re = 0.0;
    double im = 0.0;
};

inline Complex Add(Complex a, Complex b) { return {a.re + b.re, a.im + b.im}; }
inline Complex Subtract(Complex a, Complex b) { return {a.re - b.re, a.im - b.im}; }
inline Complex Scale(Complex a, double factor) { return {a.re * factor, a.im * factor}; }

// (a + ib)(c + id) = (ac - bd) + i(ad + bc), written out with no special cases.
inline Complex Multiply(Complex a, Complex b) {
    return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}

// Division by Smith's method: the divisor's larger part is divided out first,
// so that no intermediate square overflows. A zero divisor, or one with a NaN
// part, gives NaN in both parts; the iteration counts that as an escape.
inline Complex Divide(Complex dividend, Complex divisor) {
    const double c = divisor.re;
    const double d = divisor.im;
    if (std::isnan(c) || std::isnan(d) || (c == 0.0 && d == 0.0)) {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        return {nan, nan};
    }
    const double a = dividend.re;
    const double b = dividend.im;
    if (std::fabs(c) >= std::fabs(d)) {
        const double ratio = d / c;
        const double denominator = c + d * ratio;
        return {(a + b * ratio) / denominator, (b - a * ratio) / denominator};
    }
    const double ratio = c / d;
    const double denominator = c * ratio + d;
    return {(a * ratio + b) / denominator, (b * ratio - a) / denominator};
}

// |z| as a scaled hypotenuse: both parts are divided by the larger one, so the
// squares neither overflow for huge parts nor vanish for tiny ones. An infinite
// part gives infinity even when the other part is NaN.
inline double Modulus(Complex z) {
    const double x = std::fabs(z.re);
    const double y = std::fabs(z.im);
    if (std::isinf(x) || std::isinf(y)) return std::numeric_limits<double>::infinity();
    if (std::isnan(x) || std::isnan(y)) return std::numeric_limits<double>::quiet_NaN();
    const double larger = x >= y ? x : y;
    const double smaller = x >= y ? y : x;
    if (larger == 0.0) return 0.0;
    const double ratio = smaller / larger;
    return larger * std::sqrt(1.0 + ratio * ratio);
}

// The principal logarithm (ln |z|, arg z); ln |0| is -infinity.
inline Complex Log(Complex z) { return {std::log(Modulus(z)), std::atan2(z.im, z.re)}; }

// exp(a + ib) = (e^a cos b, e^a sin b).
inline Complex Exp(Complex z) {
    const double magnitude = std::exp(z.re);
    return {magnitude * std::cos(z.im), magnitude * std::sin(z.im)};
}

// ---------------------------------------------------------------------------
// 2. Exponentiation step
// ---------------------------------------------------------------------------

// z^p for the current frame: p = intExponent when it is nonzero, otherwise the
// real exponent t. Real iterates use the C library's pow, which gives +infinity
// for pow(0, negative) and NaN for a negative base with a non-whole exponent;
// the renderer relies on both. Other iterates use square-and-multiply for an
// integer exponent and exp(t log z) for a real one.
inline Complex ExponentStep(Complex z, std::int32_t intExponent, double t) {
    if (intExponent != 0) {
        if (z.im == 0.0) return {std::pow(z.re, static_cast<double>(intExponent)), 0.0};
        Complex result{1.0, 0.0};
        Complex base = z;
        // In 64 bits, so that the magnitude of the most negative exponent fits.
        std::int64_t remaining = intExponent < 0 ? -static_cast<std::int64_t>(intExponent)
                                                 : static_cast<std::int64_t>(intExponent);
        for (;;) {
            if ((remaining & 1) != 0) result = Multiply(result, base);
            remaining >>= 1;
            if (remaining == 0) break;
            base = Multiply(base, base);
        }
        if (intExponent < 0) result = Divide(Complex{1.0, 0.0}, result);
        return result;
    }
    if (z.im == 0.0) return {std::pow(z.re, t), 0.0};
    const Complex logarithm = Log(z);
    return Exp(Complex{t * logarithm.re, t * logarithm.im});
}

}  // namespace kelvo
