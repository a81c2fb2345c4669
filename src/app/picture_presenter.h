#pragma once

// The window's copy of the picture. The render thread and the window thread
// present rows of the frame buffer into it; the window paints from it. Painting
// never reads the frame buffer, which the render thread may be writing.
//
// Rules for callers:
// - SetPictureRect runs on the window thread while the render thread is idle.
// - PresentRows may run on any thread; it copies under the lock and asks the
//   window for a repaint with a queued call.
// - Paint and Snapshot run on the window thread.

#include <QImage>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <atomic>
#include <mutex>

#include "core/presenter.h"

class QPainter;

namespace kelvo {

// The largest device side the window's picture can have on any screen it can
// reach: MAX_PICTURE times the largest device pixel ratio among the screens,
// rounded, at most kLargestPictureSide.
int LargestDevicePictureSide();

class PicturePresenter final : public Presenter {
public:
    explicit PicturePresenter(QWidget* window) : m_window(window) {}

    // Where the picture stands in the window's client area (logical pixels),
    // and its side in device pixels, which the frame buffer holds: the image
    // has deviceSide x deviceSide pixels and is shown over `rect`, one image
    // pixel to one device pixel when deviceSide is the rect's side times the
    // device pixel ratio. A new size starts an image of the window's
    // background colour until rows are presented.
    void SetPictureRect(const QRect& rect, QColor background, int deviceSide);

    void PresentRows(const std::uint32_t* pixels, int width, int firstRow, int rowCount,
                     int destLeft, int destTop) override;

    // Draws the last presented picture.
    void Paint(QPainter& painter) const;

    // A copy of the last presented picture (device pixels, with its device
    // pixel ratio) and where it stands (logical pixels).
    QImage Snapshot() const;
    QRect PictureRect() const;

private:
    QWidget* m_window;
    mutable std::mutex m_lock;
    QImage m_image;  // top-down, Format_RGB32, the picture's device pixels
    QRect m_rect;
    std::atomic<bool> m_repaintPending{false};
};

}  // namespace kelvo
