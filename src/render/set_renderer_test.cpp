// The set renderer without a thread: its arithmetic, its grid, the choice of
// the integer exponent, and whole plain frames computed on the test thread.

#include "render/set_renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>
#include <numbers>

#include "core/mode.h"
#include "core/render_link.h"
#include "render/render_test_support.h"

namespace kelvo {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// --- Colour channels ---------------------------------

TEST(ColourChannelTest, TakesTheMagnitudeLimitedTo255) {
    // -7.9 becomes -7 through the integer conversion, and its magnitude 7 is kept; -300 becomes
    // 300, which is limited to 255.
    EXPECT_EQ(ColourChannel(-7.9), 7u);
    EXPECT_EQ(ColourChannel(191.5), 191u);
    EXPECT_EQ(ColourChannel(-300.0), 255u);
    EXPECT_EQ(ColourChannel(2147483648.0), 0u);  // the most negative 32-bit value
    // NaN and infinity go through the same integer conversion, and the channel must come out as 0
    // for both, as drawing 2 needs for an escape to infinity.
    EXPECT_EQ(ColourChannel(kNaN), 0u);
    EXPECT_EQ(ColourChannel(kInfinity), 0u);
}

// --- Complex arithmetic -----------------------------------------------------

TEST(ComplexTest, QuotientByZeroOrNaNIsNaN) {
    // -0.0 compares equal to 0.0, so the signed zero takes the NaN branch too; a NaN in either
    // part is enough.
    for (const Complex divisor :
         {Complex{0.0, 0.0}, Complex{-0.0, 0.0}, Complex{kNaN, 1.0}, Complex{1.0, kNaN}}) {
        const Complex q = Divide(Complex{1.0, 2.0}, divisor);
        EXPECT_TRUE(std::isnan(q.re));
        EXPECT_TRUE(std::isnan(q.im));
    }
}

TEST(ComplexTest, QuotientAvoidsOverflowAndMatchesTheExactValue) {
    // |3| < |4| takes the second branch: ratio 0.75, denominator 3 * 0.75 + 4 = 6.25, so re =
    // (0.75 + 2) / 6.25 = 0.44 and im = (2 * 0.75 - 1) / 6.25 = 0.08.
    const Complex q = Divide(Complex{1.0, 2.0}, Complex{3.0, 4.0});
    EXPECT_DOUBLE_EQ(q.re, 11.0 / 25.0);
    EXPECT_DOUBLE_EQ(q.im, 2.0 / 25.0);
    // Summing the divisor's squares here would overflow to infinity; the ratio 1 gives denominator
    // 2e300 and exactly 1 + 0i.
    const Complex one = Divide(Complex{1e300, 1e300}, Complex{1e300, 1e300});
    EXPECT_DOUBLE_EQ(one.re, 1.0);
    EXPECT_DOUBLE_EQ(one.im, 0.0);
    // Here ratio = 1e-3 / 1e300 and the denominator stays 1e300, so im = -1 / 1e300 without an
    // intermediate that underflows or overflows.
    const Complex tall = Divide(Complex{1.0, 0.0}, Complex{1e-3, 1e300});
    EXPECT_DOUBLE_EQ(tall.im, -1e-300);
}

TEST(ComplexTest, ModulusAndLogarithm) {
    // The larger part 4e300 is divided out: ratio 0.75, sqrt(1.5625) = 1.25, times 4e300 gives
    // 5e300; the tiny case would lose both squares to underflow.
    EXPECT_DOUBLE_EQ(Modulus(Complex{3e300, 4e300}), 5e300);
    EXPECT_DOUBLE_EQ(Modulus(Complex{-3e-300, 4e-300}), 5e-300);
    // The infinity test comes before the NaN test, so an infinite part wins.
    EXPECT_EQ(Modulus(Complex{kInfinity, kNaN}), kInfinity);
    EXPECT_EQ(Log(Complex{0.0, 0.0}).re, -kInfinity);
    // atan2(0, -1) is pi, the principal argument on the negative real axis.
    const Complex log = Log(Complex{-1.0, 0.0});
    EXPECT_DOUBLE_EQ(log.re, 0.0);
    EXPECT_DOUBLE_EQ(log.im, std::numbers::pi);
    const Complex e = Exp(Complex{1.0, std::numbers::pi / 2});
    // pi / 2 is rounded, so the cosine is only near 0, while the sine rounds to 1 and the real
    // part stays e.
    EXPECT_NEAR(e.re, 0.0, 1e-15);
    EXPECT_DOUBLE_EQ(e.im, std::exp(1.0));
}

TEST(ExponentStepTest, AgreesWithTheStandardComplexPower) {
    const Complex points[] = {{0.3, -0.7}, {-1.2, 0.4}, {1.5, 1.5}, {-0.01, 2.0}};
    for (const Complex z : points) {
        const std::complex<double> reference(z.re, z.im);
        for (const std::int32_t n : {1, 2, 3, 5, -1, -2, -7}) {
            // With a nonzero integer exponent the real exponent 99.0 is ignored; no point has a
            // zero imaginary part, so square-and-multiply and, for negative n, the final division
            // by the power are what is checked.
            const Complex power = ExponentStep(z, n, 99.0);
            const std::complex<double> expected = std::pow(reference, n);
            // The tolerance is relative to |expected|, since the powers' sizes differ by orders of
            // magnitude.
            EXPECT_NEAR(power.re, expected.real(), 1e-12 * std::abs(expected)) << n;
            EXPECT_NEAR(power.im, expected.imag(), 1e-12 * std::abs(expected)) << n;
        }
        for (const double t : {2.5, -1.5, 0.25}) {
            // Exponent 0 selects exp(t log z), which uses the principal logarithm, as std::pow
            // does.
            const Complex power = ExponentStep(z, 0, t);
            const std::complex<double> expected = std::pow(reference, t);
            EXPECT_NEAR(power.re, expected.real(), 1e-12 * std::abs(expected)) << t;
            EXPECT_NEAR(power.im, expected.imag(), 1e-12 * std::abs(expected)) << t;
        }
    }
}

TEST(ExponentStepTest, RealIteratesUseThePowerOfTheRealPart) {
    // Each real iterate goes to std::pow: pow(0, -2) and pow(0, -1.5) give +infinity, pow(-2, 2.5)
    // gives NaN and pow(-2, 3) gives -8.
    EXPECT_EQ(ExponentStep(Complex{0.0, 0.0}, -2, 0.0).re, kInfinity);
    EXPECT_EQ(ExponentStep(Complex{0.0, 0.0}, 0, -1.5).re, kInfinity);
    EXPECT_TRUE(std::isnan(ExponentStep(Complex{-2.0, 0.0}, 0, 2.5).re));
    EXPECT_EQ(ExponentStep(Complex{-2.0, 0.0}, 3, 0.0).re, -8.0);
    // Exponent 0: every point maps to 1, so every iterate is 1 + c.
    for (const Complex z : {Complex{0.0, 0.0}, Complex{-3.0, 0.0}, Complex{0.5, -2.0}}) {
        // For real z this is pow(x, 0) = 1, even for x = 0; for 0.5 - 2i both parts of t log z are
        // 0 * finite = 0, and exp of 0 is exactly 1 + 0i, so exact equality holds.
        const Complex one = ExponentStep(z, 0, 0.0);
        EXPECT_EQ(one.re, 1.0);
        EXPECT_EQ(one.im, 0.0);
    }
}

// --- Exponent choice --------------------------------------------------------

TEST(IntegerExponentTest, WholeNumbersWithin0Point0001) {
    struct Case {
        double t;
        std::int32_t expected;
    };
    // 1.99995 lies within [1.9999, 2.0001), 2.0002 does not; 0.00005 rounds to 0, which is
    // rejected; 1e12 lies outside the 32-bit range; NaN is not finite.
    const Case cases[] = {{2.0, 2},   {2.00005, 2},   {1.99995, 2}, {2.0002, 0},
                          {2.5, 0},   {-2.00005, -2}, {0.00005, 0}, {0.0, 0},
                          {-1.0, -1}, {kNaN, 0},      {1e12, 0}};
    for (const Case& c : cases) EXPECT_EQ(IntegerExponentFor(c.t), c.expected) << c.t;
}

// --- Frames on a 204 or 612 picture -----------------------------------------

class SetFrameTest : public render_test::TestThreadFrameFixture {
protected:
    void Select(std::uint32_t index, double exponent, std::int32_t number = 1) {
        // PrepareSetFrame reads the drawing from the mode word and the step divisor from m_number.
        m_dialog.m_mode = index | KindOfDrawing(index);
        m_dialog.m_value = exponent;
        m_dialog.m_number = number;
    }
};

TEST_F(SetFrameTest, GridOf204StartsAtMinus2Point05And2InStepsOf4Over204) {
    Select(0, 2.0);
    // 204 + 204 = 408 <= 816 gives scale 1 and span 4; y0 = ((204 + 1) >> 1) * 4 / 204 = 102 * 4 /
    // 204 = 2.
    const SetFrame frame = PrepareSetFrame(m_dialog, 0, 2.0);
    EXPECT_EQ(frame.scale, 1.0);
    EXPECT_DOUBLE_EQ(frame.x0, -2.05);
    EXPECT_DOUBLE_EQ(frame.y0, 2.0);
    EXPECT_NEAR(GridColumnValue(frame, 1) - GridColumnValue(frame, 0), 4.0 / 204, 1e-15);
    // Column 203 is -2.05 + 203 * 4 / 204 = 1.930, and row 203 is 2 - 203 * 4 / 204 = -1.980.
    EXPECT_NEAR(GridColumnValue(frame, 203), 1.930, 0.001);
    EXPECT_NEAR(GridRowValue(frame, 203), -1.980, 0.001);
    EXPECT_EQ(frame.iterationLimit, 32);
}

// A window at scale 2 draws its 612-pixel picture with 1224 device pixels a
// side: the same plane as at scale 1, in steps half as large.
TEST_F(SetFrameTest, AScaledWindowShowsThePlaneOfItsLogicalPicture) {
    m_dialog.m_pictureScale = 2.0;
    m_dialog.ResizePicture(612, 612);
    ASSERT_EQ(m_dialog.m_width, 1224);
    Select(0, 2.0);
    // With m_pictureScale not 1, the scale comes from the logical side: (612 + 612) / 816 = 1.5,
    // so span 6 and x0 = -2.05 * 1.5, while the columns stay the 1224 device pixels.
    const SetFrame frame = PrepareSetFrame(m_dialog, 0, 2.0);
    EXPECT_EQ(frame.scale, 1.5);
    EXPECT_DOUBLE_EQ(frame.x0, -3.075);
    EXPECT_EQ(frame.span, 6.0);
    EXPECT_NEAR(GridColumnValue(frame, 1) - GridColumnValue(frame, 0), 6.0 / 1224, 1e-15);
}

TEST_F(SetFrameTest, GridOf612IsScaledBy1Point5) {
    m_dialog.ResizePicture(612, 612);
    Select(0, 2.0);
    const SetFrame frame = PrepareSetFrame(m_dialog, 0, 2.0);
    EXPECT_EQ(frame.scale, 1.5);
    EXPECT_DOUBLE_EQ(frame.x0, -3.075);
    EXPECT_EQ(frame.span, 6.0);
}

TEST(PictureScaleTest, GrowsOnlyBeyond816) {
    // 408 + 408 = 816 still gives 1; 409 + 409 = 818 gives 818 / 816.
    EXPECT_EQ(PictureScale(408, 408), 1.0);
    EXPECT_EQ(PictureScale(409, 409), 818.0 / 816.0);
    EXPECT_EQ(PictureScale(134, 134), 1.0);
}

TEST_F(SetFrameTest, RealAxisRowIsExactlyZero) {
    Select(0, 2.0);
    for (const int side : {134, 135, 203, 204, 409, 500, 611, 612}) {
        m_dialog.ResizePicture(side, side);
        const SetFrame frame = PrepareSetFrame(m_dialog, 0, 2.0);
        // y0 and the row value both compute ((side + 1) >> 1) * span / side the same way, so their
        // difference is exactly 0 for odd and even sides; the real-axis rule tests y == 0.0.
        EXPECT_EQ(GridRowValue(frame, (side + 1) >> 1), 0.0) << side;
    }
}

TEST_F(SetFrameTest, StepDivisorOtherThanOneForcesTheRealExponent) {
    // Frame 2 of a run from 1.0 with divisor 2 has t = 2.0.
    Select(0, 1.0, 2);
    // t = 2 / 2 + 1 = 2; IntegerExponentFor gives 2, and the plain set-up then sets it to 0
    // because the divisor is 2.
    SetFrame frame = PrepareSetFrame(m_dialog, 2, 1.0);
    EXPECT_EQ(frame.exponent, 2.0);
    EXPECT_EQ(frame.intExponent, 0);
    EXPECT_EQ(g_intExponent, 0);
    Select(0, 1.0, 1);
    frame = PrepareSetFrame(m_dialog, 1, 1.0);
    EXPECT_EQ(frame.intExponent, 2);
    EXPECT_EQ(g_intExponent, 2);
    // The tracks drawings keep the integer exponent with any divisor.
    Select(3, 1.0, 2);
    frame = PrepareSetFrame(m_dialog, 2, 1.0);
    EXPECT_EQ(frame.intExponent, 2);
    // A negative divisor makes the exponent fall; 0 steps like 1.
    Select(0, 1.0, -10);
    // 5 / -10 + 1 = 0.5, and with 0 the divisor is 1: 3 / 1 + 1 = 4.
    EXPECT_DOUBLE_EQ(PrepareSetFrame(m_dialog, 5, 1.0).exponent, 0.5);
    Select(0, 1.0, 0);
    EXPECT_EQ(PrepareSetFrame(m_dialog, 3, 1.0).exponent, 4.0);
}

// z starts at 0 + 0i, so pow(0, negative) makes the first iterate infinite and every parameter
// escapes at iteration 1.
TEST_F(SetFrameTest, NegativeExponentsEscapeEverywhereAtTheFirstIteration) {
    const int side = 204;
    const int axisRow = (side + 1) >> 1;
    for (const double exponent : {-1.5, -2.0}) {
        const bool realExponent = IntegerExponentFor(exponent) == 0;
        for (std::uint32_t drawing = 0; drawing < 3; ++drawing) {
            SCOPED_TRACE(::testing::PrintToString(exponent) + " drawing " +
                         ::testing::PrintToString(drawing));
            Select(drawing, exponent);
            ASSERT_EQ(DrawFrame(), 0u);
            const SetFrame frame = PrepareSetFrame(m_dialog, 0, exponent);
            for (int y = 0; y < side; ++y) {
                const double im = GridRowValue(frame, y);
                for (int x = 0; x < side; ++x) {
                    const double re = GridColumnValue(frame, x);
                    std::uint32_t expected = 0;
                    if (drawing == 2) {
                        // For drawing 2 the red channel is from 200 * (0 - inf) / inf, a NaN, and
                        // the green one from an infinite real part, so both give 0; the imaginary
                        // part stays c's, and (im + 4) * 16 + 127 is 16 * im + 191.
                        expected = ColourChannel(16 * im + 191);
                    } else if (realExponent && y == axisRow && re <= 0.01) {
                        expected = 0;  // the real-axis rule
                    } else {
                        // Escape at iteration 1 gives colour entry (1 + 3) & 7 = 4 for drawing 1.
                        expected = drawing == 0 ? 0xFFFFC0 : 0xC0FF80;
                    }
                    ASSERT_EQ(Pixel(x, y), expected) << x << "," << y;
                }
            }
        }
    }
}

TEST_F(SetFrameTest, ExponentZeroIteratesOnePlusC) {
    Select(0, 0.0);
    ASSERT_EQ(DrawFrame(), 0u);
    const SetFrame frame = PrepareSetFrame(m_dialog, 0, 0.0);
    for (int y = 0; y < 204; ++y) {
        for (int x = 0; x < 204; ++x) {
            // Each iterate is 1 + c, so a parameter either escapes at iteration 1 or never; the
            // norms stay finite, so the real-axis rule never applies.
            const double re = 1 + GridColumnValue(frame, x);
            const double im = GridRowValue(frame, y);
            const bool escapes = !(re * re + im * im < 4.0);
            ASSERT_EQ(Pixel(x, y), escapes ? 0xFFFFC0u : 0u) << x << "," << y;
        }
    }
}

TEST_F(SetFrameTest, ClassicSetWithExponentTwo) {
    Select(1, 2.0);
    ASSERT_EQ(DrawFrame(), 0u);
    const SetFrame frame = PrepareSetFrame(m_dialog, 0, 2.0);
    EXPECT_EQ(frame.intExponent, 2);
    // Column 94 has real part about -0.207: inside the main cardioid.
    EXPECT_EQ(Pixel(94, 102), 0u);
    // c = 1.03 escapes at iteration 2 (z2 = 2.09): entry (2 + 3) & 7.
    EXPECT_NEAR(GridColumnValue(frame, 157), 1.03, 0.01);
    EXPECT_EQ(Pixel(157, 102), 0xFFC080u);
}

TEST(PlainPixelTest, EscapeAtTheFirstIterationGivesRed200) {
    const Escape escape =
        IterateParameter(Complex{3.0, 0.0}, kPlainIterations, 2, 2.0, [](std::int32_t, Complex) {});
    EXPECT_EQ(escape.iterations, 1);
    EXPECT_EQ(escape.previousNorm, 0.0);
    const std::uint32_t pixel = PlainPixel(2, escape, kPlainIterations, 3.0, 0.0, 2);
    // The red channel is from 200 * (0 - 9) / 9 = -200, whose magnitude is 200.
    EXPECT_EQ(pixel >> 16, 200u);
    // green: (3 + 2) * 32 + 127 = 287, limited to 255; blue: 4 * 16 + 127 = 191.
    EXPECT_EQ(pixel & 0xFFFF, 0xFFBFu);
}

TEST(PlainPixelTest, NotEscapedIsBlack) {
    // This parameter stays bounded, so the loop runs all 32 iterations and every drawing returns
    // black before choosing a colour.
    const Escape escape = IterateParameter(Complex{-0.1, 0.1}, kPlainIterations, 2, 2.0,
                                           [](std::int32_t, Complex) {});
    EXPECT_EQ(escape.iterations, kPlainIterations);
    for (std::int32_t drawing = 0; drawing < 3; ++drawing) {
        EXPECT_EQ(PlainPixel(drawing, escape, kPlainIterations, -0.1, 0.1, 2), 0u);
    }
}

TEST_F(SetFrameTest, AFinishedFrameIsPresentedOnceAndReported) {
    Select(2, 3.0);
    ASSERT_EQ(DrawFrame(4), 0u);
    EXPECT_EQ(m_presenter.Count(), 1u);
    // DrawSetFrame writes the frame's exponent to m_value: frame 4 with divisor 1 from 3.0 gives 4
    // + 3 = 7.
    EXPECT_EQ(m_dialog.m_value.load(), 7.0);
    EXPECT_EQ(m_sink.Reports().back(), (render_test::StatusReport{RS_NUMBER, 4}));
}

TEST_F(SetFrameTest, APendingRequestAbandonsTheFrameUnshown) {
    Select(0, 2.0);
    std::fill_n(g_pixels, 204 * 204, 0x123456u);
    // The request is pending before the first row, so ComputePlainRow returns at its first
    // abandonment check, and DrawPlainRows takes the request, stops the helpers and returns before
    // presenting.
    g_request = REQ_STOP;
    EXPECT_EQ(DrawFrame(), REQ_STOP);
    // Taking the request clears g_request, and DrawSetFrame returns before it reports RS_NUMBER.
    EXPECT_EQ(g_request.load(), 0u);
    EXPECT_EQ(m_presenter.Count(), 0u);
    EXPECT_TRUE(m_sink.Reports().empty());
    // The request was seen after the first parameter, before it was coloured.
    for (int i = 0; i < 204 * 204; ++i) ASSERT_EQ(g_pixels[i], 0x123456u);
}

}  // namespace
}  // namespace kelvo
