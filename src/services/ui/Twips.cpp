/*
 * Converts between twips and pixels with a screen's logical horizontal dots per inch, and uses 15
 * twips per pixel when there is no screen or the dpi is not positive.
 */
#include "services/ui/Twips.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace korvel {

namespace {

constexpr double TwipsPerInch = 1440.0;
constexpr double DefaultTwipsPerPixel = 15.0;

} // namespace

double TwipsPerPixel(QScreen *screen)
{
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return DefaultTwipsPerPixel;
    const double dpi = screen->logicalDotsPerInchX();
    // 1440 / 96 gives 15. A zero or negative dpi would give an infinite or negative ratio, so the
    // default is used instead.
    return dpi > 0 ? TwipsPerInch / dpi : DefaultTwipsPerPixel;
}

int TwipsToPixels(int twips, double twipsPerPixel)
{
    // This is checked only in debug builds; a zero ratio would otherwise divide twips into
    // infinity.
    Q_ASSERT(twipsPerPixel > 0);
    return static_cast<int>(std::lround(twips / twipsPerPixel));
}

int PixelsToTwips(int pixels, double twipsPerPixel)
{
    return static_cast<int>(std::lround(pixels * twipsPerPixel));
}

int TwipsToPixels(int twips, QScreen *screen)
{
    return TwipsToPixels(twips, TwipsPerPixel(screen));
}

int PixelsToTwips(int pixels, QScreen *screen)
{
    return PixelsToTwips(pixels, TwipsPerPixel(screen));
}

} // namespace korvel
