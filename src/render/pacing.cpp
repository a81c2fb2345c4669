/*
 * Render-thread pacing: a request is taken under g_renderLock, and when none is pending, the wait
 * is recorded in g_waitTick in that same locked section before the thread sleeps on g_hWakeEvent
 * and takes the request again.
 */
#include "render/pacing.h"

#include <mutex>

#include "core/render_link.h"

namespace kelvo {

std::uint32_t g_nextDueTick = 0;

std::uint32_t TakeRequest() {
    std::lock_guard guard(g_renderLock);
    return g_request.exchange(0);
}

std::uint32_t TakeRequestOrWait(std::uint32_t due, WaitRule rule) {
    {
        std::lock_guard guard(g_renderLock);
        const std::uint32_t request = g_request.exchange(0);
        if (request != 0) return request;
        const std::uint32_t now = g_nowTick.load();
        // With kDueTolerance 3, a due time 5 ms after now waits under BeyondTolerance (5 - 3 = 2 >
        // 0), but one 3 ms ahead does not.
        const bool ahead = rule == WaitRule::BeyondTolerance
                               ? TickDifference(due, now + kDueTolerance) > 0
                               : TickDifference(due, now) >= 0;
        if (!ahead) return 0;
        g_waitTick = WaitTickFor(due);
    }
    return SleepThenTakeRequest();
}

std::uint32_t SleepThenTakeRequest() {
    g_hWakeEvent.Wait();
    return TakeRequest();
}

std::uint32_t DueAfter(std::uint32_t base, std::int32_t intervals) {
    return base + static_cast<std::uint32_t>(intervals) * g_frameInterval.load();
}

}  // namespace kelvo
