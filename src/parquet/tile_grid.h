#pragma once

// What the tiled drawings share beyond the raster primitives: the geometry of
// the tube grid of drawings 1 and 2, where a cell's pixels start in the frame,
// and how a step notices a change of the colour option.
//
// Rules for callers: render thread only, like the drawings themselves.

#include <cstdint>

#include "raster/raster.h"

namespace kelvo {

// The sizes of a tube grid: count x count square tiles of odd edge s, each
// carrying arcs of radius d around its corners, centred in the frame.
struct TileGridLayout {
    int frameSide = 0;
    int tileEdge = 0;   // s, odd
    int arcRadius = 0;  // d = (s >> 1) + 1
    int count = 0;      // grid side in cells; 0 before a start or for an unsupported side
    int origin = 0;     // frame row and column of the grid's first cell; may be negative
};

// The tube grid for a frame side, with tiles of at most `largestTile` pixels:
// s = ((2 * side / 7) & ~1) - 1 limited to largestTile, an even count of at
// least 2, the grid centred. A grid that would need more cells a side than
// g_cellGrid holds comes back with count 0 (and nothing else set).
TileGridLayout TubeGridLayout(int frameSide, int largestTile);

// Makes g_cellSize, g_cellHalf and g_tileStride describe the layout's tiles.
void SetCellGeometry(const TileGridLayout& layout);

// Index into a frameSide-wide frame of the first pixel (top-left in memory) of
// grid cell (row, column), for a grid of tileEdge cells starting at `origin`.
constexpr int CellPixelIndex(int frameSide, int origin, int tileEdge, int row, int column) {
    return (origin + tileEdge * row) * frameSide + origin + tileEdge * column;
}

// Compares the option bits of `mode` with the ones a drawing saw last
// (`seenOptions`), records the new ones there, and tells whether the colour
// option (MODE_OPT_RADIO) changed in between.
bool TakeColorOptionChange(std::uint32_t mode, std::uint32_t& seenOptions);

}  // namespace kelvo
