// The row pool: the helpers' loop, the opening and closing of a frame's rows,
// and the helpers' creation and end.
//
// A frame's rows are handed out by one atomic counter that the owner and the
// helpers both draw from, so a slow thread simply takes fewer rows. The frame
// is "open" between BeginRows and FinishRows/StopRows; a helper joins it only
// while it is open and counts itself busy under the lock, so once the owner
// has closed it and seen no busy helper, nobody touches the picture.

#include "render/row_pool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "core/render_link.h"
#include "platform/worker_thread.h"

namespace kelvo {

namespace {

std::atomic<int> g_rowWorkers{kRowWorkersAutomatic};

class RowPool {
public:
    RowPool() = default;
    RowPool(const RowPool&) = delete;
    RowPool& operator=(const RowPool&) = delete;
    // At the end of the process: the render thread has been joined by then (its
    // exit handler runs before this object, made before main, is destroyed),
    // but a test or benchmark thread may have left helpers waiting.
    ~RowPool() { EndHelpers(); }

    bool Stopped() const { return m_stop.load(std::memory_order_relaxed); }

    void Begin(const SetFrame& frame, std::int32_t count, RowFunction computeRow) {
        const int helpers = SizeHelpers(RowWorkersWanted() - 1);
        std::lock_guard guard(m_lock);
        m_nextRow.store(0, std::memory_order_relaxed);
        m_frame = &frame;
        m_rowCount = count;
        m_computeRow = computeRow;
        if (helpers == 0) return;
        m_frameOpen = true;
        ++m_frameNumber;
        m_work.notify_all();
    }

    std::int32_t Claim() { return m_nextRow.fetch_add(1, std::memory_order_relaxed); }

    void Close(bool stopHelpers) {
        if (stopHelpers) m_stop.store(true, std::memory_order_relaxed);
        std::unique_lock guard(m_lock);
        m_frameOpen = false;
        m_helpersDone.wait(guard, [this] { return m_busyHelpers == 0; });
        m_stop.store(false, std::memory_order_relaxed);
        m_frame = nullptr;
    }

    void EndHelpers() {
        std::lock_guard helpersGuard(m_helpersLock);
        {
            std::lock_guard guard(m_lock);
            m_quit = true;
            m_work.notify_all();
        }
        // A helper still inside a piece function leaves it at the stop mark.
        m_stop.store(true, std::memory_order_relaxed);
        for (std::thread& helper : m_helpers) helper.join();
        m_stop.store(false, std::memory_order_relaxed);
        m_helpers.clear();
        m_refused = false;
        std::lock_guard guard(m_lock);
        m_quit = false;
    }

    int HelperCount() {
        std::lock_guard helpersGuard(m_helpersLock);
        return static_cast<int>(m_helpers.size());
    }

private:
    // Makes `wanted` helpers exist: fewer are ended and made again; more are
    // created until the system refuses one, after which no further attempt is
    // made until the helpers are ended. Returns how many exist.
    int SizeHelpers(int wanted) {
        int count = 0;
        {
            std::lock_guard helpersGuard(m_helpersLock);
            count = static_cast<int>(m_helpers.size());
            if (count == wanted || (count < wanted && m_refused)) return count;
        }
        if (count > wanted) EndHelpers();
        std::lock_guard helpersGuard(m_helpersLock);
        while (static_cast<int>(m_helpers.size()) < wanted) {
            std::optional<std::thread> helper =
                StartThreadAtCallerPriority([this] { HelperLoop(); });
            if (!helper) {
                m_refused = true;
                break;
            }
            m_helpers.push_back(std::move(*helper));
        }
        return static_cast<int>(m_helpers.size());
    }

    void HelperLoop() {
        std::uint64_t lastFrame = 0;
        std::unique_lock guard(m_lock);
        for (;;) {
            m_work.wait(guard,
                        [&] { return m_quit || (m_frameOpen && m_frameNumber != lastFrame); });
            if (m_quit) return;
            lastFrame = m_frameNumber;
            const SetFrame& frame = *m_frame;
            const std::int32_t rowCount = m_rowCount;
            const RowFunction computeRow = m_computeRow;
            ++m_busyHelpers;
            guard.unlock();
            while (!RowShouldBeAbandoned()) {
                const std::int32_t row = Claim();
                if (row >= rowCount) break;
                computeRow(frame, row);
            }
            guard.lock();
            if (--m_busyHelpers == 0) m_helpersDone.notify_all();
        }
    }

    // Guards the helper list and the refusal mark; held by the owner only (and
    // by the end of the process), never by a helper.
    std::mutex m_helpersLock;
    std::vector<std::thread> m_helpers;
    bool m_refused = false;

    // Guards the frame hand-over below.
    std::mutex m_lock;
    std::condition_variable m_work;          // helpers wait here for a frame or the end
    std::condition_variable m_helpersDone;   // the owner waits here for busy helpers
    bool m_quit = false;
    bool m_frameOpen = false;
    std::uint64_t m_frameNumber = 0;
    const SetFrame* m_frame = nullptr;
    std::int32_t m_rowCount = 0;  // rows of a plain frame, or pieces of a tracks row
    RowFunction m_computeRow = nullptr;
    int m_busyHelpers = 0;

    std::atomic<std::int32_t> m_nextRow{0};
    std::atomic<bool> m_stop{false};
};

// Made before main, so that it outlives the render thread's exit handler.
RowPool g_rowPool;

}  // namespace

void SetRowWorkers(int workers) {
    g_rowWorkers.store(workers == kRowWorkersAutomatic ? kRowWorkersAutomatic
                                                       : std::clamp(workers, 1, kMaxRowWorkers));
}

int RowWorkersWanted() {
    const int chosen = g_rowWorkers.load();
    if (chosen != kRowWorkersAutomatic) return chosen;
    // Asked once: the answer is read from the system on every call, and every
    // frame asks. hardware_concurrency may be 0 when the system does not say.
    static const int cores = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(cores, 1, kMaxRowWorkers);
}

bool RowShouldBeAbandoned() {
    return g_request.load(std::memory_order_relaxed) != 0 || g_rowPool.Stopped();
}

void BeginRows(const SetFrame& frame, RowFunction computeRow) {
    g_rowPool.Begin(frame, frame.rows, computeRow);
}

void BeginPieces(const SetFrame& frame, std::int32_t count, RowFunction computePiece) {
    g_rowPool.Begin(frame, count, computePiece);
}

std::int32_t ClaimRow() { return g_rowPool.Claim(); }

void FinishRows() { g_rowPool.Close(false); }

void StopRows() { g_rowPool.Close(true); }

void EndRowHelpers() { g_rowPool.EndHelpers(); }

int RowHelperCount() { return g_rowPool.HelperCount(); }

}  // namespace kelvo
