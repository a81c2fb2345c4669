#pragma once

// Request taking and due-time waits of the render thread, shared by the parquet
// loop, the set animation and the orbit tracks.
//
// Rules for callers:
// - Call these from the render thread only, without g_renderLock held.
// - Times are 32-bit milliseconds that wrap; compare them with TickDifference,
//   never with < or > directly, so that the 49.7-day wrap of the clock costs at
//   most one late frame.

#include <cstdint>

namespace kelvo {

// The due time of the next step, frame or row. Render thread only.
extern std::uint32_t g_nextDueTick;

// Due times are met up to this many milliseconds early.
inline constexpr std::uint32_t kDueTolerance = 3;

// later - earlier as a signed number of milliseconds (wrap-aware).
constexpr std::int32_t TickDifference(std::uint32_t later, std::uint32_t earlier) {
    return static_cast<std::int32_t>(later - earlier);
}

// Takes the request under g_renderLock: returns it and leaves 0 behind.
std::uint32_t TakeRequest();

// When a pacing wait is due.
enum class WaitRule {
    // The due time lies more than the tolerance ahead of g_nowTick (parquet steps).
    BeyondTolerance,
    // The due time has not passed yet (the hold after a set frame).
    NotPassed,
};

// Takes the request; when there is none and `rule` says the due time is still
// ahead, records it in g_waitTick, sleeps on g_hWakeEvent until the timer or
// the window wakes the thread, and takes the request again.
std::uint32_t TakeRequestOrWait(std::uint32_t due, WaitRule rule);

// The second half of every pacing wait: the caller has stored the due time in
// g_waitTick under the lock, in the same locked section in which it took the
// request. Sleeps on g_hWakeEvent until the timer or the window wakes the
// thread, then takes the request.
std::uint32_t SleepThenTakeRequest();

// `intervals` frame intervals after `base`, with the interval read now.
std::uint32_t DueAfter(std::uint32_t base, std::int32_t intervals);

// The value stored in g_waitTick for a due time: 0 means "nobody waits", so a
// due time that wrapped to exactly 0 is waited for as 1.
constexpr std::uint32_t WaitTickFor(std::uint32_t due) { return due != 0 ? due : 1; }

}  // namespace kelvo
