#include "tracks/track_paths.h"

#include <algorithm>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tracks/track_geometry.h"
#include "tracks/track_ports.h"
#include "tracks/track_test_support.h"

namespace kelvo {
namespace {

// --- Swing vectors ------------------------------------------------------------------

struct Vector {
    int x;
    int y;
};

// The two swing tables as (x, y) pairs, row = old shape, column = new shape.
constexpr Vector kLoopTable[8][8] = {
    {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}},
    {{0, 0}, {-15, 31}, {-31, 0}, {-40, 32}, {32, 0}, {-16, 0}, {0, 63}, {32, 16}},
    {{0, 0}, {-15, 15}, {-47, -16}, {-48, 0}, {-32, -32}, {-32, 0}, {0, 0}, {0, -16}},
    {{0, 0}, {-32, 32}, {-64, 0}, {-64, 16}, {-16, -32}, {-16, -32}, {0, -16}, {0, -16}},
    {{0, 0}, {32, 0}, {-32, -32}, {-16, -32}, {32, -64}, {0, -48}, {16, -32}, {0, -32}},
    {{0, 0}, {16, 0}, {-32, 0}, {-16, -32}, {0, -64}, {-8, -112}, {32, -16}, {32, -32}},
    {{0, 0}, {0, 63}, {0, 0}, {0, 16}, {16, -32}, {32, -16}, {48, -48}, {48, 0}},
    {{0, 0}, {32, 16}, {0, 16}, {0, 16}, {0, -32}, {32, -32}, {48, 0}, {48, 16}},
};
constexpr Vector kSoftTable[8][8] = {
    {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}},
    {{0, 0}, {6, 5}, {6, 5}, {6, 5}, {6, 5}, {6, 6}, {6, 6}, {6, 5}},
    {{0, 0}, {5, 6}, {6, 5}, {4, 6}, {5, 6}, {4, 6}, {5, 6}, {7, 1}},
    {{0, 0}, {5, 6}, {4, 6}, {5, 6}, {6, 3}, {6, 3}, {2, 5}, {5, 6}},
    {{0, 0}, {6, 5}, {5, 6}, {6, 5}, {6, 4}, {6, 3}, {6, 3}, {6, 5}},
    {{0, 0}, {5, 6}, {6, 5}, {2, 6}, {6, 3}, {6, 4}, {6, 2}, {6, 2}},
    {{0, 0}, {5, 6}, {3, 6}, {3, 6}, {6, 5}, {6, 6}, {6, 4}, {4, 6}},
    {{0, 0}, {5, 6}, {8, 1}, {6, 5}, {6, 4}, {6, 5}, {3, 6}, {6, 4}},
};

TEST(SwingVectors, PackingOfSignsAndMagnitudes) {
    EXPECT_EQ(MakeSwingVector(0, 0), 0u);
    EXPECT_EQ(MakeSwingVector(-15, 31), 0x001F800Fu);
    EXPECT_EQ(MakeSwingVector(15, -31), 0x801F000Fu);
    EXPECT_EQ(MakeSwingVector(-32767, -32767), 0xFFFFFFFFu);
    const SwingVector word = MakeSwingVector(-8, -112);
    EXPECT_EQ(SwingX(word), -8);
    EXPECT_EQ(SwingY(word), -112);
    EXPECT_EQ(SwingMagnitudeX(word), 8);
    EXPECT_EQ(SwingMagnitudeY(word), 112);
}

TEST(SwingVectors, TableWordsDecodeToTheirVectors) {
    for (int old = 0; old < 8; ++old) {
        for (int next = 0; next < 8; ++next) {
            const int entry = next + 8 * old;
            if (entry == 0) continue;  // the scale
            EXPECT_EQ(SwingX(g_loopSwingTable[entry]), kLoopTable[old][next].x) << old << " to " << next;
            EXPECT_EQ(SwingY(g_loopSwingTable[entry]), kLoopTable[old][next].y) << old << " to " << next;
            EXPECT_EQ(SwingX(g_softSwingTable[entry]), kSoftTable[old][next].x) << old << " to " << next;
            EXPECT_EQ(SwingY(g_softSwingTable[entry]), kSoftTable[old][next].y) << old << " to " << next;
        }
    }
    EXPECT_EQ(g_loopSwingTable[0], 0u);
}

// Restores the loop table with a zero scale after each test.
class SwingTables : public ::testing::Test {
protected:
    void TearDown() override {
        SetSwingTable(SwingTableChoice::Soft);
        SetSwingScale(0);
        SetSwingTable(SwingTableChoice::LoopAndDash);
        SetSwingScale(0);
    }
};

TEST_F(SwingTables, ScaleMultipliesMagnitudesAndBringsItsSigns) {
    SetSwingTable(SwingTableChoice::LoopAndDash);
    // Without a scale the table's own signs hold: old 5, new 5 is (-8, -112).
    SwingOffset swing = ActiveSwing(5, 5);
    EXPECT_EQ(swing.x, -8.0);
    EXPECT_EQ(swing.y, -112.0);
    SetSwingTable(SwingTableChoice::Soft);
    SetSwingScale(MakeSwingVector(-3, 4));
    EXPECT_EQ(g_softSwingTable[0], MakeSwingVector(-3, 4));
    swing = ActiveSwing(2, 7);  // old 7, new 2: (8, 1)
    EXPECT_EQ(swing.x, -24.0);
    EXPECT_EQ(swing.y, 4.0);
    // The other table keeps its scale of 0.
    EXPECT_EQ(g_loopSwingTable[0], 0u);
    // Shapes outside 0-7 have no swing.
    swing = ActiveSwing(8, 2);
    EXPECT_EQ(swing.x, 0.0);
    EXPECT_EQ(swing.y, 0.0);
    swing = ActiveSwing(3, -1);
    EXPECT_EQ(swing.y, 0.0);
}

TEST(SwingVectors, SlotScalesAreKeptPerCellAndSlot) {
    SetSlotSwingScale(3, 2, 0x00070005);
    EXPECT_EQ(g_slotSwingScale[14], 0x00070005u);
    SetSlotSwingScale(15, 3, 0x1234);
    EXPECT_EQ(g_slotSwingScale[63], 0x1234u);
}

// --- Path builders ---------------------------------------------------------------

class TrackPaths : public TrackMemoryTest {
protected:
    void TearDown() override {
        SetSwingTable(SwingTableChoice::Soft);
        SetSwingScale(0);
        SetSwingTable(SwingTableChoice::LoopAndDash);
        TrackMemoryTest::TearDown();
    }

    static std::vector<TrackPoint> Path() {
        const PointList& path = g_trackShapes[PATH_OUT];
        std::vector<TrackPoint> points;
        for (int k = 0; k < path.Count(); ++k) points.push_back(path.At(k));
        return points;
    }

    // The placed shape in slot SHAPE_UNUSED_17.
    static const PointList& Placed(int shape, int port) {
        PlaceShape(shape, SHAPE_UNUSED_17, port);
        return g_trackShapes[SHAPE_UNUSED_17];
    }
};

void ExpectSamePath(const std::vector<TrackPoint>& actual, const std::vector<TrackPoint>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t k = 0; k < actual.size(); ++k) {
        EXPECT_NEAR(actual[k].x, expected[k].x, 1e-9) << "point " << k;
        EXPECT_NEAR(actual[k].y, expected[k].y, 1e-9) << "point " << k;
    }
}

// The distance from a point to the nearest point of a list, taken as the
// larger of the two coordinate distances.
double DistanceToList(TrackPoint point, const PointList& list) {
    double nearest = 1e300;
    for (int k = 0; k < list.Count(); ++k) {
        const TrackPoint p = list.At(k);
        nearest = std::min(nearest, std::max(std::fabs(p.x - point.x), std::fabs(p.y - point.y)));
    }
    return nearest;
}

TEST_F(TrackPaths, MorphAtBlendZeroAndFullWeightFollowsThePlacedStartAndEndShape) {
    constexpr int kTotal = 12;
    for (int d : {3, 21, 63}) {
        BuildShapes(d);
        for (int a = 0; a < kBaseShapeCount; ++a) {
            for (int b = 0; b < kBaseShapeCount; ++b) {
                for (int ports : {0x01, 0x26, 0x73, 0x54}) {
                    const int portA = ports >> 4;
                    const int portB = ports & 7;
                    SCOPED_TRACE(testing::Message() << "d " << d << " shapes " << a << ", " << b
                                                    << " ports " << portA << ", " << portB);
                    for (const bool full : {false, true}) {
                        const int shape = full ? b : a;
                        const int other = full ? a : b;
                        const int port = full ? portB : portA;
                        MorphTrack(a, b, portA, portB, full ? kTotal : 0, kTotal);
                        const std::vector<TrackPoint> path = Path();
                        // When the followed shape is the longer one, its points
                        // are taken as they are: the same path as a blend of
                        // the shape with itself (halfway, where the two
                        // weights add up exactly).
                        if (g_trackShapes[shape].Count() >= g_trackShapes[other].Count()) {
                            MorphTrack(shape, shape, port, port, kTotal / 2, kTotal);
                            ExpectSamePath(path, Path());
                        }
                        // It starts within a pixel of the shape's start (the
                        // first step's direction moves the start), ends exactly
                        // on its end and keeps within a pixel of the shape.
                        const PointList& placed = Placed(shape, port);
                        EXPECT_LE(std::fabs(path.front().x - placed.First().x), 1.0);
                        EXPECT_LE(std::fabs(path.front().y - placed.First().y), 1.0);
                        EXPECT_EQ(path.back().x, placed.Last().x);
                        EXPECT_EQ(path.back().y, placed.Last().y);
                        for (const TrackPoint& p : path) ASSERT_LE(DistanceToList(p, placed), 1.0);
                    }
                }
            }
        }
    }
}

TEST_F(TrackPaths, MorphOfAStraightTrackIsTheTrackItself) {
    BuildShapes(21);
    MorphTrack(SHAPE_STRAIGHT, SHAPE_STRAIGHT, 2, 2, 3, 7);
    std::vector<TrackPoint> expected;
    for (int k = 0; k < 21; ++k) expected.push_back({20.0 - k, 7.0});
    ExpectSamePath(Path(), expected);
}

TEST_F(TrackPaths, MorphSamplesTheShorterListAlongTheLongerOne) {
    // Halfway between the straight track and the single point at port 0 the
    // blend runs from (7, 0) down half the cell to (7, 10): M(i) = (7, i / 2).
    BuildShapes(21);
    MorphTrack(SHAPE_STRAIGHT, SHAPE_POINT, 0, 0, 1, 2);
    std::vector<TrackPoint> expected;
    for (int k = 0; k <= 10; ++k) expected.push_back({7.0, static_cast<double>(k)});
    ExpectSamePath(Path(), expected);
    // A quarter of the way from the point (first input, the shorter one) to
    // the straight track: M(i) = (7, i / 4), ending at (7, 5).
    MorphTrack(SHAPE_POINT, SHAPE_STRAIGHT, 0, 0, 1, 4);
    expected.resize(6);
    ExpectSamePath(Path(), expected);
}

TEST_F(TrackPaths, MorphFromASideShapeGrowsOutOfIt) {
    // A track growing out of its side shape (taken unchanged, port -1) starts
    // on the side shape at the first frame and is the placed track at the last.
    BuildShapes(63);
    SetSideShapes(0);
    MorphTrack(SHAPE_TIGHT_ARC, SHAPE_SIDE_FIRST, 2, -1, 10, 10);
    const std::vector<TrackPoint> path = Path();
    ASSERT_EQ(path.size(), 1u);
    EXPECT_EQ(path.front().x, 32.0);
    EXPECT_EQ(path.front().y, 32.0);
    MorphTrack(SHAPE_TIGHT_ARC, SHAPE_SIDE_FIRST, 2, -1, 0, 10);
    const PointList& placed = Placed(SHAPE_TIGHT_ARC, 2);
    EXPECT_EQ(Path().back().x, placed.Last().x);
    EXPECT_EQ(Path().back().y, placed.Last().y);
}

// Checks a path's steps: every step moves by more than nothing and by at
// most one pixel in each coordinate, except the last `looseSteps` steps, which
// move less than two pixels in each. With `leadingUnit`, every step also moves
// by at most one pixel along at least one axis.
void ExpectUnitSteps(const PointList& path, int looseSteps, bool leadingUnit,
                     const testing::Message& where) {
    for (int k = 1; k < path.Count(); ++k) {
        const TrackPoint a = path.At(k - 1);
        const TrackPoint b = path.At(k);
        const double dx = std::fabs(b.x - a.x);
        const double dy = std::fabs(b.y - a.y);
        ASSERT_GT(std::max(dx, dy), 0.0) << where << " repeated point " << k;
        const double limit = k >= path.Count() - looseSteps ? 2.0 : 1.0 + 1e-9;
        ASSERT_LT(std::max(dx, dy), limit) << where << " step " << k << " of " << path.Count();
        if (leadingUnit) {
            ASSERT_LE(std::min(dx, dy), 1.0 + 1e-9) << where << " step " << k;
        }
    }
}

TEST_F(TrackPaths, MorphPathsAreUnitStepsForEveryPairOfShapesAndPorts) {
    // The end point is appended without filling, so the last step may skip
    // less than two pixels.
    for (int d : {3, 9, 63}) {
        BuildShapes(d);
        for (int a = 0; a < kBaseShapeCount; ++a)
            for (int b = 0; b < kBaseShapeCount; ++b)
                for (int portA = 0; portA < kPortCount; ++portA)
                    for (int portB = 0; portB < kPortCount; ++portB)
                        for (int step : {0, 3, 5, 8}) {
                            MorphTrack(a, b, portA, portB, step, 8);
                            ExpectUnitSteps(g_trackShapes[PATH_OUT], 1, false,
                                            testing::Message() << "d " << d << " shapes " << a << ", "
                                                               << b << " ports " << portA << ", "
                                                               << portB << " step " << step);
                        }
    }
}

TEST_F(TrackPaths, SwingPathsAreUnitStepsForEveryPairOfShapes) {
    // The gap left at the end is filled with unit steps along its longer axis;
    // the other axis takes its share of the gap per step, which is less than
    // two pixels. Elsewhere the steps are at most one pixel in each axis.
    struct Setting {
        SwingTableChoice table;
        int scaleX, scaleY;
    };
    const Setting settings[] = {{SwingTableChoice::LoopAndDash, 0, 0},
                                {SwingTableChoice::Soft, 0, 0},
                                {SwingTableChoice::Soft, 9, -7}};
    for (const Setting& setting : settings) {
        SetSwingTable(setting.table);
        SetSwingScale(MakeSwingVector(setting.scaleX, setting.scaleY));
        for (int d : {3, 9, 21, 63, 201}) {
            BuildShapes(d);
            for (int next = 0; next < kBaseShapeCount; ++next)
                for (int old = 0; old < kBaseShapeCount; ++old)
                    for (int port : {0, 3, 6})
                        for (int step = 0; step <= 10; ++step) {
                            SwingTrack(next, old, port, step, 10);
                            const PointList& path = g_trackShapes[PATH_OUT];
                            ExpectUnitSteps(path, path.Count(), true,
                                            testing::Message() << "d " << d << " shapes " << next
                                                               << " from " << old << " port " << port
                                                               << " step " << step);
                        }
        }
    }
}

TEST_F(TrackPaths, SwingHasNoSwingAtTheEndsOfItsTransition) {
    // At t = 0 the path ends exactly on the new shape's end, at t = 1 on the
    // old one's, whatever the swing vector.
    SetSwingTable(SwingTableChoice::LoopAndDash);
    for (int d : {9, 63}) {
        BuildShapes(d);
        for (int next = 1; next < kBaseShapeCount; ++next) {
            for (int old = 1; old < kBaseShapeCount; ++old) {
                SwingTrack(next, old, 3, 0, 9);
                EXPECT_EQ(Path().back().x, Placed(next, 3).Last().x) << next << " from " << old;
                EXPECT_EQ(Path().back().y, Placed(next, 3).Last().y) << next << " from " << old;
                SwingTrack(next, old, 3, 9, 9);
                EXPECT_EQ(Path().back().x, Placed(old, 3).Last().x) << next << " from " << old;
                EXPECT_EQ(Path().back().y, Placed(old, 3).Last().y) << next << " from " << old;
            }
        }
    }
}

TEST_F(TrackPaths, SwingBendsTheFreeEndHalfwayByAQuarterOfItsVector) {
    // Halfway (t = 1/2) the swing term at the last index i = L - 1 is
    // v * (1/4) * (L - 1)^2 / L^2; the path ends on the blend's end plus it.
    BuildShapes(63);
    const int next = SHAPE_STRAIGHT;  // 63 points, ends at (0, 62)
    const int old = SHAPE_S_CURVE;    // ends at (20, 62)
    const int length = std::max(g_trackShapes[next].Count(), g_trackShapes[old].Count());
    const double share = 0.25 * (length - 1) * (length - 1) / (static_cast<double>(length) * length);
    struct Case {
        SwingTableChoice table;
        SwingVector scale;
        Vector swing;  // the vector the blend should use
    };
    const Case cases[] = {
        {SwingTableChoice::LoopAndDash, 0, {0, -48}},           // table entry old 4, new 5
        {SwingTableChoice::Soft, 0, {6, 3}},                    // its own signs
        {SwingTableChoice::Soft, MakeSwingVector(-2, 3), {-12, 9}},  // the scale's signs
    };
    for (const Case& c : cases) {
        SetSwingTable(c.table);
        SetSwingScale(c.scale);
        SwingTrack(next, old, -1, 1, 2);
        EXPECT_NEAR(Path().back().x, 10.0 + c.swing.x * share, 1e-9);
        EXPECT_NEAR(Path().back().y, 62.0 + c.swing.y * share, 1e-9);
        SetSwingScale(0);
    }
}

TEST_F(TrackPaths, AHugeSwingStopsAtTheEndOfTheShapeArea) {
    // A swing far beyond any drawing's would fill millions of points; the path
    // fills its room and nothing behind the block changes (the fixture's
    // sentinels).
    BuildShapes(63);
    SetSwingTable(SwingTableChoice::Soft);
    SetSwingScale(MakeSwingVector(32767, 32767));
    SwingTrack(SHAPE_STRAIGHT, SHAPE_STRAIGHT, 0, 1, 2);
    EXPECT_EQ(g_trackShapes[PATH_OUT].Count(), g_trackShapes[PATH_OUT].Room());
}

}  // namespace
}  // namespace kelvo
