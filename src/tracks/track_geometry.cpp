#include "tracks/track_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>

#include "raster/raster.h"
#include "tracks/track_memory.h"

// Sections: cell geometry, point lists, generators, list operations, the
// shape table, placing.

namespace kelvo {

std::int32_t g_cellThird = 0;
std::int32_t g_cellFarThird = 0;
std::int32_t g_cellMidThird = 0;
std::int32_t g_sideCounter = 0;
PointList g_trackShapes[kTrackShapeSlots];

// --- Cell geometry ------------------------------------------------------------

void SetTrackCellGeometry(int cellSize) {
    g_cellSize = cellSize;
    g_cellHalf = (cellSize + 1) / 2;
    g_cellThird = cellSize / 3;
    g_cellFarThird = cellSize - g_cellThird;
    g_cellMidThird = cellSize - 2 * g_cellThird;
}

// --- Point lists --------------------------------------------------------------

void PointList::SetCount(int count) {
    m_data[0] = static_cast<double>(std::clamp(count, 0, m_room));
}

bool PointList::Append(TrackPoint point) {
    const int count = Count();
    if (count >= m_room) return false;
    Set(count, point);
    m_data[0] = static_cast<double>(count + 1);
    return true;
}

// --- Generators -----------------------------------------------------------------

void WalkLine(PointList& target, double x0, double y0, double x1, double y1, bool withEnd) {
    target.Clear();
    const double sx = x1 > x0 ? 1.0 : -1.0;
    const double dx = std::fabs(x1 - x0);
    const double sy = y0 < y1 ? 1.0 : -1.0;
    const double dy = std::fabs(y1 - y0);
    // Steps along the longer axis; the other coordinate follows by the slope.
    const bool alongX = dx >= dy;
    const int n = static_cast<int>((alongX ? dx : dy) + 0.000001);
    if (n > 0) {
        const double stepX = alongX ? sx : sx * dx / dy;
        const double stepY = alongX ? sy * dy / dx : sy;
        double x = x0;
        double y = y0;
        for (int k = 0; k < n; ++k) {
            target.Append({x, y});
            x += stepX;
            y += stepY;
        }
    }
    if (withEnd) target.Append({x1, y1});
}

void WalkParabola(PointList& target, double x0, double y0, double x1, double y1) {
    target.Clear();
    const double height = y1 - y0;
    const int n = static_cast<int>(height);
    if (n > 0) {
        const double q = (x1 - x0) / (height * height);
        double offset = 0.0;  // k^2 q as a running sum of (2j + 1) q
        for (int k = 0; k < n; ++k) {
            target.Append({x0 + offset, y0 + k});
            offset += (2 * k + 1) * q;
        }
    }
    target.Append({x1, y1});
}

void WalkQuarterCircle(PointList& target, int radius) {
    target.Clear();
    int a = radius;          // x of the current column
    int b = 2 * radius - 1;  // error bound, 2a - 1
    int y = 0;
    int e = -1;
    int f = 0;
    double c = 0.0;  // sub-pixel part of x: f / b
    while (y < a) {
        target.Append({a - c, static_cast<double>(y)});
        ++y;
        e += 2;
        f += e;
        if (f >= b) {
            f -= b;
            --a;
            b -= 2;
        }
        c = static_cast<double>(f) / b;
    }
    bool onDiagonal = false;
    if (a == y) {
        target.Append({a - c, static_cast<double>(y)});
        onDiagonal = true;
    }
    // The second octant mirrors the first about the diagonal, backward.
    const int walked = target.Count();
    for (int k = walked - (onDiagonal ? 2 : 1); k >= 0; --k) {
        const TrackPoint point = target.At(k);
        target.Append({point.y, point.x});
    }
}

// --- List operations --------------------------------------------------------------

namespace {

// destination := source shifted by (dx, dy) and scaled per axis by ±1.
void CopyMapped(const PointList& source, PointList& destination, double shiftX, double shiftY,
                double signX, double signY) {
    const int count = std::min(source.Count(), destination.Room());
    for (int k = 0; k < count; ++k) {
        const TrackPoint point = source.At(k);
        destination.Set(k, {signX * point.x + shiftX, signY * point.y + shiftY});
    }
    destination.SetCount(count);
}

}  // namespace

void PointListOp(int kind, const PointList& source, PointList& destination) {
    const int n = source.Count();
    switch (kind) {
        case LIST_COPY:
            CopyMapped(source, destination, 0.0, 0.0, 1.0, 1.0);
            break;
        case LIST_TO_ORIGIN:
            if (n > 0) {
                const TrackPoint first = source.First();
                CopyMapped(source, destination, -first.x, -first.y, 1.0, 1.0);
            } else {
                destination.Clear();
            }
            break;
        case LIST_ONTO_FIRST:
            if (n > 0 && destination.Count() > 0) {
                const TrackPoint from = source.First();
                const TrackPoint to = destination.First();
                CopyMapped(source, destination, to.x - from.x, to.y - from.y, 1.0, 1.0);
            } else {
                CopyMapped(source, destination, 0.0, 0.0, 1.0, 1.0);
            }
            break;
        case LIST_APPEND:
        case LIST_APPEND_REVERSED: {
            if (n == 0) break;
            const bool reversed = kind == LIST_APPEND_REVERSED;
            const TrackPoint joint = reversed ? source.Last() : source.First();
            TrackPoint shift{0.0, 0.0};
            int first = 0;  // the shared point is not appended again
            if (destination.Count() > 0) {
                const TrackPoint last = destination.Last();
                shift = {last.x - joint.x, last.y - joint.y};
                first = 1;
            }
            for (int k = first; k < n; ++k) {
                const TrackPoint point = source.At(reversed ? n - 1 - k : k);
                if (!destination.Append({point.x + shift.x, point.y + shift.y})) break;
            }
            break;
        }
        case LIST_MIRROR_X:
            CopyMapped(source, destination, 0.0, 0.0, -1.0, 1.0);
            break;
        case LIST_MIRROR_Y:
            CopyMapped(source, destination, 0.0, 0.0, 1.0, -1.0);
            break;
        case LIST_HALF_TURN:
            CopyMapped(source, destination, 0.0, 0.0, -1.0, -1.0);
            break;
        default:
            break;
    }
}

// --- The shape table ------------------------------------------------------------

namespace {

// Rooms of the lists that are not built from the cell size.
constexpr int kSideShapeRoom = 2;
constexpr int kUnusedShapeRoom = 2;
// Extra room of the working lists over the longest base shape.
constexpr int kWorkingListSpare = 4;

// Lays lists out one after another in the shape area. A list being built gets
// all the room up to `limit`; closing it shrinks its room to its count.
class ShapeLayout {
public:
    ShapeLayout(double* start, double* limit) : m_cursor(start), m_limit(limit) {}

    PointList Open() const {
        const std::ptrdiff_t words = std::max<std::ptrdiff_t>(0, m_limit - m_cursor);
        PointList list(m_cursor, static_cast<int>((words - 1) / 2));
        list.Clear();
        return list;
    }
    PointList Close(const PointList& list) {
        const int count = list.Count();
        m_cursor += PointList::WordsFor(count);
        return PointList(list.Data(), count);
    }
    PointList Reserve(int room) {
        PointList list(m_cursor, room);
        list.Clear();
        m_cursor += PointList::WordsFor(room);
        return list;
    }
    double* Cursor() const { return m_cursor; }

private:
    double* m_cursor;
    double* m_limit;
};

}  // namespace

void BuildTrackShapes() {
    const int d = g_cellSize;
    const int A = g_cellThird;
    const int B = g_cellFarThird;
    const int C = g_cellMidThird;
    const int words = ShapeAreaWords();
    double* const area = ::new (static_cast<void*>(g_shapeArea)) double[words];
    double* const end = area + words;

    // Two scratch lists at the far end of the area, where PATH_OUT's open room
    // lies later; each is longer than any generator's output for this size.
    const int scratchRoom = 2 * d + 16;
    PointList scratch1(end - PointList::WordsFor(scratchRoom), scratchRoom);
    PointList scratch2(end - 2 * PointList::WordsFor(scratchRoom), scratchRoom);
    ShapeLayout layout(area, scratch2.Data());
    PointList* const shapes = g_trackShapes;

    PointList list = layout.Open();
    list.Append({0.0, 0.0});
    shapes[SHAPE_POINT] = layout.Close(list);

    // Quarter circle of radius A from (0, 0) to (-A, A).
    list = layout.Open();
    WalkQuarterCircle(list, A);
    PointListOp(LIST_TO_ORIGIN, list, list);
    shapes[SHAPE_TIGHT_ARC] = layout.Close(list);

    // A run of C-1 into the cell, then the tight arc: ends at (-A, B-1).
    list = layout.Open();
    WalkLine(list, 0, 0, 0, C - 1, true);
    PointListOp(LIST_APPEND, shapes[SHAPE_TIGHT_ARC], list);
    shapes[SHAPE_NEAR_FAR] = layout.Close(list);

    list = layout.Open();
    WalkLine(list, 0, 0, 0, d, false);
    shapes[SHAPE_STRAIGHT] = layout.Close(list);

    // S-curve: a parabola, a run of slope 2 and the parabola turned by a half
    // turn, taken backward; ends at (C-1, d-1).
    list = layout.Open();
    WalkParabola(scratch1, 0, 0, C >> 2, ((C & ~3) - 2 * C + d + 2) >> 1);
    PointListOp(LIST_COPY, scratch1, list);
    const int run = C - ((C / 2) & ~1) - 1;
    WalkLine(scratch2, 0, 0, run, 2 * run, true);
    PointListOp(LIST_APPEND, scratch2, list);
    PointListOp(LIST_HALF_TURN, scratch1, scratch1);
    PointListOp(LIST_APPEND_REVERSED, scratch1, list);
    shapes[SHAPE_S_CURVE] = layout.Close(list);

    // Quarter circle of radius B-1 turning toward +u: ends at (B-1, B-1).
    list = layout.Open();
    WalkQuarterCircle(list, B - 1);
    PointListOp(LIST_TO_ORIGIN, list, list);
    PointListOp(LIST_MIRROR_X, list, list);
    shapes[SHAPE_WIDE_ARC] = layout.Close(list);

    // The tight arc turning toward +u, then a run of C-1: ends at (B-1, A).
    list = layout.Open();
    PointListOp(LIST_MIRROR_X, shapes[SHAPE_TIGHT_ARC], list);
    WalkLine(scratch1, 0, 0, C - 1, 0, true);
    PointListOp(LIST_APPEND, scratch1, list);
    shapes[SHAPE_FAR_NEAR] = layout.Close(list);

    // U-turn: a quarter circle of radius r = C/2 out to (r, r) and back to (2r, 0).
    list = layout.Open();
    WalkQuarterCircle(scratch1, C / 2);
    PointListOp(LIST_MIRROR_X, scratch1, list);
    PointListOp(LIST_TO_ORIGIN, list, list);
    PointListOp(LIST_APPEND_REVERSED, scratch1, list);
    shapes[SHAPE_U_TURN] = layout.Close(list);

    shapes[SHAPE_UNUSED_8] = layout.Reserve(kUnusedShapeRoom);
    shapes[SHAPE_UNUSED_8].Append({0.0, 0.0});
    for (int side = 0; side < 4; ++side) {
        shapes[SHAPE_SIDE_FIRST + side] = layout.Reserve(kSideShapeRoom);
    }
    shapes[SHAPE_UNUSED_13] = layout.Reserve(kUnusedShapeRoom);
    shapes[SHAPE_UNUSED_13].Append({0.0, 0.0});

    int longest = 0;
    for (int k = 0; k < kBaseShapeCount; ++k) longest = std::max(longest, shapes[k].Count());
    const int workingRoom = longest + kWorkingListSpare;
    for (int slot : {MORPH_INPUT_A, MORPH_INPUT_B, SHAPE_UNUSED_17}) {
        shapes[slot] = layout.Reserve(workingRoom);
    }
    // PATH_OUT runs on into the rest of the area.
    g_shapeCursor = layout.Cursor();
    const std::ptrdiff_t pathWords = std::max<std::ptrdiff_t>(0, end - g_shapeCursor);
    shapes[PATH_OUT] = PointList(g_shapeCursor, static_cast<int>((pathWords - 1) / 2));
    shapes[PATH_OUT].Clear();

    SetSideShapes(1);
}

void SetSideShapes(int mode) {
    const double d = g_cellSize;
    const double H = g_cellHalf;
    const double nearSide = g_cellThird / 2;  // A/2, truncated
    PointList* const sides = &g_trackShapes[SHAPE_SIDE_FIRST];
    for (int side = 0; side < 4; ++side) sides[side].Clear();
    if (mode == 0) {
        for (int side = 0; side < 4; ++side) sides[side].Append({H, H});
    } else if (mode > 0) {
        sides[0].Append({H, nearSide});
        sides[1].Append({d - nearSide, H});
        sides[2].Append({H, d - nearSide});
        sides[3].Append({nearSide, H});
    } else {
        g_sideCounter = mode == -1 ? 0 : g_sideCounter + 1;
        const double s = (g_sideCounter & 1) != 0 ? nearSide : -nearSide;
        const double h = g_trackShapes[SHAPE_U_TURN].Count() / 2.0;
        sides[0].Append({H + h, s});
        sides[0].Append({H - h, s});
        sides[1].Append({d - s, H + h});
        sides[1].Append({d - s, H - h});
        sides[2].Append({H - h, d - s});
        sides[2].Append({H + h, d - s});
        sides[3].Append({s, H - h});
        sides[3].Append({s, H + h});
    }
}

// --- Placing --------------------------------------------------------------------

namespace {

// The map of a base frame point (u, v) onto the cell for one start port:
// x = originX + ux*u + vx*v, y = originY + uy*u + vy*v.
struct PortFrame {
    double originX, ux, vx;
    double originY, uy, vy;
};

PortFrame FrameOfPort(int port) {
    const double d = g_cellSize;
    const double A = g_cellThird;
    const double farPort = g_cellFarThird - 1;  // B - 1
    const double last = d - 1;
    switch (port) {
        case 0: return {A, 1, 0, 0, 0, 1};
        case 1: return {farPort, -1, 0, 0, 0, 1};
        case 2: return {last, 0, -1, A, 1, 0};
        case 3: return {last, 0, -1, farPort, -1, 0};
        case 4: return {farPort, -1, 0, last, 0, -1};
        case 5: return {A, 1, 0, last, 0, -1};
        case 6: return {0, 0, 1, farPort, -1, 0};
        default: return {0, 0, 1, A, 1, 0};
    }
}

}  // namespace

void PlaceShape(int source, int destination, int port) {
    const PointList& from = g_trackShapes[source];
    PointList& to = g_trackShapes[destination];
    if (port < 0 || port > 7) {
        PointListOp(LIST_COPY, from, to);
        return;
    }
    const PortFrame frame = FrameOfPort(port);
    const int count = std::min(from.Count(), to.Room());
    for (int k = 0; k < count; ++k) {
        const TrackPoint p = from.At(k);
        to.Set(k, {frame.originX + frame.ux * p.x + frame.vx * p.y,
                   frame.originY + frame.uy * p.x + frame.vy * p.y});
    }
    to.SetCount(count);
}

TrackPoint PortPosition(int port) {
    const PortFrame frame = FrameOfPort(port & 7);
    return {frame.originX, frame.originY};
}

}  // namespace kelvo
