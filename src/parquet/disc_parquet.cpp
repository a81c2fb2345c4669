#include "parquet/disc_parquet.h"

#include <cstdlib>

#include "core/mode.h"
#include "core/pixel.h"
#include "core/random_sequence.h"
#include "parquet/tile_grid.h"
#include "raster/work_memory.h"

// Sections: state, grid geometry, colours, tiles, start, step.

namespace kelvo {

namespace {

// --- State -------------------------------------------------------------------

// Grid side and origin of the current start; a count of 0 (before any start)
// makes steps do nothing.
int g_discCount = 0;
int g_discOrigin = 0;
// Option bits of m_mode as they were at the last start or option check.
std::uint32_t g_discOptions = 0;
TwoColorParams g_discColors;
RingParams g_discRing;

// The colour pair, stored as 0x00BBGGRR: the discs' colour first, the ground second.
constexpr std::uint32_t kColorPair[2] = {0x00003F, 0xE0FFFF};

// --- Colours -----------------------------------------------------------------

// Loads the colour parameters; the colour option swaps the two entries.
void ApplyColorOption(std::uint32_t options) {
    const bool swapped = (options & MODE_OPT_RADIO) != 0;
    const std::uint32_t first = kColorPair[swapped ? 1 : 0];
    const std::uint32_t second = kColorPair[swapped ? 0 : 1];
    auto red = [](std::uint32_t stored) { return static_cast<std::int32_t>(stored & 0xFF); };
    auto green = [](std::uint32_t stored) {
        return static_cast<std::int32_t>((stored >> 8) & 0xFF);
    };
    auto blue = [](std::uint32_t stored) {
        return static_cast<std::int32_t>((stored >> 16) & 0xFF);
    };
    auto pixel = [](std::uint32_t stored) {
        return static_cast<std::int32_t>(PixelFromColorRef(stored));
    };
    g_discColors = {red(first),  green(first),  blue(first),  pixel(first),
                    red(second), green(second), blue(second), pixel(second)};
}

// --- Tiles -------------------------------------------------------------------

// Walks the quarter ring of radius 18 around the mask's corner (0, 0) with
// RingMask in the given mode.
void WalkMaskRing(Cell* mask, int mode) {
    g_discRing.flags = mode << RING_MODE_SHIFT;
    g_discRing.pixels = mask;
    g_discRing.stride = kDiscCellEdge;
    g_discRing.radius = kDiscRadius;
    WalkCircleOctant(RingMask, g_discRing);
}

// Builds the eight tiles in g_tiles36 from masks drawn in g_scratchB.
void BuildDiscTiles() {
    constexpr int edge = kDiscCellEdge;
    Cell* const mask = g_scratchB;
    Cell* const* const slot = g_tiles36;

    // A filled quarter disc at corner (0, 0) with a soft edge: the ring's
    // inner side is 255, and each row is filled from the left up to it.
    FillSquare(mask, edge, 0);
    WalkMaskRing(mask, 5);
    for (int i = 0; i < kDiscRadius; ++i) {
        for (int j = 0; j < kDiscRadius && mask[i * edge + j] == 0; ++j) mask[i * edge + j] = 255;
    }
    MapRect(mask, slot[6], edge, edge, BlendTwoColors, g_discColors);
    CopyTransformed(TRANSFORM_MIRROR, slot[6], slot[7], edge, edge);
    CopyTransformed(TRANSFORM_FLIP, slot[7], slot[4], edge, edge);
    CopyTransformed(TRANSFORM_FLIP, slot[6], slot[5], edge, edge);
    MapRect(mask, slot[0], edge, edge, BlendTwoColors, g_discColors);
    TransformSquare(TRANSFORM_BELOW_ANTI_DIAGONAL, slot[0], edge, edge);
    CopyTransformed(TRANSFORM_FLIP, slot[0], slot[1], edge, edge);

    // The complement: 255 outside the quarter disc, filled from the right end
    // of every row up to the ring.
    FillSquare(mask, edge, 0);
    WalkMaskRing(mask, 4);
    for (int i = 0; i < edge; ++i) {
        for (int j = edge - 1; j >= 0 && mask[i * edge + j] == 0; --j) mask[i * edge + j] = 255;
    }
    MapRect(mask, slot[3], edge, edge, BlendTwoColors, g_discColors);
    TransformSquare(TRANSFORM_BELOW_ANTI_DIAGONAL, slot[3], edge, edge);
    CopyTransformed(TRANSFORM_FLIP, slot[3], slot[2], edge, edge);
}

// Fills the frame with the ground colour, builds the tiles and paints the grid.
void PaintDiscFrame(int frameSide) {
    FillSquare(g_pixels, frameSide, static_cast<Cell>(g_discColors.pixel2));
    BuildDiscTiles();
    PaintCellGrid(g_pixels, frameSide, g_tiles36, kDiscCellEdge, g_discCount, g_discOrigin);
}

}  // namespace

// --- Grid geometry -------------------------------------------------------------

static_assert(kDiscCellEdge == 35, "g_cellGrid is sized for the discs' 35-pixel cells");

int DiscGridCount(int frameSide) {
    const int count = (((frameSide - 36) / kDiscCellEdge) & ~1) + 2;
    return count > 0 ? count : 0;
}

int DiscGridOrigin(int frameSide) {
    return (frameSide - kDiscCellEdge * DiscGridCount(frameSide)) >> 1;
}

const TwoColorParams& DiscColors() { return g_discColors; }

Cell BlendTwoColors(Cell alpha, Cell /*ignored*/, const TwoColorParams& params) {
    const auto weight = static_cast<std::int32_t>(alpha);
    if (weight == 0) return static_cast<Cell>(params.pixel2);
    if (weight == 255) return static_cast<Cell>(params.pixel1);
    auto mix = [weight](std::int32_t first, std::int32_t second) {
        return (first * (weight + 1) + second * (256 - weight)) >> 8;
    };
    const std::int32_t red = mix(params.red1, params.red2);
    const std::int32_t green = mix(params.green1, params.green2);
    const std::int32_t blue = mix(params.blue1, params.blue2);
    return static_cast<Cell>(red << 16 | green << 8 | blue);
}

// --- Start -----------------------------------------------------------------------

std::int32_t StartDiscParquet(DialogState& dialog) {
    const int frameSide = dialog.m_width;
    g_discCount = 0;
    if (g_pixels == nullptr || g_scratchB == nullptr) return 0;
    const int count = DiscGridCount(frameSide);
    if (count == 0) return 0;
    // The grid table holds the grid of the largest picture; a larger frame
    // (which no caller makes) is left as it is.
    if (count > kCellGridSide) return 0;
    g_discCount = count;
    g_discOrigin = (frameSide - kDiscCellEdge * g_discCount) >> 1;

    g_discOptions = dialog.m_mode.load() & MODE_OPTIONS;
    ApplyColorOption(g_discOptions);
    FillCellGrid(g_discCount);
    PaintDiscFrame(frameSide);
    return g_discCount;
}

// --- Step ------------------------------------------------------------------------

std::int32_t StepDiscParquet(DialogState& dialog, std::int32_t k) {
    const int count = g_discCount;
    if (count == 0) return 0;
    const int frameSide = dialog.m_width;

    if (TakeColorOptionChange(dialog.m_mode.load(), g_discOptions)) {
        ApplyColorOption(g_discOptions);
        PaintDiscFrame(frameSide);
        return count;
    }
    // A grid of two cells a side has only border cells.
    if (count <= 2) return count;

    const int origin = g_discOrigin;
    for (std::int32_t change = 0; change < k; ++change) {
        const int r = NextRandom() | 0x10000000;
        const int j = r % (count - 2) + 1;
        const int i = (r >> 7) % (count - 2) + 1;
        std::int32_t& code = g_cellGrid[i * count + j];
        code ^= 2;
        // Interior cells lie wholly inside the frame.
        Cell* const place = g_pixels + CellPixelIndex(frameSide, origin, kDiscCellEdge, i, j);
        CopyRect(g_tiles36[code & 0xFF], place, kDiscCellEdge, kDiscCellEdge, kDiscCellEdge,
                 frameSide);
    }
    return count;
}

}  // namespace kelvo
