// Every stop of the tour, and every single set drawing the saver offers,
// shows structure from its first seconds to its last: never a plain colour,
// a smooth gradient, a lone dot or bars for long. The tour is played on the
// real engine with a clock that moves on whenever the render thread waits for
// it, as on an endlessly fast machine: each stop then shows the most frames
// (the widest range of exponents) it can show.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "core/render_link.h"
#include "saver/saver_engine.h"
#include "saver/tour_player.h"
#include "saver/tour_schedule.h"

namespace kelvo {
namespace {

constexpr int kSide = 204;
constexpr std::uint32_t kTickMs = 25;
constexpr std::uint32_t kLookEveryMs = 250;
// A stop may show its background while its first frame is drawn.
constexpr std::uint32_t kStartMs = 2000;
// Longer than this without structure is a flat stop.
constexpr std::uint32_t kLongestFlatMs = 2000;

// The share of neighbouring pixel pairs, across and down, whose colours jump
// by more than 32 in a channel: the edges of shapes. A plain colour or a
// smooth gradient has none; bars have them down only; a dot has a few.
struct Edges {
    double across = 0;
    double down = 0;
    bool ShowStructure() const { return across >= 0.001 && down >= 0.001; }
};

bool Jumps(std::uint32_t a, std::uint32_t b) {
    for (int shift = 0; shift < 24; shift += 8) {
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 32) {
            return true;
        }
    }
    return false;
}

Edges EdgesOf(const std::uint32_t* pixels, int side) {
    long across = 0, down = 0;
    for (int y = 0; y + 1 < side; ++y) {
        for (int x = 0; x + 1 < side; ++x) {
            const std::uint32_t here = pixels[y * side + x];
            across += Jumps(here, pixels[y * side + x + 1]) ? 1 : 0;
            down += Jumps(here, pixels[(y + 1) * side + x]) ? 1 : 0;
        }
    }
    const double pairs = static_cast<double>(side - 1) * (side - 1);
    return {across / pairs, down / pairs};
}

TEST(EdgesTest, TellsShapesFromPlainGradientsAndBars) {
    std::vector<std::uint32_t> picture(100 * 100, 0x202020);
    EXPECT_FALSE(EdgesOf(picture.data(), 100).ShowStructure());
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) picture[y * 100 + x] = static_cast<std::uint32_t>((y + x) * 0x010101);
    }
    EXPECT_FALSE(EdgesOf(picture.data(), 100).ShowStructure());  // a smooth gradient
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) picture[y * 100 + x] = (y / 10) % 2 == 0 ? 0xFFFFC0 : 0;
    }
    EXPECT_FALSE(EdgesOf(picture.data(), 100).ShowStructure());  // bars
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) {
            picture[y * 100 + x] = (x - 50) * (x - 50) + (y - 50) * (y - 50) < 900 ? 0 : 0xFFFFC0;
        }
    }
    EXPECT_TRUE(EdgesOf(picture.data(), 100).ShowStructure());  // a disc
}

bool RenderThreadWaits() {
    std::lock_guard guard(g_renderLock);
    return g_waitTick != 0;
}

// Plays `schedule` for `lengthMs` of its clock and calls `look` with the
// clock's time since the start and the picture every 250 ms.
void Play(TourSchedule& schedule, std::uint32_t lengthMs,
          const std::function<void(std::uint32_t, const TourStop&, const std::uint32_t*, double)>& look) {
    SaverEngine engine;
    ASSERT_TRUE(engine.Start(kSide, kSide, SetPlane::Fitted));
    TourPlayer player(engine, schedule);
    std::uint32_t now = 1;
    player.Tick(now);
    for (std::uint32_t elapsed = kTickMs; elapsed <= lengthMs; elapsed += kTickMs) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!RenderThreadWaits() && !engine.RunEnded()) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the render thread never waited";
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        now += kTickMs;
        player.Tick(now);
        if (elapsed % kLookEveryMs != 0) continue;
        engine.Picture().MarkAllChanged();
        engine.Picture().TakeChangedRows([&](const std::uint32_t* pixels, int side, int, int) {
            ASSERT_EQ(side, kSide);
            look(elapsed, player.Stop(), pixels, engine.Dialog().m_value.load());
        });
    }
    engine.Exit();
    ResetRenderLink();
}

std::string Describe(const TourStop& stop) {
    std::ostringstream text;
    text << (stop.parquet ? "parquet" : "set") << " drawing " << stop.drawingIndex + 1;
    return text.str();
}

// Fails for a stop whose picture stays flat for more than two seconds after
// its first two; `stopMs` is the length of one stop.
class FlatWatch {
public:
    explicit FlatWatch(std::uint32_t stopMs) : m_stopMs(stopMs) {}

    void Look(std::uint32_t elapsed, const TourStop& stop, const std::uint32_t* pixels, double exponent) {
        const std::uint32_t intoStop = elapsed % m_stopMs;
        const Edges edges = EdgesOf(pixels, kSide);
        if (intoStop < kStartMs || edges.ShowStructure()) {
            m_flatSince.reset();
            return;
        }
        if (!m_flatSince) m_flatSince = elapsed;
        EXPECT_LE(elapsed - *m_flatSince, kLongestFlatMs)
            << Describe(stop) << " is flat at " << intoStop << " ms into its stop (exponent " << exponent
            << ", edges " << edges.across * 100 << "% across, " << edges.down * 100 << "% down)";
    }

private:
    std::uint32_t m_stopMs;
    std::optional<std::uint32_t> m_flatSince;
};

TEST(TourStructureTest, EveryStopOfTheTourShowsStructureThroughout) {
    constexpr std::uint32_t kStopMs = 20'000;
    TourSchedule schedule = TourSchedule::Tour(kStopMs / 1000);
    FlatWatch watch(kStopMs);
    int stopsSeen = 0;
    int lastIndex = -1;
    Play(schedule, kStopMs * kTourStops - kTickMs,
         [&](std::uint32_t elapsed, const TourStop& stop, const std::uint32_t* pixels, double exponent) {
             if (schedule.StopIndex() != lastIndex) ++stopsSeen;
             lastIndex = schedule.StopIndex();
             watch.Look(elapsed, stop, pixels, exponent);
         });
    EXPECT_EQ(stopsSeen, kTourStops);
}

// Each set drawing alone, for as long as it takes to go round its exponents
// more than once.
class SingleSetDrawingTest : public ::testing::TestWithParam<int> {};

TEST_P(SingleSetDrawingTest, ShowsStructureThroughout) {
    SaverSettings settings;
    settings.tour = false;
    settings.view = SaverView::Set;
    settings.drawingIndex = GetParam();
    const TourStop stop = SingleDrawingStop(settings);
    TourSchedule schedule = TourSchedule::Single(stop);
    constexpr std::uint32_t kLengthMs = 40'000;
    FlatWatch watch(kLengthMs + kTickMs);
    bool wentRound = false;
    double highest = 0;
    Play(schedule, kLengthMs,
         [&](std::uint32_t elapsed, const TourStop& shown, const std::uint32_t* pixels, double exponent) {
             if (exponent < highest) wentRound = true;
             highest = std::max(highest, exponent);
             watch.Look(elapsed, shown, pixels, exponent);
         });
    EXPECT_LE(highest, stop.endExponent + 1);
    // The plain drawings' frames are quick enough to go round in the time.
    if (GetParam() < 3) {
        EXPECT_TRUE(wentRound);
    }
}

INSTANTIATE_TEST_SUITE_P(Drawings, SingleSetDrawingTest, ::testing::Range(0, 6));

}  // namespace
}  // namespace kelvo
