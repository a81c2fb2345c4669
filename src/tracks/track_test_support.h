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

#include <array>
#include <vector>

#include "raster/raster.h"
#include "tracks/track_geometry.h"

namespace kelvo {

inline constexpr Cell kSentinel = 0xA5C3E1F7;

// The cells of the mapping that the track library must leave alone.
struct ForeignRange {
    Cell* first;
    Cell* last;  // one past the end
};

class TrackMemoryTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    static std::array<ForeignRange, 2> ForeignRanges();

    // Builds the shapes for cells of edge d.
    static void BuildShapes(int d);
};

// Every odd multiple of 3 up to the largest cell size (201, for a 612-pixel
// picture in drawings 4 and 5).
std::vector<int> AllCellSizes();

// The largest step between consecutive points of a list in either coordinate,
// and whether two consecutive points are the same.
struct StepCheck {
    double largest = 0.0;
    int largestAt = -1;
    int repeatedAt = -1;
};

StepCheck CheckSteps(const PointList& list);

}  // namespace kelvo
