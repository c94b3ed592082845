#include "dialogs/BoxLayout.h"

#include <gtest/gtest.h>

namespace korvel {
namespace {

// A text of 20 twips per character on one line; wrapped, 200 twips per line.
BoxInput TextBox(int characters, int buttons, bool icon = false)
{
    BoxInput input;
    input.screenWidth = 800 * 15;
    input.buttonCount = buttons;
    input.icon = icon;
    input.singleLineWidth = characters * 20;
    input.wrappedHeight = [characters](int width) {
        const int perLine = std::max(width / 20, 1);
        return ((characters + perLine - 1) / perLine) * 200;
    };
    return input;
}

TEST(BoxLayoutTest, ShortNoticeGetsTheMinimumButtonRow)
{
    const BoxGeometry box = FitMessageBox(TextBox(5, 1));
    // d = 3700 - 300; text left 150; box = 150 - 150 + 3400 + 300.
    EXPECT_EQ(box.text.left, 150);
    EXPECT_EQ(box.text.width, 3400);
    EXPECT_EQ(box.width, 3700);
    EXPECT_GE(box.width, kMinimumButtonRow);
}

TEST(BoxLayoutTest, LongTextWrapsAtTheScreenWidthLessTheMargins)
{
    const BoxGeometry box = FitMessageBox(TextBox(2000, 1));
    const int expected = 800 * 15 - 3000 - 150 - 150;
    EXPECT_EQ(box.text.width, expected);
    // The label is as tall as the wrapped text plus the frame and the top margin.
    const int lines = (2000 + expected / 20 - 1) / (expected / 20);
    EXPECT_EQ(box.text.height, lines * 200 + kBoxFrameTwips + kTextTop);
    EXPECT_GT(box.height, box.text.height);
}

TEST(BoxLayoutTest, IconMovesTheTextRight)
{
    const BoxGeometry box = FitMessageBox(TextBox(100, 2, true));
    EXPECT_EQ(box.text.left, kIconLeft + kIconSize + 150);
    EXPECT_EQ(box.icon.left, kIconLeft);
    EXPECT_GE(box.icon.top, kTextTop);
}

TEST(BoxLayoutTest, ButtonsAreRightAlignedWithEqualPitch)
{
    BoxInput input = TextBox(300, 3);
    const BoxGeometry box = FitMessageBox(input);
    const int pitch = input.buttonWidth + 150;
    EXPECT_EQ(box.buttons[2].left, box.width - input.buttonWidth - 150);
    EXPECT_EQ(box.buttons[2].left - box.buttons[1].left, pitch);
    EXPECT_EQ(box.buttons[1].left - box.buttons[0].left, pitch);
    // The bottom margin correction always adds room below the row.
    EXPECT_EQ(box.buttons[0].top + input.buttonHeight + 600, box.height);
    // The buttons start below the text.
    EXPECT_GT(box.buttons[0].top, kTextTop + 300 * 20 / box.text.width * 200);
}

TEST(BoxLayoutTest, InputFieldGrowsALinePerWidthOfText)
{
    BoxInput input = TextBox(2000, 2);
    const BoxGeometry box = FitInputBox(input, 300, 675);
    const int width = box.text.width;
    EXPECT_EQ(box.text.height, (2000 * 20 / width + 1) * 300);
    EXPECT_EQ(box.buttons[0].top, kTextTop + box.text.height + 150);

    const BoxGeometry shortBox = FitInputBox(TextBox(3, 2), 300, 675);
    EXPECT_EQ(shortBox.text.height, 300);
}

} // namespace
} // namespace korvel
