#pragma once

// Helpers shared by the render tests: a status sink and presenters that record
// what the render thread sends (or fingerprints of it), a dialog with a real frame buffer (also as
// a 204 x 204 picture whose set frames are drawn on the test thread), and waits with generous
// time-outs that only guard against a hang.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "core/dialog_state.h"
#include "core/presenter.h"
#include "core/render_status.h"

namespace kelvo::render_test {

inline constexpr auto kHangGuard = std::chrono::seconds(20);

struct StatusReport {
    std::uint32_t code = 0;
    std::int32_t param = 0;
    bool operator==(const StatusReport&) const = default;
};

class RecordingSink : public StatusSink {
public:
    void PostRenderStatus(std::uint32_t code, std::int32_t param) override;
    std::vector<StatusReport> Reports();
    // Waits until the report appears at or after position `from`; returns its
    // position, or -1 after the hang guard.
    int WaitFor(StatusReport report, std::size_t from = 0);
    std::size_t Count();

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
                     int destLeft, int destTop) override;
    std::vector<Call> Calls();
    std::size_t Count();

private:
    std::mutex m_lock;
    std::vector<Call> m_calls;
};

// Keeps a fingerprint of every presentation: which rows and what they held.
class FingerprintPresenter : public Presenter {
public:
    void PresentRows(const std::uint32_t* pixels, int width, int firstRow, int rowCount, int,
                     int) override;
    std::vector<std::uint64_t> Fingerprints();
    int WholePictures();

private:
    std::mutex m_lock;
    std::vector<std::uint64_t> m_fingerprints;
    int m_wholePictures = 0;
};

// Polls `condition` until it holds; false after the hang guard. Used for state
// that has no event of its own (such as "the thread waits for a due time").
bool WaitUntil(const std::function<bool()>& condition);

// The due time the render thread sleeps for, or 0.
std::uint32_t CurrentWaitTick();

// A dialog with a frame buffer of the largest picture, sized `side` x `side`,
// reporting to a recording sink and presenter. The render link starts fresh.
class RenderFixture : public ::testing::Test {
protected:
    void SetUpPicture(int side);
    std::uint32_t* Pixels() { return g_pixels; }
    // Fingerprints of every presentation of `frames` unpaced set frames of the
    // dialog's drawing, from the picture as it stands and the dialog's
    // exponent, and of the whole picture left at the end. The exponent (which
    // a tracks frame moves) and the presenter are put back, so that the next
    // run starts the same way.
    std::vector<std::uint64_t> PresentedFrames(int frames);
    std::uint32_t Pixel(int x, int y) { return g_pixels[y * m_dialog.m_width + x]; }

    DialogState m_dialog;
    RecordingSink m_sink;
    RecordingPresenter m_presenter;
};

// A 204 x 204 picture whose set frames the test thread draws itself. No render
// thread runs, so no request is pending.
class TestThreadFrameFixture : public RenderFixture {
protected:
    void SetUp() override;
    // One whole frame of the dialog's drawing at its exponent, without waits.
    std::uint32_t DrawFrame(std::int32_t frameCounter = 0);
};

}  // namespace kelvo::render_test
