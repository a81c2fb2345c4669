#include "tracks/track_memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "raster/work_memory.h"
#include "platform/page_allocation.h"
#include "tracks/track_geometry.h"
#include "tracks/track_network.h"
#include "tracks/track_test_support.h"

namespace kelvo {
namespace {

class TrackRegions : public TrackMemoryTest {};

// The words a list occupies with its whole room.
struct Span {
    const double* first;
    const double* last;  // one past the end
};

Span SpanOf(const PointList& list) {
    return {list.Data(), list.Data() + PointList::WordsFor(list.Room())};
}

TEST_F(TrackRegions, ShapeAreaStartsTheTileAreaAndRunsToTheBlockEnd) {
    EXPECT_EQ(static_cast<void*>(g_shapeArea), static_cast<void*>(g_tileArea));
    EXPECT_EQ(ShapeAreaWords(), g_tileAreaCells / 2);
    // The tile area starts on an 8-byte boundary, as 64-bit floats need.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(g_shapeArea) % alignof(double), 0u);
    // The brush blocks lie inside the first scratch buffer, in front of the second.
    for (Cell* block : g_trackBlocks) {
        EXPECT_GE(block, g_scratchA);
        EXPECT_LE(block + ParquetWorkMemory::kTrackBlockCells, g_scratchB);
    }
}

TEST_F(TrackRegions, ListsAreLaidOutInOrderWithoutOverlapInsideTheShapeArea) {
    const double* const areaEnd = g_shapeArea + ShapeAreaWords();
    for (int d : {3, 63, 201}) {
        BuildShapes(d);
        // The order of the layout: each list starts where the one before ends.
        constexpr int kOrder[] = {0, 7, 6, 5, 4, 3, 2, 1, 8, 9, 10, 11, 12, 13, 15, 16, 17, 14};
        const double* expectedStart = g_shapeArea;
        for (int slot : kOrder) {
            const Span span = SpanOf(g_trackShapes[slot]);
            EXPECT_EQ(span.first, expectedStart) << "d " << d << " slot " << slot;
            EXPECT_LE(span.last, areaEnd) << "d " << d << " slot " << slot;
            EXPECT_LE(g_trackShapes[slot].Count(), g_trackShapes[slot].Room());
            expectedStart = span.last;
        }
        // PATH_OUT comes last, starts at the shape cursor and has the rest of the area.
        EXPECT_EQ(g_trackShapes[PATH_OUT].Data(), g_shapeCursor);
        EXPECT_GE(SpanOf(g_trackShapes[PATH_OUT]).last + 1, areaEnd);
        // The working lists hold any base shape with room to spare.
        for (int shape = 0; shape < kBaseShapeCount; ++shape) {
            EXPECT_GE(g_trackShapes[MORPH_INPUT_A].Room(), g_trackShapes[shape].Count() + 4);
        }
        for (int slot = SHAPE_SIDE_FIRST; slot < SHAPE_SIDE_FIRST + 4; ++slot) {
            EXPECT_EQ(g_trackShapes[slot].Room(), 2);
        }
    }
    // PATH_OUT has room for thousands of points even at the largest cell size.
    EXPECT_GT(g_trackShapes[PATH_OUT].Room(), 10000);
}

TEST_F(TrackRegions, CellCursorStartsAtTheFirstCellOutsideTheBlock) {
    EXPECT_EQ(g_cellCursor, &g_cells[0]);
    // The cells are a fixed array of their own: no part of them lies in the block.
    const auto* cellsFirst = reinterpret_cast<const unsigned char*>(g_cells);
    const auto* cellsLast = cellsFirst + sizeof g_cells;
    const auto* blockFirst = reinterpret_cast<const unsigned char*>(g_scratchA);
    const auto* blockLast = reinterpret_cast<const unsigned char*>(g_tileArea + g_tileAreaCells);
    EXPECT_TRUE(cellsLast <= blockFirst || cellsFirst >= blockLast);
}

TEST(TrackWorkMemory, RefusedMemoryLeavesNoRegions) {
    ReleaseTrackWorkMemory();
    EXPECT_EQ(g_shapeArea, nullptr);
    EXPECT_EQ(g_shapeCursor, nullptr);
    EXPECT_EQ(g_cellCursor, nullptr);
    EXPECT_EQ(ShapeAreaWords(), 0);
    SetPageAllocationGate([](std::size_t) { return false; });
    EXPECT_EQ(SetUpTrackWorkMemory(), 1);
    SetPageAllocationGate(nullptr);
    EXPECT_EQ(g_shapeArea, nullptr);
    EXPECT_EQ(g_cellCursor, nullptr);
    EXPECT_EQ(g_trackShapes[PATH_OUT].Data(), nullptr);
    EXPECT_EQ(SetUpTrackWorkMemory(), 0);
    EXPECT_NE(g_shapeArea, nullptr);
    EXPECT_EQ(g_shapeCursor, g_shapeArea);
}

}  // namespace
}  // namespace kelvo
