/*
 * Adapts a Qt widget and a QScrollBar to the report's surface and scroll bar interfaces. Positions
 * and sizes are converted between the twips those interfaces use and pixels, using the
 * twips-per-pixel of the widget's screen. Both classes hold a QPointer. Apart from the scale
 * lookup, each method checks it first and does nothing, or returns 0, once the widget is gone.
 */
#include "monitors/ui/QtReportSurface.h"

#include "services/ui/Twips.h"

#include <QFontMetricsF>
#include <QScreen>

#include <cmath>

namespace korvel {

namespace {

double TwipsPerPixelOf(QWidget *widget)
{
    return TwipsPerPixel(widget ? widget->screen() : nullptr);
}

int ToPixels(int twips, double twipsPerPixel)
{
    return TwipsToPixels(twips, twipsPerPixel);
}

} // namespace

QtReportSurface::QtReportSurface(QWidget *widget)
    : m_widget(widget)
{
}

double QtReportSurface::TwipsPerPixel()
{
    return TwipsPerPixelOf(m_widget);
}

int QtReportSurface::Width()
{
    return m_widget ? PixelsToTwips(m_widget->width(), TwipsPerPixel()) : 0;
}

int QtReportSurface::Height()
{
    return m_widget ? PixelsToTwips(m_widget->height(), TwipsPerPixel()) : 0;
}

// The height is one line of the widget's font, rounded up to whole pixels and converted to twips.
// For example, a 17.2-pixel line at 15 twips per pixel gives 18 * 15 = 270.
double QtReportSurface::TextHeight(const std::string &text)
{
    if (!m_widget)
        return 0;
    const QFontMetricsF metrics(m_widget->font());
    return std::ceil(metrics.height()) * TwipsPerPixel();
}

void QtReportSurface::Move(int left, int top, int width, int height)
{
    if (!m_widget)
        return;
    const double twipsPerPixel = TwipsPerPixel();
    m_widget->setGeometry(ToPixels(left, twipsPerPixel), ToPixels(top, twipsPerPixel),
                          ToPixels(width, twipsPerPixel), ToPixels(height, twipsPerPixel));
}

void QtReportSurface::Refresh()
{
    if (m_widget)
        m_widget->update();
}

void QtReportSurface::SetFocus()
{
    if (m_widget)
        m_widget->setFocus();
}

// Values are item indices starting at 1, so the minimum is set once here and SetMaximum never goes
// below it.
QtReportScrollBar::QtReportScrollBar(QScrollBar *bar)
    : m_bar(bar)
{
    if (m_bar)
        m_bar->setMinimum(1);
}

double QtReportScrollBar::TwipsPerPixel() const
{
    return TwipsPerPixelOf(m_bar);
}

int QtReportScrollBar::Value()
{
    return m_bar ? m_bar->value() : 0;
}

void QtReportScrollBar::SetValue(int value)
{
    if (m_bar)
        m_bar->setValue(value);
}

void QtReportScrollBar::SetMaximum(int maximum)
{
    // A maximum below the minimum is raised to it; for example, 0 gives a range of 1 to 1.
    if (m_bar)
        m_bar->setMaximum(std::max(maximum, m_bar->minimum()));
}

void QtReportScrollBar::SetLargeChange(int step)
{
    // Steps below 1 are ignored, and the previous page step stays.
    if (m_bar && step >= 1)
        m_bar->setPageStep(step);
}

void QtReportScrollBar::SetSmallChange(int step)
{
    if (m_bar && step >= 1)
        m_bar->setSingleStep(step);
}

bool QtReportScrollBar::IsVisible()
{
    // isHidden is the bar's own flag, so the bar counts as visible even while its parent window is
    // not shown.
    return m_bar && !m_bar->isHidden();
}

void QtReportScrollBar::SetVisible(bool visible)
{
    if (m_bar)
        m_bar->setVisible(visible);
}

int QtReportScrollBar::Width()
{
    // The width comes from the size hint, the bar's natural thickness, not from its current
    // geometry.
    return m_bar ? PixelsToTwips(m_bar->sizeHint().width(), TwipsPerPixel()) : 0;
}

void QtReportScrollBar::Move(int left, int top, int width, int height)
{
    if (!m_bar)
        return;
    const double twipsPerPixel = TwipsPerPixel();
    m_bar->setGeometry(ToPixels(left, twipsPerPixel), ToPixels(top, twipsPerPixel),
                       ToPixels(width, twipsPerPixel), ToPixels(height, twipsPerPixel));
}

} // namespace korvel
