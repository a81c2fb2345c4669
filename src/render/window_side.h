#pragma once

// The window thread's half of the render protocol: how requests are sent and
// how the 25 ms clock is published. Everything here runs on the window thread;
// none of it touches widgets, so the protocol is tested without a display.

#include <cstdint>
#include <mutex>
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

// Stores REQ_GO, wakes the thread and blocks until it has acknowledged the
// wake: it has posted its running report and taken the request. The thread
// must stand at its idle point (the window is not running it): a go sent
// during a run could be taken by a pacing wait and never be acknowledged.
void SendGo();

// True when the thread has come back to its idle point since the last SendGo,
// that is, when an idle report handled now belongs to the end of that run and
// not to an idle point before it.
bool RunEndedSinceGo();

// Sends REQ_RESTART to an idle thread and blocks until it is idle again (the
// drawing has been started afresh and presented).
void RestartAndWait();

// Owns the render thread: started once, ended and joined before the dialog goes.
// The process's exit() ends and joins it too (before the protocol's globals are
// destroyed), so a program that ends without closing its dialog, for instance
// when the display connection is lost, neither hangs nor leaves the thread
// drawing into freed state.
class RenderThread {
public:
    RenderThread() = default;
    RenderThread(const RenderThread&) = delete;
    RenderThread& operator=(const RenderThread&) = delete;
    // Ends the thread if it still runs.
    ~RenderThread();

    // Starts RenderThreadProc for `dialog` at a lowered priority. The caller has
    // set g_request = REQ_STOP and g_waitTick = 0 and waits on g_hIdleEvent next.
    // False when no thread could be had: nothing runs then.
    bool Start(DialogState& dialog);
    // Stops a run, lets the thread return from its idle point and joins it.
    // Safe to call from several threads; the first one joins.
    void Exit();
    bool IsStarted() const;

private:
    mutable std::mutex m_lock;  // guards m_thread: the exit handler may end it too
    std::thread m_thread;
};

}  // namespace kelvo
