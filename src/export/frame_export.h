#pragma once

// Frames of a run without a window: the engine's own restart, set frames and
// parquet loop, driven on the calling thread, with a presenter that keeps the
// picture exactly as the window's picture presenter would show it.
//
// Why the frames are the window's: the window shows only what the render
// thread presents, and WindowPicture applies each presentation with the same
// copy the window's presenter uses (model/picture_copy.h). The frames come from
// the same functions the render thread calls, in its order: RestartDrawing and
// a presentation of the whole picture, then DrawSetFrame per frame (unpaced:
// the same rows and presentations without the waits) or RunParquetLoop (with a
// frame interval of 0 every step is due at once). Pacing decides only when
// frames are drawn; the drawings read neither the clock nor the interval, only
// the tick that seeds NextRandom() at the restart. The rows of a plain set frame
// are shared with the row pool's helpers (render/row_pool.h), which the
// calling thread owns for the export, as the render thread does in a window. What a drawing keeps from one
// run to the next (the soft tracks' noise) is put back as at the program's
// start, as in a window just opened, so every export in a process starts alike.
//
// Rules for callers:
// - No render thread may exist: this uses the render thread's globals and
//   owns the row pool until it returns.
// - The sink is called on the calling thread once per frame, in order.

#include <cstdint>
#include <functional>
#include <vector>

#include "core/dialog_state.h"
#include "core/presenter.h"
#include "export/export_arguments.h"

namespace kelvo {

// The window's copy of the picture: every presentation lands here as it would
// land in the window's picture image. Top-down rows of 0xFFRRGGBB pixels.
class WindowPicture final : public Presenter {
public:
    // A picture of side x side standing at `rect` in the client area, black
    // until rows are presented.
    WindowPicture(const PictureRect& rect, int side);

    void PresentRows(const std::uint32_t* pixels, int width, int firstRow, int rowCount,
                     int destLeft, int destTop) override;

    const std::vector<std::uint32_t>& Pixels() const { return m_pixels; }
    int Side() const { return m_side; }

    // Called after each presentation has been applied.
    std::function<void()> afterPresentation;

private:
    PictureRect m_rect;
    int m_side;
    std::vector<std::uint32_t> m_pixels;
};

// One frame as the window shows it.
struct ShownFrame {
    int index = 0;  // 0 for the run's first frame
    int side = 0;
    const std::uint32_t* pixels = nullptr;  // side * side, top row first, 0xFFRRGGBB
};

// Takes a frame; returns false to end the export there.
using FrameSink = std::function<bool(const ShownFrame& frame)>;

enum class ExportEnd {
    Finished,      // every frame went to the sink
    StoppedBySink, // the sink returned false
    NoMemory,      // the memory of the frames, the picture or the drawing was refused
};

// Starts the run that `settings` describes and hands its first settings.frames
// frames to `sink`.
ExportEnd ExportFrames(const ExportSettings& settings, const FrameSink& sink);

}  // namespace kelvo
