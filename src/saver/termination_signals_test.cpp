/*
 * Checks that TerminationSignals makes its descriptor readable for each of its three signals,
 * whether the signal is aimed at one other thread with tgkill or at the whole process, and that
 * its destructor puts back the SIGHUP disposition it replaced. Each test installs its own instance
 * and drops it at the end of its scope, so only one exists at a time.
 */
#include "saver/termination_signals.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace kelvo {
namespace {

// True when the descriptor becomes readable within five seconds.
bool Readable(int descriptor) {
    pollfd wait{descriptor, POLLIN, 0};
    // poll gives 1 when the one descriptor is ready, 0 on the timeout and -1 on error, so only a
    // ready descriptor with POLLIN counts.
    return ::poll(&wait, 1, 5000) == 1 && (wait.revents & POLLIN) != 0;
}

// A thread that runs until told to end, and its kernel thread id.
class Worker {
public:
    // Returns only once the thread has stored its id, so Id() never gives 0 to tgkill.
    Worker()
        : m_thread([this] {
              m_id = static_cast<pid_t>(::syscall(SYS_gettid));
              while (!m_done) std::this_thread::sleep_for(std::chrono::milliseconds(1));
          }) {
        while (m_id == 0) std::this_thread::yield();
    }
    ~Worker() {
        m_done = true;
        m_thread.join();
    }
    pid_t Id() const { return m_id; }

private:
    std::atomic<pid_t> m_id{0};
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

TEST(TerminationSignalsTest, ASignalSentToAnotherThreadReachesTheDescriptor) {
    const std::unique_ptr<TerminationSignals> signals = TerminationSignals::Install();
    ASSERT_TRUE(signals);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        const Worker worker;
        // Workers start after Install and so inherit the unblocked mask: the handler runs on the
        // worker's thread.
        ASSERT_EQ(::syscall(SYS_tgkill, ::getpid(), worker.Id(), signal), 0);
        EXPECT_TRUE(Readable(signals->Descriptor())) << signal;
        EXPECT_TRUE(signals->Arrived());
        // The first Arrived drained the pipe, so each signal of the loop starts from an empty one.
        EXPECT_FALSE(signals->Arrived());
    }
}

TEST(TerminationSignalsTest, ASignalSentToTheProcessReachesTheDescriptor) {
    const std::unique_ptr<TerminationSignals> signals = TerminationSignals::Install();
    ASSERT_TRUE(signals);
    const Worker worker;  // the kernel may pick either thread
    ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
    EXPECT_TRUE(Readable(signals->Descriptor()));
    EXPECT_TRUE(signals->Arrived());
}

TEST(TerminationSignalsTest, TheFormerDispositionsComeBack) {
    struct sigaction before = {};
    ASSERT_EQ(::sigaction(SIGHUP, nullptr, &before), 0);
    {
        const std::unique_ptr<TerminationSignals> signals = TerminationSignals::Install();
        ASSERT_TRUE(signals);
        struct sigaction during = {};
        ASSERT_EQ(::sigaction(SIGHUP, nullptr, &during), 0);
        EXPECT_NE(during.sa_handler, before.sa_handler);
    }
    struct sigaction after = {};
    ASSERT_EQ(::sigaction(SIGHUP, nullptr, &after), 0);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}

}  // namespace
}  // namespace kelvo
