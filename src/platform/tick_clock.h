#pragma once

#include <atomic>
#include <cstdint>

namespace kelvo {

// A millisecond clock that wraps at 32 bits, as the animation pacing expects.
class TickClock {
public:
    virtual ~TickClock() = default;
    virtual std::uint32_t Now() const = 0;
};

// Milliseconds of the system's steady clock, cut to 32 bits.
class SteadyTickClock final : public TickClock {
public:
    std::uint32_t Now() const override;
};

// A clock that moves only when told to; tests drive the pacing with it.
class ManualTickClock final : public TickClock {
public:
    explicit ManualTickClock(std::uint32_t start = 0) : m_now(start) {}
    std::uint32_t Now() const override { return m_now.load(); }
    void Set(std::uint32_t now) { m_now.store(now); }
    void Advance(std::uint32_t milliseconds) { m_now.fetch_add(milliseconds); }

private:
    std::atomic<std::uint32_t> m_now;
};

}  // namespace kelvo
