// Widget tests of the demonstration tour in the main dialog, with the real
// render thread behind it. The test is the clock: the 25 ms timer is stopped
// and every tick is given by hand. The thread's own status reports are never
// delivered; the test injects the reports each case needs.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <memory>

#include "model/demo_script.h"
#include "app/kelvo_dialog.h"
#include "model/system_menu.h"
#include "core/mode.h"
#include "core/render_link.h"
#include "infowin/about_box.h"
#include "kelvo_resources.h"

namespace kelvo {
namespace {

class DemoTourTest : public ::testing::Test {
protected:
    void SetUp() override {
        // No box may block a test.
        CAboutBox::SetRunner([](const AboutBoxParams&) { return ABOUT_RESULT_CANCEL; });
        g_demoPhase = 0;
        dialog = StartDialog();
    }

    void TearDown() override {
        if (dialog) {
            dialog->reject();
            dialog.reset();
        }
        QCoreApplication::processEvents();
        CAboutBox::SetRunner({});
        g_demoPhase = 0;
    }

    // A started, shown dialog whose ticks come from the test only.
    std::unique_ptr<CKelvoDlg> StartDialog() {
        auto started = std::make_unique<CKelvoDlg>();
        started->SetTickClock(&clock);
        EXPECT_TRUE(started->OnInitDialog());
        started->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(started.get()));
        started->StopTimer();
        // The thread's first idle report, as it would be handled.
        Report(*started, RS_STATE, RS_STATE_FIRST_IDLE);
        return started;
    }

    static void Report(CKelvoDlg& target, std::uint32_t code, std::int32_t value = 0) {
        RenderStatusEvent event(code, value);
        QCoreApplication::sendEvent(&target, &event);
    }
    void Report(std::uint32_t code, std::int32_t value = 0) { Report(*dialog, code, value); }

    void Tick(int count) {
        for (int i = 0; i < count; ++i) {
            clock.Advance(25);
            dialog->TimerProc(clock.Now());
        }
    }

    // Go through the go button's handler, and the thread's running report.
    void GoRunning() {
        dialog->Go();
        Report(RS_STATE, RS_STATE_RUNNING);
    }

    void ClickDemo() {
        ASSERT_TRUE(Button(ID_STOP)->isEnabled());
        QTest::mouseClick(Button(ID_STOP), Qt::LeftButton);
    }

    QPushButton* Button(int id) { return qobject_cast<QPushButton*>(dialog->Control(id)); }
    std::uint32_t Mode() { return dialog->m_mode.load(); }
    int Drawing() { return static_cast<int>(Mode() & MODE_INDEX); }
    bool Shows(int id, const QIcon& icon) {
        return Button(id)->icon().cacheKey() == icon.cacheKey();
    }

    ManualTickClock clock{1000};
    std::unique_ptr<CKelvoDlg> dialog;
};

TEST_F(DemoTourTest, DemoButtonGrowsTheWindowThenRunsTheFirstSetDrawing) {
    ClickDemo();
    EXPECT_EQ(dialog->m_introPending, 0);
    EXPECT_EQ(dialog->m_demoStep, 1);
    EXPECT_TRUE(Shows(ID_STOP, dialog->m_hIconStop));
    EXPECT_FALSE(Button(ID_STOP)->isEnabled());

    Tick(9);
    EXPECT_EQ(dialog->size(), QSize(264, 222));
    Tick(1);
    // 150 x 150 larger at the same corner; the picture follows, and is reset.
    EXPECT_EQ(dialog->size(), QSize(414, 372));
    EXPECT_EQ(dialog->m_width, 354);
    EXPECT_EQ(dialog->m_height, 354);
    EXPECT_EQ(dialog->Picture().Snapshot().size(), QSize(354, 354));
    EXPECT_EQ(g_restartDrawing.load(), 0);
    EXPECT_EQ(dialog->m_running, 0);

    Tick(19);
    EXPECT_EQ(dialog->m_running, 0);
    Tick(1);
    EXPECT_EQ(dialog->m_running, 1);
    EXPECT_EQ(dialog->m_demoStep, 2);
    EXPECT_EQ(Mode() & (MODE_PARQUET | MODE_INDEX), 0u);
    EXPECT_EQ(dialog->m_value.load(), 1.0);
    EXPECT_EQ(dialog->windowTitle(), "Kelvo 1.0");
}

TEST_F(DemoTourTest, TenthFrameStopsAndResetsTheNextDrawingWhichRunsTwentyTicksLater) {
    ClickDemo();
    Tick(30);  // the tour's go
    Report(RS_STATE, RS_STATE_RUNNING);
    ASSERT_EQ(dialog->m_demoStep, 2);
    for (int frame = 1; frame < 10; ++frame) Report(RS_NUMBER, frame);
    EXPECT_EQ(dialog->m_running, 1);
    EXPECT_EQ(Drawing(), 0);

    Report(RS_NUMBER, 10);
    EXPECT_EQ(dialog->m_running, 0);
    EXPECT_EQ(Drawing(), 1);
    EXPECT_TRUE(Shows(ID_NEXT_DRAWING, dialog->m_setIcons[1]));
    // The restart was taken: the thread started drawing 1 afresh.
    EXPECT_EQ(g_restartDrawing.load(), 0);
    EXPECT_EQ(dialog->windowTitle(), "Kelvo 1.0");

    Tick(19);
    EXPECT_EQ(dialog->m_running, 0);
    Tick(1);
    EXPECT_EQ(dialog->m_running, 1);
    EXPECT_EQ(dialog->m_demoStep, 4);
}

TEST_F(DemoTourTest, FourthFrameOfTheLastSetDrawingChoosesRealTracksBehindTheMenu) {
    for (int i = 0; i < 5; ++i) dialog->NextDrawing();
    GoRunning();
    dialog->m_demoStep = 12;
    dialog->m_demoCount = 6;

    for (int frame = 1; frame <= 3; ++frame) Report(RS_NUMBER, frame);
    EXPECT_EQ(Mode() & MODE_OPT_RADIO, 0u);
    Report(RS_NUMBER, 4);
    EXPECT_NE(Mode() & MODE_OPT_RADIO, 0u);
    const MenuModel& menu = dialog->SystemMenu();
    EXPECT_TRUE(menu.Find(CMD_OPT_FIRST_RADIO)->IsChecked());
    EXPECT_FALSE(menu.Find(CMD_OPT_SECOND_RADIO)->IsChecked());
    EXPECT_EQ(dialog->m_running, 1);

    // The sixth frame switches to the parquet view, which clears the options.
    Report(RS_NUMBER, 5);
    Report(RS_NUMBER, 6);
    EXPECT_EQ(dialog->m_demoStep, 13);
    EXPECT_EQ(dialog->m_running, 0);
    EXPECT_EQ(Mode() & (MODE_PARQUET | MODE_INDEX | MODE_OPTIONS), MODE_PARQUET);
    EXPECT_EQ(dialog->windowTitle(), "Parquet ");
    EXPECT_TRUE(menu.Find(CMD_PARQUET_VIEW)->IsChecked());
}

TEST_F(DemoTourTest, FifteenthStepWaitsForSixCaptionsOfTheFourthParquetDrawing) {
    dialog->OnSysCommand(CMD_PARQUET_VIEW);
    dialog->NextDrawing();
    dialog->NextDrawing();
    dialog->SetModeBits(MODE_OPT_RADIO);
    dialog->ClockToggle();
    GoRunning();
    dialog->m_demoStep = 15;
    g_demoPhase = 1;
    dialog->m_demoTicks = 1;

    Tick(1);
    EXPECT_EQ(dialog->m_running, 0);
    EXPECT_EQ(Drawing(), 3);
    EXPECT_EQ(Mode() & (MODE_OPT_RADIO | MODE_SLOW), 0u);
    EXPECT_EQ(g_frameInterval.load(), 25u);
    EXPECT_EQ(dialog->m_number.load(), 1);

    Tick(20);
    EXPECT_EQ(dialog->m_running, 1);
    EXPECT_EQ(dialog->m_demoStep, 16);
    EXPECT_EQ(dialog->m_demoTicks, 0);
    Report(RS_STATE, RS_STATE_RUNNING);
    Tick(2000);
    EXPECT_EQ(dialog->m_demoTicks, 0);
    for (int caption = 1; caption <= 5; ++caption) Report(RS_CAPTION);
    EXPECT_EQ(dialog->m_demoTicks, 0);
    EXPECT_EQ(dialog->m_running, 1);  // the skip at the third keeps it running
    Report(RS_CAPTION);
    EXPECT_EQ(dialog->m_demoTicks, 20);

    Tick(20);
    EXPECT_NE(Mode() & MODE_OPT_RADIO, 0u);
    EXPECT_FALSE(dialog->SystemMenu().Find(CMD_OPT_SECOND_RADIO)->IsChecked());
}

TEST_F(DemoTourTest, DemoButtonEndsTheTourInEveryStep) {
    for (int step = 1; step <= 19; ++step) {
        GoRunning();
        ASSERT_TRUE(Button(ID_STOP)->isEnabled()) << step;
        dialog->m_demoStep = step;
        dialog->m_demoCount = 5;
        dialog->m_demoTicks = 7;
        dialog->SetModeBits(MODE_OPTIONS);
        if (!dialog->HasMode(MODE_SLOW)) dialog->ClockToggle();

        QTest::mouseClick(Button(ID_STOP), Qt::LeftButton);
        EXPECT_EQ(dialog->m_demoStep, 0) << step;
        EXPECT_EQ(Mode() & (MODE_OPTIONS | MODE_SLOW), 0u) << step;
        EXPECT_EQ(g_frameInterval.load(), 25u) << step;
        EXPECT_EQ(dialog->m_running, 0) << step;
        Report(RS_STATE, RS_STATE_IDLE);

        // Nothing of the tour is left to run.
        Tick(10);
        Report(RS_NUMBER);
        Report(RS_CAPTION);
        EXPECT_EQ(dialog->m_running, 0) << step;
        EXPECT_EQ(dialog->m_demoTicks, 0) << step;
    }
}

TEST_F(DemoTourTest, ViewSwitchWhileRunningEndsTheTour) {
    ClickDemo();
    Tick(30);  // the tour's go
    Report(RS_STATE, RS_STATE_RUNNING);
    dialog->SetModeBits(MODE_OPT_B);
    dialog->OnSysCommand(CMD_PARQUET_VIEW);
    EXPECT_EQ(dialog->m_demoStep, 0);
    EXPECT_EQ(dialog->m_running, 0);
    EXPECT_EQ(Mode() & (MODE_PARQUET | MODE_OPTIONS), MODE_PARQUET);
    for (int frame = 0; frame < 10; ++frame) Report(RS_NUMBER);
    Tick(40);
    EXPECT_EQ(dialog->m_running, 0);
    EXPECT_EQ(Drawing(), 0);
}

TEST_F(DemoTourTest, StepOutsideTheTableEndsTheTourAndStopsTheThread) {
    GoRunning();
    dialog->m_demoStep = 20;
    Report(RS_NUMBER);
    EXPECT_EQ(dialog->m_demoStep, 0);
    EXPECT_EQ(dialog->m_running, 0);
}

// The tour from the DEMO button to its end. Whenever the script waits for the
// thread rather than for a tick, the thread "reports": running, a finished set
// frame and a caption refresh of a track drawing.
TEST_F(DemoTourTest, WholeTourEndsIdleInTheParquetViewWithTheNormalClock) {
    ClickDemo();
    constexpr int kRoundLimit = 100000;
    int rounds = 0;
    while (dialog->m_demoStep != 0 && ++rounds < kRoundLimit) {
        if (dialog->m_demoTicks != 0) {
            Tick(1);
            continue;
        }
        Report(RS_STATE, RS_STATE_RUNNING);
        Report(RS_NUMBER);
        Report(RS_CAPTION);
    }
    ASSERT_EQ(dialog->m_demoStep, 0);
    // Now the thread's own reports, ending with its idle report after the stop.
    QCoreApplication::sendPostedEvents(dialog.get(), RenderStatusEvent::EventType());

    EXPECT_EQ(Mode() & (MODE_PARQUET | MODE_INDEX | MODE_OPTIONS | MODE_SLOW), MODE_PARQUET);
    EXPECT_EQ(dialog->m_running, 0);
    EXPECT_EQ(g_frameInterval.load(), 25u);
    EXPECT_TRUE(Button(ID_GO)->isEnabled());
    EXPECT_TRUE(Button(ID_NEXT_DRAWING)->isEnabled());
    EXPECT_FALSE(Button(ID_STOP)->isEnabled());
    EXPECT_TRUE(Shows(ID_NEXT_DRAWING, dialog->m_parquetIcons[0]));
    EXPECT_EQ(dialog->windowTitle(), "Parquet ");
    EXPECT_EQ(dialog->m_number.load(), 100);
    EXPECT_EQ(dialog->m_width, 354);
}

// Window commands that come from the window manager end the intro as the
// program's own menu does; the DEMO button then offers nothing.
TEST_F(DemoTourTest, WindowManagerCommandsEndTheIntro) {
    struct Case {
        const char* name;
        void (*command)(CKelvoDlg&);
    };
    const Case cases[] = {
        {"minimise", [](CKelvoDlg& d) { d.windowHandle()->showMinimized(); }},
        {"maximise", [](CKelvoDlg& d) { d.windowHandle()->showMaximized(); }},
        {"move", [](CKelvoDlg& d) { d.windowHandle()->setPosition(d.pos() + QPoint(30, 20)); }},
        {"size", [](CKelvoDlg& d) { d.windowHandle()->resize(d.width() + 100, d.height() + 100); }},
        {"close", [](CKelvoDlg& d) { d.windowHandle()->close(); }},
    };
    for (const Case& c : cases) {
        // One dialog at a time: the render protocol is process-wide.
        dialog->reject();
        dialog.reset();
        dialog = StartDialog();
        ASSERT_EQ(dialog->m_introPending, 1) << c.name;
        c.command(*dialog);
        QCoreApplication::processEvents();
        EXPECT_EQ(dialog->m_introPending, 0) << c.name;
        EXPECT_EQ(dialog->m_demoStep, 0) << c.name;
        EXPECT_TRUE(Shows(ID_STOP, dialog->m_hIconStop)) << c.name;
    }
}

}  // namespace
}  // namespace kelvo
