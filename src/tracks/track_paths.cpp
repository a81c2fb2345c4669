#include "tracks/track_paths.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "tracks/track_geometry.h"

// Sections: swing tables, blend sampling, path writing and cursor stepping,
// the two builders.

namespace kelvo {

// --- Swing tables -------------------------------------------------------------

// Rows are the old shape, columns the new one.
SwingVector g_loopSwingTable[kSwingTableEntries] = {
    // old 0
    0x00000000, 0x00000000, 0x00000000, 0x00000000, 0x00000000, 0x00000000, 0x00000000, 0x00000000,
    // old 1
    0x00000000, 0x001F800F, 0x0000801F, 0x00208028, 0x00000020, 0x00008010, 0x003F0000, 0x00100020,
    // old 2
    0x00000000, 0x000F800F, 0x8010802F, 0x00008030, 0x80208020, 0x00008020, 0x00000000, 0x80100000,
    // old 3
    0x00000000, 0x00208020, 0x00008040, 0x00108040, 0x80208010, 0x80208010, 0x80100000, 0x80100000,
    // old 4
    0x00000000, 0x00000020, 0x80208020, 0x80208010, 0x80400020, 0x80300000, 0x80200010, 0x80200000,
    // old 5
    0x00000000, 0x00000010, 0x00008020, 0x80208010, 0x80400000, 0x80708008, 0x80100020, 0x80200020,
    // old 6
    0x00000000, 0x003F0000, 0x00000000, 0x00100000, 0x80200010, 0x80100020, 0x80300030, 0x00000030,
    // old 7
    0x00000000, 0x00100020, 0x00100000, 0x00100000, 0x80200000, 0x80200020, 0x00000030, 0x00100030,
};

SwingVector g_softSwingTable[kSwingTableEntries] = {
    // old 0
    0x00000000, 0x00000000, 0x00000000, 0x00000000, 0x00000000, 0x00000000, 0x00000000, 0x00000000,
    // old 1
    0x00000000, 0x00050006, 0x00050006, 0x00050006, 0x00050006, 0x00060006, 0x00060006, 0x00050006,
    // old 2
    0x00000000, 0x00060005, 0x00050006, 0x00060004, 0x00060005, 0x00060004, 0x00060005, 0x00010007,
    // old 3
    0x00000000, 0x00060005, 0x00060004, 0x00060005, 0x00030006, 0x00030006, 0x00050002, 0x00060005,
    // old 4
    0x00000000, 0x00050006, 0x00060005, 0x00050006, 0x00040006, 0x00030006, 0x00030006, 0x00050006,
    // old 5
    0x00000000, 0x00060005, 0x00050006, 0x00060002, 0x00030006, 0x00040006, 0x00020006, 0x00020006,
    // old 6
    0x00000000, 0x00060005, 0x00060003, 0x00060003, 0x00050006, 0x00060006, 0x00040006, 0x00060004,
    // old 7
    0x00000000, 0x00060005, 0x00010008, 0x00050006, 0x00040006, 0x00050006, 0x00060003, 0x00040006,
};

SwingVector* g_swingTable = g_loopSwingTable;
SwingVector g_slotSwingScale[kSlotSwingScales] = {};

void SetSwingTable(SwingTableChoice choice) {
    g_swingTable = choice == SwingTableChoice::Soft ? g_softSwingTable : g_loopSwingTable;
}

void SetSwingScale(SwingVector word) { g_swingTable[0] = word; }

void SetSlotSwingScale(int cell, int slot, SwingVector word) {
    g_slotSwingScale[cell * 4 + slot] = word;
}

SwingOffset ActiveSwing(int shapeNew, int shapeOld) {
    const auto isBase = [](int shape) { return shape >= 0 && shape < kBaseShapeCount; };
    if (!isBase(shapeNew) || !isBase(shapeOld)) return {};
    const SwingVector vector = g_swingTable[shapeNew + kBaseShapeCount * shapeOld];
    const SwingVector scale = g_swingTable[0];
    if (scale == 0) return {static_cast<double>(SwingX(vector)), static_cast<double>(SwingY(vector))};
    // A scale multiplies the magnitudes and brings its own signs.
    const double x = static_cast<double>(SwingMagnitudeX(scale)) * SwingMagnitudeX(vector);
    const double y = static_cast<double>(SwingMagnitudeY(scale)) * SwingMagnitudeY(vector);
    return {(scale & kSwingXNegative) != 0 ? -x : x, (scale & kSwingYNegative) != 0 ? -y : y};
}

namespace {

// --- Blend sampling ------------------------------------------------------------

// The blend of two lists of different lengths: the longer one is walked point
// by point, the shorter one sampled at the same fraction of its length with
// linear interpolation between its points.
class Blend {
public:
    // `first` has weight 1 - t, `second` weight t; on equal counts the first
    // one counts as the longer.
    Blend(const PointList& first, const PointList& second, double t) {
        const bool firstLong = first.Count() >= second.Count();
        m_long = firstLong ? first : second;
        m_short = firstLong ? second : first;
        m_longWeight = firstLong ? 1.0 - t : t;
        m_shortWeight = 1.0 - m_longWeight;
        m_longCount = m_long.Count();
        m_shortCount = m_short.Count();
        m_ratio = static_cast<double>(m_shortCount - 1) / std::max(m_longCount - 1, 1);
    }

    int Length() const { return m_longCount; }
    bool Empty() const { return m_longCount == 0 || m_shortCount == 0; }

    // The blend's first point, before any sampling.
    TrackPoint Start() const { return Mix(m_long.First(), m_short.First()); }

    TrackPoint At(int index) const {
        const double position = index * m_ratio;
        const int k = static_cast<int>(position);
        TrackPoint sample;
        if (k >= m_shortCount - 1) {
            sample = m_short.At(m_shortCount - 1);
        } else {
            const double f = position - k;
            const TrackPoint a = m_short.At(k);
            const TrackPoint b = m_short.At(k + 1);
            sample = {a.x + f * (b.x - a.x), a.y + f * (b.y - a.y)};
        }
        return Mix(m_long.At(index), sample);
    }

private:
    TrackPoint Mix(TrackPoint longPoint, TrackPoint shortPoint) const {
        return {m_longWeight * longPoint.x + m_shortWeight * shortPoint.x,
                m_longWeight * longPoint.y + m_shortWeight * shortPoint.y};
    }

    PointList m_long;
    PointList m_short;
    double m_longWeight = 0.0;
    double m_shortWeight = 0.0;
    double m_ratio = 0.0;
    int m_longCount = 0;
    int m_shortCount = 0;
};

// --- Path writing and cursor stepping --------------------------------------------

// Appends points to PATH_OUT and stores the count at the end; points beyond
// the list's room are dropped.
class PathWriter {
public:
    explicit PathWriter(PointList& path) : m_path(path) {}
    ~PathWriter() { m_path.SetCount(m_count); }
    PathWriter(const PathWriter&) = delete;
    PathWriter& operator=(const PathWriter&) = delete;

    void Emit(TrackPoint point) {
        if (m_count < m_path.Room()) m_path.Set(m_count++, point);
    }
    int RoomLeft() const { return m_path.Room() - m_count; }

private:
    PointList& m_path;
    int m_count = 0;
};

bool IsWhole(double value) { return value == std::floor(value); }

// A cursor that follows the blended points with unit steps along its leading
// axis and emits the path. A change of the leading axis first snaps the new
// leading coordinate onto the pixel grid.
class PathCursor {
public:
    PathCursor(PathWriter& writer, TrackPoint start, bool vertical)
        : m_writer(writer), m_x(start.x), m_y(start.y), m_vertical(vertical) {}

    void Follow(TrackPoint target) {
        const double sdx = target.x - m_x;
        const double sdy = target.y - m_y;
        const double adx = std::fabs(sdx);
        const double ady = std::fabs(sdy);
        if (adx < 1.0 && ady < 1.0) return;
        m_writer.Emit(Position());
        if (ady >= adx) {
            StepAlong(m_y, m_x, target.y, sdy, sdx, ady, true);
        } else {
            StepAlong(m_x, m_y, target.x, sdx, sdy, adx, false);
        }
    }

    TrackPoint Position() const { return {m_x, m_y}; }

private:
    // One step with `lead` the coordinate of the step's axis and `side` the
    // other one; leadGap = target - lead, sideGap likewise, leadDistance =
    // |leadGap| (at least 1).
    void StepAlong(double& lead, double& side, double targetLead, double leadGap, double sideGap,
                   double leadDistance, bool vertical) {
        if (m_vertical == vertical) {
            lead += targetLead > lead ? 1.0 : -1.0;
            side += sideGap / leadDistance;
            return;
        }
        m_vertical = vertical;
        if (!IsWhole(lead)) {
            const double snapped = leadGap >= 0 ? std::ceil(lead) : std::floor(lead);
            const double moved = std::fabs(snapped - lead);
            lead = snapped;
            side += moved * sideGap / leadDistance;
        } else {
            lead += leadGap >= 0 ? 1.0 : -1.0;
            side += sideGap / leadDistance;
        }
    }

    PathWriter& m_writer;
    double m_x;
    double m_y;
    bool m_vertical;
};

// Rounding leaves the blend's last point a few units in the last place away
// from where the cursor's unit steps arrive; closer than this counts as the
// same position, so that the path does not end on the same point twice.
constexpr double kRoundingTolerance = 1e-9;

bool SamePoint(TrackPoint a, TrackPoint b) {
    return std::fabs(a.x - b.x) <= kRoundingTolerance && std::fabs(a.y - b.y) <= kRoundingTolerance;
}

}  // namespace

// --- The builders --------------------------------------------------------------

void MorphTrack(int shapeA, int shapeB, int portA, int portB, int step, int total) {
    PlaceShape(shapeA, MORPH_INPUT_A, portA);
    PlaceShape(shapeB, MORPH_INPUT_B, portB);
    const double t = static_cast<double>(step) / total;
    const Blend blend(g_trackShapes[MORPH_INPUT_A], g_trackShapes[MORPH_INPUT_B], t);
    PathWriter writer(g_trackShapes[PATH_OUT]);
    if (blend.Empty()) return;
    const int length = blend.Length();

    // Lead-in: the first blended point at least one pixel away from the start
    // gives the first direction.
    const TrackPoint start = blend.Start();
    int index = 0;
    TrackPoint ahead = start;
    for (; index < length; ++index) {
        ahead = blend.At(index);
        if (std::fabs(ahead.x - start.x) >= 1.0 || std::fabs(ahead.y - start.y) >= 1.0) break;
    }
    if (index == length) index = length - 1;
    const double dx = std::fabs(ahead.x - start.x);
    const double dy = std::fabs(ahead.y - start.y);
    const bool vertical = dy >= dx;
    const TrackPoint cursorStart =
        vertical ? TrackPoint{start.x + (ahead.x - start.x) / std::max(dy, 1.0), std::floor(start.y)}
                 : TrackPoint{std::floor(start.x), start.y + (ahead.y - start.y) / dx};

    PathCursor cursor(writer, cursorStart, vertical);
    for (; index < length; ++index) cursor.Follow(blend.At(index));
    writer.Emit(cursor.Position());
    const TrackPoint last = blend.At(length - 1);
    if (!SamePoint(last, cursor.Position())) writer.Emit(last);
}

void SwingTrack(int shapeNew, int shapeOld, int port, int step, int total) {
    const double t = static_cast<double>(step) / total;
    const Blend blend(g_trackShapes[shapeNew], g_trackShapes[shapeOld], t);
    {
        PathWriter writer(g_trackShapes[PATH_OUT]);
        if (blend.Empty()) return;
        const int length = blend.Length();
        const SwingOffset swing = ActiveSwing(shapeNew, shapeOld);
        const double lengthSquared = static_cast<double>(static_cast<std::int64_t>(length) * length);
        const double kx = swing.x * t * (1.0 - t) / lengthSquared;
        const double ky = swing.y * t * (1.0 - t) / lengthSquared;
        const auto swung = [&blend, kx, ky](int index) {
            const TrackPoint point = blend.At(index);
            const double square = static_cast<double>(index) * index;
            return TrackPoint{point.x + square * kx, point.y + square * ky};
        };

        PathCursor cursor(writer, {0.0, 0.0}, true);
        for (int index = 0; index < length; ++index) cursor.Follow(swung(index));
        const TrackPoint here = cursor.Position();
        writer.Emit(here);

        // Fill the gap to the last blended point with unit steps along its
        // longer axis; the other axis spreads its gap over the same n steps.
        const TrackPoint last = swung(length - 1);
        if (!SamePoint(last, here)) {
            const double gx = last.x - here.x;
            const double gy = last.y - here.y;
            const bool alongY = std::fabs(gy) > std::fabs(gx);
            const double gap = std::min(std::fabs(alongY ? gy : gx),
                                        static_cast<double>(writer.RoomLeft()));
            const int n = static_cast<int>(gap);
            if (n > 0) {
                const double stepX = alongY ? gx / n : (gx > 0 ? 1.0 : -1.0);
                const double stepY = alongY ? (gy > 0 ? 1.0 : -1.0) : gy / n;
                // When the gap is a whole number of steps (up to rounding) the
                // n-th step lands on the last point itself, which follows once,
                // not twice.
                const int fill = gap - n > kRoundingTolerance ? n : n - 1;
                for (int j = 1; j <= fill; ++j) writer.Emit({here.x + j * stepX, here.y + j * stepY});
            }
            writer.Emit(last);
        }
    }
    PlaceShape(PATH_OUT, PATH_OUT, port);
}

}  // namespace kelvo
