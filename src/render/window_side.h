#pragma once

// The window thread's half of the render protocol: how requests are sent and
// how the 25 ms clock is published. Everything here runs on the window thread;
// none of it touches widgets, so the protocol is tested without a display.

#include <cstdint>
#include <thread>

#include "core/dialog_state.h"

namespace kelvo {

// The timer procedure's locked part: publishes `time` as g_nowTick and wakes
// the render thread once a due time it waits for is reached (3 ms early at most).
void PublishTick(std::uint32_t time);

// Writes `request` under the lock; when `running` and the thread waits for a
// due time, wakes it. Never waits.
void SendRequest(std::uint32_t request, bool running);

// Sends REQ_STOP, wakes a pacing wait, and blocks until the thread is idle.
void StopRendering();

// Blocks until the render thread stands at its idle point (after Start, for
// instance). Like StopRendering and RestartAndWait it checks where the thread
// really is, so an idle signal left over from a run that ended by itself
// cannot release it early.
void WaitForRenderIdle();

// Stores REQ_GO, wakes the thread and blocks until it has woken (g_hAckEvent).
void SendGo();

// Sends REQ_RESTART to an idle thread and blocks until it is idle again (the
// drawing has been started afresh and presented).
void RestartAndWait();

// Owns the render thread: started once, ended and joined before the dialog goes.
class RenderThread {
public:
    RenderThread() = default;
    RenderThread(const RenderThread&) = delete;
    RenderThread& operator=(const RenderThread&) = delete;
    // Ends the thread if it still runs.
    ~RenderThread();

    // Starts RenderThreadProc for `dialog` at a lowered priority. The caller has
    // set g_request = REQ_STOP and g_waitTick = 0 and waits on g_hIdleEvent next.
    void Start(DialogState& dialog);
    // Stops a run, lets the thread return from its idle point and joins it.
    void Exit();
    bool IsStarted() const { return m_thread.joinable(); }

private:
    std::thread m_thread;
};

}  // namespace kelvo
