#pragma once

// Orbit tracks: set drawings 3, 4 and 5 plot the iterates z2, z3, ... of a grid
// of parameters row by row instead of colouring each parameter. The set frame
// loop (render/set_renderer.h) calls the hooks below at its frame set-up, its
// pre-pass, each row start, each iterate and each row end.
//
// Rules for callers:
// - Render thread only (or a test thread while no render thread exists), with
//   the picture of the dialog in g_pixels. That thread owns the row pool
//   (render/row_pool.h) while it draws a row; its helpers only compute orbits
//   and never touch the picture.
// - Call SetUpTracksFrame before any other hook of a frame; the frame record
//   must not change between the hooks of that frame.
// - Plot positions are clipped here: only positions with 0 <= x < W and
//   1 <= y <= H - 1 are ever written; row 0 holds the progress marks.

#include <cstddef>
#include <cstdint>

#include "core/dialog_state.h"
#include "render/set_renderer.h"

namespace kelvo {

// Per-frame state of the tracks drawings (render thread only).
inline constexpr int kLastPointEntries = 102;  // plot indexes up to 101 (drawing 5)
inline constexpr int kMaxRampColors = 17;      // N + 1 for N up to 16

extern std::int32_t g_gridFactor;
extern std::int32_t g_subSteps;
// Per plot index: (y << 16) | x plotted there for the previous parameter of the
// row, or -1.
extern std::int32_t g_lastPoint[kLastPointEntries];
extern bool g_rowEmpty;
extern std::uint32_t g_trackColor;
extern std::uint32_t g_rampColors[kMaxRampColors];

// Which pixels the passes of drawings 3 and 4 visit. ChangedPixels (the
// default) recolours only the pixels drawing 3's row wrote and clears only the
// pixels drawing 4's last row wrote; WholePicture is the plain pass over the
// whole picture at every row, the reference the changed-pixel passes must
// equal pixel for pixel. Render thread only; tests and benchmarks switch it.
enum class TrackPassScope { ChangedPixels, WholePicture };
extern TrackPassScope g_trackPassScope;

// Colour of the progress mark in row 0.
inline constexpr std::uint32_t kProgressMark = 0x8EFE00;
// Row colour G of drawing 4.
inline constexpr std::uint32_t kDashRowColor = 0xFFFFC0;

struct PlotPosition {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// What a tracks drawing's frame computes, from its option bits and exponent:
// grid parameters per picture pixel along each side, iterates per orbit,
// drawing 5's sub-steps, the grid's span and the view's size (times the
// picture's scale).
struct TrackGridSettings {
    std::int32_t gridFactor = 1;
    std::int32_t iterationLimit = 0;
    std::int32_t subSteps = 0;
    double span = 0;
    double viewFactor = 1.0;
};
TrackGridSettings TrackGridSettingsFor(std::int32_t drawing, std::uint32_t mode, double exponent);

// Makes room for the frames of every tracks drawing, with any options, at
// pictures of up to largestSide x largestSide, so that no frame allocates;
// 0 on success, 1 when memory was refused (what was reserved stays). Call
// while no render thread draws.
int ReserveOrbitTrackMemory(int largestSide);
// The bytes the tracks drawings' per-frame storage holds now.
std::size_t OrbitTrackMemoryBytes();
// Gives that storage back; the next frame makes room again. Call while no
// render thread draws.
void ReleaseOrbitTrackMemory();

// Frame set-up: due time, m_value, parameters from the option bits, grid
// origin, view square, ramp, RS_CAPTION. Fills the tracks part of `frame`,
// whose drawing, exponent, width and height are already set.
void SetUpTracksFrame(DialogState& dialog, SetFrame& frame);

// The settled row colour G and the fresh colour of drawing 3's row J.
struct RowColors {
    std::uint32_t settled = 0;
    std::uint32_t fresh = 0;
};
RowColors TrackRowColors(std::int32_t frameCounter, std::int32_t row, std::int32_t rows);

// Where iterate z lands in the picture, and whether it may be drawn there.
PlotPosition PlotPositionOf(const SetFrame& frame, Complex z);
inline bool IsDrawable(const SetFrame& frame, PlotPosition position) {
    return position.x >= 0 && position.x < frame.width && position.y >= 1 &&
           position.y <= frame.height - 1;
}

// The pre-pass: the first grid row whose second iterate is drawable, sampling
// every e-th column and every 2e-th row with progress marks. `request` is
// nonzero when a request taken at a pre-pass row end ends the frame; firstRow
// is w when no row was found.
struct PrePassResult {
    std::uint32_t request = 0;
    std::int32_t firstRow = 0;
};
PrePassResult RunPrePass(DialogState& dialog, const SetFrame& frame);

// Row start: clears the row state, draws the row's background (fade, clear or
// colours) and its progress mark.
void StartTrackRow(DialogState& dialog, const SetFrame& frame, std::int32_t row);

// Lets the row pool's helpers start on the orbits of grid row J and of the
// rows after it, up to the frame's last, while the render thread draws the
// row start; does nothing when they are at it already, or where the orbits
// are computed one parameter at a time on the render thread.
void OpenTrackRow(const SetFrame& frame, std::int32_t row);

// Iterates every parameter of grid row J and plots its orbit; a pending
// request makes it abandon the row. The orbits and plot positions come from
// the render thread and the row pool's helpers together; the plotting keeps
// the order of columns and iterates on the render thread. The helpers may go
// on with the following rows: they let go of the frame when a row is
// abandoned and at the row end that ends the frame (EndTrackRow).
void ComputeTrackRow(const SetFrame& frame, std::int32_t row);

// How the batches of the last tracks frame's rows were shared (benchmarks):
// those the render thread computed itself, and those it computed again
// because a helper held them too long.
struct TrackBatchCounts {
    std::int64_t byRenderThread = 0;
    std::int64_t takenOver = 0;
};
TrackBatchCounts LastTrackBatchCounts();

// Row end, called with J already advanced past the finished row: recolours
// drawing 3's fresh tracks, takes the request with the row pacing, and skips
// e - 1 more rows after a row that plotted nothing. When a request was taken
// or no row is left, no helper works on the frame any more on return.
// Returns the request.
std::uint32_t EndTrackRow(const SetFrame& frame, std::int32_t& row, FramePacing pacing);

// Drawing 5's fade of one pixel: red and blue to 3/4, green to 5/6, each
// truncated; the top byte is dropped, and 0 stays 0.
inline std::uint32_t FadeTrackPixel(std::uint32_t pixel) {
    // Red and blue side by side: 3 * 255 fits in the ten bits below each
    // neighbour, so one multiply and shift serves both. Green / 6 is a
    // multiply by 43691 / 2^18, exact for every value up to 5 * 255.
    const std::uint32_t redBlue = (((pixel & 0xFF00FFu) * 3) >> 2) & 0xFF00FFu;
    const std::uint32_t green = (((pixel >> 8) & 0xFFu) * 5 * 43691u) >> 18;
    return redBlue | (green << 8);
}

// Frame intervals of the hold after a frame of a tracks drawing.
std::int32_t TracksHoldIntervals(std::int32_t drawing);

}  // namespace kelvo
