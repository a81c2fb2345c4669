/*
 * Test doubles and helpers for the render tests. The sink and presenters guard their records with
 * their own mutex, because another thread may record while the test thread reads copies. WaitFor
 * wakes on each new report through the condition variable, while WaitUntil polls every
 * millisecond; both give up after kHangGuard. The fixtures wire the dialog's sink and presenter to
 * the recorders and reset the render link.
 */
#include "render/render_test_support.h"

#include <thread>
#include <utility>

#include "core/render_link.h"
#include "render/set_renderer.h"
#include "render/window_side.h"

namespace kelvo::render_test {

void RecordingSink::PostRenderStatus(std::uint32_t code, std::int32_t param) {
    {
        std::lock_guard guard(m_lock);
        m_reports.push_back({code, param});
    }
    // Notified after the lock is released; each WaitFor scans again from its own start position.
    m_changed.notify_all();
}

std::vector<StatusReport> RecordingSink::Reports() {
    std::lock_guard guard(m_lock);
    return m_reports;
}

int RecordingSink::WaitFor(StatusReport report, std::size_t from) {
    std::unique_lock guard(m_lock);
    int found = -1;
    // Reports before `from` are ignored, so a caller can pass the earlier Count() to match only
    // new reports; found stays -1 if the time-out passes.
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

std::size_t RecordingSink::Count() {
    std::lock_guard guard(m_lock);
    return m_reports.size();
}

void RecordingPresenter::PresentRows(const std::uint32_t* pixels, int width, int firstRow,
                                     int rowCount, int destLeft, int destTop) {
    Call call{width, firstRow, rowCount, destLeft, destTop, {}};
    // Only the presented rows are copied: width 204, firstRow 2 and rowCount 3 copy elements 408
    // through 1019.
    call.pixels.assign(pixels + static_cast<std::ptrdiff_t>(firstRow) * width,
                       pixels + static_cast<std::ptrdiff_t>(firstRow + rowCount) * width);
    std::lock_guard guard(m_lock);
    m_calls.push_back(std::move(call));
}

std::vector<RecordingPresenter::Call> RecordingPresenter::Calls() {
    std::lock_guard guard(m_lock);
    return m_calls;
}

std::size_t RecordingPresenter::Count() {
    std::lock_guard guard(m_lock);
    return m_calls.size();
}

void FingerprintPresenter::PresentRows(const std::uint32_t* pixels, int width, int firstRow,
                                       int rowCount, int, int) {
    // FNV-1a over the presented pixels, with the row count folded into the offset basis; the
    // destination position is ignored.
    std::uint64_t hash = 0xCBF29CE484222325u ^ static_cast<std::uint64_t>(rowCount);
    const std::ptrdiff_t begin = static_cast<std::ptrdiff_t>(firstRow) * width;
    const std::ptrdiff_t end = begin + static_cast<std::ptrdiff_t>(rowCount) * width;
    for (std::ptrdiff_t i = begin; i < end; ++i) hash = (hash ^ pixels[i]) * 0x100000001B3u;
    std::lock_guard guard(m_lock);
    m_fingerprints.push_back(hash);
    // A presentation of more than one row counts as a whole picture.
    if (rowCount > 1) ++m_wholePictures;
}

std::vector<std::uint64_t> FingerprintPresenter::Fingerprints() {
    std::lock_guard guard(m_lock);
    return m_fingerprints;
}

int FingerprintPresenter::WholePictures() {
    std::lock_guard guard(m_lock);
    return m_wholePictures;
}

bool WaitUntil(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + kHangGuard;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

std::uint32_t CurrentWaitTick() {
    std::lock_guard guard(g_renderLock);
    return g_waitTick;
}

void RenderFixture::SetUpPicture(int side) {
    // The buffer fits the largest picture, so any side up to MAX_PICTURE can be set later.
    ASSERT_EQ(m_dialog.ReserveFrameBuffer(MAX_PICTURE * MAX_PICTURE), 0);
    m_dialog.ResizePicture(side, side);
    ASSERT_EQ(m_dialog.m_width, side);
    m_dialog.m_statusSink = &m_sink;
    m_dialog.m_presenter = &m_presenter;
    // Reset after the sink and presenter are wired, so the render link starts fresh for each test.
    ResetRenderLink();
}

std::vector<std::uint64_t> RenderFixture::PresentedFrames(int frames) {
    FingerprintPresenter presenter;
    m_dialog.m_presenter = &presenter;
    // The exponent is saved and restored after the frames, so a second call draws the same
    // sequence.
    const double start = m_dialog.m_value.load();
    for (int f = 0; f < frames; ++f) {
        EXPECT_EQ(DrawSetFrame(m_dialog, f, start, FramePacing::Unpaced), 0u);
    }
    m_dialog.m_value = start;
    // The fingerprint of the final picture, covering all m_height rows, is appended last.
    presenter.PresentRows(g_pixels, m_dialog.m_width, 0, m_dialog.m_height, 0, 0);
    m_dialog.m_presenter = &m_presenter;
    return presenter.Fingerprints();
}

void TestThreadFrameFixture::SetUp() {
    SetUpPicture(204);
    g_request = 0;
}

std::uint32_t TestThreadFrameFixture::DrawFrame(std::int32_t frameCounter) {
    return DrawSetFrame(m_dialog, frameCounter, m_dialog.m_value.load(), FramePacing::Unpaced);
}

}  // namespace kelvo::render_test
