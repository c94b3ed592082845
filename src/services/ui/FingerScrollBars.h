#pragma once

#include <optional>

class QScreen;
class QWidget;

namespace korvel {

// Scroll bars an operator can hit with a gloved finger. The desktop's scroll bars are about
// 4 mm wide; ours are at least as wide as a finger tip and in proportion to the command buttons
// of the screen, so a text that scrolls can be scrolled on a touch screen.

// The screen a finger extent is computed for. physicalDpi is the screen's real pixel density
// (0 when unknown); twipsPerPixel gives the logical one (15 twips per pixel is 96 dpi).
struct FingerScreen
{
    int widthPixels = 0;
    double twipsPerPixel = 15;
    double physicalDpi = 0;
};

// Smallest width of a finger target, in millimetres.
constexpr double kFingerMillimetres = 9.0;

// Width in pixels of a vertical scroll bar (height of a horizontal one) on the screen: the
// larger of 9 mm at the screen's logical dpi, 9 mm at its real dpi (when the screen reports a
// believable one, 50 to 600 dpi), and half the command button height of the screen metrics
// (ScreenRes, aspect 1).
int FingerScrollBarExtent(const FingerScreen &screen);
// The same for a real screen (the primary screen for nullptr; 35 pixels without any screen).
int FingerScrollBarExtent(const QScreen *screen);
// The same for the screen the widget is on, or the screen set by SetFingerScreen.
int FingerScrollBarExtent(const QWidget *widget);

// Smallest side in pixels of a button a gloved finger hits: 9 mm at the screen's logical dpi,
// or at its real dpi when the screen reports a believable one and that is larger.
int FingerTargetPixels(const FingerScreen &screen);
// The same for the screen the widget is on, or the screen set by SetFingerScreen.
int FingerTargetPixels(const QWidget *widget);

// Replaces the real screens in every finger extent (the operator dialogs' screen size, tests
// showing a view at 800, 1024 or 1920 pixels); std::nullopt returns to the real screens.
// Widgets laid out before the change keep their size until they are laid out again.
void SetFingerScreen(std::optional<FingerScreen> screen);

// Gives every scroll bar of the application, in every window and view, the finger extent of
// its screen (an application style over the current one; the slider is never shorter than the
// bar is wide), and every push button of a dialog at least the finger target of its screen. Call
// once after the QApplication exists; further calls do nothing, unless the application style was
// replaced meanwhile, which they wrap again. Nothing without a QApplication. The form set-up
// (SetFormFont) calls it too.
void UseFingerScrollBars();

} // namespace korvel
