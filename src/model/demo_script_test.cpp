// Tests of the tour's table without a window: the commands each event brings,
// and a whole tour against a small model of the window and its render thread.
#include "model/demo_script.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "core/mode.h"
#include "core/render_status.h"

namespace kelvo {
namespace {

// Status codes as the int codes EventCommands takes, and option bits as the signed arguments the
// commands carry.
constexpr int kState = static_cast<int>(RS_STATE);
constexpr int kNumber = static_cast<int>(RS_NUMBER);
constexpr int kCaption = static_cast<int>(RS_CAPTION);
constexpr auto kRadio = static_cast<std::int32_t>(MODE_OPT_RADIO);
constexpr auto kOptionB = static_cast<std::int32_t>(MODE_OPT_B);

// Commands without argument; it defaults to 0 as in the emitted ones, so they compare equal.
const DemoCommand kStop{DemoAction::StopIfRunning};
const DemoCommand kNext{DemoAction::NextDrawing};
const DemoCommand kReset{DemoAction::ResetOrSkip};
const DemoCommand kGo{DemoAction::Go};

class DemoScriptTest : public ::testing::Test {
protected:
    // g_demoPhase lives outside the script, so each test starts and leaves it at 0 and no phase
    // leaks into the next test.
    void SetUp() override { g_demoPhase = 0; }
    void TearDown() override { g_demoPhase = 0; }

    // Feeds `count` timer ticks and returns the commands they brought.
    DemoCommands Ticks(int count) {
        DemoCommands all;
        for (int i = 0; i < count; ++i) {
            const DemoCommands commands = script.TickCommands();
            all.insert(all.end(), commands.begin(), commands.end());
        }
        return all;
    }

    // Places the script at any step, count and phase with no demo tick pending, so a test can
    // start at one row of the table.
    void Enter(int step, int count, int phase) {
        script.m_demoStep = step;
        script.m_demoCount = count;
        script.m_demoTicks = 0;
        g_demoPhase = phase;
    }

    DemoScript script;
};

// StartDemo pends 250 / 25 = 10 ticks: the tenth feeds a demo tick to step 1 at phase 0, which
// pends 500 / 25 = 20 more.
TEST_F(DemoScriptTest, StartGrowsTheWindowAfterTenTicksAndRunsTwentyLater) {
    script.StartDemo();
    EXPECT_EQ(script.m_demoStep, 1);
    EXPECT_TRUE(Ticks(9).empty());
    EXPECT_EQ(Ticks(1),
              (DemoCommands{{DemoAction::GrowWindow}, {DemoAction::RestartDrawing}, kReset}));
    EXPECT_EQ(script.m_demoTicks, 20);
    // Status reports of the restart do not move step 1 on.
    EXPECT_TRUE(script.EventCommands(kState).empty());
    EXPECT_TRUE(Ticks(19).empty());
    // The demo tick at phase 1 runs drawing 0 with count 10 and pends no tick, so step 2 waits for
    // frames only.
    EXPECT_EQ(Ticks(1), (DemoCommands{kGo}));
    EXPECT_EQ(script.m_demoStep, 2);
    EXPECT_EQ(script.m_demoCount, 10);
    EXPECT_EQ(script.m_demoTicks, 0);
}

TEST_F(DemoScriptTest, TenthFrameOfStepTwoMovesToTheNextDrawing) {
    Enter(2, 10, 0);
    for (int frame = 1; frame < 10; ++frame) {
        EXPECT_TRUE(script.EventCommands(kNumber).empty()) << frame;
        // Only finished frames count.
        EXPECT_TRUE(script.EventCommands(kState).empty()) << frame;
        EXPECT_TRUE(script.EventCommands(kCaption).empty()) << frame;
    }
    // The tenth RS_NUMBER brings the count to 0; AdvanceTo emits stop, next and reset, and pends
    // 20 ticks.
    EXPECT_EQ(script.EventCommands(kNumber), (DemoCommands{kStop, kNext, kReset}));
    EXPECT_EQ(script.m_demoStep, 3);
    EXPECT_EQ(script.m_demoCount, 10);
    EXPECT_EQ(script.m_demoTicks, 20);
    EXPECT_TRUE(script.EventCommands(kNumber).empty());
    EXPECT_TRUE(Ticks(19).empty());
    EXPECT_EQ(Ticks(1), (DemoCommands{kGo}));
    EXPECT_EQ(script.m_demoStep, 4);
}

TEST_F(DemoScriptTest, OptionBitsOfTheSetDrawingsChangeInTheModeWordOnly) {
    // Count 1 lets the first frame end the step; the bit changes before AdvanceTo's commands, so
    // before the next drawing restarts.
    Enter(8, 1, 0);
    EXPECT_EQ(script.EventCommands(kNumber),
              (DemoCommands{{DemoAction::SetModeBits, kOptionB}, kStop, kNext, kReset}));
    Enter(10, 1, 0);
    EXPECT_EQ(script.EventCommands(kNumber),
              (DemoCommands{{DemoAction::ClearModeBits, kOptionB}, kStop, kNext, kReset}));
}

TEST_F(DemoScriptTest, TrackDrawingsSkipAheadAtTheFirstReportAfterGo) {
    for (const int step : {7, 9, 11}) {
        // At phase 0 a report that is not a demo tick leaves RunThenSkip silent; m_demoTicks of 1
        // makes the next timer tick feed the demo tick.
        Enter(step, 5, 0);
        EXPECT_TRUE(script.EventCommands(kState).empty()) << step;
        script.m_demoTicks = 1;
        EXPECT_EQ(Ticks(1), (DemoCommands{kGo})) << step;
        EXPECT_EQ(g_demoPhase, 1);
        // Any report after go skips ahead, and the next step counts frames.
        EXPECT_EQ(script.EventCommands(kState), (DemoCommands{kReset})) << step;
        EXPECT_EQ(script.m_demoStep, step + 1);
        EXPECT_EQ(g_demoPhase, 0);
    }
}

TEST_F(DemoScriptTest, FourthFrameOfStepTwelveChoosesTheSecondRadioOption) {
    // Count 6: frames bring it to 5, 4, 3, then 2, where the radio bit is set; the sixth frame
    // reaches 0, stops, opens the parquet view and pends 20 ticks.
    Enter(12, 6, 0);
    for (int frame = 1; frame <= 3; ++frame) {
        EXPECT_TRUE(script.EventCommands(kNumber).empty()) << frame;
    }
    EXPECT_EQ(script.EventCommands(kNumber), (DemoCommands{{DemoAction::SetModeBits, kRadio}}));
    EXPECT_TRUE(script.EventCommands(kNumber).empty());
    EXPECT_EQ(script.EventCommands(kNumber), (DemoCommands{kStop, {DemoAction::ParquetView}}));
    EXPECT_EQ(script.m_demoStep, 13);
    EXPECT_EQ(script.m_demoTicks, 20);
}

TEST_F(DemoScriptTest, StepFifteenLeavesNoTickAndStepSixteenCountsSixCaptions) {
    // The tick reaches At(15, 2), which sets count 15, moves to step 16 and runs drawing 3 without
    // pending a tick.
    Enter(15, 0, 2);
    script.m_demoTicks = 1;
    EXPECT_EQ(Ticks(1), (DemoCommands{kGo}));
    EXPECT_EQ(script.m_demoStep, 16);
    EXPECT_EQ(script.m_demoTicks, 0);
    // No tick is pending: ticks and other reports do not move the script.
    EXPECT_TRUE(Ticks(10000).empty());
    EXPECT_TRUE(script.EventCommands(kNumber).empty());
    EXPECT_TRUE(script.EventCommands(kState).empty());
    EXPECT_TRUE(script.EventCommands(DEMO_TICK).empty());

    // Each caption takes one from 15: at 12, the third, the running drawing is skipped ahead; at
    // 9, the sixth, 20 ticks are pended and the count zeroed.
    EXPECT_TRUE(script.EventCommands(kCaption).empty());
    EXPECT_TRUE(script.EventCommands(kCaption).empty());
    EXPECT_EQ(script.EventCommands(kCaption), (DemoCommands{kReset}));  // the third skips
    EXPECT_TRUE(script.EventCommands(kCaption).empty());
    EXPECT_TRUE(script.EventCommands(kCaption).empty());
    EXPECT_EQ(script.m_demoTicks, 0);
    EXPECT_TRUE(script.EventCommands(kCaption).empty());  // the sixth
    EXPECT_EQ(script.m_demoCount, 0);
    EXPECT_EQ(script.m_demoTicks, 20);
    // Further captions are ignored; the tick goes on with phase 0 of step 16.
    EXPECT_TRUE(script.EventCommands(kCaption).empty());
    // At(16, 0) then pends 10000 / 25 = 400 ticks.
    EXPECT_EQ(Ticks(20), (DemoCommands{{DemoAction::SetModeBits, kRadio}}));
    EXPECT_EQ(script.m_demoTicks, 400);
}

TEST_F(DemoScriptTest, StepNineteenEndsTheTourAtItsTick) {
    // Step 19 answers only a demo tick, with OnStop; the script leaves ending the tour to that
    // command's handler.
    Enter(19, 0, 0);
    EXPECT_TRUE(script.EventCommands(kNumber).empty());
    script.m_demoTicks = 1;
    EXPECT_EQ(Ticks(1), (DemoCommands{{DemoAction::OnStop}}));
}

TEST_F(DemoScriptTest, StepOutsideTheTableEndsTheTour) {
    // Any step outside 0 to 19, negative included, with any code, sets the step to 0 and stops a
    // running drawing.
    for (const int step : {20, -1, 1000}) {
        for (const int code : {DEMO_TICK, kState, kNumber, kCaption}) {
            Enter(step, 3, 1);
            EXPECT_EQ(script.EventCommands(code), (DemoCommands{kStop})) << step << " " << code;
            EXPECT_EQ(script.m_demoStep, 0);
        }
    }
}

TEST_F(DemoScriptTest, NoTourNoCommands) {
    // With no tour, TickCommands drops a pending tick at once rather than counting it down.
    Enter(0, 0, 0);
    script.m_demoTicks = 5;
    EXPECT_TRUE(Ticks(1).empty());
    EXPECT_EQ(script.m_demoTicks, 0);
    for (const int code : {DEMO_TICK, kState, kNumber, kCaption}) {
        EXPECT_TRUE(script.EventCommands(code).empty()) << code;
    }
}

// ---- A whole tour against a model of the window and its render thread --------

// What the dialog does with each command, reduced to the state the tour
// changes, and the status reports the render thread would post.
class ModelWindow {
public:
    explicit ModelWindow(DemoScript& script) : m_script(script) {}

    // The window's state at each Go; the whole tour is checked as the list of these, in order.
    struct Run {
        bool parquet;
        int drawing;
        std::uint32_t options;
        bool slow;
        int number;
        bool operator==(const Run&) const = default;
    };

    // One 25 ms timer tick: the reports posted since the last tick are handled
    // first, then a running drawing may finish a frame, then the timer ticks.
    void Tick() {
        HandleReports();
        if (running && ++m_ticksInFrame == kTicksPerFrame) {
            m_ticksInFrame = 0;
            PostFrameReports();
        }
        // Delay ticks are counted before TickCommands, so the tick that ends a delay counts too,
        // under the view shown then, and in slowTicks while the clock is slow.
        if (m_script.m_demoTicks != 0) {
            if (!parquet) ++setTicks;
            if (parquet) ++parquetDelayTicks;
            if (slow) ++slowTicks;
            CarryOut(m_script.TickCommands());
        }
        ++ticks;
    }

    void HandleReports() {
        while (!m_reports.empty()) {
            const int code = m_reports.front();
            m_reports.pop_front();
            // Reports queued after the tour ended are dropped, as the script takes events only
            // during a tour.
            if (m_script.m_demoStep != 0) CarryOut(m_script.EventCommands(code));
        }
    }

    bool parquet = false;
    int drawing = 0;
    bool running = false;
    bool slow = false;
    std::uint32_t options = 0;
    int number = 1;
    int grownAtTick = -1;
    int ticks = 0;
    int setTicks = 0;
    int parquetDelayTicks = 0;
    int slowTicks = 0;
    int skips = 0;
    int restarts = 0;
    std::vector<Run> runs;

private:
    static constexpr int kTicksPerFrame = 6;

    // Only the set view reports finished frames, so the parquet steps move on ticks and, in step
    // 16, on the captions of drawings 3 to 5.
    void PostFrameReports() {
        const bool tracks = drawing >= 3;
        if (tracks) m_reports.push_back(kCaption);
        if (!parquet) m_reports.push_back(kNumber);
    }

    void SelectDrawing(int index) {
        drawing = index % 6;
        // A parquet drawing brings its own number: 100 for drawings 0 to 2, 1 for drawing 3, 25
        // for drawings 4 and 5.
        if (parquet) number = drawing < 3 ? 100 : (drawing == 3 ? 1 : 25);
    }

    void Stop() {
        running = false;
        m_reports.push_back(kState);
    }

    void CarryOut(const DemoCommands& commands) {
        for (const DemoCommand& command : commands) {
            switch (command.action) {
                case DemoAction::GrowWindow:
                    EXPECT_EQ(grownAtTick, -1) << "the window grows once";
                    grownAtTick = ticks;
                    break;
                case DemoAction::RestartDrawing:
                    break;
                case DemoAction::Go:
                    EXPECT_FALSE(running) << "go while running, step " << m_script.m_demoStep;
                    running = true;
                    m_ticksInFrame = 0;
                    runs.push_back({parquet, drawing, options, slow, number});
                    m_reports.push_back(kState);
                    break;
                case DemoAction::NextDrawing:
                    EXPECT_FALSE(running) << "button 4 is disabled while running";
                    SelectDrawing(drawing + 1);
                    break;
                // Idle, it restarts and posts two state reports; running, it counts a skip and
                // posts none.
                case DemoAction::ResetOrSkip:
                    if (running) {
                        ++skips;
                    } else {
                        ++restarts;
                        m_reports.push_back(kState);
                        m_reports.push_back(kState);
                    }
                    break;
                case DemoAction::ClockToggle:
                    slow = !slow;
                    break;
                case DemoAction::StopIfRunning:
                    if (running) Stop();
                    break;
                case DemoAction::SetNumber:
                    if (command.argument != 0) number = command.argument;
                    break;
                case DemoAction::SetModeBits:
                    options |= static_cast<std::uint32_t>(command.argument);
                    break;
                case DemoAction::ClearModeBits:
                    options &= ~static_cast<std::uint32_t>(command.argument);
                    break;
                case DemoAction::ParquetView:
                    // Only the first switch acts: it clears options, sets number 100 and selects
                    // drawing 0.
                    if (parquet) break;
                    if (running) StopTour();  // a switch while running ends the tour
                    parquet = true;
                    options = 0;
                    number = 100;
                    SelectDrawing(0);
                    break;
                case DemoAction::OnStop:
                    StopTour();
                    break;
            }
        }
    }

    // Ends the tour before stopping, so HandleReports drops the stop's state report.
    void StopTour() {
        options = 0;
        slow = false;
        m_script.m_demoStep = 0;
        if (running) Stop();
    }

    DemoScript& m_script;
    std::deque<int> m_reports;
    int m_ticksInFrame = 0;
};

TEST_F(DemoScriptTest, WholeTourWalksBothViewsAndEndsIdleInTheParquetView) {
    ModelWindow window(script);
    script.StartDemo();
    constexpr int kTickLimit = 100000;
    while (script.m_demoStep != 0 && window.ticks < kTickLimit) window.Tick();
    window.HandleReports();
    ASSERT_EQ(script.m_demoStep, 0) << "the tour did not end";

    // ticks is raised after the commands are carried out, so the tenth tick has index 9.
    EXPECT_EQ(window.grownAtTick, 9);  // the tenth tick
    using Run = ModelWindow::Run;
    const std::uint32_t radio = MODE_OPT_RADIO;
    // Six set runs, option B only on drawing 4 between steps 8 and 10; seven parquet runs, drawing
    // 4 first with number 8, then restarted with 25.
    const std::vector<Run> expected = {
        {false, 0, 0, false, 1},    {false, 1, 0, false, 1},          {false, 2, 0, false, 1},
        {false, 3, 0, false, 1},    {false, 4, MODE_OPT_B, false, 1}, {false, 5, 0, false, 1},
        {true, 0, 0, false, 100},   {true, 1, radio, false, 100},     {true, 2, 0, false, 100},
        {true, 3, 0, false, 1},     {true, 4, 0, false, 8},           {true, 4, radio, false, 25},
        {true, 5, radio, false, 25}};
    EXPECT_EQ(window.runs, expected);

    // The end: parquet view, drawing 0, idle, normal clock, no options.
    EXPECT_TRUE(window.parquet);
    EXPECT_EQ(window.drawing, 0);
    EXPECT_FALSE(window.running);
    EXPECT_FALSE(window.slow);
    EXPECT_EQ(window.options, 0u);

    // The programmed delays of the parquet part: 277.55 s, and 30 s of them slow.
    EXPECT_EQ(window.parquetDelayTicks, 11102);
    // Slow through step 14's 400-tick phase and step 15's 800-tick one.
    EXPECT_EQ(window.slowTicks, 1200);
    // The set part waits for ticks only at its start and before each drawing runs.
    EXPECT_EQ(window.setTicks, 10 + 20 + 5 * 20);
    // Skips: drawings 3, 4 and 5 of the set view and drawing 3 of the parquet view.
    EXPECT_EQ(window.skips, 4);
}

}  // namespace
}  // namespace kelvo
