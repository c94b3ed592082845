/*
 * Gives the operator dialogs the screen they size themselves for: either the primary screen's
 * pixel size and twips per pixel, or a size stored by SetDialogScreen, which also passes the same
 * width and scale to the finger scroll bars. Each conversion and each centring call reads
 * DialogScreen() again, so a new override affects later layouts but not windows already placed.
 */
#include "dialogs/DialogScreen.h"

#include "services/ScreenRes.h"
#include "services/ui/FingerScrollBars.h"
#include "services/ui/ScreenResWidgets.h"
#include "services/ui/Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace korvel {

namespace {

std::optional<DialogScreenSize> g_override;

} // namespace

int DialogScreenSize::WidthTwips() const
{
    // Rounds to the nearest twip: 1024 pixels at 15 twips per pixel gives 15360.
    return static_cast<int>(std::lround(widthPixels * twipsPerPixel));
}

int DialogScreenSize::HeightTwips() const
{
    return static_cast<int>(std::lround(heightPixels * twipsPerPixel));
}

DialogScreenSize DialogScreen()
{
    if (g_override)
        return *g_override;
    DialogScreenSize size;
    if (QScreen *screen = QGuiApplication::primaryScreen()) {
        size.widthPixels = screen->geometry().width();
        size.heightPixels = screen->geometry().height();
        size.twipsPerPixel = TwipsPerPixel(screen);
    } else {
        // With no primary screen the size falls back to 1024 by 768, with the struct's default of
        // 15 twips per pixel.
        size.widthPixels = 1024;
        size.heightPixels = 768;
    }
    return size;
}

void SetDialogScreen(std::optional<DialogScreenSize> size)
{
    g_override = size;
    // Scroll bars are sized for the same screen as the boxes.
    if (size)
        SetFingerScreen(FingerScreen {size->widthPixels, size->twipsPerPixel, 0});
    else
        SetFingerScreen(std::nullopt);
}

void PrepareScreenRes(ScreenRes &screenRes)
{
    const DialogScreenSize size = DialogScreen();
    InitializeFromScreen(screenRes, size.widthPixels, size.twipsPerPixel);
    screenRes.SetTouchScreen(true);
}

void CenterOnDialogScreen(QWidget *window)
{
    const DialogScreenSize size = DialogScreen();
    const QSize frame = window->frameGeometry().size();
    // The clamp at 0 keeps the top-left corner on screen when the frame is bigger than the screen.
    // A 900-pixel frame on an 800-pixel screen goes to x = 0, not -50.
    window->move(std::max(0, (size.widthPixels - frame.width()) / 2),
                 std::max(0, (size.heightPixels - frame.height()) / 2));
}

int DialogPixels(int twips)
{
    return TwipsToPixels(twips, DialogScreen().twipsPerPixel);
}

int DialogTwips(int pixels)
{
    return PixelsToTwips(pixels, DialogScreen().twipsPerPixel);
}

} // namespace korvel
