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

class PicturePresenter final : public Presenter {
public:
    explicit PicturePresenter(QWidget* window) : m_window(window) {}

    // Where the picture stands in the window's client area. A new size starts
    // an image of the window's background colour until rows are presented.
    void SetPictureRect(const QRect& rect, QColor background);

    void PresentRows(const std::uint32_t* pixels, int width, int firstRow, int rowCount,
                     int destLeft, int destTop) override;

    // Draws the last presented picture.
    void Paint(QPainter& painter) const;

    // A copy of the last presented picture and where it stands.
    QImage Snapshot() const;
    QRect PictureRect() const;

private:
    QWidget* m_window;
    mutable std::mutex m_lock;
    QImage m_image;  // top-down, Format_RGB32, the size of the picture
    QRect m_rect;
    std::atomic<bool> m_repaintPending{false};
};

}  // namespace kelvo
