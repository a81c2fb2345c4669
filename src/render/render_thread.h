#pragma once

// The render thread: its main loop with the idle point, the restart of the
// current drawing and the parquet view's loop. The set view's run is in
// render/set_renderer.h.
//
// Rules for callers:
// - RenderThreadProc is the body of the one render thread (see RenderThread in
//   render/window_side.h). Before it starts: the frame buffer exists,
//   g_request = REQ_STOP and g_waitTick = 0.
// - It returns only after taking REQ_EXIT; until then it may read the dialog
//   and write the frame buffer at any time, so the dialog must outlive it.
// - The parquet state below belongs to the render thread; other threads may
//   read it only while the thread is idle (after an idle wait).

#include <cstdint>

#include "core/dialog_state.h"

namespace kelvo {

void RenderThreadProc(DialogState& dialog);

// Makes the memory every drawing needs for pictures of up to largestSide x
// largestSide (the parquet drawings' work memory and the orbit tracks' rows),
// so that no frame allocates; 0 on success, 1 when memory was refused. Call
// before the render thread starts, for the largest picture the program will
// ask for.
int ReserveDrawingMemory(int largestSide);

// Parquet view state, set by a restart.
extern std::int32_t g_blinkPos;         // column of the bottom row that blinks next
extern std::int32_t g_stepCount;        // step argument of the next step call
extern std::int32_t g_fastForwardUnit;  // steps in one unit of fast-forward

// Where the render thread stands, for the window side's waits and for its
// reading of the status reports. All are read and written under g_renderLock.
// g_renderIdle: the thread has reached its idle point, posted its idle report
// and not woken since.
extern bool g_renderIdle;
// g_renderIdleCount: how many times the thread has come to its idle point;
// counted before the idle report is posted, so that the window, when it
// handles the report, finds the count that includes it.
extern std::uint32_t g_renderIdleCount;
// g_renderAckCount: how many times the thread has woken at its idle point,
// posted its running report and taken the request (the acknowledgement).
extern std::uint32_t g_renderAckCount;

// Starts the current drawing afresh: the parquet drawing's start operation, or
// the set view's background fill. Render thread only.
void RestartDrawing(DialogState& dialog);

// The parquet view's run: step, blink, present, pace, until a request other
// than REQ_ADVANCE or REQ_OPTIONS or the end of the step budget. Returns the
// request that ended it, or 0.
std::uint32_t RunParquetLoop(DialogState& dialog);

// Steps of one parquet run before it ends by itself.
inline constexpr std::int32_t kParquetStepBudget = 10'000'000;
// Largest multiple of the fast-forward unit one advance request makes.
inline constexpr std::int32_t kMaxAdvanceCount = 199;

// The step argument after REQ_ADVANCE: m_number limited to 1..199, times the unit.
std::int32_t AdvanceSteps(std::int32_t number, std::int32_t unit);

}  // namespace kelvo
