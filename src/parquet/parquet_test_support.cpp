/*
 * Implements the parquet test fixture and its pixel checks on the shared frame buffer g_pixels.
 * SetUp prepares the work memory, reserves the block, and keeps a copy of the bitmap header so
 * HeaderUnchanged can later catch writes in front of the first pixel. The scans return the first
 * offending index or -1.
 */
#include "parquet/parquet_test_support.h"

#include <algorithm>
#include <cstring>
#include <ios>

#include "raster/work_memory.h"

namespace kelvo {

void ParquetDrawingTest::SetUp() {
    ASSERT_EQ(SetUpParquetWorkMemory(), 0);
    ASSERT_EQ(dialog.ReserveFrameBuffer(MAX_PICTURE * MAX_PICTURE + m_guardPixels), 0);
    std::memcpy(&header, g_bmi, sizeof header);
}

// Assumes a square picture of m_width rows of m_width pixels, as UseSide sets.
std::vector<Cell> ParquetDrawingTest::Frame() const {
    return std::vector<Cell>(g_pixels, g_pixels + dialog.m_width * dialog.m_width);
}

int ParquetDrawingTest::SpareBehind(int pixels, int limit) const {
    return std::min(limit, dialog.m_bufPixels - pixels);
}

void ParquetDrawingTest::FillPixels(int first, int count, Cell value) {
    std::fill_n(g_pixels + first, count, value);
}

int ParquetDrawingTest::FirstPixelNotHolding(int first, int count, Cell value) {
    for (int k = first; k < first + count; ++k) {
        if (g_pixels[k] != value) return k;
    }
    return -1;
}

int ParquetDrawingTest::FirstUndrawnPixel(int count) {
    for (int k = 0; k < count; ++k) {
        // Drawings leave the top byte zero, so a set top byte, as kUntouched has, marks a pixel no
        // drawing wrote.
        if ((g_pixels[k] >> 24) != 0) return k;
    }
    return -1;
}

bool ParquetDrawingTest::HeaderUnchanged() const {
    return std::memcmp(&header, g_bmi, sizeof header) == 0;
}

std::int32_t& GridCodeAt(const TileGridLayout& layout, std::int32_t cell) {
    // Example: frameSide 100, origin -10, tileEdge 20, cell 250 gives row (2 + 10) / 20 = 0 and
    // column (50 + 10) / 20 = 3, so slot 3.
    const int i = (cell / layout.frameSide - layout.origin) / layout.tileEdge;
    const int j = (cell % layout.frameSide - layout.origin) / layout.tileEdge;
    return g_cellGrid[i * layout.count + j];
}

void ExpectTileLayout(const TileGridLayout& layout, const TileLayoutCase& expected) {
    EXPECT_EQ(layout.tileEdge, expected.tileEdge);
    EXPECT_EQ(layout.arcRadius, expected.arcRadius);
    EXPECT_EQ(layout.count, expected.count);
    EXPECT_EQ(layout.origin, expected.origin);
    EXPECT_EQ(g_cellSize, expected.tileEdge);
    EXPECT_EQ(g_cellHalf, expected.arcRadius);
    EXPECT_EQ(g_tileStride, expected.tileEdge + expected.arcRadius);
}

void ExpectPictureShowsTileGrid(int side, const TileGrid& grid, const OutsideTheGrid& outside) {
    const int s = grid.tileEdge;
    const int gridEdge = s * grid.count;
    int wrong = 0;
    // Stops after five wrong pixels to keep the failure output short.
    for (int y = 0; y < side && wrong < 5; ++y) {
        for (int x = 0; x < side && wrong < 5; ++x) {
            const int dy = y - grid.origin;
            const int dx = x - grid.origin;
            Cell expected = 0;
            if (dy >= 0 && dx >= 0 && dy < gridEdge && dx < gridEdge) {
                const int code = g_cellGrid[(dy / s) * grid.count + dx / s];
                // Only the code's low byte picks the tile; the pixel sits at row dy mod s, column
                // dx mod s within it.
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
