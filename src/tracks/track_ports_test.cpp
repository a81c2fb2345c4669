#include "tracks/track_ports.h"

#include <gtest/gtest.h>

namespace kelvo {
namespace {

TEST(TrackPorts, SiblingSharesTheSideAndIsAnInvolution) {
    for (int port = 0; port < kPortCount; ++port) {
        const int sibling = SiblingPort(port);
        EXPECT_NE(sibling, port);
        EXPECT_EQ(SideOfPort(sibling), SideOfPort(port));
        EXPECT_EQ(SiblingPort(sibling), port);
        EXPECT_EQ(PortRelation(port, sibling), 1);
    }
}

TEST(TrackPorts, MateLiesOnTheOppositeSideStraightAcross) {
    // Port positions in a cell of edge 9 (A = 3, B = 6): a port and its mate
    // share the coordinate that runs along their sides.
    struct Position {
        int x;
        int y;
    };
    constexpr Position kPositions[kPortCount] = {{3, 0}, {5, 0}, {8, 3}, {8, 5},
                                                 {5, 8}, {3, 8}, {0, 5}, {0, 3}};
    for (int port = 0; port < kPortCount; ++port) {
        const int mate = MatePort(port);
        EXPECT_EQ(SideOfPort(mate), (SideOfPort(port) + 2) % kSideCount) << port;
        EXPECT_EQ(MatePort(mate), port);
        EXPECT_EQ(PortRelation(port, mate), 5);
        if (SideOfPort(port) % 2 == 0) {
            EXPECT_EQ(kPositions[mate].x, kPositions[port].x) << port;
        } else {
            EXPECT_EQ(kPositions[mate].y, kPositions[port].y) << port;
        }
    }
}

TEST(TrackPorts, RelationsFromPortZeroAndOne) {
    // From port 0 (near corner: the column-0 side) and from port 1 (near
    // corner: the last-column side) every other port has its own relation.
    constexpr int kFromZero[kPortCount] = {0, 1, 2, 3, 4, 5, 6, 7};
    constexpr int kFromOne[kPortCount] = {1, 0, 7, 6, 5, 4, 3, 2};
    for (int port = 0; port < kPortCount; ++port) {
        EXPECT_EQ(PortRelation(0, port), kFromZero[port]);
        EXPECT_EQ(PortRelation(1, port), kFromOne[port]);
    }
}

TEST(TrackPorts, PortAtRelationInvertsRelation) {
    for (int a = 0; a < kPortCount; ++a) {
        for (int b = 0; b < kPortCount; ++b) {
            EXPECT_EQ(PortAtRelation(a, PortRelation(a, b)), b);
        }
    }
}

}  // namespace
}  // namespace kelvo
