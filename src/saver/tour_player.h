#pragma once

// Plays the tour (or the one drawing) on the engine by the 25 ms clock: begins
// each stop when the schedule says, makes its halfway change, begins a run
// again that ended by itself, and keeps a set stop's exponent within the range
// where its drawing shows structure: once the exponent shown has passed the
// stop's end, the run goes on from its start exponent again (without a
// restart, so the picture stays). Knows nothing of windows.

#include <cstdint>

#include "saver/saver_engine.h"
#include "saver/tour_schedule.h"

namespace kelvo {

class TourPlayer {
public:
    TourPlayer(SaverEngine& engine, TourSchedule& schedule) : m_engine(engine), m_schedule(schedule) {}

    // The clock tick: the engine's pacing, then the tour's events.
    void Tick(std::uint32_t nowMs);
    const TourStop& Stop() const { return m_stop; }

private:
    SaverEngine& m_engine;
    TourSchedule& m_schedule;
    TourStop m_stop;
};

}  // namespace kelvo
