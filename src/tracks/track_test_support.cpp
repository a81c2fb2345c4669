/*
 * Shared support for the track tests. SetUp prepares the work memory and fills the cells outside
 * the track regions with kSentinel, and TearDown scans the same ranges and reports, for the first
 * changed cell, its offset from g_scratchA. ForeignRanges yields two ranges: from the end of the
 * last track block to the tile area, and from the end of the tile area to the end of the
 * rounded-up mapping. CheckSteps walks a point list once.
 */
#include "tracks/track_test_support.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "platform/page_allocation.h"
#include "raster/work_memory.h"
#include "tracks/track_memory.h"

namespace kelvo {

namespace {

// The bytes the work memory's mapping spans: its block rounded up to whole
// allocation units.
constexpr std::size_t kMappedBytes = (ParquetWorkMemory::kBytes + kAllocationGranularity - 1) /
                                     kAllocationGranularity * kAllocationGranularity;

}  // namespace

void TrackMemoryTest::SetUp() {
    ASSERT_EQ(SetUpTrackWorkMemory(), 0);
    // If setup fails, the ASSERT returns from SetUp before any sentinel is written.
    for (const ForeignRange& range : ForeignRanges()) std::fill(range.first, range.last, kSentinel);
}

void TrackMemoryTest::TearDown() {
    for (const ForeignRange& range : ForeignRanges()) {
        const Cell* changed =
            std::find_if(range.first, range.last, [](Cell cell) { return cell != kSentinel; });
        EXPECT_EQ(changed, range.last) << "a cell outside the track regions changed, "
                                       << (changed - g_scratchA) << " cells from the block";
    }
}

std::array<ForeignRange, 2> TrackMemoryTest::ForeignRanges() {
    Cell* const block = g_scratchA;
    Cell* const blocksEnd = g_trackBlocks[ParquetWorkMemory::kTrackBlockCount - 1] +
                            ParquetWorkMemory::kTrackBlockCells;
    Cell* const blockEnd = g_tileArea + g_tileAreaCells;
    // The mapping spans whole allocation units, so the cells past the tile area up to here belong
    // to no region.
    Cell* const mappingEnd = block + kMappedBytes / sizeof(Cell);
    return {ForeignRange{blocksEnd, g_tileArea}, ForeignRange{blockEnd, mappingEnd}};
}

void TrackMemoryTest::BuildShapes(int d) {
    SetTrackCellGeometry(d);
    BuildTrackShapes();
}

std::vector<int> AllCellSizes() {
    std::vector<int> sizes;
    // Yields 3, 9, 15, and so on up to 201: 34 sizes.
    for (int d = 3; d <= 201; d += 6) sizes.push_back(d);
    return sizes;
}

StepCheck CheckSteps(const PointList& list) {
    StepCheck check;
    for (int k = 1; k < list.Count(); ++k) {
        const TrackPoint a = list.At(k - 1);
        const TrackPoint b = list.At(k);
        const double step = std::max(std::fabs(b.x - a.x), std::fabs(b.y - a.y));
        // The strict comparison keeps the first index among equally large steps, and only the
        // first repeat is recorded.
        if (step > check.largest) {
            check.largest = step;
            check.largestAt = k;
        }
        if (step == 0.0 && check.repeatedAt < 0) check.repeatedAt = k;
    }
    return check;
}

}  // namespace kelvo
