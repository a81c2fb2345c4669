// Parquet drawings 4 (dashed tracks) and 5 (soft tracks) taken from the
// parquet drawing table and run by the render thread: the restart sets the
// fast-forward unit, each step is due two frame intervals after it began, a
// change of the options reaches the next step through the options request,
// and a skip makes one step that switches the instant rule.

#include <gtest/gtest.h>

#include "core/mode.h"
#include "core/render_link.h"
#include "render/render_test_support.h"
#include "render/render_thread.h"
#include "render/window_side.h"
#include "parquet/dash_parquet.h"
#include "parquet/soft_parquet.h"
#include "tracks/track_memory.h"
#include "tracks/track_network.h"

namespace kelvo {
namespace {

using render_test::CurrentWaitTick;
using render_test::WaitUntil;

constexpr std::uint32_t kTrackRunStartTick = 1000;

// What the test reads of each drawing's state.
struct TrackDrawingCase {
    int index;
    const std::uint32_t* options;
    const std::uint32_t* rules;
};

class TrackDrawingRunTest : public render_test::RenderFixture,
                            public ::testing::WithParamInterface<TrackDrawingCase> {
protected:
    void SetUp() override {
        ASSERT_EQ(SetUpTrackWorkMemory(), 0);
        SetUpPicture(kStartPicture);
        const int index = GetParam().index;
        m_dialog.m_mode = MODE_PARQUET | static_cast<std::uint32_t>(index) |
                          KindOfDrawing(static_cast<std::uint32_t>(index));
        m_dialog.m_number = 5;
        PublishTick(kTrackRunStartTick);
        m_thread.Start(m_dialog);
        WaitForRenderIdle();
    }
    void TearDown() override { m_thread.Exit(); }

    static void WaitForPacingWait() {
        ASSERT_TRUE(WaitUntil([] { return CurrentWaitTick() != 0; }));
    }

    RenderThread m_thread;
};

TEST_P(TrackDrawingRunTest, RunsWithItsPacingUnitOptionsAndSkip) {
    const TrackDrawingCase& drawing = GetParam();
    RestartAndWait();
    EXPECT_EQ(g_fastForwardUnit, 10);

    // The first step seeds and shows one mover; the next is due two frame
    // intervals after the step began (the clock stands still meanwhile).
    SendGo();
    WaitForPacingWait();
    EXPECT_GE(m_sink.WaitFor({RS_NUMBER, 1}), 0);
    EXPECT_EQ(CurrentWaitTick(), kTrackRunStartTick + 2 * 25);

    // Options while running: the next step takes them.
    m_dialog.SetModeBits(MODE_OPT_RADIO | MODE_OPT_A);
    SendRequest(REQ_OPTIONS, true);
    WaitForPacingWait();
    StopRendering();
    EXPECT_EQ(*drawing.options, MODE_OPT_RADIO | MODE_OPT_A);
    EXPECT_EQ(*drawing.rules, RULE_NO_STRAIGHT | RULE_ONE_WIDE);
    EXPECT_EQ(g_stepIndex, 2);

    // A skip makes one step with a larger argument: the instant rule switches.
    SendGo();
    WaitForPacingWait();
    SendRequest(REQ_ADVANCE, true);
    WaitForPacingWait();
    StopRendering();
    EXPECT_EQ(g_stepIndex, 4);
    EXPECT_NE(*drawing.rules & RULE_INSTANT, 0u);
}

INSTANTIATE_TEST_SUITE_P(DashedAndSoft, TrackDrawingRunTest,
                         ::testing::Values(TrackDrawingCase{4, &g_dashOptions, &g_dashRules},
                                           TrackDrawingCase{5, &g_softOptions, &g_softRules}),
                         [](const ::testing::TestParamInfo<TrackDrawingCase>& drawing) {
                             return drawing.param.index == 4 ? "Dashed" : "Soft";
                         });

}  // namespace
}  // namespace kelvo
