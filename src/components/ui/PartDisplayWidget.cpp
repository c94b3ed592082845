/*
 * Qt widget for the part display. It keeps no state: painting goes to the renderer with the
 * control's scene and options. Left-button presses, moves and releases, the wheel and pinch
 * gestures are passed to the control in widget coordinates. Its size goes to the control at
 * construction and on every resize, so the scene's viewport follows the widget.
 */
#include "components/ui/PartDisplayWidget.h"

#include "components/ui/PartDisplayGraphics.h"
#include "components/ui/PartSceneRenderer.h"

#include <QGestureEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPinchGesture>
#include <QWheelEvent>

namespace korvel {

PartDisplayWidget::PartDisplayWidget(PartDisplayGraphics &control, QWidget *parent)
    : QWidget(parent)
    , m_control(control)
{
    setObjectName(QStringLiteral("gxPartDisplay"));
    // Qt skips erasing the background before paintEvent because the renderer fills the whole area
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, moves arrive only while a button is held; mouseMoveEvent also requires the
    // left one.
    setMouseTracking(false);
    setFocusPolicy(Qt::ClickFocus);
    setCursor(Qt::CrossCursor);
    // Two fingers on a touch screen zoom.
    grabGesture(Qt::PinchGesture);
    // Gives the scene a viewport before the first resize event arrives.
    m_control.Resized(width(), height());
}

QSize PartDisplayWidget::sizeHint() const
{
    return {640, 480};
}

QSize PartDisplayWidget::minimumSizeHint() const
{
    return {120, 90};
}

bool PartDisplayWidget::event(QEvent *event)
{
    if (event->type() == QEvent::Gesture) {
        auto *gestures = static_cast<QGestureEvent *>(event);
        // gesture() yields null when the event holds no pinch, and then the event falls through to
        // QWidget.
        if (auto *pinch = static_cast<QPinchGesture *>(gestures->gesture(Qt::PinchGesture))) {
            // The pinch centre comes in screen coordinates and is mapped into the widget's own,
            // like the mouse positions.
            const QPointF centre = mapFromGlobal(pinch->centerPoint());
            m_control.Pinch(pinch->scaleFactor(), centre.x(), centre.y());
            gestures->accept(pinch);
            return true;
        }
    }
    return QWidget::event(event);
}

void PartDisplayWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    PartSceneRenderer::Paint(painter, m_control.Scene(), m_control.RenderOptions());
}

void PartDisplayWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_control.Resized(width(), height());
}

void PartDisplayWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Other buttons are ignored on press and release alike, so the control only sees balanced
    // left-button sequences.
    m_control.MousePress(event->position().x(), event->position().y());
}

void PartDisplayWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (event->buttons() & Qt::LeftButton)
        m_control.MouseMove(event->position().x(), event->position().y());
}

void PartDisplayWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_control.MouseRelease(event->position().x(), event->position().y());
}

void PartDisplayWidget::wheelEvent(QWheelEvent *event)
{
    // angleDelta is in eighths of a degree, usually 120 per wheel notch; accepting stops the wheel
    // reaching the parent.
    m_control.MouseWheel(event->angleDelta().y(), event->position().x(), event->position().y());
    event->accept();
}

} // namespace korvel
