/*
 * Qt side of ActiveTipHandlerLogic: it keeps the picture widget in a QPointer, so a destroyed
 * widget reads as null. It answers the logic's questions about twips per pixel, screen width and
 * picture size, and maps regions to resize cursors. A repaint request becomes a widget update, and
 * Paint draws the logic's axis segment and then its probe segment, both laid out in twips.
 */
#include "monitors/ui/ActiveTipHandler.h"

#include "monitors/ui/Draw2DPainter.h"
#include "services/ui/Twips.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

namespace korvel {

bool ActiveTipHandler::Initialize(TipController *controller, TipWindow *window, QWidget *picture)
{
    m_picture = picture;
    return ActiveTipHandlerLogic::Initialize(controller, window);
}

void ActiveTipHandler::Terminate()
{
    m_picture = nullptr;
    ActiveTipHandlerLogic::Terminate();
}

double ActiveTipHandler::TwipsPerPixel() const
{
    // The qualified name calls the free korvel::TwipsPerPixel rather than this member.
    return korvel::TwipsPerPixel(m_picture ? m_picture->screen() : nullptr);
}

double ActiveTipHandler::ScreenWidthTwips() const
{
    QScreen *screen
        = m_picture && m_picture->screen() ? m_picture->screen() : QGuiApplication::primaryScreen();
    // Falls back to the primary screen, and to a fixed width when there is no screen at all.
    return screen ? screen->geometry().width() * TwipsPerPixel() : 15360.0;
}

bool ActiveTipHandler::PictureSize(double &width, double &height) const
{
    if (!m_picture)
        return false;
    width = m_picture->width();
    height = m_picture->height();
    return true;
}

void ActiveTipHandler::ShowRegionCursor(Region region)
{
    if (!m_picture)
        return;
    switch (region) {
    case Region::Top:
    case Region::Bottom:
        m_picture->setCursor(Qt::SizeVerCursor);
        break;
    case Region::Left:
    case Region::Right:
        m_picture->setCursor(Qt::SizeHorCursor);
        break;
    case Region::Centre:
        m_picture->unsetCursor();
        break;
    }
}

void ActiveTipHandler::Repaint()
{
    if (m_picture)
        m_picture->update();
}

void ActiveTipHandler::Paint(QPainter &painter)
{
    if (!DrawingReady() || !painter.device())
        return;
    // The model is laid out in twips, as the rest of the window's measures.
    const double twips = TwipsPerPixel();
    // Sizes come from the picture when there is one, otherwise from the painter's device; e.g. 400
    // px at 15 twips per pixel gives 6000 twips, and scaling by 1/15 maps that back to pixels.
    const double width = (m_picture ? m_picture->width() : painter.device()->width()) * twips;
    const double height = (m_picture ? m_picture->height() : painter.device()->height()) * twips;
    // save and restore keep the font, scale and antialiasing from leaking to the caller's painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (m_picture)
        painter.setFont(m_picture->font());
    painter.scale(1 / twips, 1 / twips);
    DrawSegment(painter, Axes(), width, height);
    DrawSegment(painter, Probe(), width, height);
    painter.restore();
}

} // namespace korvel
