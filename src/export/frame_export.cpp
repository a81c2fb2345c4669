#include "export/frame_export.h"

#include <mutex>
#include <new>
#include <optional>

#include "model/picture_copy.h"
#include "core/mode.h"
#include "core/render_link.h"
#include "parquet/parquet_history.h"
#include "render/orbit_tracks.h"
#include "render/render_thread.h"
#include "render/row_pool.h"
#include "render/set_renderer.h"
#include "tracks/track_memory.h"

namespace kelvo {

WindowPicture::WindowPicture(const PictureRect& rect, int side)
    : m_rect(rect), m_side(side), m_pixels(static_cast<std::size_t>(side) * side, 0xFF000000u) {}

void WindowPicture::PresentRows(const std::uint32_t* pixels, int width, int firstRow, int rowCount,
                                int destLeft, int destTop) {
    CopyPresentedRows(pixels, width, firstRow, rowCount, destLeft, destTop,
                      SquarePictureImage(m_pixels.data(), m_side, m_rect.left, m_rect.top));
    if (afterPresentation) afterPresentation();
}

namespace {

// The calling thread owns the row pool while it draws set frames, as the
// render thread does; its helpers end with the export, whichever way it ends.
struct RowHelpersEndWithExport {
    RowHelpersEndWithExport() = default;
    RowHelpersEndWithExport(const RowHelpersEndWithExport&) = delete;
    RowHelpersEndWithExport& operator=(const RowHelpersEndWithExport&) = delete;
    ~RowHelpersEndWithExport() { EndRowHelpers(); }
};

// Asks the running parquet loop to end after the step it is presenting, the
// way the window's stop button does.
void RequestStop() {
    std::lock_guard guard(g_renderLock);
    g_request = REQ_STOP;
}

ExportEnd ExportSetFrames(DialogState& dialog, const WindowPicture& picture, int frames,
                          const FrameSink& sink) {
    // The run's first frame draws the exponent shown before go again (t0).
    const double startExponent = dialog.m_value.load();
    const RowHelpersEndWithExport endHelpers;
    for (int frame = 0; frame < frames; ++frame) {
        // Nobody sends requests here, so every frame is drawn whole.
        (void)DrawSetFrame(dialog, frame, startExponent, FramePacing::Unpaced);
        if (!sink({frame, picture.Side(), picture.Pixels().data()})) return ExportEnd::StoppedBySink;
    }
    return ExportEnd::Finished;
}

ExportEnd ExportParquetFrames(DialogState& dialog, WindowPicture& picture, int frames,
                              const FrameSink& sink) {
    // The loop presents the picture once per step: each presentation is a frame.
    int shown = 0;
    bool stopped = false;
    picture.afterPresentation = [&] {
        const bool more = sink({shown, picture.Side(), picture.Pixels().data()});
        ++shown;
        if (!more) stopped = true;
        if (!more || shown == frames) RequestStop();
    };
    (void)RunParquetLoop(dialog);
    picture.afterPresentation = nullptr;
    return stopped ? ExportEnd::StoppedBySink : ExportEnd::Finished;
}

}  // namespace

ExportEnd ExportFrames(const ExportSettings& settings, const FrameSink& sink) {
    const bool parquet = settings.view == ExportView::Parquet;
    // The window sets the drawings' memory up before anything is drawn, for
    // the largest picture it will draw; the export needs its drawing's part:
    // the parquet view's work memory, or the orbit tracks' rows.
    const bool orbitTracks = !parquet && (settings.ModeWord() & MODE_KIND) != 0;
    if ((parquet && SetUpTrackWorkMemory(settings.side) != 0) ||
        (orbitTracks && ReserveOrbitTrackMemory(settings.side) != 0)) {
        return ExportEnd::NoMemory;
    }

    DialogState dialog;
    const int side = settings.side;
    if (dialog.ReserveFrameBuffer(side * side) != 0) return ExportEnd::NoMemory;
    // The view and drawing selected, the options set and the number typed;
    // the caption value is the start exponent (set view) or 0 (parquet view).
    dialog.m_mode = settings.ModeWord();
    dialog.m_number = settings.number;
    dialog.m_value = parquet ? 0.0 : settings.startExponent;
    dialog.SizePicture(side, settings.plane);
    if (dialog.m_width != side) return ExportEnd::NoMemory;

    // The window's copy of the picture, like the memory above, is had before
    // the first frame or not at all.
    std::optional<WindowPicture> shown;
    try {
        shown.emplace(dialog.m_picRect, side);
    } catch (const std::bad_alloc&) {
        return ExportEnd::NoMemory;
    }
    WindowPicture& picture = *shown;
    dialog.m_presenter = &picture;

    ResetRenderLink();
    g_request = 0;
    // Every export is a program's first run: what the drawings carry from one
    // run to the next starts as at the program's start.
    ForgetParquetHistory();
    // The clock the restart seeds NextRandom() with, and no waits: every due time
    // is now.
    g_nowTick = settings.seed;
    g_frameInterval = 0;

    // What the render thread does on go after a selection: the drawing starts
    // afresh and is shown whole, then the run begins.
    RestartDrawing(dialog);
    dialog.SetModeBits(MODE_PICTURE_HELD);
    dialog.PresentFrame(&picture, 0);
    g_restartDrawing = 0;

    const ExportEnd end = parquet ? ExportParquetFrames(dialog, picture, settings.frames, sink)
                                  : ExportSetFrames(dialog, picture, settings.frames, sink);
    dialog.m_presenter = nullptr;
    ResetRenderLink();
    return end;
}

}  // namespace kelvo
