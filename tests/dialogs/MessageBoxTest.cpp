/*
 * Checks the message box and input box: how the style word picks buttons, the default and the
 * icon; what each key and button returns; closing from code while boxes are nested; and layout
 * rules for built-up, short and string-table texts across three screen widths, two languages and
 * touch or desktop sizes. A box is either run modally through ShowMessageBox or ShowInputBox, with
 * a WhenModal callback acting on it once shown, or built with Prepare and inspected without a
 * modal loop. The last argument of Prepare chooses touch sizes.
 */
#include "DialogTest.h"
#include "dialogs/BoxLayout.h"
#include "dialogs/DialogScreen.h"
#include "dialogs/WrappedText.h"
#include "dialogs/frmInBox.h"
#include "dialogs/frmMessageBox.h"
#include "dialogs/modMessageBox.h"
#include "services/StringRes.h"
#include "services/ui/FingerScrollBars.h"
#include "support/qt/CutOff.h"
#include "support/qt/ModalHelpers.h"

#include <QAccessible>
#include <QApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTextCursor>

#include <gtest/gtest.h>

#include <functional>

namespace korvel {
namespace {

using test::SaveShot;
using test::Tap;
using test::WhenModal;

class MessageBoxTest : public DialogTest
{
protected:
    // The captions come in the order the box lays its buttons out, so they compare against each
    // row's list as they are.
    static QStringList Captions(const BoxDialog &box)
    {
        QStringList captions;
        for (QPushButton *button : box.Buttons())
            captions << button->text();
        return captions;
    }
};

TEST_F(MessageBoxTest, StyleWordsGiveButtonsDefaultsAndIcons)
{
    struct Row
    {
        int16_t style;
        QStringList captions;
        int defaultIndex;
        QString icon;
    };
    // The low part of the style picks the button set, 16, 32, 48 and 64 pick the icon, and 256 or
    // 512 move the 1-based default to the second or third button. Examples: 35 is 3 + 32,
    // Yes/No/Cancel with a question icon. 0 + 512 keeps default 1 because OK is the only button. 2
    // + 16 + 512 gives Abort/Retry/Ignore, a critical icon and default 3.
    const Row rows[] = {
        {35, {"Yes", "No", "Cancel"}, 1, "Question"},
        {4 + 256, {"Yes", "No"}, 2, ""},
        {0 + 512, {"OK"}, 1, ""},
        {2 + 16 + 512, {"Abort", "Retry", "Ignore"}, 3, "Critical"},
        {5 + 48, {"Retry", "Cancel"}, 1, "Exclamation"},
        {1 + 64 + 512, {"OK", "Cancel"}, 1, "Information"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.style);
        frmMessageBox box;
        box.Prepare("Save the changes?", row.style, "Title", true);
        EXPECT_EQ(Captions(box), row.captions);
        EXPECT_EQ(box.DefaultIndex(), row.defaultIndex);
        EXPECT_TRUE(box.Buttons()[row.defaultIndex - 1]->isDefault());
        EXPECT_EQ(box.IconName(), row.icon);
        EXPECT_EQ(box.windowTitle(), "Title");
    }
}

TEST_F(MessageBoxTest, EscapeAnswersCancelAndEnterTheDefaultButton)
{
    WhenModal([](QWidget *dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
    // Escape on a Yes/No/Cancel box returns 2, the Cancel answer.
    EXPECT_EQ(ShowMessageBox("Save the changes?", 35, "Teach"), 2);

    WhenModal([](QWidget *dialog) { QTest::keyClick(dialog->focusWidget(), Qt::Key_Return); });
    // With 4 + 256 the default is No, so Enter on the focused button returns 7; tapping Yes below
    // returns 6.
    EXPECT_EQ(ShowMessageBox("Delete the line?", 4 + 256, "Teach"), 7);

    WhenModal([](QWidget *dialog) {
        auto *box = static_cast<frmMessageBox *>(dialog);
        Tap(box->Buttons()[0]);
    });
    EXPECT_EQ(ShowMessageBox("Delete the line?", 4 + 256, "Teach"), 6);
}

TEST_F(MessageBoxTest, EscapeWithoutCancelButtonKeepsTheBoxOpen)
{
    WhenModal([](QWidget *dialog) {
        // Style 4 has no Cancel button, so Escape leaves the box open; the callback then taps No,
        // which gives 7.
        QTest::keyClick(dialog, Qt::Key_Escape);
        EXPECT_TRUE(dialog->isVisible());
        Tap(static_cast<frmMessageBox *>(dialog)->Buttons()[1]);
    });
    EXPECT_EQ(ShowMessageBox("Continue?", 4, "Teach"), 7);
}

TEST_F(MessageBoxTest, CloseMessageBoxEndsTheBoxWithoutAnswer)
{
    // Closing from code returns 0, a value no button gives.
    WhenModal([](QWidget *) { CloseMessageBox(); });
    EXPECT_EQ(ShowMessageBox("Waiting for the machine", 0, "Teach"), 0);
}

// Trace: the inner box is answered with its first button (1) while the outer waits, then
// CloseMessageBox must still reach the outer box, which returns 0.
TEST_F(MessageBoxTest, CloseMessageBoxClosesTheOpenBoxAfterANestedOne)
{
    // A box shown and answered while another waits must not hide the waiting one from Close.
    WhenModal([](QWidget *outer) {
        WhenModal([](QWidget *inner) { Tap(static_cast<frmMessageBox *>(inner)->Buttons()[0]); });
        EXPECT_EQ(ShowMessageBox("Second", 0, "Teach"), 1);
        CloseMessageBox();
        EXPECT_FALSE(outer->isVisible());
    });
    EXPECT_EQ(ShowMessageBox("First", 4, "Teach"), 0);

    // Both open: both close.
    QPointer<QWidget> outerBox;
    // The inner callback's single Close ends both boxes, so each returns 0 and the outer is hidden
    // when the inner call returns.
    WhenModal([&](QWidget *outer) {
        outerBox = outer;
        WhenModal([](QWidget *) { CloseMessageBox(); });
        EXPECT_EQ(ShowMessageBox("Second", 4, "Teach"), 0);
        EXPECT_FALSE(outer->isVisible());
    });
    EXPECT_EQ(ShowMessageBox("First", 4, "Teach"), 0);

    WhenModal([](QWidget *outer) {
        WhenModal([](QWidget *inner) { Tap(static_cast<frmInBox *>(inner)->Buttons()[0]); });
        EXPECT_EQ(ShowInputBox("inner", 1, "Teach"), "inner");
        // The same with input boxes: the closed outer returns its opening text "outer".
        CloseInputBox();
        EXPECT_FALSE(outer->isVisible());
    });
    EXPECT_EQ(ShowInputBox("outer", 1, "Teach"), "outer");
}

TEST_F(MessageBoxTest, EnterInTheInputBoxPressesTheDefaultButton)
{
    WhenModal([](QWidget *dialog) {
        auto *box = static_cast<frmInBox *>(dialog);
        box->Field()->setPlainText("S/N 4711");
        box->Field()->moveCursor(QTextCursor::End);
        // Enter in the multi-line field presses the default button and does not add a new line, so
        // the box is already closed after the key.
        QTest::keyClick(box->Field(), Qt::Key_Return);
        EXPECT_FALSE(dialog->isVisible());
    });
    EXPECT_EQ(ShowInputBox("S/N 0000", 1, "Serial number"), "S/N 4711");

    // With Cancel the default, Enter gives the opening text back.
    WhenModal([](QWidget *dialog) {
        auto *box = static_cast<frmInBox *>(dialog);
        box->Field()->setPlainText("changed");
        // Key_Enter is treated like Key_Return; with 1 + 256 the default is Cancel, so the edit is
        // dropped.
        QTest::keyClick(box->Field(), Qt::Key_Enter);
    });
    EXPECT_EQ(ShowInputBox("S/N 0000", 1 + 256, "Serial number"), "S/N 0000");

    // Long text still wraps in the field.
    frmInBox box;
    box.Prepare(std::string(300, 'x') + " end", 1, "Name", true);
    EXPECT_EQ(box.Field()->lineWrapMode(), QPlainTextEdit::WidgetWidth);
}

TEST_F(MessageBoxTest, InputBoxIconIsCentredOnTheField)
{
    frmInBox box;
    // The 600-character text makes the field tall; 48 adds an icon.
    box.Prepare(std::string(600, 'x') + " end", 1 + 48, "Name", true);
    ASSERT_TRUE(box.IconShown());
    const int fieldHeight = box.Field()->height();
    const int b = DialogPixels(kTextTop);
    const int icon = box.IconPicture()->height();
    // This guards that the centred position lies below the top margin, so the position check below
    // is not met by the margin alone.
    ASSERT_GT((fieldHeight - icon) / 2 - b, b) << "a field tall enough for the rule to matter";
    EXPECT_NEAR(box.IconPicture()->y(), (fieldHeight - icon) / 2 - b, 1);
}

TEST_F(MessageBoxTest, MissingTitleIsTheProgramName)
{
    WhenModal([](QWidget *dialog) {
        // With no title given, the box uses the application name.
        EXPECT_EQ(dialog->windowTitle(), QCoreApplication::applicationName());
        QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
    });
    EXPECT_EQ(ShowMessageBox("Done"), 1);
}

TEST_F(MessageBoxTest, LongTextWrapsInsideTheBoxAtEveryScreenWidth)
{
    // Sixty sentences of ordinary words plus a 300-letter word with no break point.
    const std::string longText = [] {
        std::string text;
        for (int i = 0; i < 60; ++i)
            text += "The probe must be calibrated before the part can be measured. ";
        return text + std::string(300, 'W'); // one unbreakable word as well
    }();
    for (int width : {800, 1024, 1920}) {
        SCOPED_TRACE(width);
        SetDialogScreen(DialogScreenSize {width, width * 3 / 4, 15});
        frmMessageBox box;
        box.Prepare(longText, 48, "Teach", true);
        box.show();
        QApplication::processEvents();
        // The widest text area in twips is the screen width less 3000, 840 and 150. At 800 pixels:
        // 12000 − 3000 − 840 − 150 = 8010 twips, about 534 pixels. A 25-pixel tolerance allows for
        // rounding and the scroll bar.
        const int maxTextWidth = DialogPixels(width * 15 - 3000 - 840 - 150);
        // The text and, while it scrolls, its scroll bar share the widest text area.
        const int bar = box.TextScrolls() ? box.TextScrollBar()->width() : 0;
        EXPECT_LE(std::abs(box.Label()->width() + bar - maxTextWidth), 25);
        EXPECT_LE(box.width(), width);
        EXPECT_LE(box.height(), width * 3 / 4);
        // Every line fits the label: the wrapped height at its width is what it shows.
        EXPECT_EQ(box.Label()->height(), box.Label()->NeededHeight());
        // Only at 800 pixels is the text certain to be too tall for the screen.
        if (width == 800) {
            EXPECT_TRUE(box.TextScrolls());
        }
        // The buttons stay inside the box, below the text area.
        for (QPushButton *button : box.Buttons()) {
            EXPECT_LE(button->geometry().right(), box.width());
            EXPECT_LE(button->geometry().bottom(), box.height());
        }
        SaveShot(&box, QStringLiteral("messagebox-long-%1").arg(width));
    }
}

TEST_F(MessageBoxTest, OneLineNoticeIsAtLeastTheButtonRowWide)
{
    for (bool touch : {false, true}) {
        frmMessageBox box;
        box.Prepare("OK", 0, "Teach", touch);
        // 3700 twips is the minimum button-row width, about 247 pixels at 15 twips per pixel, with
        // or without touch sizes.
        EXPECT_GE(box.width(), DialogPixels(3700));
        EXPECT_FALSE(box.TextScrolls());
        const QRect button = box.Buttons()[0]->geometry();
        // The button stands at least 10 pixels below the label's top.
        EXPECT_GE(button.top(), box.Label()->mapTo(&box, QPoint(0, 0)).y() + 10);
        EXPECT_LE(button.bottom(), box.height());
    }
}

TEST_F(MessageBoxTest, EveryButtonIsAFingerTargetAndTheTextReadableOnEveryScreen)
{
    struct Row
    {
        int width;
        double physicalDpi; // 0: the screen does not tell
    };
    // 9 mm at the screen's density, worked out by hand: 96 dpi gives 34 px, 160 dpi 57 px.
    const std::pair<Row, int> rows[] = {
        {{800, 0}, 35}, {{1024, 0}, 35}, {{1920, 0}, 35}, {{1024, 160}, 57}, {{1920, 160}, 57},
    };
    // Each check allows one pixel less than the hand-worked size, so 35 accepts 34. A dpi of 0
    // makes the size follow the 96-dpi figure.
    for (const auto &[row, finger] : rows) {
        for (bool touch : {false, true}) {
            SCOPED_TRACE(std::to_string(row.width) + " px, " + std::to_string(row.physicalDpi)
                         + " dpi" + (touch ? ", touch sizes" : ", no touch sizes"));
            // The dialog screen and the finger screen are both set, since the box takes its size
            // from one and the finger targets from the other.
            SetDialogScreen(DialogScreenSize {row.width, row.width * 3 / 4, 15});
            SetFingerScreen(FingerScreen {row.width, 15, row.physicalDpi});
            frmMessageBox box;
            box.Prepare("Save the changes to the part program?", 3 + 32, "Teach", touch);
            for (QPushButton *button : box.Buttons()) {
                EXPECT_GE(button->width(), finger - 1) << button->text().toStdString();
                EXPECT_GE(button->height(), finger - 1) << button->text().toStdString();
            }
            // Not the 8 points of a desktop dialog on a wide screen.
            EXPECT_GE(box.Label()->font().pointSize(), 10);
            // The input box's buttons follow the same finger rule.
            frmInBox input;
            input.Prepare("Name of the feature", 1, "Teach", touch);
            for (QPushButton *button : input.Buttons()) {
                EXPECT_GE(button->width(), finger - 1);
                EXPECT_GE(button->height(), finger - 1);
            }
        }
    }
}

TEST_F(MessageBoxTest, AssistiveToolsCanReadTheQuestion)
{
    const QString question = QStringLiteral("Save the changes to the part program?");
    frmMessageBox box;
    box.Prepare(question.toStdString(), 3 + 32, "Teach", true);
    box.show();
    QApplication::processEvents();
    QAccessibleInterface *dialog = QAccessible::queryAccessibleInterface(&box);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->text(QAccessible::Description), question);
    // And as a part of the dialog, beside its buttons.
    bool named = false;
    // std::function lets the lambda call itself to walk the whole accessibility tree. A null node
    // or child ends that branch.
    std::function<void(QAccessibleInterface *)> walk = [&](QAccessibleInterface *node) {
        for (int i = 0; node && i < node->childCount(); ++i) {
            QAccessibleInterface *child = node->child(i);
            if (child && child->text(QAccessible::Name) == question)
                named = true;
            walk(child);
        }
    };
    walk(dialog);
    EXPECT_TRUE(named);
}

TEST_F(MessageBoxTest, InputBoxReturnsTheEditOrTheOpeningText)
{
    // The first button returns the edited field, the second the opening text, whatever was typed.
    WhenModal([](QWidget *dialog) {
        auto *box = static_cast<frmInBox *>(dialog);
        box->Field()->setPlainText("S/N 4711");
        Tap(box->Buttons()[0]);
    });
    EXPECT_EQ(ShowInputBox("S/N 0000", 1, "Serial number"), "S/N 4711");

    WhenModal([](QWidget *dialog) {
        auto *box = static_cast<frmInBox *>(dialog);
        box->Field()->setPlainText("changed");
        Tap(box->Buttons()[1]);
    });
    EXPECT_EQ(ShowInputBox("S/N 0000", 1, "Serial number"), "S/N 0000");
}

TEST_F(MessageBoxTest, InputBoxFieldGrowsWithItsText)
{
    frmInBox shortBox;
    shortBox.Prepare("A1", 1, "Name", true);
    frmInBox longBox;
    longBox.Prepare(std::string(400, 'x') + " end", 1, "Name", true);
    EXPECT_GT(longBox.Field()->height(), shortBox.Field()->height());
    // In both boxes every button stays below the field and inside the box.
    for (const frmInBox *box : {&shortBox, &longBox}) {
        for (QPushButton *button : box->Buttons()) {
            EXPECT_GT(button->geometry().top(), box->Field()->geometry().bottom());
            EXPECT_LE(button->geometry().bottom(), box->height());
        }
    }
}

TEST_F(MessageBoxTest, ShotsInBothLanguages)
{
    // Pictures for a person to look at (KORVEL_SHOTS); the checks are the layout rules.
    for (int32_t language : {1033, 1031}) {
        SetResLanguage(language);
        for (int width : {800, 1024, 1920}) {
            SetDialogScreen(DialogScreenSize {width, width * 3 / 4, 15});
            frmMessageBox box;
            // The German table text contains "existiert bereits"; the English one must not, which
            // shows the language switch reached the string.
            box.Prepare(GetResStringFormat(44008, "Teil_4711"), 35, "KorvelTeacher", true);
            EXPECT_EQ(box.Label()->Text().contains(QStringLiteral("existiert bereits")),
                      language == 1031);
            for (QPushButton *button : box.Buttons()) {
                const QFontMetrics metrics(button->font());
                EXPECT_LE(metrics.horizontalAdvance(button->text()), button->width());
            }
            const std::string where = std::to_string(language) + " " + std::to_string(width);
            box.show();
            test::ExpectNothingCutOff(&box, "message box " + where);
            SaveShot(&box, QStringLiteral("messagebox-%1-%2").arg(language).arg(width));
            frmInBox input;
            input.Prepare("Part 4711 / fixture B", 1, "KorvelTeacher", true);
            input.show();
            test::ExpectNothingCutOff(&input, "input box " + where);
            SaveShot(&input, QStringLiteral("inputbox-%1-%2").arg(language).arg(width));
        }
    }
}

// Texts of the string tables in the current language.
class RealTextsTest : public MessageBoxTest
{
protected:
    // Every message of the 44000 block at least 40 characters long, one a line, placeholders
    // filled: as long as the list of warnings before a run can get.
    static std::string LongTableText()
    {
        // The handle of the table holding id 44000 is used to look up every id from 44001 to
        // 44999; ids without text are skipped.
        const int32_t handle = FindResLibrary(44000);
        EXPECT_GT(handle, 0);
        QStringList lines;
        for (int32_t id = 44001; id < 45000; ++id) {
            std::string text;
            if (LookupResLibrary(handle, id, text) && text.size() >= 40)
                lines << QString::fromStdString(text).replace(
                    QRegularExpression(QStringLiteral("%\\d%")), QStringLiteral("Bohrung_12"));
        }
        // More than 50 such lines are expected, enough to overflow every tested screen.
        EXPECT_GT(lines.size(), 50);
        return lines.join(QLatin1Char('\n')).toStdString();
    }

    // What an operator must be able to read: every button caption fits its button, no word of
    // the text is broken (each fits the text width), the whole text is shown or scrolls, the
    // box fits the screen, and a scrolling text has a finger-wide scroll bar beside it.
    static void ExpectReadable(frmMessageBox &box, int width)
    {
        for (QPushButton *button : box.Buttons()) {
            const QFontMetrics metrics(button->font());
            EXPECT_LE(metrics.horizontalAdvance(button->text()), button->width())
                << button->text().toStdString();
            EXPECT_LE(button->geometry().right(), box.width());
            EXPECT_LE(button->geometry().bottom(), box.height());
        }
        const QFontMetrics metrics(box.Label()->font());
        const QStringList words = box.Label()->Text().split(
            QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        // No word is wider than the label, so wrapping never has to split one.
        for (const QString &word : words)
            EXPECT_LE(metrics.horizontalAdvance(word), box.Label()->width()) << word.toStdString();
        EXPECT_EQ(box.Label()->height(), box.Label()->NeededHeight());
        EXPECT_LE(box.width(), width);
        EXPECT_LE(box.height(), width * 3 / 4);
        QScrollBar *bar = box.TextScrollBar();
        EXPECT_EQ(bar->isVisible(), box.TextScrolls());
        if (box.TextScrolls()) {
            EXPECT_GE(bar->width(), FingerScrollBarExtent(FingerScreen {width, 15, 0}));
            // 9 mm at 96 dpi is about 34 pixels.
            EXPECT_GE(bar->width() * 25.4 / 96, 9.0) << "millimetres at 96 dpi";
            // The bar is beside the text, not over it, and reaches the last line.
            const QWidget *area = bar->parentWidget();
            // The label and the bar fit side by side inside the bar's parent area, so the bar does
            // not cover text.
            EXPECT_LE(box.Label()->width() + bar->width(), area->x() + area->width());
            // The scroll range ends where the last page of the label begins, so the last line can
            // be reached.
            EXPECT_EQ(bar->maximum(), box.Label()->height() - bar->pageStep());
        }
    }
};

TEST_F(RealTextsTest, LongTextScrollsWithAFingerWideBarAtEveryScreenWidth)
{
    for (int32_t language : {1033, 1031}) {
        SetResLanguage(language);
        const std::string text = LongTableText();
        for (int width : {800, 1024, 1920}) {
            SCOPED_TRACE(::testing::Message() << language << " at " << width);
            SetDialogScreen(DialogScreenSize {width, width * 3 / 4, 15});
            frmMessageBox box;
            box.Prepare(text, 16, GetResString(40004), true);
            box.show();
            QApplication::processEvents();
            // The long table text must scroll at every width; ASSERT stops the readability checks
            // from running on a box that does not.
            ASSERT_TRUE(box.TextScrolls());
            ASSERT_TRUE(box.TextScrollBar()->isVisible());
            ExpectReadable(box, width);
            SaveShot(&box, QStringLiteral("messagebox-scroll-%1-%2").arg(language).arg(width));
        }
    }
}

TEST_F(RealTextsTest, ShortAndLongMessagesReadWellInEnglishAndGerman)
{
    struct Row
    {
        const char *name;
        // A function pointer, called only after the language is set, so each run gets the table
        // text of the current language. The capture-less lambdas below convert to it.
        std::string (*text)();
        int16_t style;
    };
    const Row rows[] = {
        // Yes/No with the longest German compound of the short questions.
        {"short", [] { return GetResString(44225); }, 4 + 32},
        // Line breaks, three buttons.
        {"lines", [] { return GetResString(44199); }, 3 + 32},
        // Long words and a long path, Abort/Retry/Ignore ("Wiederholen", "Ignorieren").
        {"long",
         [] {
             return GetResStringFormat(40124,
                                       std::string("/opt/korvel/vorrichtungen/"
                                                   "Spannvorrichtung_Getriebegehaeuse"));
         },
         2 + 16},
        // Several sentences with a placeholder's reason, Retry/Cancel.
        {"reason",
         [] {
             return GetResStringFormat(44905, std::string("/home/bediener"), GetResString(44907));
         },
         5 + 48},
    };
    for (int32_t language : {1033, 1031}) {
        SetResLanguage(language);
        for (const Row &row : rows) {
            for (int width : {800, 1024, 1920}) {
                SCOPED_TRACE(::testing::Message()
                             << language << " " << row.name << " at " << width);
                SetDialogScreen(DialogScreenSize {width, width * 3 / 4, 15});
                frmMessageBox box;
                box.Prepare(row.text(), row.style, "KorvelTeacher", true);
                box.show();
                QApplication::processEvents();
                // None of these texts is long enough to scroll, at any width or in either
                // language.
                EXPECT_FALSE(box.TextScrolls());
                ExpectReadable(box, width);
                SaveShot(&box,
                         QStringLiteral("messagebox-%1-%2-%3")
                             .arg(QLatin1String(row.name))
                             .arg(language)
                             .arg(width));
            }
        }
    }
}

TEST_F(RealTextsTest, InputTextShowsItsLinesOrScrollsWithAFingerWideBar)
{
    SetResLanguage(1031);
    const std::string text = LongTableText();
    for (int width : {800, 1024, 1920}) {
        SCOPED_TRACE(width);
        SetDialogScreen(DialogScreenSize {width, width * 3 / 4, 15});
        frmInBox box;
        box.Prepare(text, 1 + 32, GetResString(40004), true);
        box.show();
        QApplication::processEvents();
        QScrollBar *bar = box.Field()->verticalScrollBar();
        // The long table text must overflow the field, so its vertical bar shows.
        ASSERT_TRUE(bar->isVisible());
        const int finger = FingerScrollBarExtent(FingerScreen {width, 15, 0});
        EXPECT_GE(bar->width(), finger);
        // Tall enough for both arrows and a slider a finger can hold: the field takes the
        // screen's height before it scrolls.
        EXPECT_GE(bar->height(), 3 * finger);
        EXPECT_LE(box.height(), width * 3 / 4);
        SaveShot(&box, QStringLiteral("inputbox-scroll-1031-%1").arg(width));

        // A text with line breaks shows every line without scrolling.
        frmInBox lines;
        lines.Prepare(GetResString(44199), 1, GetResString(40004), true);
        lines.show();
        QApplication::processEvents();
        EXPECT_FALSE(lines.Field()->verticalScrollBar()->isVisible());
        // The table text gives four blocks, one per line, all shown without a scroll bar.
        EXPECT_EQ(lines.Field()->blockCount(), 4);
        SaveShot(&lines, QStringLiteral("inputbox-lines-1031-%1").arg(width));
    }
}

} // namespace
} // namespace korvel
