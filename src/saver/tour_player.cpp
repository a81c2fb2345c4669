#include "saver/tour_player.h"

namespace kelvo {

void TourPlayer::Tick(std::uint32_t nowMs) {
    m_engine.Tick(nowMs);
    for (const TourEvent& event : m_schedule.EventsAt(nowMs)) {
        if (event.kind == TourEventKind::BeginStop) {
            m_engine.Begin(event.stop);
            m_stop = event.stop;
        } else {
            m_engine.ApplyHalfway(event.stop.halfway);
        }
    }
    // A run ends by itself only after its last set frame or parquet step:
    // the same drawing begins again.
    if (m_engine.RunEnded()) {
        m_engine.Begin(m_stop);
    } else if (!m_stop.parquet && m_stop.PassedEnd(m_engine.Dialog().m_value.load())) {
        m_engine.GoOnFrom(m_stop.startExponent);
    }
}

}  // namespace kelvo
