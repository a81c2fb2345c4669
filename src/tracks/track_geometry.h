#pragma once

// Geometry of a single track in a square cell: the cell's thirds, curves kept
// as point lists in the shape area of the work memory, the table of base
// shapes built once per drawing start, and the mapping of a shape onto a cell
// for a start port.
//
// Sections:
//   1. Cell geometry
//   2. Point lists (TrackPoint, PointList)
//   3. Point generators and list operations
//   4. The shape table (g_trackShapes, BuildTrackShapes, SetSideShapes, PlaceShape)
//
// Coordinates: x is the column and y the row of the cell tile (row 0 first);
// a cell covers x, y in 0 .. d-1 and positions are real numbers. Base shapes
// are drawn in a frame where the start is (0, 0), u (stored as x) runs along
// the start side and v (stored as y) runs into the cell.
//
// Rules for callers:
// - Render thread only; nothing here allocates, locks or reports errors.
// - SetUpTrackWorkMemory (track_memory.h) must have succeeded before a list
//   is built, and SetTrackCellGeometry must have run before BuildTrackShapes.
// - A list never grows past its room: a point appended to a full list is
//   dropped, so no operation writes outside the shape area.

#include <cstdint>

namespace kelvo {

// ---------------------------------------------------------------------------
// 1. Cell geometry
// ---------------------------------------------------------------------------

// Set by the start of each track drawing beside the shared g_cellSize (d) and
// g_cellHalf (H = (d + 1) / 2) of the raster primitives. With d = 3m (m odd)
// all three thirds are m.
extern std::int32_t g_cellThird;     // A = d / 3: the first port on a side
extern std::int32_t g_cellFarThird;  // B = d - A: the second port lies at B - 1
extern std::int32_t g_cellMidThird;  // C = d - 2A: width of the middle third

// Sets g_cellSize, g_cellHalf and the thirds for cells of edge `cellSize`.
// Rule: cellSize is an odd multiple of 3, at least 3.
void SetTrackCellGeometry(int cellSize);

// ---------------------------------------------------------------------------
// 2. Point lists
// ---------------------------------------------------------------------------

struct TrackPoint {
    double x = 0.0;
    double y = 0.0;
};

// A curve stored contiguously in the shape area: the count as a 64-bit float
// holding a whole number (read with truncation), then x and y of each point.
// A PointList is a handle: the data pointer and the number of points the
// storage behind it has room for. Copying the handle does not copy points.
class PointList {
public:
    PointList() = default;
    PointList(double* data, int room) : m_data(data), m_room(room) {}

    double* Data() const { return m_data; }
    int Room() const { return m_room; }
    int Count() const { return static_cast<int>(m_data[0]); }
    TrackPoint At(int index) const { return {m_data[1 + 2 * index], m_data[2 + 2 * index]}; }
    TrackPoint First() const { return At(0); }
    TrackPoint Last() const { return At(Count() - 1); }

    void Set(int index, TrackPoint point) {
        m_data[1 + 2 * index] = point.x;
        m_data[2 + 2 * index] = point.y;
    }
    void Clear() { m_data[0] = 0.0; }
    // Stores a count, limited to the room.
    void SetCount(int count);
    // Appends a point; returns false (and drops it) when the list is full.
    bool Append(TrackPoint point);

    // 64-bit words the list occupies with its whole room: the count and the points.
    static constexpr int WordsFor(int room) { return 1 + 2 * room; }

private:
    double* m_data = nullptr;
    int m_room = 0;
};

// ---------------------------------------------------------------------------
// 3. Point generators and list operations
// ---------------------------------------------------------------------------

// Each generator clears its target first, then appends.

// A line of unit steps along its longer axis from (x0, y0) toward (x1, y1):
// n = trunc(longer extent + 0.000001) points, the first one (x0, y0), the
// coordinates accumulated by repeated addition; with `withEnd` the end point
// (x1, y1) exactly as well. Equal end points without the end give no point.
void WalkLine(PointList& target, double x0, double y0, double x1, double y1, bool withEnd);

// A parabola stepping along y: q = (x1 - x0) / (y1 - y0)^2, the points
// (x0 + k^2 q, y0 + k) for k < trunc(y1 - y0) (k^2 q accumulated as the sum of
// (2j + 1) q), then (x1, y1) exactly.
void WalkParabola(PointList& target, double x0, double y0, double x1, double y1);

// A quarter circle of radius r from (r, 0) to (0, r): the first octant walked
// with sub-pixel x, then mirrored about the diagonal. A point on the diagonal
// appears once. Radius 0 gives the single point (0, 0).
void WalkQuarterCircle(PointList& target, int radius);

enum PointListOpKind : int {
    LIST_COPY = 0,              // destination := source
    LIST_TO_ORIGIN = 1,         // ... shifted so that its first point is (0, 0)
    LIST_ONTO_FIRST = 2,        // ... shifted so that its first point is destination's first
    LIST_APPEND = 3,            // append source from destination's last point (shared)
    LIST_APPEND_REVERSED = 4,   // append source backward, its last point on destination's last
    LIST_MIRROR_X = 5,          // destination := source with x negated
    LIST_MIRROR_Y = 6,          // destination := source with y negated
    LIST_HALF_TURN = 7,         // destination := source with x and y negated
};

// The list operations above. Source and destination may be the same list for
// every kind except the two appends. Appending to an empty destination
// appends the source unshifted; appending an empty source changes nothing.
void PointListOp(int kind, const PointList& source, PointList& destination);

// ---------------------------------------------------------------------------
// 4. The shape table
// ---------------------------------------------------------------------------

// Slots of g_trackShapes. Slots 0-7 are the base shapes indexed by
// PortRelation: slot k placed at port a ends at PortAtRelation(a, k).
enum TrackShapeSlot : int {
    SHAPE_POINT = 0,        // one point (0, 0)
    SHAPE_U_TURN = 1,       // two quarter circles of radius C/2; ends at (C-1, 0)
    SHAPE_FAR_NEAR = 2,     // quarter circle of radius A, then a run of C-1; ends at (B-1, A)
    SHAPE_WIDE_ARC = 3,     // quarter circle of radius B-1; ends at (B-1, B-1)
    SHAPE_S_CURVE = 4,      // parabola, straight run of slope 2, parabola; ends at (C-1, d-1)
    SHAPE_STRAIGHT = 5,     // d points along +v; ends at (0, d-1)
    SHAPE_NEAR_FAR = 6,     // run of C-1, then a quarter circle of radius A; ends at (-A, B-1)
    SHAPE_TIGHT_ARC = 7,    // quarter circle of radius A toward -u; ends at (-A, A)
    SHAPE_UNUSED_8 = 8,     // one point (0, 0)
    SHAPE_SIDE_FIRST = 9,   // slots 9-12: side shapes of sides 0-3, in cell coordinates
    SHAPE_UNUSED_13 = 13,   // one point (0, 0)
    PATH_OUT = 14,          // the path built by MorphTrack or SwingTrack
    MORPH_INPUT_A = 15,     // MorphTrack's first placed input
    MORPH_INPUT_B = 16,     // MorphTrack's second placed input
    SHAPE_UNUSED_17 = 17,   // room only
};
inline constexpr int kTrackShapeSlots = 18;
inline constexpr int kBaseShapeCount = 8;

// The lists of the current cell size, laid out by BuildTrackShapes in the
// order 0, 7, 6, 5, 4, 3, 2, 1, 8, 9-12, 13, 15, 16, 17, 14 from the start of
// the shape area. Slots 15-17 have room for the longest base shape plus four
// points; PATH_OUT comes last and has the rest of the shape area.
extern PointList g_trackShapes[kTrackShapeSlots];

// Builds every base shape for the current cell geometry and lays out the
// other slots; the side shapes get the points of SetSideShapes(1).
void BuildTrackShapes();

// Side shapes (slots 9-12), used as they are, never placed:
// - mode 0: the cell centre (H, H) in each;
// - mode > 0: (H, A/2), (d - A/2, H), (H, d - A/2), (A/2, H), near the middle of sides 0-3;
// - mode < 0: two-point segments parallel to each side at distance s, half the
//   U-turn's point count on either side of the side's middle; s = A/2 when
//   g_sideCounter is odd, -(A/2) (outside the cell) when even. Mode -1 resets
//   g_sideCounter to 0, any other negative mode adds 1 to it first.
void SetSideShapes(int mode);
extern std::int32_t g_sideCounter;

// Writes the shape of slot `source`, mapped for a start at `port` (0-7), into
// slot `destination`; any other port copies the list unchanged. The two slots
// may be the same.
void PlaceShape(int source, int destination, int port);

// The position of a port in a cell of the current geometry.
TrackPoint PortPosition(int port);

}  // namespace kelvo
