#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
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
    std::thread worker = StartLowPriorityThread([&] { ++runs; });
    worker.join();
    EXPECT_EQ(runs, 1);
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
