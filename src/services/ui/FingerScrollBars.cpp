/*
 * Sizes touch targets from a screen's pixel density and installs a proxy style that applies those
 * sizes to the application. FingerPixels turns 9 mm into pixels at a given dpi. FingerTargetPixels
 * takes the larger of that size at the logical dpi and at a believable physical dpi.
 * FingerScrollBarExtent raises it further to half the ScreenRes command button height. The Qt
 * overloads fill a FingerScreen from the widget's screen or the primary screen, unless
 * SetFingerScreen has stored an override in g_override. UseFingerScrollBars wraps the current
 * style in FingerStyle, whose pixelMetric and sizeFromContents ask these functions for every
 * scroll bar and dialog button.
 */
#include "services/ui/FingerScrollBars.h"

#include "services/ScreenRes.h"
#include "services/ui/ScreenResWidgets.h"
#include "services/ui/Twips.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QPolygonF>
#include <QProxyStyle>
#include <QScreen>
#include <QStyleFactory>
#include <QStyleOptionSlider>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace korvel {

namespace {

constexpr double MillimetresPerInch = 25.4;
constexpr double TwipsPerInch = 1440.0;
// Pixel densities outside this range are a screen reporting no or a made-up physical size.
constexpr double LowestBelievableDpi = 50;
constexpr double HighestBelievableDpi = 600;

// Only the QWidget overloads read this; the FingerScreen and QScreen overloads never consult it.
std::optional<FingerScreen> g_override;

// Rounds up so a target is never below 9 mm: at 96 dpi, 9 / 25.4 × 96 = 34.02 gives 35 pixels.
int FingerPixels(double dotsPerInch)
{
    return static_cast<int>(std::ceil(kFingerMillimetres / MillimetresPerInch * dotsPerInch));
}

// A triangle pointing along the arrow's direction, centred in the rectangle and two fifths of
// its smaller side long.
void DrawArrow(QPainter *painter, const QRect &rect, QStyle::SubControl line,
               Qt::Orientation orientation, const QColor &colour)
{
    // For a 35 × 35 button: size 14, h 7, tip ±4.2, so the triangle is 14 pixels across its base
    // and 8.4 deep.
    const double size = std::min(rect.width(), rect.height()) * 0.4;
    const QPointF centre = QRectF(rect).center();
    // For AddLine (forward) the tip is positive, so the apex lies below the centre on a vertical
    // bar and right of it on a horizontal one; SubLine mirrors it.
    const bool forward = line == QStyle::SC_ScrollBarAddLine;
    const double h = size / 2;
    const double tip = forward ? h * 0.6 : -h * 0.6;
    QPolygonF triangle;
    if (orientation == Qt::Vertical)
        triangle << QPointF(centre.x() - h, centre.y() - tip)
                 << QPointF(centre.x() + h, centre.y() - tip)
                 << QPointF(centre.x(), centre.y() + tip);
    else
        triangle << QPointF(centre.x() - tip, centre.y() - h)
                 << QPointF(centre.x() - tip, centre.y() + h)
                 << QPointF(centre.x() + tip, centre.y());
    painter->setPen(Qt::NoPen);
    painter->setBrush(colour);
    painter->drawPolygon(triangle);
}

// The application style with finger-sized scroll bars, drawn flat with a dark slider and large
// arrows that stand out from the groove at arm's length.
class FingerStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                            QPainter *painter, const QWidget *widget) const override
    {
        // Every other control, and an option that is not a slider option, goes to the base style
        // unchanged.
        const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
        if (control != CC_ScrollBar || !bar) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        const QPalette &palette = bar->palette;
        const bool enabled = bar->state & State_Enabled;
        // A bar with an empty range still draws its groove and buttons, but its arrows take the
        // Disabled colour and it gets no slider.
        const bool scrolls = enabled && bar->maximum > bar->minimum;
        const auto sunken = [bar](SubControl part) {
            return (bar->state & State_Sunken) && (bar->activeSubControls & part);
        };
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->fillRect(bar->rect, palette.color(QPalette::Window).darker(112));

        for (SubControl line : {SC_ScrollBarSubLine, SC_ScrollBarAddLine}) {
            // The rectangle comes from this style, so it already has the finger extent; an empty
            // one means the style has no such button.
            const QRect rect = subControlRect(CC_ScrollBar, bar, line, widget);
            if (rect.isEmpty())
                continue;
            painter->setPen(palette.color(QPalette::Mid));
            painter->setBrush(sunken(line) ? palette.color(QPalette::Mid)
                                           : palette.color(QPalette::Button));
            // The half-pixel inset puts the one-pixel pen on whole pixels under antialiasing.
            painter->drawRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5));
            DrawArrow(painter, rect, line, bar->orientation,
                      palette.color(scrolls ? QPalette::Active : QPalette::Disabled,
                                    QPalette::ButtonText));
        }

        const QRect slider = subControlRect(CC_ScrollBar, bar, SC_ScrollBarSlider, widget);
        if (scrolls && !slider.isEmpty()) {
            // Inset and corner radius grow with the bar: a 35-pixel bar gives 35 / 8 = 4, and
            // narrow bars keep at least 2.
            const int inset = std::max(2, std::min(slider.width(), slider.height()) / 8);
            const QRectF handle = QRectF(slider).adjusted(inset, inset, -inset, -inset);
            painter->setPen(Qt::NoPen);
            painter->setBrush(sunken(SC_ScrollBarSlider) ? palette.color(QPalette::Shadow)
                                                         : palette.color(QPalette::Dark));
            painter->drawRoundedRect(handle, inset, inset);
        }
        painter->restore();
    }

    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &contents,
                           const QWidget *widget) const override
    {
        QSize size = QProxyStyle::sizeFromContents(type, option, contents, widget);
        // A dialog's buttons are finger targets on every screen.
        if (type == CT_PushButton && widget && qobject_cast<const QDialog *>(widget->window())) {
            const int finger = FingerTargetPixels(widget);
            // Only grows: a button already larger than the finger square keeps its size.
            size = size.expandedTo(QSize(finger, finger));
        }
        return size;
    }

    int pixelMetric(PixelMetric metric, const QStyleOption *option,
                    const QWidget *widget) const override
    {
        // Both metrics only grow, so a base style that is already wider is kept.
        const int base = QProxyStyle::pixelMetric(metric, option, widget);
        switch (metric) {
        case PM_ScrollBarExtent:
        case PM_ScrollBarSliderMin: // a slider a finger can hold however long the text
            return std::max(base, FingerScrollBarExtent(widget));
        default:
            return base;
        }
    }
};

// QPointer goes null when the application deletes the style, which lets UseFingerScrollBars
// install again after a replacement.
QPointer<QStyle> g_installed;

} // namespace

int FingerTargetPixels(const FingerScreen &screen)
{
    // A non-positive scale counts as 96 dpi. For example, 15 twips per pixel is 96 dpi, giving 35
    // pixels; a physical 160 dpi gives ceil(56.69) = 57, which wins.
    const double twipsPerPixel = screen.twipsPerPixel > 0 ? screen.twipsPerPixel : 15;
    int extent = FingerPixels(TwipsPerInch / twipsPerPixel);
    if (screen.physicalDpi >= LowestBelievableDpi && screen.physicalDpi <= HighestBelievableDpi)
        extent = std::max(extent, FingerPixels(screen.physicalDpi));
    return extent;
}

int FingerTargetPixels(const QWidget *widget)
{
    if (g_override)
        return FingerTargetPixels(*g_override);
    const QScreen *screen
        = widget && widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return FingerTargetPixels(FingerScreen {});
    FingerScreen finger;
    finger.widthPixels = screen->geometry().width();
    finger.twipsPerPixel = TwipsPerPixel(const_cast<QScreen *>(screen));
    finger.physicalDpi = screen->physicalDotsPerInchX();
    return FingerTargetPixels(finger);
}

int FingerScrollBarExtent(const FingerScreen &screen)
{
    const double twipsPerPixel = screen.twipsPerPixel > 0 ? screen.twipsPerPixel : 15;
    int extent = FingerTargetPixels(screen);
    // Without a width there are no ScreenRes metrics, so only the finger target counts.
    if (screen.widthPixels > 0) {
        ScreenRes screenRes;
        screenRes.SetShellProbe({}); // the button size does not depend on the shell
        InitializeFromScreen(screenRes, screen.widthPixels, twipsPerPixel);
        // CmdButtonHeight is in twips; half of it, in pixels, keeps the bar in proportion to the
        // command buttons for that width.
        extent = std::max(extent, TwipsToPixels(screenRes.CmdButtonHeight(), twipsPerPixel) / 2);
    }
    return extent;
}

int FingerScrollBarExtent(const QScreen *screen)
{
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return FingerScrollBarExtent(FingerScreen {});
    FingerScreen finger;
    finger.widthPixels = screen->geometry().width();
    finger.twipsPerPixel = TwipsPerPixel(const_cast<QScreen *>(screen));
    finger.physicalDpi = screen->physicalDotsPerInchX();
    return FingerScrollBarExtent(finger);
}

int FingerScrollBarExtent(const QWidget *widget)
{
    if (g_override)
        return FingerScrollBarExtent(*g_override);
    return FingerScrollBarExtent(widget ? widget->screen() : nullptr);
}

void SetFingerScreen(std::optional<FingerScreen> screen)
{
    g_override = screen;
}

void UseFingerScrollBars()
{
    // Styles exist only for a QApplication; a QCoreApplication, or none, gets nothing.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    // The application deletes its style when another replaces it, so a live pointer means
    // ours is still in use (perhaps under a style sheet's style).
    if (g_installed)
        return;
    // A fresh copy of the current style underneath: the application deletes the style it
    // replaces.
    QStyle *base = QStyleFactory::create(QApplication::style()->name());
    auto *style = new FingerStyle(base); // nullptr: the default style
    // The proxy owns base, so both are deleted together when another style replaces this one.
    QApplication::setStyle(style);
    g_installed = style;
}

} // namespace korvel
