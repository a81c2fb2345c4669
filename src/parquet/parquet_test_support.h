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

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ios>
#include <vector>

#include "core/dialog_state.h"
#include "raster/raster.h"
#include "raster/work_memory.h"

namespace kelvo {

// A value no drawing writes: drawn pixels keep the top byte 0.
inline constexpr Cell kUntouched = 0xFF000000;

class ParquetDrawingTest : public ::testing::Test {
protected:
    // `guardPixels`: room reserved behind the largest picture for guard values.
    explicit ParquetDrawingTest(int guardPixels = 0) : m_guardPixels(guardPixels) {}

    // Sets up the work memory and the frame buffer and keeps a copy of the
    // bitmap header, which sits right in front of the first pixel.
    void SetUp() override {
        ASSERT_EQ(SetUpParquetWorkMemory(), 0);
        ASSERT_EQ(dialog.ReserveFrameBuffer(MAX_PICTURE * MAX_PICTURE + m_guardPixels), 0);
        std::memcpy(&header, g_bmi, sizeof header);
    }

    void UseSide(int side) {
        dialog.m_width = side;
        dialog.m_height = side;
    }

    // A copy of the picture's pixels.
    std::vector<Cell> Frame() const {
        return std::vector<Cell>(g_pixels, g_pixels + dialog.m_width * dialog.m_width);
    }

    // Pixels behind a picture of `pixels` pixels that the block still holds,
    // at most `limit`.
    int SpareBehind(int pixels, int limit) const {
        return std::min(limit, dialog.m_bufPixels - pixels);
    }

    static void FillPixels(int first, int count, Cell value) {
        std::fill_n(g_pixels + first, count, value);
    }

    // Index of the first of `count` pixels from `first` that no longer holds
    // `value`; -1 when all of them do.
    static int FirstPixelNotHolding(int first, int count, Cell value) {
        for (int k = first; k < first + count; ++k) {
            if (g_pixels[k] != value) return k;
        }
        return -1;
    }

    // Index of the first of the first `count` pixels that no drawing wrote (its
    // top byte is set); -1 when the drawing wrote all of them.
    static int FirstUndrawnPixel(int count) {
        for (int k = 0; k < count; ++k) {
            if ((g_pixels[k] >> 24) != 0) return k;
        }
        return -1;
    }

    bool HeaderUnchanged() const { return std::memcmp(&header, g_bmi, sizeof header) == 0; }

    DialogState dialog;
    BitmapCoreHeader header{};

private:
    int m_guardPixels;
};

// The grid code of the cell whose first frame pixel lies at `cell`, for a
// drawing layout with frameSide, tileEdge, origin and count.
template <class Layout>
std::int32_t& GridCodeAt(const Layout& layout, std::int32_t cell) {
    const int i = (cell / layout.frameSide - layout.origin) / layout.tileEdge;
    const int j = (cell % layout.frameSide - layout.origin) / layout.tileEdge;
    return g_cellGrid[i * layout.count + j];
}

// A picture side and the layout a tube tile drawing gives it.
struct TileLayoutCase {
    int side, tileEdge, arcRadius, count, origin;
};

// Checks a drawing layout (tileEdge, arcRadius, count, origin) and the cell
// geometry the drawing published with it.
template <class Layout>
void ExpectTileLayout(const Layout& layout, const TileLayoutCase& expected) {
    EXPECT_EQ(layout.tileEdge, expected.tileEdge);
    EXPECT_EQ(layout.arcRadius, expected.arcRadius);
    EXPECT_EQ(layout.count, expected.count);
    EXPECT_EQ(layout.origin, expected.origin);
    EXPECT_EQ(g_cellSize, expected.tileEdge);
    EXPECT_EQ(g_cellHalf, expected.arcRadius);
    EXPECT_EQ(g_tileStride, expected.tileEdge + expected.arcRadius);
}

// A square grid of count x count cells of tileEdge x tileEdge pixels whose
// first pixel lies at row and column `origin` of the picture (maybe outside).
struct TileGrid {
    Cell* const* tiles;  // the drawing's tile slots
    int tileEdge;
    int count;
    int origin;
};

// Checks every pixel of the side x side picture: inside the grid the pixel of
// the tile its cell's code (low byte) names, outside the grid the pixel
// outside(dy, dx) gives, dy and dx counted from the grid's first pixel.
// Reports the first five wrong pixels.
template <class Outside>
void ExpectPictureShowsTileGrid(int side, const TileGrid& grid, Outside outside) {
    const int s = grid.tileEdge;
    const int gridEdge = s * grid.count;
    int wrong = 0;
    for (int y = 0; y < side && wrong < 5; ++y) {
        for (int x = 0; x < side && wrong < 5; ++x) {
            const int dy = y - grid.origin;
            const int dx = x - grid.origin;
            Cell expected = 0;
            if (dy >= 0 && dx >= 0 && dy < gridEdge && dx < gridEdge) {
                const int code = g_cellGrid[(dy / s) * grid.count + dx / s];
                expected = grid.tiles[code & 0xFF][(dy % s) * s + dx % s];
            } else {
                expected = outside(dy, dx);
            }
            if (g_pixels[y * side + x] != expected) {
                ++wrong;
                ADD_FAILURE() << "pixel (" << y << ", " << x << ") is " << std::hex
                              << g_pixels[y * side + x] << ", expected " << expected;
            }
        }
    }
}

}  // namespace kelvo
