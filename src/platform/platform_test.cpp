#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <optional>
#include <thread>

#include "platform/auto_reset_event.h"
#include "platform/page_allocation.h"
#include "platform/tick_clock.h"
#include "platform/worker_thread.h"

namespace kelvo {
namespace {

using std::chrono::milliseconds;

TEST(AutoResetEventTest, SetBeforeWaitStaysPendingForOneWait) {
    AutoResetEvent event;
    event.Set();
    event.Set();  // two sets before a wait release only one waiter
    EXPECT_TRUE(event.WaitFor(milliseconds(0)));
    EXPECT_FALSE(event.WaitFor(milliseconds(10)));
}

TEST(AutoResetEventTest, ResetDropsAPendingSet) {
    AutoResetEvent event;
    event.Set();
    event.Reset();
    EXPECT_FALSE(event.IsSet());
    EXPECT_FALSE(event.WaitFor(milliseconds(5)));
}

TEST(AutoResetEventTest, SetWakesAThreadThatWaits) {
    AutoResetEvent event;
    std::atomic<bool> woke{false};
    std::thread waiter([&] {
        event.Wait();
        woke = true;
    });
    event.Set();
    waiter.join();
    EXPECT_TRUE(woke);
    EXPECT_FALSE(event.IsSet());
}

TEST(WorkerThreadTest, RunsTheBody) {
    std::atomic<int> runs{0};
    std::optional<std::thread> worker = StartLowPriorityThread([&] { ++runs; });
    ASSERT_TRUE(worker.has_value());
    worker->join();
    EXPECT_EQ(runs, 1);
}

TEST(WorkerThreadTest, GateRefusesAThreadAndTheBodyNeverRuns) {
    std::atomic<int> runs{0};
    SetThreadCreationGate([] { return false; });
    EXPECT_FALSE(StartLowPriorityThread([&] { ++runs; }).has_value());
    SetThreadCreationGate(nullptr);
    std::optional<std::thread> worker = StartLowPriorityThread([&] { ++runs; });
    ASSERT_TRUE(worker.has_value());
    worker->join();
    EXPECT_EQ(runs, 1);
}

// The nice value of the calling thread.
int CurrentThreadNice() {
    return getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)));
}

TEST(WorkerThreadTest, HelperThreadsKeepTheCallersPriorityAndAskTheGate) {
    const int callerNice = CurrentThreadNice();
    std::atomic<int> lowNice{0};
    std::atomic<int> helperNice{0};
    std::optional<std::thread> low = StartLowPriorityThread([&] { lowNice = CurrentThreadNice(); });
    std::optional<std::thread> helper =
        StartThreadAtCallerPriority([&] { helperNice = CurrentThreadNice(); });
    ASSERT_TRUE(low.has_value());
    ASSERT_TRUE(helper.has_value());
    low->join();
    helper->join();
    EXPECT_EQ(helperNice, callerNice);
    // The nice value may be at the system's limit already, and then cannot rise.
    EXPECT_GE(lowNice, callerNice);
    if (callerNice < 17) {
        EXPECT_GT(lowNice, callerNice);
    }

    SetThreadCreationGate([] { return false; });
    EXPECT_FALSE(StartThreadAtCallerPriority([] {}).has_value());
    SetThreadCreationGate(nullptr);
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizers reserve far more address space than a limit like the one
// below allows, so the refusal by the system is checked in the plain build only.
#define KELVO_ADDRESS_SPACE_LIMITS_WORK 0
#else
#define KELVO_ADDRESS_SPACE_LIMITS_WORK 1

// Limits the address space to what the process uses now plus a megabyte, too
// little for a thread's stack, and ends the process with 0 when the thread was
// refused, 1 when it started and 2 when the limit could not be set.
[[noreturn]] void StartAThreadWithoutAddressSpace() {
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    const auto inUse = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
    rlimit limit{};
    limit.rlim_cur = limit.rlim_max = inUse + 1024 * 1024;
    if (setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(2);
    const bool started = StartLowPriorityThread([] {}).has_value();
    std::_Exit(started ? 1 : 0);
}
#endif

// The system itself refuses. The limit is set in a child process.
TEST(WorkerThreadDeathTest, ThreadRefusedByTheSystemIsReportedNotThrown) {
#if !KELVO_ADDRESS_SPACE_LIMITS_WORK
    GTEST_SKIP() << "address-space limits do not work under the sanitizers";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(StartAThreadWithoutAddressSpace(), ::testing::ExitedWithCode(0), "");
#endif
}

TEST(TickClockTest, ManualClockWrapsAt32Bits) {
    ManualTickClock clock(0xFFFFFFF0u);
    clock.Advance(0x20);
    EXPECT_EQ(clock.Now(), 0x10u);
}

TEST(TickClockTest, SteadyClockDoesNotGoBackwards) {
    SteadyTickClock clock;
    const std::uint32_t first = clock.Now();
    std::this_thread::sleep_for(milliseconds(2));
    EXPECT_GE(static_cast<std::uint32_t>(clock.Now() - first), 1u);
}

class PageAllocationTest : public ::testing::Test {
protected:
    void TearDown() override { SetPageAllocationGate(nullptr); }
};

TEST_F(PageAllocationTest, GivesZeroedWritableMemory) {
    auto* block = static_cast<std::uint8_t*>(AllocatePages(kAllocationGranularity));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block[0], 0);
    EXPECT_EQ(block[kAllocationGranularity - 1], 0);
    std::memset(block, 0xAB, kAllocationGranularity);
    EXPECT_EQ(block[kAllocationGranularity - 1], 0xAB);
    FreePages(block, kAllocationGranularity);
}

TEST_F(PageAllocationTest, RejectsSizesOffTheGranularity) {
    EXPECT_EQ(AllocatePages(0), nullptr);
    EXPECT_EQ(AllocatePages(kAllocationGranularity + 4096), nullptr);
}

TEST_F(PageAllocationTest, GateRefusesTheSizesItIsAskedTo) {
    SetPageAllocationGate([](std::size_t bytes) { return bytes <= kAllocationGranularity; });
    EXPECT_EQ(AllocatePages(2 * kAllocationGranularity), nullptr);
    void* small = AllocatePages(kAllocationGranularity);
    EXPECT_NE(small, nullptr);
    FreePages(small, kAllocationGranularity);
    SetPageAllocationGate(nullptr);
    void* large = AllocatePages(2 * kAllocationGranularity);
    EXPECT_NE(large, nullptr);
    FreePages(large, 2 * kAllocationGranularity);
}

}  // namespace
}  // namespace kelvo
