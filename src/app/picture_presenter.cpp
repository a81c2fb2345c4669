#include "app/picture_presenter.h"

#include <QMetaObject>
#include <QPainter>

#include "model/picture_copy.h"

namespace kelvo {

void PicturePresenter::SetPictureRect(const QRect& rect, QColor background) {
    std::lock_guard guard(m_lock);
    if (rect.size() != m_image.size()) {
        m_image = QImage(rect.size().expandedTo(QSize(0, 0)), QImage::Format_RGB32);
        m_image.fill(background);
    }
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
    return m_image.copy();
}

QRect PicturePresenter::PictureRect() const {
    std::lock_guard guard(m_lock);
    return m_rect;
}

}  // namespace kelvo
