#pragma once

// What the track library's tests share: a fixture that sets up the work
// memory with sentinels around the library's regions, and path checks.
//
// The work memory comes from mmap, which AddressSanitizer does not watch, so
// the fixture fills every part of the mapping that the track library does not
// own (the scratch cells behind the brush blocks, the gap in front of the tile
// area, and the slack behind the block up to the end of the mapping) with a
// sentinel value and checks after each test that none of it changed.
//
// Rules for users: test sources only; the work memory is shared by the whole
// test program and keeps what earlier tests left in it.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

#include "raster/raster.h"
#include "raster/work_memory.h"
#include "platform/page_allocation.h"
#include "tracks/track_geometry.h"
#include "tracks/track_memory.h"

namespace kelvo {

inline constexpr Cell kSentinel = 0xA5C3E1F7;

// The cells of the mapping that the track library must leave alone.
struct ForeignRange {
    Cell* first;
    Cell* last;  // one past the end
};

class TrackMemoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SetUpTrackWorkMemory(), 0);
        for (const ForeignRange& range : ForeignRanges()) std::fill(range.first, range.last, kSentinel);
    }

    void TearDown() override {
        for (const ForeignRange& range : ForeignRanges()) {
            const Cell* changed = std::find_if(range.first, range.last,
                                               [](Cell cell) { return cell != kSentinel; });
            EXPECT_EQ(changed, range.last) << "a cell outside the track regions changed, "
                                           << (changed - g_scratchA) << " cells from the block";
        }
    }

    static constexpr std::size_t kMappedBytes =
        (ParquetWorkMemory::kBytes + kAllocationGranularity - 1) / kAllocationGranularity *
        kAllocationGranularity;

    static std::array<ForeignRange, 2> ForeignRanges() {
        Cell* const block = g_scratchA;
        Cell* const blocksEnd = g_trackBlocks[ParquetWorkMemory::kTrackBlockCount - 1] +
                                ParquetWorkMemory::kTrackBlockCells;
        Cell* const blockEnd = g_tileArea + g_tileAreaCells;
        Cell* const mappingEnd = block + kMappedBytes / sizeof(Cell);
        return {ForeignRange{blocksEnd, g_tileArea}, ForeignRange{blockEnd, mappingEnd}};
    }

    // Builds the shapes for cells of edge d.
    static void BuildShapes(int d) {
        SetTrackCellGeometry(d);
        BuildTrackShapes();
    }
};

// Every odd multiple of 3 up to the largest cell size (201, for a 612-pixel
// picture in drawings 4 and 5).
inline std::vector<int> AllCellSizes() {
    std::vector<int> sizes;
    for (int d = 3; d <= 201; d += 6) sizes.push_back(d);
    return sizes;
}

// The largest step between consecutive points of a list in either coordinate,
// and whether two consecutive points are the same.
struct StepCheck {
    double largest = 0.0;
    int largestAt = -1;
    int repeatedAt = -1;
};

inline StepCheck CheckSteps(const PointList& list) {
    StepCheck check;
    for (int k = 1; k < list.Count(); ++k) {
        const TrackPoint a = list.At(k - 1);
        const TrackPoint b = list.At(k);
        const double step = std::max(std::fabs(b.x - a.x), std::fabs(b.y - a.y));
        if (step > check.largest) {
            check.largest = step;
            check.largestAt = k;
        }
        if (step == 0.0 && check.repeatedAt < 0) check.repeatedAt = k;
    }
    return check;
}

}  // namespace kelvo
