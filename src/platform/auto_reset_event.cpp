/*
 * Builds the event from a mutex-guarded flag and a condition variable. Set raises the flag and
 * wakes one waiter, and each successful wait clears the flag again, so a Set that no thread waited
 * for stays pending.
 */
#include "platform/auto_reset_event.h"

namespace kelvo {

void AutoResetEvent::Set() {
    {
        std::lock_guard guard(m_lock);
        m_set = true;
    }
    m_signalled.notify_one();
}

void AutoResetEvent::Wait() {
    std::unique_lock guard(m_lock);
    m_signalled.wait(guard, [this] { return m_set; });
    m_set = false;
}

bool AutoResetEvent::WaitFor(std::chrono::milliseconds timeout) {
    std::unique_lock guard(m_lock);
    // With a predicate, wait_for returns false only when the timeout passed and the flag is still
    // clear.
    if (!m_signalled.wait_for(guard, timeout, [this] { return m_set; })) return false;
    m_set = false;
    return true;
}

void AutoResetEvent::Reset() {
    std::lock_guard guard(m_lock);
    m_set = false;
}

bool AutoResetEvent::IsSet() {
    std::lock_guard guard(m_lock);
    return m_set;
}

}  // namespace kelvo
