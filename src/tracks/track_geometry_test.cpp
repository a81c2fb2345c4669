/*
 * Tests for the track geometry: the cell thirds, the room limit of point lists, the line, parabola
 * and quarter-circle generators, every list operation kind, and the shape table. Lists either live
 * in test-owned heap vectors through OwnedList or in the shape area prepared by the
 * TrackMemoryTest fixture, where BuildShapes(d) is called with a cell edge before each table
 * check. Placed shapes go into SHAPE_UNUSED_17 or the morph slots, so the base shapes being
 * checked stay untouched. Expected port positions come from ExpectedPort's own table, not from
 * PortPosition.
 */
#include "tracks/track_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "raster/raster.h"
#include "tracks/track_ports.h"
#include "tracks/track_test_support.h"

namespace kelvo {
namespace {

// A list in test-owned memory (heap memory, which AddressSanitizer watches).
class OwnedList {
public:
    // The words are zero-filled, so the count reads 0 before any Clear. m_words is declared before
    // m_list, so the vector exists before the handle takes its data pointer; swapping the two
    // members would leave the handle pointing into an unbuilt vector.
    explicit OwnedList(int room) : m_words(PointList::WordsFor(room), 0.0), m_list(m_words.data(), room) {}
    // Room is the given points plus four, so a destination can take appends in the tests: the
    // two-point destination gets room 6 and LIST_APPEND brings it to 4 points.
    OwnedList(std::initializer_list<TrackPoint> points) : OwnedList(static_cast<int>(points.size()) + 4) {
        for (const TrackPoint& point : points) m_list.Append(point);
    }
    PointList& operator*() { return m_list; }
    PointList* operator->() { return &m_list; }

private:
    std::vector<double> m_words;
    PointList m_list;
};

// Copies the points out, so a later comparison does not depend on a slot that gets rewritten, as
// PATH_OUT is in the in-place placement test.
std::vector<TrackPoint> PointsOf(const PointList& list) {
    std::vector<TrackPoint> points;
    for (int k = 0; k < list.Count(); ++k) points.push_back(list.At(k));
    return points;
}

void ExpectPoints(const PointList& list, const std::vector<TrackPoint>& expected) {
    // ASSERT rather than EXPECT: on a count mismatch the loop below would index past the expected
    // vector.
    ASSERT_EQ(list.Count(), static_cast<int>(expected.size()));
    for (int k = 0; k < list.Count(); ++k) {
        EXPECT_DOUBLE_EQ(list.At(k).x, expected[k].x) << "point " << k;
        EXPECT_DOUBLE_EQ(list.At(k).y, expected[k].y) << "point " << k;
    }
}

// The port positions of a cell of edge d, written out from the port layout:
// two ports a side at A and B-1, running once around the cell.
TrackPoint ExpectedPort(int port, int d) {
    // Integer division before conversion: for d = 63, A = 21, far = 41, last = 62, so port 0 is
    // (21, 0) and port 3 is (62, 41).
    const double A = d / 3;
    const double far = d - d / 3 - 1;
    const double last = d - 1;
    const TrackPoint table[8] = {{A, 0},    {far, 0},  {last, A}, {last, far},
                                 {far, last}, {A, last}, {0, far},  {0, A}};
    return table[port];
}

// --- Cell geometry and lists ------------------------------------------------------

TEST(TrackGeometry, ThirdsOfACell) {
    // 63 = 3 × 21 with 21 odd: H = (63 + 1) / 2 = 32 and all three thirds are 21. The smallest
    // cell, 3, gives H = 2 and thirds 1, 2, 1.
    SetTrackCellGeometry(63);
    EXPECT_EQ(g_cellSize, 63);
    EXPECT_EQ(g_cellHalf, 32);
    EXPECT_EQ(g_cellThird, 21);
    EXPECT_EQ(g_cellFarThird, 42);
    EXPECT_EQ(g_cellMidThird, 21);
    SetTrackCellGeometry(3);
    EXPECT_EQ(g_cellHalf, 2);
    EXPECT_EQ(g_cellThird, 1);
    EXPECT_EQ(g_cellFarThird, 2);
    EXPECT_EQ(g_cellMidThird, 1);
}

TEST(PointLists, AppendStopsAtTheRoom) {
    // One extra word holding -7 sits behind the two-point room, so an append that wrote past the
    // room would change it.
    std::vector<double> words(PointList::WordsFor(2) + 1, -7.0);
    PointList list(words.data(), 2);
    list.Clear();
    EXPECT_TRUE(list.Append({1, 2}));
    EXPECT_TRUE(list.Append({3, 4}));
    EXPECT_FALSE(list.Append({5, 6}));
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(words.back(), -7.0);  // the word behind the room is untouched
    // A count above the room is cut to the room, 2.
    list.SetCount(9);
    EXPECT_EQ(list.Count(), 2);
}

TEST(PointGenerators, LineStepsAlongItsLongerAxis) {
    OwnedList list(64);
    // Vertical extent 9 gives trunc(9 + 0.000001) = 9 points with y from 0 to 8; the end (0, 9) is
    // left out.
    WalkLine(*list, 0, 0, 0, 9, false);
    EXPECT_EQ(list->Count(), 9);
    EXPECT_EQ(list->Last().y, 8.0);
    // Equal end points have extent 0, so only withEnd yields a point, the end itself.
    WalkLine(*list, 4, 4, 4, 4, false);
    EXPECT_EQ(list->Count(), 0);
    WalkLine(*list, 4, 4, 4, 4, true);
    ExpectPoints(*list, {{4, 4}});
    // Slope 2 along y, going left: x follows by halves.
    WalkLine(*list, 0, 0, -2, 4, true);
    // y is the longer axis with extent 4: four unit steps in y, each moving x by -0.5, and then
    // the exact end.
    ExpectPoints(*list, {{0, 0}, {-0.5, 1}, {-1, 2}, {-1.5, 3}, {-2, 4}});
    // Longer along x, going up (decreasing y).
    WalkLine(*list, 1, 3, 4, 0, false);
    // x extent 3 gives three points with y falling by 1 each; the end (4, 0) is not added.
    ExpectPoints(*list, {{1, 3}, {2, 2}, {3, 1}});
}

TEST(PointGenerators, ParabolaStepsAlongY) {
    OwnedList list(16);
    // k^2 q for k = 0 to 3 gives 0, 0.25, 1 and 2.25, then the exact end (4, 4).
    WalkParabola(*list, 0, 0, 4, 4);  // q = 1/4
    ExpectPoints(*list, {{0, 0}, {0.25, 1}, {1, 2}, {2.25, 3}, {4, 4}});
}

TEST(PointGenerators, QuarterCircleOfRadiusOneAndZero) {
    OwnedList list(8);
    WalkQuarterCircle(*list, 1);
    ExpectPoints(*list, {{1, 0}, {0, 1}});
    WalkQuarterCircle(*list, 0);
    ExpectPoints(*list, {{0, 0}});
}

TEST(PointGenerators, QuarterCircleIsItsOwnMirrorAndNeverRepeatsAPoint) {
    // For every radius the list read backward is the list mirrored about the
    // diagonal, runs from (r, 0) to (0, r) in steps of at most one pixel, and
    // holds no point twice. Where the first octant's walk ends on the diagonal
    // row (an odd count), its last point stands alone in the middle.
    OwnedList list(1024);
    // Counts radii with an odd point count so the test fails if the lone middle point case is
    // never reached.
    int endingOnDiagonal = 0;
    for (int r = 1; r <= 300; ++r) {
        WalkQuarterCircle(*list, r);
        const int n = list->Count();
        ASSERT_GT(n, 1) << r;
        EXPECT_EQ(list->First().x, r);
        EXPECT_EQ(list->First().y, 0.0);
        EXPECT_EQ(list->Last().x, 0.0);
        EXPECT_EQ(list->Last().y, r);
        for (int k = 0; k < n; ++k) {
            const TrackPoint p = list->At(k);
            const TrackPoint q = list->At(n - 1 - k);
            // Close to the circle of radius r.
            EXPECT_NEAR(std::hypot(p.x, p.y), r, 1.0) << "radius " << r << " point " << k;
            // The middle point of an odd count is its own mirror partner and need not lie exactly
            // on x = y, so it is skipped.
            if (2 * k + 1 == n) continue;
            ASSERT_EQ(p.x, q.y) << "radius " << r << " point " << k;
            ASSERT_EQ(p.y, q.x) << "radius " << r << " point " << k;
        }
        // CheckSteps is from the test support; its fields are checked here for a largest step of
        // at most one pixel and a repeatedAt of -1.
        const StepCheck steps = CheckSteps(*list);
        EXPECT_LE(steps.largest, 1.0) << "radius " << r;
        EXPECT_EQ(steps.repeatedAt, -1) << "radius " << r;
        if (n % 2 == 1) ++endingOnDiagonal;
    }
    EXPECT_GT(endingOnDiagonal, 0);
}

// --- List operations ----------------------------------------------------------------

TEST(PointListOps, EveryKind) {
    struct Case {
        int kind;
        std::vector<TrackPoint> expected;
    };
    // source: (1, 2), (3, 5), (4, 4); destination before: (10, 20), (11, 21)
    const std::vector<Case> cases = {
        {LIST_COPY, {{1, 2}, {3, 5}, {4, 4}}},
        {LIST_TO_ORIGIN, {{0, 0}, {2, 3}, {3, 2}}},
        {LIST_ONTO_FIRST, {{10, 20}, {12, 23}, {13, 22}}},
        {LIST_APPEND, {{10, 20}, {11, 21}, {13, 24}, {14, 23}}},
        {LIST_APPEND_REVERSED, {{10, 20}, {11, 21}, {10, 22}, {8, 19}}},
        {LIST_MIRROR_X, {{-1, 2}, {-3, 5}, {-4, 4}}},
        {LIST_MIRROR_Y, {{1, -2}, {3, -5}, {4, -4}}},
        {LIST_HALF_TURN, {{-1, -2}, {-3, -5}, {-4, -4}}},
        {99, {{10, 20}, {11, 21}}},
    };
    // Fresh lists for each case, so no kind's result feeds the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        OwnedList source{{1, 2}, {3, 5}, {4, 4}};
        OwnedList destination{{10, 20}, {11, 21}};
        // Append traced: the source is shifted by (10, 19) so (1, 2) lands on the shared (11, 21).
        // Reversed append shifts by (7, 17) so the last point (4, 4) lands there, then adds (10,
        // 22) and (8, 19). Kind 99 leaves the destination as it was.
        PointListOp(c.kind, *source, *destination);
        ExpectPoints(*destination, c.expected);
    }
}

TEST(PointListOps, InPlaceAndEmptyLists) {
    OwnedList list{{2, 3}, {5, 7}};
    // In place: (2, 3) becomes (0, 0) and (5, 7) becomes (3, 4).
    PointListOp(LIST_TO_ORIGIN, *list, *list);
    ExpectPoints(*list, {{0, 0}, {3, 4}});
    OwnedList empty(4);
    empty->Clear();
    PointListOp(LIST_APPEND, *empty, *list);
    ExpectPoints(*list, {{0, 0}, {3, 4}});
    // An empty destination takes the source unshifted; the previous call showed that an empty
    // source adds nothing.
    PointListOp(LIST_APPEND, *list, *empty);
    ExpectPoints(*empty, {{0, 0}, {3, 4}});
}

// --- The shape table ------------------------------------------------------------------

class TrackShapes : public TrackMemoryTest {};

// PortRelation(a, b) picks the base shape, so placing it at port a must start on a, end on b and
// stay inside 0 to d-1 on both axes. The result goes to room-only slot 17, leaving the base shapes
// intact for the next pair.
TEST_F(TrackShapes, EveryBaseShapeAtEveryPortEndsOnThePortItsRelationNames) {
    for (int d : AllCellSizes()) {
        BuildShapes(d);
        for (int a = 0; a < kPortCount; ++a) {
            for (int b = 0; b < kPortCount; ++b) {
                const int shape = PortRelation(a, b);
                PlaceShape(shape, SHAPE_UNUSED_17, a);
                const PointList& placed = g_trackShapes[SHAPE_UNUSED_17];
                ASSERT_GT(placed.Count(), 0);
                const TrackPoint start = ExpectedPort(a, d);
                const TrackPoint end = ExpectedPort(b, d);
                EXPECT_EQ(placed.First().x, start.x) << "d " << d << " ports " << a << ", " << b;
                EXPECT_EQ(placed.First().y, start.y) << "d " << d << " ports " << a << ", " << b;
                EXPECT_EQ(placed.Last().x, end.x) << "d " << d << " ports " << a << ", " << b;
                EXPECT_EQ(placed.Last().y, end.y) << "d " << d << " ports " << a << ", " << b;
                // The whole track stays inside the cell.
                for (int k = 0; k < placed.Count(); ++k) {
                    const TrackPoint p = placed.At(k);
                    ASSERT_TRUE(p.x >= 0 && p.x <= d - 1 && p.y >= 0 && p.y <= d - 1)
                        << "d " << d << " ports " << a << ", " << b << " point " << k << " at ("
                        << p.x << ", " << p.y << ")";
                }
            }
        }
    }
}

TEST_F(TrackShapes, BaseShapesAreChainsOfUnitSteps) {
    for (int d : AllCellSizes()) {
        BuildShapes(d);
        for (int shape = 0; shape < kBaseShapeCount; ++shape) {
            const StepCheck steps = CheckSteps(g_trackShapes[shape]);
            EXPECT_LE(steps.largest, 1.0) << "d " << d << " shape " << shape << " at " << steps.largestAt;
            EXPECT_EQ(steps.repeatedAt, -1) << "d " << d << " shape " << shape;
        }
        // The straight track has one point per row.
        EXPECT_EQ(g_trackShapes[SHAPE_STRAIGHT].Count(), d);
    }
}

// d = 63: the S-curve placed at port 0 runs from (21, 0) to port 4 at (41, 62); the tight arc
// placed at port 1 runs from (41, 0) to port 2 at (62, 21).
TEST_F(TrackShapes, ExamplesOfTheLargestDrawing3Cell) {
    BuildShapes(63);
    PlaceShape(SHAPE_S_CURVE, SHAPE_UNUSED_17, 0);
    const PointList& placed = g_trackShapes[SHAPE_UNUSED_17];
    EXPECT_EQ(placed.First().x, 21.0);
    EXPECT_EQ(placed.First().y, 0.0);
    EXPECT_EQ(placed.Last().x, 41.0);
    EXPECT_EQ(placed.Last().y, 62.0);
    PlaceShape(SHAPE_TIGHT_ARC, SHAPE_UNUSED_17, 1);
    EXPECT_EQ(placed.First().x, 41.0);
    EXPECT_EQ(placed.First().y, 0.0);
    EXPECT_EQ(placed.Last().x, 62.0);
    EXPECT_EQ(placed.Last().y, 21.0);
}

// d = 3 gives A = 1, B = 2, C = 1: the U-turn's radius C/2 is 0, so it is one point, and both arcs
// have radius 1.
TEST_F(TrackShapes, SmallestCellStillBuildsEveryShape) {
    // With d = 3 both ports of a side are the same pixel.
    BuildShapes(3);
    ExpectPoints(g_trackShapes[SHAPE_POINT], {{0, 0}});
    ExpectPoints(g_trackShapes[SHAPE_U_TURN], {{0, 0}});
    ExpectPoints(g_trackShapes[SHAPE_STRAIGHT], {{0, 0}, {0, 1}, {0, 2}});
    ExpectPoints(g_trackShapes[SHAPE_S_CURVE], {{0, 0}, {0, 1}, {0, 2}});
    ExpectPoints(g_trackShapes[SHAPE_TIGHT_ARC], {{0, 0}, {-1, 1}});
    ExpectPoints(g_trackShapes[SHAPE_WIDE_ARC], {{0, 0}, {1, 1}});
}

// Each pass resets PATH_OUT to the unplaced arc with port -1, then places it onto itself. The
// result must match a placement into a separate slot. Starting at -1 covers the unchanged-copy
// case as well.
TEST_F(TrackShapes, PlacingOntoItselfGivesTheSameAsIntoAnotherSlot) {
    BuildShapes(21);
    for (int port = -1; port < kPortCount; ++port) {
        PlaceShape(SHAPE_WIDE_ARC, MORPH_INPUT_A, port);
        PlaceShape(SHAPE_WIDE_ARC, PATH_OUT, -1);
        PlaceShape(PATH_OUT, PATH_OUT, port);
        ExpectPoints(g_trackShapes[PATH_OUT], PointsOf(g_trackShapes[MORPH_INPUT_A]));
    }
    // Port -1 (or any value outside 0-7) copies unchanged.
    PlaceShape(SHAPE_WIDE_ARC, MORPH_INPUT_B, 8);
    ExpectPoints(g_trackShapes[MORPH_INPUT_B], PointsOf(g_trackShapes[SHAPE_WIDE_ARC]));
}

TEST_F(TrackShapes, SideShapesOfEachMode) {
    // A/2 is 21 / 2 truncated to 10, and d - A/2 is 53.
    BuildShapes(63);  // H = 32, A/2 = 10
    const PointList* const sides = &g_trackShapes[SHAPE_SIDE_FIRST];
    // Until a drawing chooses, the side shapes lie near the middle of each side.
    ExpectPoints(sides[0], {{32, 10}});
    ExpectPoints(sides[1], {{53, 32}});
    ExpectPoints(sides[2], {{32, 53}});
    ExpectPoints(sides[3], {{10, 32}});
    SetSideShapes(0);
    for (int side = 0; side < 4; ++side) ExpectPoints(sides[side], {{32, 32}});

    // Segments at distance s from each side, h = half the U-turn's points.
    const double h = g_trackShapes[SHAPE_U_TURN].Count() / 2.0;
    // s = -10 puts the far sides at d - s = 73 and the near sides at -10, outside the cell. h =
    // half the U-turn's count and may be a half-integer.
    SetSideShapes(-1);  // counter 0, even: outside the cell
    EXPECT_EQ(g_sideCounter, 0);
    ExpectPoints(sides[0], {{32 + h, -10}, {32 - h, -10}});
    ExpectPoints(sides[1], {{73, 32 + h}, {73, 32 - h}});
    ExpectPoints(sides[2], {{32 - h, 73}, {32 + h, 73}});
    ExpectPoints(sides[3], {{-10, 32 - h}, {-10, 32 + h}});
    SetSideShapes(-2);  // counter 1, odd: inside the cell
    EXPECT_EQ(g_sideCounter, 1);
    ExpectPoints(sides[0], {{32 + h, 10}, {32 - h, 10}});
    ExpectPoints(sides[3], {{10, 32 - h}, {10, 32 + h}});
    // Any negative mode other than -1 adds 1 first: the counter becomes 2, even, so the segments
    // lie outside the cell again.
    SetSideShapes(-5);
    EXPECT_EQ(g_sideCounter, 2);
    ExpectPoints(sides[1], {{73, 32 + h}, {73, 32 - h}});
}

}  // namespace
}  // namespace kelvo
