#pragma once

#include <functional>

namespace korvel {

// Geometry of the message box and the input box, in twips. The boxes are laid out the same way
// at every screen size: the text is as wide as one line needs, but at least as wide as the
// button row and at most the screen width less 3000; the buttons sit right-aligned below it.
// Heights count the window frame (kBoxFrameTwips); widget positions are inside the frame.

constexpr int kBoxFrameTwips = 405; // box height − inner height of a captioned dialog
constexpr int kTextTop = 120; // top of the message label and the input field
constexpr int kIconLeft = 180;
constexpr int kIconSize = 510;
constexpr int kTemplateButtonWidth = 1275;
constexpr int kTemplateButtonHeight = 345;
constexpr int kMinimumButtonRow = 3700;
constexpr int kFieldOwnHeight = 285; // one line of the input field

struct BoxRect
{
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

struct BoxInput
{
    int screenWidth = 0; // twips
    int buttonCount = 1;
    int buttonWidth = kTemplateButtonWidth;
    int buttonHeight = kTemplateButtonHeight;
    bool icon = false;
    int singleLineWidth = 0; // the whole text on one line in the box's font, + 4 pixels
    // Height in twips of the text word-wrapped to a width in twips.
    std::function<int(int width)> wrappedHeight;
};

struct BoxGeometry
{
    int width = 0; // outer size, frame included
    int height = 0;
    BoxRect text; // message label or input field
    BoxRect icon;
    BoxRect buttons[3]; // left to right; buttonCount are used
};

// The message box: label fitted to the text, buttons placed below it.
BoxGeometry FitMessageBox(const BoxInput &input);

// The input box. fieldLineHeight: the height of one line of the field (at least
// kFieldOwnHeight); metricsButtonHeight: the screen metrics' command button height.
BoxGeometry FitInputBox(const BoxInput &input, int fieldLineHeight, int metricsButtonHeight);

} // namespace korvel
