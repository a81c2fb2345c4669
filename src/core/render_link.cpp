/*
 * Defines the shared request word, clock values, render lock and three events of the render link,
 * and ResetRenderLink, which under the lock restores each value to its start-up setting and clears
 * every event.
 */
#include "core/render_link.h"

namespace kelvo {

std::mutex g_renderLock;
AutoResetEvent g_hWakeEvent;
AutoResetEvent g_hIdleEvent;
AutoResetEvent g_hAckEvent;

std::atomic<std::uint32_t> g_request{REQ_STOP};
std::atomic<std::uint32_t> g_nowTick{0};
std::uint32_t g_waitTick = 0;
std::atomic<std::uint32_t> g_frameInterval{25};
std::atomic<std::int32_t> g_restartDrawing{0};

void ResetRenderLink() {
    std::lock_guard guard(g_renderLock);
    g_request = REQ_STOP;
    g_nowTick = 0;
    g_waitTick = 0;
    g_frameInterval = 25;
    g_restartDrawing = 0;
    g_hWakeEvent.Reset();
    g_hIdleEvent.Reset();
    g_hAckEvent.Reset();
}

}  // namespace kelvo
