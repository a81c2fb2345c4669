#include "model/demo_script.h"

#include "core/mode.h"
#include "core/render_status.h"

namespace kelvo {

int g_demoPhase = 0;

namespace {

// Delays are counted in ticks of the 25 ms timer, whatever the frame interval.
constexpr int Ticks(int milliseconds) { return milliseconds / 25; }

// The numbers the tour types for drawings 3 and 4; 25 is drawing 4's own.
constexpr int kSmallerNumber = 8;
constexpr int kDrawingFourNumber = 25;

// Appends commands in the order the table names them.
class Emit {
public:
    explicit Emit(DemoCommands& commands) : m_commands(commands) {}
    Emit& operator()(DemoAction action, std::int32_t argument = 0) {
        m_commands.push_back({action, argument});
        return *this;
    }

private:
    DemoCommands& m_commands;
};

// One case label per step and phase of the parquet steps.
constexpr int At(int step, int phase) { return step * 4 + phase; }

constexpr auto kRadio = static_cast<std::int32_t>(MODE_OPT_RADIO);
constexpr auto kOptionB = static_cast<std::int32_t>(MODE_OPT_B);

}  // namespace

void DemoScript::StartDemo() {
    m_demoTicks = Ticks(250);
    m_demoStep = 1;
}

DemoCommands DemoScript::TickCommands() {
    if (m_demoStep == 0) {
        m_demoTicks = 0;
        return {};
    }
    if (m_demoTicks == 0) return {};
    --m_demoTicks;
    if (m_demoTicks > 0) return {};
    m_demoTicks = 0;
    return EventCommands(DEMO_TICK);
}

bool DemoScript::CountDown() {
    --m_demoCount;
    return m_demoCount <= 0;
}

void DemoScript::AdvanceTo(int step, int count, DemoCommands& commands) {
    m_demoStep = step;
    m_demoCount = count;
    m_demoTicks = Ticks(500);
    g_demoPhase = 0;
    // The thread is idle after the stop, so the reset restarts the new drawing.
    Emit{commands}(DemoAction::StopIfRunning)(DemoAction::NextDrawing)(DemoAction::ResetOrSkip);
}

void DemoScript::RunThenSkip(int code, DemoCommands& commands) {
    Emit emit(commands);
    if (g_demoPhase != 0) {
        // The event after go: the drawing runs, so this skips ahead.
        m_demoStep += 1;
        g_demoPhase = 0;
        emit(DemoAction::ResetOrSkip);
    }
    if (code == DEMO_TICK) {
        g_demoPhase = 1;
        emit(DemoAction::Go);
    }
}

DemoCommands DemoScript::EventCommands(int code) {
    DemoCommands commands;
    Emit emit(commands);
    const bool tick = code == DEMO_TICK;
    const bool frameDone = code == static_cast<int>(RS_NUMBER);
    int& phase = g_demoPhase;

    switch (m_demoStep) {
        case 0:
            break;

        // ---- The set view: the window grows, then six drawings, some with options.
        case 1:
            if (!tick) break;
            if (phase == 0) {
                m_demoTicks = Ticks(500);
                phase = 1;
                emit(DemoAction::GrowWindow)(DemoAction::RestartDrawing)(DemoAction::ResetOrSkip);
            } else if (phase == 1) {
                m_demoStep = 2;
                m_demoCount = 10;
                phase = 0;
                emit(DemoAction::Go);
            }
            break;
        case 2:
            if (frameDone && CountDown()) AdvanceTo(3, 10, commands);
            break;
        case 3:
        case 5:
            if (!tick) break;
            m_demoStep += 1;
            emit(DemoAction::Go);
            break;
        case 4:
            if (frameDone && CountDown()) AdvanceTo(5, 10, commands);
            break;
        case 6:
            if (frameDone && CountDown()) AdvanceTo(7, 5, commands);
            break;
        case 7:
        case 9:
        case 11:
            RunThenSkip(code, commands);
            break;
        case 8:
            if (frameDone && CountDown()) {
                emit(DemoAction::SetModeBits, kOptionB);
                AdvanceTo(9, 5, commands);
            }
            break;
        case 10:
            if (frameDone && CountDown()) {
                emit(DemoAction::ClearModeBits, kOptionB);
                AdvanceTo(11, 6, commands);
            }
            break;
        case 12:
            phase = 0;
            if (!frameDone) break;
            --m_demoCount;
            if (m_demoCount == 2) emit(DemoAction::SetModeBits, kRadio);
            if (m_demoCount <= 0) {
                m_demoStep = 13;
                emit(DemoAction::StopIfRunning)(DemoAction::ParquetView);
                m_demoTicks = Ticks(500);
            }
            break;

        // ---- The parquet view: six drawings with colour, speed and number changes.
        case 13:
        case 14:
        case 15:
        case 17:
        case 18:
            if (tick) ParquetStep(commands);
            break;
        case 16:
            if (m_demoCount != 0) {
                // Counts the caption refreshes of the running drawing.
                if (code != static_cast<int>(RS_CAPTION)) break;
                --m_demoCount;
                phase = 0;
                if (m_demoCount == 12) emit(DemoAction::ResetOrSkip);
                if (m_demoCount == 9) {
                    m_demoTicks = Ticks(500);
                    m_demoCount = 0;
                }
            } else if (tick) {
                ParquetStep(commands);
            }
            break;
        case 19:
            if (tick) emit(DemoAction::OnStop);
            break;

        default:
            m_demoStep = 0;
            emit(DemoAction::StopIfRunning);
            break;
    }
    return commands;
}

void DemoScript::ParquetStep(DemoCommands& commands) {
    Emit emit(commands);
    int& ticks = m_demoTicks;
    int& phase = g_demoPhase;

    // Every step's phase lies in 0 to 3; anything else is no entry of the table.
    if (phase < 0 || phase > 3) return;
    switch (At(m_demoStep, phase)) {
        // Step 13: drawing 0 in normal colours, then in alternate ones; then drawing 1 runs.
        case At(13, 0):
            ticks = Ticks(6650);
            phase = 1;
            emit(DemoAction::Go);
            break;
        case At(13, 1):
            ticks = Ticks(6650);
            phase = 2;
            emit(DemoAction::SetModeBits, kRadio);
            break;
        case At(13, 2):
            ticks = Ticks(250);
            phase = 3;
            emit(DemoAction::StopIfRunning)(DemoAction::NextDrawing);
            break;
        case At(13, 3):
            ticks = Ticks(20000);
            phase = 0;
            m_demoStep = 14;
            emit(DemoAction::Go);
            break;

        // Step 14: drawing 1 slowed down in normal colours; drawing 2 runs.
        case At(14, 0):
            ticks = Ticks(10000);
            phase = 1;
            emit(DemoAction::ClearModeBits, kRadio)(DemoAction::ClockToggle);
            break;
        case At(14, 1):
            ticks = Ticks(500);
            phase = 2;
            emit(DemoAction::StopIfRunning)(DemoAction::ClockToggle)(DemoAction::NextDrawing);
            break;
        case At(14, 2):
            ticks = Ticks(20000);
            phase = 0;
            m_demoStep = 15;
            emit(DemoAction::Go);
            break;

        // Step 15: drawing 2 slowed down in alternate colours; drawing 3 runs and
        // step 16 counts its caption refreshes, with no tick pending.
        case At(15, 0):
            ticks = Ticks(20000);
            phase = 1;
            emit(DemoAction::SetModeBits, kRadio)(DemoAction::ClockToggle);
            break;
        case At(15, 1):
            ticks = Ticks(500);
            phase = 2;
            emit(DemoAction::ClearModeBits, kRadio)(DemoAction::StopIfRunning)(
                DemoAction::ClockToggle)(DemoAction::NextDrawing);
            break;
        case At(15, 2):
            m_demoCount = 15;
            phase = 0;
            m_demoStep = 16;
            emit(DemoAction::Go);
            break;

        // Step 16, once the refreshes are counted: drawing 3 in alternate colours,
        // then in normal ones with number 8; then drawing 4 runs with number 8.
        case At(16, 0):
            ticks = Ticks(10000);
            phase = 1;
            emit(DemoAction::SetModeBits, kRadio);
            break;
        case At(16, 1):
            ticks = Ticks(20000);
            phase = 2;
            emit(DemoAction::ClearModeBits, kRadio)(DemoAction::SetNumber, kSmallerNumber);
            break;
        case At(16, 2):
            ticks = Ticks(500);
            phase = 3;
            // Selecting drawing 4 sets its own number; the tour overrides it.
            emit(DemoAction::StopIfRunning)(DemoAction::NextDrawing)(DemoAction::SetNumber,
                                                                     kSmallerNumber);
            break;
        case At(16, 3):
            ticks = Ticks(20000);
            phase = 0;
            m_demoStep = 17;
            emit(DemoAction::Go);
            break;

        // Step 17: drawing 4 restarted with number 25 in alternate colours; then
        // drawing 5 runs, still in alternate colours.
        case At(17, 0):
            emit(DemoAction::StopIfRunning)(DemoAction::SetNumber, kDrawingFourNumber)(
                DemoAction::SetModeBits, kRadio)(DemoAction::ResetOrSkip);
            ticks = Ticks(20000);
            phase = 1;
            emit(DemoAction::Go);
            break;
        case At(17, 1):
            ticks = Ticks(500);
            phase = 2;
            emit(DemoAction::StopIfRunning)(DemoAction::NextDrawing);
            break;
        case At(17, 2):
        case At(17, 3):
            ticks = Ticks(20000);
            phase = 0;
            m_demoStep = 18;
            emit(DemoAction::Go);
            break;

        // Step 18: drawing 5 in normal colours for the longest while; back to
        // drawing 0, and the tour ends at the next tick.
        case At(18, 0):
            emit(DemoAction::ClearModeBits, kRadio);
            ticks = Ticks(100000);
            phase = 1;
            break;
        case At(18, 1):
            ticks = Ticks(500);
            phase = 2;
            emit(DemoAction::StopIfRunning)(DemoAction::NextDrawing);
            break;
        case At(18, 2):
        case At(18, 3):
            ticks = Ticks(500);
            phase = 0;
            m_demoStep = 19;
            break;

        default:
            // Phase 3 of steps 14 and 15 does nothing.
            break;
    }
}

}  // namespace kelvo
