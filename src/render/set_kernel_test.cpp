// The vectorised escape kernel against the scalar loop it replaces: lane by
// lane for a table of parameters, and whole frames of all six set drawings
// pixel by pixel, on every kernel path this processor can run.

#include "render/set_kernel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/mode.h"
#include "core/render_link.h"
#include "render/orbit_tracks.h"
#include "render/render_test_support.h"
#include "render/set_renderer.h"

namespace kelvo {
namespace {

constexpr double kInfiniteNorm = std::numeric_limits<double>::infinity();

// The vector paths this processor can run; the baseline is always among them.
std::vector<KernelPath> VectorPaths() {
    std::vector<KernelPath> paths;
    for (const KernelPath path : {KernelPath::Baseline, KernelPath::Avx2, KernelPath::Avx512}) {
        if (KernelPathSupported(path)) paths.push_back(path);
    }
    return paths;
}

// Puts the process's kernel path back when a test ends.
class KernelPathGuard {
public:
    KernelPathGuard() : m_saved(CurrentKernelPath()) {}
    ~KernelPathGuard() { SetKernelPath(m_saved); }
    KernelPathGuard(const KernelPathGuard&) = delete;
    KernelPathGuard& operator=(const KernelPathGuard&) = delete;

private:
    KernelPath m_saved;
};

// Equal bit for bit; any two NaNs count as equal, since only "is NaN" matters.
bool SameDouble(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    // memcpy rather than std::bit_cast, which the browser build's library lacks.
    std::uint64_t bitsA = 0;
    std::uint64_t bitsB = 0;
    std::memcpy(&bitsA, &a, sizeof a);
    std::memcpy(&bitsB, &b, sizeof b);
    return bitsA == bitsB;
}

// --- Lanes against IterateParameter ------------------------------------------

// Ordinary points inside and outside, the origin, real parameters (whose
// iterates stay real and go through pow), huge and tiny values, and parameters
// whose orbits overflow to infinity or NaN.
const Complex kParameters[] = {
    {0.0, 0.0},      {-0.0, 0.0},        {0.3, 0.5},        {-0.75, 0.1},     {-1.5, 0.0},
    {-2.0, 0.0},     {-0.7, 0.0},        {0.25, 0.0},       {1e200, 1e200},   {1e300, 0.0},
    {-1e308, 1e308}, {1e-310, -1e-310},  {0.0, 1e-300},     {0.0, 1.0},       {-0.1, 0.65},
    {0.35, -0.35},   {-1.25, -0.2},      {0.27, 0.006},     {1.5, -1.5},      {-0.5, 0.56},
    {0.0, -0.8},     {-1.76, 0.0001},    {2.0, 0.0},        {0.1, 1e-15},
};

struct StepCase {
    std::int32_t intExponent;
    double exponent;
};

// Runs IterateParameters over the whole table (its last batch of lanes short)
// and checks each parameter against IterateParameter: s exactly; q, m, z and
// every recorded iterate bit for bit, or within `tolerance` (relative) when
// the exponent is real.
void ExpectLanesMatchTheScalarLoop(KernelPath path, const StepCase& step, std::int32_t limit,
                                   double tolerance) {
    const int count = static_cast<int>(std::size(kParameters));
    const KernelStep kernelStep{limit, step.intExponent, step.exponent};
    const auto close = [tolerance](double expected, double actual) {
        if (tolerance == 0.0 || !std::isfinite(expected)) return SameDouble(expected, actual);
        return std::fabs(expected - actual) <= tolerance * std::max(1.0, std::fabs(expected));
    };
    std::vector<Escape> escapes(static_cast<std::size_t>(count));
    std::vector<Complex> orbits(static_cast<std::size_t>(count * std::max(limit, 1)));
    IterateParameters(path, kParameters, count, kernelStep, escapes.data(), orbits.data());
    for (int k = 0; k < count; ++k) {
        const Complex c = kParameters[k];
        std::vector<Complex> iterates;
        const Escape expected =
            IterateParameter(c, limit, step.intExponent, step.exponent,
                             [&iterates](std::int32_t, Complex z) { iterates.push_back(z); });
        const Escape& actual = escapes[static_cast<std::size_t>(k)];
        SCOPED_TRACE(std::string(KernelPathName(path)) + " c = (" + std::to_string(c.re) + ", " +
                     std::to_string(c.im) + ") n = " + std::to_string(step.intExponent) +
                     " t = " + std::to_string(step.exponent) + " limit " + std::to_string(limit));
        ASSERT_EQ(actual.iterations, expected.iterations);
        EXPECT_TRUE(close(expected.previousNorm, actual.previousNorm));
        EXPECT_TRUE(close(expected.norm, actual.norm));
        EXPECT_TRUE(close(expected.last.re, actual.last.re));
        EXPECT_TRUE(close(expected.last.im, actual.last.im));
        for (std::size_t s = 0; s < iterates.size(); ++s) {
            const Complex recorded = orbits[static_cast<std::size_t>(k * limit) + s];
            EXPECT_TRUE(close(iterates[s].re, recorded.re)) << "iterate " << s + 1;
            EXPECT_TRUE(close(iterates[s].im, recorded.im)) << "iterate " << s + 1;
        }
    }
}

TEST(KernelLanesTest, WholeExponentsEqualTheScalarLoopBitForBit) {
    for (const KernelPath path : VectorPaths()) {
        for (const std::int32_t n : {2, 3, -2, 7, 1, -1}) {
            for (const std::int32_t limit : {32, 6, 1, 0}) {
                ExpectLanesMatchTheScalarLoop(path, {n, 0.0}, limit, 0.0);
            }
        }
    }
}

// The plain rows' form, which records no orbit and iterates a whole exponent
// in blocks of lanes: the table repeated in different lane positions, each
// parameter's results bit for bit those of IterateParameter.
TEST(KernelLanesTest, WholeExponentArraysEqualTheScalarLoopBitForBit) {
    std::vector<double> re;
    std::vector<double> im;
    for (int copy = 0; copy < 5; ++copy) {
        for (std::size_t k = copy; k < std::size(kParameters); ++k) {
            re.push_back(kParameters[k].re);
            im.push_back(kParameters[k].im);
        }
    }
    const auto count = static_cast<int>(re.size());
    std::vector<std::int32_t> iterations(re.size());
    std::vector<double> previousNorm(re.size());
    std::vector<double> norm(re.size());
    std::vector<double> lastRe(re.size());
    std::vector<double> lastIm(re.size());
    const EscapeArrays escapes{iterations.data(), previousNorm.data(), norm.data(), lastRe.data(),
                               lastIm.data()};
    for (const KernelPath path : VectorPaths()) {
        for (const std::int32_t n : {2, 3, -2, 7, 1, -1}) {
            for (const std::int32_t limit : {32, 6, 1}) {
                IterateParameterArrays(path, re.data(), im.data(), count, {limit, n, 0.0}, escapes);
                for (int k = 0; k < count; ++k) {
                    const auto slot = static_cast<std::size_t>(k);
                    const Escape expected = IterateParameter(Complex{re[slot], im[slot]}, limit, n,
                                                             0.0, [](std::int32_t, Complex) {});
                    SCOPED_TRACE(std::string(KernelPathName(path)) + " n = " + std::to_string(n) +
                                 " limit " + std::to_string(limit) + " k " + std::to_string(k));
                    ASSERT_EQ(iterations[slot], expected.iterations);
                    EXPECT_TRUE(SameDouble(previousNorm[slot], expected.previousNorm));
                    EXPECT_TRUE(SameDouble(norm[slot], expected.norm));
                    EXPECT_TRUE(SameDouble(lastRe[slot], expected.last.re));
                    EXPECT_TRUE(SameDouble(lastIm[slot], expected.last.im));
                }
            }
        }
    }
}

TEST(KernelLanesTest, RealExponentsAgreeWithinRoundingAndKeepPowOnTheRealAxis) {
    // A few iterations only, so that rounding differences of the vector
    // exp, log, atan2 and sincos cannot grow into a different escape.
    for (const KernelPath path : VectorPaths()) {
        for (const double t : {2.5, 1.37, -0.5, 0.0}) {
            ExpectLanesMatchTheScalarLoop(path, {0, t}, 3, 1e-13);
        }
    }
    // Real parameters keep real iterates, which take the C library's pow:
    // bit for bit, NaN for a negative base and +infinity for pow(0, t < 0).
    const Complex reals[] = {{-0.7, 0.0}, {0.25, 0.0}, {-1.5, 0.0}, {0.0, 0.0}, {-2.0, 0.0}};
    for (const KernelPath path : VectorPaths()) {
        for (const double t : {2.5, 1.37, -0.5, 0.0}) {
            Escape escapes[std::size(reals)];
            IterateParameters(path, reals, static_cast<int>(std::size(reals)), {32, 0, t},
                              escapes);
            for (std::size_t i = 0; i < std::size(reals); ++i) {
                const Escape expected =
                    IterateParameter(reals[i], 32, 0, t, [](std::int32_t, Complex) {});
                EXPECT_EQ(escapes[i].iterations, expected.iterations) << t;
                EXPECT_TRUE(SameDouble(escapes[i].norm, expected.norm)) << t << " " << i;
                EXPECT_TRUE(SameDouble(escapes[i].last.re, expected.last.re)) << t << " " << i;
            }
        }
    }
}

TEST(KernelLanesTest, NegativeRealExponentEscapesAtOnceThroughPowOfZero) {
    for (const KernelPath path : VectorPaths()) {
        Escape escapes[std::size(kParameters)];
        IterateParameters(path, kParameters, static_cast<int>(std::size(kParameters)),
                          {32, 0, -0.5}, escapes);
        for (std::size_t i = 0; i < std::size(kParameters); ++i) {
            EXPECT_EQ(escapes[i].iterations, 1);
            EXPECT_EQ(escapes[i].norm, kInfiniteNorm);
            EXPECT_EQ(escapes[i].previousNorm, 0.0);
        }
    }
}

TEST(KernelLanesTest, StepPointsEqualsExponentStepPlusParameter) {
    std::vector<Complex> points;
    std::vector<Complex> parameters;
    for (const Complex p : kParameters) {
        points.push_back(p);
        parameters.push_back(Complex{p.im, -p.re});
    }
    const int count = static_cast<int>(points.size());
    for (const KernelPath path : VectorPaths()) {
        for (const std::int32_t n : {2, 3, -2, 7}) {
            std::vector<Complex> images(points.size());
            StepPoints(path, points.data(), parameters.data(), count, {0, n, 0.0}, images.data());
            for (int i = 0; i < count; ++i) {
                const Complex expected = Add(ExponentStep(points[i], n, 0.0), parameters[i]);
                EXPECT_TRUE(SameDouble(images[i].re, expected.re)) << KernelPathName(path) << i;
                EXPECT_TRUE(SameDouble(images[i].im, expected.im)) << KernelPathName(path) << i;
            }
        }
    }
}

// The AVX-512 path's logarithm in two AVX2 halves, which the start-up timing
// chooses where the 8-lane one stalls, gives the same bits as the 8 lanes:
// every escape and recorded iterate of a grid of parameters, including the
// table's huge, tiny and overflowing ones.
TEST(KernelLanesTest, Avx512LogarithmInHalvesGivesTheSameBits) {
    if (!KernelPathSupported(KernelPath::Avx512)) GTEST_SKIP() << "no AVX-512 here";
    const bool chosen = Avx512LogInHalves();
    std::vector<Complex> parameters(std::begin(kParameters), std::end(kParameters));
    for (int row = 0; row < 40; ++row) {
        for (int column = 0; column < 40; ++column) {
            parameters.push_back(Complex{-2.0 + column * 0.1, -2.0 + row * 0.1});
        }
    }
    const int count = static_cast<int>(parameters.size());
    constexpr std::int32_t kLimit = 12;
    struct Run {
        std::vector<Escape> escapes;
        std::vector<Complex> orbits;
    };
    const auto iterate = [&](bool halves, double t) {
        SetAvx512LogInHalves(halves);
        Run run{std::vector<Escape>(parameters.size()),
                std::vector<Complex>(parameters.size() * kLimit)};
        IterateParameters(KernelPath::Avx512, parameters.data(), count, {kLimit, 0, t},
                          run.escapes.data(), run.orbits.data());
        return run;
    };
    for (const double t : {2.5, 1.37, -0.5}) {
        const Run eight = iterate(false, t);
        const Run halves = iterate(true, t);
        for (int k = 0; k < count; ++k) {
            const auto& a = eight.escapes[static_cast<std::size_t>(k)];
            const auto& b = halves.escapes[static_cast<std::size_t>(k)];
            ASSERT_EQ(a.iterations, b.iterations) << k;
            EXPECT_TRUE(SameDouble(a.norm, b.norm)) << k;
            for (std::int32_t s = 0; s < a.iterations; ++s) {
                const std::size_t slot = static_cast<std::size_t>(k * kLimit + s);
                EXPECT_TRUE(SameDouble(eight.orbits[slot].re, halves.orbits[slot].re)) << k;
                EXPECT_TRUE(SameDouble(eight.orbits[slot].im, halves.orbits[slot].im)) << k;
            }
        }
    }
    SetAvx512LogInHalves(chosen);
}

// Every vector path fades like FadeTrackPixel: every red/blue pair with green
// and the top byte varying alongside, over lengths that leave every possible
// remainder after the last whole vector (the tail must not touch the next
// pixel either).
TEST(KernelFadeTest, EveryPathFadesLikeTheChannelRule) {
    std::vector<std::uint32_t> source(0x10000 + 17);
    for (std::uint32_t i = 0; i < source.size(); ++i) {
        source[i] = (i * 0x9E3779B9u & 0xFF000000u) | ((i & 0xFFFF00u) << 8) | (i & 0xFF) |
                    (((i * 7) & 0xFF) << 8);
    }
    for (const KernelPath path : VectorPaths()) {
        for (const std::int32_t count : {0, 1, 3, 7, 15, 16, 17, 0x10000 + 16}) {
            std::vector<std::uint32_t> pixels = source;
            FadePixels(path, pixels.data(), count);
            for (std::int32_t i = 0; i < count; ++i) {
                ASSERT_EQ(pixels[i], FadeTrackPixel(source[i])) << KernelPathName(path) << i;
            }
            ASSERT_EQ(pixels[count], source[count]) << KernelPathName(path) << count;
        }
    }
}

// --- Whole frames against the reference path ------------------------------

struct KernelFrameCase {
    std::uint32_t drawing;
    std::uint32_t options;
    int side;
};

std::string KernelFrameCaseName(const KernelFrameCase& frameCase) {
    return "drawing" + std::to_string(frameCase.drawing) + "_options" +
           std::to_string(frameCase.options >> 16) + "_side" + std::to_string(frameCase.side);
}

// Draws frames of one drawing on the test thread, from the same starting
// picture, on a chosen kernel path.
class KernelFrameTest : public render_test::RenderFixture,
                        public ::testing::WithParamInterface<KernelFrameCase> {
protected:
    void SetUp() override {
        SetUpPicture(GetParam().side);
        g_request = 0;
    }

    std::vector<std::uint32_t> Draw(KernelPath path, double exponent) {
        EXPECT_TRUE(SetKernelPath(path));
        const KernelFrameCase& frameCase = GetParam();
        m_dialog.m_mode = frameCase.drawing | KindOfDrawing(frameCase.drawing) | frameCase.options;
        m_dialog.m_number = 1;
        const int area = frameCase.side * frameCase.side;
        std::fill_n(Pixels(), area, SetBackgroundColor(static_cast<std::int32_t>(frameCase.drawing)));
        EXPECT_EQ(DrawSetFrame(m_dialog, 0, exponent, FramePacing::Unpaced), 0u);
        return std::vector<std::uint32_t>(Pixels(), Pixels() + area);
    }

    KernelPathGuard m_pathGuard;
};

// Pixels where two pictures differ.
std::vector<int> DifferingPixels(const std::vector<std::uint32_t>& expected,
                                 const std::vector<std::uint32_t>& actual) {
    std::vector<int> differing;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (expected[i] != actual[i]) differing.push_back(static_cast<int>(i));
    }
    return differing;
}

// Plain drawings only: drawings 3 to 5 iterate whole-number exponents one
// parameter at a time on every path; their use of the kernel is checked with
// real exponents below.
TEST_P(KernelFrameTest, WholeExponentsGiveTheReferenceFramePixelForPixel) {
    for (const double exponent : {2.0, 3.0, -2.0, 7.0}) {
        const std::vector<std::uint32_t> reference = Draw(KernelPath::Reference, exponent);
        for (const KernelPath path : VectorPaths()) {
            const std::vector<int> differing = DifferingPixels(reference, Draw(path, exponent));
            EXPECT_TRUE(differing.empty())
                << KernelPathName(path) << " p = " << exponent << ": " << differing.size()
                << " pixels differ, the first at " << differing.front();
        }
    }
}

const KernelFrameCase kWholeExponentCases[] = {
    {0, 0, 134}, {1, 0, 205}, {2, 0, 134}, {2, 0, 205}, {2, 0, 612},
};
INSTANTIATE_TEST_SUITE_P(AllDrawings, KernelFrameTest, ::testing::ValuesIn(kWholeExponentCases),
                         [](const auto& testCase) { return KernelFrameCaseName(testCase.param); });

// --- Real exponents -------------------------------------------------------

class KernelRealExponentTest : public KernelFrameTest {};

// A parameter whose scalar pixel changes when the parameter moves by a few
// parts in 10^9: its escape (or drawing 2's colour) is decided by rounding.
bool DecidedByRounding(const SetFrame& frame, Complex c) {
    const auto pixelOf = [&frame](Complex parameter) {
        const Escape escape = IterateParameter(parameter, frame.iterationLimit, frame.intExponent,
                                               frame.exponent, [](std::int32_t, Complex) {});
        return PlainPixel(frame.drawing, escape, frame.iterationLimit, parameter.re,
                          parameter.im, frame.intExponent);
    };
    const std::uint32_t pixel = pixelOf(c);
    const double nudge = 4e-9 * std::max(1.0, std::hypot(c.re, c.im));
    for (const Complex moved : {Complex{c.re + nudge, c.im}, Complex{c.re - nudge, c.im},
                                Complex{c.re, c.im + nudge}, Complex{c.re, c.im - nudge}}) {
        if (pixelOf(moved) != pixel) return true;
    }
    return false;
}

TEST_P(KernelRealExponentTest, AtMostOnePixelIn2000DiffersAndOnlyWhereRoundingDecides) {
    const KernelFrameCase& frameCase = GetParam();
    const int side = frameCase.side;
    const int allowed = side * side / 2000;
    for (const double exponent : {2.5, 1.37, -0.5, 0.0}) {
        const std::vector<std::uint32_t> reference = Draw(KernelPath::Reference, exponent);
        const SetFrame frame = PrepareSetFrame(m_dialog, 0, exponent);
        for (const KernelPath path : VectorPaths()) {
            const std::vector<std::uint32_t> picture = Draw(path, exponent);
            const std::vector<int> differing = DifferingPixels(reference, picture);
            SCOPED_TRACE(std::string(KernelPathName(path)) + " t = " + std::to_string(exponent));
            EXPECT_LE(static_cast<int>(differing.size()), allowed);
            if (frame.tracks) continue;
            const int axisRow = (side + 1) >> 1;
            for (const int index : differing) {
                const int row = index / side;
                const int column = index % side;
                EXPECT_NE(row, axisRow) << "the real axis must be exactly the scalar one";
                const double y = GridRowValue(frame, row);
                EXPECT_TRUE(DecidedByRounding(frame, Complex{GridColumnValue(frame, column), y}))
                    << "pixel (" << column << ", " << row << ") differs but is no boundary case";
            }
        }
    }
}

const KernelFrameCase kRealExponentCases[] = {
    {0, 0, 205},
    {1, 0, 134},
    {2, 0, 205},
    {3, 0, 134},
    {3, MODE_OPT_RADIO | MODE_OPT_B, 134},
    {4, 0, 205},
    {4, MODE_OPT_RADIO | MODE_OPT_B, 134},
    {5, 0, 134},
    {5, MODE_OPT_B | MODE_OPT_C, 134},
    {5, MODE_OPT_RADIO, 134},
};
INSTANTIATE_TEST_SUITE_P(AllDrawings, KernelRealExponentTest,
                         ::testing::ValuesIn(kRealExponentCases),
                         [](const auto& testCase) { return KernelFrameCaseName(testCase.param); });

}  // namespace
}  // namespace kelvo
