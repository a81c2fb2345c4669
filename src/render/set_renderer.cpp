// The set animation: frame set-up, the plain drawings' rows and colourings,
// the frame end with its hold, and the run over frames.
//
// Sections: 1. Exponent and scale  2. Frame set-up  3. Colourings
//           4. One frame  5. The run

#include "render/set_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include "core/mode.h"
#include "core/render_link.h"
#include "render/orbit_tracks.h"
#include "render/pacing.h"
#include "render/row_pool.h"
#include "render/set_kernel.h"

namespace kelvo {

std::int32_t g_intExponent = 0;

namespace {

// Drawing 1's colours by escape iteration, (s + 3) & 7.
constexpr std::uint32_t kEscapeColors[8] = {0x8080FF, 0x80C0FF, 0x80FFC0, 0x80FF80,
                                            0xC0FF80, 0xFFC080, 0xFF8080, 0xFF80C0};

constexpr std::uint32_t kBackgrounds[6] = {0xFFFFF0, 0xDFFFF0, 0xBFFFF0,
                                           0x2F0F00, 0x1F1F00, 0x2F2F00};

constexpr std::uint32_t kEscapedWhite = 0xFFFFC0;
constexpr std::int32_t kPlainHoldIntervals = 20;

// The drawing a mode word selects in the set view: drawings 3 to 5 by their
// kind bits, drawings 0 to 2 by the index.
std::int32_t SetDrawingOf(std::uint32_t mode) {
    const std::uint32_t kind = mode & MODE_KIND;
    if (kind != 0) {
        if ((kind & MODE_KIND_DASH) != 0) return 4;
        if ((kind & MODE_KIND_SOFT) != 0) return 5;
        return 3;
    }
    const std::uint32_t index = mode & MODE_INDEX;
    return index <= 2 ? static_cast<std::int32_t>(index) : 0;
}

// Real parts of the plain frame's grid columns, x0 + K * span / v: the same
// for every row, so the render thread computes them once per frame before the
// row pool opens the rows, and the helpers only read them.
std::vector<double> g_columnValues;

void ComputeColumnValues(const SetFrame& frame) {
    g_columnValues.resize(static_cast<std::size_t>(frame.columns));
    for (std::int32_t column = 0; column < frame.columns; ++column) {
        g_columnValues[static_cast<std::size_t>(column)] = GridColumnValue(frame, column);
    }
}

// Colours grid row J of a plain drawing into picture row J, a batch of columns
// at a time (one column on the reference path); a pending request or a stop
// of the row pool makes it abandon the row. The row pool's helpers call it
// too, for other rows at the same time: it writes only its own row and keeps
// no state of its own.
void ComputePlainRow(const SetFrame& frame, std::int32_t row) {
    const double y = GridRowValue(frame, row);
    std::uint32_t* pixels = g_pixels + static_cast<std::ptrdiff_t>(row) * frame.width;
    const KernelPath path = CurrentKernelPath();
    const KernelStep step{frame.iterationLimit, frame.intExponent, frame.exponent};
    const std::int32_t batch = PlainBatchSize(path);
    const double* columnValues = g_columnValues.data();
    double rowValues[kMaxPlainBatch];
    std::int32_t iterations[kMaxPlainBatch];
    double previousNorm[kMaxPlainBatch];
    double norm[kMaxPlainBatch];
    double lastRe[kMaxPlainBatch];
    double lastIm[kMaxPlainBatch];
    std::fill_n(rowValues, std::min(batch, frame.columns), y);
    const EscapeArrays escapes{iterations, previousNorm, norm, lastRe, lastIm};
    for (std::int32_t column = 0; column < frame.columns; column += batch) {
        const std::int32_t count = std::min(batch, frame.columns - column);
        IterateParameterArrays(path, columnValues + column, rowValues, count, step, escapes);
        // The unlocked peek: a request makes the thread give up the row at once.
        if (RowShouldBeAbandoned()) return;
        std::uint32_t* out = pixels + column;
        // Drawings 0 and 1 off the real-axis rule's row depend on the escape
        // iteration alone: a loop without a branch per pixel.
        const bool axisRuleRow = y == 0.0 && frame.intExponent == 0;
        if (frame.drawing == 0 && !axisRuleRow) {
            for (std::int32_t i = 0; i < count; ++i) {
                out[i] = iterations[i] >= frame.iterationLimit ? 0u : kEscapedWhite;
            }
            continue;
        }
        if (frame.drawing == 1 && !axisRuleRow) {
            for (std::int32_t i = 0; i < count; ++i) {
                out[i] = iterations[i] >= frame.iterationLimit
                             ? 0u
                             : kEscapeColors[static_cast<std::uint32_t>(iterations[i] + 3) & 7];
            }
            continue;
        }
        for (std::int32_t i = 0; i < count; ++i) {
            Escape escape;
            escape.iterations = iterations[i];
            escape.previousNorm = previousNorm[i];
            escape.norm = norm[i];
            escape.last = Complex{lastRe[i], lastIm[i]};
            out[i] = PlainPixel(frame.drawing, escape, frame.iterationLimit,
                                            columnValues[column + i], y, frame.intExponent);
        }
    }
}

// The rows of a plain frame, computed by the render thread and the row pool's
// helpers together. The render thread takes the request after each row it
// finishes; on one it stops the helpers and waits until none writes the
// picture, since the window may resize it as soon as the frame returns. The
// frame is shown whole once, after all its rows, when no request is pending.
// Returns the request taken, or 0.
std::uint32_t DrawPlainRows(DialogState& dialog, const SetFrame& frame) {
    ComputeColumnValues(frame);
    BeginRows(frame, ComputePlainRow);
    for (std::int32_t row = ClaimRow(); row < frame.rows; row = ClaimRow()) {
        ComputePlainRow(frame, row);
        const std::uint32_t request = TakeRequest();
        if (request != 0) {
            StopRows();
            return request;
        }
    }
    FinishRows();
    // A helper may have given up its row at a request that came after the
    // render thread's last look: then the frame is incomplete and not shown.
    if (g_request.load() == 0) dialog.PresentFrame(dialog.m_presenter, 0);
    return TakeRequest();
}

// The pre-pass and the rows of a tracks frame. The plotting depends on its
// order and stays on the render thread; the orbits of a row are computed by
// the row pool's helpers too, from before the row start on. Tracks are shown
// after every row; a pending request means the row may be incomplete, and
// nothing is shown. Returns the request taken, or 0.
std::uint32_t DrawTrackRows(DialogState& dialog, const SetFrame& frame, FramePacing pacing) {
    const PrePassResult prePass = RunPrePass(dialog, frame);
    if (prePass.request != 0) return prePass.request;
    for (std::int32_t row = prePass.firstRow; row < frame.rows;) {
        OpenTrackRow(frame, row);
        StartTrackRow(dialog, frame, row);
        ComputeTrackRow(frame, row);
        ++row;
        if (g_request.load() == 0) dialog.PresentFrame(dialog.m_presenter, 0);
        const std::uint32_t request = EndTrackRow(frame, row, pacing);
        if (request != 0) return request;
    }
    return 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// 1. Exponent and scale
// ---------------------------------------------------------------------------

std::int32_t IntegerExponentFor(double t) {
    if (!std::isfinite(t)) return 0;
    // Only the nearest whole number can lie within 0.0001 of t.
    const double whole = std::round(t);
    if (whole == 0.0 || whole < std::numeric_limits<std::int32_t>::min() ||
        whole > std::numeric_limits<std::int32_t>::max()) {
        return 0;
    }
    if (whole - 0.0001 <= t && t < whole + 0.0001) return static_cast<std::int32_t>(whole);
    return 0;
}

double PictureScale(int width, int height) {
    const int sides = width + height;
    return sides <= kUnitScaleSides ? 1.0 : static_cast<double>(sides) / kUnitScaleSides;
}

std::uint32_t SetBackgroundColor(std::int32_t index) {
    return index >= 0 && index < 6 ? kBackgrounds[index] : kBackgrounds[0];
}

// ---------------------------------------------------------------------------
// 2. Frame set-up
// ---------------------------------------------------------------------------

SetFrame PrepareSetFrame(DialogState& dialog, std::int32_t frameCounter, double startExponent) {
    SetFrame frame;
    const std::uint32_t mode = dialog.m_mode.load();
    frame.drawing = SetDrawingOf(mode);
    frame.tracks = (mode & MODE_KIND) != 0;
    frame.frame = frameCounter;

    // The window never lets the number be 0 while a run is possible; should it
    // be 0 all the same, the run steps as if it were 1 instead of dividing by 0.
    const std::int32_t number = dialog.m_number.load();
    const std::int32_t divisor = number != 0 ? number : 1;
    frame.exponent = static_cast<double>(frameCounter) / divisor + startExponent;
    frame.intExponent = IntegerExponentFor(frame.exponent);

    frame.width = dialog.m_width;
    frame.height = dialog.m_height;
    // On a dense screen the plane follows the window's logical picture, so that
    // it shows what it shows at scale 1, with more pixels.
    if (dialog.m_pictureScale != 1.0 && dialog.m_logicalSide > 0) {
        frame.scale = PictureScale(dialog.m_logicalSide, dialog.m_logicalSide);
        frame.pacedHeight = dialog.m_logicalSide;
    } else {
        frame.scale = PictureScale(frame.width, frame.height);
        frame.pacedHeight = frame.height;
    }

    if (frame.tracks) {
        SetUpTracksFrame(dialog, frame);
    } else {
        // Only a run with step divisor 1 uses the integer exponent.
        if (divisor != 1) frame.intExponent = 0;
        frame.iterationLimit = kPlainIterations;
        frame.gridFactor = 1;
        frame.columns = frame.width;
        frame.rows = frame.height;
        frame.span = 4 * frame.scale;
        frame.x0 = -2.05 * frame.scale;
        frame.y0 = static_cast<double>((frame.height + 1) >> 1) * frame.span / frame.height;
        g_nextDueTick = DueAfter(g_nowTick.load(), kPlainHoldIntervals);
    }
    g_intExponent = frame.intExponent;
    return frame;
}

// ---------------------------------------------------------------------------
// 3. Colourings
// ---------------------------------------------------------------------------

std::uint32_t ColourChannel(double value) {
    const std::int32_t whole = TruncateToInt32(value);
    if (whole == std::numeric_limits<std::int32_t>::min()) return 0;
    const std::int32_t magnitude = whole < 0 ? -whole : whole;
    return static_cast<std::uint32_t>(std::min(magnitude, 255));
}

std::uint32_t PlainPixel(std::int32_t drawing, const Escape& escape, std::int32_t limit, double x,
                         double y, std::int32_t intExponent) {
    if (escape.iterations >= limit) return 0;
    // On the negative real axis pow of a negative base with a non-whole
    // exponent is NaN, which counts as an escape; such parameters are shown
    // as inside.
    if (drawing <= 1 && y == 0.0 && intExponent == 0 && x <= 0.01 && !std::isfinite(escape.norm)) {
        return 0;
    }
    switch (drawing) {
        case 1:
            return kEscapeColors[static_cast<std::uint32_t>(escape.iterations + 3) & 7];
        case 2: {
            const double q = escape.previousNorm;
            const double m = escape.norm;
            const std::uint32_t red = ColourChannel(200 * (q - m) / m);
            const std::uint32_t green = ColourChannel((escape.last.re + 2) * 0.25 * 128 + 127);
            const std::uint32_t blue = ColourChannel((escape.last.im + 4) * 0.125 * 128 + 127);
            return (red << 16) | (green << 8) | blue;
        }
        default:
            return kEscapedWhite;
    }
}

// ---------------------------------------------------------------------------
// 4. One frame
// ---------------------------------------------------------------------------

std::uint32_t DrawSetFrame(DialogState& dialog, std::int32_t frameCounter, double startExponent,
                           FramePacing pacing) {
    const SetFrame frame = PrepareSetFrame(dialog, frameCounter, startExponent);
    const bool hasPicture = g_pixels != nullptr && frame.width > 0 && frame.height > 0;

    if (hasPicture) {
        const std::uint32_t request = frame.tracks ? DrawTrackRows(dialog, frame, pacing)
                                                   : DrawPlainRows(dialog, frame);
        if (request != 0) return request;
    }

    dialog.m_value = frame.exponent;
    dialog.PostRenderStatus(RS_NUMBER, frameCounter);
    if (frame.tracks) {
        g_nextDueTick = DueAfter(g_nowTick.load(), TracksHoldIntervals(frame.drawing));
    }
    if (pacing == FramePacing::Unpaced) return TakeRequest();
    return TakeRequestOrWait(g_nextDueTick, WaitRule::NotPassed);
}

// ---------------------------------------------------------------------------
// 5. The run
// ---------------------------------------------------------------------------

std::uint32_t RunSetAnimation(DialogState& dialog) {
    const double startExponent = dialog.m_value.load();
    dialog.SetModeBits(MODE_PICTURE_HELD);
    std::int32_t frameCounter = 0;
    while (frameCounter < kFramesPerRun) {
        const std::uint32_t request =
            DrawSetFrame(dialog, frameCounter, startExponent, FramePacing::Paced);
        const bool tracks = (dialog.m_mode.load() & MODE_KIND) != 0;
        if ((request & REQ_ADVANCE) != 0) {
            if (tracks) dialog.PostRenderStatus(RS_NUMBER, frameCounter);
            ++frameCounter;
            continue;
        }
        if ((request & REQ_OPTIONS) != 0) {
            // The same frame again, with the options read afresh.
            if (tracks) dialog.PostRenderStatus(RS_NUMBER, frameCounter);
            continue;
        }
        if (request != 0) return request;
        if (g_restartDrawing.load() != 0) return 0;
        ++frameCounter;
    }
    return 0;
}

}  // namespace kelvo
