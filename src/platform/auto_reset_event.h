#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace kelvo {

// An event that releases exactly one waiter per Set() and then resets itself.
// A Set() that nobody waited for stays pending: the next Wait() returns at once.
class AutoResetEvent {
public:
    AutoResetEvent() = default;
    AutoResetEvent(const AutoResetEvent&) = delete;
    AutoResetEvent& operator=(const AutoResetEvent&) = delete;

    void Set();
    // Blocks until the event is set, then clears it.
    void Wait();
    // Like Wait(), but gives up after the timeout; true when the event was taken.
    bool WaitFor(std::chrono::milliseconds timeout);
    // Forgets a pending Set(); used when a protocol is put back to its start state.
    void Reset();
    // True when a Set() is pending; for tests that check a wake was (not) sent.
    bool IsSet();

private:
    std::mutex m_lock;
    std::condition_variable m_signalled;
    bool m_set = false;
};

}  // namespace kelvo
