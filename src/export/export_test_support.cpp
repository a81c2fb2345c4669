#include "export/export_test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>

#include "core/dialog_state.h"
#include "core/render_link.h"
#include "core/render_status.h"
#include "parquet/parquet_history.h"
#include "render/window_side.h"
#include "tracks/track_memory.h"

namespace kelvo::export_test {

namespace {

// One event of the render thread, in the order it happened.
struct RecordedEvent {
    bool presentation = false;
    // A presentation: rows [firstRow, firstRow + rowCount) at destTop.
    int firstRow = 0, rowCount = 0, destLeft = 0, destTop = 0;
    std::vector<std::uint32_t> rows;
    // A status report.
    std::uint32_t code = 0;
    std::int32_t param = 0;
};

class EventRecorder final : public Presenter, public StatusSink {
public:
    void PresentRows(const std::uint32_t* pixels, int width, int firstRow, int rowCount,
                     int destLeft, int destTop) override {
        RecordedEvent event;
        event.presentation = true;
        event.firstRow = firstRow;
        event.rowCount = rowCount;
        event.destLeft = destLeft;
        event.destTop = destTop;
        event.rows.assign(pixels + static_cast<std::ptrdiff_t>(firstRow) * width,
                          pixels + static_cast<std::ptrdiff_t>(firstRow + rowCount) * width);
        std::lock_guard guard(m_lock);
        m_events.push_back(std::move(event));
    }
    void PostRenderStatus(std::uint32_t code, std::int32_t param) override {
        RecordedEvent event;
        event.code = code;
        event.param = param;
        std::lock_guard guard(m_lock);
        m_events.push_back(std::move(event));
    }
    std::vector<RecordedEvent> Events() {
        std::lock_guard guard(m_lock);
        return m_events;
    }
    // Presentations, and set frames ended (RS_NUMBER reports), so far.
    std::size_t Count(bool presentations) {
        std::lock_guard guard(m_lock);
        std::size_t count = 0;
        for (const RecordedEvent& event : m_events) {
            if (presentations ? event.presentation : event.code == RS_NUMBER) ++count;
        }
        return count;
    }

private:
    std::mutex m_lock;
    std::vector<RecordedEvent> m_events;
};

enum class Clock { StandsStill, Moves };

// Waits until `condition` holds, with the clock standing still or moving on as
// the window's timer moves it; false after a generous guard against a hang.
bool WaitWithClock(Clock clock, const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        if (clock == Clock::Moves) PublishTick(g_nowTick.load() + 1000);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace

std::vector<Frame> WindowFramesFromRenderThread(const ExportSettings& settings) {
    const bool parquet = settings.view == ExportView::Parquet;
    if (parquet && SetUpTrackWorkMemory(settings.side) != 0) {
        ADD_FAILURE() << "no work memory";
        return {};
    }
    const int side = settings.side;
    DialogState dialog;
    if (dialog.ReserveFrameBuffer(side * side) != 0) {
        ADD_FAILURE() << "no frame buffer";
        return {};
    }
    dialog.m_mode = settings.ModeWord();
    dialog.m_number = settings.number;
    dialog.m_value = parquet ? 0.0 : settings.startExponent;
    dialog.ResizePicture(side, side);
    EventRecorder recorder;
    dialog.m_presenter = &recorder;
    dialog.m_statusSink = &recorder;
    ResetRenderLink();
    // A window just opened: the drawings carry nothing over from earlier runs.
    ForgetParquetHistory();
    // The selection of the drawing asks for a restart at the next go.
    g_restartDrawing = -1;
    PublishTick(settings.seed);

    RenderThread thread;
    EXPECT_TRUE(thread.Start(dialog));
    WaitForRenderIdle();
    SendGo();
    // The restart reads the clock for its seed: the clock moves only after the
    // restart has shown its picture.
    const auto enough = static_cast<std::size_t>(settings.frames);
    const bool reached =
        WaitWithClock(Clock::StandsStill, [&] { return recorder.Count(true) >= 1; }) &&
        WaitWithClock(Clock::Moves, [&] {
            return parquet ? recorder.Count(true) >= enough + 1 : recorder.Count(false) >= enough;
        });
    EXPECT_TRUE(reached) << "the render thread did not make the frames";
    StopRendering();
    thread.Exit();
    dialog.m_presenter = nullptr;
    dialog.m_statusSink = nullptr;
    ResetRenderLink();

    // The window's picture, rebuilt presentation by presentation: row r of a
    // presented block lands on line destTop + (last row of the block - r).
    Frame shown(static_cast<std::size_t>(side) * side, 0);
    std::vector<Frame> frames;
    bool restartShown = false;
    for (const RecordedEvent& event : recorder.Events()) {
        if (frames.size() == enough) break;
        if (event.presentation) {
            for (int i = 0; i < event.rowCount; ++i) {
                const int line = event.destTop + (event.rowCount - 1 - i) - dialog.m_picRect.top;
                for (int x = 0; x < side; ++x) {
                    shown[static_cast<std::size_t>(line * side + x)] =
                        event.rows[static_cast<std::size_t>(i * side + x)] & 0xFFFFFF;
                }
            }
            EXPECT_EQ(event.destLeft, dialog.m_picRect.left);
            // Parquet view: every presentation after the restart's is a step.
            if (parquet && restartShown) frames.push_back(shown);
            restartShown = true;
        } else if (!parquet && event.code == RS_NUMBER) {
            EXPECT_EQ(event.param, static_cast<std::int32_t>(frames.size()));
            frames.push_back(shown);
        }
    }
    return frames;
}

}  // namespace kelvo::export_test
