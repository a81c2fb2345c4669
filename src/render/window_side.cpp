#include "render/window_side.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <utility>

#include "core/render_link.h"
#include "platform/worker_thread.h"
#include "render/pacing.h"
#include "render/render_thread.h"

namespace kelvo {

namespace {

// The idle count of the thread when the last go was sent. Window thread only.
std::uint32_t g_idleCountAtGo = 0;

// The render thread that exit() must end; at most one exists at a time.
std::atomic<RenderThread*> g_liveRenderThread{nullptr};

void EndRenderThreadAtExit() {
    if (RenderThread* thread = g_liveRenderThread.load()) thread->Exit();
}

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
    std::uint32_t acksBefore = 0;
    {
        std::lock_guard guard(g_renderLock);
        g_request = REQ_GO;
        acksBefore = g_renderAckCount;
        g_idleCountAtGo = g_renderIdleCount;
    }
    g_hWakeEvent.Set();
    for (;;) {
        {
            std::lock_guard guard(g_renderLock);
            if (g_renderAckCount != acksBefore) return;
        }
        g_hAckEvent.Wait();
    }
}

bool RunEndedSinceGo() {
    std::lock_guard guard(g_renderLock);
    return g_renderIdleCount != g_idleCountAtGo;
}

void RestartAndWait() {
    std::uint32_t acksBefore = 0;
    {
        std::lock_guard guard(g_renderLock);
        g_request = REQ_RESTART;
        acksBefore = g_renderAckCount;
        g_hWakeEvent.Set();
    }
    WaitOnIdleEventUntil(
        [acksBefore] { return g_renderIdle && g_renderAckCount != acksBefore; });
}

RenderThread::~RenderThread() { Exit(); }

bool RenderThread::Start(DialogState& dialog) {
    std::lock_guard threadGuard(m_lock);
    if (m_thread.joinable()) return true;
    {
        std::lock_guard guard(g_renderLock);
        g_renderIdle = false;
        g_renderIdleCount = 0;
        g_renderAckCount = 0;
        g_idleCountAtGo = 0;
    }
    std::optional<std::thread> thread = StartLowPriorityThread([&dialog] { RenderThreadProc(dialog); });
    if (!thread) return false;
    m_thread = std::move(*thread);
    // Registered once, at the first start: exit() runs it before it destroys
    // the globals made before that moment, the events among them, whose
    // destruction would wait forever for a thread blocked on them.
    static const bool registered = std::atexit(EndRenderThreadAtExit) == 0;
    (void)registered;
    g_liveRenderThread = this;
    return true;
}

bool RenderThread::IsStarted() const {
    std::lock_guard threadGuard(m_lock);
    return m_thread.joinable();
}

void RenderThread::Exit() {
    std::lock_guard threadGuard(m_lock);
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
    RenderThread* self = this;
    g_liveRenderThread.compare_exchange_strong(self, nullptr);
}

}  // namespace kelvo
