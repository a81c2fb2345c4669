#include "parquet/tube_parquet.h"

#include <algorithm>
#include <cstdlib>

#include "core/mode.h"
#include "core/pixel.h"
#include "core/random_sequence.h"
#include "parquet/tile_grid.h"
#include "raster/work_memory.h"

// Sections: state, colours and combiners, tiles, start, step.

namespace kelvo {

std::int32_t g_turnFrames[kTurnScriptLength] = {};
std::int32_t g_turnPos = 0;
std::int32_t g_turnCell = 0;

namespace {

// --- State -------------------------------------------------------------------

TileGridLayout g_tubeLayout;
TubeColors g_tubeColors;
// Option bits of m_mode as they were at the last start or option check.
std::uint32_t g_tubeOptions = 0;
RingParams g_tubeRing;

// Slots of g_tiles64 by role.
enum TubeSlot : int {
    TUBE_DIAGONAL = 0,  // tubes around corners (0, 0) and (s-1, s-1)
    TUBE_CROSS = 1,     // tubes around corners (0, s-1) and (s-1, 0), lit
    TUBE_BORDER_FAR = 4,
    TUBE_BORDER_LOW_LEFT = 5,
    TUBE_BASE = 6,  // one unlit tube around corner (0, 0)
    TUBE_BORDER_RIGHT = 7,
};

constexpr std::int32_t ScriptEntry(int slot, int hold) { return hold << 16 | slot; }

// Intermediate images of a turn; the entries at positions 1, 2, 10 and 11
// depend on the direction of the turn.
constexpr int kTurnMiddle[7] = {2, 8, 9, 3, 9, 8, 2};
constexpr int kTurnToCross[4] = {10, 12, 13, 11};
constexpr int kTurnToDiagonal[4] = {11, 13, 12, 10};
constexpr int kTurnEdgePositions[4] = {1, 2, 10, 11};
// The edge entries a start presets before any turn has chosen a direction.
constexpr int kTurnPresetEdges[4] = {10, 12, 12, 11};

// --- Colours and combiners ---------------------------------------------------

// The two colour tables, stored as 0x00BBGGRR, in the order of TubeColors.
constexpr std::uint32_t kNormalColors[6] = {0x400020, 0x8000FF, 0xA000A0,
                                            0x000040, 0xB40000, 0xFF9B9B};
constexpr std::uint32_t kAlternateColors[6] = {0x7F7FFF, 0x80FFE0, 0x7F7FC0,
                                               0xFFFFC0, 0x7F4040, 0x7F4040};

void LoadTubeColors(std::uint32_t options) {
    const std::uint32_t* table = (options & MODE_OPT_RADIO) != 0 ? kAlternateColors : kNormalColors;
    for (int k = 0; k < 6; ++k) g_tubeColors.color[k] = PixelFromColorRef(table[k]);
}

// --- Tiles -------------------------------------------------------------------

void WalkRing(int radius) {
    g_tubeRing.radius = radius;
    WalkCircleOctant(RingAccumulate, g_tubeRing);
}

// Points the ring block at an s x s map and sets its shading fields.
void AimRing(Cell* map, int edge, std::int32_t flags, std::int32_t amplitude, std::int32_t offset,
             std::int32_t gainDen) {
    g_tubeRing.pixels = map;
    g_tubeRing.stride = edge;
    g_tubeRing.flags = flags;
    g_tubeRing.amplitude = amplitude;
    g_tubeRing.offset = offset;
    g_tubeRing.gainDen = gainDen;
}

// Copies an s x s tile shifted right by `shift` columns: the uncovered columns
// on the left repeat the source's first column, the columns pushed past the
// right edge are dropped. 0 <= shift < edge.
void CopyShifted(const Cell* source, Cell* destination, int edge, int shift) {
    CopyRect(source, destination + shift, edge - shift, edge, edge, edge);
    for (int row = 0; row < edge; ++row) {
        std::fill_n(destination + row * edge, shift, source[row * edge]);
    }
}

// Builds the fourteen tiles in g_tiles64 from masks drawn in g_scratchB.
void BuildTubeTiles() {
    const int s = g_tubeLayout.tileEdge;
    const int d = g_tubeLayout.arcRadius;
    const int h = d >> 1;  // half tube width
    const int q = d >> 2;
    Cell* const* const slot = g_tiles64;
    Cell* const mask = g_scratchB;

    // Glow around corner (0, 0): rings on both sides of the arc, stronger
    // toward the tube.
    FillSquare(slot[5], s, 0);
    AimRing(slot[5], s, RING_RISING, 58, 158, q);
    g_tubeRing.gainNum = 0;
    for (int j = h + q; j >= h + 1; --j) {
        g_tubeRing.gainNum += 2;
        WalkRing(d + j);
        WalkRing(d - j);
    }

    // Tube mask: the centre line marked with the floor value 2, then bands
    // that grow toward the centre.
    FillSquare(mask, s, 0);
    AimRing(mask, s, 2, 0, 0, h);
    g_tubeRing.gainNum = 0;
    WalkRing(d);
    AimRing(mask, s, RING_RISING | 2, 90, 240, h);
    for (int i = h; i >= 1; --i) {
        g_tubeRing.gainNum = i;
        WalkRing(d + i);
        WalkRing(d - i);
    }
    MapRect(mask, slot[5], s, s, ShadeTube, g_tubeColors);

    CopyRect(slot[5], slot[TUBE_BASE], s, s);
    CopyRect(slot[5], slot[TUBE_BORDER_FAR], s, s);
    TransformSquare(TRANSFORM_ANTI_TRANSPOSE, slot[TUBE_BORDER_FAR], s, s);
    CopyRect(slot[5], slot[TUBE_DIAGONAL], s, s);
    TransformSquare(TRANSFORM_BELOW_ANTI_DIAGONAL, slot[TUBE_DIAGONAL], s, s);
    CopyRect(slot[TUBE_DIAGONAL], slot[TUBE_CROSS], s, s);
    CopyRect(slot[5], slot[TUBE_BORDER_RIGHT], s, s);

    // Inner highlight: a band just inside the arc.
    FillSquare(mask, s, 0);
    AimRing(mask, s, RING_RISING, 150, 0, q);
    for (int n = q; n >= 1; --n) {
        g_tubeRing.gainNum = q - n;
        WalkRing(d - q + n);
        WalkRing(d - q - n);
    }
    g_tubeRing.gainNum = q;
    WalkRing(d - q);
    const Cell innerLight = g_tubeColors.color[4];
    MapRect(mask, slot[TUBE_BORDER_LOW_LEFT], s, s, AddLight, innerLight);
    TransformSquare(TRANSFORM_FLIP, slot[TUBE_BORDER_LOW_LEFT], s, s);
    MapRect(mask, slot[TUBE_CROSS], s, s, AddLight, innerLight);
    TransformSquare(TRANSFORM_ANTI_TRANSPOSE, slot[TUBE_CROSS], s, s);

    // Outer highlight: a band just outside the arc.
    FillSquare(mask, s, 0);
    AimRing(mask, s, RING_RISING, 180, -20, q);
    for (int n = q; n >= 1; --n) {
        g_tubeRing.gainNum = q - n;
        WalkRing(d + (q - 2) - n);
        WalkRing(d + (q - 2) + n);
    }
    g_tubeRing.amplitude = 200;
    g_tubeRing.gainNum = q;
    WalkRing(d + q - 2);
    const Cell outerLight = g_tubeColors.color[5];
    MapRect(mask, slot[TUBE_BORDER_RIGHT], s, s, AddLight, outerLight);
    TransformSquare(TRANSFORM_MIRROR, slot[TUBE_BORDER_RIGHT], s, s);
    MapRect(mask, slot[TUBE_CROSS], s, s, AddLight, outerLight);
    TransformSquare(TRANSFORM_MIRROR, slot[TUBE_CROSS], s, s);

    // Intermediate images of a turn, made from the unlit base tube.
    const Cell* const base = slot[TUBE_BASE];
    CopyRect(base, slot[2], s, s);
    TransformSquareInTurn(slot[2], s, {8, 12, 10});
    CopyRect(base, slot[3], s, s);
    TransformSquareInTurn(slot[3], s, {5, 7});

    // The shifted images; e is at least 4 for every supported frame side.
    const int e = s >> 3;
    CopyShifted(base, slot[8], s, e - (e >> 1));
    TransformSquareInTurn(slot[8], s, {8, 12, 10});
    CopyShifted(base, slot[9], s, e);
    TransformSquareInTurn(slot[9], s, {7, 12, 10});
    CopyShifted(base, slot[10], s, e + (e >> 2));
    TransformSquareInTurn(slot[10], s, {12, 10});
    CopyRect(slot[10], slot[11], s, s);
    TransformSquare(TRANSFORM_FLIP, slot[11], s, s);
    CopyShifted(base, slot[12], s, 2 * e - 1);
    TransformSquareInTurn(slot[12], s, {12, 10});
    CopyRect(slot[12], slot[13], s, s);
    TransformSquare(TRANSFORM_FLIP, slot[13], s, s);
}

// Fills the frame with the ground, builds the tiles and paints the grid.
void PaintTubeFrame() {
    const TileGridLayout& layout = g_tubeLayout;
    FillSquare(g_pixels, layout.frameSide, g_tubeColors.color[3]);
    BuildTubeTiles();
    PaintCellGrid(g_pixels, layout.frameSide, g_tiles64, layout.tileEdge, layout.count,
                  layout.origin);
}

void PresetTurnScript() {
    for (int k = 0; k < 7; ++k) g_turnFrames[3 + k] = ScriptEntry(kTurnMiddle[k], 1);
    for (int k = 0; k < 4; ++k) {
        g_turnFrames[kTurnEdgePositions[k]] = ScriptEntry(kTurnPresetEdges[k], 1);
    }
    g_turnFrames[kTurnScriptLength - 1] = kTurnScriptEnd;
}

// Picks a random interior cell, swaps its code between the two orientations
// and loads the script for the direction of the turn.
void BeginTurn() {
    const TileGridLayout& layout = g_tubeLayout;
    const int count = layout.count;
    const int r = NextRandom() | 0x10000000;
    const int j = r % (count - 2) + 1;
    const int i = (r >> 7) % (count - 2) + 1;
    std::int32_t& code = g_cellGrid[i * count + j];
    code ^= 1;
    const std::int32_t newCode = code;
    // Interior cells lie wholly inside the frame.
    g_turnCell = CellPixelIndex(layout.frameSide, layout.origin, layout.tileEdge, i, j);
    g_turnFrames[0] = ScriptEntry(newCode & 0xFFFF, kTurnFinalHold);
    const int* edges = (newCode & 1) != 0 ? kTurnToCross : kTurnToDiagonal;
    for (int k = 0; k < 4; ++k) g_turnFrames[kTurnEdgePositions[k]] = ScriptEntry(edges[k], 1);
}

}  // namespace

// --- Colours and combiners -----------------------------------------------------

const TileGridLayout& CurrentTubeLayout() { return g_tubeLayout; }
const TubeColors& CurrentTubeColors() { return g_tubeColors; }

Cell BlendPixels(Cell from, Cell to, std::int32_t alpha) {
    alpha = std::clamp(alpha, 0, 255);
    auto channel = [&](int shift) {
        const auto first = static_cast<std::int32_t>((from >> shift) & 0xFF);
        const auto second = static_cast<std::int32_t>((to >> shift) & 0xFF);
        return first * (255 - alpha) / 255 + second * alpha / 255;
    };
    return static_cast<Cell>(channel(16) << 16 | channel(8) << 8 | channel(0));
}

Cell ShadeTube(Cell mask, Cell glow, const TubeColors& colors) {
    const auto maskValue = static_cast<std::int32_t>(mask);
    const auto glowValue = static_cast<std::int32_t>(glow);
    if (maskValue != 0) {
        const Cell from = glowValue != 0 ? colors.color[2] : colors.color[1];
        return BlendPixels(from, colors.color[0], maskValue);
    }
    return BlendPixels(colors.color[3], colors.color[2], glowValue);
}

Cell AddLight(Cell mask, Cell pixel, const Cell& light) {
    const auto maskValue = static_cast<std::int32_t>(mask);
    if (maskValue <= 0) return pixel;
    const std::int32_t alpha = std::min(maskValue, 255);
    auto channel = [&](int shift) {
        const auto base = static_cast<std::int32_t>((pixel >> shift) & 0xFF);
        const auto add = static_cast<std::int32_t>((light >> shift) & 0xFF);
        return std::min(255, base + add * alpha / 255);
    };
    return static_cast<Cell>(channel(16) << 16 | channel(8) << 8 | channel(0));
}

// --- Start -----------------------------------------------------------------------

std::int32_t StartTubeParquet(DialogState& dialog) {
    const int frameSide = dialog.m_width;
    g_tubeLayout = {};
    g_turnPos = 0;
    // The script is preset even when nothing can be drawn, so that the
    // fast-forward unit is one whole turn after every start.
    PresetTurnScript();
    if (g_pixels == nullptr || g_scratchB == nullptr || frameSide < kTubeSmallestSide) return 0;

    g_tubeLayout = TubeGridLayout(frameSide, kTubeLargestTile);
    if (g_tubeLayout.count == 0) return 0;

    FillCellGrid(g_tubeLayout.count);
    g_tubeOptions = dialog.m_mode.load() & MODE_OPTIONS;
    LoadTubeColors(g_tubeOptions);
    SetCellGeometry(g_tubeLayout);
    PaintTubeFrame();
    return g_tubeLayout.count;
}

// --- Step ------------------------------------------------------------------------

std::int32_t StepTubeParquet(DialogState& dialog, std::int32_t k) {
    const TileGridLayout& layout = g_tubeLayout;
    if (layout.count == 0) return 1;

    if (TakeColorOptionChange(dialog.m_mode.load(), g_tubeOptions)) {
        // A turn in progress goes on at the next call; its cell already shows
        // the final tile after the repaint.
        LoadTubeColors(g_tubeOptions);
        PaintTubeFrame();
        return 1;
    }
    // A grid of two cells a side has no interior cell to turn.
    if (k <= 0 || layout.count <= 2) return 1;

    const int s = layout.tileEdge;
    std::int32_t entry = 0;
    for (std::int32_t frame = 0; frame < k; ++frame) {
        if (g_turnPos == 0) BeginTurn();
        ++g_turnPos;
        entry = g_turnFrames[g_turnPos];
        if (entry < 0) {
            g_turnPos = 0;
            entry = g_turnFrames[0];
        }
        CopyRect(g_tiles64[entry & 0xFFFF], g_pixels + g_turnCell, s, s, s, layout.frameSide);
    }
    return entry >> 16;
}

std::int32_t TubeFastForwardUnit() {
    std::int32_t frames = 0;
    while (frames < kTurnScriptLength && g_turnFrames[frames] >= 0) ++frames;
    return frames;
}

}  // namespace kelvo
