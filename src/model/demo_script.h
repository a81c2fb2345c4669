#pragma once

// The demonstration tour as a table: a state machine over the step, the count
// of events still awaited, the ticks until the next demo tick and the phase
// within a step. Feeding it an event (a demo tick or a status report of the
// render thread) changes that state and returns, in order, the commands the
// window must carry out. It knows no window: the dialog carries the commands
// out through its own handlers, and tests read them directly.
//
// Rules for callers:
// - Call TickCommands on every tick of the 25 ms timer while m_demoTicks is
//   nonzero, and EventCommands with every status code, after the window has
//   handled it, while m_demoStep is nonzero.
// - Carry out the returned commands in order, each to its end, before the
//   next event is fed in. The script's own state is already updated when the
//   commands come back, and no command reads or writes it, except OnStop,
//   which ends the tour.

#include <cstdint>
#include <vector>

namespace kelvo {

// The event code of a demo tick; the other codes are the render status codes.
inline constexpr int DEMO_TICK = 4096;

// The phase within the current step (0 to 3), shared by all steps. It is 0 at
// program start and the tour ends without resetting it.
extern int g_demoPhase;

enum class DemoAction {
    GrowWindow,      // the window 150 x 150 pixels larger, same top-left corner
    RestartDrawing,  // g_restartDrawing = -1
    Go,              // the go button's handler
    NextDrawing,     // the next-drawing button's handler
    ResetOrSkip,     // button 1003's handler: restart when idle, skip when running
    ClockToggle,     // the clock's handler: 25 ms <-> 100 ms
    StopIfRunning,   // StopRendering when the render thread runs
    SetNumber,       // SetNumber(argument)
    SetModeBits,     // set the option bits in argument, in the mode word only
    ClearModeBits,   // clear them, in the mode word only
    ParquetView,     // system command 1040
    OnStop,          // button 1007's handler: ends the tour
};

struct DemoCommand {
    DemoAction action;
    std::int32_t argument = 0;
    bool operator==(const DemoCommand&) const = default;
};

using DemoCommands = std::vector<DemoCommand>;

class DemoScript {
public:
    int m_demoStep = 0;   // 0: no tour; 1 to 19 while it runs
    int m_demoCount = 0;  // events still to count in the current step
    int m_demoTicks = 0;  // timer ticks until the next demo tick; 0: none pending

    // The tour starts: the first demo tick comes after 10 timer ticks.
    void StartDemo();
    // One timer tick: counts m_demoTicks down and, when it runs out, feeds a
    // demo tick to the table.
    DemoCommands TickCommands();
    // One event for the table: DEMO_TICK, RS_STATE, RS_NUMBER or RS_CAPTION.
    DemoCommands EventCommands(int code);

private:
    // Counts one awaited event; true when the step has seen all of them.
    bool CountDown();
    // The common tail of steps 2 to 10: on to `step` with `count` events to
    // await, with the next drawing restarted and due to run 20 ticks later.
    void AdvanceTo(int step, int count, DemoCommands& commands);
    // Steps 7, 9 and 11: run the drawing at the tick, skip ahead at the next
    // event after that and go on to the next step.
    void RunThenSkip(int code, DemoCommands& commands);
    void ParquetStep(DemoCommands& commands);
};

}  // namespace kelvo
