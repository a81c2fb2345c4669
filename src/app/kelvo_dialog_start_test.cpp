// Widget tests of the main dialog with the real render thread behind it: start-up, its failures
// and the clock it starts.

#include <gtest/gtest.h>

#include <QPixmap>
#include <QPushButton>
#include <QStringList>

#include "app/dialog_test_fixture.h"
#include "core/mode.h"
#include "core/render_link.h"
#include "kelvo_resources.h"
#include "platform/page_allocation.h"
#include "platform/worker_thread.h"

namespace kelvo {
namespace {

// Checks the dialog's start-up through OnInitDialog with the real render thread, and its two
// refusals. The successful cases look at the controls, icons and mode that OnInitDialog leaves,
// then at the state after the first status report, the caption after Start, and the clock tick
// published by the dialog's timer. A refused page allocation or a refused thread creation must
// each end start-up with exactly one error box, a result of -1, and neither a thread nor a timer.
// Assertions before HandleReports see what OnInitDialog set, and assertions after it see what the
// first report changed.
TEST_F(DialogTest, ControlsWhenStartUpReturnsAndAfterTheFirstReport) {
    ASSERT_TRUE(dialog->OnInitDialog());
    for (const QIcon* icon : {&dialog->m_hIconDemo, &dialog->m_hIconReset, &dialog->m_hIconGo,
                              &dialog->m_hIconStop, &dialog->m_hIconSkip, &dialog->m_hIcon}) {
        EXPECT_FALSE(icon->isNull());
    }
    // Before any report, Go is disabled while the stop button is enabled and carries the
    // demonstration icon.
    EXPECT_FALSE(Button(ID_GO)->isEnabled());
    EXPECT_TRUE(Shows(ID_GO, dialog->m_hIconGo));
    EXPECT_TRUE(Button(ID_STOP)->isEnabled());
    EXPECT_TRUE(Shows(ID_STOP, dialog->m_hIconDemo));
    EXPECT_TRUE(Shows(ID_RESET, dialog->m_hIconReset));
    EXPECT_TRUE(Shows(ID_NEXT_DRAWING, dialog->m_setIcons[0]));
    EXPECT_EQ(NumberText(), "1");
    // Comparing images compares pixels, so the clock must show exactly the picture of resource 139
    // after start-up.
    EXPECT_EQ(Clock()->pixmap().toImage(), QPixmap(BitmapResource(139)).toImage());
    // Among these four fields, only the ready and picture-held bits may be set: the parquet bit
    // and every index bit must be clear.
    EXPECT_EQ(Mode() & (MODE_READY | MODE_PICTURE_HELD | MODE_PARQUET | MODE_INDEX),
              MODE_READY | MODE_PICTURE_HELD);
    EXPECT_TRUE(dialog->RenderThreadStarted());
    EXPECT_TRUE(dialog->TimerActive());

    // This delivers the thread's first queued report, which enables Go and leaves nothing running
    // while the intro is still pending.
    HandleReports();
    EXPECT_TRUE(Button(ID_GO)->isEnabled());
    EXPECT_EQ(dialog->m_running, 0);
    EXPECT_EQ(dialog->m_introPending, 1);
}

TEST_F(DialogTest, CaptionAfterStartUpShowsTheExponent) {
    Start();
    EXPECT_EQ(dialog->windowTitle(), "Kelvo 1.0");
}

TEST_F(DialogTest, TimerPublishesTheClocksTick) {
    // A hand-set clock starting at 1000 lets the test choose the tick that the dialog's timer
    // reads.
    ManualTickClock clock(1000);
    dialog->SetTickClock(&clock);
    Start();
    clock.Set(123456);
    // WaitFor runs the event loop so the timer can fire, and g_nowTick can only reach 123456
    // through the clock set above.
    EXPECT_TRUE(WaitFor([] { return g_nowTick.load() == 123456u; }));
}

TEST_F(DialogTest, RefusedMemoryEndsStartUpWithOneMessage) {
    // Every page allocation is refused, so OnInitDialog fails before a thread or a timer exists.
    SetPageAllocationGate([](std::size_t) { return false; });
    EXPECT_FALSE(dialog->OnInitDialog());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].flags, ABOUT_MODE_ERROR);
    EXPECT_EQ(boxes[0].messageLines, QStringList{"-->>>         Error: no memory"});
    EXPECT_FALSE(boxes[0].icon.isNull());
    EXPECT_TRUE(boxes[0].fileName.isEmpty());
    EXPECT_EQ(dialog->result(), -1);
    EXPECT_FALSE(dialog->RenderThreadStarted());
    EXPECT_FALSE(dialog->TimerActive());
    // g_bmi stays null after the refused allocation.
    EXPECT_EQ(g_bmi, nullptr);
}

TEST_F(DialogTest, RefusedRenderThreadEndsStartUpWithOneMessage) {
    SetThreadCreationGate([] { return false; });
    EXPECT_FALSE(dialog->OnInitDialog());
    // The gate is cleared before any ASSERT can leave the test early, so later tests create
    // threads normally.
    SetThreadCreationGate(nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].flags, ABOUT_MODE_ERROR);
    EXPECT_EQ(boxes[0].messageLines, QStringList{"-->>>         Error: no memory"});
    EXPECT_EQ(dialog->result(), -1);
    EXPECT_FALSE(dialog->RenderThreadStarted());
    EXPECT_FALSE(dialog->TimerActive());
}

}  // namespace
}  // namespace kelvo
