#include "saver/tour_schedule.h"

#include <array>

#include "core/mode.h"
#include "model/dialog_text.h"

namespace kelvo {

namespace {

// The exponent past which each set drawing starts from its first exponent
// again, counting upward from 2. The plain drawings show the set's outline up
// to high exponents; the tracks thin out sooner, drawing 6's soonest.
constexpr std::array<double, 6> kSetEndExponents = {16.0, 16.0, 16.0, 12.0, 8.0, 8.0};

// The tour's stops on its first pass, in the order the demonstration shows
// the drawings, with the changes the demonstration makes to each: high depth
// for the set view's fifth drawing, real tracks halfway through the sixth;
// alternate colours halfway through the first parquet drawing, the slow clock
// for the second half of the second and third, a skip ahead in the fourth,
// the number 8 for the fifth and alternate colours for the sixth. The set
// view's plain drawings step the exponent by different amounts, so that each
// shows other shapes; every set stop starts at an exponent of 2 or more, as
// the exponents 1 and below show no more than a dot or two bars (and a plain
// gradient below 0).
const std::array<TourStop, kTourStops>& FirstPassStops() {
    static const std::array<TourStop, kTourStops> stops = [] {
        std::array<TourStop, kTourStops> table{};
        for (int index = 0; index < kTourStops; ++index) {
            TourStop& stop = table[static_cast<std::size_t>(index)];
            stop.parquet = index >= 6;
            stop.drawingIndex = index % 6;
            stop.number = stop.parquet ? ParquetDrawingNumber(stop.drawingIndex) : 1;
            if (!stop.parquet) stop.endExponent = kSetEndExponents[static_cast<std::size_t>(index)];
        }
        // Set view.
        table[1].number = 4;  // a quarter step per frame, from 2 to 10
        table[1].endExponent = 10.0;
        table[2].number = -4;  // counts down from 8 to 2 by quarters
        table[2].startExponent = 8.0;
        table[2].endExponent = 2.0;
        table[4].options = MODE_OPT_B;
        table[5].halfway.toggleOptions = MODE_OPT_RADIO;
        // Parquet view.
        table[6].halfway.toggleOptions = MODE_OPT_RADIO;
        table[7].halfway.slowClock = true;
        table[8].options = MODE_OPT_RADIO;
        table[8].halfway.slowClock = true;
        table[9].halfway.skipAhead = true;
        table[10].number = 8;
        table[11].options = MODE_OPT_RADIO;
        return table;
    }();
    return stops;
}

}  // namespace

std::uint32_t TourStop::ModeWord() const {
    const auto index = static_cast<std::uint32_t>(drawingIndex);
    return (parquet ? MODE_PARQUET : 0u) | index | KindOfDrawing(index) | options |
           (slowClock ? MODE_SLOW : 0u);
}

bool TourStop::PassedEnd(double exponent) const {
    if (parquet) return false;
    return number < 0 ? exponent < endExponent : exponent > endExponent;
}

TourStop TourStopAt(int index, int pass) {
    const int wrapped = ((index % kTourStops) + kTourStops) % kTourStops;
    TourStop stop = FirstPassStops()[static_cast<std::size_t>(wrapped)];
    if (stop.parquet && pass % 2 == 1) stop.options ^= MODE_OPT_RADIO;
    return stop;
}

TourStop SingleDrawingStop(const SaverSettings& settings) {
    TourStop stop;
    stop.parquet = settings.view == SaverView::Parquet;
    stop.drawingIndex = settings.drawingIndex;
    stop.options = settings.options;
    stop.number = stop.parquet ? ParquetDrawingNumber(settings.drawingIndex) : 1;
    if (!stop.parquet) stop.endExponent = kSetEndExponents[static_cast<std::size_t>(settings.drawingIndex)];
    return stop;
}

TourSchedule TourSchedule::Tour(int stopSeconds) {
    TourSchedule schedule;
    schedule.m_stopMs = static_cast<std::uint32_t>(stopSeconds) * 1000u;
    return schedule;
}

TourSchedule TourSchedule::Single(const TourStop& stop) {
    TourSchedule schedule;
    schedule.m_single = true;
    schedule.m_singleStop = stop;
    return schedule;
}

TourStop TourSchedule::CurrentStop() const {
    return m_single ? m_singleStop : TourStopAt(m_stopIndex, m_pass);
}

std::vector<TourEvent> TourSchedule::EventsAt(std::uint32_t nowMs) {
    std::vector<TourEvent> events;
    if (!m_started) {
        m_started = true;
        m_stopBeganMs = nowMs;
        m_halfwayDone = false;
        events.push_back({TourEventKind::BeginStop, CurrentStop()});
        return events;
    }
    if (m_single) return events;

    // Wrap-aware: the clock is 32-bit milliseconds.
    const std::uint32_t elapsed = nowMs - m_stopBeganMs;
    if (elapsed >= m_stopMs) {
        const std::uint32_t stopsPassed = elapsed / m_stopMs;
        const std::uint32_t position =
            static_cast<std::uint32_t>(m_pass) * kTourStops + static_cast<std::uint32_t>(m_stopIndex) +
            stopsPassed;
        // The pass only decides the colours: its parity is all that must be kept.
        m_pass = static_cast<int>((position / kTourStops) % 2);
        m_stopIndex = static_cast<int>(position % kTourStops);
        m_stopBeganMs += stopsPassed * m_stopMs;
        m_halfwayDone = false;
        events.push_back({TourEventKind::BeginStop, CurrentStop()});
        return events;
    }
    if (!m_halfwayDone && elapsed >= m_stopMs / 2) {
        m_halfwayDone = true;
        const TourStop stop = CurrentStop();
        if (stop.halfway != HalfwayChange{}) events.push_back({TourEventKind::Halfway, stop});
    }
    return events;
}

}  // namespace kelvo
