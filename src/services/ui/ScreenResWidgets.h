#pragma once

class QAbstractButton;
class QScreen;
class QWidget;

namespace korvel {

class ScreenRes;

// Applying ScreenRes sizes to widgets. Lengths are converted from twips to pixels on the
// widget's own screen (Twips.h); font sizes are in points.

// Font size CmdButtonFontSize; fixed size CmdButtonWidth × CmdButtonHeight, so that layouts
// keep it too.
void SetCommand(const ScreenRes &screenRes, QAbstractButton *button);
// Font size LabelFontSize.
void SetLabel(const ScreenRes &screenRes, QWidget *widget);
// SetCommand for every push button on the form.
void SetAllCommands(const ScreenRes &screenRes, QWidget *form);
// SetLabel for every label, group box, line and text edit, list, combo box, check box and
// radio button on the form.
void SetAllLabels(const ScreenRes &screenRes, QWidget *form);

// ScreenRes::Initialize with the width of the screen (the primary screen when none is given)
// in twips and its horizontal twips per pixel, both rounded to whole numbers.
void InitializeFromScreen(ScreenRes &screenRes, QScreen *screen = nullptr);
// The same for a screen widthPixels wide. A screen wider than 32767 twips is taken as 32767
// twips wide (2184 pixels at 15 twips per pixel).
void InitializeFromScreen(ScreenRes &screenRes, int widthPixels, double twipsPerPixel);

} // namespace korvel
