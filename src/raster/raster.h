#pragma once

// Raster primitives of the parquet drawings: operations on rectangular arrays
// of 32-bit cells, an integer circle walker with its ring plotters, and the
// cell geometry the tiled drawings share.
//
// Sections:
//   1. Cells and arrays
//   2. Array operations (FillSquare, CopyRect, MapRect, TransformSquare, CopyTransformed)
//   3. Circle walker and plotters (RingParams, WalkCircleOctant, RingAccumulate, RingMask)
//   4. Combiners (PickNonZero)
//   5. Cell geometry and the cell grid of the tiled drawings
//
// Rules for callers:
// - Callers must do clipping. No operation here checks a size, a stride or a
//   pointer; every rectangle (with its stride) must lie inside its array.
// - Nothing here allocates or reports errors.
// - A stride argument of 0 selects the default that the operation names.
// - Source and destination rectangles of one call never overlap.
// - Everything here runs on the render thread only; nothing is locked.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <type_traits>

#include "core/picture_sides.h"

namespace kelvo {

// ---------------------------------------------------------------------------
// 1. Cells and arrays
// ---------------------------------------------------------------------------

// One cell of an array: a pixel 0x00RRGGBB (the frame buffer, tile images) or
// an intensity 0..255 (masks). Arrays are row-major: cell (row r, column c)
// lies at r * stride + c. The callbacks below compute in signed 32-bit
// arithmetic (divisions truncate toward zero, shifts are arithmetic); cell
// values always fit into 31 bits, so the conversion is exact.
using Cell = std::uint32_t;

// ---------------------------------------------------------------------------
// 2. Array operations
// ---------------------------------------------------------------------------

// Sets cells[0 .. side*side - 1] to `value`. A side of 0 or less writes nothing.
void FillSquare(Cell* cells, int side, Cell value);

// For each row r < height and column c < width:
//   destination[r * destinationStride + c] = source[r * sourceStride + c].
// sourceStride 0 means width; destinationStride 0 means the (defaulted) sourceStride.
// Rows are copied in increasing order. A width or height of 0 writes nothing.
void CopyRect(const Cell* source, Cell* destination, int width, int height, int sourceStride = 0,
              int destinationStride = 0);

// A combiner of MapRect: (source cell, current destination cell, its parameter
// block) -> new destination cell.
template <typename Params>
using Combiner = Cell (*)(Cell source, Cell destination, const Params& params);

// For each cell of the rectangle, row by row and left to right:
//   destination cell = combiner(source cell, destination cell, params).
// Same stride defaults as CopyRect. A width or height of 0 writes nothing.
template <typename Params>
void MapRect(const Cell* source, Cell* destination, int width, int height,
             Combiner<Params> combiner, const std::type_identity_t<Params>& params,
             int sourceStride = 0, int destinationStride = 0) {
    if (sourceStride == 0) sourceStride = width;
    if (destinationStride == 0) destinationStride = sourceStride;
    for (int row = 0; row < height; ++row) {
        const Cell* sourceRow = source + static_cast<std::ptrdiff_t>(row) * sourceStride;
        Cell* destinationRow = destination + static_cast<std::ptrdiff_t>(row) * destinationStride;
        for (int column = 0; column < width; ++column) {
            destinationRow[column] = combiner(sourceRow[column], destinationRow[column], params);
        }
    }
}

// Kinds of TransformSquare. With m = min(width, height), for cell (row, column):
enum TransformKind : int {
    TRANSFORM_MIRROR = 1,                // swap (r, k) and (r, w-1-k) for k < w/2
    TRANSFORM_FLIP = 2,                  // swap rows k and h-1-k for k < h/2
    TRANSFORM_TRANSPOSE = 3,             // m*m square: swap (i, j) and (j, i), i < j
    TRANSFORM_ANTI_TRANSPOSE = 4,        // m*m square: swap (i, j) and (m-1-j, m-1-i), i+j < m-1
    TRANSFORM_RIGHT_FROM_LEFT = 5,       // (r, w-1-k) := (r, k) for k < w/2
    TRANSFORM_LEFT_FROM_RIGHT = 6,       // (r, k) := (r, w-1-k) for k < w/2
    TRANSFORM_BOTTOM_FROM_TOP = 7,       // row h-1-k := row k for k < h/2
    TRANSFORM_TOP_FROM_BOTTOM = 8,       // row k := row h-1-k for k < h/2
    TRANSFORM_BELOW_DIAGONAL = 9,        // (j, i) := (i, j) for i < j < m
    TRANSFORM_BELOW_ANTI_DIAGONAL = 10,  // (m-1-j, m-1-i) := (i, j) for i+j < m-1
    TRANSFORM_ABOVE_ANTI_DIAGONAL = 11,  // (i, j) := (m-1-j, m-1-i) for i+j < m-1
    TRANSFORM_ABOVE_DIAGONAL = 12,       // (i, j) := (j, i) for i < j < m
};

// Rearranges the width x height array in place by `kind` (1..12 as listed
// above; any other kind does nothing). stride 0 means width. Halves are taken
// with truncation: with an odd size the middle row or column stays, and the
// diagonals themselves never change. Kinds 3, 4 and 9-12 act on the top-left
// m x m square only.
void TransformSquare(int kind, Cell* cells, int width, int height, int stride = 0);

// TransformSquare of an edge x edge square (stride edge) by each kind in turn.
void TransformSquareInTurn(Cell* square, int edge, std::initializer_list<int> kinds);

// Writes a transformed copy of the source into the destination:
//   kind 1: destination(r, w-1-k) = source(r, k) for r < h, k < w (mirror);
//   kind 2: destination(h-1-r, k) = source(r, k) (flip);
//   kind 3: destination(k, r) = source(r, k) for r, k < m (transpose);
//   kind 4: destination(m-1-k, m-1-r) = source(r, k) for r, k < m (anti-transpose);
//   other kinds: nothing.
// sourceStride 0 means width; destinationStride 0 means the (defaulted) sourceStride.
void CopyTransformed(int kind, const Cell* source, Cell* destination, int width, int height,
                     int sourceStride = 0, int destinationStride = 0);

// ---------------------------------------------------------------------------
// 3. Circle walker and plotters
// ---------------------------------------------------------------------------

// Flags of RingParams.
inline constexpr std::int32_t RING_FLOOR_MASK = 0xFF;  // floor of RingAccumulate
inline constexpr std::int32_t RING_MODE_MASK = 0xF00;  // mode of RingMask
inline constexpr int RING_MODE_SHIFT = 8;
inline constexpr std::int32_t RING_RISING = 0x01000000;   // rising gradient (wins)
inline constexpr std::int32_t RING_FALLING = 0x02000000;  // falling gradient

// Parameters of one circle walk and its plotter. Each drawing owns one block
// and sets the fields before each walk; the walker and the plotters keep no
// state of their own. The ring is centred on cell (0, 0) of `pixels`.
struct RingParams {
    std::int32_t flags = 0;      // floor (bits 0-7), RingMask mode (bits 8-11), gradients
    Cell* pixels = nullptr;      // the intensity map drawn into
    std::int32_t stride = 0;     // its row length in cells
    std::int32_t radius = 0;     // ring radius in cells
    std::int32_t span = 0;       // 2 * radius + 1, written by WalkCircleOctant
    std::int32_t gainNum = 0;    // gain of RingAccumulate: gainNum / gainDen
    std::int32_t gainDen = 1;    // must not be 0 when RingAccumulate runs
    std::int32_t amplitude = 0;  // ring intensity of RingAccumulate before the gradient
    std::int32_t offset = 0;     // added to the intensity after the gradient
};

// A plotter draws the cells of one walk step and their mirror images about
// the main diagonal. x is the column, y the row of the step's outer cell;
// err (0 <= err < span) measures how far the ring passes beyond it.
using RingPlotter = void (*)(int x, int y, int err, RingParams& params);

// Walks one octant of the circle of radius params.radius around cell (0, 0)
// and calls the plotter at each step; sets params.span first. With radius 1
// the plotter is called once with (0, 0, 3); with radius 0 or less never.
// Every cell a plotter touches lies in rows and columns 0 .. radius-1, so the
// map must be at least radius x radius.
void WalkCircleOctant(RingPlotter plotter, RingParams& params);

// Adds an anti-aliased ring of intensity, two cells wide, into params.pixels:
// the outer cell (row y, column x) and the inner cell (row y, column x-1) with
// their mirrors. Written values are clamped to floor .. 255. A step on the
// diagonal (x = y) writes the diagonal cell only. An inner cell left of column 0
// (radius 1) is neither read nor written; it counts as 0.
// Rule: params.gainDen must not be 0.
void RingAccumulate(int x, int y, int err, RingParams& params);

// Writes a mask ring by the mode in flags bits 8-11, with v = err*255/span:
//   mode 0: outer 0;   1: outer 0, inner 0;   2: outer 255;
//   mode 3: outer v, inner 255-v;   4: outer 255, inner 255-v;   5: outer v, inner 255;
//   modes 6-15: nothing.
// Mirrors are written too (each cell once). An inner cell left of column 0
// (radius 1) is skipped.
void RingMask(int x, int y, int err, RingParams& params);

// ---------------------------------------------------------------------------
// 4. Combiners
// ---------------------------------------------------------------------------

// The parameter block of combiners that need none.
struct NoParams {};

// Returns source when it is not 0, else destination: with MapRect it lays the
// nonzero cells of one array over another.
Cell PickNonZero(Cell source, Cell destination, const NoParams& params);

// ---------------------------------------------------------------------------
// 5. Cell geometry and the cell grid of the tiled drawings
// ---------------------------------------------------------------------------

// Written by the start operations of the tiled drawings, read by their steps.
extern std::int32_t g_cellSize;    // tile edge in pixels (odd)
extern std::int32_t g_cellHalf;    // (g_cellSize + 1) / 2: the tube arc radius
extern std::int32_t g_tileStride;  // row length of a widened off-screen canvas

// Cell codes of the grid of drawings 0 to 2, row-major (row i, column j at
// i * count + j); the low 8 bits of a code select a tile slot. The densest
// grid is the quarter discs' (35-pixel cells, an even count plus the border)
// at the largest picture: 18 a side at 612, 62 at 2160.
inline constexpr int kCellGridSide = (((kLargestPictureSide - 36) / 35) & ~1) + 2;
inline constexpr int kCellGridCells = kCellGridSide * kCellGridSide;
extern std::int32_t g_cellGrid[kCellGridCells];

// Fills the first count*count codes of g_cellGrid with the start pattern of
// the tiled drawings: row 0 codes 4 (even column) and 5 (odd); the last row 7
// and 6; the last column 5 (even row) and 6 (odd); column 0 4 and 7; interior
// (i + j) & 1. Rule: 0 <= count <= kCellGridSide.
void FillCellGrid(int count);

// Copies the tile of every grid cell into the frame, clipped to the frame:
// cell (i, j) goes to frame column origin + tileEdge*j, row origin + tileEdge*i;
// its tile is slots[code & 0xFF], tileEdge x tileEdge cells with stride tileEdge.
// Cells wholly outside the frame are skipped.
// Rules: frame holds frameSide*frameSide cells (stride frameSide); every slot
// that a code names is valid; 0 <= count <= kCellGridSide.
void PaintCellGrid(Cell* frame, int frameSide, Cell* const* slots, int tileEdge, int count,
                   int origin);

// Copies a tileEdge x tileEdge tile into the frame at (column x, row y),
// keeping only the part inside the frameSide x frameSide frame.
void CopyTileClipped(const Cell* tile, int tileEdge, Cell* frame, int frameSide, int x, int y);

}  // namespace kelvo
