#pragma once

// What the parquet drawing tests share: a fixture with the work memory and a
// frame buffer for the largest picture, the picture sized to a side, a copy of
// the frame, helpers that fill pixels behind the picture with a guard value
// and find the first one a drawing changed, and checks of a tile grid's layout
// and of the picture it paints.
//
// Rules for users:
// - Test sources only. Every test gets a fresh DialogState; the work memory
//   and the frame-buffer block are shared by the whole test program and keep
//   what earlier tests left in them, so a test fills what it checks.
// - Pixel ranges passed to the helpers must lie inside the block
//   (dialog.m_bufPixels pixels).

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "core/dialog_state.h"
#include "parquet/tile_grid.h"
#include "raster/raster.h"

namespace kelvo {

// A value no drawing writes: drawn pixels keep the top byte 0.
inline constexpr Cell kUntouched = 0xFF000000;

class ParquetDrawingTest : public ::testing::Test {
protected:
    // `guardPixels`: room reserved behind the largest picture for guard values.
    explicit ParquetDrawingTest(int guardPixels = 0) : m_guardPixels(guardPixels) {}

    // Sets up the work memory and the frame buffer and keeps a copy of the
    // bitmap header, which sits right in front of the first pixel.
    void SetUp() override;

    void UseSide(int side) {
        dialog.m_width = side;
        dialog.m_height = side;
    }

    // A copy of the picture's pixels.
    std::vector<Cell> Frame() const;

    // Pixels behind a picture of `pixels` pixels that the block still holds,
    // at most `limit`.
    int SpareBehind(int pixels, int limit) const;

    static void FillPixels(int first, int count, Cell value);

    // Index of the first of `count` pixels from `first` that no longer holds
    // `value`; -1 when all of them do.
    static int FirstPixelNotHolding(int first, int count, Cell value);

    // Index of the first of the first `count` pixels that no drawing wrote (its
    // top byte is set); -1 when the drawing wrote all of them.
    static int FirstUndrawnPixel(int count);

    bool HeaderUnchanged() const;

    DialogState dialog;
    BitmapCoreHeader header{};

private:
    int m_guardPixels;
};

// The grid code of the cell whose first frame pixel lies at `cell`.
std::int32_t& GridCodeAt(const TileGridLayout& layout, std::int32_t cell);

// A picture side and the layout a tube tile drawing gives it.
struct TileLayoutCase {
    int side, tileEdge, arcRadius, count, origin;
};

// Checks a drawing layout (tileEdge, arcRadius, count, origin) and the cell
// geometry the drawing published with it.
void ExpectTileLayout(const TileGridLayout& layout, const TileLayoutCase& expected);

// A square grid of count x count cells of tileEdge x tileEdge pixels whose
// first pixel lies at row and column `origin` of the picture (maybe outside).
struct TileGrid {
    Cell* const* tiles;  // the drawing's tile slots
    int tileEdge;
    int count;
    int origin;
};

// The pixel a picture shows outside a tile grid, at dy rows and dx columns
// from the grid's first pixel.
using OutsideTheGrid = std::function<Cell(int dy, int dx)>;

// Checks every pixel of the side x side picture: inside the grid the pixel of
// the tile its cell's code (low byte) names, outside the grid the pixel
// outside(dy, dx) gives. Reports the first five wrong pixels.
void ExpectPictureShowsTileGrid(int side, const TileGrid& grid, const OutsideTheGrid& outside);

}  // namespace kelvo
