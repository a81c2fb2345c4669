#pragma once

// Helpers shared by the render tests: a status sink and presenters that record
// what the render thread sends (or fingerprints of it), a dialog with a real frame buffer (also as a
// 204 x 204 picture whose set frames are drawn on the test thread), and waits
// with generous time-outs that only guard against a hang.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "core/dialog_state.h"
#include "core/render_link.h"
#include "core/render_status.h"
#include "render/set_renderer.h"
#include "render/window_side.h"

namespace kelvo::render_test {

inline constexpr auto kHangGuard = std::chrono::seconds(20);

struct StatusReport {
    std::uint32_t code = 0;
    std::int32_t param = 0;
    bool operator==(const StatusReport&) const = default;
};

class RecordingSink : public StatusSink {
public:
    void PostRenderStatus(std::uint32_t code, std::int32_t param) override {
        {
            std::lock_guard guard(m_lock);
            m_reports.push_back({code, param});
        }
        m_changed.notify_all();
    }
    std::vector<StatusReport> Reports() {
        std::lock_guard guard(m_lock);
        return m_reports;
    }
    // Waits until the report appears at or after position `from`; returns its
    // position, or -1 after the hang guard.
    int WaitFor(StatusReport report, std::size_t from = 0) {
        std::unique_lock guard(m_lock);
        int found = -1;
        m_changed.wait_for(guard, kHangGuard, [&] {
            for (std::size_t i = from; i < m_reports.size(); ++i) {
                if (m_reports[i] == report) {
                    found = static_cast<int>(i);
                    return true;
                }
            }
            return false;
        });
        return found;
    }
    std::size_t Count() {
        std::lock_guard guard(m_lock);
        return m_reports.size();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<StatusReport> m_reports;
};

// Keeps every presentation: which rows went where, and a copy of them.
class RecordingPresenter : public Presenter {
public:
    struct Call {
        int width = 0, firstRow = 0, rowCount = 0, destLeft = 0, destTop = 0;
        std::vector<std::uint32_t> pixels;
    };
    void PresentRows(const std::uint32_t* pixels, int width, int firstRow, int rowCount,
                     int destLeft, int destTop) override {
        Call call{width, firstRow, rowCount, destLeft, destTop, {}};
        call.pixels.assign(pixels + static_cast<std::ptrdiff_t>(firstRow) * width,
                           pixels + static_cast<std::ptrdiff_t>(firstRow + rowCount) * width);
        std::lock_guard guard(m_lock);
        m_calls.push_back(std::move(call));
    }
    std::vector<Call> Calls() {
        std::lock_guard guard(m_lock);
        return m_calls;
    }
    std::size_t Count() {
        std::lock_guard guard(m_lock);
        return m_calls.size();
    }

private:
    std::mutex m_lock;
    std::vector<Call> m_calls;
};

// Keeps a fingerprint of every presentation: which rows and what they held.
class FingerprintPresenter : public Presenter {
public:
    void PresentRows(const std::uint32_t* pixels, int width, int firstRow, int rowCount, int,
                     int) override {
        std::uint64_t hash = 0xCBF29CE484222325u ^ static_cast<std::uint64_t>(rowCount);
        const std::ptrdiff_t begin = static_cast<std::ptrdiff_t>(firstRow) * width;
        const std::ptrdiff_t end = begin + static_cast<std::ptrdiff_t>(rowCount) * width;
        for (std::ptrdiff_t i = begin; i < end; ++i) hash = (hash ^ pixels[i]) * 0x100000001B3u;
        std::lock_guard guard(m_lock);
        m_fingerprints.push_back(hash);
        if (rowCount > 1) ++m_wholePictures;
    }
    std::vector<std::uint64_t> Fingerprints() {
        std::lock_guard guard(m_lock);
        return m_fingerprints;
    }
    int WholePictures() {
        std::lock_guard guard(m_lock);
        return m_wholePictures;
    }

private:
    std::mutex m_lock;
    std::vector<std::uint64_t> m_fingerprints;
    int m_wholePictures = 0;
};

// Polls `condition` until it holds; false after the hang guard. Used for state
// that has no event of its own (such as "the thread waits for a due time").
inline bool WaitUntil(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + kHangGuard;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The due time the render thread sleeps for, or 0.
inline std::uint32_t CurrentWaitTick() {
    std::lock_guard guard(g_renderLock);
    return g_waitTick;
}

// A dialog with a frame buffer of the largest picture, sized `side` x `side`,
// reporting to a recording sink and presenter. The render link starts fresh.
class RenderFixture : public ::testing::Test {
protected:
    void SetUpPicture(int side) {
        ASSERT_EQ(m_dialog.ReserveFrameBuffer(MAX_PICTURE * MAX_PICTURE), 0);
        m_dialog.ResizePicture(side, side);
        ASSERT_EQ(m_dialog.m_width, side);
        m_dialog.m_statusSink = &m_sink;
        m_dialog.m_presenter = &m_presenter;
        ResetRenderLink();
    }
    std::uint32_t* Pixels() { return g_pixels; }
    // Fingerprints of every presentation of `frames` unpaced set frames of the
    // dialog's drawing, from the picture as it stands and the dialog's
    // exponent, and of the whole picture left at the end. The exponent (which
    // a tracks frame moves) and the presenter are put back, so that the next
    // run starts the same way.
    std::vector<std::uint64_t> PresentedFrames(int frames) {
        FingerprintPresenter presenter;
        m_dialog.m_presenter = &presenter;
        const double start = m_dialog.m_value.load();
        for (int f = 0; f < frames; ++f) {
            EXPECT_EQ(DrawSetFrame(m_dialog, f, start, FramePacing::Unpaced), 0u);
        }
        m_dialog.m_value = start;
        presenter.PresentRows(g_pixels, m_dialog.m_width, 0, m_dialog.m_height, 0, 0);
        m_dialog.m_presenter = &m_presenter;
        return presenter.Fingerprints();
    }
    std::uint32_t Pixel(int x, int y) { return g_pixels[y * m_dialog.m_width + x]; }

    DialogState m_dialog;
    RecordingSink m_sink;
    RecordingPresenter m_presenter;
};

// A 204 x 204 picture whose set frames the test thread draws itself. No render
// thread runs, so no request is pending.
class TestThreadFrameFixture : public RenderFixture {
protected:
    void SetUp() override {
        SetUpPicture(204);
        g_request = 0;
    }
    // One whole frame of the dialog's drawing at its exponent, without waits.
    std::uint32_t DrawFrame(std::int32_t frameCounter = 0) {
        return DrawSetFrame(m_dialog, frameCounter, m_dialog.m_value.load(), FramePacing::Unpaced);
    }
};

}  // namespace kelvo::render_test
