#include "saver/saver_engine.h"

#include <algorithm>

#include "core/mode.h"
#include "core/picture_sides.h"
#include "core/render_link.h"
#include "model/picture_copy.h"
#include "render/render_thread.h"

namespace kelvo {

// ---- SaverPicture -------------------------------------------------------------

void SaverPicture::Reset(const PictureRect& rect, int side) {
    std::lock_guard guard(m_lock);
    m_rect = rect;
    m_side = side;
    m_pixels.assign(static_cast<std::size_t>(side) * static_cast<std::size_t>(side), 0xFF000000u);
    m_changedTop = 0;
    m_changedBottom = side;
}

void SaverPicture::PresentRows(const std::uint32_t* pixels, int width, int firstRow, int rowCount,
                               int destLeft, int destTop) {
    std::lock_guard guard(m_lock);
    const int written = CopyPresentedRows(
        pixels, width, firstRow, rowCount, destLeft, destTop,
        SquarePictureImage(m_pixels.data(), m_side, m_rect.left, m_rect.top));
    if (written <= 0) return;
    // The block's top line lands on destTop; lines above the picture were cut.
    const int top = std::clamp(destTop - m_rect.top, 0, m_side);
    const int bottom = std::clamp(destTop - m_rect.top + rowCount, 0, m_side);
    if (top >= bottom) return;
    if (m_changedTop == m_changedBottom) {
        m_changedTop = top;
        m_changedBottom = bottom;
    } else {
        m_changedTop = std::min(m_changedTop, top);
        m_changedBottom = std::max(m_changedBottom, bottom);
    }
}

bool SaverPicture::TakeChangedRows(const ChangedRowsUse& use) {
    std::lock_guard guard(m_lock);
    if (m_changedTop == m_changedBottom) return false;
    use(m_pixels.data(), m_side, m_changedTop, m_changedBottom - m_changedTop);
    m_changedTop = m_changedBottom = 0;
    return true;
}

void SaverPicture::MarkAllChanged() {
    std::lock_guard guard(m_lock);
    m_changedTop = 0;
    m_changedBottom = m_side;
}

int SaverPicture::Side() const {
    std::lock_guard guard(m_lock);
    return m_side;
}

// ---- SaverEngine --------------------------------------------------------------

SaverEngine::~SaverEngine() { Exit(); }

namespace {

// The drawings' memory and the frame buffer for pictures of up to side x side.
bool ReserveFor(DialogState& dialog, int side) {
    return ReserveDrawingMemory(side) == 0 && dialog.ReserveFrameBuffer(side * side) == 0;
}

}  // namespace

bool SaverEngine::Start(int side, int largestSide, SetPlane plane) {
    m_plane = plane;
    // The largest picture's memory at once, as the window reserves it at
    // start-up: a change of size later allocates nothing. A screen whose
    // pictures the system cannot hold gets the window's largest, which the
    // caller shows enlarged.
    m_largestSide = std::clamp(largestSide, MAX_PICTURE, kLargestPictureSide);
    if (!ReserveFor(m_dialog, m_largestSide)) {
        m_largestSide = MAX_PICTURE;
        if (!ReserveFor(m_dialog, m_largestSide)) return false;
    }
    ResetRenderLink();
    m_dialog.m_mode = MODE_READY;
    m_dialog.m_presenter = &m_picture;
    side = std::min(side, m_largestSide);
    m_dialog.SizePicture(side, m_plane);
    m_picture.Reset(m_dialog.m_picRect, m_dialog.m_width);
    if (!m_thread.Start(m_dialog)) return false;
    WaitForRenderIdle();
    return true;
}

void SaverEngine::Begin(const TourStop& stop) {
    if (m_running) StopRendering();
    m_running = false;
    // The bits of the window's own state stay; the choices are the stop's.
    constexpr std::uint32_t kKept = MODE_READY | MODE_SIZE_LIMIT | MODE_PICTURE_HELD;
    m_dialog.UpdateMode([&stop](std::uint32_t word) { return (word & kKept) | stop.ModeWord(); });
    m_dialog.m_number = stop.number;
    m_dialog.m_value = stop.parquet ? 0.0 : stop.startExponent;
    g_frameInterval = stop.slowClock ? 100u : 25u;
    g_restartDrawing = -1;
    m_dialog.SetModeBits(MODE_PICTURE_HELD);
    SendGo();
    m_running = true;
}

void SaverEngine::GoOnFrom(double exponent) {
    if (m_running) StopRendering();
    m_dialog.m_value = exponent;
    m_dialog.SetModeBits(MODE_PICTURE_HELD);
    SendGo();
    m_running = true;
}

void SaverEngine::ApplyHalfway(const HalfwayChange& change) {
    if (change.toggleOptions != 0) m_dialog.ToggleModeBits(change.toggleOptions);
    if (change.slowClock) {
        m_dialog.SetModeBits(MODE_SLOW);
        g_frameInterval = 100;
    }
    if (change.skipAhead && m_running) SendRequest(REQ_ADVANCE, true);
}

void SaverEngine::Resize(int side) {
    side = std::min(side, m_largestSide);
    if (side == m_dialog.m_width) return;
    const bool wasRunning = m_running;
    if (m_running) StopRendering();
    m_running = false;
    m_dialog.SizePicture(side, m_plane);
    m_picture.Reset(m_dialog.m_picRect, m_dialog.m_width);
    // ResizePicture asked for a restart: the run begins with the drawing
    // started afresh at the new size.
    if (wasRunning) {
        m_dialog.SetModeBits(MODE_PICTURE_HELD);
        SendGo();
        m_running = true;
    }
}

bool SaverEngine::RunEnded() const { return m_running && RunEndedSinceGo(); }

void SaverEngine::Tick(std::uint32_t nowMs) { PublishTick(nowMs); }

void SaverEngine::Exit() {
    m_thread.Exit();
    m_running = false;
    m_dialog.m_presenter = nullptr;
}

}  // namespace kelvo
