/*
 * Clears the box to the window colour before the owner's paint callback draws over it, and passes
 * size changes on to the owner's resized callback after the base class has handled them.
 */
#include "teachwin/PaintBox.h"

#include <QPainter>

namespace korvel {

void PaintBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    if (paint)
        paint(painter);
}

void PaintBox::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (resized)
        resized();
}

} // namespace korvel
