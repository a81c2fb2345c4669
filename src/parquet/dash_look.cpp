#include "parquet/dash_look.h"

#include <algorithm>
#include <cstdlib>

#include "core/picture_sides.h"
#include "core/pixel.h"
#include "raster/work_memory.h"
#include "tracks/track_brushes.h"
#include "parquet/large_cell_tracks.h"

// Sections: tables, brush, look, colour pass.

namespace kelvo {

DashLook g_dashLook{};
Cell g_dashColours[kDashColourRoles] = {};
std::int32_t g_waveMax = 0;
std::int32_t g_waveShift = 0;
std::int32_t g_wavePos = 0;
std::int32_t g_waveVel = 0;

namespace {

// --- Tables ------------------------------------------------------------------

// One eighth of a cone: row 0 runs from the rim (0) to the centre (255).
constexpr int kSourceSide = 15;
constexpr Cell kDashBrushSource[kSourceSide * kSourceSide] = {
    0, 18, 37, 55, 73, 91, 111, 127, 147, 165, 183, 201, 219, 237, 255,
    0, 16, 35, 53, 71, 89, 109, 125, 145, 163, 181, 197, 215, 231, 0,
    0, 14, 33, 51, 69, 87, 105, 123, 141, 157, 175, 191, 205, 0,   0,
    0, 12, 29, 47, 65, 83, 101, 117, 133, 149, 165, 177, 0,   0,   0,
    0, 8,  25, 41, 59, 77, 91,  109, 123, 139, 153, 0,   0,   0,   0,
    0, 2,  17, 35, 51, 67, 83,  99,  113, 127, 0,   0,   0,   0,   0,
    0, 0,  12, 27, 43, 57, 73,  87,  101, 0,   0,   0,   0,   0,   0,
    0, 0,  2,  17, 33, 47, 61,  75,  0,   0,   0,   0,   0,   0,   0,
    0, 0,  0,  8,  21, 37, 49,  0,   0,   0,   0,   0,   0,   0,   0,
    0, 0,  0,  0,  10, 23, 0,   0,   0,   0,   0,   0,   0,   0,   0,
    0, 0,  0,  0,  2,  0,  0,   0,   0,   0,   0,   0,   0,   0,   0,
    0, 0,  0,  0,  0,  0,  0,   0,   0,   0,   0,   0,   0,   0,   0,
    0, 0,  0,  0,  0,  0,  0,   0,   0,   0,   0,   0,   0,   0,   0,
    0, 0,  0,  0,  0,  0,  0,   0,   0,   0,   0,   0,   0,   0,   0,
    0, 0,  0,  0,  0,  0,  0,   0,   0,   0,   0,   0,   0,   0,   0,
};

// Normal and alternate looks; evenScale is computed from the brush.
constexpr DashLook kDashLooks[2] = {
    {192, 0, 18, 1, -1, -2},
    {128, 0, 16, 0, -4, -5},
};

// Colours by role, stored as colour references (0x00BBGGRR).
constexpr std::uint32_t kDashColourRefs[2][kDashColourRoles] = {
    {0x00E0FFFF, 0x00201010, 0x00608080, 0x00001030, 0x00003040, 0x00406060, 0x00306080,
     0x00004060},
    {0x00C0F0FF, 0x00200024, 0x00800060, 0x00001028, 0x00003008, 0x00600040, 0x008040C0,
     0x00403060},
};

// --- Brush -------------------------------------------------------------------

constexpr BrushRecord kDashBrushRecord{kBrushHeaderFields, 1, kDashImageSide, kDashStampSide,
                                       kDashStampOffset, kDashImageSide - 1, 0, kDashImageSide};

// Builds the 29 x 29 cone (255 at image cell (15, 15)) in the source block.
void BuildDashBrushSource() {
    Cell* block = g_trackBlocks[kDashSourceBlock];
    WriteBrushRecord(block, kDashBrushRecord);
    Cell* image = block + kBrushHeaderFields;
    std::fill_n(image, kDashImageSide * kDashImageSide, 0);
    Cell* origin = image + kDashImageSide + 1;
    // The eighth turned upside down fills the lower-left half of the top-left
    // quadrant; mirroring completes the quadrant, then the cone.
    CopyTransformed(TRANSFORM_FLIP, kDashBrushSource, origin, kSourceSide, kSourceSide, kSourceSide,
                    kDashImageSide);
    TransformSquare(TRANSFORM_ABOVE_DIAGONAL, origin, kSourceSide, kSourceSide, kDashImageSide);
    TransformSquare(TRANSFORM_BOTTOM_FROM_TOP, origin, kSourceSide, kDashStampSide, kDashImageSide);
    TransformSquare(TRANSFORM_RIGHT_FROM_LEFT, origin, kDashStampSide, kDashStampSide,
                    kDashImageSide);
}

// Walks `length` cells of a line from `first` by `step`: the first nonzero
// value loses bit 0 and, when it was more than 1, its next cell inward loses
// the edge mask; a lone 1 vanishes and the walk goes on.
void MarkBrushEdge(Cell* first, std::ptrdiff_t step, int length, Cell edgeMask) {
    for (int k = 0; k < length; ++k) {
        Cell& value = first[k * step];
        if (value == 0) continue;
        const Cell was = value;
        value = was & ~Cell{1};
        if (was > 1) {
            if (k + 1 < length) first[(k + 1) * step] &= ~edgeMask;
            return;
        }
    }
}

}  // namespace

std::int32_t ShiftBrush(const Cell* source, Cell* destination, double fx, double fy) {
    std::copy_n(source, kBrushHeaderFields, destination);
    const BrushRecord record = ReadBrushRecord(source);
    const int rowLength = record.rowLength;
    const int n = record.dashedSide;
    const Cell* sourceImage = source + record.header;
    Cell* image = destination + record.header;
    std::fill_n(image, record.imageRows * rowLength, 0);

    // S(r, c) and D(r, c) are image cell (r + 1, c + 1); row and column -1 are the margin.
    auto s = [&](int r, int c) {
        return static_cast<double>(sourceImage[(r + 1) * rowLength + c + 1]);
    };
    Cell* const d = image + rowLength + 1;
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < n; ++c) {
            const double left = fy * s(r - 1, c - 1) + (1 - fy) * s(r, c - 1);
            const double right = (1 - fy) * s(r, c) + fy * s(r - 1, c);
            Cell v = static_cast<Cell>(static_cast<std::int32_t>(fx * left + (1 - fx) * right));
            if (v != 0) v |= 1;
            d[r * rowLength + c] = v;
        }
    }

    const Cell edgeMask = static_cast<Cell>(g_dashLook.edgeMask);
    for (int r = 0; r < n; ++r) {
        Cell* row = d + r * rowLength;
        MarkBrushEdge(row, 1, n, edgeMask);
        MarkBrushEdge(row + n - 1, -1, n, edgeMask);
    }
    for (int c = 0; c < n; ++c) {
        MarkBrushEdge(d + c, rowLength, n, edgeMask);
        MarkBrushEdge(d + (n - 1) * rowLength + c, -rowLength, n, edgeMask);
    }

    Cell largestEven = 0;
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < n; ++c) {
            const Cell v = d[r * rowLength + c];
            if ((v & 1) == 0) largestEven = std::max(largestEven, v);
        }
    }
    return static_cast<std::int32_t>(largestEven);
}

// --- Look ----------------------------------------------------------------------

void BuildDashLook(std::uint32_t alternate, int width) {
    const int option = alternate != 0 ? 1 : 0;
    const int d = g_cellSize;
    g_dashLook = kDashLooks[option];
    g_waveMax = option != 0 ? d : g_cellHalf;
    g_waveShift = d / 64 + (option != 0 ? 3 : 2);

    // Start the wave so that it meets the visible cells' edge in step.
    const int count = LargeCellGridFor(width, width).count;
    const int speed = std::abs(g_dashLook.waveVelocity);
    const int margin = (width - (count - 2) * d) / 2;
    int position = margin * speed - g_waveMax;
    g_waveVel = g_dashLook.waveVelocity;
    if (position >= g_waveMax) {
        position = g_waveMax - (position - g_waveMax) / speed;
        g_waveVel = g_dashLook.waveVelocity - g_dashLook.waveAccel;
    }
    g_wavePos = position;

    BuildDashBrushSource();
    constexpr double kShifts[kDashShiftedBlocks][2] = {
        {0.25, 0.25}, {0.75, 0.0}, {0.0, 0.75}, {0.75, 0.75}};
    std::int32_t largestEdge = 0;
    for (int k = 0; k < kDashShiftedBlocks; ++k) {
        largestEdge = std::max(largestEdge, ShiftBrush(g_trackBlocks[kDashSourceBlock],
                                                       g_trackBlocks[k], kShifts[k][0],
                                                       kShifts[k][1]));
    }
    g_dashLook.evenScale = largestEdge != 0 ? 255 / largestEdge : 8;

    for (int k = 0; k < kDashColourRoles; ++k) {
        g_dashColours[k] = PixelFromColorRef(kDashColourRefs[option][k]);
    }
}

// --- Colour pass -----------------------------------------------------------------

Cell MixPixels(Cell p, Cell q, std::int32_t a, std::int32_t b) {
    Cell mixed = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const std::int32_t pc = static_cast<std::int32_t>((p >> shift) & 0xFF);
        const std::int32_t qc = static_cast<std::int32_t>((q >> shift) & 0xFF);
        mixed |= static_cast<Cell>(((pc * a + qc * b) / 256) & 0xFF) << shift;
    }
    return mixed;
}

namespace {

// The ring wave: a position that runs down to 0, bounces, runs up to the far
// end and turns there by the look's acceleration.
struct WaveWalk {
    std::int32_t position;
    std::int32_t velocity;

    std::int32_t Step(std::int32_t far, std::int32_t accel) {
        position += velocity;
        if (position <= 0) {
            position = 0;
            velocity = -velocity;
        } else if (position >= far) {
            position = far;
            velocity += accel;
        }
        return position;
    }
};

}  // namespace

void ColourDashPicture(Cell* pixels, int width, const DashColouring& state) {
    const DashLook& look = g_dashLook;
    const Cell* colour = g_dashColours;
    const Cell edgeHigh = state.flashing ? colour[DASH_EDGE_FLASH] : colour[DASH_EDGE];
    const Cell edgeLow = state.flashing ? colour[DASH_EDGE_FLASH_BASE] : colour[DASH_RING_LIGHT];

    // The slow breathing of the rings: a triangle over the step count.
    const int speed = state.length == 8 ? 6 : 2;
    std::int32_t breath =
        static_cast<std::int32_t>((static_cast<std::uint32_t>(state.stepIndex) << speed) & 0x7FF);
    if (breath > 0x3FF) breath = 0x7FF - breath;
    breath <<= g_waveShift;

    // Every row's walk along the columns starts alike, so the columns' terms
    // are the same in every row: taken once per picture. The rings' colour
    // depends on their weight alone: one mix per weight.
    static std::int32_t columnTerms[kLargestPictureSide];
    WaveWalk columnWalk{g_wavePos, g_waveVel};
    for (int x = 0; x < width; ++x) {
        const std::int32_t qc = columnWalk.Step(g_waveMax, look.waveAccel);
        columnTerms[x] = qc * qc;
    }
    Cell ringColours[256];
    for (std::int32_t w = 0; w < 256; ++w) {
        ringColours[w] = MixPixels(colour[DASH_RING_LIGHT], colour[DASH_RING_DARK], w, 255 - w);
    }

    WaveWalk rowWalk{g_wavePos, g_waveVel};
    for (int y = 0; y < width; ++y) {
        const std::int32_t qr = rowWalk.Step(g_waveMax, look.waveAccel);
        const std::int32_t rowTerm = qr * qr + breath;
        Cell* row = pixels + static_cast<std::ptrdiff_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            const std::int32_t t = static_cast<std::int32_t>(row[x]);
            Cell pixel = 0;
            if (t == 0) {
                std::int32_t w = ((columnTerms[x] + rowTerm) >> g_waveShift) & 0x1FF;
                if (w > 255) w = 511 - w;
                pixel = ringColours[w];
            } else if ((t & 1) == 0) {
                const std::int32_t w = t * look.evenScale;
                pixel = MixPixels(edgeHigh, edgeLow, w, 255 - w);
            } else if (t > look.threshold) {
                std::int32_t w = t - look.threshold;
                if (w > 200) w += (255 - w) / 4;
                pixel = MixPixels(colour[DASH_INNER_HIGH], colour[DASH_INNER_MID], w, 256 - w);
            } else {
                const std::int32_t w = (look.oddScale * t) / 16;
                pixel = MixPixels(colour[DASH_INNER_MID], colour[DASH_INNER_LOW], w, 256 - w);
            }
            row[x] = pixel;
        }
    }
}

}  // namespace kelvo
