#pragma once

// Port arithmetic of a track cell.
//
// A square cell has four sides and two ports on each side, eight in all.
// Side 0 is the row-0 edge, side 1 the last-column edge, side 2 the last-row
// edge and side 3 the column-0 edge; port p lies on side p / 2, and the ports
// run once around the cell: row 0 left to right, the right edge downward, the
// last row right to left, the left edge upward. Every result is a port 0-7.

namespace kelvo {

constexpr int kPortCount = 8;
constexpr int kSideCount = 4;

// The side a port lies on.
constexpr int SideOfPort(int port) { return (port & 7) / 2; }

// The other port of the same side.
constexpr int SiblingPort(int port) { return (port & 1) != 0 ? (port & 6) : ((port | 1) & 7); }

// The port of the neighbouring cell, across this port's side, that touches
// this port. Read as a port of the same cell it is the port straight across.
constexpr int MatePort(int port) { return (((port - 4) & 6) | (~port & 1)) & 7; }

// How port b lies as seen from port a, 0-7: 0 the same port, 1 the other
// port of the same side, 2 and 3 the ports of the side that meets a's side at
// the far corner (2 the nearer one), 4 and 5 the ports of the opposite side
// (5 straight across), 6 and 7 the ports of the side that meets a's side at
// the near corner (7 the nearer one). The base track shape of that number,
// placed at port a, ends at port b.
constexpr int PortRelation(int a, int b) { return ((a & 1) == 0 ? (b - a) : (a - b)) & 7; }

// The port at the given relation from port a: the inverse of PortRelation.
constexpr int PortAtRelation(int a, int relation) {
    return ((a & 1) == 0 ? (a + relation) : (a - relation)) & 7;
}

}  // namespace kelvo
