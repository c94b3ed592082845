/*
 * Draws the position readout of XYZHandlerLogic into a widget. Initialize gives the picture the
 * readout font before the logic starts, and Repaint asks the picture to update. Paint draws the
 * four lines with the picture's font and text colour, or with the readout font in black when there
 * is no picture.
 */
#include "monitors/ui/XYZHandler.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace korvel {

namespace {

// Top edge in pixels of each line, one per axis value 0 to 3, 30 pixels apart.
constexpr int kLineTops[4] = {4, 34, 64, 94};

} // namespace

QFont XYZHandler::ReadoutFont()
{
    QFont font(QStringLiteral("Courier New"), 18, QFont::Bold);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    return font;
}

bool XYZHandler::Initialize(std::shared_ptr<HostContext> context, PositionWindow *window,
                            QWidget *picture)
{
    m_picture = picture;
    if (picture)
        picture->setFont(ReadoutFont());
    return XYZHandlerLogic::Initialize(std::move(context), window);
}

void XYZHandler::Terminate()
{
    m_picture = nullptr;
    XYZHandlerLogic::Terminate();
}

void XYZHandler::Repaint()
{
    if (m_picture)
        m_picture->update();
}

void XYZHandler::Paint(QPainter &painter)
{
    if (!painter.device())
        return;
    const int width = m_picture ? m_picture->width() : painter.device()->width();
    const int height = m_picture ? m_picture->height() : painter.device()->height();
    painter.setFont(m_picture ? m_picture->font() : ReadoutFont());
    painter.setPen(m_picture ? m_picture->palette().color(QPalette::WindowText) : Qt::black);
    const QFontMetrics metrics(painter.font());
    const QString xLine = QString::fromStdString(DisplayLine(kX));
    const int left
        = static_cast<int>(std::lround((width - metrics.horizontalAdvance(xLine)) / 2.0));
    for (int axis = 0; axis < 4; ++axis) {
        const int top = kLineTops[axis];
        // Width and height are kept at least 1 so a small picture still yields a valid rectangle.
        const QRect area(left, top, std::max(width - left, 1), std::max(height - top, 1));
        painter.drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                         axis == kX ? xLine
                                    : QString::fromStdString(DisplayLine(static_cast<Axis>(axis))));
    }
}

} // namespace korvel
