#include "render/window_side.h"

#include <mutex>

#include "core/render_link.h"
#include "platform/worker_thread.h"
#include "render/pacing.h"
#include "render/render_thread.h"

namespace kelvo {

namespace {

// Blocks until `reached` holds, checked under g_renderLock. The idle event
// only says "look again": a signal left over from a run that ended by itself
// must not pass for the end of the run the caller is waiting for.
template <typename Condition>
void WaitOnIdleEventUntil(Condition reached) {
    for (;;) {
        {
            std::lock_guard guard(g_renderLock);
            if (reached()) return;
        }
        g_hIdleEvent.Wait();
    }
}

}  // namespace

void PublishTick(std::uint32_t time) {
    std::lock_guard guard(g_renderLock);
    g_nowTick = time;
    if (g_waitTick != 0 && TickDifference(time, g_waitTick - kDueTolerance) >= 0) {
        g_hWakeEvent.Set();
        g_waitTick = 0;
    }
}

void SendRequest(std::uint32_t request, bool running) {
    std::lock_guard guard(g_renderLock);
    g_request = request;
    if (running && g_waitTick != 0) {
        g_waitTick = 0;
        g_hWakeEvent.Set();
    }
}

void StopRendering() {
    {
        std::lock_guard guard(g_renderLock);
        g_request = REQ_STOP;
        if (g_waitTick != 0) {
            g_hWakeEvent.Set();
            g_waitTick = 0;
        }
    }
    WaitForRenderIdle();
}

void WaitForRenderIdle() {
    WaitOnIdleEventUntil([] { return g_renderIdle; });
}

void SendGo() {
    std::uint32_t wakesBefore = 0;
    {
        std::lock_guard guard(g_renderLock);
        g_request = REQ_GO;
        wakesBefore = g_renderWakeCount;
    }
    g_hWakeEvent.Set();
    for (;;) {
        {
            std::lock_guard guard(g_renderLock);
            if (g_renderWakeCount != wakesBefore) return;
        }
        g_hAckEvent.Wait();
    }
}

void RestartAndWait() {
    std::uint32_t wakesBefore = 0;
    {
        std::lock_guard guard(g_renderLock);
        g_request = REQ_RESTART;
        wakesBefore = g_renderWakeCount;
        g_hWakeEvent.Set();
    }
    WaitOnIdleEventUntil(
        [wakesBefore] { return g_renderIdle && g_renderWakeCount != wakesBefore; });
}

RenderThread::~RenderThread() { Exit(); }

void RenderThread::Start(DialogState& dialog) {
    if (m_thread.joinable()) return;
    {
        std::lock_guard guard(g_renderLock);
        g_renderIdle = false;
        g_renderWakeCount = 0;
    }
    m_thread = StartLowPriorityThread([&dialog] { RenderThreadProc(dialog); });
}

void RenderThread::Exit() {
    if (!m_thread.joinable()) return;
    {
        std::lock_guard guard(g_renderLock);
        g_request = REQ_EXIT;
        g_waitTick = 0;
    }
    // Wakes the thread at its idle point or in a pacing wait; a thread that is
    // computing finds the request at its next check.
    g_hWakeEvent.Set();
    m_thread.join();
}

}  // namespace kelvo
