#pragma once

// The values the window thread and the render thread share to control a run:
// the request word, the render lock, the three events and the clock values.
//
// Rules for callers:
// - Every write of g_request is made under g_renderLock, except the go request,
//   which the window side stores before it sets g_hWakeEvent. The render thread
//   may peek at it without the lock; it takes it (reads and zeroes) under the lock.
// - g_waitTick is read and written only under g_renderLock.
// - g_nowTick is written under g_renderLock and may be read without it.
//
// Every wait of the protocol, and what ends it. The rule: no wait of the window
// thread may depend on anything that only the window thread could do (its
// timer, its handling of a status report), because it is blocked while it
// waits; so before each such wait the window thread itself makes sure the
// render thread can get there alone.
//
// Window thread (render/window_side.h):
// 1. Start-up, WaitForRenderIdle after RenderThread::Start: the new thread goes
//    straight to its idle point; posting a report never blocks.
// 2. StopRendering (stop, view switch, size change, minimise): waits until the
//    thread is idle. A computing thread finds REQ_STOP at its next check (a
//    pixel, a row, a step). A thread in a pacing wait has published
//    g_waitTick in the same locked section in which it took the last request,
//    so StopRendering, which writes REQ_STOP under the lock, either comes
//    before that section (the thread takes the stop and does not wait) or
//    finds g_waitTick nonzero and sets g_hWakeEvent itself; the timer is not
//    needed. A thread at its idle point: nothing to wait for.
// 3. RestartAndWait (reset) and 4. SendGo (go): sent only while the window
//    knows the thread idle (the dialog's m_running is 0: set after a stop, a
//    restart, or an idle report posted after the last go, see
//    RunEndedSinceGo). At the idle point no pacing wait exists and nothing but
//    a request wakes the thread (the timer wakes only a nonzero g_waitTick,
//    which taking a request zeroes), so the wake these set is taken by the
//    idle wait: the thread posts its running report, takes the request and
//    acknowledges (SendGo), or restarts the drawing and comes back to its idle
//    point (RestartAndWait), with no help. A go while running is refused by
//    the window: its wake could be taken by a pacing wait, and the
//    acknowledgement would never come.
// 5. RenderThread::Exit (the dialog's end, its destructor, exit()): writes
//    REQ_EXIT and sets g_hWakeEvent whatever the thread does; an idle or pacing
//    wait ends at once, a computing thread ends its run at the next check and
//    returns from its idle point; then the join.
//
// Render thread:
// 6. The idle wait on g_hWakeEvent: ended by the window's next request. The
//    window thread blocks in none of 1 to 5 without having set the wake.
// 7. The pacing waits (parquet step, set frame hold, tracks row end): ended by
//    the timer at the due time or by a request that sets the wake (stop, skip
//    and options set it when g_waitTick is nonzero; exit always).
// g_renderLock is held only for loads and stores, never across a wait, and the
// presenter's lock only while pixels are copied; neither thread waits for the
// other while holding one, so the two locks add no wait of their own.
//
// Ways out: closing the dialog ends and joins the thread (done); the end of
// the application's event loop (QCoreApplication::quit and exit) destroys the
// dialog, which joins it; exit(), also Qt's own when the display connection is
// lost, runs a handler that ends and joins it before the events, whose
// destruction would wait for a blocked thread, are destroyed.

#include <atomic>
#include <cstdint>
#include <mutex>

#include "platform/auto_reset_event.h"

namespace kelvo {

// Requests; the word holds at most one and the window side overwrites it.
inline constexpr std::uint32_t REQ_STOP = 0x100;
inline constexpr std::uint32_t REQ_GO = 0x200;
inline constexpr std::uint32_t REQ_RESTART = 0x10000000;
inline constexpr std::uint32_t REQ_ADVANCE = 0x20000000;
inline constexpr std::uint32_t REQ_OPTIONS = 0x40000000;
// Answered at the idle point: the render thread returns, so that it can be
// joined before the dialog it works for goes away. During a run it ends the
// run like any other request.
inline constexpr std::uint32_t REQ_EXIT = 0x80000000;

extern std::mutex g_renderLock;
extern AutoResetEvent g_hWakeEvent;  // wakes the render thread: a request or a due time
extern AutoResetEvent g_hIdleEvent;  // the render thread has reached its idle point
extern AutoResetEvent g_hAckEvent;   // the render thread has woken at its idle point

extern std::atomic<std::uint32_t> g_request;
extern std::atomic<std::uint32_t> g_nowTick;        // published by the 25 ms timer
extern std::uint32_t g_waitTick;                    // due time waited for; 0 = nobody waits
extern std::atomic<std::uint32_t> g_frameInterval;  // 25 or 100 ms
extern std::atomic<std::int32_t> g_restartDrawing;  // nonzero: start the drawing afresh

// Puts every shared value and event back to its start-up state; the render
// thread must not exist when this is called.
void ResetRenderLink();

}  // namespace kelvo
