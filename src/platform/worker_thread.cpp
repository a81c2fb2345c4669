#include "platform/worker_thread.h"

#if !defined(__EMSCRIPTEN__)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include <mutex>
#include <system_error>
#include <utility>

namespace kelvo {

namespace {

std::mutex g_gateLock;
ThreadCreationGate g_gate;

bool GateAllows() {
    std::lock_guard guard(g_gateLock);
    return !g_gate || g_gate();
}

void LowerCurrentThreadPriority() {
#if defined(__EMSCRIPTEN__)
    // A browser's workers have no priorities to lower.
#else
    // Linux keeps a nice value per thread; raising it by two is "below normal".
    constexpr int kBelowNormalNiceStep = 2;
    const auto threadId = static_cast<id_t>(syscall(SYS_gettid));
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, threadId);
    if (errno != 0) return;
    // A refusal only leaves the thread at normal priority, which is harmless.
    (void)setpriority(PRIO_PROCESS, threadId, current + kBelowNormalNiceStep);
#endif
}

// Creates the thread unless the gate refuses it; `prepare` runs first in the
// new thread.
std::optional<std::thread> StartGatedThread(void (*prepare)(), std::function<void()> body) {
    if (!GateAllows()) return std::nullopt;
    try {
        return std::thread([prepare, work = std::move(body)] {
            if (prepare != nullptr) prepare();
            work();
        });
    } catch (const std::system_error&) {
        // The system has no thread (or no stack for one) to give.
        return std::nullopt;
    }
}

}  // namespace

std::optional<std::thread> StartLowPriorityThread(std::function<void()> body) {
    return StartGatedThread(LowerCurrentThreadPriority, std::move(body));
}

std::optional<std::thread> StartThreadAtCallerPriority(std::function<void()> body) {
    return StartGatedThread(nullptr, std::move(body));
}

void SetThreadCreationGate(ThreadCreationGate gate) {
    std::lock_guard guard(g_gateLock);
    g_gate = std::move(gate);
}

}  // namespace kelvo
