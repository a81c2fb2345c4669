/*
 * Reads the steady clock as milliseconds since its epoch and keeps only the low 32 bits, so the
 * value wraps.
 */
#include "platform/tick_clock.h"

#include <chrono>

namespace kelvo {

std::uint32_t SteadyTickClock::Now() const {
    const auto sinceEpoch = std::chrono::steady_clock::now().time_since_epoch();
    const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch);
    return static_cast<std::uint32_t>(milliseconds.count());
}

}  // namespace kelvo
