#include "parquet/fade_parquet.h"

#include <algorithm>
#include <cstdlib>

#include "core/mode.h"
#include "core/pixel.h"
#include "core/random_sequence.h"
#include "parquet/tile_grid.h"
#include "parquet/tube_parquet.h"
#include "raster/work_memory.h"

// Sections: state, colours and combiners, pattern, tube masks, tiles,
// painting, start, step.

namespace kelvo {

std::int32_t g_fadePhase = 0;
std::int32_t g_fadeOld = 0;
std::int32_t g_fadeNew = 0;
std::int32_t g_fadeCell = 0;

namespace {

// --- State -------------------------------------------------------------------

TileGridLayout g_fadeLayout;
PatternColors g_patternColors;
// Option bits of m_mode as they were at the last start or option check.
std::uint32_t g_fadeOptions = 0;
RingParams g_fadeRing;

// Sizes derived from the tile edge s and the arc radius d, all with truncating
// shifts and divisions.
struct FadeSizes {
    int s, d;
    int H;  // half tube width
    int K;  // outer half width of the tube band
    int L;  // inner half width of the tube band
    int M;  // shift of the offset arc
    int Q;  // radius of the small corner rings of the pattern
    int E;  // half width of the pattern's middle ring band
    int R;  // radius of that band
    int G;  // first row of the strands' steps
};

FadeSizes SizesFor(int s, int d) {
    FadeSizes z{};
    z.s = s;
    z.d = d;
    z.H = d >> 1;
    z.K = z.H - (z.H >> 3) - 2;
    z.L = z.K - (s >> 4) - 1;
    z.M = z.L + 3;
    z.Q = z.H >> 1;
    z.E = d >> 3;
    z.R = z.H - z.E;
    z.G = (s - 2 * z.M) >> 1;
    return z;
}

// Phases of a change.
constexpr int kFadeLastPhase = 32;

// --- Colours and combiners ---------------------------------------------------

// The two colour tables, stored as 0x00BBGGRR, in the order of PatternColors.
constexpr std::uint32_t kNormalColors[4] = {0x406C5C, 0x80FFFF, 0x00003C, 0x9B647D};
constexpr std::uint32_t kAlternateColors[4] = {0x7560EB, 0x80FFF0, 0xFFFFC0, 0x1E6400};

void LoadPatternColors(std::uint32_t options) {
    const std::uint32_t* table = (options & MODE_OPT_RADIO) != 0 ? kAlternateColors : kNormalColors;
    for (int k = 0; k < 4; ++k) g_patternColors.color[k] = PixelFromColorRef(table[k]);
}

// --- Ring walks ----------------------------------------------------------------

void WalkRing(int radius) {
    g_fadeRing.radius = radius;
    WalkCircleOctant(RingAccumulate, g_fadeRing);
}

void WalkMarks(int radius) {
    g_fadeRing.radius = radius;
    WalkCircleOctant(MarkRing, g_fadeRing);
}

void AimRing(Cell* map, int stride) {
    g_fadeRing.pixels = map;
    g_fadeRing.stride = stride;
}

void SetShading(std::int32_t flags, std::int32_t amplitude, std::int32_t offset,
                std::int32_t gainDen) {
    g_fadeRing.flags = flags;
    g_fadeRing.amplitude = amplitude;
    g_fadeRing.offset = offset;
    g_fadeRing.gainDen = gainDen;
}

void InvertIntensities(Cell* map, int edge) {
    for (int k = 0; k < edge * edge; ++k) map[k] = 255 - map[k];
}

// --- Pattern -------------------------------------------------------------------

// The background pattern S, an intensity map in the pattern slot: concentric
// quarter rings at the corners with a mark line, small rings around the corners
// and a ring band across the middle.
void BuildPattern(const FadeSizes& z, bool normalColors) {
    const int s = z.s;
    const int H = z.H;
    const int Q = z.Q;
    const int R = z.R;
    Cell* const pattern = g_tiles82[kFadePatternSlot];
    FillSquare(pattern, s, 0);
    AimRing(pattern, s);

    SetShading(RING_RISING, 45, 240, 255);
    for (int r = H; r >= 2; --r) {
        g_fadeRing.gainNum = (255 * r + 8 * H) / H;
        WalkRing(r);
    }
    SetShading(RING_RISING | 4, 0, 100, 255);
    for (int j = 1; j <= 19; ++j) {
        g_fadeRing.gainNum = (255 * j + 8 * H) / H;
        WalkRing(z.d - z.K - 1 + j);
    }
    SetShading(RING_RISING | 1, 0, 0, 255);
    g_fadeRing.gainNum = 0;
    WalkMarks(z.d - z.K - 1);
    TransformSquareInTurn(pattern, s, {TRANSFORM_BOTTOM_FROM_TOP, TRANSFORM_RIGHT_FROM_LEFT});

    // The small corner rings are drawn on the inverted pattern in the normal
    // colours, so that they shade the other way round there.
    if (normalColors) InvertIntensities(pattern, s);
    SetShading(RING_RISING, 150, 0, Q);
    g_fadeRing.gainNum = Q;
    WalkRing(Q);
    for (int n = Q - 1; n >= 1; --n) {
        g_fadeRing.gainNum = Q - (Q * n) / (Q - 1);
        WalkRing(Q + n);
        WalkRing(Q - n);
    }
    if (normalColors) InvertIntensities(pattern, s);
    TransformSquare(TRANSFORM_ANTI_TRANSPOSE, pattern, s, s);

    g_fadeRing.gainDen = R;
    g_fadeRing.gainNum = R;
    WalkRing(R);
    for (int n = z.E; n >= 1; --n) {
        g_fadeRing.gainNum = R - (R * n) / z.E;
        WalkRing(R + n);
        WalkRing(R - n);
    }
    TransformSquare(TRANSFORM_FLIP, pattern, s, s);
}

// --- Tube masks ----------------------------------------------------------------

// The tube mask around corner (0, 0) into B and C; its outer band alone into A.
void BuildTubeMasks(const FadeSizes& z) {
    const int s = z.s;
    const int d = z.d;
    const int K = z.K;
    const int L = z.L;
    Cell* const maskA = g_scratchA;
    Cell* const maskB = g_scratchB;
    FillSquare(maskB, s, 0);
    AimRing(maskB, s);

    SetShading(RING_RISING | 2, 90, 190, K);
    for (int n = K; n >= L + 1; --n) {
        g_fadeRing.gainNum = K * (n - L) / ((s >> 4) + 1);
        WalkRing(d + n);
        WalkRing(d - n);
    }
    CopyRect(maskB, maskA, s, s);

    // The centre line rises to the floor value 2.
    SetShading(RING_RISING | 2, 0, 255, 255);
    g_fadeRing.gainNum = 0;
    WalkRing(d);

    SetShading(RING_FALLING | 1, 170, 85, 255);
    g_fadeRing.gainNum = 255;
    for (int n = L; n >= 3; --n) {
        WalkRing(d + n);
        WalkRing(d - n);
    }
    SetShading(RING_RISING | 2, 105, 150, 255);
    for (int n = std::min(L, 2); n >= 1; --n) {
        WalkRing(d + n);
        WalkRing(d - n);
    }
    CopyRect(maskB, g_scratchC, s, s);
}

// --- Tiles ---------------------------------------------------------------------

// The four border tiles: the pattern in its own orientation with one tube.
void BuildBorderTiles(const FadeSizes& z) {
    const int s = z.s;
    Cell* const* const slot = g_tiles82;
    const Cell* const pattern = slot[kFadePatternSlot];
    CopyRect(pattern, slot[6], s, s);
    CopyRect(pattern, slot[5], s, s);
    TransformSquare(TRANSFORM_FLIP, slot[5], s, s);
    CopyRect(slot[5], slot[4], s, s);
    TransformSquare(TRANSFORM_MIRROR, slot[4], s, s);
    CopyRect(pattern, slot[7], s, s);
    TransformSquare(TRANSFORM_MIRROR, slot[7], s, s);

    g_fadeRing.flags = RING_RISING | 1;
    for (const int k : {6, 5, 4, 7}) {
        AimRing(slot[k], s);
        WalkMarks(z.d + z.K + 1);
        MapRect(g_scratchB, slot[k], s, s, TubeOverPattern, g_patternColors);
    }
    TransformSquare(TRANSFORM_FLIP, slot[5], s, s);
    TransformSquare(TRANSFORM_MIRROR, slot[7], s, s);
    TransformSquareInTurn(slot[4], s, {TRANSFORM_MIRROR, TRANSFORM_FLIP});
}

// Tiles 0 and 1 (the two diagonal orientations) and their uncoloured copies in
// slots 8 and 9, which carry the pattern with both mark lines.
void BuildDiagonalTiles(const FadeSizes& z) {
    const int s = z.s;
    Cell* const* const slot = g_tiles82;
    Cell* const maskB = g_scratchB;
    const int markRadius = z.d + z.K + 1;
    g_fadeRing.flags = RING_RISING | 1;

    CopyRect(slot[kFadePatternSlot], slot[0], s, s);
    AimRing(slot[0], s);
    WalkMarks(markRadius);
    TransformSquare(TRANSFORM_ANTI_TRANSPOSE, slot[0], s, s);
    WalkMarks(markRadius);
    CopyRect(slot[0], slot[8], s, s);
    TransformSquare(TRANSFORM_BELOW_ANTI_DIAGONAL, maskB, s, s);
    MapRect(maskB, slot[0], s, s, TubeOverPattern, g_patternColors);

    CopyRect(slot[kFadePatternSlot], slot[1], s, s);
    TransformSquare(TRANSFORM_FLIP, slot[1], s, s);
    AimRing(slot[1], s);
    WalkMarks(markRadius);
    TransformSquare(TRANSFORM_ANTI_TRANSPOSE, slot[1], s, s);
    WalkMarks(markRadius);
    CopyRect(slot[1], slot[9], s, s);
    MapRect(maskB, slot[1], s, s, TubeOverPattern, g_patternColors);
    TransformSquare(TRANSFORM_MIRROR, slot[1], s, s);
}

// Tiles 8 and 9: the diagonal orientations with an extra arc offset from the
// corner, which continues straight to the tile edge. Leaves the four-corner
// tube mask (without strands) in slot 11.
void BuildOffsetArcTiles(const FadeSizes& z) {
    const int s = z.s;
    const int d = z.d;
    const int L = z.L;
    const int M = z.M;
    Cell* const* const slot = g_tiles82;
    Cell* const maskA = g_scratchA;
    Cell* const maskB = g_scratchB;

    FillSquare(maskB, s, 0);
    AimRing(maskB + M, s);
    g_fadeRing.gainDen = 255;
    g_fadeRing.gainNum = 255;
    g_fadeRing.amplitude = 170;
    g_fadeRing.offset = 85;
    g_fadeRing.flags = RING_FALLING | 0x64;
    for (int n = L; n >= 4; --n) {
        WalkRing(d - n);
        g_fadeRing.flags = RING_FALLING | 2;
    }
    g_fadeRing.flags = RING_FALLING | 0x78;
    WalkRing(d - (L <= 3 ? L : 3));

    for (int r = d - L - 2; r <= d + 2; ++r) {
        std::fill_n(maskB + r * s, M, maskB[r * s + M]);
    }

    // The inner band completes the tube mask in A.
    AimRing(maskA, s);
    SetShading(RING_RISING | 2, 75, 150, 255);
    for (int n = L; n >= 1; --n) {
        g_fadeRing.gainNum = 255 * (L - n) / L;
        WalkRing(d + n);
        WalkRing(d - n);
    }
    SetShading(RING_RISING | 2, 0, 255, 255);
    g_fadeRing.gainNum = 60;
    WalkRing(d);
    CopyRect(maskA, slot[11], s, s);

    const NoParams none;
    MapRect(maskB, maskA, s, s, PickNonZero, none);
    TransformSquare(TRANSFORM_TRANSPOSE, maskB, s, s);
    MapRect(maskB, maskA, s, s, PickNonZero, none);
    TransformSquare(TRANSFORM_BELOW_ANTI_DIAGONAL, maskA, s, s);
    MapRect(maskA, slot[8], s, s, TubeOverPattern, g_patternColors);
    MapRect(maskA, slot[9], s, s, TubeOverPattern, g_patternColors);
    TransformSquare(TRANSFORM_MIRROR, slot[9], s, s);
}

// Tiles 10 and 11: tubes around all four corners, tile 10 with straight
// strands crossing between them. Finally colours the pattern slot.
void BuildStrandTiles(const FadeSizes& z) {
    const int s = z.s;
    const int d = z.d;
    const int L = z.L;
    const int M = z.M;
    const int G = z.G;
    Cell* const* const slot = g_tiles82;
    Cell* const maskB = g_scratchB;
    Cell* const maskC = g_scratchC;
    const Cell* const crossSection = maskC;  // row 0 of C
    const int firstColumn = d - L - 2;
    const int lastColumn = d - 3;

    // A strand: straight down the band, a staircase of M row pairs moving
    // right, then straight on with the cross-section reversed.
    FillSquare(maskB, s, 0);
    for (int r = 0; r < G; ++r) {
        for (int c = firstColumn; c <= lastColumn; ++c) maskB[r * s + c] = crossSection[c];
    }
    for (int t = 0; t < M; ++t) {
        Cell* const upper = maskB + (G + 2 * t) * s + t;
        Cell* const lower = upper + s;
        for (int c = firstColumn; c <= lastColumn; ++c) {
            upper[c] = c == firstColumn ? 190 : crossSection[c];
            lower[c] = c == firstColumn ? 120 : (c == lastColumn ? 160 : crossSection[c]);
        }
    }
    for (int r = G + 2 * M; r < s; ++r) {
        for (int k = 0; k < L; ++k) {
            maskB[r * s + firstColumn + M + k] = crossSection[lastColumn - k];
        }
    }

    // Slot 11 holds the tube mask of step 6; spread it to all four corners.
    TransformSquare(TRANSFORM_RIGHT_FROM_LEFT, slot[11], s, d, s);
    TransformSquare(TRANSFORM_BOTTOM_FROM_TOP, slot[11], s, s);
    const NoParams none;
    MapRect(maskB, slot[11], s, s, PickNonZero, none);
    for (const int kind : {TRANSFORM_MIRROR, TRANSFORM_ANTI_TRANSPOSE, TRANSFORM_FLIP}) {
        TransformSquare(kind, maskB, s, s);
        MapRect(maskB, slot[11], s, s, PickNonZero, none);
    }
    CopyRect(slot[kFadePatternSlot], slot[10], s, s);
    MapRect(slot[11], slot[10], s, s, TubeOverPattern, g_patternColors);

    TransformSquareInTurn(maskC, s, {TRANSFORM_BOTTOM_FROM_TOP, TRANSFORM_RIGHT_FROM_LEFT});
    CopyRect(slot[kFadePatternSlot], slot[11], s, s);
    MapRect(maskC, slot[11], s, s, TubeOverPattern, g_patternColors);

    FillSquare(maskB, s, 0);
    MapRect(maskB, slot[kFadePatternSlot], s, s, TubeOverPattern, g_patternColors);
}

void BuildFadeTiles() {
    const FadeSizes z = SizesFor(g_fadeLayout.tileEdge, g_fadeLayout.arcRadius);
    BuildPattern(z, (g_fadeOptions & MODE_OPT_RADIO) == 0);
    BuildTubeMasks(z);
    BuildBorderTiles(z);
    BuildDiagonalTiles(z);
    BuildOffsetArcTiles(z);
    BuildStrandTiles(z);
}

// --- Painting ------------------------------------------------------------------

// Fills the margins around a grid smaller than the frame with pieces of the
// coloured pattern, so that the pattern continues the grid's tiling: the
// margin before the grid shows the end of a tile, the margin after it the start.
void PaintMargins() {
    const TileGridLayout& layout = g_fadeLayout;
    const int N = layout.frameSide;
    const int s = layout.tileEdge;
    const int grid = layout.count * s;
    const int before = (N - grid) >> 1;
    const int after = N - grid - before;
    if (before <= 0) return;
    const Cell* const pattern = g_tiles82[kFadePatternSlot];
    Cell* const frame = g_pixels;

    // Copies the pattern rows [row, row + height) and columns [column, column
    // + width) to the frame at (frameRow, frameColumn).
    auto piece = [&](int row, int column, int width, int height, int frameRow, int frameColumn) {
        CopyRect(pattern + row * s + column, frame + frameRow * N + frameColumn, width, height, s,
                 N);
    };
    // A band of `height` pattern rows from `row`, placed at frame row frameRow.
    auto band = [&](int row, int height, int frameRow) {
        piece(row, s - before, before, height, frameRow, 0);
        for (int j = 0; j < layout.count; ++j) piece(row, 0, s, height, frameRow, before + s * j);
        piece(row, 0, after, height, frameRow, before + grid);
    };
    band(s - before, before, 0);
    for (int i = 0; i < layout.count; ++i) {
        piece(0, s - before, before, s, before + s * i, 0);
        piece(0, 0, after, s, before + s * i, before + grid);
    }
    band(0, after, before + grid);
}

void PaintFadeFrame() {
    const TileGridLayout& layout = g_fadeLayout;
    FillSquare(g_pixels, layout.frameSide, g_patternColors.color[3]);
    BuildFadeTiles();
    PaintMargins();
    PaintCellGrid(g_pixels, layout.frameSide, g_tiles82, layout.tileEdge, layout.count,
                  layout.origin);
}

// The tile that follows `oldCode` by the change rule, from the random value u.
std::int32_t NextFadeCode(std::int32_t oldCode, int u) {
    if ((oldCode & 2) != 0) return u & 9;
    if ((u & 0x0E) == 0) return (oldCode & 1) == 0 ? 11 : 10;
    return oldCode ^ 1 ^ ((u & 1) != 0 ? 8 : 0);
}

// Picks a random interior cell and its next tile; stores the new code.
void BeginChange() {
    const TileGridLayout& layout = g_fadeLayout;
    const int count = layout.count;
    const int r = NextRandom() | 0x10000000;
    const int u = r >> 6;
    const int j = r % (count - 2) + 1;
    const int i = (r >> 3) % (count - 2) + 1;
    std::int32_t& code = g_cellGrid[i * count + j];
    g_fadeOld = code & 0xFF;
    g_fadeNew = NextFadeCode(g_fadeOld, u);
    code = (code & ~0xFF) | g_fadeNew;
    // Interior cells lie wholly inside the frame.
    g_fadeCell = CellPixelIndex(layout.frameSide, layout.origin, layout.tileEdge, i, j);
}

void ShowSlot(int slotIndex) {
    const TileGridLayout& layout = g_fadeLayout;
    const int s = layout.tileEdge;
    CopyRect(g_tiles82[slotIndex], g_pixels + g_fadeCell, s, s, s, layout.frameSide);
}

}  // namespace

// --- Colours and combiners -------------------------------------------------------

const TileGridLayout& CurrentFadeLayout() { return g_fadeLayout; }
const PatternColors& CurrentPatternColors() { return g_patternColors; }

Cell TubeOverPattern(Cell mask, Cell pattern, const PatternColors& colors) {
    const auto maskValue = static_cast<std::int32_t>(mask);
    const auto patternValue = static_cast<std::int32_t>(pattern);
    if (maskValue != 0) {
        const Cell from = patternValue == 1 ? colors.color[3] : colors.color[1];
        return BlendPixels(from, colors.color[0], maskValue);
    }
    return BlendPixels(colors.color[3], colors.color[2], patternValue);
}

void MarkRing(int x, int y, int /*err*/, RingParams& params) {
    const Cell value = static_cast<Cell>(params.flags & RING_FLOOR_MASK);
    Cell* const map = params.pixels;
    const int stride = params.stride;
    map[y * stride + x] = value;
    if (x >= 1) map[y * stride + x - 1] = value;
    if (x != y) {
        map[x * stride + y] = value;
        if (x >= 1) map[(x - 1) * stride + y] = value;
    }
}

void CrossfadeTiles(int s, int newSlot, int oldSlot, int destSlot, int a, int b) {
    const Cell* const newTile = g_tiles82[newSlot];
    const Cell* const oldTile = g_tiles82[oldSlot];
    Cell* const destination = g_tiles82[destSlot];
    const bool nearOld = a < b - a;
    auto channel = [&](Cell oldPixel, Cell newPixel, int shift) {
        const auto from = static_cast<std::int32_t>((oldPixel >> shift) & 0xFF);
        const auto to = static_cast<std::int32_t>((newPixel >> shift) & 0xFF);
        std::int32_t v = (from * (b - a) + to * a) / b;
        // Keep the fade from dipping darker than the nearer end.
        if (nearOld) {
            if (v < from) v = (v + from) >> 1;
        } else if (v < to) {
            v = (v + to) >> 1;
        }
        return v;
    };
    for (int k = 0; k < s * s; ++k) {
        const Cell oldPixel = oldTile[k];
        const Cell newPixel = newTile[k];
        destination[k] =
            static_cast<Cell>(channel(oldPixel, newPixel, 16) << 16 |
                              channel(oldPixel, newPixel, 8) << 8 | channel(oldPixel, newPixel, 0));
    }
}

// --- Start -----------------------------------------------------------------------

std::int32_t StartFadeParquet(DialogState& dialog) {
    const int frameSide = dialog.m_width;
    g_fadeLayout = {};
    g_fadePhase = 0;
    if (g_pixels == nullptr || g_scratchA == nullptr || frameSide < kFadeSmallestSide) return 0;

    g_fadeLayout = TubeGridLayout(frameSide, kFadeLargestTile);
    if (g_fadeLayout.count == 0) return 0;

    FillCellGrid(g_fadeLayout.count);
    g_fadeOptions = dialog.m_mode.load() & MODE_OPTIONS;
    LoadPatternColors(g_fadeOptions);
    SetCellGeometry(g_fadeLayout);
    PaintFadeFrame();
    return g_fadeLayout.count;
}

// --- Step ------------------------------------------------------------------------

std::int32_t StepFadeParquet(DialogState& dialog, std::int32_t k) {
    const TileGridLayout& layout = g_fadeLayout;
    if (layout.count == 0) return 1;

    if (TakeColorOptionChange(dialog.m_mode.load(), g_fadeOptions)) {
        // The repaint shows the changing cell with its new tile already.
        LoadPatternColors(g_fadeOptions);
        PaintFadeFrame();
        g_fadePhase = 0;
        return 1;
    }
    // A grid of two cells a side has no interior cell to change.
    if (k <= 0 || layout.count <= 2) return 1;

    for (std::int32_t frame = 0; frame < k; ++frame) {
        if (g_fadePhase == 0) {
            BeginChange();
            ShowSlot(g_fadeOld);
        } else if (g_fadePhase <= kFadeSteps) {
            // Only the frame that will be presented is blended.
            if (frame == k - 1) {
                CrossfadeTiles(layout.tileEdge, g_fadeNew, g_fadeOld, kFadeBlendSlot, g_fadePhase,
                               kFadeSteps);
                ShowSlot(kFadeBlendSlot);
            } else {
                ShowSlot(g_fadeNew);
            }
        } else {
            ShowSlot(g_fadeNew);
            if (g_fadePhase == kFadeLastPhase) g_fadePhase = -1;
        }
        ++g_fadePhase;
    }
    return 1;
}

}  // namespace kelvo
