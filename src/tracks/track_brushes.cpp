#include "tracks/track_brushes.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "raster/work_memory.h"
#include "tracks/track_geometry.h"

// Sections: map access, disc brush, brush records, soft brush, dashed brush.

namespace kelvo {

const std::int32_t kDiscBrushIntensity[kDiscBrushSide][kDiscBrushSide] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 100, 220, 250, 220, 100, 0, 0},
    {0, 100, 255, 255, 255, 255, 255, 100, 0},
    {0, 220, 255, 255, 255, 255, 255, 220, 0},
    {0, 250, 255, 255, 255, 255, 255, 250, 0},
    {0, 220, 255, 255, 255, 255, 255, 220, 0},
    {0, 100, 255, 255, 255, 255, 255, 100, 0},
    {0, 0, 100, 220, 250, 220, 100, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 0},
};

const std::int32_t kDiscBrushMask[kDiscBrushSide][kDiscBrushSide] = {
    {-1, -1, -1, -1, -1, -1, -1, -1, -1},
    {-1, 0, 0, 0, 0, 0, 0, 0, 0},
    {-1, 0, 0, 0, 0, 0, 0, 0, 0},
    {-1, 0, 0, 1, 1, 1, 1, 0, 0},
    {-1, 0, 0, 1, 1, 1, 1, 0, 0},
    {-1, 0, 0, 1, 1, 1, 1, 0, 0},
    {-1, 0, 0, 1, 1, 1, 1, 0, 0},
    {-1, 0, 0, 0, 0, 0, 0, 0, -1},
    {-1, 0, 0, 0, 0, 0, 0, 0, -1},
};

const Cell* g_dashVariants[kDashVariants] = {};
DashPattern g_dashPatterns[kDashPatterns] = {};

namespace {

// --- Map access ---------------------------------------------------------------

// The cells of a map around one stamp, addressed relative to a block origin.
class StampWindow {
public:
    StampWindow(Cell* map, int stride, int originX, int originY)
        : m_map(map), m_stride(stride), m_originX(originX), m_originY(originY) {}

    Cell& At(int column, int row) const {
        return m_map[static_cast<std::ptrdiff_t>(m_originY + row) * m_stride + m_originX + column];
    }
    static std::int32_t Value(const Cell& cell) { return static_cast<std::int32_t>(cell); }
    // Max blending: the cell takes the value when it is larger.
    static bool Raise(Cell& cell, std::int32_t value) {
        if (value <= Value(cell)) return false;
        cell = static_cast<Cell>(value);
        return true;
    }

private:
    Cell* m_map;
    int m_stride;
    int m_originX;
    int m_originY;
};

// --- Disc brush ---------------------------------------------------------------

constexpr std::int32_t kHaloBright = 192;  // edge values above this cast a halo
constexpr std::int32_t kHaloFaint = 63;    // cells below this may take a halo

constexpr int kDiscCore = 7;  // the block at an integral position
constexpr int kDiscWide = 8;  // the block along a fractional coordinate

void StampDiscAtPixel(const StampWindow& block) {
    const auto& T = kDiscBrushIntensity;
    const auto& M = kDiscBrushMask;
    for (int r = 0; r < kDiscCore; ++r) {
        for (int c = 0; c < kDiscCore; ++c) {
            const std::int32_t mode = M[r + 1][c + 1];
            if (mode < 0) continue;
            Cell& cell = block.At(c, r);
            if (mode > 0) {
                cell = 255;
                continue;
            }
            const std::int32_t v = T[r + 1][c + 1];
            if (!StampWindow::Raise(cell, v) || v <= kHaloBright) continue;
            // A bright cell on the block's border lights the cell just outside
            // it: left of column 0, right of column 6, else above row 0 or
            // below row 6.
            if (c == 0) {
                StampWindow::Raise(block.At(-1, r), v - kHaloBright);
            } else if (c == kDiscCore - 1) {
                StampWindow::Raise(block.At(kDiscCore, r), v - kHaloBright);
            } else if (r == 0) {
                StampWindow::Raise(block.At(c, -1), v - kHaloBright);
            } else if (r == kDiscCore - 1) {
                StampWindow::Raise(block.At(c, kDiscCore), v - kHaloBright);
            }
        }
    }
}

// One halo cell of the 8 by 8 block: `outside` just outside the edge cell,
// `inner` one further in.
void HaloAtEdge(Cell& outside, Cell& edge, const Cell& inner) {
    if (StampWindow::Value(outside) >= kHaloFaint) return;
    const std::int32_t e = StampWindow::Value(edge);
    if (e > kHaloBright) {
        StampWindow::Raise(outside, e - kHaloBright);
    } else if (e < kHaloFaint && StampWindow::Value(inner) > kHaloBright) {
        StampWindow::Raise(edge, StampWindow::Value(inner) - kHaloBright);
    }
}

void StampDiscBetweenPixels(const StampWindow& block, double fx, double fy) {
    const auto& T = kDiscBrushIntensity;
    const auto& M = kDiscBrushMask;
    const int columns = fx == 0.0 ? kDiscCore : kDiscWide;
    const int rows = fy == 0.0 ? kDiscCore : kDiscWide;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const std::int32_t mode = M[r + 1][c + 1];
            if (mode < 0) continue;
            Cell& cell = block.At(c, r);
            if (mode > 0) {
                cell = 255;
                continue;
            }
            // The table shifted by the fractional position.
            const double v = (1 - fy) * ((1 - fx) * T[r + 1][c + 1] + fx * T[r + 1][c]) +
                             fy * ((1 - fx) * T[r][c + 1] + fx * T[r][c]);
            StampWindow::Raise(cell, static_cast<std::int32_t>(v));
        }
    }
    // The halo along the four edges of the 8 by 8 block, corners skipped.
    constexpr int kLast = kDiscWide - 1;
    for (int c = 1; c < kLast; ++c) HaloAtEdge(block.At(c, -1), block.At(c, 0), block.At(c, 1));
    for (int r = 1; r < kLast; ++r) HaloAtEdge(block.At(-1, r), block.At(0, r), block.At(1, r));
    for (int c = 1; c < kLast; ++c) {
        HaloAtEdge(block.At(c, kLast + 1), block.At(c, kLast), block.At(c, kLast - 1));
    }
    for (int r = 1; r < kLast; ++r) {
        HaloAtEdge(block.At(kLast + 1, r), block.At(kLast, r), block.At(kLast - 1, r));
    }
}

}  // namespace

void StampDisc(Cell* map, int stride, double x, double y) {
    const double floorX = std::floor(x);
    const double floorY = std::floor(y);
    const double fx = std::fabs(x - floorX);
    const double fy = std::fabs(y - floorY);
    const StampWindow block(map, stride, static_cast<int>(floorX) - 3, static_cast<int>(floorY) - 3);
    if (fx == 0.0 && fy == 0.0) {
        StampDiscAtPixel(block);
    } else {
        StampDiscBetweenPixels(block, fx, fy);
    }
}

void StampDiscPath(Cell* map, int stride) {
    const PointList& path = g_trackShapes[PATH_OUT];
    const int count = path.Count();
    for (int k = 0; k < count; ++k) {
        const TrackPoint point = path.At(k);
        StampDisc(map, stride, point.x, point.y);
    }
}

// --- Brush records ----------------------------------------------------------------

BrushRecord ReadBrushRecord(const Cell* block) {
    const auto field = [block](int index) { return static_cast<std::int32_t>(block[index]); };
    return {field(0), field(1), field(2), field(3), field(4), field(5), field(6), field(7)};
}

void WriteBrushRecord(Cell* block, const BrushRecord& record) {
    const std::int32_t fields[kBrushHeaderFields] = {
        record.header, record.columnStep, record.rowLength, record.dashedSide,
        record.offset, record.softSide,   record.unused,    record.imageRows};
    for (int k = 0; k < kBrushHeaderFields; ++k) block[k] = static_cast<Cell>(fields[k]);
}

Cell* BrushImageCell(Cell* block, int row, int column) {
    const BrushRecord record = ReadBrushRecord(block);
    return block + record.header + row * record.rowLength + column * record.columnStep;
}

// --- Soft brush ------------------------------------------------------------------

namespace {

// The integer part of a coordinate for the soft brush: truncated, less 1 for
// a negative coordinate (so -2.0 gives -3 with a fraction of 1).
int SoftWhole(double value) {
    const int whole = static_cast<int>(value);
    return value < 0 ? whole - 1 : whole;
}

}  // namespace

void StampSoft(Cell* map, int stride) {
    Cell* const block = g_trackBlocks[0];
    const BrushRecord record = ReadBrushRecord(block);
    const int side = record.softSide;
    const int rowLength = record.rowLength;
    const int columnStep = record.columnStep;
    // S(a, b) is the image cell at row a + 1, column b + 1.
    const Cell* const first = BrushImageCell(block, 1, 1);
    const auto brush = [first, rowLength, columnStep](int a, int b) {
        return static_cast<double>(static_cast<std::int32_t>(first[a * rowLength + b * columnStep]));
    };
    const PointList& path = g_trackShapes[PATH_OUT];
    const int count = path.Count();
    for (int k = 0; k < count; ++k) {
        const TrackPoint point = path.At(k);
        const int ix = SoftWhole(point.x);
        const int iy = SoftWhole(point.y);
        const double fx = std::fabs(point.x - ix);
        const double fy = std::fabs(point.y - iy);
        const StampWindow window(map, stride, ix - record.offset + 1, iy - record.offset + 1);
        // On the pixel grid along one axis the bilinear sum keeps two of its
        // four terms (the others have a factor 0), with the same result.
        for (int r = 0; r < side; ++r) {
            for (int c = 0; c < side; ++c) {
                double v;
                if (fx == 0.0) {
                    v = fy * brush(r, c + 1) + (1 - fy) * brush(r + 1, c + 1);
                } else if (fy == 0.0) {
                    v = fx * brush(r + 1, c) + (1 - fx) * brush(r + 1, c + 1);
                } else {
                    v = fx * fy * brush(r, c) + fx * (1 - fy) * brush(r + 1, c) +
                        (1 - fx) * fy * brush(r, c + 1) + (1 - fx) * (1 - fy) * brush(r + 1, c + 1);
                }
                StampWindow::Raise(window.At(c, r), static_cast<std::int32_t>(v));
            }
        }
    }
}

// --- Dashed brush --------------------------------------------------------------

namespace {

constexpr int kDashPeriod = 16;
constexpr int kDashPeak = 8;

}  // namespace

void StampDashed(Cell* map, int stride, const DashPattern& pattern, bool fromLength) {
    const BrushRecord record = ReadBrushRecord(g_trackBlocks[0]);
    const int side = record.dashedSide;
    const PointList& path = g_trackShapes[PATH_OUT];
    const int count = path.Count();
    std::int32_t phase = fromLength ? kDashPeriod - ((count & 31) / 2) : pattern.phase;
    std::int32_t bits = pattern.bits;
    for (int k = 0; k < count; ++k) {
        std::int32_t t = phase % kDashPeriod;
        if (t == kDashPeak) {
            // At a peak a set bit makes the phase skip one step.
            phase += bits & 1;
            bits >>= 1;
        }
        if (t >= kDashPeak) t = kDashPeriod - t;
        const std::int32_t dash = (kDashPeak - t) * 16;
        ++phase;

        const TrackPoint point = path.At(k);
        const int ix = static_cast<int>(point.x);
        const int iy = static_cast<int>(point.y);
        const double fx = point.x - ix;
        const double fy = point.y - iy;
        const Cell* const variant = g_dashVariants[(fx > 0.5 ? 1 : 0) + (fy > 0.5 ? 2 : 0)];
        const StampWindow window(map, stride, ix - record.offset, iy - record.offset);
        for (int r = 0; r < side; ++r) {
            const Cell* const row = variant + r * record.rowLength;
            for (int c = 0; c < side; ++c) {
                std::int32_t s = static_cast<std::int32_t>(row[c * record.columnStep]);
                if (s == 0) continue;
                if ((s & 1) != 0) s += dash;
                StampWindow::Raise(window.At(c, r), s);
            }
        }
    }
}

void SetupDashPatterns() {
    const BrushRecord record = ReadBrushRecord(g_trackBlocks[0]);
    const int firstCell = record.header + record.columnStep + record.rowLength;
    for (int v = 0; v < kDashVariants; ++v) g_dashVariants[v] = g_trackBlocks[v] + firstCell;

    g_dashPatterns[0] = {};
    for (int shape = 1; shape < kDashPatterns; ++shape) {
        DashPattern entry;
        const int length = g_trackShapes[shape].Count() - 2;
        int periods = length / kDashPeriod;
        const int rest = length % kDashPeriod;
        if (rest > 4) {
            // n skips spread over the track's periods, one every u periods.
            int skips = kDashPeriod - rest;
            if (skips - periods > 0) entry.phase = (skips - periods) / 2;
            const int spacing = std::max(periods / skips, 1);
            std::uint32_t bit = 1;
            std::uint32_t bits = 0;
            while (skips > 0) {
                if (periods / skips <= spacing) {
                    bits |= bit;
                    --skips;
                }
                // Bits past the word's top are dropped.
                bit = spacing < 32 ? bit << spacing : 0;
                periods -= spacing;
            }
            entry.bits = static_cast<std::int32_t>(bits);
        } else if (rest > 0) {
            entry.phase = kDashPeriod - rest / 2;
        }
        g_dashPatterns[shape] = entry;
    }
}

}  // namespace kelvo
