/*
 * Implements raster primitives over row-major 32-bit cell arrays: fills, strided rectangle copies,
 * in-place and copying symmetry transforms, an integer octant walk of a circle that feeds ring
 * plotters, and the tile grid painter. The walker keeps no state of its own; each plotter takes
 * its target map, stride and settings from the caller's RingParams and writes each cell together
 * with its mirror about the main diagonal. FillCellGrid must run with the same count before
 * PaintCellGrid, which reads the codes from the shared g_cellGrid and copies one tile per code
 * through CopyTileClipped and CopyRect. Apart from the clipping in CopyTileClipped, nothing here
 * checks bounds.
 */
#include "raster/raster.h"

#include <algorithm>
#include <utility>

// Sections: array operations, transforms, circle walker and plotters,
// combiners, cell grid.

namespace kelvo {

std::int32_t g_cellSize = 0;
std::int32_t g_cellHalf = 0;
std::int32_t g_tileStride = 0;
// Zero-initialised; after FillCellGrid(count) only the first count*count codes are meaningful.
std::int32_t g_cellGrid[kCellGridCells] = {};

namespace {

// Index of cell (row, column) in an array of the given stride.
inline std::ptrdiff_t At(int row, int column, int stride) {
    // Widens the row to ptrdiff_t before multiplying, so a large row * stride product is not
    // computed in int.
    return static_cast<std::ptrdiff_t>(row) * stride + column;
}

// The plotters compute in signed 32-bit so that negative intermediate intensities and truncating
// division behave as signed; these two convert at the boundary with the map.
inline std::int32_t Signed(Cell value) { return static_cast<std::int32_t>(value); }
inline Cell Unsigned(std::int32_t value) { return static_cast<Cell>(value); }

}  // namespace

// --- Array operations -------------------------------------------------------

void FillSquare(Cell* cells, int side, Cell value) {
    // The guard matters for negative sides too: side -3 would give side * side = 9 and fill nine
    // cells.
    if (side <= 0) return;
    std::fill_n(cells, static_cast<std::ptrdiff_t>(side) * side, value);
}

void CopyRect(const Cell* source, Cell* destination, int width, int height, int sourceStride,
              int destinationStride) {
    // The source default is applied first, so when both strides are 0 the destination also ends up
    // with width.
    if (sourceStride == 0) sourceStride = width;
    if (destinationStride == 0) destinationStride = sourceStride;
    // Only width needs a guard; a height of 0 or less skips the loop by itself.
    if (width <= 0) return;
    for (int row = 0; row < height; ++row) {
        std::copy_n(source + At(row, 0, sourceStride), width,
                    destination + At(row, 0, destinationStride));
    }
}

// --- Transforms -------------------------------------------------------------

void TransformSquare(int kind, Cell* cells, int width, int height, int stride) {
    // Only one array is involved, so there is a single stride to default.
    if (stride == 0) stride = width;
    // The diagonal kinds work on this m x m square; a 5 x 3 array gives m = 3 and its columns 3
    // and 4 stay untouched.
    const int side = std::min(width, height);
    // Returns a reference so that swap and assignment act on the array itself.
    auto cell = [cells, stride](int row, int column) -> Cell& {
        return cells[At(row, column, stride)];
    };
    switch (kind) {
        // k < width/2 leaves an odd middle column in place: width 5 swaps columns 0 with 4 and 1
        // with 3, and column 2 stays.
        case TRANSFORM_MIRROR:
            for (int r = 0; r < height; ++r)
                for (int k = 0; k < width / 2; ++k) std::swap(cell(r, k), cell(r, width - 1 - k));
            break;
        case TRANSFORM_FLIP:
            // Swaps whole rows at once; height 3 swaps rows 0 and 2 and leaves row 1.
            for (int k = 0; k < height / 2; ++k)
                std::swap_ranges(&cell(k, 0), &cell(k, 0) + width, &cell(height - 1 - k, 0));
            break;
        case TRANSFORM_TRANSPOSE:
            // j starts at i + 1 so each off-diagonal pair is swapped exactly once; starting at 0
            // would swap every pair back.
            for (int i = 0; i < side; ++i)
                for (int j = i + 1; j < side; ++j) std::swap(cell(i, j), cell(j, i));
            break;
        case TRANSFORM_ANTI_TRANSPOSE:
            // i + j < side - 1 picks the cells strictly above the anti-diagonal, each paired once
            // with its mirror below it; side 4 swaps (0, 0) with (3, 3) and (0, 1) with (2, 3).
            for (int i = 0; i < side; ++i)
                for (int j = 0; i + j < side - 1; ++j)
                    std::swap(cell(i, j), cell(side - 1 - j, side - 1 - i));
            break;
        case TRANSFORM_RIGHT_FROM_LEFT:
            // Overwrites the right half with the left half read mirror-wise, making every row
            // symmetric: row 0 1 2 3 4 becomes 0 1 2 1 0.
            for (int r = 0; r < height; ++r)
                for (int k = 0; k < width / 2; ++k) cell(r, width - 1 - k) = cell(r, k);
            break;
        case TRANSFORM_LEFT_FROM_RIGHT:
            for (int r = 0; r < height; ++r)
                for (int k = 0; k < width / 2; ++k) cell(r, k) = cell(r, width - 1 - k);
            break;
        case TRANSFORM_BOTTOM_FROM_TOP:
            for (int k = 0; k < height / 2; ++k)
                std::copy_n(&cell(k, 0), width, &cell(height - 1 - k, 0));
            break;
        case TRANSFORM_TOP_FROM_BOTTOM:
            for (int k = 0; k < height / 2; ++k)
                std::copy_n(&cell(height - 1 - k, 0), width, &cell(k, 0));
            break;
        // Reads only the upper triangle and writes only the lower one, so the order of the loop
        // does not change the result.
        case TRANSFORM_BELOW_DIAGONAL:
            for (int i = 0; i < side; ++i)
                for (int j = i + 1; j < side; ++j) cell(j, i) = cell(i, j);
            break;
        case TRANSFORM_BELOW_ANTI_DIAGONAL:
            for (int i = 0; i < side; ++i)
                for (int j = 0; i + j < side - 1; ++j)
                    cell(side - 1 - j, side - 1 - i) = cell(i, j);
            break;
        case TRANSFORM_ABOVE_ANTI_DIAGONAL:
            for (int i = 0; i < side; ++i)
                for (int j = 0; i + j < side - 1; ++j)
                    cell(i, j) = cell(side - 1 - j, side - 1 - i);
            break;
        case TRANSFORM_ABOVE_DIAGONAL:
            for (int i = 0; i < side; ++i)
                for (int j = i + 1; j < side; ++j) cell(i, j) = cell(j, i);
            break;
        // Unknown kinds, 0 and 13 among them, leave the array as it was.
        default:
            break;
    }
}

void TransformSquareInTurn(Cell* square, int edge, std::initializer_list<int> kinds) {
    // Kinds apply in list order, and order matters: a mirror then a transpose turns the square the
    // other way from a transpose then a mirror.
    for (const int kind : kinds) TransformSquare(kind, square, edge, edge, edge);
}

// Every written destination cell comes from the source, which callers keep apart from the
// destination, so each read sees an original value.
void CopyTransformed(int kind, const Cell* source, Cell* destination, int width, int height,
                     int sourceStride, int destinationStride) {
    if (sourceStride == 0) sourceStride = width;
    if (destinationStride == 0) destinationStride = sourceStride;
    const int side = std::min(width, height);
    auto from = [source, sourceStride](int row, int column) {
        return source[At(row, column, sourceStride)];
    };
    auto to = [destination, destinationStride](int row, int column) -> Cell& {
        return destination[At(row, column, destinationStride)];
    };
    // Kinds 3 and 4 write only the m x m square; destination cells outside it keep their contents.
    switch (kind) {
        case TRANSFORM_MIRROR:
            for (int r = 0; r < height; ++r)
                for (int k = 0; k < width; ++k) to(r, width - 1 - k) = from(r, k);
            break;
        case TRANSFORM_FLIP:
            for (int r = 0; r < height; ++r)
                for (int k = 0; k < width; ++k) to(height - 1 - r, k) = from(r, k);
            break;
        case TRANSFORM_TRANSPOSE:
            for (int r = 0; r < side; ++r)
                for (int k = 0; k < side; ++k) to(k, r) = from(r, k);
            break;
        case TRANSFORM_ANTI_TRANSPOSE:
            for (int r = 0; r < side; ++r)
                for (int k = 0; k < side; ++k) to(side - 1 - k, side - 1 - r) = from(r, k);
            break;
        // The copying variants of kinds 5 to 12 do not exist here; those kinds write nothing.
        default:
            break;
    }
}

// --- Circle walker and plotters ---------------------------------------------

void WalkCircleOctant(RingPlotter plotter, RingParams& params) {
    const int radius = params.radius;
    // Span is written before the radius check, so radius 0 or less still gets span 2r + 1 (radius
    // -3 gives -5).
    params.span = 2 * radius + 1;
    if (radius <= 0) return;
    // Start at x = r - 1, y = 0, where the invariant gives err = (r+1)^2 - r^2 - 1 = 2r.
    int x = radius - 1;
    int y = 0;
    int err = 2 * radius;
    // step tracks 2x + 3, which is how much err grows when x drops by one.
    int step = 2 * radius + 1;
    // err stays (r+1)^2 - (x+1)^2 - (y+1)^2 at each call, within 0 .. 2r.
    while (y < x) {
        // At most one column step per row, so x falls by 0 or 1 between calls; the decrement
        // happens before the call, so the last step can land on the diagonal. Radius 5 traced:
        // calls (4, 0, 10), (4, 1, 7), (4, 2, 2); then err becomes -5, x drops to 3 with step 9,
        // err 4, giving (3, 3, 4); then y = 4 ends the loop.
        if (err < 0) {
            x -= 1;
            step -= 2;
            err += step;
        }
        plotter(x, y, err, params);
        // Moving from row y to y + 1 lowers err by (y+2)^2 - (y+1)^2 = 2y + 3.
        err -= 2 * y + 3;
        y += 1;
    }
    // The loop makes no call for radius 1; its ring is the single cell (0, 0).
    if (radius == 1) plotter(0, 0, params.span, params);
}

namespace {

// Clamps a ring value: 256 or more becomes 255, below the floor the floor.
inline std::int32_t ClampRing(std::int32_t value, std::int32_t floorValue) {
    // A value of 256 or more yields 255 even before the floor is considered.
    if (value >= 256) return 255;
    if (value < floorValue) return floorValue;
    return value;
}

}  // namespace

// Reads only the outer cell (y, x) and the inner cell (y, x-1); the mirrors are overwritten with
// the same results, never read.
void RingAccumulate(int x, int y, int err, RingParams& params) {
    Cell* const map = params.pixels;
    const int stride = params.stride;
    const std::int32_t flags = params.flags;

    std::int32_t intensity = params.amplitude;
    // The rising flag is tested first, so with both flags set the gradient is rising. For x <= 2
    // the x - 1 > 1 guard keeps the divisor at 2 or more: rising keeps the full amplitude and
    // falling gives 0. At x 4, y 1 with amplitude 100, rising gives 0*100/3 = 0 and falling
    // 3*100/3 = 100.
    if ((flags & RING_RISING) != 0) {
        if (x - 1 > 1) intensity = (y - 1) * params.amplitude / (x - 1);
    } else if ((flags & RING_FALLING) != 0) {
        intensity = x - 1 > 1 ? (x - y) * params.amplitude / (x - 1) : 0;
    }
    intensity += params.offset;
    // A negative intensity becomes 0, so both shares vanish and the cells keep their values,
    // clamped to the floor.
    if (intensity < 0) intensity = 0;

    // The outer cell gets the fraction err/span of the intensity, the inner cell the rest:
    // intensity 110 with err 7 and span 11 gives 70 and 40.
    const std::int32_t outerShare = intensity * err / params.span;
    const std::int32_t innerShare = intensity - outerShare;
    const bool hasInner = x >= 1;  // with radius 1 the inner cell lies left of the map

    const std::int32_t floorValue = flags & RING_FLOOR_MASK;
    const std::int32_t outerCell = Signed(map[At(y, x, stride)]);
    const std::int32_t innerCell = hasInner ? Signed(map[At(y, x - 1, stride)]) : 0;
    // Each share is capped at 255, scaled by gainNum/gainDen with truncating division, added to
    // the cell, then clamped: gain 3/4 turns share 70 on a cell of 20 into 52 + 20 = 72.
    const std::int32_t outer = ClampRing(
        params.gainNum * std::min(outerShare, 255) / params.gainDen + outerCell, floorValue);
    const std::int32_t inner = ClampRing(
        params.gainNum * std::min(innerShare, 255) / params.gainDen + innerCell, floorValue);

    // On the diagonal the two cells merge into one with a 3:1 weight toward the outer value; the
    // inner cell (y, x-1) is not written. With radius 1 the inner value is 0: outer 140 gives (0 +
    // 420) >> 2 = 105.
    if (x == y) {
        map[At(y, x, stride)] = Unsigned((inner + 3 * outer) >> 2);
        return;
    }
    map[At(y, x, stride)] = Unsigned(outer);
    map[At(x, y, stride)] = Unsigned(outer);
    map[At(y, x - 1, stride)] = Unsigned(inner);
    // When the inner cell lies on the diagonal it is its own mirror and is written once.
    if (x - 1 != y) map[At(x - 1, y, stride)] = Unsigned(inner);
}

void RingMask(int x, int y, int err, RingParams& params) {
    Cell* const map = params.pixels;
    const int stride = params.stride;
    // Truncating division: err 7 with span 11 gives 7*255/11 = 162.
    const std::int32_t level = err * 255 / params.span;

    bool writeOuter = true;
    bool writeInner = true;
    std::int32_t outer = 0;
    std::int32_t inner = 0;
    // Modes 0 and 1 leave outer and inner at 0; modes 6 to 15 return before writing anything.
    switch ((params.flags & RING_MODE_MASK) >> RING_MODE_SHIFT) {
        case 0:
            writeInner = false;
            break;
        case 1:
            break;
        case 2:
            outer = 255;
            writeInner = false;
            break;
        case 3:
            outer = level;
            inner = 255 - level;
            break;
        case 4:
            outer = 255;
            inner = 255 - level;
            break;
        case 5:
            outer = level;
            inner = 255;
            break;
        default:
            return;
    }
    if (writeOuter) {
        map[At(y, x, stride)] = Unsigned(outer);
        // Unlike RingAccumulate, a diagonal step still writes the inner cell and its mirror below.
        if (x != y) map[At(x, y, stride)] = Unsigned(outer);
    }
    // With radius 1 the inner cell would lie left of column 0: skip it.
    if (writeInner && x >= 1) {
        map[At(y, x - 1, stride)] = Unsigned(inner);
        if (x - 1 != y) map[At(x - 1, y, stride)] = Unsigned(inner);
    }
}

// --- Combiners --------------------------------------------------------------

Cell PickNonZero(Cell source, Cell destination, const NoParams& /*params*/) {
    // A zero source cell counts as transparent and keeps the destination.
    return source != 0 ? source : destination;
}

// --- Cell grid ---------------------------------------------------------------

void FillCellGrid(int count) {
    for (int i = 0; i < count; ++i) {
        for (int j = 0; j < count; ++j) {
            // Row 0 is tested first, then the last row, the last column and column 0, so corners
            // take their row's code: count 4 gives 4 at (0, 0), 5 at (0, 3), 7 at (3, 0) and 6 at
            // (3, 3).
            std::int32_t code = 0;
            if (i == 0) {
                code = (j & 1) == 0 ? 4 : 5;
            } else if (i == count - 1) {
                code = (j & 1) == 0 ? 7 : 6;
            } else if (j == count - 1) {
                code = (i & 1) == 0 ? 5 : 6;
            } else if (j == 0) {
                code = (i & 1) == 0 ? 4 : 7;
            } else {
                // Interior cells alternate 0 and 1 as a checkerboard.
                code = (i + j) & 1;
            }
            // The grid is packed with stride count, not kCellGridSide, so PaintCellGrid must use
            // the same count.
            g_cellGrid[i * count + j] = code;
        }
    }
}

void CopyTileClipped(const Cell* tile, int tileEdge, Cell* frame, int frameSide, int x, int y) {
    // A tile wholly outside the frame returns here; otherwise the destination address computed
    // below would lie outside the frame.
    if (x + tileEdge <= 0 || y + tileEdge <= 0 || x >= frameSide || y >= frameSide) return;
    const int skipColumns = std::max(0, -x);
    const int skipRows = std::max(0, -y);
    // Example with tile edge 3 in a 4 x 4 frame at x -1, y -2: one column and two rows are
    // skipped, width min(3, 5) - 1 = 2 and height min(3, 6) - 2 = 1, so tile row 2, columns 1 and
    // 2, land in frame row 0, columns 0 and 1.
    const int width = std::min(tileEdge, frameSide - x) - skipColumns;
    const int height = std::min(tileEdge, frameSide - y) - skipRows;
    CopyRect(tile + At(skipRows, skipColumns, tileEdge),
             frame + At(y + skipRows, x + skipColumns, frameSide), width, height, tileEdge,
             frameSide);
}

void PaintCellGrid(Cell* frame, int frameSide, Cell* const* slots, int tileEdge, int count,
                   int origin) {
    for (int i = 0; i < count; ++i) {
        for (int j = 0; j < count; ++j) {
            // Only the low 8 bits of a code select the slot.
            const Cell* tile = slots[g_cellGrid[i * count + j] & 0xFF];
            // A negative origin places the border tiles partly outside the frame, where
            // CopyTileClipped drops their outer part.
            CopyTileClipped(tile, tileEdge, frame, frameSide, origin + tileEdge * j,
                            origin + tileEdge * i);
        }
    }
}

}  // namespace kelvo
