#pragma once

#include <optional>

class QWidget;

namespace korvel {

class ScreenRes;

// The screen the operator dialogs size themselves for: the primary screen, or a size set by a
// caller that knows better (tests showing how a box looks at 800, 1024 or 1920 pixels).
struct DialogScreenSize
{
    int widthPixels = 0;
    int heightPixels = 0;
    double twipsPerPixel = 15;

    int WidthTwips() const;
    int HeightTwips() const;
};

DialogScreenSize DialogScreen();
// Replaces the primary screen's size; std::nullopt returns to the real screen.
void SetDialogScreen(std::optional<DialogScreenSize> size);

// ScreenRes prepared for the dialog screen, touch screen mode on.
void PrepareScreenRes(ScreenRes &screenRes);

// Centres the window on the dialog screen.
void CenterOnDialogScreen(QWidget *window);

// Twips <-> pixels on the dialog screen.
int DialogPixels(int twips);
int DialogTwips(int pixels);

} // namespace korvel
