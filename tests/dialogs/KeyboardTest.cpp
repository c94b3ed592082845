/*
 * Tests the on-screen keyboard in two layers: KeyboardState, the text-and-caret model that key
 * tags drive, through a table of key sequences, and FormKeyboard, the dialog built on it, for its
 * Cancel and Enter results, how taps reach its line edit, its keys' accessible names and its
 * geometry at three screen widths. A key is looked up by its tag: a letter, a pair like "1!" whose
 * second character is the shifted one, or a word like SHIFT or DELETE. Key(tag, n) picks the n-th
 * key with that tag, as with the two shift keys.
 */
#include "DialogTest.h"
#include "dialogs/DialogScreen.h"
#include "dialogs/FormKeyboard.h"
#include "dialogs/KeyboardState.h"
#include "services/ScreenRes.h"
#include "services/StringRes.h"
#include "support/qt/ModalHelpers.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace korvel {
namespace {

using test::SaveShot;
using test::Tap;
using test::WhenModal;

// One row of the key table: the starting text and caret, the tags pressed in order, and the text
// and caret expected afterwards. A start of -1 puts the caret at the end.
struct KeyCase
{
    const char *name;
    const char *text;
    int start;
    std::vector<const char *> keys;
    const char *expectedText;
    int expectedCaret;
};

class KeyboardStateTest : public ::testing::TestWithParam<KeyCase>
{
};

// Every press must return Continue, since none of these tags ends the input; only the final text
// and caret are compared.
TEST_P(KeyboardStateTest, Keys)
{
    const KeyCase &c = GetParam();
    KeyboardState state;
    state.Start(QString::fromUtf8(c.text), c.start);
    for (const char *key : c.keys)
        EXPECT_EQ(state.Press(QString::fromUtf8(key)), KeyboardState::Outcome::Continue);
    EXPECT_EQ(state.Text(), QString::fromUtf8(c.expectedText));
    EXPECT_EQ(state.Caret(), c.expectedCaret);
}

// Traces: "ShiftStaysOn" gives "ABc" because SHIFT latches until it is pressed again.
// "InsertAtCaret" puts a lowercase x at position 2 of "abcd", giving "abxcd" with the caret at 3.
// "DeleteBeforeCaret" removes the 'b' before caret 2. "SpaceAppendsAtEnd" adds the space at the
// end even with the caret at 1. In "BackslashAndQuote", "\\|" gives a backslash, then the pipe
// under shift, and shift still on turns "'\"" into a double quote. Each name becomes the test's
// suffix, so names must be unique identifiers.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyboardStateTest,
    ::testing::Values(KeyCase {"PlainKeys", "", -1, {"Q", "1!"}, "q1", 2},
                      KeyCase {"ShiftedKeys", "", -1, {"SHIFT", "Q", "1!"}, "Q!", 2},
                      KeyCase {"ShiftStaysOn", "", -1, {"SHIFT", "A", "B", "SHIFT", "C"}, "ABc", 3},
                      KeyCase {"InsertAtCaret", "abcd", 2, {"X"}, "abxcd", 3},
                      KeyCase {"DeleteBeforeCaret", "abcd", 2, {"DELETE"}, "acd", 1},
                      KeyCase {"DeleteAtStartDoesNothing", "abcd", 0, {"DELETE"}, "abcd", 0},
                      KeyCase {"SpaceAppendsAtEnd", "abcd", 1, {"SPACE"}, "abcd ", 5},
                      KeyCase {"CaretMoves", "abcd", 0, {"LEFT", "RIGHT", "RIGHT"}, "abcd", 2},
                      KeyCase {"RightStopsAtEnd", "ab", -1, {"RIGHT"}, "ab", 2},
                      KeyCase {"StartBelowZeroIsEnd", "abc", -1, {}, "abc", 3},
                      KeyCase {
                          "BackslashAndQuote", "", -1, {"\\|", "SHIFT", "\\|", "'\""}, "\\|\"", 3}),
    [](const ::testing::TestParamInfo<KeyCase> &info) { return info.param.name; });

using FormKeyboardTest = DialogTest;

// Cancel returns the caller's text and leaves ResultText empty even after a delete. Enter returns
// the edit: five deletes clear "BLOCK", so the result is empty and not cancelled. Escape acts as
// Cancel even with the caret at 2.
TEST_F(FormKeyboardTest, CancelReturnsTheCallersTextAndEnterTheEdit)
{
    WhenModal([](QWidget *dialog) {
        auto *keyboard = static_cast<FormKeyboard *>(dialog);
        Tap(keyboard->Key("DELETE"));
        Tap(keyboard->Key("CANCEL"));
    });
    FormKeyboard cancelled;
    EXPECT_EQ(cancelled.InputString("Part name", "BLOCK", -1), "BLOCK");
    EXPECT_TRUE(cancelled.Cancelled());
    EXPECT_EQ(cancelled.ResultText(), "");

    WhenModal([](QWidget *dialog) {
        auto *keyboard = static_cast<FormKeyboard *>(dialog);
        for (int i = 0; i < 5; ++i)
            Tap(keyboard->Key("DELETE"));
        Tap(keyboard->Key("ENTER"));
    });
    FormKeyboard emptied;
    EXPECT_EQ(emptied.InputString("Part name", "BLOCK", -1), "");
    EXPECT_FALSE(emptied.Cancelled());

    WhenModal([](QWidget *dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
    FormKeyboard escaped;
    EXPECT_EQ(escaped.InputString("Part name", "BLOCK", 2), "BLOCK");
}

TEST_F(FormKeyboardTest, TypedKeysReachTheFieldAndShiftShowsBold)
{
    // Prepare builds the dialog without a modal loop, so taps can be checked directly.
    FormKeyboard keyboard;
    keyboard.Prepare("Serial number", "ab", 1);
    EXPECT_EQ(keyboard.Field()->cursorPosition(), 1);
    // Tapping the right shift makes both shift keys bold, so either one shows the latched state.
    Tap(keyboard.Key("SHIFT", 1));
    EXPECT_TRUE(keyboard.Key("SHIFT", 0)->font().bold());
    EXPECT_TRUE(keyboard.Key("SHIFT", 1)->font().bold());
    // With shift latched, "5%" inserts % at caret 1: "ab" becomes "a%b" and the caret moves to 2.
    Tap(keyboard.Key("5%"));
    EXPECT_EQ(keyboard.Field()->text(), "a%b");
    EXPECT_EQ(keyboard.Field()->cursorPosition(), 2);
    // A second tap releases shift, so the next "Z" types a lowercase z.
    Tap(keyboard.Key("SHIFT"));
    EXPECT_FALSE(keyboard.Key("SHIFT")->font().bold());
    // A caret the operator moved in the field itself is where the next key goes.
    keyboard.Field()->setCursorPosition(0);
    Tap(keyboard.Key("Z"));
    EXPECT_EQ(keyboard.Field()->text(), "za%b");
}

TEST_F(FormKeyboardTest, KeysAreNamedByWhatTheyDo)
{
    FormKeyboard keyboard;
    keyboard.Prepare("Serial number", "", -1);
    const std::pair<QString, QString> rows[] = {
        {QStringLiteral("SPACE"), QStringLiteral("Space")},
        {QStringLiteral("LEFT"), QStringLiteral("Cursor left")},
        {QStringLiteral("RIGHT"), QStringLiteral("Cursor right")},
        {QStringLiteral("1!"), QStringLiteral("1 (with Shift: !)")},
        {QStringLiteral("Q"), QStringLiteral("Q")},
        {QStringLiteral("ENTER"), QStringLiteral("Enter")},
    };
    // Each tag must exist before its name is read; ASSERT stops the test instead of dereferencing
    // a null key.
    for (const auto &[tag, name] : rows) {
        ASSERT_NE(keyboard.Key(tag), nullptr) << tag.toStdString();
        EXPECT_EQ(keyboard.Key(tag)->accessibleName(), name) << tag.toStdString();
    }
}

TEST_F(FormKeyboardTest, LayoutFollowsTheScreenMetrics)
{
    for (int width : {800, 1024, 1920}) {
        SCOPED_TRACE(width);
        SetDialogScreen(DialogScreenSize {width, width * 3 / 4, 15});
        // PrepareScreenRes fills the metrics for the dialog screen set just above, so the expected
        // key sizes follow the same width as the dialog.
        ScreenRes metrics;
        PrepareScreenRes(metrics);
        FormKeyboard keyboard;
        keyboard.Prepare("Program line", "MOVE 10, 20, 30", -1);
        // A key is 0.7 of a command button's width and 0.9 of its height. Both are converted from
        // twips to pixels at 15 twips per pixel and rounded.
        const int keyWidth = static_cast<int>(std::lround(metrics.CmdButtonWidth() * 0.7 / 15));
        const int keyHeight = static_cast<int>(std::lround(metrics.CmdButtonHeight() * 0.9 / 15));
        const QRect q = keyboard.Key("Q")->geometry();
        const QRect w = keyboard.Key("W")->geometry();
        EXPECT_EQ(q.width(), keyWidth);
        EXPECT_EQ(q.height(), keyHeight);
        // Q and W touch: the pitch equals the key width, with no gap between them.
        EXPECT_EQ(w.left() - q.left(), keyWidth);
        // Row 1 and the right shift end at the same edge; the dialog keeps r1 on both sides.
        const QRect backslash = keyboard.Key("\\|")->geometry();
        const QRect rightShift = keyboard.Key("SHIFT", 1)->geometry();
        const QRect enter = keyboard.Key("ENTER")->geometry();
        EXPECT_EQ(backslash.left() + backslash.width(), rightShift.left() + rightShift.width());
        EXPECT_EQ(enter.left() + enter.width(), backslash.left() + backslash.width());
        // The right margin after row 1 equals the left margin before "1!".
        EXPECT_EQ(keyboard.width() - (backslash.left() + backslash.width()),
                  keyboard.Key("1!")->geometry().left());
        EXPECT_TRUE(keyboard.Key("ENTER")->isDefault());
        // Keys big enough for a finger: at least 7 mm at 96 dpi.
        EXPECT_GE(keyHeight, 26);
        for (QPushButton *key : keyboard.Keys()) {
            EXPECT_LE(key->geometry().right(), keyboard.width());
            EXPECT_LE(key->geometry().bottom(), keyboard.height());
        }
        EXPECT_LE(keyboard.width(), width);
        // The ampersand is doubled so the button shows a literal & rather than a mnemonic. The
        // shifted character sits on the line above the digit.
        EXPECT_EQ(keyboard.Key("7&")->text(), "&&\n7");
        SaveShot(&keyboard, QStringLiteral("keyboard-%1").arg(width));
    }
}

} // namespace
} // namespace korvel
