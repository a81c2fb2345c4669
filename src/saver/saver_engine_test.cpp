/*
 * Tests the saver's picture and engine: the changed-row bookkeeping of SaverPicture on its own,
 * then SaverEngine with its real render thread. Engine tests tick every 25 ms through TickUntil
 * and poll the picture until it fills with colour or keeps changing. The fixture exits the engine
 * and resets the render link after each test, because the engine uses the render thread's globals.
 * One test limits page allocation to force the fallback to the window's largest picture.
 */
#include "saver/saver_engine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <set>
#include <thread>

#include "core/mode.h"
#include "core/render_link.h"
#include "platform/page_allocation.h"
#include "platform/tick_clock.h"

namespace kelvo {
namespace {

// Ticks the engine every 25 ms, as the program's timer does, until `done`
// holds or `seconds` have passed; true when it held.
bool TickUntil(SaverEngine& engine, const std::function<bool()>& done, double seconds) {
    // Supplies the millisecond times Tick publishes, as the program's timer does.
    const SteadyTickClock clock;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // Done is tested after each tick, so a condition already true stops at the first pass; a limit
    // of 10 s keeps a stalled thread from hanging the test.
    while (std::chrono::steady_clock::now() < deadline) {
        engine.Tick(clock.Now());
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
}

// The rows handed out since the last call, and the colours in them.
struct Taken {
    int side = 0;
    int firstRow = 0;
    int rowCount = 0;
    std::set<std::uint32_t> colours;
};

// Gathers colours from the whole picture handed over, not only the changed rows, so a count above
// 2 shows the drawing has filled in.
std::optional<Taken> TakeChanges(SaverPicture& picture) {
    Taken taken;
    const bool changed = picture.TakeChangedRows(
        [&taken](const std::uint32_t* pixels, int side, int firstRow, int rowCount) {
            taken.side = side;
            taken.firstRow = firstRow;
            taken.rowCount = rowCount;
            for (int i = 0; i < side * side; ++i) taken.colours.insert(pixels[i]);
        });
    if (!changed) return std::nullopt;
    return taken;
}

// A parquet stop with number 100 and everything else at TourStop's defaults.
TourStop ParquetStop(int drawing) {
    TourStop stop;
    stop.parquet = true;
    stop.drawingIndex = drawing;
    stop.number = 100;
    return stop;
}

TEST(SaverPictureTest, CollectsTheChangedRowsTopDown) {
    SaverPicture picture;
    // A 4 x 4 picture whose top-left corner stands at (10, 20) of the client area.
    PictureRect rect{10, 20, 14, 24};
    picture.Reset(rect, 4);
    // A new picture is all changed, and black.
    std::optional<Taken> taken = TakeChanges(picture);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->firstRow, 0);
    EXPECT_EQ(taken->rowCount, 4);
    EXPECT_EQ(taken->colours, (std::set<std::uint32_t>{0xFF000000u}));
    // A take clears the range, so a second take with nothing presented returns false.
    EXPECT_FALSE(TakeChanges(picture));

    // Rows 1 and 2 of the bottom-up frame are the picture's lines 1 and 2 from the top.
    const std::uint32_t frame[16] = {0, 0, 0, 0, 0x11, 0x11, 0x11, 0x11, 0x22, 0x22, 0x22, 0x22};
    // destTop - rect.top = 1 and 1 + 2 = 3, so rows 1 up to 3 are marked; the pixels come out with
    // the alpha byte 0xFF added.
    picture.PresentRows(frame, 4, 1, 2, rect.left, rect.top + 1);
    taken = TakeChanges(picture);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->firstRow, 1);
    EXPECT_EQ(taken->rowCount, 2);
    EXPECT_TRUE(taken->colours.count(0xFF000011u) == 1 && taken->colours.count(0xFF000022u) == 1);

    // Two presentations before a take: the rows of both.
    picture.PresentRows(frame, 4, 0, 1, rect.left, rect.top + 3);
    // Rows 3 to 4 and then 0 to 1 widen the range to 0 to 4: the union of both, including row 1
    // and row 2 between them.
    picture.PresentRows(frame, 4, 0, 1, rect.left, rect.top);
    taken = TakeChanges(picture);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->firstRow, 0);
    EXPECT_EQ(taken->rowCount, 4);

    // Marks all rows even though no pixel changed since the last take.
    picture.MarkAllChanged();
    taken = TakeChanges(picture);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->rowCount, 4);
}

class SaverEngineTest : public ::testing::Test {
protected:
    // Exit stops the thread before the globals are reset; the reverse order could leave the thread
    // running on reset state.
    void TearDown() override {
        engine.Exit();
        ResetRenderLink();
    }
    SaverEngine engine;
};

// 200 lies within what Start reserves, so the side is kept as asked.
TEST_F(SaverEngineTest, AParquetDrawingAnimatesWithThePacedRenderThread) {
    ASSERT_TRUE(engine.Start(200, 200, SetPlane::Fitted));
    EXPECT_EQ(engine.Side(), 200);
    engine.Begin(ParquetStop(0));
    // The picture fills with the drawing's colours and keeps changing.
    std::optional<Taken> first;
    ASSERT_TRUE(TickUntil(engine, [&] {
        first = TakeChanges(engine.Picture());
        return first && first->colours.size() > 2;
    }, 10.0));
    EXPECT_EQ(first->side, 200);
    // A second wave of changes shows the thread keeps drawing rather than stopping after one
    // frame.
    EXPECT_TRUE(TickUntil(engine, [&] { return TakeChanges(engine.Picture()).has_value(); }, 10.0));
    EXPECT_FALSE(engine.RunEnded());
    EXPECT_TRUE(engine.Dialog().HasMode(MODE_PARQUET));
}

TEST_F(SaverEngineTest, BeginSetsTheStopsModeNumberExponentAndClock) {
    ASSERT_TRUE(engine.Start(160, 160, SetPlane::Fitted));
    TourStop stop;
    stop.drawingIndex = 4;
    stop.options = MODE_OPT_B;
    stop.number = -3;
    stop.startExponent = 5.0;
    stop.slowClock = true;
    engine.Begin(stop);
    const std::uint32_t mode = engine.Dialog().m_mode.load();
    // Index 4 with its kind, option B and the slow bit; the mask hides the window's own bits,
    // which Begin keeps.
    EXPECT_EQ(mode & (MODE_INDEX | MODE_KIND | MODE_OPTIONS | MODE_PARQUET | MODE_SLOW),
              4u | KindOfDrawing(4) | MODE_OPT_B | MODE_SLOW);
    EXPECT_EQ(engine.Dialog().m_number.load(), -3);
    // A slow clock paces frames at 100 ms instead of 25 ms.
    EXPECT_EQ(g_frameInterval.load(), 100u);

    // The next stop replaces all of it; the window's own bits stay.
    engine.Begin(ParquetStop(1));
    const std::uint32_t next = engine.Dialog().m_mode.load();
    // The parquet stop clears the set stop's options and slow bit; its own options are 0.
    EXPECT_EQ(next & (MODE_INDEX | MODE_OPTIONS | MODE_PARQUET | MODE_SLOW), MODE_PARQUET | 1u);
    EXPECT_TRUE((next & MODE_READY) != 0);
    // A parquet stop always sets the value to 0.0, whatever startExponent holds.
    EXPECT_EQ(engine.Dialog().m_value.load(), 0.0);
    EXPECT_EQ(g_frameInterval.load(), 25u);
}

TEST_F(SaverEngineTest, HalfwayChangesReachTheRunningDrawing) {
    ASSERT_TRUE(engine.Start(160, 160, SetPlane::Fitted));
    engine.Begin(ParquetStop(0));
    HalfwayChange change;
    change.toggleOptions = MODE_OPT_RADIO;
    change.slowClock = true;
    engine.ApplyHalfway(change);
    EXPECT_TRUE(engine.Dialog().HasMode(MODE_OPT_RADIO));
    EXPECT_TRUE(engine.Dialog().HasMode(MODE_SLOW));
    EXPECT_EQ(g_frameInterval.load(), 100u);
    // Still running, and still drawing.
    (void)TakeChanges(engine.Picture());
    // The earlier take cleared the range, so this proves new rows still arrive after the halfway
    // change.
    EXPECT_TRUE(TickUntil(engine, [&] { return TakeChanges(engine.Picture()).has_value(); }, 10.0));
    EXPECT_FALSE(engine.RunEnded());
}

TEST_F(SaverEngineTest, ResizeRestartsTheDrawingAtTheNewSide) {
    ASSERT_TRUE(engine.Start(300, 300, SetPlane::Fitted));
    engine.Begin(ParquetStop(2));
    ASSERT_TRUE(TickUntil(engine, [&] {
        const std::optional<Taken> taken = TakeChanges(engine.Picture());
        return taken && taken->colours.size() > 2;
    }, 10.0));
    // Resize stops the run, sizes the picture again and restarts the drawing, so the picture must
    // fill again at 180.
    engine.Resize(180);
    EXPECT_EQ(engine.Side(), 180);
    EXPECT_EQ(engine.Picture().Side(), 180);
    // The drawing goes on at the new size, not left black.
    std::optional<Taken> taken;
    ASSERT_TRUE(TickUntil(engine, [&] {
        taken = TakeChanges(engine.Picture());
        return taken && taken->colours.size() > 2;
    }, 10.0));
    EXPECT_EQ(taken->side, 180);
    EXPECT_FALSE(engine.RunEnded());
}

// 1080 is kept as the largest side, so the picture is as large as asked.
TEST_F(SaverEngineTest, DrawsAPictureAsLargeAsTheScreenNeeds) {
    ASSERT_TRUE(engine.Start(1080, 1080, SetPlane::Fitted));
    EXPECT_EQ(engine.LargestSide(), 1080);
    EXPECT_EQ(engine.Side(), 1080);
    engine.Begin(ParquetStop(2));
    std::optional<Taken> taken;
    ASSERT_TRUE(TickUntil(engine, [&] {
        taken = TakeChanges(engine.Picture());
        return taken && taken->colours.size() > 2;
    }, 20.0));
    EXPECT_EQ(taken->side, 1080);
    // A window grown past the memory reserved keeps the largest picture.
    engine.Resize(1500);
    EXPECT_EQ(engine.Side(), 1080);
}

TEST_F(SaverEngineTest, FallsBackToTheWindowsLargestPictureWhenMemoryIsRefused) {
    // Blocks of a 612 picture pass; those of a 2160 one do not.
    SetPageAllocationGate([](std::size_t bytes) { return bytes <= std::size_t{8} << 20; });
    const bool started = engine.Start(2160, 2160, SetPlane::Fitted);
    // The gate is cleared before the assertions so a failing one cannot leave it limiting later
    // tests.
    SetPageAllocationGate({});
    ASSERT_TRUE(started);
    EXPECT_EQ(engine.LargestSide(), MAX_PICTURE);
    EXPECT_EQ(engine.Side(), MAX_PICTURE);
}

TEST_F(SaverEngineTest, ExitEndsTheThreadPromptlyWhileItRuns) {
    ASSERT_TRUE(engine.Start(612, 612, SetPlane::Fitted));
    // A default TourStop is the set view's first drawing, whose frames take long, so Exit must
    // interrupt a frame in progress to finish within 1 s.
    TourStop stop;  // the set view's first drawing: long frames
    engine.Begin(stop);
    ASSERT_TRUE(TickUntil(engine, [&] { return TakeChanges(engine.Picture()).has_value(); }, 10.0));
    const auto before = std::chrono::steady_clock::now();
    engine.Exit();
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(1));
}

}  // namespace
}  // namespace kelvo
