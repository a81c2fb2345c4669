/*
 * Computes the tube grid for a frame side, copies its tile sizes into the shared cell geometry,
 * and reports whether the colour option bit changed since the last check.
 */
#include "parquet/tile_grid.h"

#include <algorithm>

#include "core/mode.h"

namespace kelvo {

TileGridLayout TubeGridLayout(int frameSide, int largestTile) {
    const int s = std::min(((2 * frameSide / 7) & ~1) - 1, largestTile);
    const int d = (s >> 1) + 1;
    // Example: side 400 with largestTile of at least 113 gives s = 113, d = 57, count = ((230 /
    // 113) & ~1) + 2 = 4 and origin (400 - 452) >> 1 = -26.
    const int count = (((frameSide - 2 * ((d >> 1) + d)) / s) & ~1) + 2;
    if (count > kCellGridSide) return {};
    return {frameSide, s, d, count, (frameSide - s * count) >> 1};
}

void SetCellGeometry(const TileGridLayout& layout) {
    g_cellSize = layout.tileEdge;
    g_cellHalf = layout.arcRadius;
    g_tileStride = layout.tileEdge + layout.arcRadius;
}

bool TakeColorOptionChange(std::uint32_t mode, std::uint32_t& seenOptions) {
    const std::uint32_t options = mode & MODE_OPTIONS;
    const bool colorChanged = ((options ^ seenOptions) & MODE_OPT_RADIO) != 0;
    seenOptions = options;
    return colorChanged;
}

}  // namespace kelvo
