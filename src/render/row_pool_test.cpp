// The row pool: plain frames, and tracks frames whose orbits several threads
// compute, equal the frames of the render thread alone; a request in the
// middle of a frame leaves no helper working; the real render thread ends its
// helpers on every way out, and a refused helper leaves the frames on one
// core.

#include "render/row_pool.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/mode.h"
#include "core/render_link.h"
#include "platform/worker_thread.h"
#include "render/orbit_tracks.h"
#include "render/pacing.h"
#include "render/render_test_support.h"
#include "render/set_renderer.h"
#include "render/window_side.h"

namespace kelvo {
namespace {

using render_test::StatusReport;

// A value no colouring produces (its top byte is set).
constexpr std::uint32_t kMarker = 0xAB000000u;

class RowPoolTest : public render_test::RenderFixture {
protected:
    // A `side` x `side` picture whose frames the test thread draws, with no
    // request pending.
    void SetUpFrames(int side) {
        SetUpPicture(side);
        g_request = 0;
    }
    void TearDown() override {
        SetThreadCreationGate(nullptr);
        SetRowWorkers(kRowWorkersAutomatic);
        EndRowHelpers();
    }
    void Select(std::uint32_t drawing, double exponent) {
        m_dialog.m_mode = drawing;
        m_dialog.m_value = exponent;
        m_dialog.m_number = 1;
    }
    std::uint32_t DrawFrame() {
        return DrawSetFrame(m_dialog, 0, m_dialog.m_value.load(), FramePacing::Unpaced);
    }
    // Draws a frame while another thread sends `request` `delayMs` after the
    // frame begins; returns the request that ended the frame (0: none).
    std::uint32_t DrawFrameWithRequestAfter(std::uint32_t request, int delayMs) {
        std::thread sender([request, delayMs] {
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
            SendRequest(request, true);
        });
        const std::uint32_t taken = DrawFrame();
        sender.join();
        return taken;
    }
    std::vector<std::uint32_t> Picture() {
        const int area = m_dialog.m_width * m_dialog.m_height;
        return {g_pixels, g_pixels + area};
    }
    void FillPicture(std::uint32_t value) {
        std::fill_n(g_pixels, m_dialog.m_width * m_dialog.m_height, value);
    }
    // The frame drawn by `workers` threads over a picture filled with the marker.
    std::vector<std::uint32_t> FrameWith(int workers) {
        SetRowWorkers(workers);
        FillPicture(kMarker);
        const std::size_t presentedBefore = m_presenter.Count();
        EXPECT_EQ(DrawFrame(), 0u);
        EXPECT_EQ(m_presenter.Count(), presentedBefore + 1);
        return Picture();
    }
};

// --- The same pixels on one core and on several ------------------------------

struct PoolFrameCase {
    int side;
    std::uint32_t drawing;
    double exponent;
};

std::string PoolFrameCaseName(const PoolFrameCase& frame) {
    return "side " + std::to_string(frame.side) + ", drawing " + std::to_string(frame.drawing) +
           ", exponent " + std::to_string(frame.exponent);
}

TEST_F(RowPoolTest, SeveralWorkersDrawTheFramesOfOne) {
    std::vector<PoolFrameCase> cases;
    for (const int side : {134, 205}) {
        for (const std::uint32_t drawing : {0u, 1u, 2u}) {
            for (const double exponent : {2.0, 3.0, -2.0, 7.0, 2.5, 1.37, -0.5, 0.0}) {
                cases.push_back({side, drawing, exponent});
            }
        }
    }
    // The largest picture, with the real and an integer exponent.
    cases.push_back({MAX_PICTURE, 2, 2.5});
    cases.push_back({MAX_PICTURE, 1, 3.0});
    SetUpFrames(134);
    for (const PoolFrameCase& frame : cases) {
        SCOPED_TRACE(PoolFrameCaseName(frame));
        m_dialog.ResizePicture(frame.side, frame.side);
        ASSERT_EQ(m_dialog.m_width, frame.side);
        Select(frame.drawing, frame.exponent);
        const std::vector<std::uint32_t> oneCore = FrameWith(1);
        ASSERT_EQ(std::count(oneCore.begin(), oneCore.end(), kMarker), 0);
        ASSERT_EQ(FrameWith(2), oneCore);
        ASSERT_EQ(FrameWith(kMaxRowWorkers), oneCore);
    }
    EXPECT_EQ(RowHelperCount(), kMaxRowWorkers - 1);
}

TEST_F(RowPoolTest, EveryRowIsComputedOnceAndAHelperTakesPart) {
    SetUpFrames(134);
    SetRowWorkers(2);
    SetFrame frame;
    frame.rows = 200;
    static std::mutex lock;
    static std::vector<int> timesComputed;
    static std::set<std::thread::id> threads;
    timesComputed.assign(frame.rows, 0);
    threads.clear();
    // Whoever computes row 0 waits there until a second thread has computed a
    // row: the owner and a helper must both take part.
    const RowFunction recordRow = [](const SetFrame&, std::int32_t row) {
        {
            std::lock_guard guard(lock);
            ++timesComputed[row];
            threads.insert(std::this_thread::get_id());
        }
        if (row == 0) {
            EXPECT_TRUE(render_test::WaitUntil([] {
                std::lock_guard guard(lock);
                return threads.size() > 1;
            }));
        }
    };
    BeginRows(frame, recordRow);
    for (std::int32_t row = ClaimRow(); row < frame.rows; row = ClaimRow()) recordRow(frame, row);
    FinishRows();
    std::lock_guard guard(lock);
    EXPECT_EQ(threads.size(), 2u);
    EXPECT_EQ(std::count(timesComputed.begin(), timesComputed.end(), 1), frame.rows);
}

// --- A request in the middle of a frame --------------------------------------

TEST_F(RowPoolTest, ARequestMidFrameShowsNothingAndLeavesNoHelperWriting) {
    SetUpFrames(MAX_PICTURE);
    SetRowWorkers(2);
    Select(2, 2.5);
    for (const std::uint32_t request : {REQ_ADVANCE, REQ_STOP, REQ_RESTART}) {
        SCOPED_TRACE(request);
        // The request is sent a little after the frame begins; should the frame
        // end first (a very slow sender), the attempt is made again sooner.
        bool midFrame = false;
        for (int delayMs = 20; delayMs >= 0 && !midFrame; delayMs -= 5) {
            FillPicture(kMarker);
            const std::size_t presentedBefore = m_presenter.Count();
            const std::size_t reportsBefore = m_sink.Count();
            const std::uint32_t taken = DrawFrameWithRequestAfter(request, delayMs);
            if (m_presenter.Count() != presentedBefore) {
                (void)TakeRequest();
                continue;
            }
            midFrame = true;
            EXPECT_EQ(taken, request);
            EXPECT_EQ(g_request.load(), 0u);
            EXPECT_EQ(m_sink.Count(), reportsBefore);
            // The frame was left unfinished, and the picture is the window's
            // again: nothing may write it any more.
            const std::vector<std::uint32_t> left = Picture();
            EXPECT_GT(std::count(left.begin(), left.end(), kMarker), 0);
            FillPicture(kMarker);
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            const std::vector<std::uint32_t> after = Picture();
            EXPECT_EQ(std::count(after.begin(), after.end(), kMarker),
                      static_cast<std::ptrdiff_t>(after.size()));
        }
        EXPECT_TRUE(midFrame) << "every frame ended before its request came";
    }
}

// --- Tracks frames ------------------------------------------------------------

class TracksPoolTest : public RowPoolTest {
protected:
    void SelectTracks(std::uint32_t drawing, double exponent, std::uint32_t options) {
        m_dialog.m_mode = drawing | KindOfDrawing(drawing) | options;
        m_dialog.m_value = exponent;
        m_dialog.m_number = 4;
    }
    // Every presentation of `frames` frames of a run from the restart
    // background, with the orbits computed by `workers` threads, and the
    // picture left at the end.
    std::vector<std::uint64_t> RunWith(int workers, std::uint32_t drawing, int frames) {
        SetRowWorkers(workers);
        FillPicture(SetBackgroundColor(static_cast<std::int32_t>(drawing)));
        return PresentedFrames(frames);
    }
};

// The helpers compute orbits only; the plotting keeps its order, so every row
// shown is the row the render thread alone shows, for each drawing, option
// and kind of exponent (real exponents are where the helpers take part).
TEST_F(TracksPoolTest, SeveralWorkersDrawTheTracksFramesOfOne) {
    struct Case {
        int side;
        std::uint32_t drawing;
        std::uint32_t options;
        double exponent;
    };
    std::vector<Case> cases;
    for (const std::uint32_t drawing : {3u, 4u, 5u}) {
        for (const std::uint32_t options : {0u, MODE_OPTIONS, MODE_OPT_RADIO | MODE_OPT_B}) {
            cases.push_back({64, drawing, options, 2.5});
        }
        for (const double exponent : {1.37, 2.0, -0.5}) cases.push_back({64, drawing, 0, exponent});
    }
    cases.push_back({205, 5, 0, 2.5});
    SetUpFrames(64);
    EndRowHelpers();
    for (const Case& c : cases) {
        SCOPED_TRACE("side " + std::to_string(c.side) + ", drawing " + std::to_string(c.drawing) +
                     ", options " + std::to_string(c.options) + ", exponent " +
                     std::to_string(c.exponent));
        m_dialog.ResizePicture(c.side, c.side);
        SelectTracks(c.drawing, c.exponent, c.options);
        const std::vector<std::uint64_t> oneCore = RunWith(1, c.drawing, 2);
        ASSERT_GT(oneCore.size(), 2u);
        ASSERT_EQ(RunWith(2, c.drawing, 2), oneCore);
        ASSERT_EQ(RunWith(kMaxRowWorkers, c.drawing, 2), oneCore);
    }
    // Only helpers that tracks frames asked for exist.
    EXPECT_EQ(RowHelperCount(), kMaxRowWorkers - 1);
}

// A request in the middle of a tracks frame ends it within the row: the frame
// is not finished, and the next frame is drawn as on one core, so no helper
// was left working on the old row's orbits.
TEST_F(TracksPoolTest, ARequestMidTracksFrameEndsItAndLeavesNoHelperWorking) {
    SetUpFrames(MAX_PICTURE);
    for (const std::uint32_t request : {REQ_ADVANCE, REQ_STOP}) {
        SCOPED_TRACE(request);
        bool midFrame = false;
        for (int delayMs = 200; delayMs >= 0 && !midFrame; delayMs -= 50) {
            SetRowWorkers(2);
            m_dialog.ResizePicture(MAX_PICTURE, MAX_PICTURE);
            SelectTracks(4, 2.5, 0);
            FillPicture(SetBackgroundColor(4));
            render_test::FingerprintPresenter presenter;
            m_dialog.m_presenter = &presenter;
            const std::size_t reportsBefore = m_sink.Count();
            const std::uint32_t taken = DrawFrameWithRequestAfter(request, delayMs);
            m_dialog.m_presenter = &m_presenter;
            const bool finished = m_sink.Count() > reportsBefore + 1;  // RS_CAPTION, RS_NUMBER
            if (finished || presenter.WholePictures() == 0) {
                // Ended before the request, or before its main pass: again.
                (void)TakeRequest();
                continue;
            }
            midFrame = true;
            EXPECT_EQ(taken, request);
            EXPECT_EQ(g_request.load(), 0u);
            // The next frame, at once, with a picture of another size.
            m_dialog.ResizePicture(134, 134);
            SelectTracks(5, 2.5, 0);
            const std::vector<std::uint64_t> pool = RunWith(2, 5, 1);
            const std::vector<std::uint64_t> oneCore = RunWith(1, 5, 1);
            EXPECT_EQ(pool, oneCore);
        }
        EXPECT_TRUE(midFrame) << "every frame ended before its request came";
    }
}

// --- Refused helpers ---------------------------------------------------------

TEST_F(RowPoolTest, RefusedHelpersLeaveTheFramesOnOneCore) {
    SetUpFrames(205);
    Select(2, 1.37);
    const std::vector<std::uint32_t> oneCore = FrameWith(1);
    EndRowHelpers();
    SetThreadCreationGate([] { return false; });
    EXPECT_EQ(FrameWith(2), oneCore);
    EXPECT_EQ(RowHelperCount(), 0);
    // Ended helpers are tried again: the refusal is not kept for good.
    SetThreadCreationGate(nullptr);
    EndRowHelpers();
    EXPECT_EQ(FrameWith(2), oneCore);
    EXPECT_EQ(RowHelperCount(), 1);
}

// --- The real render thread --------------------------------------------------

class RenderThreadPoolTest : public RowPoolTest {
protected:
    void SetUp() override {
        SetUpPicture(MAX_PICTURE);
        Select(2, 2.5);
        PublishTick(1000);
        SetRowWorkers(2);
    }
    void TearDown() override {
        m_thread.Exit();
        RowPoolTest::TearDown();
    }
    RenderThread m_thread;
};

// Runs `scenario` on a thread of its own; a hang fails the test by ending the
// process instead of blocking the suite.
template <typename Scenario>
void WithHangGuard(Scenario scenario) {
    std::packaged_task<void()> task(scenario);
    std::future<void> done = task.get_future();
    std::thread runner(std::move(task));
    if (done.wait_for(render_test::kHangGuard) != std::future_status::ready) {
        std::fputs("the render thread or its helpers hang\n", stderr);
        std::abort();
    }
    runner.join();
}

TEST_F(RenderThreadPoolTest, GoStopAndExitWithAFrameInFlightEndTheHelpers) {
    WithHangGuard([this] {
        for (int round = 0; round < 4; ++round) {
            ASSERT_TRUE(m_thread.Start(m_dialog));
            WaitForRenderIdle();
            SendGo();
            StopRendering();
            SendGo();
            StopRendering();
            // The first frame of a run at 612 is still being computed now.
            SendGo();
            m_thread.Exit();
            EXPECT_FALSE(m_thread.IsStarted());
            EXPECT_EQ(RowHelperCount(), 0);
        }
    });
    EXPECT_EQ(m_sink.Reports().back(), (StatusReport{RS_STATE, RS_STATE_IDLE}));
}

TEST_F(RenderThreadPoolTest, AFinishedFrameIsShownOnceAndReported) {
    WithHangGuard([this] {
        ASSERT_TRUE(m_thread.Start(m_dialog));
        WaitForRenderIdle();
        const std::size_t reportsBefore = m_sink.Count();
        SendGo();
        // After the frame the thread holds it until its due time.
        EXPECT_GE(m_sink.WaitFor({RS_NUMBER, 0}, reportsBefore), 0);
        EXPECT_TRUE(render_test::WaitUntil([] { return render_test::CurrentWaitTick() != 0; }));
        EXPECT_EQ(m_presenter.Count(), 1u);
        StopRendering();
        m_thread.Exit();
    });
    ASSERT_EQ(m_presenter.Count(), 1u);
    g_request = 0;
    // The shown frame is the frame of the test thread alone.
    const std::vector<std::uint32_t> shown = m_presenter.Calls().front().pixels;
    EXPECT_EQ(shown, FrameWith(1));
}

// A death test forks the process; the browser build has no fork and no death tests.
#ifdef GTEST_HAS_DEATH_TEST
using RenderThreadPoolDeathTest = RenderThreadPoolTest;

TEST_F(RenderThreadPoolDeathTest, ExitDuringAFrameEndsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    constexpr unsigned kHangAlarmSeconds = 10;
    EXPECT_EXIT(
        {
            alarm(kHangAlarmSeconds);
            if (!m_thread.Start(m_dialog)) std::_Exit(1);
            WaitForRenderIdle();
            SendGo();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}
#endif  // GTEST_HAS_DEATH_TEST

}  // namespace
}  // namespace kelvo
