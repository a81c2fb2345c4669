// The render thread's main loop, the restart of a drawing and the parquet loop.
//
// Sections: 1. Drawing lookup  2. Restart  3. Parquet loop  4. Main loop

#include "render/render_thread.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <limits>
#include <mutex>

#include "core/mode.h"
#include "core/random_sequence.h"
#include "core/render_link.h"
#include "core/render_status.h"
#include "raster/raster.h"
#include "render/drawing_table.h"
#include "render/orbit_tracks.h"
#include "render/pacing.h"
#include "render/row_pool.h"
#include "render/set_renderer.h"
#include "tracks/track_memory.h"

namespace kelvo {

std::int32_t g_blinkPos = 0;
std::int32_t g_stepCount = 0;
std::int32_t g_fastForwardUnit = 1;
bool g_renderIdle = false;
std::uint32_t g_renderIdleCount = 0;
std::uint32_t g_renderAckCount = 0;

namespace {

// ---------------------------------------------------------------------------
// 1. Drawing lookup
// ---------------------------------------------------------------------------

std::atomic<const ParquetDrawing*> g_drawingOverrides[kParquetDrawingCount] = {};

const ParquetDrawing& ActiveParquetDrawing(int index) {
    if (index >= 0 && index < kParquetDrawingCount) {
        const ParquetDrawing* replacement = g_drawingOverrides[index].load();
        if (replacement != nullptr) return *replacement;
    }
    return ParquetDrawingAt(index);
}

int DrawingIndex(const DialogState& dialog) {
    return static_cast<int>(dialog.m_mode.load() & MODE_INDEX);
}

// Ends the row pool's helpers when the render thread returns, whichever way
// it goes (the dialog closing, exit(), the end of the event loop), so that no
// helper outlives the thread whose frames it computes.
struct RowHelpersEndWithThread {
    RowHelpersEndWithThread() = default;
    RowHelpersEndWithThread(const RowHelpersEndWithThread&) = delete;
    RowHelpersEndWithThread& operator=(const RowHelpersEndWithThread&) = delete;
    ~RowHelpersEndWithThread() { EndRowHelpers(); }
};

void PresentWholePicture(DialogState& dialog) { dialog.PresentFrame(dialog.m_presenter, 0); }

// The sign of life: the pixel in column g_blinkPos of the bottom row is shown
// inverted for one presentation and put back in memory right after it, so the
// drawing never finds it changed.
void BlinkAndPresent(DialogState& dialog) {
    const int width = dialog.m_width;
    if (g_pixels == nullptr || width <= 0) {
        PresentWholePicture(dialog);
        return;
    }
    if (g_blinkPos < 0 || g_blinkPos >= width) g_blinkPos = 0;
    const int column = g_blinkPos;
    const std::uint32_t kept = g_pixels[column];
    g_pixels[column] = ~kept & 0xFFFFFF;
    g_blinkPos = column + 1 == width ? 0 : column + 1;
    PresentWholePicture(dialog);
    g_pixels[column] = kept;
}

}  // namespace

void SetParquetDrawingForTesting(int index, const ParquetDrawing* drawing) {
    if (index < 0 || index >= kParquetDrawingCount) return;
    g_drawingOverrides[index].store(drawing);
}

std::int32_t AdvanceSteps(std::int32_t number, std::int32_t unit) {
    const std::int64_t count = std::clamp(number, 1, kMaxAdvanceCount);
    const std::int64_t steps = count * unit;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        steps, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// ---------------------------------------------------------------------------
// 2. Restart
// ---------------------------------------------------------------------------

void RestartDrawing(DialogState& dialog) {
    const int index = DrawingIndex(dialog);
    if (dialog.HasMode(MODE_PARQUET)) {
        g_blinkPos = 0;
        SeedRandom(g_nowTick.load());
        g_stepCount = 0;
        g_fastForwardUnit = 1;
        g_restartDrawing = -1;
        const ParquetDrawing& drawing = ActiveParquetDrawing(index);
        if (drawing.start != nullptr) {
            (void)drawing.start(dialog);
        } else {
            // A drawing that does not exist yet shows the empty background.
            dialog.ClearFrame(CLEAR_FACE);
        }
        if (drawing.fastForwardUnit != nullptr) g_fastForwardUnit = drawing.fastForwardUnit();
        return;
    }
    // The set view: the background of the drawing over the whole square picture.
    if (g_pixels == nullptr) return;
    FillSquare(g_pixels, dialog.m_width, SetBackgroundColor(index));
}

// ---------------------------------------------------------------------------
// 3. Parquet loop
// ---------------------------------------------------------------------------

std::uint32_t RunParquetLoop(DialogState& dialog) {
    std::int32_t stepArgument = g_stepCount;
    std::int32_t budget = kParquetStepBudget;
    do {
        const ParquetDrawing& drawing = ActiveParquetDrawing(DrawingIndex(dialog));
        if (drawing.pacing == StepPacing::FixedBeforeStep) {
            g_nextDueTick = DueAfter(g_nowTick.load(), drawing.intervals);
        }
        std::int32_t result = 0;
        if (drawing.step != nullptr) result = drawing.step(dialog, stepArgument);
        if (drawing.pacing == StepPacing::FixedAfterStep) {
            g_nextDueTick = DueAfter(g_nowTick.load(), drawing.intervals);
        } else if (drawing.pacing == StepPacing::ResultAfterStep) {
            g_nextDueTick = DueAfter(g_nowTick.load(), result);
        }

        BlinkAndPresent(dialog);

        const std::uint32_t request = TakeRequestOrWait(g_nextDueTick, WaitRule::BeyondTolerance);
        g_stepCount = 1;
        stepArgument = 1;
        if ((request & REQ_ADVANCE) != 0) {
            g_stepCount = AdvanceSteps(dialog.m_number.load(), g_fastForwardUnit);
            stepArgument = g_stepCount;
        } else if ((request & REQ_OPTIONS) != 0) {
            // The drawing reads the new options itself; it goes on with single steps.
        } else if (request != 0) {
            return request;
        }
    } while (--budget > 0);
    return 0;
}

// ---------------------------------------------------------------------------
// 4. Main loop
// ---------------------------------------------------------------------------

int ReserveDrawingMemory(int largestSide) {
    if (SetUpTrackWorkMemory(largestSide) != 0) return 1;
    return ReserveOrbitTrackMemory(largestSide);
}

void RenderThreadProc(DialogState& dialog) {
    const RowHelpersEndWithThread endHelpers;
    std::int32_t idleStatus = RS_STATE_FIRST_IDLE;
    bool exitAtIdlePoint = false;
    for (;;) {
        // The idle point.
        {
            std::lock_guard guard(g_renderLock);
            ++g_renderIdleCount;
        }
        dialog.PostRenderStatus(RS_STATE, idleStatus);
        idleStatus = RS_STATE_IDLE;
        {
            std::lock_guard guard(g_renderLock);
            g_renderIdle = true;
        }
        g_hIdleEvent.Set();
        if (exitAtIdlePoint) return;

        g_hWakeEvent.Wait();
        {
            std::lock_guard guard(g_renderLock);
            g_renderIdle = false;
        }
        dialog.PostRenderStatus(RS_STATE, RS_STATE_RUNNING);

        // The acknowledgement comes after the running report and after the
        // request is taken: a window that goes on after it finds the report
        // posted, and a request it sends next cannot overwrite this one.
        std::uint32_t request = 0;
        {
            std::lock_guard guard(g_renderLock);
            request = g_request.exchange(0);
            g_waitTick = 0;
            ++g_renderAckCount;
        }
        g_hAckEvent.Set();
        if ((request & REQ_EXIT) != 0) return;

        if ((request & REQ_RESTART) != 0 || g_restartDrawing.load() != 0) {
            RestartDrawing(dialog);
            if (g_request.load() == 0) {
                dialog.SetModeBits(MODE_PICTURE_HELD);
                PresentWholePicture(dialog);
            }
            g_restartDrawing = 0;
            if ((request & REQ_RESTART) != 0) continue;
        }

        if ((request & REQ_GO) != 0) {
            dialog.SetModeBits(MODE_PICTURE_HELD);
            const std::uint32_t ended =
                dialog.HasMode(MODE_PARQUET) ? RunParquetLoop(dialog) : RunSetAnimation(dialog);
            if ((ended & REQ_EXIT) != 0) exitAtIdlePoint = true;
        }
    }
}

}  // namespace kelvo
