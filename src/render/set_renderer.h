#pragma once

// The set view's animation: the generalized Mandelbrot set of z -> z^p + c,
// one frame per exponent p. Drawings 0 to 2 colour each parameter by its
// escape; drawings 3 to 5 plot the orbits as tracks (render/orbit_tracks.h).
//
// Rules for callers:
// - Everything here runs on the render thread (or on a test or benchmark
//   thread while no render thread exists). The dialog's picture must exist:
//   g_pixels points at a block that holds m_width * m_height pixels.
// - DrawSetFrame and RunSetAnimation take requests from g_request under
//   g_renderLock and return the one that ended them (0 when none did).
// - The per-frame globals below belong to the render thread.

#include <cstdint>

#include "core/dialog_state.h"
#include "render/set_math.h"

namespace kelvo {

// The integer exponent of the current frame; 0: the real exponent is used.
extern std::int32_t g_intExponent;

// Frames of one run; the counter stops there.
inline constexpr std::int32_t kFramesPerRun = 6666;
// Iteration limit of the plain drawings.
inline constexpr std::int32_t kPlainIterations = 32;
// The picture size whose width plus height keeps the parameter square at scale 1.
inline constexpr int kUnitScaleSides = 816;

// Whether frame and row holds wait for their due times. Unpaced frames take
// requests at the same points but never sleep; benchmarks and tests use them.
enum class FramePacing { Paced, Unpaced };

// Everything a frame fixes at its start.
struct SetFrame {
    std::int32_t drawing = 0;  // 0 to 5
    bool tracks = false;       // drawings 3 to 5
    std::int32_t frame = 0;    // frame counter f
    double exponent = 1.0;     // t
    std::int32_t intExponent = 0;
    std::int32_t iterationLimit = kPlainIterations;  // u
    std::int32_t gridFactor = 1;                     // e: parameters per pixel and axis
    std::int32_t width = 0, height = 0;              // W, H
    std::int32_t columns = 0, rows = 0;              // v = e * W, w = e * H
    double scale = 1.0;
    double span = 4.0;  // side of the parameter square
    double x0 = 0.0;    // real part of grid column 0 (column value with exchanged axes)
    double y0 = 0.0;    // imaginary part of grid row 0 (row value with exchanged axes)
    // Orbit tracks only.
    bool exchangeAxes = false;  // a grid row holds the real part fixed
    std::int32_t subSteps = 0;  // N of drawing 5
    // The picture's height as the window counts it (its logical side on a
    // dense screen): the tracks' rows are paced by it, so that a picture with
    // more device pixels takes the time of the one at scale 1.
    std::int32_t pacedHeight = 0;
    double viewLeft = 0.0, viewTop = 0.0, viewSize = 1.0;
    double viewInverse = 1.0;  // 1 / viewSize
};

// The result of iterating one parameter.
struct Escape {
    std::int32_t iterations = 0;  // s: the iteration at which the loop stopped
    double previousNorm = 0.0;    // q: |z|^2 of the iterate before the last
    double norm = 0.0;            // m: |z|^2 of the last iterate
    Complex last;                 // z: the last iterate
};

// k when t lies within 0.0001 of a nonzero whole number k, otherwise 0.
std::int32_t IntegerExponentFor(double t);

// 1.0 up to width + height = 816, then (width + height) / 816.
double PictureScale(int width, int height);

// Frame set-up: exponent, integer exponent, limits, grid and (for drawings 3
// to 5) the tracks set-up, which also writes m_value and posts RS_CAPTION.
// Sets g_intExponent and g_nextDueTick. m_number = 0 is treated as 1.
SetFrame PrepareSetFrame(DialogState& dialog, std::int32_t frame, double startExponent);

// Value of grid row J and of grid column K, computed exactly as
// y0 - J * span / w and x0 + K * span / v.
inline double GridRowValue(const SetFrame& frame, std::int32_t row) {
    return frame.y0 - static_cast<double>(row) * frame.span / frame.rows;
}
inline double GridColumnValue(const SetFrame& frame, std::int32_t column) {
    return frame.x0 + static_cast<double>(column) * frame.span / frame.columns;
}
// The parameter c of grid point (row, column); exchanged for "Real tracks".
inline Complex GridParameter(const SetFrame& frame, double rowValue, double columnValue) {
    return frame.exchangeAxes ? Complex{rowValue, columnValue} : Complex{columnValue, rowValue};
}

// Iterates z -> X(z) + c from z = 0 until |z|^2 < 4 fails or `limit`
// iterations are made. `plot(s, z)` sees every iterate before the escape test.
template <typename PlotIterate>
inline Escape IterateParameter(Complex c, std::int32_t limit, std::int32_t intExponent,
                               double exponent, PlotIterate&& plot) {
    Escape result;
    Complex z;
    double norm = 0.0;
    std::int32_t s = 0;
    while (s < limit) {
        ++s;
        result.previousNorm = norm;
        z = Add(ExponentStep(z, intExponent, exponent), c);
        norm = z.re * z.re + z.im * z.im;
        plot(s, z);
        if (!(norm < 4.0)) break;
    }
    result.iterations = s;
    result.norm = norm;
    result.last = z;
    return result;
}

// C(v): the integer conversion of v, made positive and limited to 255; the
// most negative 32-bit value gives 0.
std::uint32_t ColourChannel(double value);

// The pixel of a plain drawing (0 to 2) for a parameter with real part x on a
// row with imaginary part y, including the real-axis rule of drawings 0 and 1.
std::uint32_t PlainPixel(std::int32_t drawing, const Escape& escape, std::int32_t limit, double x,
                         double y, std::int32_t intExponent);

// One whole frame f of the run that started at `startExponent`: set-up,
// pre-pass (tracks), rows, presentation, and the frame end with m_value,
// RS_NUMBER and the hold. Returns the request that ended it early or was taken
// at its end, or 0.
std::uint32_t DrawSetFrame(DialogState& dialog, std::int32_t frame, double startExponent,
                           FramePacing pacing);

// The set animation run: frames from the exponent m_value on, until a request
// other than REQ_ADVANCE or REQ_OPTIONS, a pending restart, or frame 6666.
// Returns the request that ended the run, or 0.
std::uint32_t RunSetAnimation(DialogState& dialog);

// The background a restart of set drawing `index` fills the picture with.
std::uint32_t SetBackgroundColor(std::int32_t index);

}  // namespace kelvo
