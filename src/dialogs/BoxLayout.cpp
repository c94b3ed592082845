/*
 * Computes message-box and input-box geometry in twips from a BoxInput, without touching any
 * widget. FitColumn settles the text column's left edge and width. The two Fit functions then
 * stack the text or field above a right-aligned row of buttons, and they centre the icon against
 * the text.
 */
#include "dialogs/BoxLayout.h"

#include <algorithm>

namespace korvel {

namespace {

struct TextColumn
{
    int left = 0; // e
    int width = 0; // h
    int lineWidth = 0; // d after the button-row rule
};

// The text column: as wide as one line of text, at least the button row, at most the screen.
TextColumn FitColumn(const BoxInput &input)
{
    const int maxWidth = input.screenWidth - 3000;
    // For example, two buttons 1200 wide give 2 * 1350 + 150 = 2850, unless kMinimumButtonRow is
    // larger.
    const int buttonRow
        = std::max(input.buttonCount * (input.buttonWidth + 150) + 150, kMinimumButtonRow);
    TextColumn column;
    column.lineWidth = input.singleLineWidth;
    column.left = input.icon ? kIconLeft + kIconSize + 150 : 150;
    // Text narrower than the button row is widened to match it. With lineWidth 1000 and left 150,
    // 1300 < 2850, so lineWidth becomes 2550.
    if (column.lineWidth + column.left + 150 < buttonRow)
        column.lineWidth = buttonRow - 300;
    column.width = column.lineWidth;
    // The column is clamped to the screen width minus 3000, and then given a floor of 300 so the
    // width never goes to zero or below.
    if (maxWidth < column.left + column.lineWidth + 150)
        column.width = maxWidth - column.left - 150;
    column.width = std::max(column.width, 300);
    return column;
}

void PlaceButtons(BoxGeometry &box, int count, int width, int height, int top)
{
    const int pitch = width + 150;
    const int right = box.width - width - 150;
    // Only three slots exist, so buttons beyond the third get no geometry. The last button ends
    // 150 from the right edge. For box width 4000, two buttons 1200 wide: right = 2650, pitch
    // 1350, so the buttons sit at 1300 and 2650.
    for (int i = 1; i <= count && i <= 3; ++i)
        box.buttons[i - 1] = {right - (count - i) * pitch, top, width, height};
}

void PlaceIcon(BoxGeometry &box, bool icon)
{
    if (!icon)
        return;
    // The icon is centred against the text height but never placed above kTextTop.
    const int top = std::max((box.text.height - kIconSize) / 2 - kTextTop, kTextTop);
    box.icon = {kIconLeft, top, kIconSize, kIconSize};
}

} // namespace

BoxGeometry FitMessageBox(const BoxInput &input)
{
    const TextColumn column = FitColumn(input);
    const int wrapped = input.wrappedHeight ? input.wrappedHeight(column.width) : 0;
    const int labelHeight = wrapped + kBoxFrameTwips + kTextTop;
    const int below = input.buttonHeight + 300;

    BoxGeometry box;
    box.width = column.left - 150 + column.width + 300;
    // A box whose label and button area total at most 1079 twips gets the label height plus 1080
    // instead.
    box.height = labelHeight + below > 1079 ? labelHeight + below : labelHeight + 1080;
    box.text = {column.left, kTextTop, column.width, labelHeight};
    PlaceIcon(box, input.icon);

    const int top = box.height - input.buttonHeight - 450;
    // The row's top is fixed 450 above the bottom, so this check adds 150 to the height, leaving
    // 600 below the row's top edge plus its height.
    if (top + input.buttonHeight + 600 > box.height)
        box.height = top + input.buttonHeight + 600;
    PlaceButtons(box, input.buttonCount, input.buttonWidth, input.buttonHeight, top);
    return box;
}

BoxGeometry FitInputBox(const BoxInput &input, int fieldLineHeight, int metricsButtonHeight)
{
    const TextColumn column = FitColumn(input);
    const int lineHeight = std::max(fieldLineHeight, kFieldOwnHeight);
    int fieldHeight = lineHeight;
    if (column.width < column.lineWidth) // the text does not fit on one line
        fieldHeight = (column.lineWidth / std::max(column.width, 1) + 1) * lineHeight;
    const int below = metricsButtonHeight + 300;

    BoxGeometry box;
    box.width = column.left - 150 + column.width + 300;
    // The same 1080 minimum as the message box applies, with five quarters of the frame added on
    // top.
    box.height = fieldHeight + (fieldHeight + below > 1079 ? below : 1080) + kBoxFrameTwips * 5 / 4;
    box.text = {column.left, kTextTop, column.width, fieldHeight};
    PlaceIcon(box, input.icon);
    PlaceButtons(box, input.buttonCount, input.buttonWidth, input.buttonHeight,
                 kTextTop + fieldHeight + 150);
    return box;
}

} // namespace korvel
