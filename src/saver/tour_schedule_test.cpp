/*
 * Tests the tour's stop table and the schedule that walks it by a 32-bit millisecond clock. The
 * TourStopTest cases read stops straight from TourStopAt and SingleDrawingStop: the order of the
 * twelve drawings, the mode word, the options and numbers, the colour flip on odd passes and where
 * a set stop passes its end. The TourScheduleTest cases feed EventsAt rising times, as a clock
 * tick would, and check when stops begin, when halfway events come, how a jump or a wrap of the
 * clock is handled, and that a single stop begins once and stays.
 */
#include "saver/tour_schedule.h"

#include <gtest/gtest.h>

#include <set>

#include "core/mode.h"

namespace kelvo {
namespace {

TEST(TourStopTest, TheTourShowsEachDrawingOfBothViewsOnce) {
    std::set<std::pair<bool, int>> shown;
    for (int index = 0; index < kTourStops; ++index) {
        const TourStop stop = TourStopAt(index, 0);
        // Keyed by view and drawing, so twelve distinct entries mean no drawing is repeated.
        shown.insert({stop.parquet, stop.drawingIndex});
        // The set view first, then the parquet view, each in the window's order.
        EXPECT_EQ(stop.parquet, index >= 6);
        EXPECT_EQ(stop.drawingIndex, index % 6);
    }
    EXPECT_EQ(shown.size(), 12u);
}

TEST(TourStopTest, ModeWordHoldsViewDrawingKindOptionsAndClock) {
    TourStop stop;
    stop.parquet = true;
    stop.drawingIndex = 4;
    stop.options = MODE_OPT_RADIO;
    stop.slowClock = true;
    // ModeWord ORs in each part: the parquet bit, the index 4 itself, drawing 4's kind bits, the
    // option and the slow-clock bit.
    EXPECT_EQ(stop.ModeWord(), MODE_PARQUET | 4u | KindOfDrawing(4) | MODE_OPT_RADIO | MODE_SLOW);
    stop = TourStop{};
    // A default stop is in the set view with no options and the normal clock, so only the index
    // and drawing 3's kind remain.
    stop.drawingIndex = 3;
    EXPECT_EQ(stop.ModeWord(), 3u | MODE_KIND_TRACKS);
}

TEST(TourStopTest, EveryOptionOfTheTourIsOneTheDrawingReads) {
    // The tour uses options the window offers for that drawing only: the set
    // view's plain drawings have none.
    for (int pass = 0; pass < 2; ++pass) {
        // Indices 0 to 2 are the set view's plain drawings; both passes are checked.
        for (int index = 0; index < 3; ++index) {
            const TourStop stop = TourStopAt(index, pass);
            EXPECT_EQ(stop.options, 0u) << index;
            EXPECT_EQ(stop.halfway.toggleOptions, 0u) << index;
        }
    }
}

TEST(TourStopTest, TheTourVariesOptionsNumbersAndClockLikeTheDemonstration) {
    EXPECT_EQ(TourStopAt(4, 0).options, MODE_OPT_B);               // set drawing 5: high depth
    EXPECT_EQ(TourStopAt(5, 0).halfway.toggleOptions, MODE_OPT_RADIO);  // set 6: real tracks
    EXPECT_EQ(TourStopAt(6, 0).halfway.toggleOptions, MODE_OPT_RADIO);  // parquet 1: colours
    EXPECT_TRUE(TourStopAt(7, 0).halfway.slowClock);                // parquet 2: slow clock
    EXPECT_TRUE(TourStopAt(9, 0).halfway.skipAhead);                // parquet 4: a skip
    EXPECT_EQ(TourStopAt(10, 0).number, 8);                         // parquet 5: number 8
    // The set view's plain drawings step the exponent differently.
    EXPECT_NE(TourStopAt(0, 0).number, TourStopAt(1, 0).number);
    // Stop 2 has a negative number, so its exponent counts down from 8 to 2.
    EXPECT_LT(TourStopAt(2, 0).number, 0);
    // Every number is one the window's box accepts.
    for (int index = 0; index < kTourStops; ++index) {
        const int number = TourStopAt(index, 0).number;
        // Zero is refused, as is anything past three digits either way.
        EXPECT_TRUE(number != 0 && number >= -999 && number <= 999) << index;
    }
}

TEST(TourStopTest, EverySecondPassShowsTheParquetDrawingsInTheirOtherColours) {
    for (int index = 0; index < kTourStops; ++index) {
        const TourStop first = TourStopAt(index, 0);
        const TourStop second = TourStopAt(index, 1);
        const TourStop third = TourStopAt(index, 2);
        // TourStopAt looks only at the pass's parity, so pass 2 matches pass 0.
        EXPECT_EQ(third, first) << index;
        if (first.parquet) {
            EXPECT_EQ(second.options, first.options ^ MODE_OPT_RADIO) << index;
        } else {
            EXPECT_EQ(second, first) << index;
        }
    }
}

TEST(TourStopTest, SingleDrawingHasTheWindowsNumberAndNoChanges) {
    SaverSettings settings;
    settings.tour = false;
    settings.view = SaverView::Parquet;
    settings.drawingIndex = 4;
    settings.options = MODE_OPT_A;
    const TourStop stop = SingleDrawingStop(settings);
    EXPECT_TRUE(stop.parquet);
    EXPECT_EQ(stop.drawingIndex, 4);
    EXPECT_EQ(stop.options, MODE_OPT_A);
    EXPECT_EQ(stop.number, 25);  // the parquet view's drawing 5 starts with 25
    EXPECT_FALSE(stop.slowClock);
    EXPECT_EQ(stop.halfway, HalfwayChange{});
    settings.view = SaverView::Set;
    settings.drawingIndex = 0;
    settings.options = 0;
    EXPECT_EQ(SingleDrawingStop(settings).number, 1);
    // From the classic set upward, and round again past 16.
    EXPECT_EQ(SingleDrawingStop(settings).startExponent, 2.0);
    // PassedEnd compares strictly: drawing 0's end of 16 still counts as inside, 17 is past it.
    EXPECT_FALSE(SingleDrawingStop(settings).PassedEnd(16.0));
    EXPECT_TRUE(SingleDrawingStop(settings).PassedEnd(17.0));
}

TEST(TourStopTest, ADownwardStopPassesItsEndBelowIt) {
    const TourStop down = TourStopAt(2, 0);
    ASSERT_LT(down.number, 0);
    // For a negative number the end lies below: 8 and 2 are both inside, 2 - 0.25 = 1.75 is past.
    EXPECT_FALSE(down.PassedEnd(down.startExponent));
    EXPECT_FALSE(down.PassedEnd(down.endExponent));
    EXPECT_TRUE(down.PassedEnd(down.endExponent - 0.25));
    EXPECT_FALSE(TourStopAt(6, 0).PassedEnd(-100.0));  // a parquet stop has no exponent
}

TEST(TourScheduleTest, BeginsAtOnceThenChangesHalfwayThenMovesOn) {
    TourSchedule schedule = TourSchedule::Tour(20);
    const std::uint32_t start = 5000;
    // The first call begins stop 0 whatever the clock reads and takes 5000 as the stop's start.
    std::vector<TourEvent> events = schedule.EventsAt(start);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], (TourEvent{TourEventKind::BeginStop, TourStopAt(0, 0)}));
    // 9999 ms in is still short of half of the 20000 ms stop.
    EXPECT_TRUE(schedule.EventsAt(start + 9999).empty());
    // Stop 0 changes nothing halfway: no event.
    EXPECT_TRUE(schedule.EventsAt(start + 10000).empty());
    EXPECT_TRUE(schedule.EventsAt(start + 19999).empty());
    // Elapsed 20000 equals the stop length: one stop passed, stop 1 begins and its start moves to
    // 25000.
    events = schedule.EventsAt(start + 20000);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], (TourEvent{TourEventKind::BeginStop, TourStopAt(1, 0)}));
    EXPECT_EQ(schedule.StopIndex(), 1);
}

TEST(TourScheduleTest, HalfwayChangeComesOnceAtHalfTime) {
    TourSchedule schedule = TourSchedule::Tour(10);
    (void)schedule.EventsAt(0);
    // On to stop 6, the first parquet drawing, which changes colours halfway.
    (void)schedule.EventsAt(60000);
    // 60000 ms at 10 s a stop is six stops passed in one call: position 0 + 6 gives stop 6 on pass
    // 0.
    ASSERT_EQ(schedule.StopIndex(), 6);
    EXPECT_TRUE(schedule.EventsAt(64999).empty());
    // 65000 - 60000 = 5000, half of 10000, and stop 6 toggles MODE_OPT_RADIO halfway, so the event
    // is due now.
    const std::vector<TourEvent> events = schedule.EventsAt(65000);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, TourEventKind::Halfway);
    EXPECT_EQ(events[0].stop.halfway.toggleOptions, MODE_OPT_RADIO);
    // The halfway flag is now set, so later ticks within the same stop bring nothing.
    EXPECT_TRUE(schedule.EventsAt(65025).empty());
    EXPECT_TRUE(schedule.EventsAt(69999).empty());
}

TEST(TourScheduleTest, AfterTheTwelfthStopTheNextPassBegins) {
    TourSchedule schedule = TourSchedule::Tour(5);
    (void)schedule.EventsAt(100);
    // Each call lands one stop length later and moves one stop; the twelfth reaches position 12,
    // which is stop 0 of pass 1.
    for (int stop = 1; stop <= kTourStops; ++stop) {
        const std::vector<TourEvent> events =
            schedule.EventsAt(100 + static_cast<std::uint32_t>(stop) * 5000);
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.back().kind, TourEventKind::BeginStop);
    }
    EXPECT_EQ(schedule.StopIndex(), 0);
    EXPECT_EQ(schedule.Pass(), 1);
}

TEST(TourScheduleTest, AClockThatJumpsSkipsToTheStopOfNow) {
    TourSchedule schedule = TourSchedule::Tour(10);
    (void)schedule.EventsAt(0);
    // 3.5 stops later: one begin, of stop 3, and the halfway point is still ahead.
    const std::vector<TourEvent> events = schedule.EventsAt(34000);
    // Elapsed 34000 / 10000 = 3 stops passed; the start moves to 30000, not 34000, so stop 3 still
    // ends at 40000.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], (TourEvent{TourEventKind::BeginStop, TourStopAt(3, 0)}));
    // At 39999 stop 3 is past its halfway point, but it changes nothing there, so no event is
    // returned.
    EXPECT_TRUE(schedule.EventsAt(39999).empty());
    // At 40000 a whole stop has passed since 30000, so stop 4 begins.
    EXPECT_EQ(schedule.EventsAt(40000).size(), 1u);
    EXPECT_EQ(schedule.StopIndex(), 4);
}

TEST(TourScheduleTest, TheClockMayWrap) {
    TourSchedule schedule = TourSchedule::Tour(10);
    // 4000 ms below the clock's top: 4500 ms later it reads 499.
    const std::uint32_t start = 0xFFFFFFFFu - 4000u;
    (void)schedule.EventsAt(start);
    EXPECT_TRUE(schedule.EventsAt(start + 4500u).empty());  // wrapped past 0, 4.5 s in
    // The unsigned subtraction gives elapsed 10000 across the wrap, so stop 1 begins as it would
    // without one.
    const std::vector<TourEvent> events = schedule.EventsAt(start + 10000u);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(schedule.StopIndex(), 1);
}

TEST(TourScheduleTest, OneDrawingBeginsOnceAndStays) {
    TourStop stop;
    stop.parquet = true;
    stop.drawingIndex = 2;
    TourSchedule schedule = TourSchedule::Single(stop);
    const std::vector<TourEvent> events = schedule.EventsAt(7);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], (TourEvent{TourEventKind::BeginStop, stop}));
    // A single schedule returns before reading the clock, however far it has moved.
    for (std::uint32_t later : {1000u, 100000u, 10000000u}) {
        EXPECT_TRUE(schedule.EventsAt(later).empty()) << later;
    }
}

}  // namespace
}  // namespace kelvo
