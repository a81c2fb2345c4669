#pragma once

// Two presses of the first mouse button closer than 400 ms are a double
// click; the press that completes one starts no new one.

#include <cstdint>
#include <optional>

namespace kelvo {

class DoubleClick {
public:
    static constexpr std::uint32_t kWithinMs = 400;

    // A press at `timeMs` (the server's 32-bit millisecond time, which may
    // wrap); true when it completes a double click.
    bool Press(std::uint32_t timeMs) {
        if (m_last && timeMs - *m_last <= kWithinMs) {
            m_last.reset();
            return true;
        }
        m_last = timeMs;
        return false;
    }

private:
    std::optional<std::uint32_t> m_last;
};

}  // namespace kelvo
