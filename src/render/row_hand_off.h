#pragma once

// The row hand-off: pieces of work numbered 0, 1, 2, ... (the batches of
// columns of a tracks frame's rows, one row after the other) computed by the
// row pool's helpers and by the render thread, and used by the render thread
// strictly in order.
//
// Every worker computes into buffers of its own; a finished piece is
// published by storing its number and its buffer in the piece's record, and
// the render thread gives the buffer back once it has used the piece. So the
// helpers run ahead of the render thread by up to kWindow pieces, across the
// ends of rows, and nobody waits for a row to be opened.
//
// The render thread never waits long for a helper: a piece that nobody has
// claimed yet it computes itself, while it waits it computes pieces further
// on, and a piece that a helper has held for longer than a few of the render
// thread's own pieces take (a helper the system has put aside, while another
// program uses the other core) it computes once more itself. Pieces are pure
// functions of their number, so either copy gives the same result; the
// helper's late copy is thrown away.
//
// Rules for callers:
// - One thread, the consumer (the render thread, or a test thread), calls
//   Open, Acquire, Release, SkipTo and Close; helpers call Work. The consumer
//   opens the pieces before it lets the helpers in (the row pool's
//   BeginPieces), and after Close waits until they have left Work
//   (FinishRows or StopRows) before it opens again.
// - A piece's computation writes only its buffer and reads only what stays
//   fixed from Open to Close.
// - Acquire(p) for increasing p; each acquired piece is released before the
//   next Acquire. SkipTo moves past pieces that will not be acquired.

#include <atomic>
#include <cstdint>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace kelvo {

class RowHandOff {
public:
    // Computes piece `piece` (0-based within the opened run) into buffer
    // `buffer`; may run on several threads at once for different pieces.
    using ComputePiece = void (*)(void* context, std::int64_t piece, int buffer);
    // True when a helper must leave Work at once (a request is pending, or
    // the row pool is stopping).
    using ShouldLeave = bool (*)();

    // Workers: the consumer (worker 0) and up to kMaxHelpers helpers (1 ..).
    static constexpr int kMaxHelpers = 3;
    static constexpr int kWorkers = kMaxHelpers + 1;
    // Buffers of each worker; a helper with all of them published and not yet
    // used waits.
    static constexpr int kBuffersPerWorker = 32;
    // Pieces past the consumer's position that may be claimed.
    static constexpr int kWindow = 64;
    // The buffers callers provide storage for, numbered 0 .. kBufferCount - 1.
    static constexpr int kBufferCount = kWorkers * kBuffersPerWorker;

    RowHandOff();
    RowHandOff(const RowHandOff&) = delete;
    RowHandOff& operator=(const RowHandOff&) = delete;

    // Opens pieces 0 .. count - 1, computed by `compute` with `context`.
    void Open(std::int64_t count, ComputePiece compute, void* context);

    // No piece is claimed any more; waiting helpers are woken and leave Work
    // after the piece they are computing.
    void Close();
    bool IsOpen() const { return m_open.load(std::memory_order_acquire); }

    // The helper loop of worker `worker` (1 .. kMaxHelpers): claims pieces in
    // order, computes and publishes them, until Close or `leave()`.
    void Work(int worker, ShouldLeave leave);

    // The buffer that holds piece `piece`, computed by a helper or, when that
    // would mean waiting, by the consumer itself. Consumer only.
    int Acquire(std::int64_t piece);
    // Gives the buffer of the acquired piece `piece` back.
    void Release(std::int64_t piece, int buffer);
    // Moves the consumer's position to `piece` without acquiring the pieces
    // before it (no-op when it is there already).
    void SkipTo(std::int64_t piece);

    // Counts since Open, for tests and benchmarks: pieces the consumer
    // computed itself (unclaimed or ahead), and pieces it computed again
    // because a helper held them too long.
    struct Counts {
        std::int64_t computedByConsumer = 0;
        std::int64_t takenOver = 0;
    };
    Counts CountsSinceOpen() const { return m_counts; }

    // Buffers that are neither free nor holding a piece the consumer will
    // use: 0 after a run whose every piece was acquired or skipped, once the
    // helpers have left Work. Tests only.
    int BuffersInUse() const;

private:
    struct alignas(64) PaddedWord {
        std::atomic<std::uint64_t> value{0};
    };
    struct alignas(64) PaddedCounter {
        std::atomic<std::int64_t> value{0};
    };

    static std::uint64_t Published(std::int64_t piece, int buffer);
    static std::uint64_t TakenOver(std::int64_t piece);
    static std::int64_t PieceOf(std::uint64_t record);

    int TakeFreeBuffer(int worker, int keep);
    void GiveBack(int buffer);
    std::int64_t TryClaim();
    bool CanClaim(int worker) const;
    // Enough room for a sleeping helper to be woken for.
    bool WorthWaking(int worker) const;
    void Publish(std::int64_t piece, int buffer);
    // Marks piece `piece` as the consumer's own; returns the published buffer
    // instead when a helper published it first, else -1.
    int TakeOverOrUse(std::int64_t piece);
    int ComputeOwn(std::int64_t piece);
    void WakeHelpers();

    // Pieces are numbered absolutely across runs (m_base + piece), so records
    // never need clearing: a record names the piece it belongs to.
    std::int64_t m_base = 0;
    std::int64_t m_end = 0;
    ComputePiece m_compute = nullptr;
    void* m_context = nullptr;
    Counts m_counts;
    // The consumer's patience with a claimed piece, in nanoseconds: a few
    // times what its own pieces take.
    std::int64_t m_averageNanoseconds = 0;

    alignas(64) std::atomic<bool> m_open{false};
    PaddedCounter m_next;      // next piece to claim
    PaddedCounter m_consumed;  // the consumer has used every piece below
    std::unique_ptr<PaddedWord[]> m_records;     // kWindow records, piece % kWindow
    std::unique_ptr<PaddedWord[]> m_freeBuffers;  // per worker, bit i: buffer i free

    alignas(64) std::atomic<int> m_sleepers{0};
    std::mutex m_sleepLock;
    std::condition_variable m_wake;
};

}  // namespace kelvo
