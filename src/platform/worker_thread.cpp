#include "platform/worker_thread.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <utility>

namespace kelvo {

namespace {

// Linux keeps a nice value per thread; raising it by two is "below normal".
constexpr int kBelowNormalNiceStep = 2;

void LowerCurrentThreadPriority() {
    const auto threadId = static_cast<id_t>(syscall(SYS_gettid));
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, threadId);
    if (errno != 0) return;
    // A refusal only leaves the thread at normal priority, which is harmless.
    (void)setpriority(PRIO_PROCESS, threadId, current + kBelowNormalNiceStep);
}

}  // namespace

std::thread StartLowPriorityThread(std::function<void()> body) {
    return std::thread([work = std::move(body)] {
        LowerCurrentThreadPriority();
        work();
    });
}

}  // namespace kelvo
