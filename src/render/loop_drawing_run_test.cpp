// Parquet drawing 3 (growing loops) taken from the parquet drawing table and
// run by the render thread: the restart paints the background and sets the
// fast-forward unit, a change of the colour option reaches the next step
// through the options request, and a skip switches the instant rule.

#include <gtest/gtest.h>

#include <algorithm>

#include "core/mode.h"
#include "core/render_link.h"
#include "render/render_test_support.h"
#include "render/render_thread.h"
#include "render/window_side.h"
#include "parquet/loop_parquet.h"
#include "tracks/track_memory.h"
#include "tracks/track_network.h"

namespace kelvo {
namespace {

using render_test::CurrentWaitTick;
using render_test::WaitUntil;

constexpr int kLoopDrawing = 3;

class LoopDrawingRunTest : public render_test::RenderFixture {
protected:
    void SetUp() override {
        ASSERT_EQ(SetUpTrackWorkMemory(), 0);
        SetUpPicture(kStartPicture);
        m_dialog.m_mode = MODE_PARQUET | kLoopDrawing | KindOfDrawing(kLoopDrawing);
        m_dialog.m_number = 1;
        PublishTick(1000);
        m_thread.Start(m_dialog);
        WaitForRenderIdle();
    }
    void TearDown() override { m_thread.Exit(); }

    // The thread has made a step and waits for the next due time.
    static void WaitForPacingWait() {
        ASSERT_TRUE(WaitUntil([] { return CurrentWaitTick() != 0; }));
    }
    int PixelsHolding(Cell colour) const {
        const int area = m_dialog.m_width * m_dialog.m_width;
        return static_cast<int>(std::count(g_pixels, g_pixels + area, colour));
    }

    RenderThread m_thread;
};

TEST_F(LoopDrawingRunTest, RunsWithItsUnitOptionsAndSkip) {
    constexpr Cell kDarkRed = 0x3F0000;
    constexpr Cell kPaleYellow = 0xFFFFE0;
    const int area = kStartPicture * kStartPicture;

    RestartAndWait();
    EXPECT_EQ(g_fastForwardUnit, 10);
    EXPECT_EQ(PixelsHolding(kPaleYellow), area);

    // The first step seeds the loop and shows one mover in the edit box.
    SendGo();
    WaitForPacingWait();
    EXPECT_GE(m_sink.WaitFor({RS_NUMBER, 1}), 0);

    // "Alternate colors" while running: the next step repaints the picture.
    m_dialog.SetModeBits(MODE_OPT_RADIO);
    SendRequest(REQ_OPTIONS, true);
    WaitForPacingWait();
    StopRendering();
    EXPECT_EQ(CurrentLoopParquet().options, MODE_OPT_RADIO);
    EXPECT_EQ(CurrentLoopParquet().backgroundColour, kDarkRed);
    // Only the growing seed shows in the new track colour.
    EXPECT_GT(PixelsHolding(kDarkRed), area / 2);
    EXPECT_LT(PixelsHolding(kPaleYellow), area / 10);
    EXPECT_EQ(CurrentLoopParquet().rules & RULE_INSTANT, 0u);

    // A skip makes one step with a larger argument: the instant rule switches.
    SendGo();
    WaitForPacingWait();
    SendRequest(REQ_ADVANCE, true);
    WaitForPacingWait();
    StopRendering();
    EXPECT_EQ(g_stepIndex, 4);
    EXPECT_NE(CurrentLoopParquet().rules & RULE_INSTANT, 0u);
}

}  // namespace
}  // namespace kelvo
