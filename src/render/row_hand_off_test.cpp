// The row hand-off: the consumer gets every piece whole and in order, from a
// helper or from its own computation, with skips, with a helper that stalls
// while holding a piece, and when it closes in the middle; every buffer comes
// back. Built and run under ThreadSanitizer as well.

#include "render/row_hand_off.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

namespace kelvo {
namespace {

// Words of a piece's result: enough that a torn or stale buffer shows.
constexpr int kWords = 16;

std::uint64_t WordOf(std::int64_t piece, int word) {
    return static_cast<std::uint64_t>(piece) * 0x9E3779B97F4A7C15ull + static_cast<std::uint64_t>(word);
}

// Helpers on threads of their own and buffers whose contents name their piece.
class RowHandOffTest : public ::testing::Test {
protected:
    RowHandOffTest() : m_buffers(RowHandOff::kBufferCount * kWords, 0) {}
    ~RowHandOffTest() override { StopHelpers(); }

    static void Compute(void* context, std::int64_t piece, int buffer) {
        auto* test = static_cast<RowHandOffTest*>(context);
        test->m_computed.fetch_add(1);
        // A piece the test holds back stalls its helper until released.
        if (piece == test->m_stalledPiece.load() && std::this_thread::get_id() != test->m_consumer) {
            test->m_stallReached.store(true);
            while (test->m_stalledPiece.load() == piece) std::this_thread::yield();
        }
        for (int word = 0; word < kWords; ++word) {
            test->m_buffers[static_cast<std::size_t>(buffer) * kWords + word] = WordOf(piece, word);
        }
    }

    void Open(std::int64_t count) {
        m_consumer = std::this_thread::get_id();
        m_handOff.Open(count, Compute, this);
    }

    void StartHelpers(int count) {
        for (int worker = 1; worker <= count; ++worker) {
            m_helpers.emplace_back([this, worker] { m_handOff.Work(worker, [] { return false; }); });
        }
    }

    void StopHelpers() {
        m_handOff.Close();
        m_stalledPiece.store(-1);
        for (std::thread& helper : m_helpers) helper.join();
        m_helpers.clear();
    }

    // Acquires piece `piece`, checks its words and releases it.
    void Use(std::int64_t piece) {
        const int buffer = m_handOff.Acquire(piece);
        ASSERT_GE(buffer, 0);
        ASSERT_LT(buffer, RowHandOff::kBufferCount);
        for (int word = 0; word < kWords; ++word) {
            ASSERT_EQ(m_buffers[static_cast<std::size_t>(buffer) * kWords + word], WordOf(piece, word))
                << "piece " << piece << ", word " << word;
        }
        m_handOff.Release(piece, buffer);
    }

    // Waits, with a time-out, until `condition` holds.
    template <typename Condition>
    static bool Eventually(Condition condition) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > giveUp) return false;
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        return true;
    }

    RowHandOff m_handOff;
    std::vector<std::uint64_t> m_buffers;
    std::vector<std::thread> m_helpers;
    std::thread::id m_consumer;
    std::atomic<std::int64_t> m_computed{0};
    std::atomic<std::int64_t> m_stalledPiece{-1};
    std::atomic<bool> m_stallReached{false};
};

TEST_F(RowHandOffTest, TheConsumerAloneComputesEveryPieceInOrder) {
    Open(300);
    for (std::int64_t piece = 0; piece < 300; ++piece) Use(piece);
    EXPECT_EQ(m_handOff.CountsSinceOpen().computedByConsumer, 300);
    EXPECT_EQ(m_computed.load(), 300);
}

TEST_F(RowHandOffTest, HelpersAndTheConsumerShareThePiecesOfSeveralRuns) {
    // Runs of several lengths, each longer than the window and the buffers.
    for (const int helpers : {1, 3}) {
        for (const std::int64_t count : {std::int64_t{1}, std::int64_t{500}}) {
            m_computed.store(0);
            Open(count);
            StartHelpers(helpers);
            // Let a helper publish the first piece, so that it surely takes part.
            if (count > 1) {
                ASSERT_TRUE(Eventually([&] { return m_computed.load() > 1; }));
            }
            for (std::int64_t piece = 0; piece < count; ++piece) Use(piece);
            StopHelpers();
            const RowHandOff::Counts counts = m_handOff.CountsSinceOpen();
            if (count > 1) {
                EXPECT_LT(counts.computedByConsumer, count);
            }
            // Nothing is computed twice but what was taken over.
            EXPECT_LE(m_computed.load(), count + counts.takenOver);
            EXPECT_EQ(m_handOff.BuffersInUse(), 0) << helpers << " helpers, " << count << " pieces";
        }
    }
}

TEST_F(RowHandOffTest, SkippedPiecesAreNeverHandedOutAndTheirBuffersComeBack) {
    Open(2000);
    StartHelpers(2);
    // Rows of 20 pieces; every other row is skipped, as a tracks frame skips
    // the rows after a row that plotted nothing. The skips run through many
    // times the buffers there are.
    for (std::int64_t row = 0; row < 100; row += 2) {
        for (std::int64_t piece = row * 20; piece < row * 20 + 20; ++piece) Use(piece);
        m_handOff.SkipTo((row + 2) * 20);
    }
    StopHelpers();
    EXPECT_EQ(m_handOff.BuffersInUse(), 0);
}

TEST_F(RowHandOffTest, APieceAStalledHelperHoldsIsComputedAgainByTheConsumer) {
    m_stalledPiece.store(5);
    Open(200);
    StartHelpers(1);
    ASSERT_TRUE(Eventually([&] { return m_stallReached.load(); }));
    // The helper holds piece 5 and does not come back until released.
    for (std::int64_t piece = 0; piece < 200; ++piece) Use(piece);
    EXPECT_GE(m_handOff.CountsSinceOpen().takenOver, 1);
    // Its late copy is thrown away and its buffer comes back.
    StopHelpers();
    EXPECT_EQ(m_handOff.BuffersInUse(), 0);
}

TEST_F(RowHandOffTest, ClosingInTheMiddleLetsEveryHelperLeave) {
    Open(1000000);
    StartHelpers(3);
    for (std::int64_t piece = 0; piece < 50; ++piece) Use(piece);
    StopHelpers();  // joins: a helper that stayed in Work would hang the test
    // A new run starts clean after the unfinished one.
    m_computed.store(0);
    Open(100);
    StartHelpers(2);
    for (std::int64_t piece = 0; piece < 100; ++piece) Use(piece);
    StopHelpers();
    EXPECT_EQ(m_handOff.BuffersInUse(), 0);
}

}  // namespace
}  // namespace kelvo
