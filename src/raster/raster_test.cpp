/*
 * Checks the raster primitives against small hand-traced cases: the circle walker through a
 * recording plotter, each RingMask mode and RingAccumulate gradient on tiny maps, the copies and
 * transforms on numbered arrays whose cells name their own position, the clipped tile copy, the
 * cell grid codes, and the layout and refusal path of the parquet work memory. g_recordedSteps is
 * shared by RecordStep and Walk, so only one walk may record at a time. The second work-memory
 * test releases the memory, has the page allocation gate refuse it, and then sets it up again.
 */
#include "raster/raster.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <vector>

#include "raster/work_memory.h"
#include "platform/page_allocation.h"

namespace kelvo {
namespace {

// --- Circle walker -------------------------------------------------------------

struct WalkStep {
    int x;
    int y;
    int err;
    // The defaulted comparison lets EXPECT_EQ compare whole step vectors.
    bool operator==(const WalkStep&) const = default;
};

// A RingPlotter is a plain function pointer and cannot capture, so the steps go to a global.
std::vector<WalkStep> g_recordedSteps;

void RecordStep(int x, int y, int err, RingParams& /*params*/) {
    g_recordedSteps.push_back({x, y, err});
}

std::vector<WalkStep> Walk(int radius) {
    // Cleared on each call, so every vector holds the steps of one walk only.
    g_recordedSteps.clear();
    RingParams params;
    params.radius = radius;
    WalkCircleOctant(RecordStep, params);
    // Holds for every radius, because the span is written before the radius check; radius -3
    // expects -5.
    EXPECT_EQ(params.span, 2 * radius + 1);
    return g_recordedSteps;
}

TEST(WalkCircleOctant, CallsThePlotterAtTheStepsOfSmallRadii) {
    // Radius 1 comes only from the special case with err = span = 3; radius 2 runs the loop once
    // at y 0, with err = 2r = 4.
    EXPECT_EQ(Walk(1), (std::vector<WalkStep>{{0, 0, 3}}));
    EXPECT_EQ(Walk(2), (std::vector<WalkStep>{{1, 0, 4}}));
    EXPECT_EQ(Walk(5), (std::vector<WalkStep>{{4, 0, 10}, {4, 1, 7}, {4, 2, 2}, {3, 3, 4}}));
    EXPECT_TRUE(Walk(0).empty());
    // No calls at all for radius 0 or less.
    EXPECT_TRUE(Walk(-3).empty());
}

TEST(WalkCircleOctant, StepsStayInsideTheOctantWithTheirRingMeasure) {
    for (int radius = 2; radius <= 60; ++radius) {
        const std::vector<WalkStep> steps = Walk(radius);
        ASSERT_FALSE(steps.empty()) << radius;
        int lastX = radius - 1;
        for (std::size_t k = 0; k < steps.size(); ++k) {
            const WalkStep& s = steps[k];
            SCOPED_TRACE(testing::Message() << "radius " << radius << " step " << k);
            // y rises by one on every call, so step k lies in row k.
            EXPECT_EQ(s.y, static_cast<int>(k));
            // The walker's invariant, recomputed from each step's coordinates.
            EXPECT_EQ(s.err,
                      (radius + 1) * (radius + 1) - (s.x + 1) * (s.x + 1) - (s.y + 1) * (s.y + 1));
            EXPECT_GE(s.err, 0);
            EXPECT_LT(s.err, 2 * radius + 1);
            EXPECT_LE(s.y, s.x);
            EXPECT_LT(s.x, radius);
            // x drops by at most one column between steps.
            EXPECT_GE(lastX - s.x, 0);
            EXPECT_LE(lastX - s.x, 1);
            lastX = s.x;
        }
        // The walk ends where the octant meets the diagonal.
        EXPECT_LE(steps.back().x - steps.back().y, 2) << radius;
    }
}

TEST(WalkCircleOctant, LandsOnTheDiagonalForTheKnownRadii) {
    // For these radii the last step lies exactly on the diagonal.
    for (int radius : {5, 8, 9, 11, 12, 15, 18}) {
        const std::vector<WalkStep> steps = Walk(radius);
        EXPECT_EQ(steps.back().x, steps.back().y) << radius;
    }
}

// --- RingMask ------------------------------------------------------------------

TEST(RingMask, FilledQuarterDiscOfRadius18HasTheSoftEdge) {
    constexpr int edge = 35;
    std::vector<Cell> mask(edge * edge, 0);
    RingParams params;
    // Mode 5 writes v to each outer cell and 255 to each inner cell.
    params.flags = 5 << RING_MODE_SHIFT;
    params.pixels = mask.data();
    params.stride = edge;
    params.radius = 18;
    WalkCircleOctant(RingMask, params);
    for (int i = 0; i < 18; ++i) {
        // Each row is filled from column 0 up to the first nonzero cell, so only the interior of
        // the disc becomes 255 and the ring keeps its soft values.
        for (int j = 0; j < 18 && mask[i * edge + j] == 0; ++j) mask[i * edge + j] = 255;
    }

    // Column 16 of row 0 is the inner cell of the first step, which mode 5 sets to 255.
    for (int j = 0; j <= 16; ++j) EXPECT_EQ(mask[j], 255u) << j;
    // The first step is (17, 0, 36): v = 36*255/37 = 248.
    EXPECT_EQ(mask[17], 248u);
    for (int j = 18; j < edge; ++j) EXPECT_EQ(mask[j], 0u) << j;
    // Row 17 holds the mirrors of column 17, the outer cells of the steps below the first.
    const std::array<Cell, 6> row17 = {248, 227, 192, 144, 82, 6};
    for (int j = 0; j < 6; ++j) EXPECT_EQ(mask[17 * edge + j], row17[j]) << j;
    for (int j = 6; j < edge; ++j) EXPECT_EQ(mask[17 * edge + j], 0u) << j;
    // The walk touches rows and columns 0 to 17 only; the rest of the 35 x 35 map stays 0.
    for (int i = 18; i < edge; ++i) {
        for (int j = 0; j < edge; ++j) EXPECT_EQ(mask[i * edge + j], 0u) << i << "," << j;
    }
    // The disc is symmetric about the diagonal.
    for (int i = 0; i < 18; ++i) {
        for (int j = 0; j < 18; ++j) EXPECT_EQ(mask[i * edge + j], mask[j * edge + i]);
    }
}

// Checks a 5 x 5 map after one plotter call at the step (x 4, y 1): the outer
// cell (1, 4) and its mirror (4, 1) hold `outer`, the inner cell (1, 3) and its
// mirror (3, 1) hold `inner`, every other cell still holds `rest`.
void ExpectOuterAndInnerCells(const std::array<Cell, 25>& map, Cell rest, Cell outer, Cell inner) {
    for (int row = 0; row < 5; ++row) {
        for (int column = 0; column < 5; ++column) {
            Cell expected = rest;
            // The outer and inner sets do not overlap, so the order of the two tests does not
            // matter.
            if ((row == 1 && column == 4) || (row == 4 && column == 1)) expected = outer;
            if ((row == 1 && column == 3) || (row == 3 && column == 1)) expected = inner;
            EXPECT_EQ(map[row * 5 + column], expected) << "cell " << row << "," << column;
        }
    }
}

// Parameters of a RingMask call in `mode` on a map of the given stride, for
// steps of radius 5.
RingParams MaskParams(Cell* map, int stride, int mode) {
    RingParams params;
    params.flags = mode << RING_MODE_SHIFT;
    params.pixels = map;
    params.stride = stride;
    // The plotter is called without the walker here, so the span that WalkCircleOctant would write
    // is set by hand.
    params.span = 11;  // radius 5
    return params;
}

struct MaskCase {
    int mode;
    Cell outer;  // expected outer cell and mirror; kUnchanged when left alone
    Cell inner;
};
// None of the modes writes 77, so it separates cells left alone from cells written 0 or 255.
constexpr Cell kUnchanged = 77;

TEST(RingMask, WritesEachModeToTheOuterAndInnerCells) {
    // One step of radius 5 at (x 4, y 1, err 7): v = 7*255/11 = 162.
    const MaskCase cases[] = {
        {0, 0, kUnchanged},
        {1, 0, 0},
        {2, 255, kUnchanged},
        {3, 162, 93},
        {4, 255, 93},
        {5, 162, 255},
        {6, kUnchanged, kUnchanged},
        {15, kUnchanged, kUnchanged},
    };
    for (const MaskCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        std::array<Cell, 25> map;
        map.fill(kUnchanged);
        RingParams params = MaskParams(map.data(), 5, c.mode);
        // Called with one step directly, so no other cell of the map is written.
        RingMask(4, 1, 7, params);
        ExpectOuterAndInnerCells(map, kUnchanged, c.outer, c.inner);
    }
}

TEST(RingMask, OnTheDiagonalWritesTheOuterCellOnceAndBothInnerCells) {
    std::array<Cell, 16> map;
    map.fill(kUnchanged);
    // Mode 4: outer 255 and inner 255 - v.
    RingParams params = MaskParams(map.data(), 4, 4);
    RingMask(3, 3, 4, params);  // v = 4*255/11 = 92
    for (int cell = 0; cell < 16; ++cell) {
        Cell expected = kUnchanged;
        if (cell == 3 * 4 + 3) expected = 255;
        // Both inner cells are written on the diagonal, while the outer cell (3, 3) is its own
        // mirror.
        if (cell == 3 * 4 + 2 || cell == 2 * 4 + 3) expected = 255 - 92;
        EXPECT_EQ(map[cell], expected) << cell;
    }
}

// --- RingAccumulate -------------------------------------------------------------

RingParams AccumulateParams(Cell* map, int stride, std::int32_t flags) {
    RingParams params;
    params.flags = flags;
    params.pixels = map;
    params.stride = stride;
    params.span = 11;  // radius 5
    params.gainNum = 1;
    // Gain 1/1 adds the shares unscaled.
    params.gainDen = 1;
    params.amplitude = 100;
    params.offset = 10;
    return params;
}

struct AccumulateCase {
    std::int32_t flags;
    Cell outer;
    Cell inner;
};

TEST(RingAccumulate, SplitsTheGradedIntensityBetweenOuterAndInnerCells) {
    // Step (x 4, y 1, err 7) of radius 5.
    //   rising:  f = (1-1)*100/3 + 10 = 10   -> outer 10*7/11 = 6,  inner 4
    //   falling: f = (4-1)*100/3 + 10 = 110  -> outer 70, inner 40
    //   none:    f = 110 as well
    const AccumulateCase cases[] = {
        {RING_RISING, 6, 4},
        {RING_FALLING, 70, 40},
        {RING_RISING | RING_FALLING, 6, 4},
        {0, 70, 40},
    };
    for (const AccumulateCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags);
        std::array<Cell, 25> map{};
        RingParams params = AccumulateParams(map.data(), 5, c.flags);
        RingAccumulate(4, 1, 7, params);
        ExpectOuterAndInnerCells(map, 0, c.outer, c.inner);
    }
}

TEST(RingAccumulate, AddsToTheMapThroughTheGain) {
    std::array<Cell, 25> map{};
    map[1 * 5 + 4] = 20;   // outer cell
    map[1 * 5 + 3] = 30;   // inner cell
    map[4 * 5 + 1] = 200;  // the mirrors are written, not read
    map[3 * 5 + 1] = 200;
    RingParams params = AccumulateParams(map.data(), 5, 0);
    params.gainNum = 3;
    params.gainDen = 4;
    RingAccumulate(4, 1, 7, params);  // shares 70 and 40
    // 3*70/4 truncates to 52, giving 72; the inner cell becomes 3*40/4 + 30 = 60.
    EXPECT_EQ(map[1 * 5 + 4], 3u * 70 / 4 + 20);
    EXPECT_EQ(map[4 * 5 + 1], 3u * 70 / 4 + 20);
    EXPECT_EQ(map[1 * 5 + 3], 3u * 40 / 4 + 30);
    EXPECT_EQ(map[3 * 5 + 1], 3u * 40 / 4 + 30);
}

TEST(RingAccumulate, OnTheDiagonalBlendsIntoTheDiagonalCellOnly) {
    std::array<Cell, 16> map{};
    RingParams params = AccumulateParams(map.data(), 4, 0);
    params.offset = 0;
    RingAccumulate(3, 3, 4, params);  // shares 36 and 64: (64 + 3*36) >> 2 = 43
    // Only cell 15, the diagonal cell (3, 3), changes; the inner cell (3, 2) stays 0.
    for (int cell = 0; cell < 16; ++cell) EXPECT_EQ(map[cell], cell == 15 ? 43u : 0u) << cell;
}

TEST(RingAccumulate, ClampsToTheFloorAndTo255) {
    constexpr int edge = 20;
    // A zeroed map with amplitude 0 and floor 2: every ring cell becomes 2.
    std::vector<Cell> map(edge * edge, 0);
    RingParams params;
    params.flags = 2;
    params.pixels = map.data();
    params.stride = edge;
    params.radius = 18;
    // With gain 0 the shares add nothing, so every touched cell becomes the floor 2 and every
    // other one stays 0.
    params.gainNum = 0;
    params.gainDen = 255;
    WalkCircleOctant(RingAccumulate, params);
    int marked = 0;
    for (Cell value : map) {
        EXPECT_TRUE(value == 0 || value == 2) << value;
        marked += value == 2 ? 1 : 0;
    }
    // A radius-18 walk touches more than 36 cells.
    EXPECT_GT(marked, 2 * 18);
    // The first step is (17, 0); map[17 * edge] is its mirror in row 17, column 0.
    EXPECT_EQ(map[17], 2u);  // outer cell of the first step (row 0, column 17)
    EXPECT_EQ(map[17 * edge], 2u);

    // Strong gains on a bright map saturate at 255; a low floor lifts the rest.
    std::vector<Cell> bright(edge * edge, 250);
    params.pixels = bright.data();
    // A falling gradient with floor 40 in the low byte.
    params.flags = RING_FALLING | 40;
    params.gainNum = 900;
    params.gainDen = 1;
    params.amplitude = 255;
    params.offset = -300;  // negative intensity counts as 0: cells keep 250
    WalkCircleOctant(RingAccumulate, params);
    for (Cell value : bright) EXPECT_EQ(value, 250u);
    params.offset = 0;
    // With gain 900 every nonzero share overshoots, so those cells clamp to 255; a falling step
    // with x <= 2 gets share 0 and keeps 250.
    WalkCircleOctant(RingAccumulate, params);
    int saturated = 0;
    for (Cell value : bright) {
        EXPECT_GE(value, 40u);
        EXPECT_LE(value, 255u);
        saturated += value == 255 ? 1 : 0;
    }
    EXPECT_GT(saturated, 18);

    std::vector<Cell> dark(edge * edge, 0);
    params.pixels = dark.data();
    params.amplitude = 0;
    // Floor 40 with no gradient and amplitude 0: touched cells rise from 0 to exactly 40.
    params.flags = 40;
    WalkCircleOctant(RingAccumulate, params);
    for (Cell value : dark) EXPECT_TRUE(value == 0 || value == 40) << value;
}

// The radius-1 walk touches the single cell (0, 0); its inner cell would lie
// left of the map and counts as 0. These are the parameters of that walk with
// a plain gain.
RingParams RadiusOneParams(Cell* map, int stride) {
    RingParams params;
    params.flags = 0;
    params.pixels = map;
    params.stride = stride;
    params.radius = 1;
    params.gainNum = 1;
    params.gainDen = 1;
    params.amplitude = 100;
    return params;
}

// A one-cell heap array lets the address sanitizer see any read or write
// outside it.
TEST(RingPlotters, RadiusOneWalkStaysInsideAOneCellMap) {
    std::vector<Cell> single(1, 40);
    // Stride 1: the map is a single column.
    RingParams params = RadiusOneParams(single.data(), 1);
    WalkCircleOctant(RingAccumulate, params);
    // err = span = 3: outer share 100, inner share 0; (0 + 3*140) >> 2 = 105.
    EXPECT_EQ(single[0], 105u);

    // Mode 5 sets the outer cell to v = 3*255/3 = 255, since err equals span; the inner cell is
    // skipped.
    params.flags = 5 << RING_MODE_SHIFT;
    WalkCircleOctant(RingMask, params);
    EXPECT_EQ(single[0], 3u * 255 / 3);
}

TEST(RingPlotters, RadiusOneWalkIgnoresTheCellLeftOfTheMap) {
    // The map starts at column 1 of a wider buffer; the cell left of it holds 200.
    std::array<Cell, 3> buffer = {200, 40, 0};
    RingParams params = RadiusOneParams(buffer.data() + 1, 2);
    WalkCircleOctant(RingAccumulate, params);
    // The same 105 as in the one-cell map shows the 200 left of the map was not read as the inner
    // value.
    EXPECT_EQ(buffer[1], 105u);
    // Mode 1 writes 0 to the outer cell and would write 0 to the inner one, which is skipped.
    params.flags = 1 << RING_MODE_SHIFT;
    WalkCircleOctant(RingMask, params);
    EXPECT_EQ(buffer[1], 0u);
    EXPECT_EQ(buffer[0], 200u);
}

// --- Array operations -------------------------------------------------------------

TEST(FillSquare, FillsSideSquaredCellsOnly) {
    std::array<Cell, 12> cells;
    cells.fill(5);
    // Side 0 must write nothing.
    FillSquare(cells.data(), 0, 9);
    for (Cell value : cells) EXPECT_EQ(value, 5u);
    // Side 3 writes the first nine of the twelve cells.
    FillSquare(cells.data(), 3, 9);
    for (int k = 0; k < 12; ++k) EXPECT_EQ(cells[k], k < 9 ? 9u : 5u) << k;
}

TEST(CopyRect, CopiesRowsWithTheStrideDefaults) {
    const std::array<Cell, 12> source = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    std::array<Cell, 12> destination{};

    // A width or a height of 0 leaves the destination all zero.
    CopyRect(source.data(), destination.data(), 0, 3);
    CopyRect(source.data(), destination.data(), 3, 0);
    for (Cell value : destination) EXPECT_EQ(value, 0u);

    // Strides 0: both rows packed with width 3.
    CopyRect(source.data(), destination.data(), 3, 2);
    EXPECT_EQ(destination, (std::array<Cell, 12>{1, 2, 3, 4, 5, 6, 0, 0, 0, 0, 0, 0}));

    // Source stride 4, destination stride defaulted to it.
    destination.fill(0);
    // Source stride 4 reads 1 2, 5 6 and 9 10; the defaulted destination stride 4 writes them to
    // the same places.
    CopyRect(source.data(), destination.data(), 2, 3, 4);
    EXPECT_EQ(destination, (std::array<Cell, 12>{1, 2, 0, 0, 5, 6, 0, 0, 9, 10, 0, 0}));

    // Source stride 4, destination stride 3.
    destination.fill(0);
    // Destination stride 3 packs the same rows closer together.
    CopyRect(source.data(), destination.data(), 2, 3, 4, 3);
    EXPECT_EQ(destination, (std::array<Cell, 12>{1, 2, 0, 5, 6, 0, 9, 10, 0, 0, 0, 0}));
}

// Each part of the result shows in its own digits: source times 10, plus destination, plus the
// parameter.
Cell AddOffset(Cell source, Cell destination, const int& offset) {
    return source * 10 + destination + static_cast<Cell>(offset);
}

TEST(MapRect, CombinesSourceAndDestinationCells) {
    const std::array<Cell, 6> source = {1, 2, 3, 4, 5, 6};
    std::array<Cell, 6> destination = {1, 1, 1, 1, 1, 1};
    // Params is deduced from the combiner as int; the type_identity_t parameter keeps the literal
    // 100 from taking part in the deduction. Width 0 changes nothing.
    MapRect(source.data(), destination.data(), 0, 2, AddOffset, 100);
    EXPECT_EQ(destination, (std::array<Cell, 6>{1, 1, 1, 1, 1, 1}));
    // Source stride 3, destination stride 2: a 2 x 2 rectangle.
    MapRect(source.data(), destination.data(), 2, 2, AddOffset, 100, 3, 2);
    EXPECT_EQ(destination, (std::array<Cell, 6>{111, 121, 141, 151, 1, 1}));
}

TEST(PickNonZero, LaysNonZeroSourceCellsOverTheDestination) {
    const std::array<Cell, 6> source = {0, 7, 0, 0, 9, 3};
    std::array<Cell, 6> destination = {5, 5, 0, 5, 0, 0};
    MapRect(source.data(), destination.data(), 3, 2, PickNonZero, NoParams{});
    // Zeros in the source keep the destination cells, zeros included.
    EXPECT_EQ(destination, (std::array<Cell, 6>{5, 7, 0, 5, 9, 3}));
}

// --- Transforms --------------------------------------------------------------------

// A w x h array with cell (r, c) = 10r + c, stored with the given stride; the
// cells right of the rectangle hold 99.
std::vector<Cell> Numbered(int width, int height, int stride) {
    // Value 10r + c names the cell's own origin, so a result shows where each cell came from; the
    // padding 99 exposes writes beyond the width.
    std::vector<Cell> cells(static_cast<std::size_t>(stride * height), 99);
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) cells[r * stride + c] = static_cast<Cell>(10 * r + c);
    return cells;
}

struct TransformCase {
    int kind;
    int width;
    int height;
    std::vector<Cell> expected;  // row-major, packed
};

void ExpectRectangle(const std::vector<Cell>& cells, int width, int height, int stride,
                     const std::vector<Cell>& expected, const char* what, int kind) {
    for (int r = 0; r < height; ++r) {
        // The loop runs across the whole stride, so the padding columns must still hold 99.
        for (int c = 0; c < stride; ++c) {
            const Cell want = c < width ? expected[r * width + c] : 99;
            EXPECT_EQ(cells[r * stride + c], want)
                << what << " kind " << kind << " stride " << stride << " cell " << r << "," << c;
        }
    }
}

TEST(TransformSquare, EveryKindOnOddAndNonSquareArrays) {
    // The untransformed 5 x 3 array, expected back for the unknown kinds 13 and 0.
    const std::vector<Cell> wide = {0, 1, 2, 3, 4, 10, 11, 12, 13, 14, 20, 21, 22, 23, 24};
    const std::vector<TransformCase> cases = {
        // 5 wide, 3 high: the middle column or row stays; diagonal kinds use the 3 x 3 square.
        {1, 5, 3, {4, 3, 2, 1, 0, 14, 13, 12, 11, 10, 24, 23, 22, 21, 20}},
        {2, 5, 3, {20, 21, 22, 23, 24, 10, 11, 12, 13, 14, 0, 1, 2, 3, 4}},
        {3, 5, 3, {0, 10, 20, 3, 4, 1, 11, 21, 13, 14, 2, 12, 22, 23, 24}},
        {4, 5, 3, {22, 12, 2, 3, 4, 21, 11, 1, 13, 14, 20, 10, 0, 23, 24}},
        {5, 5, 3, {0, 1, 2, 1, 0, 10, 11, 12, 11, 10, 20, 21, 22, 21, 20}},
        {6, 5, 3, {4, 3, 2, 3, 4, 14, 13, 12, 13, 14, 24, 23, 22, 23, 24}},
        {7, 5, 3, {0, 1, 2, 3, 4, 10, 11, 12, 13, 14, 0, 1, 2, 3, 4}},
        {8, 5, 3, {20, 21, 22, 23, 24, 10, 11, 12, 13, 14, 20, 21, 22, 23, 24}},
        {9, 5, 3, {0, 1, 2, 3, 4, 1, 11, 12, 13, 14, 2, 12, 22, 23, 24}},
        {10, 5, 3, {0, 1, 2, 3, 4, 10, 11, 1, 13, 14, 20, 10, 0, 23, 24}},
        {11, 5, 3, {22, 12, 2, 3, 4, 21, 11, 12, 13, 14, 20, 21, 22, 23, 24}},
        {12, 5, 3, {0, 10, 20, 3, 4, 10, 11, 21, 13, 14, 20, 21, 22, 23, 24}},
        {13, 5, 3, wide},
        {0, 5, 3, wide},
        // 3 wide, 5 high.
        {1, 3, 5, {2, 1, 0, 12, 11, 10, 22, 21, 20, 32, 31, 30, 42, 41, 40}},
        {2, 3, 5, {40, 41, 42, 30, 31, 32, 20, 21, 22, 10, 11, 12, 0, 1, 2}},
        {3, 3, 5, {0, 10, 20, 1, 11, 21, 2, 12, 22, 30, 31, 32, 40, 41, 42}},
        {7, 3, 5, {0, 1, 2, 10, 11, 12, 20, 21, 22, 10, 11, 12, 0, 1, 2}},
        {8, 3, 5, {40, 41, 42, 30, 31, 32, 20, 21, 22, 30, 31, 32, 40, 41, 42}},
        {10, 3, 5, {0, 1, 2, 10, 11, 1, 20, 10, 0, 30, 31, 32, 40, 41, 42}},
        // 4 x 4: even halves, the anti-diagonal stays.
        {4, 4, 4, {33, 23, 13, 3, 32, 22, 12, 2, 31, 21, 11, 1, 30, 20, 10, 0}},
        {11, 4, 4, {33, 23, 13, 3, 32, 22, 12, 13, 31, 21, 22, 23, 30, 31, 32, 33}},
    };
    for (const TransformCase& c : cases) {
        // Every case runs packed (stride 0, meaning width) and with two padding columns.
        for (int stride : {0, c.width + 2}) {
            const int actualStride = stride == 0 ? c.width : stride;
            std::vector<Cell> cells = Numbered(c.width, c.height, actualStride);
            TransformSquare(c.kind, cells.data(), c.width, c.height, stride);
            ExpectRectangle(cells, c.width, c.height, actualStride, c.expected, "in place", c.kind);
        }
    }
}

TEST(CopyTransformed, WritesMirroredFlippedAndTransposedCopies) {
    constexpr Cell untouched = 99;
    const std::vector<TransformCase> cases = {
        {1, 5, 3, {4, 3, 2, 1, 0, 14, 13, 12, 11, 10, 24, 23, 22, 21, 20}},
        {2, 5, 3, {20, 21, 22, 23, 24, 10, 11, 12, 13, 14, 0, 1, 2, 3, 4}},
        {3,
         5,
         3,
         {0, 10, 20, untouched, untouched, 1, 11, 21, untouched, untouched, 2, 12, 22, untouched,
          untouched}},
        {4,
         5,
         3,
         {22, 12, 2, untouched, untouched, 21, 11, 1, untouched, untouched, 20, 10, 0, untouched,
          untouched}},
        {5, 5, 3, std::vector<Cell>(15, untouched)},
        {3,
         3,
         5,
         {0, 10, 20, 1, 11, 21, 2, 12, 22, untouched, untouched, untouched, untouched, untouched,
          untouched}},
    };
    for (const TransformCase& c : cases) {
        // The source runs packed and with one padding column; the destination stride follows the
        // source stride.
        for (int sourceStride : {0, c.width + 1}) {
            const int stride = sourceStride == 0 ? c.width : sourceStride;
            const std::vector<Cell> source = Numbered(c.width, c.height, stride);
            // The destination stride defaults to the source stride.
            std::vector<Cell> destination(static_cast<std::size_t>(stride * c.height), untouched);
            CopyTransformed(c.kind, source.data(), destination.data(), c.width, c.height,
                            sourceStride);
            ExpectRectangle(destination, c.width, c.height, stride, c.expected, "copy", c.kind);
        }
        // An explicit destination stride wider than the source's.
        const std::vector<Cell> source = Numbered(c.width, c.height, c.width);
        std::vector<Cell> destination(static_cast<std::size_t>((c.width + 3) * c.height),
                                      untouched);
        CopyTransformed(c.kind, source.data(), destination.data(), c.width, c.height, 0,
                        c.width + 3);
        ExpectRectangle(destination, c.width, c.height, c.width + 3, c.expected, "copy", c.kind);
    }
}

TEST(CopyTransformed, EmptyRectangleWritesNothing) {
    const std::array<Cell, 4> source = {1, 2, 3, 4};
    std::array<Cell, 4> destination = {9, 9, 9, 9};
    for (int kind = 1; kind <= 4; ++kind) {
        // For each of the four kinds, width 0 and height 0 must write nothing.
        CopyTransformed(kind, source.data(), destination.data(), 0, 2, 2, 2);
        CopyTransformed(kind, source.data(), destination.data(), 2, 0, 2, 2);
    }
    EXPECT_EQ(destination, (std::array<Cell, 4>{9, 9, 9, 9}));
}

// --- Cell grid -----------------------------------------------------------------------

TEST(FillCellGrid, BorderCodesCompleteTheDiscsAndTheInteriorIsACheckerboard) {
    FillCellGrid(4);
    // Row 1 reads 7 0 1 6: column 0 of an odd row gives 7, the interior (1+1)&1 = 0 and (1+2)&1 =
    // 1, the last column of an odd row gives 6.
    const std::array<std::int32_t, 16> expected = {4, 5, 4, 5, 7, 0, 1, 6, 4, 1, 0, 5, 7, 6, 7, 6};
    for (int k = 0; k < 16; ++k) EXPECT_EQ(g_cellGrid[k], expected[k]) << k;

    // With count 2 every cell is a border cell; the rows take precedence over the columns.
    FillCellGrid(2);
    EXPECT_EQ(g_cellGrid[0], 4);
    EXPECT_EQ(g_cellGrid[1], 5);
    EXPECT_EQ(g_cellGrid[2], 7);
    EXPECT_EQ(g_cellGrid[3], 6);
}

TEST(CopyTileClipped, KeepsOnlyThePartInsideTheFrame) {
    constexpr int edge = 3;
    const std::vector<Cell> tile = Numbered(edge, edge, edge);
    struct Place {
        int x;
        int y;
    };
    for (const Place place :
         {Place{-1, -2}, Place{3, 2}, Place{-3, 0}, Place{0, 4}, Place{1, 1}, Place{4, -2}}) {
        std::vector<Cell> frame(16, 77);
        CopyTileClipped(tile.data(), edge, frame.data(), 4, place.x, place.y);
        for (int row = 0; row < 4; ++row) {
            for (int column = 0; column < 4; ++column) {
                const int r = row - place.y;
                const int c = column - place.x;
                // The expectation is found by mapping each frame cell back into the tile,
                // independently of the clipping arithmetic.
                const bool inside = r >= 0 && r < edge && c >= 0 && c < edge;
                EXPECT_EQ(frame[row * 4 + column], inside ? tile[r * edge + c] : 77u)
                    << place.x << "," << place.y << " cell " << row << "," << column;
            }
        }
    }
}

// --- Work memory ------------------------------------------------------------------------

TEST(ParquetWorkMemory, RegionsLieInsideOneBlockAtTheirPlaces) {
    // 0 reports success.
    ASSERT_EQ(SetUpParquetWorkMemory(), 0);
    using Layout = ParquetWorkMemory;
    Cell* const block = g_scratchA;
    ASSERT_NE(block, nullptr);
    // The three scratch regions and the tile area sit at fixed offsets inside one block.
    EXPECT_EQ(g_scratchB - block, 6724);
    EXPECT_EQ(g_scratchC - block, 13448);
    EXPECT_EQ(g_tileArea - block, 33622);
    EXPECT_EQ(g_tileAreaCells, Layout::kCells - 33622);
    // The track blocks follow one another 1032 cells apart from the block start.
    for (int k = 0; k < Layout::kTrackBlockCount; ++k)
        EXPECT_EQ(g_trackBlocks[k] - block, k * 1032);
    Cell* const end = g_tileArea + g_tileAreaCells;
    // Each tile slot lies k times the square of its edge into the tile area, and the last slot of
    // each size still ends inside the block.
    EXPECT_EQ(g_tiles36[7] - g_tileArea, 7 * 1296);
    EXPECT_EQ(g_tiles64[13] - g_tileArea, 13 * 4096);
    EXPECT_EQ(g_tiles82[11] - g_tileArea, 11 * 6724);
    EXPECT_LE(g_tiles36[7] + 36 * 36, end);
    EXPECT_LE(g_tiles64[13] + 64 * 64, end);
    EXPECT_LE(g_tiles82[11] + 82 * 82, end);
    // Every cell of the block can be written and read back.
    for (Cell* cell = block; cell < end; ++cell) *cell = 0x5A5A5A;
    EXPECT_EQ(end[-1], 0x5A5A5Au);

    // A second set-up keeps the block.
    EXPECT_EQ(SetUpParquetWorkMemory(), 0);
    EXPECT_EQ(g_scratchA, block);
}

TEST(ParquetWorkMemory, RefusedMemoryIsReportedAndLeavesNoRegions) {
    // Release clears the region pointers.
    ReleaseParquetWorkMemory();
    EXPECT_EQ(g_scratchA, nullptr);
    std::size_t asked = 0;
    // The gate records the size it was asked for and refuses every request.
    SetPageAllocationGate([&asked](std::size_t bytes) {
        asked = bytes;
        return false;
    });
    // 1 reports the refusal.
    EXPECT_EQ(SetUpParquetWorkMemory(), 1);
    // The gate is removed at once so that later allocations are not refused.
    SetPageAllocationGate(nullptr);
    // The single request covers at least the whole layout.
    EXPECT_GE(asked, ParquetWorkMemory::kBytes);
    EXPECT_EQ(g_scratchA, nullptr);
    EXPECT_EQ(g_scratchB, nullptr);
    EXPECT_EQ(g_tileArea, nullptr);
    EXPECT_EQ(g_tiles36[0], nullptr);
    EXPECT_EQ(g_tiles82[11], nullptr);
    EXPECT_EQ(g_trackBlocks[5], nullptr);

    // Once memory is granted again, the set-up succeeds.
    EXPECT_EQ(SetUpParquetWorkMemory(), 0);
    EXPECT_NE(g_tiles36[0], nullptr);
}

}  // namespace
}  // namespace kelvo
