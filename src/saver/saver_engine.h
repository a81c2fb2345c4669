#pragma once

// The render engine as kelvo-saver drives it: the window's render thread with
// its pacing, a picture that collects what the thread presents, and the
// commands of the tour (begin a stop, change it halfway, follow a new size).
//
// Rules for callers:
// - At most one SaverEngine exists at a time, and no other render thread: it
//   uses the render thread's globals.
// - Every member is called from one thread (the program's event loop), which
//   also calls Tick every 25 ms, as the window's timer does; the pacing of
//   the drawings depends on it.
// - SaverPicture is shared with the render thread: read it through
//   TakeChangedRows only.

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "core/dialog_state.h"
#include "core/presenter.h"
#include "render/window_side.h"
#include "saver/tour_schedule.h"

namespace kelvo {

// The window's copy of the picture: top-down rows of 0xFFRRGGBB pixels, with
// the rows that changed since they were last taken.
class SaverPicture final : public Presenter {
public:
    // A black picture of side x side standing at `rect` of the dialog's client
    // area. The render thread must be idle.
    void Reset(const PictureRect& rect, int side);

    void PresentRows(const std::uint32_t* pixels, int width, int firstRow, int rowCount,
                     int destLeft, int destTop) override;

    // Rows [firstRow, firstRow + rowCount) of the picture changed since the
    // last call; `use` gets the whole picture (side x side, top row first)
    // and that range while the picture is locked. False, without calling
    // `use`, when nothing changed.
    using ChangedRowsUse = std::function<void(const std::uint32_t* pixels, int side, int firstRow,
                                              int rowCount)>;
    bool TakeChangedRows(const ChangedRowsUse& use);
    // Marks the whole picture changed (a window that must be drawn again).
    void MarkAllChanged();

    int Side() const;

private:
    mutable std::mutex m_lock;
    PictureRect m_rect;
    int m_side = 0;
    std::vector<std::uint32_t> m_pixels;
    int m_changedTop = 0;     // first changed row, top-down
    int m_changedBottom = 0;  // one past the last; equal to m_changedTop: none
};

class SaverEngine {
public:
    SaverEngine() = default;
    SaverEngine(const SaverEngine&) = delete;
    SaverEngine& operator=(const SaverEngine&) = delete;
    ~SaverEngine();

    // Makes the memory for pictures of up to largestSide x largestSide (at
    // least the window's largest, at most the engine's; the window's largest
    // alone when the system refuses more), sizes the picture to side x side
    // (at most the largest reserved) and starts the render thread at a lowered
    // priority; false when memory or the thread was refused.
    // `plane` is the set view's plane on pictures above the window's largest.
    bool Start(int side, int largestSide, SetPlane plane);
    // Stops what runs and starts `stop` afresh: its drawing, options, number,
    // clock and, in the set view, its first exponent.
    void Begin(const TourStop& stop);
    // Stops the run and goes on from `exponent`, without starting the drawing
    // afresh: the picture stays, as when the window's go follows its stop.
    void GoOnFrom(double exponent);
    // The stop's change halfway through, made to the running drawing as the
    // demonstration makes it: in the mode word directly, or as a skip request.
    void ApplyHalfway(const HalfwayChange& change);
    // A new picture side (at most LargestSide()): the run stops, the picture
    // is sized again and the drawing starts afresh at the new size.
    void Resize(int side);
    // The 25 ms clock tick: publishes the time and wakes a due pacing wait.
    void Tick(std::uint32_t nowMs);
    // True when the last run ended by itself (its last set frame or parquet
    // step) rather than by a request of this engine.
    bool RunEnded() const;
    // Ends the render thread; nothing more is drawn.
    void Exit();

    // The side the picture really has (smaller than asked only when memory
    // was refused).
    int Side() const { return m_dialog.m_width; }
    // The largest side the memory reserved at Start holds.
    int LargestSide() const { return m_largestSide; }
    SaverPicture& Picture() { return m_picture; }
    const DialogState& Dialog() const { return m_dialog; }

private:
    DialogState m_dialog;
    SaverPicture m_picture;
    RenderThread m_thread;
    bool m_running = false;
    int m_largestSide = 0;
    SetPlane m_plane = SetPlane::Fitted;
};

}  // namespace kelvo
