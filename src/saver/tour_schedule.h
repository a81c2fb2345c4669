#pragma once

// What kelvo-saver shows and when: the stops of its tour (each drawing of
// both views with the options, numbers and clock that the demonstration tour
// gives it) and the clock that moves from one stop to the next. A stop can
// change halfway through, as the demonstration changes colours and speeds in
// the middle of a drawing. Knows nothing of windows or threads: the program
// carries the returned events out on the engine.

#include <cstdint>
#include <vector>

#include "saver/saver_arguments.h"

namespace kelvo {

// What changes halfway through a stop.
struct HalfwayChange {
    std::uint32_t toggleOptions = 0;  // option bits flipped in the mode word
    bool slowClock = false;           // the frame interval becomes 100 ms
    bool skipAhead = false;           // a skip request, as the reset button sends while running
    bool operator==(const HalfwayChange&) const = default;
};

// One drawing as the tour shows it.
struct TourStop {
    bool parquet = false;
    int drawingIndex = 0;       // 0 to 5
    std::uint32_t options = 0;  // option bits of the mode word at the start
    int number = 1;             // the number box
    // Set view: the exponent of the first frame, and the one past which the
    // run goes on from the first again (upward for a positive number,
    // downward for a negative one). Between the two the drawing shows
    // structure; beyond, it thins out into a dot, bars or a plain gradient.
    double startExponent = 2.0;
    double endExponent = 16.0;
    bool slowClock = false;     // 100 ms frame interval from the start
    HalfwayChange halfway;
    bool operator==(const TourStop&) const = default;

    // The dialog's mode word for this stop: view, drawing, kind and options.
    std::uint32_t ModeWord() const;
    // True when a set stop's run has shown `exponent`, which lies past its end.
    bool PassedEnd(double exponent) const;
};

inline constexpr int kTourStops = 12;

// Stop `index` (0 to 11: the set view's six drawings, then the parquet
// view's) on the tour's pass `pass` (0 for the first time round). Every other
// pass shows the parquet drawings in their other colours.
TourStop TourStopAt(int index, int pass);

// The one stop that --view, --drawing and --options choose: the window's
// number for that drawing, the normal clock, no change halfway.
TourStop SingleDrawingStop(const SaverSettings& settings);

enum class TourEventKind {
    BeginStop,  // stop the run, set the stop up, start it afresh and run it
    Halfway,    // apply the stop's halfway change to the running drawing
};

struct TourEvent {
    TourEventKind kind;
    TourStop stop;
    bool operator==(const TourEvent&) const = default;
};

// Walks through the tour (or stays on one stop) by the millisecond clock.
class TourSchedule {
public:
    // The tour with `stopSeconds` per stop.
    static TourSchedule Tour(int stopSeconds);
    // One stop, shown for ever.
    static TourSchedule Single(const TourStop& stop);

    // The events due at `nowMs` (a 32-bit millisecond clock that may wrap),
    // in order. The first call begins the first stop; stops that were
    // missed entirely (the clock jumped) are skipped, not shown one by one.
    std::vector<TourEvent> EventsAt(std::uint32_t nowMs);

    // Stop index (0 to 11) and pass of what shows now; meaningful after the
    // first EventsAt.
    int StopIndex() const { return m_stopIndex; }
    int Pass() const { return m_pass; }

private:
    TourSchedule() = default;
    TourStop CurrentStop() const;

    bool m_single = false;
    TourStop m_singleStop;
    std::uint32_t m_stopMs = 0;  // length of one stop
    bool m_started = false;
    std::uint32_t m_stopBeganMs = 0;
    bool m_halfwayDone = false;
    int m_stopIndex = 0;
    int m_pass = 0;
};

}  // namespace kelvo
