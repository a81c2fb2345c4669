// Orbit tracks of set drawings 3 to 5.
//
// Sections: 1. Frame set-up  2. Plot positions and plotting
//           3. Pre-pass  4. Row start  5. Rows  6. Row end

#include "render/orbit_tracks.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "core/mode.h"
#include "core/render_link.h"
#include "render/pacing.h"
#include "render/row_hand_off.h"
#include "render/row_pool.h"
#include "render/set_kernel.h"

namespace kelvo {

std::int32_t g_gridFactor = 1;
std::int32_t g_subSteps = 0;
std::int32_t g_lastPoint[kLastPointEntries];
bool g_rowEmpty = true;
std::uint32_t g_trackColor = 0;
std::uint32_t g_rampColors[kMaxRampColors];
TrackPassScope g_trackPassScope = TrackPassScope::ChangedPixels;

namespace {

// The current row's settled colour G.
std::uint32_t g_rowColor = 0;
// Drawing 5: the iterate before the current one.
Complex g_previousIterate;

constexpr double kViewHalfSide = 2.15;
constexpr double kViewSide = 4.3;
constexpr double kDashViewFactor = 1.4;
constexpr double kSquareSpan = 3.0;
constexpr double kSoftSpan = 2.56;

std::uint32_t* PixelsAt(std::int32_t index) { return g_pixels + index; }

std::int32_t PictureArea(const SetFrame& frame) { return frame.width * frame.height; }

// The pixel indexes written since the list was last emptied, so that a pass
// can visit those instead of the whole picture. The capacity (one picture
// area) is reserved at frame set-up; a row that writes more entries than that
// marks the list overflowed, and the pass then covers the whole picture,
// which costs no more than the entries would have.
class WrittenPixels {
public:
    // Gives the storage back; nothing is known until the next Reserve.
    void Release() {
        m_indexes = std::vector<std::int32_t>();
        m_limit = 0;
        m_overflowed = true;
    }
    // Room for a picture of `area` pixels, the list left as it is.
    void MakeRoom(std::int32_t area) {
        const auto capacity = static_cast<std::size_t>(area);
        if (m_indexes.capacity() < capacity) m_indexes.reserve(capacity);
    }
    void Reserve(std::int32_t area) {
        MakeRoom(area);
        m_limit = static_cast<std::size_t>(area);
        Forget();
    }
    void Forget() {
        m_indexes.clear();
        m_overflowed = false;
    }
    void Note(std::int32_t index) {
        if (m_indexes.size() < m_limit) {
            m_indexes.push_back(index);
        } else {
            m_overflowed = true;
        }
    }
    bool Overflowed() const { return m_overflowed; }
    const std::vector<std::int32_t>& Indexes() const { return m_indexes; }
    std::size_t Bytes() const { return m_indexes.capacity() * sizeof(std::int32_t); }

private:
    std::vector<std::int32_t> m_indexes;
    std::size_t m_limit = 0;
    bool m_overflowed = true;  // nothing is known before the first frame set-up
};

WrittenPixels g_writtenPixels;

// Makes room for the orbits of one row of `frame` (section 5).
void ReserveTrackRowOrbits(const SetFrame& frame);
// Drawing 4: the picture was cleared to black at a row start of this frame,
// and every write since then is in g_writtenPixels.
bool g_clearedSinceSetUp = false;
// The remainder of the tracks' row pacing (NextDueStep), cleared at frame set-up.
std::uint32_t g_dueStepRemainder = 0;

// The progress mark of grid row J in picture row 0.
void PutProgressMark(const SetFrame& frame, std::int32_t row) {
    const auto column = static_cast<std::int64_t>(row) * frame.width / frame.rows;
    g_pixels[column] = kProgressMark;
    g_writtenPixels.Note(static_cast<std::int32_t>(column));
}

}  // namespace

// ---------------------------------------------------------------------------
// 1. Frame set-up
// ---------------------------------------------------------------------------

std::int32_t TracksHoldIntervals(std::int32_t drawing) { return drawing == 3 ? 40 : 20; }

TrackGridSettings TrackGridSettingsFor(std::int32_t drawing, std::uint32_t mode, double exponent) {
    // Each bit is set while its menu item ("Low resolution", "Low depth",
    // "Low interpolations") is unchecked, so a set bit asks for the finer
    // grid, the deeper orbit or more sub-steps.
    const bool highResolution = (mode & MODE_OPT_A) != 0;
    const bool highDepth = (mode & MODE_OPT_B) != 0;
    const bool highInterpolations = (mode & MODE_OPT_C) != 0;
    TrackGridSettings settings;
    switch (drawing) {
        case 4:
            settings.gridFactor = highResolution ? 8 : 1;
            settings.iterationLimit = highDepth ? 8 : 6;
            settings.span = kSquareSpan;
            settings.viewFactor = kDashViewFactor;
            break;
        case 5:
            settings.gridFactor = highResolution ? 5 : 2;
            settings.iterationLimit = highDepth ? 5 : 3;
            settings.subSteps = highInterpolations ? 16 : 8;
            settings.span = kSoftSpan;
            settings.viewFactor = kDashViewFactor;
            break;
        default:
            settings.gridFactor = highResolution ? 4 : 1;
            settings.iterationLimit = highDepth ? 24 : 16;
            if (exponent < 1.9999) settings.iterationLimit *= 2;
            settings.span = kSquareSpan;
            break;
    }
    return settings;
}

void SetUpTracksFrame(DialogState& dialog, SetFrame& frame) {
    g_nextDueTick = DueAfter(g_nowTick.load(), 1);
    g_dueStepRemainder = 0;
    dialog.m_value = frame.exponent;

    // The option bits are read once here; a change during the frame counts
    // from the next frame set-up on.
    const std::uint32_t mode = dialog.m_mode.load();
    const TrackGridSettings settings = TrackGridSettingsFor(frame.drawing, mode, frame.exponent);
    frame.gridFactor = settings.gridFactor;
    frame.iterationLimit = settings.iterationLimit;
    frame.subSteps = settings.subSteps;
    frame.span = settings.span;
    const double viewFactor = settings.viewFactor * frame.scale;
    if (frame.drawing == 5) {
        for (std::int32_t j = 0; j <= frame.subSteps; ++j) {
            const auto level = static_cast<std::uint32_t>(j * 128 / frame.subSteps + 127);
            g_rampColors[j] = (level << 16) | (level << 8) | (level - 70);
        }
    }
    g_gridFactor = frame.gridFactor;
    g_subSteps = frame.subSteps;
    g_writtenPixels.Reserve(frame.width * frame.height);
    g_clearedSinceSetUp = false;
    frame.columns = frame.gridFactor * frame.width;
    frame.rows = frame.gridFactor * frame.height;
    ReserveTrackRowOrbits(frame);

    // A square of side span centred on 0, whatever the picture size.
    frame.x0 = -(static_cast<double>((frame.width + 1) >> 1) * frame.span / frame.width);
    frame.y0 = static_cast<double>((frame.height + 1) >> 1) * frame.span / frame.height;
    frame.exchangeAxes = (mode & MODE_OPT_RADIO) != 0;
    if (frame.exchangeAxes) {
        const double columnOrigin = -frame.y0;
        const double rowOrigin = frame.span + frame.x0;
        frame.x0 = columnOrigin;
        frame.y0 = rowOrigin;
    }

    frame.viewLeft = -kViewHalfSide * viewFactor;
    frame.viewTop = kViewHalfSide * viewFactor;
    frame.viewSize = kViewSide * viewFactor;
    frame.viewInverse = 1 / frame.viewSize;

    dialog.PostRenderStatus(RS_CAPTION, frame.frame);
}

RowColors TrackRowColors(std::int32_t frameCounter, std::int32_t row, std::int32_t rows) {
    // A triangle wave over the low 8 bits: up while bit 8 is clear, down while set.
    const auto triangle = [](std::int64_t value) -> std::int32_t {
        const auto low = static_cast<std::int32_t>(value & 0xFF);
        return (value & 0x100) != 0 ? 255 - low : low;
    };
    const std::int64_t a = ((32 * static_cast<std::int64_t>(frameCounter) + row) * 512) / rows;
    const std::int32_t saturation = std::max(triangle(a), 95);
    const std::int32_t brightness = std::max(triangle(2 * a + 127), 63);
    RowColors colors;
    colors.settled = (static_cast<std::uint32_t>(brightness & 0xFE) << 16) |
                     (static_cast<std::uint32_t>(saturation & 0xFE) << 8);
    colors.fresh = colors.settled | (saturation >= 128 ? 0x6100u : 0x8100u) |
                   (brightness >= 128 ? 0xF10000u : 0x810000u);
    return colors;
}

// ---------------------------------------------------------------------------
// 2. Plot positions and plotting
// ---------------------------------------------------------------------------

PlotPosition PlotPositionOf(const SetFrame& frame, Complex z) {
    PlotPosition position;
    position.x = TruncateToInt32((z.re - frame.viewLeft) * frame.viewInverse * frame.width + 0.5);
    position.y = TruncateToInt32((frame.viewTop - z.im) * frame.viewInverse * frame.height + 0.5);
    return position;
}

namespace {

struct PlotTargets {
    bool drawable = false;
    std::int32_t target = 0;  // pixel index of the point
    std::int32_t mid = 0;     // pixel index halfway to the previous parameter's point
};

// The plot position packed as (y << 16) | x, or -1 when it is not drawable:
// what a batch of the row hand-off records for each point it computes.
inline constexpr std::int32_t kNotDrawable = -1;
std::int32_t PackedPosition(const SetFrame& frame, Complex z) {
    const PlotPosition position = PlotPositionOf(frame, z);
    return IsDrawable(frame, position) ? (position.y << 16) | position.x : kNotDrawable;
}

// Finds where a point at packed position `packed` with plot index `index`
// goes and remembers it for the next parameter of the row. Both indexes lie
// inside the picture: the point is drawable, and so was the remembered one.
PlotTargets LocatePacked(const SetFrame& frame, std::int32_t packed, std::int32_t index) {
    PlotTargets result;
    const bool indexed = index >= 0 && index < kLastPointEntries;
    if (packed == kNotDrawable) {
        if (indexed) g_lastPoint[index] = -1;
        return result;
    }
    const std::int32_t x = packed & 0xFFFF;
    const std::int32_t y = packed >> 16;
    g_rowEmpty = false;
    result.drawable = true;
    result.target = y * frame.width + x;
    result.mid = result.target;
    if (indexed) {
        const std::int32_t last = g_lastPoint[index];
        if (last != -1) {
            const std::int32_t lastX = last & 0xFFFF;
            const std::int32_t lastY = last >> 16;
            result.mid = ((lastY + y + 1) >> 1) * frame.width + ((lastX + x + 1) >> 1);
        }
        g_lastPoint[index] = packed;
    }
    return result;
}

// Drawings 4 and 5: the point in a plain colour, and its midpoint when the
// exponent is a whole number.
void PlotSolidAt(const SetFrame& frame, std::int32_t packed, std::int32_t index,
                 std::uint32_t color) {
    const PlotTargets targets = LocatePacked(frame, packed, index);
    if (!targets.drawable) return;
    *PixelsAt(targets.target) = color;
    if (frame.intExponent != 0) *PixelsAt(targets.mid) = color;
    if (frame.drawing == 4) {
        g_writtenPixels.Note(targets.target);
        if (frame.intExponent != 0) g_writtenPixels.Note(targets.mid);
    }
}

void PlotSolidPoint(const SetFrame& frame, Complex z, std::int32_t index, std::uint32_t color) {
    PlotSolidAt(frame, PackedPosition(frame, z), index, color);
}

// Drawing 3's depth of iteration s: 0 before the last quarter of the
// iterations, then growing to 255, odd.
std::int32_t DepthOf(std::int32_t limit, std::int32_t iteration) {
    const std::int32_t threeQuarters = (3 * limit) >> 2;
    const std::int32_t deep = limit - threeQuarters >= 4 ? threeQuarters : limit - 4;
    return iteration > deep ? ((iteration - deep) * 255 / (limit - deep)) | 1 : 0;
}

// The depths of every plot index for one iteration limit, so that plotting a
// point costs no division.
struct DepthTable {
    std::int32_t limit = -1;
    std::int32_t depth[kLastPointEntries] = {};
};
DepthTable g_depths;

std::int32_t TabledDepth(std::int32_t limit, std::int32_t iteration) {
    if (g_depths.limit != limit) {
        for (std::int32_t s = 0; s < kLastPointEntries; ++s) g_depths.depth[s] = DepthOf(limit, s);
        g_depths.limit = limit;
    }
    return iteration >= 0 && iteration < kLastPointEntries ? g_depths.depth[iteration]
                                                           : DepthOf(limit, iteration);
}

// Drawing 3: the fresh colour with a depth in the blue byte that grows over
// the last quarter of the iterations. An odd blue byte marks a pixel already
// drawn with a depth, which keeps the larger one.
void PlotDepthAt(const SetFrame& frame, std::int32_t packed, std::int32_t iteration) {
    const PlotTargets targets = LocatePacked(frame, packed, iteration);
    if (!targets.drawable) return;
    const std::int32_t depth = TabledDepth(frame.iterationLimit, iteration);
    std::uint32_t& pixel = *PixelsAt(targets.target);
    const auto blue = static_cast<std::int32_t>(pixel & 0xFF);
    std::int32_t shade = 0x80;
    if ((blue & 1) != 0) {
        shade = std::max(blue, depth);
    } else if (depth != 0) {
        shade = depth;
    }
    pixel = g_trackColor | static_cast<std::uint32_t>(shade);
    g_writtenPixels.Note(targets.target);
    if (frame.intExponent != 0) {
        std::uint32_t& middle = *PixelsAt(targets.mid);
        middle = g_trackColor | (middle & 0xFF);
        g_writtenPixels.Note(targets.mid);
    }
}

void PlotDepthPoint(const SetFrame& frame, Complex z, std::int32_t iteration) {
    PlotDepthAt(frame, PackedPosition(frame, z), iteration);
}

// Drawing 5: a short curve of N + 1 points from z_s back toward z_(s-1):
// alternately images X(Q) + c of a point Q moving from z_(s-1) toward z_s and
// midpoints of neighbours. `imageOf(Q)` gives X(Q) + c; it is called for Q in
// the order the points move. `visit(i, point)` gets the points in order.
template <typename ImageOf, typename Visit>
void ForEachSoftCurvePoint(std::int32_t subSteps, Complex previous, Complex z, ImageOf&& imageOf,
                           Visit&& visit) {
    const Complex step = Scale(Subtract(z, previous), 1 / (static_cast<double>(subSteps) * 1.2));
    Complex moving = previous;
    Complex point = z;
    Complex image;
    for (std::int32_t i = 0;; ++i) {
        visit(i, point);
        if (i == subSteps) break;
        if ((i & 1) != 0) {
            point = image;
        } else {
            moving = Add(moving, step);
            image = imageOf(moving);
            const Complex sum = Add(point, image);
            point = Complex{sum.re / 2, sum.im / 2};
        }
    }
}

// Plots drawing 5's curve of iterate s in the grey ramp.
template <typename ImageOf>
void PlotSoftCurve(const SetFrame& frame, std::int32_t iteration, Complex z, ImageOf&& imageOf) {
    const std::int32_t subSteps = frame.subSteps;
    ForEachSoftCurvePoint(subSteps, g_previousIterate, z, imageOf,
                          [&frame, iteration, subSteps](std::int32_t i, Complex point) {
                              PlotSolidPoint(frame, point, (subSteps + 1) * iteration + i,
                                             g_rampColors[i]);
                          });
}

template <typename ImageOf>
void PlotIterate(const SetFrame& frame, std::int32_t iteration, Complex z, ImageOf&& imageOf) {
    if (frame.drawing == 5) {
        if (iteration >= 2) PlotSoftCurve(frame, iteration, z, imageOf);
        g_previousIterate = z;
        return;
    }
    if (iteration < 2) return;
    if (frame.drawing == 4) {
        PlotSolidPoint(frame, z, iteration, kDashRowColor);
    } else {
        PlotDepthPoint(frame, z, iteration);
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// 3. Pre-pass
// ---------------------------------------------------------------------------

PrePassResult RunPrePass(DialogState& dialog, const SetFrame& frame) {
    std::fill_n(g_pixels, frame.width, 0u);
    const std::int32_t stride = frame.gridFactor;
    std::int32_t row = 0;
    while (row < frame.rows) {
        PutProgressMark(frame, row);
        const double rowValue = GridRowValue(frame, row);
        bool found = false;
        for (std::int32_t column = 0; column < frame.columns && !found; column += stride) {
            const Complex c = GridParameter(frame, rowValue, GridColumnValue(frame, column));
            Complex z;
            for (std::int32_t s = 1; s <= frame.iterationLimit; ++s) {
                z = Add(ExponentStep(z, frame.intExponent, frame.exponent), c);
                if (s == 1) {
                    if (!(z.re * z.re + z.im * z.im < 4.0)) break;
                } else {
                    found = IsDrawable(frame, PlotPositionOf(frame, z));
                    break;
                }
            }
        }
        const std::uint32_t request = TakeRequest();
        if (found || request != 0) {
            std::fill(g_pixels + frame.width, g_pixels + PictureArea(frame), 0u);
            return {request, found ? row : frame.rows};
        }
        row += 2 * stride;
        if (g_request.load() == 0) {
            dialog.PresentRows(0, 1, dialog.m_picRect.left,
                               dialog.m_picRect.top + frame.height - 1);
        }
    }
    return {0, frame.rows};
}

// ---------------------------------------------------------------------------
// 4. Row start
// ---------------------------------------------------------------------------

namespace {

// Drawing 4's row start: only the current row's tracks stay, on black. After
// the first clear of a frame only the pixels written since then are cleared.
void ClearForDashRow(DialogState& dialog) {
    const bool changedOnly = g_trackPassScope == TrackPassScope::ChangedPixels &&
                             g_clearedSinceSetUp && !g_writtenPixels.Overflowed();
    if (changedOnly) {
        for (const std::int32_t index : g_writtenPixels.Indexes()) g_pixels[index] = 0;
    } else {
        dialog.ClearFrame(CLEAR_BLACK);
        g_clearedSinceSetUp = true;
    }
}

// Drawing 5's row start: older tracks fade.
void FadePicture(const SetFrame& frame) {
    std::uint32_t* pixels = g_pixels;
    const std::int32_t area = PictureArea(frame);
    if (g_trackPassScope == TrackPassScope::WholePicture) {
        for (std::int32_t i = 0; i < area; ++i) {
            const std::uint32_t pixel = pixels[i];
            if (pixel == 0) continue;
            const std::uint32_t red = ((pixel >> 16) & 0xFF) * 3 / 4;
            const std::uint32_t green = ((pixel >> 8) & 0xFF) * 5 / 6;
            const std::uint32_t blue = (pixel & 0xFF) * 3 / 4;
            pixels[i] = (red << 16) | (green << 8) | blue;
        }
        return;
    }
    // No branch: the fade runs over whole vectors of pixels.
    FadePixels(CurrentKernelPath(), pixels, area);
}

// Drawing 3's row end: the row's fresh tracks (bit 16 set) settle into the row
// colour and keep an odd depth shade. Only pixels the row wrote can be fresh:
// the settled colours, the progress mark and the cleared picture have bit 16
// clear.
void SettleFreshTracks(const SetFrame& frame) {
    std::uint32_t* pixels = g_pixels;
    const auto settle = [pixels](std::int32_t i) {
        const std::uint32_t pixel = pixels[i];
        if ((pixel & 0x10000) == 0) return;
        pixels[i] = g_rowColor | ((pixel & 1) != 0 ? (pixel & 0xFF) : 0);
    };
    if (g_trackPassScope == TrackPassScope::ChangedPixels && !g_writtenPixels.Overflowed()) {
        for (const std::int32_t index : g_writtenPixels.Indexes()) settle(index);
        return;
    }
    const std::int32_t area = PictureArea(frame);
    for (std::int32_t i = 0; i < area; ++i) settle(i);
}

}  // namespace

void StartTrackRow(DialogState& dialog, const SetFrame& frame, std::int32_t row) {
    g_rowEmpty = true;
    std::fill(std::begin(g_lastPoint), std::end(g_lastPoint), -1);
    switch (frame.drawing) {
        case 4:
            g_rowColor = kDashRowColor;
            ClearForDashRow(dialog);
            break;
        case 5:
            FadePicture(frame);
            break;
        default: {
            const RowColors colors = TrackRowColors(frame.frame, row, frame.rows);
            g_rowColor = colors.settled;
            g_trackColor = colors.fresh;
            break;
        }
    }
    g_writtenPixels.Forget();
    PutProgressMark(frame, row);
}

// ---------------------------------------------------------------------------
// 5. Rows
// ---------------------------------------------------------------------------

namespace {

// The plot positions of a tracks frame's rows, computed by the kernel a batch
// of columns at a time and handed to the plotting in the order it asks for
// them.
//
// When the main pass begins, the render thread opens the batches of every
// row from there to the frame's last as the pieces of the row hand-off
// (render/row_hand_off.h), one row's batches after the other's, and lets the
// row pool's helpers in. Helpers and render thread compute a batch's orbits,
// drawing 5's images and then every point's plot position; the render thread
// plots them strictly in column order, and all that stays on it is what
// depends on that order: the remembered positions, the midpoints and the
// pixels. The helpers run ahead across row ends and row starts, so nobody
// waits for a row to open. A row skipped after a row that plotted nothing is
// skipped in the hand-off too. The storage is reserved at frame set-up, so
// no frame allocates, and the run is closed before the frame returns.
class TrackBatches {
public:
    // Makes room for the batches of `frame` on any kernel path; grows only.
    // No run may be open.
    void Reserve(const SetFrame& frame) {
        const auto batch = static_cast<std::size_t>(std::min(frame.columns, kMaxKernelBatch));
        const auto entries = static_cast<std::size_t>(EntriesPerColumn(frame));
        Grow(m_iterations, RowHandOff::kBufferCount * batch);
        Grow(m_positions, RowHandOff::kBufferCount * batch * entries);
    }

    // Points plotted per column at most: one per iterate after the first, and
    // drawing 5 a curve of N + 1 points per iterate.
    static std::int32_t EntriesPerColumn(const SetFrame& frame) {
        const std::int32_t iterates = std::max(frame.iterationLimit - 1, 0);
        return frame.drawing == 5 ? iterates * (frame.subSteps + 1) : iterates;
    }

    // Room for drawing 5's images of one parameter: one curve per iterate
    // after the first, (N + 1) / 2 images per curve.
    static std::int32_t ImagesPerParameter(const SetFrame& frame) {
        if (frame.drawing != 5) return 0;
        return std::max(frame.iterationLimit - 1, 0) * ((frame.subSteps + 1) / 2);
    }

    // Opens the batches of rows firstRow .. frame.rows - 1 and lets the row
    // pool's helpers in; the render thread only.
    void Open(const SetFrame& frame, std::int32_t firstRow, KernelPath path) {
        m_frame = &frame;
        m_path = path;
        m_step = KernelStep{frame.iterationLimit, frame.intExponent, frame.exponent};
        m_firstRow = firstRow;
        m_nextRow = firstRow;
        m_batchSize = std::min(KernelBatchSize(path), frame.columns);
        m_batchCount = (frame.columns + m_batchSize - 1) / m_batchSize;
        m_entries = EntriesPerColumn(frame);
        const std::int64_t rows = frame.rows - firstRow;
        m_handOff.Open(rows * m_batchCount, ComputePiece, this);
        BeginPieces(frame, kMaxRowWorkers - 1, EnterHandOff);
        m_open = true;
    }

    // Closes the run: no batch is handed out any more, and on return no helper
    // works on it. With `abandon` the helpers give up at once.
    void Close(bool abandon) {
        if (!m_open) return;
        m_handOff.Close();
        if (abandon) {
            StopRows();
        } else {
            FinishRows();
        }
        m_open = false;
        m_frame = nullptr;
    }

    TrackBatchCounts Counts() const {
        const RowHandOff::Counts counts = m_handOff.CountsSinceOpen();
        return {counts.computedByConsumer, counts.takenOver};
    }

    void Release() {
        m_iterations = std::vector<std::int32_t>();
        m_positions = std::vector<std::int32_t>();
    }

    std::size_t Bytes() const {
        return (m_iterations.capacity() + m_positions.capacity()) * sizeof(std::int32_t);
    }

    // Whether the open run holds the batches of `row` of `frame`.
    bool IsOpenFor(const SetFrame& frame, std::int32_t row) const {
        return m_open && m_frame == &frame && row >= m_nextRow && row < frame.rows;
    }

    // Plots the batches of `row`, column by column, point by point, exactly
    // as the one-by-one loop plots them, because plotting depends on its
    // order. Returns false when a pending request made it give up the row.
    bool PlotRow(const SetFrame& frame, std::int32_t row) {
        const std::int64_t firstPiece = static_cast<std::int64_t>(row - m_firstRow) * m_batchCount;
        for (std::int32_t batch = 0; batch < m_batchCount; ++batch) {
            const std::int64_t piece = firstPiece + batch;
            const int buffer = m_handOff.Acquire(piece);
            const bool whole = PlotBatch(frame, batch, buffer);
            m_handOff.Release(piece, buffer);
            if (!whole) return false;
        }
        m_nextRow = row + 1;
        return true;
    }

private:
    template <typename Value>
    static void Grow(std::vector<Value>& values, std::size_t size) {
        if (values.size() < size) values.resize(size);
    }

    static_assert(kMaxRowWorkers - 1 <= RowHandOff::kMaxHelpers, "every helper has buffers");

    // The row pool's helper number `helper` (0 ..) works on the open run.
    static void EnterHandOff(const SetFrame& frame, std::int32_t helper);
    static void ComputePiece(void* context, std::int64_t piece, int buffer) {
        static_cast<TrackBatches*>(context)->ComputeBatch(piece, buffer);
    }

    std::int32_t* IterationsOf(int buffer) {
        return m_iterations.data() + static_cast<std::ptrdiff_t>(buffer) * m_batchSize;
    }
    std::int32_t* PositionsOf(int buffer) {
        return m_positions.data() + static_cast<std::ptrdiff_t>(buffer) * m_batchSize * m_entries;
    }

    // The orbits of a batch's columns, drawing 5's images, and the packed plot
    // position of every point the plotting will visit. Runs on the render
    // thread and on helpers at once for different batches: it reads the run's
    // fixed values and writes only its buffer.
    void ComputeBatch(std::int64_t piece, int buffer) {
        const SetFrame& frame = *m_frame;
        const auto row = static_cast<std::int32_t>(m_firstRow + piece / m_batchCount);
        const auto first = static_cast<std::int32_t>(piece % m_batchCount) * m_batchSize;
        const std::int32_t count = std::min(m_batchSize, frame.columns - first);
        const std::int32_t limit = m_step.limit;
        // Scratch of one batch for whichever thread computes it; kept per
        // thread, since Complex's initialisation would clear it at every batch.
        // KernelComputesOrbits keeps a batch within it.
        thread_local Complex parameters[kMaxKernelBatch];
        thread_local Escape escapes[kMaxKernelBatch];
        thread_local Complex orbits[kMaxKernelBatch * kMaxRecordedIterations];
        thread_local Complex points[kBatchImageCapacity];
        thread_local Complex pointParameters[kBatchImageCapacity];
        thread_local Complex images[kBatchImageCapacity];
        const double rowValue = GridRowValue(frame, row);
        for (std::int32_t k = 0; k < count; ++k) {
            parameters[k] = GridParameter(frame, rowValue, GridColumnValue(frame, first + k));
        }
        IterateParameters(m_path, parameters, count, m_step, escapes, orbits);
        std::int32_t* iterations = IterationsOf(buffer);
        std::int32_t* positions = PositionsOf(buffer);
        if (frame.drawing != 5) {
            for (std::int32_t k = 0; k < count; ++k) {
                iterations[k] = escapes[k].iterations;
                const Complex* orbit = orbits + static_cast<std::ptrdiff_t>(k) * limit;
                std::int32_t* packed = positions + static_cast<std::ptrdiff_t>(k) * m_entries;
                for (std::int32_t s = 2; s <= escapes[k].iterations; ++s) {
                    packed[s - 2] = PackedPosition(frame, orbit[s - 1]);
                }
            }
            return;
        }
        // Drawing 5: first the moving points of every curve, in the order the
        // plotting asks for their images, all stepped at once; then the curves.
        const std::int32_t subSteps = frame.subSteps;
        const std::int32_t perCurve = (subSteps + 1) / 2;
        int index = 0;
        for (std::int32_t k = 0; k < count; ++k) {
            const Complex* orbit = orbits + static_cast<std::ptrdiff_t>(k) * limit;
            for (std::int32_t s = 2; s <= escapes[k].iterations; ++s) {
                const Complex previous = orbit[s - 2];
                const Complex move = Scale(Subtract(orbit[s - 1], previous),
                                           1 / (static_cast<double>(subSteps) * 1.2));
                Complex moving = previous;
                for (std::int32_t i = 0; i < perCurve; ++i) {
                    moving = Add(moving, move);
                    points[index] = moving;
                    pointParameters[index] = parameters[k];
                    ++index;
                }
            }
        }
        StepPoints(m_path, points, pointParameters, index, m_step, images);
        const Complex* image = images;
        const auto imageOf = [&image](Complex) { return *image++; };
        for (std::int32_t k = 0; k < count; ++k) {
            iterations[k] = escapes[k].iterations;
            const Complex* orbit = orbits + static_cast<std::ptrdiff_t>(k) * limit;
            std::int32_t* packed = positions + static_cast<std::ptrdiff_t>(k) * m_entries;
            for (std::int32_t s = 2; s <= escapes[k].iterations; ++s) {
                std::int32_t* curve = packed + static_cast<std::ptrdiff_t>(s - 2) * (subSteps + 1);
                ForEachSoftCurvePoint(subSteps, orbit[s - 2], orbit[s - 1], imageOf,
                                      [&frame, curve](std::int32_t i, Complex point) {
                                          curve[i] = PackedPosition(frame, point);
                                      });
            }
        }
    }

    // Plots the columns of batch `batch` from buffer `buffer`; false when a
    // pending request made it stop.
    bool PlotBatch(const SetFrame& frame, std::int32_t batch, int buffer) {
        const std::int32_t first = batch * m_batchSize;
        const std::int32_t count = std::min(m_batchSize, frame.columns - first);
        const std::int32_t* iterations = IterationsOf(buffer);
        const std::int32_t* positions = PositionsOf(buffer);
        const std::int32_t subSteps = frame.subSteps;
        const std::int32_t pointsPerIterate = frame.drawing == 5 ? subSteps + 1 : 1;
        for (std::int32_t k = 0; k < count; ++k) {
            const std::int32_t* packed = positions + static_cast<std::ptrdiff_t>(k) * m_entries;
            // The points land all over the picture, which is larger than the
            // nearer caches: ask for the next column's pixels now, so that
            // they have arrived when it is plotted.
            if (k + 1 < count) {
                const std::int32_t* nextPacked = packed + m_entries;
                const std::int32_t points =
                    std::max(iterations[k + 1] - 1, 0) * pointsPerIterate;
                for (std::int32_t j = 0; j < points; ++j) {
                    if (nextPacked[j] == kNotDrawable) continue;
                    __builtin_prefetch(PixelsAt((nextPacked[j] >> 16) * frame.width +
                                                (nextPacked[j] & 0xFFFF)),
                                       1);
                }
            }
            for (std::int32_t s = 2; s <= iterations[k]; ++s) {
                switch (frame.drawing) {
                    case 5: {
                        const std::int32_t* curve =
                            packed + static_cast<std::ptrdiff_t>(s - 2) * (subSteps + 1);
                        for (std::int32_t i = 0; i <= subSteps; ++i) {
                            PlotSolidAt(frame, curve[i], (subSteps + 1) * s + i, g_rampColors[i]);
                        }
                        break;
                    }
                    case 4:
                        PlotSolidAt(frame, packed[s - 2], s, kDashRowColor);
                        break;
                    default:
                        PlotDepthAt(frame, packed[s - 2], s);
                        break;
                }
            }
            if (g_request.load(std::memory_order_relaxed) != 0) return false;
        }
        return true;
    }

public:
    // Images of 4 curves (limit 5) of up to 8 images (N = 16) per parameter.
    static constexpr int kImagesPerParameterCapacity = 4 * 8;

private:
    static constexpr int kBatchImageCapacity = kMaxKernelBatch * kImagesPerParameterCapacity;

    RowHandOff m_handOff;
    const SetFrame* m_frame = nullptr;
    KernelPath m_path = KernelPath::Reference;
    KernelStep m_step{0, 0, 0.0};
    std::int32_t m_firstRow = 0;
    std::int32_t m_nextRow = 0;  // rows before it are plotted or skipped
    std::int32_t m_batchSize = 1;
    std::int32_t m_batchCount = 0;
    std::int32_t m_entries = 0;
    bool m_open = false;

    // Per buffer of the hand-off: each column's escape iteration, and each
    // column's packed plot positions, m_entries of them.
    std::vector<std::int32_t> m_iterations;
    std::vector<std::int32_t> m_positions;
};

TrackBatches g_trackBatches;

void TrackBatches::EnterHandOff(const SetFrame&, std::int32_t helper) {
    g_trackBatches.m_handOff.Work(helper + 1, RowShouldBeAbandoned);
}

void ReserveTrackRowOrbits(const SetFrame& frame) {
    // A frame that ended early has closed its run already; closing again is
    // free, and makes sure no helper reads the storage while it grows.
    g_trackBatches.Close(true);
    g_trackBatches.Reserve(frame);
}

// Whether the kernel computes the orbits of `frame`'s rows on `path`. With a
// whole-number exponent a step is a few products and the plotting dominates:
// the lanes give the same bits but gain nothing there, so the kernel serves
// the real exponents, whose steps cost exp, log, atan2 and sincos.
bool KernelComputesOrbits(const SetFrame& frame, KernelPath path) {
    return path != KernelPath::Reference && frame.intExponent == 0 &&
           frame.iterationLimit <= kMaxRecordedIterations &&
           TrackBatches::ImagesPerParameter(frame) <= TrackBatches::kImagesPerParameterCapacity;
}

// Today's loop, one parameter at a time: the reference the kernel paths equal.
void ComputeTrackRowOneByOne(const SetFrame& frame, double rowValue) {
    for (std::int32_t column = 0; column < frame.columns; ++column) {
        const Complex c = GridParameter(frame, rowValue, GridColumnValue(frame, column));
        const auto imageOf = [&frame, c](Complex point) {
            return Add(ExponentStep(point, frame.intExponent, frame.exponent), c);
        };
        IterateParameter(
            c, frame.iterationLimit, frame.intExponent, frame.exponent,
            [&frame, &imageOf](std::int32_t s, Complex z) { PlotIterate(frame, s, z, imageOf); });
        if (g_request.load(std::memory_order_relaxed) != 0) return;
    }
}

}  // namespace

int ReserveOrbitTrackMemory(int largestSide) {
    try {
        g_writtenPixels.MakeRoom(largestSide * largestSide);
        // Every option on gives each drawing its finest grid and longest
        // orbits; an exponent below 2 doubles drawing 3's.
        constexpr std::uint32_t kAllOptions = MODE_OPT_A | MODE_OPT_B | MODE_OPT_C;
        for (const std::int32_t drawing : {3, 4, 5}) {
            const TrackGridSettings settings = TrackGridSettingsFor(drawing, kAllOptions, 1.0);
            SetFrame frame;
            frame.drawing = drawing;
            frame.width = frame.height = largestSide;
            frame.gridFactor = settings.gridFactor;
            frame.iterationLimit = settings.iterationLimit;
            frame.subSteps = settings.subSteps;
            frame.columns = settings.gridFactor * largestSide;
            frame.rows = frame.columns;
            ReserveTrackRowOrbits(frame);
        }
    } catch (const std::bad_alloc&) {
        return 1;
    }
    return 0;
}

std::size_t OrbitTrackMemoryBytes() { return g_writtenPixels.Bytes() + g_trackBatches.Bytes(); }

void ReleaseOrbitTrackMemory() {
    g_trackBatches.Close(true);
    g_trackBatches.Release();
    g_writtenPixels.Release();
}

TrackBatchCounts LastTrackBatchCounts() { return g_trackBatches.Counts(); }

void OpenTrackRow(const SetFrame& frame, std::int32_t row) {
    const KernelPath path = CurrentKernelPath();
    if (!KernelComputesOrbits(frame, path) || g_trackBatches.IsOpenFor(frame, row)) return;
    g_trackBatches.Close(true);
    g_trackBatches.Open(frame, row, path);
}

void ComputeTrackRow(const SetFrame& frame, std::int32_t row) {
    if (!KernelComputesOrbits(frame, CurrentKernelPath())) {
        g_trackBatches.Close(true);
        ComputeTrackRowOneByOne(frame, GridRowValue(frame, row));
        return;
    }
    OpenTrackRow(frame, row);
    // A request ends the frame: the helpers let go of it now.
    if (!g_trackBatches.PlotRow(frame, row)) g_trackBatches.Close(true);
}

// ---------------------------------------------------------------------------
// 6. Row end
// ---------------------------------------------------------------------------

namespace {

// The due time's step from one row to the next: the frame interval for each
// of the picture's rows as the window counts them (SetFrame::pacedHeight), the
// remainder of the division carried from row to row. At scale 1 it is the
// interval itself.
std::uint32_t NextDueStep(const SetFrame& frame, std::uint32_t interval) {
    if (frame.pacedHeight <= 0 || frame.height <= 0 || frame.pacedHeight == frame.height) {
        return interval;
    }
    const std::uint64_t scaled =
        static_cast<std::uint64_t>(interval) * static_cast<std::uint64_t>(frame.pacedHeight) +
        g_dueStepRemainder;
    const auto height = static_cast<std::uint64_t>(frame.height);
    g_dueStepRemainder = static_cast<std::uint32_t>(scaled % height);
    return static_cast<std::uint32_t>(scaled / height);
}

}  // namespace

std::uint32_t EndTrackRow(const SetFrame& frame, std::int32_t& row, FramePacing pacing) {
    if (frame.drawing == 3) SettleFreshTracks(frame);

    std::uint32_t request = 0;
    std::uint32_t waitFor = 0;
    bool wait = false;
    {
        std::lock_guard guard(g_renderLock);
        request = g_request.exchange(0);
        const std::uint32_t step = NextDueStep(frame, g_frameInterval.load());
        const std::uint32_t now = g_nowTick.load();
        if (TickDifference(g_nextDueTick, now - kDueTolerance) >= 0) {
            // On time: wait for this row's due time, the next one is a step later.
            waitFor = g_nextDueTick;
            g_nextDueTick += step;
            wait = true;
        } else {
            // More than the tolerance late: a new schedule from now, no catching up.
            g_nextDueTick = now + step;
        }
        // A row that plotted nothing is skipped without a wait.
        wait = wait && request == 0 && !g_rowEmpty && pacing == FramePacing::Paced;
        if (wait) g_waitTick = WaitTickFor(waitFor);
    }
    if (wait) request = SleepThenTakeRequest();
    if (g_rowEmpty) row += frame.gridFactor - 1;
    // The frame ends here: the helpers let go of its rows.
    if (request != 0 || row >= frame.rows) g_trackBatches.Close(true);
    return request;
}

}  // namespace kelvo
