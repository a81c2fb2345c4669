// The render thread's protocol, driven from the test thread: time moves only
// through PublishTick, requests go through the window-side functions, and test
// drawings record every start and step call.

#include "render/render_thread.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "core/mode.h"
#include "core/random_sequence.h"
#include "core/render_link.h"
#include "platform/worker_thread.h"
#include "render/drawing_table.h"
#include "render/pacing.h"
#include "render/render_test_support.h"
#include "render/set_renderer.h"
#include "render/window_side.h"

namespace kelvo {
namespace {

using render_test::CurrentWaitTick;
using render_test::RecordingPresenter;
using render_test::StatusReport;
using render_test::WaitUntil;

constexpr std::uint32_t kStartTick = 1000;
constexpr int kSide = 8;

// What the test drawing saw. Written by the render thread, read by the test.
struct DrawingRecord {
    std::mutex lock;
    std::condition_variable changed;
    int starts = 0;
    bool restartFlagSetAtStart = false;
    int randAfterStart = 0;
    std::vector<std::int32_t> stepArguments;
    bool pictureIntact = true;
    // Set by the test while the thread is idle.
    std::int32_t stepResult = 1;
    std::uint32_t millisecondsPerStep = 0;
};
DrawingRecord* g_record = nullptr;

// Pixel i of the test picture.
std::uint32_t Pattern(int index) { return 0x00102030u + static_cast<std::uint32_t>(index); }

std::int32_t StartPattern(DialogState& dialog) {
    const int area = dialog.m_width * dialog.m_height;
    for (int i = 0; i < area; ++i) g_pixels[i] = Pattern(i);
    std::lock_guard guard(g_record->lock);
    ++g_record->starts;
    g_record->restartFlagSetAtStart = g_restartDrawing.load() != 0;
    g_record->randAfterStart = NextRandom();
    g_record->changed.notify_all();
    return 0;
}

// Checks that the picture is exactly as the start left it (the blinking pixel
// must never stay inverted in memory), and lets the step take time on the clock.
std::int32_t StepPattern(DialogState& dialog, std::int32_t n) {
    const int area = dialog.m_width * dialog.m_height;
    bool intact = true;
    for (int i = 0; i < area; ++i) intact = intact && g_pixels[i] == Pattern(i);
    std::uint32_t advance = 0;
    std::int32_t result = 0;
    {
        std::lock_guard guard(g_record->lock);
        g_record->pictureIntact = g_record->pictureIntact && intact;
        g_record->stepArguments.push_back(n);
        advance = g_record->millisecondsPerStep;
        result = g_record->stepResult;
    }
    if (advance != 0) PublishTick(g_nowTick.load() + advance);
    g_record->changed.notify_all();
    return result;
}

std::int32_t UnitOfTwelve() { return 12; }
std::int32_t UnitOfOne() { return 1; }

class RenderProtocolTest : public render_test::RenderFixture {
protected:
    void SetUp() override {
        SetUpPicture(kSide);
        g_record = &m_record;
        m_drawing.start = StartPattern;
        m_drawing.step = StepPattern;
        m_drawing.pacing = StepPacing::FixedAfterStep;
        m_drawing.intervals = 1;
        SetParquetDrawingForTesting(0, &m_drawing);
        m_dialog.m_mode = MODE_PARQUET;
        m_dialog.m_number = 100;
        PublishTick(kStartTick);
    }
    void TearDown() override {
        m_thread.Exit();
        SetParquetDrawingForTesting(0, nullptr);
        g_record = nullptr;
    }
    void StartThread() {
        ASSERT_TRUE(m_thread.Start(m_dialog));
        WaitForRenderIdle();
    }
    std::vector<std::int32_t> Steps() {
        std::lock_guard guard(m_record.lock);
        return m_record.stepArguments;
    }
    int Starts() {
        std::lock_guard guard(m_record.lock);
        return m_record.starts;
    }
    // Waits until the drawing has made `count` steps; returns the last argument.
    std::int32_t WaitForSteps(std::size_t count) {
        std::unique_lock guard(m_record.lock);
        const bool reached = m_record.changed.wait_for(
            guard, render_test::kHangGuard, [&] { return m_record.stepArguments.size() >= count; });
        EXPECT_TRUE(reached) << "no step " << count;
        return reached ? m_record.stepArguments[count - 1] : -1;
    }
    void WaitForPacingWait() {
        ASSERT_TRUE(WaitUntil([] { return CurrentWaitTick() != 0; }));
    }
    // Starts the thread and the drawing and lets the run go on until the thread
    // waits for the due time after its first step; returns that step's argument.
    std::int32_t RunToFirstPacingWait() {
        StartThread();
        RestartAndWait();
        SendGo();
        const std::int32_t firstStep = WaitForSteps(1);
        WaitForPacingWait();
        return firstStep;
    }
    bool ThreadIdle() {
        std::lock_guard guard(g_renderLock);
        return g_renderIdle;
    }
    // Lets the pacing wait end by publishing the due time it waits for.
    void TickToDueTime() {
        WaitForPacingWait();
        PublishTick(CurrentWaitTick());
    }

    DrawingRecord m_record;
    ParquetDrawing m_drawing;
    RenderThread m_thread;
};

// --- Status reports and the idle point --------------------------------------

TEST_F(RenderProtocolTest, EveryWakeIsReportedRunningAndEveryReturnIdle) {
    RunToFirstPacingWait();
    StopRendering();

    // A stray request at the idle point changes nothing but the two reports.
    const std::size_t before = m_sink.Count();
    {
        std::lock_guard guard(g_renderLock);
        g_request = REQ_OPTIONS;
    }
    g_hWakeEvent.Set();
    ASSERT_GE(m_sink.WaitFor({RS_STATE, RS_STATE_IDLE}, before), 0);

    const std::vector<StatusReport> expected = {
        {RS_STATE, RS_STATE_FIRST_IDLE}, {RS_STATE, RS_STATE_RUNNING}, {RS_STATE, RS_STATE_IDLE},
        {RS_STATE, RS_STATE_RUNNING},    {RS_STATE, RS_STATE_IDLE},    {RS_STATE, RS_STATE_RUNNING},
        {RS_STATE, RS_STATE_IDLE}};
    EXPECT_EQ(m_sink.Reports(), expected);
    EXPECT_EQ(Starts(), 1);
    EXPECT_EQ(Steps().size(), 1u);
}

TEST_F(RenderProtocolTest, RestartWhileIdleStartsPresentsAndStepsNothing) {
    StartThread();
    m_dialog.ClearModeBits(MODE_PICTURE_HELD);
    RestartAndWait();

    EXPECT_EQ(Starts(), 1);
    EXPECT_TRUE(Steps().empty());
    EXPECT_EQ(g_restartDrawing.load(), 0);
    EXPECT_TRUE(m_dialog.HasMode(MODE_PICTURE_HELD));
    EXPECT_TRUE(ThreadIdle());
    {
        std::lock_guard guard(m_record.lock);
        EXPECT_TRUE(m_record.restartFlagSetAtStart);
        // The generator was seeded with the clock right before the start.
        SeedRandom(kStartTick);
        EXPECT_EQ(m_record.randAfterStart, NextRandom());
    }
    const auto calls = m_presenter.Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].firstRow, 0);
    EXPECT_EQ(calls[0].rowCount, kSide);
    EXPECT_EQ(calls[0].destLeft, m_dialog.m_picRect.left);
    EXPECT_EQ(calls[0].destTop, m_dialog.m_picRect.top);
    for (int i = 0; i < kSide * kSide; ++i) ASSERT_EQ(calls[0].pixels[i], Pattern(i));
}

// --- Step arguments ---------------------------------------------------------

TEST_F(RenderProtocolTest, GoAfterRestartStepsZeroThenOneWithinTheTolerance) {
    StartThread();
    g_restartDrawing = -1;
    SendGo();
    EXPECT_EQ(WaitForSteps(1), 0);
    EXPECT_EQ(Starts(), 1);
    WaitForPacingWait();
    EXPECT_EQ(CurrentWaitTick(), kStartTick + 25);

    // Four milliseconds early is too early; three is close enough.
    PublishTick(kStartTick + 21);
    EXPECT_EQ(CurrentWaitTick(), kStartTick + 25);
    EXPECT_FALSE(g_hWakeEvent.IsSet());
    PublishTick(kStartTick + 22);
    EXPECT_EQ(WaitForSteps(2), 1);
    StopRendering();
    EXPECT_EQ(Steps().size(), 2u);
}

TEST_F(RenderProtocolTest, GoAfterPauseResumesWithSingleSteps) {
    EXPECT_EQ(RunToFirstPacingWait(), 0);
    StopRendering();

    SendGo();
    EXPECT_EQ(WaitForSteps(2), 1);
    EXPECT_EQ(Starts(), 1);
}

TEST_F(RenderProtocolTest, AdvanceMultipliesTheLimitedNumberByTheUnit) {
    struct Case {
        std::int32_t (*unit)();
        std::int32_t number;
        std::int32_t expected;
    };
    const Case cases[] = {{UnitOfTwelve, 5, 60},
                          {UnitOfTwelve, 500, 2388},
                          {UnitOfOne, -3, 1},
                          {UnitOfTwelve, 0, 12}};
    StartThread();
    std::size_t steps = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        m_drawing.fastForwardUnit = c.unit;
        m_dialog.m_number = c.number;
        RestartAndWait();
        SendGo();
        EXPECT_EQ(WaitForSteps(++steps), 0);
        WaitForPacingWait();
        SendRequest(REQ_ADVANCE, true);
        EXPECT_EQ(WaitForSteps(++steps), c.expected);
        EXPECT_EQ(g_stepCount, c.expected);
        // Fast-forward lasts one step.
        TickToDueTime();
        EXPECT_EQ(WaitForSteps(++steps), 1);
        WaitForPacingWait();
        StopRendering();
    }
}

TEST_F(RenderProtocolTest, OptionsContinueWithSingleSteps) {
    RunToFirstPacingWait();
    SendRequest(REQ_OPTIONS, true);
    EXPECT_EQ(WaitForSteps(2), 1);
    // The run goes on: the thread waits for the next due time instead of idling.
    WaitForPacingWait();
    EXPECT_FALSE(ThreadIdle());
    StopRendering();
}

TEST_F(RenderProtocolTest, StopDuringAPacingWaitEndsTheRunAtOnce) {
    RunToFirstPacingWait();
    StopRendering();
    EXPECT_EQ(Steps().size(), 1u);
    EXPECT_EQ(CurrentWaitTick(), 0u);
    EXPECT_EQ(m_sink.Reports().back(), (StatusReport{RS_STATE, RS_STATE_IDLE}));
}

// --- Pacing -----------------------------------------------------------------

TEST_F(RenderProtocolTest, DueTimesFollowThePacingOfTheDrawing) {
    struct Case {
        StepPacing pacing;
        std::int32_t intervals;
        std::int32_t result;
        std::uint32_t stepTakes;     // milliseconds the clock moves during the step
        std::uint32_t expectedWait;  // 0: the next step follows without a wait
    };
    // The slow interval: 100 ms.
    const Case cases[] = {
        {StepPacing::FixedAfterStep, 8, 0, 0, kStartTick + 800},
        {StepPacing::FixedAfterStep, 8, 0, 50, kStartTick + 850},
        {StepPacing::ResultAfterStep, 1, 3, 10, kStartTick + 310},
        {StepPacing::ResultAfterStep, 1, 0, 0, 0},
        {StepPacing::FixedBeforeStep, 1, 0, 30, kStartTick + 100},
        {StepPacing::FixedBeforeStep, 1, 0, 150, 0},
    };
    g_frameInterval = 100;
    StartThread();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.expectedWait) + " " +
                     ::testing::PrintToString(c.stepTakes));
        PublishTick(kStartTick);
        m_drawing.pacing = c.pacing;
        m_drawing.intervals = c.intervals;
        {
            std::lock_guard guard(m_record.lock);
            m_record.stepArguments.clear();
            m_record.stepResult = c.result;
            m_record.millisecondsPerStep = c.stepTakes;
        }
        SendGo();
        if (c.expectedWait != 0) {
            WaitForSteps(1);
            WaitForPacingWait();
            EXPECT_EQ(CurrentWaitTick(), c.expectedWait);
            EXPECT_EQ(Steps().size(), 1u);
        } else {
            // No due time ahead: the steps follow each other without a wait.
            WaitForSteps(3);
        }
        StopRendering();
    }
}

// --- The blinking pixel -----------------------------------------------------

TEST_F(RenderProtocolTest, BlinkRunsAlongTheBottomRowAndWraps) {
    StartThread();
    RestartAndWait();
    const std::size_t presentsBefore = m_presenter.Count();
    SendGo();
    const int steps = kSide + 3;
    for (int i = 1; i < steps; ++i) {
        WaitForSteps(static_cast<std::size_t>(i));
        TickToDueTime();
    }
    WaitForSteps(static_cast<std::size_t>(steps));
    WaitForPacingWait();
    StopRendering();

    const auto calls = m_presenter.Calls();
    ASSERT_EQ(calls.size(), presentsBefore + steps);
    for (int step = 0; step < steps; ++step) {
        const auto& shown = calls[presentsBefore + step].pixels;
        const int expectedColumn = step % kSide;
        for (int i = 0; i < kSide * kSide; ++i) {
            const std::uint32_t expected =
                i == expectedColumn ? (~Pattern(i) & 0xFFFFFF) : Pattern(i);
            ASSERT_EQ(shown[i], expected) << "step " << step << " pixel " << i;
        }
    }
    {
        std::lock_guard guard(m_record.lock);
        EXPECT_TRUE(m_record.pictureIntact);
    }
    for (int i = 0; i < kSide * kSide; ++i) ASSERT_EQ(g_pixels[i], Pattern(i));
}

TEST_F(RenderProtocolTest, EmptyDrawingShowsTheBackgroundWithTheBlink) {
    const ParquetDrawing empty{};
    SetParquetDrawingForTesting(0, &empty);
    StartThread();
    RestartAndWait();
    for (int i = 0; i < kSide * kSide; ++i) ASSERT_EQ(g_pixels[i], ButtonFacePixel());
    SendGo();
    WaitForPacingWait();
    StopRendering();
    const auto calls = m_presenter.Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].pixels[0], ~ButtonFacePixel() & 0xFFFFFF);
    EXPECT_EQ(calls[1].pixels[1], ButtonFacePixel());
    EXPECT_EQ(g_pixels[0], ButtonFacePixel());
}

// --- The set view -----------------------------------------------------------

TEST_F(RenderProtocolTest, SetViewRestartFillsTheBackgroundOfTheDrawing) {
    const std::uint32_t backgrounds[6] = {0xFFFFF0, 0xDFFFF0, 0xBFFFF0,
                                          0x2F0F00, 0x1F1F00, 0x2F2F00};
    StartThread();
    for (std::uint32_t index = 0; index < 6; ++index) {
        m_dialog.m_mode = index | KindOfDrawing(index);
        RestartAndWait();
        for (int i = 0; i < kSide * kSide; ++i) ASSERT_EQ(g_pixels[i], backgrounds[index]) << index;
    }
}

TEST_F(RenderProtocolTest, SetRunHoldsEachFrameAndAdvancesOnRequest) {
    m_dialog.m_mode = 0;
    m_dialog.m_value = 1.0;
    m_dialog.m_number = 1;
    StartThread();
    SendGo();
    ASSERT_GE(m_sink.WaitFor({RS_NUMBER, 0}), 0);
    WaitForPacingWait();
    EXPECT_EQ(CurrentWaitTick(), kStartTick + 20 * 25);
    EXPECT_EQ(m_dialog.m_value.load(), 1.0);
    EXPECT_EQ(m_presenter.Count(), 1u);

    // The hold ends 3 ms early at most; then frame 1 has the exponent 2.
    PublishTick(kStartTick + 20 * 25 - 3);
    ASSERT_GE(m_sink.WaitFor({RS_NUMBER, 1}), 0);
    WaitForPacingWait();
    EXPECT_EQ(m_dialog.m_value.load(), 2.0);

    // Skipping ahead ends the hold at once.
    SendRequest(REQ_ADVANCE, true);
    ASSERT_GE(m_sink.WaitFor({RS_NUMBER, 2}), 0);
    WaitForPacingWait();
    EXPECT_EQ(m_dialog.m_value.load(), 3.0);
    StopRendering();

    // A new run starts from the exponent shown last.
    const std::size_t from = m_sink.Count();
    SendGo();
    ASSERT_GE(m_sink.WaitFor({RS_NUMBER, 0}, from), 0);
    WaitForPacingWait();
    EXPECT_EQ(m_dialog.m_value.load(), 3.0);
    StopRendering();
}

TEST_F(RenderProtocolTest, TracksRedrawTheFrameOnOptionsAndSkipOnAdvance) {
    m_dialog.m_mode = 4 | KindOfDrawing(4);
    m_dialog.m_value = 2.0;
    m_dialog.m_number = 1;
    StartThread();
    SendGo();
    ASSERT_GE(m_sink.WaitFor({RS_CAPTION, 0}), 0);
    WaitForPacingWait();

    std::size_t from = m_sink.Count();
    SendRequest(REQ_OPTIONS, true);
    const int number = m_sink.WaitFor({RS_NUMBER, 0}, from);
    ASSERT_GE(number, 0);
    ASSERT_GE(m_sink.WaitFor({RS_CAPTION, 0}, static_cast<std::size_t>(number)), 0);
    WaitForPacingWait();

    from = m_sink.Count();
    SendRequest(REQ_ADVANCE, true);
    const int advanced = m_sink.WaitFor({RS_NUMBER, 0}, from);
    ASSERT_GE(advanced, 0);
    ASSERT_GE(m_sink.WaitFor({RS_CAPTION, 1}, static_cast<std::size_t>(advanced)), 0);
    WaitForPacingWait();
    StopRendering();
}

// A run that ends by itself leaves an idle signal nobody waited for. The next
// stop must still wait until the next run has really ended.
TEST_F(RenderProtocolTest, StopWaitsForTheRunEvenAfterARunEndedByItself) {
    m_dialog.m_mode = 0;
    StartThread();
    SendGo();
    ASSERT_GE(m_sink.WaitFor({RS_NUMBER, 0}), 0);
    WaitForPacingWait();
    // A pending restart ends the run between frames.
    g_restartDrawing = -1;
    TickToDueTime();
    ASSERT_TRUE(WaitUntil([this] { return ThreadIdle(); }));
    EXPECT_TRUE(g_hIdleEvent.IsSet());

    const std::size_t from = m_sink.Count();
    SendGo();
    StopRendering();
    EXPECT_TRUE(ThreadIdle());
    const auto reports = m_sink.Reports();
    ASSERT_GT(reports.size(), from);
    EXPECT_EQ(reports.back(), (StatusReport{RS_STATE, RS_STATE_IDLE}));
}

// --- The acknowledgement ----------------------------------------------------

// Notes, for every running report, how many wakes had been acknowledged when it
// was posted. Each wake posts one running report and is then acknowledged once,
// so the k-th report (from 0) must find exactly k acknowledgements.
class AckCheckingSink : public render_test::RecordingSink {
public:
    void PostRenderStatus(std::uint32_t code, std::int32_t param) override {
        if (code == RS_STATE && param == RS_STATE_RUNNING) {
            std::lock_guard guard(g_renderLock);
            m_acksAtRunningReport.push_back(g_renderAckCount);
        }
        RecordingSink::PostRenderStatus(code, param);
    }
    // Written by the render thread; read by the test while the thread is idle.
    std::vector<std::uint32_t> m_acksAtRunningReport;
};

TEST_F(RenderProtocolTest, GoIsAcknowledgedOnlyAfterTheRunningReport) {
    AckCheckingSink sink;
    m_dialog.m_statusSink = &sink;
    StartThread();
    RestartAndWait();
    SendGo();
    // SendGo has returned: the running report of its wake is already posted.
    const std::vector<StatusReport> reports = sink.Reports();
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back(), (StatusReport{RS_STATE, RS_STATE_RUNNING}));
    EXPECT_EQ(std::count(reports.begin(), reports.end(), StatusReport{RS_STATE, RS_STATE_RUNNING}),
              2);
    StopRendering();
    const std::vector<std::uint32_t> expected = {0, 1};
    EXPECT_EQ(sink.m_acksAtRunningReport, expected);
    m_thread.Exit();
}

// An idle report tells the end of the run only when it was posted after the go.
TEST_F(RenderProtocolTest, OnlyAnIdlePointAfterTheGoEndsTheRun) {
    StartThread();
    RestartAndWait();
    SendGo();
    EXPECT_FALSE(RunEndedSinceGo());
    WaitForPacingWait();
    EXPECT_FALSE(RunEndedSinceGo());
    StopRendering();
    EXPECT_TRUE(RunEndedSinceGo());
}

// --- Ending the thread ------------------------------------------------------

TEST_F(RenderProtocolTest, ExitJoinsAnIdleThread) {
    StartThread();
    m_thread.Exit();
    EXPECT_FALSE(m_thread.IsStarted());
    EXPECT_EQ(Starts(), 0);
}

TEST_F(RenderProtocolTest, ExitEndsARunAndJoins) {
    RunToFirstPacingWait();
    m_thread.Exit();
    EXPECT_FALSE(m_thread.IsStarted());
    EXPECT_EQ(Steps().size(), 1u);
    EXPECT_EQ(m_sink.Reports().back(), (StatusReport{RS_STATE, RS_STATE_IDLE}));
}

// exit() while the thread waits (at its idle point, in a pacing wait, or
// computing) must end the process: the thread is ended before the events it
// waits on are destroyed. The alarm turns a hang into a failure. (Death tests
// fork the process; the browser build has no fork and no death tests.)
#ifdef GTEST_HAS_DEATH_TEST
using RenderExitDeathTest = RenderProtocolTest;

TEST_F(RenderExitDeathTest, ExitEndsTheProcessWhateverTheThreadDoes) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    constexpr unsigned kHangAlarmSeconds = 10;
    EXPECT_EXIT(
        {
            alarm(kHangAlarmSeconds);
            StartThread();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(
        {
            alarm(kHangAlarmSeconds);
            RunToFirstPacingWait();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    m_dialog.m_mode = 0;
    EXPECT_EXIT(
        {
            alarm(kHangAlarmSeconds);
            StartThread();
            SendGo();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}
#endif  // GTEST_HAS_DEATH_TEST

TEST(RenderThreadStartTest, RefusedThreadIsReportedAndNothingRuns) {
    DialogState dialog;
    ResetRenderLink();
    SetThreadCreationGate([] { return false; });
    RenderThread thread;
    EXPECT_FALSE(thread.Start(dialog));
    SetThreadCreationGate(nullptr);
    EXPECT_FALSE(thread.IsStarted());
    thread.Exit();
}

TEST(AdvanceStepsTest, LimitsTheNumberTo1Through199) {
    EXPECT_EQ(AdvanceSteps(5, 12), 60);
    EXPECT_EQ(AdvanceSteps(199, 12), 2388);
    EXPECT_EQ(AdvanceSteps(200, 12), 2388);
    EXPECT_EQ(AdvanceSteps(-3, 1), 1);
    EXPECT_EQ(AdvanceSteps(0, 10), 10);
}

}  // namespace
}  // namespace kelvo
