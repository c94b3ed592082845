/*
 * A panel widget that passes its mouse moves, presses, clicks, painting and resizes on to
 * callbacks its owner sets; a callback left empty is skipped.
 */
#include "teachwin/SidebarPanel.h"

#include <QMouseEvent>
#include <QPainter>

namespace korvel {

SidebarPanel::SidebarPanel(const QString &name, int32_t tip, QWidget *parent)
    : QWidget(parent)
    , m_tip(tip)
{
    setObjectName(name);
    setMouseTracking(true);
}

void SidebarPanel::mouseMoveEvent(QMouseEvent *)
{
    if (hovered)
        hovered(m_tip);
}

void SidebarPanel::mousePressEvent(QMouseEvent *)
{
    if (touched)
        touched();
}

void SidebarPanel::mouseReleaseEvent(QMouseEvent *event)
{
    // A press dragged off the panel and released outside it is no click.
    if (rect().contains(event->position().toPoint()) && clicked)
        clicked();
}

void SidebarPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The window colour is laid down first so the paint callback draws on a cleared panel.
    painter.fillRect(rect(), palette().window());
    if (paint)
        paint(painter);
}

void SidebarPanel::resizeEvent(QResizeEvent *event)
{
    // The base handler runs before the callback, so the callback sees the new size.
    QWidget::resizeEvent(event);
    if (resized)
        resized();
}

} // namespace korvel
