// The row hand-off: claims, records and buffers of the pieces.
//
// A record holds ((piece + 1) << 8) | kPublishedBit | buffer once a worker has
// published the piece, and ((piece + 1) << 8) once the consumer has taken it
// over (or moved past it). A record only ever moves on to a later piece or
// from "older" to one of these two states of its own piece, so a worker that
// finds its piece's record at its piece or beyond knows that the consumer no
// longer wants its copy.

#include "render/row_hand_off.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace kelvo {

namespace {

constexpr std::uint64_t kPublishedBit = 0x80;
constexpr std::uint64_t kBufferBits = 0x7F;
static_assert(RowHandOff::kBufferCount <= 128, "a buffer number fits in a record's low 7 bits");
static_assert(RowHandOff::kBuffersPerWorker <= 64, "a worker's free buffers fit in one word");

constexpr std::uint64_t kAllBuffersFree =
    RowHandOff::kBuffersPerWorker == 64 ? ~0ull : (1ull << RowHandOff::kBuffersPerWorker) - 1;

// How often a helper with nothing to do looks again before it sleeps: about
// as long as the render thread takes to plot a batch, and short, so that a
// helper whose render thread the system has put aside gives the core back
// soon (with another program on the other core, a spinning helper takes time
// from the render thread). It sleeps until half its buffers are free, so the
// wake-up is paid once per many batches.
constexpr int kHelperSpins = 200;
// A sleeping helper is woken once half of its buffers are free again, or the
// render thread has moved on by a quarter of the window: one wake-up per
// many batches, not per batch.
constexpr int kWakeBuffers = RowHandOff::kBuffersPerWorker / 2;
constexpr int kWakeSteps = RowHandOff::kWindow / 4;
// A sleeping helper looks again this often even unwoken, so that a pending
// request or a stopping pool is seen.
constexpr auto kHelperNap = std::chrono::milliseconds(2);
// The consumer's patience with a piece a helper holds, before it has timed a
// piece of its own, and at least.
constexpr std::int64_t kFirstPatienceNanoseconds = 200000;
constexpr std::int64_t kLeastPatienceNanoseconds = 20000;

void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

std::int64_t NanosecondsNow() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

RowHandOff::RowHandOff()
    : m_records(std::make_unique<PaddedWord[]>(kWindow)),
      m_freeBuffers(std::make_unique<PaddedWord[]>(kWorkers)) {}

std::uint64_t RowHandOff::Published(std::int64_t piece, int buffer) {
    return (static_cast<std::uint64_t>(piece + 1) << 8) | kPublishedBit |
           static_cast<std::uint64_t>(buffer);
}

std::uint64_t RowHandOff::TakenOver(std::int64_t piece) {
    return static_cast<std::uint64_t>(piece + 1) << 8;
}

std::int64_t RowHandOff::PieceOf(std::uint64_t record) {
    return static_cast<std::int64_t>(record >> 8) - 1;
}

void RowHandOff::Open(std::int64_t count, ComputePiece compute, void* context) {
    // Numbers carry on from the last run, so no record names a piece of this
    // run before it is published.
    m_base = m_end;
    m_end = m_base + std::max<std::int64_t>(count, 0);
    m_compute = compute;
    m_context = context;
    m_counts = Counts{};
    m_averageNanoseconds = 0;
    for (int worker = 0; worker < kWorkers; ++worker) {
        m_freeBuffers[worker].value.store(kAllBuffersFree, std::memory_order_relaxed);
    }
    m_next.value.store(m_base, std::memory_order_relaxed);
    m_consumed.value.store(m_base, std::memory_order_relaxed);
    m_open.store(true, std::memory_order_release);
}

int RowHandOff::BuffersInUse() const {
    int inUse = 0;
    for (int worker = 0; worker < kWorkers; ++worker) {
        const std::uint64_t free = m_freeBuffers[worker].value.load(std::memory_order_acquire);
        inUse += kBuffersPerWorker - __builtin_popcountll(free);
    }
    return inUse;
}

void RowHandOff::Close() {
    m_open.store(false, std::memory_order_seq_cst);
    std::lock_guard guard(m_sleepLock);
    m_wake.notify_all();
}

int RowHandOff::TakeFreeBuffer(int worker, int keep) {
    std::atomic<std::uint64_t>& free = m_freeBuffers[worker].value;
    std::uint64_t mask = free.load(std::memory_order_acquire);
    for (;;) {
        if (__builtin_popcountll(mask) <= keep) return -1;
        const std::uint64_t lowest = mask & (~mask + 1);
        if (free.compare_exchange_weak(mask, mask & ~lowest, std::memory_order_acquire,
                                       std::memory_order_acquire)) {
            return worker * kBuffersPerWorker + __builtin_ctzll(lowest);
        }
    }
}

void RowHandOff::GiveBack(int buffer) {
    const int worker = buffer / kBuffersPerWorker;
    const std::uint64_t bit = 1ull << (buffer % kBuffersPerWorker);
    // Sequentially consistent, like the consumer's position: a helper about
    // to sleep counts itself among the sleepers and then looks at its free
    // buffers, so either it sees this buffer or WakeHelpers sees it.
    const std::uint64_t before = m_freeBuffers[worker].value.fetch_or(bit, std::memory_order_seq_cst);
    if (worker != 0 && __builtin_popcountll(before) + 1 == kWakeBuffers) WakeHelpers();
}

bool RowHandOff::CanClaim(int worker) const {
    if (m_freeBuffers[worker].value.load(std::memory_order_seq_cst) == 0) return false;
    const std::int64_t next = m_next.value.load(std::memory_order_relaxed);
    return next < m_end && next < m_consumed.value.load(std::memory_order_seq_cst) + kWindow;
}

bool RowHandOff::WorthWaking(int worker) const {
    if (__builtin_popcountll(m_freeBuffers[worker].value.load(std::memory_order_seq_cst)) <
        kWakeBuffers) {
        return false;
    }
    const std::int64_t next = m_next.value.load(std::memory_order_relaxed);
    return next < m_end &&
           next + kWakeSteps <= m_consumed.value.load(std::memory_order_seq_cst) + kWindow;
}

std::int64_t RowHandOff::TryClaim() {
    std::int64_t next = m_next.value.load(std::memory_order_relaxed);
    for (;;) {
        if (next >= m_end ||
            next >= m_consumed.value.load(std::memory_order_acquire) + kWindow) {
            return -1;
        }
        if (m_next.value.compare_exchange_weak(next, next + 1, std::memory_order_relaxed)) {
            return next;
        }
    }
}

void RowHandOff::Publish(std::int64_t piece, int buffer) {
    std::atomic<std::uint64_t>& record = m_records[piece % kWindow].value;
    std::uint64_t current = record.load(std::memory_order_relaxed);
    for (;;) {
        if (PieceOf(current) >= piece) {
            // The consumer took the piece over or moved past it: this copy is
            // not wanted, and its buffer is free again at once.
            GiveBack(buffer);
            return;
        }
        if (record.compare_exchange_weak(current, Published(piece, buffer),
                                         std::memory_order_release, std::memory_order_relaxed)) {
            return;
        }
    }
}

int RowHandOff::TakeOverOrUse(std::int64_t piece) {
    std::atomic<std::uint64_t>& record = m_records[piece % kWindow].value;
    std::uint64_t current = record.load(std::memory_order_acquire);
    for (;;) {
        if (PieceOf(current) == piece && (current & kPublishedBit) != 0) {
            return static_cast<int>(current & kBufferBits);
        }
        if (record.compare_exchange_weak(current, TakenOver(piece), std::memory_order_acquire,
                                         std::memory_order_acquire)) {
            return -1;
        }
    }
}

int RowHandOff::ComputeOwn(std::int64_t piece) {
    // The consumer keeps one buffer back from its pieces ahead for this.
    const int buffer = TakeFreeBuffer(0, 0);
    const std::int64_t started = NanosecondsNow();
    m_compute(m_context, piece - m_base, buffer);
    const std::int64_t took = NanosecondsNow() - started;
    m_averageNanoseconds =
        m_averageNanoseconds == 0 ? took : (3 * m_averageNanoseconds + took) / 4;
    ++m_counts.computedByConsumer;
    return buffer;
}

void RowHandOff::WakeHelpers() {
    if (m_sleepers.load(std::memory_order_seq_cst) == 0) return;
    std::lock_guard guard(m_sleepLock);
    m_wake.notify_all();
}

void RowHandOff::Work(int worker, ShouldLeave leave) {
    for (;;) {
        if (!m_open.load(std::memory_order_acquire) || leave()) return;
        if (CanClaim(worker)) {
            const int buffer = TakeFreeBuffer(worker, 0);
            if (buffer >= 0) {
                const std::int64_t piece = TryClaim();
                if (piece >= 0) {
                    m_compute(m_context, piece - m_base, buffer);
                    Publish(piece, buffer);
                    continue;
                }
                GiveBack(buffer);
            }
        }
        // Nothing to claim: the window is full, this helper's buffers all wait
        // for the consumer, or every piece is taken.
        bool ready = false;
        for (int spin = 0; spin < kHelperSpins && !ready; ++spin) {
            CpuRelax();
            ready = CanClaim(worker) || !m_open.load(std::memory_order_relaxed);
        }
        if (ready) continue;
        std::unique_lock lock(m_sleepLock);
        m_sleepers.fetch_add(1, std::memory_order_seq_cst);
        m_wake.wait_for(lock, kHelperNap, [&] {
            return !m_open.load(std::memory_order_seq_cst) || WorthWaking(worker);
        });
        m_sleepers.fetch_sub(1, std::memory_order_seq_cst);
    }
}

int RowHandOff::Acquire(std::int64_t piece) {
    SkipTo(piece);
    const std::int64_t wanted = m_base + piece;
    std::atomic<std::uint64_t>& record = m_records[wanted % kWindow].value;
    std::int64_t deadline = 0;
    for (;;) {
        const std::uint64_t current = record.load(std::memory_order_acquire);
        if (PieceOf(current) == wanted && (current & kPublishedBit) != 0) {
            return static_cast<int>(current & kBufferBits);
        }
        std::int64_t next = m_next.value.load(std::memory_order_relaxed);
        if (next <= wanted) {
            // Nobody has claimed it (every piece before it is used or skipped,
            // so next is this piece): the consumer computes it.
            if (m_next.value.compare_exchange_strong(next, wanted + 1,
                                                     std::memory_order_relaxed)) {
                return ComputeOwn(wanted);
            }
            continue;
        }
        // A helper is computing it. Rather than wait, compute a piece further
        // on, keeping a buffer back for this one.
        if (CanClaim(0)) {
            const int buffer = TakeFreeBuffer(0, 1);
            if (buffer >= 0) {
                const std::int64_t ahead = TryClaim();
                if (ahead >= 0) {
                    m_compute(m_context, ahead - m_base, buffer);
                    ++m_counts.computedByConsumer;
                    Publish(ahead, buffer);
                    deadline = 0;
                    continue;
                }
                GiveBack(buffer);
            }
        }
        const std::int64_t now = NanosecondsNow();
        if (deadline == 0) {
            const std::int64_t patience =
                m_averageNanoseconds == 0
                    ? kFirstPatienceNanoseconds
                    : std::max(4 * m_averageNanoseconds, kLeastPatienceNanoseconds);
            deadline = now + patience;
        } else if (now >= deadline) {
            // The helper has been put aside: its copy will come too late.
            const int published = TakeOverOrUse(wanted);
            if (published >= 0) return published;
            ++m_counts.takenOver;
            return ComputeOwn(wanted);
        }
        for (int i = 0; i < 16; ++i) CpuRelax();
    }
}

void RowHandOff::Release(std::int64_t piece, int buffer) {
    GiveBack(buffer);
    const std::int64_t consumed = m_base + piece + 1;
    m_consumed.value.store(consumed, std::memory_order_seq_cst);
    if (consumed % kWakeSteps == 0) WakeHelpers();
}

void RowHandOff::SkipTo(std::int64_t piece) {
    const std::int64_t target = std::min(m_base + piece, m_end);
    const std::int64_t position = m_consumed.value.load(std::memory_order_relaxed);
    if (target <= position) return;
    // Nobody claims a piece below the target from now on; of those below it,
    // only the ones claimed before can ever be published.
    std::int64_t next = m_next.value.load(std::memory_order_relaxed);
    while (next < target &&
           !m_next.value.compare_exchange_weak(next, target, std::memory_order_relaxed)) {
    }
    const std::int64_t claimed = std::min(next, target);
    for (std::int64_t skipped = position; skipped < claimed; ++skipped) {
        const int buffer = TakeOverOrUse(skipped);
        if (buffer >= 0) GiveBack(buffer);
    }
    m_consumed.value.store(target, std::memory_order_seq_cst);
    WakeHelpers();
}

}  // namespace kelvo
