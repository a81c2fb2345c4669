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
