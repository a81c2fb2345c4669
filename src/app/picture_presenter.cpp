/*
 * Keeps the window's QImage copy of the picture under m_lock. SetPictureRect sizes it, PresentRows
 * fills it from frame buffer rows, and Paint and Snapshot read it. After copying, PresentRows
 * posts at most one queued repaint of the picture's rectangle to the window's thread.
 * LargestDevicePictureSide gives the device side the picture can reach on the densest screen.
 */
#include "app/picture_presenter.h"

#include <QGuiApplication>
#include <QMetaObject>
#include <QPainter>
#include <QScreen>
#include <algorithm>
#include <cmath>

#include "core/dialog_state.h"
#include "core/picture_sides.h"

#include "model/picture_copy.h"

namespace kelvo {

int LargestDevicePictureSide() {
    // Starts at 1.0, so the result is never below MAX_PICTURE unless kLargestPictureSide caps it;
    // screens at 1.0 and 1.5 give round(MAX_PICTURE * 1.5).
    qreal ratio = 1.0;
    for (const QScreen* screen : QGuiApplication::screens()) {
        ratio = std::max(ratio, screen->devicePixelRatio());
    }
    const double side = std::round(MAX_PICTURE * static_cast<double>(ratio));
    return static_cast<int>(std::min<double>(side, kLargestPictureSide));
}

void PicturePresenter::SetPictureRect(const QRect& rect, QColor background, int deviceSide) {
    std::lock_guard guard(m_lock);
    // A negative side becomes 0, giving a null image that PresentRows and Paint skip.
    const QSize deviceSize(std::max(deviceSide, 0), std::max(deviceSide, 0));
    // An unchanged size keeps the pixels already presented.
    if (deviceSize != m_image.size()) {
        m_image = QImage(deviceSize, QImage::Format_RGB32);
        m_image.fill(background);
    }
    // The image covers the logical rectangle exactly, whatever the rounding
    // of its device side.
    const int logicalSide = rect.width();
    // A device side of 396 over a rect 264 wide gives a ratio of 1.5, so drawImage covers exactly
    // 264 logical pixels.
    m_image.setDevicePixelRatio(
        logicalSide > 0 && deviceSide > 0 ? static_cast<double>(deviceSide) / logicalSide : 1.0);
    m_rect = rect;
}

void PicturePresenter::PresentRows(const std::uint32_t* pixels, int width, int firstRow,
                                   int rowCount, int destLeft, int destTop) {
    {
        std::lock_guard guard(m_lock);
        if (m_image.isNull()) return;
        PictureImage target;
        target.bits = reinterpret_cast<std::uint32_t*>(m_image.bits());
        target.width = m_image.width();
        target.height = m_image.height();
        // The stride is counted in 32-bit words, the image's bytes per line divided by 4.
        target.strideWords = static_cast<int>(m_image.bytesPerLine() / 4);
        target.originX = m_rect.left();
        target.originY = m_rect.top();
        CopyPresentedRows(pixels, width, firstRow, rowCount, destLeft, destTop, target);
    }
    // One repaint request at a time is enough: it paints the newest image.
    if (m_repaintPending.exchange(true)) return;
    QMetaObject::invokeMethod(
        m_window,
        [this] {
            // Cleared before update, so a present arriving after this point posts a new request
            // rather than being dropped.
            m_repaintPending = false;
            m_window->update(PictureRect());
        },
        Qt::QueuedConnection);
}

void PicturePresenter::Paint(QPainter& painter) const {
    std::lock_guard guard(m_lock);
    if (!m_image.isNull()) painter.drawImage(m_rect.topLeft(), m_image);
}

QImage PicturePresenter::Snapshot() const {
    std::lock_guard guard(m_lock);
    // copy() detaches, so later presents into m_image do not show in the snapshot.
    return m_image.copy();
}

QRect PicturePresenter::PictureRect() const {
    std::lock_guard guard(m_lock);
    return m_rect;
}

}  // namespace kelvo
