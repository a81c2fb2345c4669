#pragma once

// Small widgets and events of the main dialog: the clickable clock bitmap and
// the event that carries a render status report to the window thread.

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QPointer>

#include "core/render_status.h"

namespace kelvo {

// A bitmap that reports a click of the left mouse button, or Space while it
// has the keyboard focus, which it shows with a focus frame.
class ClockLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

// A render status report, posted to the dialog and handled on its thread.
class RenderStatusEvent : public QEvent {
public:
    RenderStatusEvent(std::uint32_t code, std::int32_t value)
        : QEvent(EventType()), m_code(code), m_value(value) {}
    static QEvent::Type EventType();
    std::uint32_t Code() const { return m_code; }
    std::int32_t Value() const { return m_value; }

private:
    std::uint32_t m_code;
    std::int32_t m_value;
};

// The render thread's status sink: posts each report to `receiver`, which must
// live until the render thread has ended. Posting is safe from any thread.
class PostingStatusSink final : public StatusSink {
public:
    explicit PostingStatusSink(QObject* receiver) : m_receiver(receiver) {}
    void PostRenderStatus(std::uint32_t code, std::int32_t param) override {
        QCoreApplication::postEvent(m_receiver, new RenderStatusEvent(code, param));
    }

private:
    QObject* m_receiver;
};

}  // namespace kelvo
