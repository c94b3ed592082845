/*
 * Checks the three-button reference-frame dialog: what each button and key returns from its modal
 * run, that the operator-dialog service opens it and hands its answer back, and that its buttons
 * form one evenly spaced row under the text lines in English and German at three screen widths.
 * Each modal check arms WhenModal before the blocking call, and the callback acts on the dialog
 * once it is shown.
 */
#include "dialogs/FormNoRef16.h"
#include "DialogTest.h"
#include "dialogs/DialogScreen.h"
#include "dialogs/QtOperatorDialogs.h"
#include "services/StringRes.h"
#include "support/qt/CutOff.h"
#include "support/qt/ModalHelpers.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace korvel {
namespace {

using test::SaveShot;
using test::Tap;
using test::WhenModal;

using FormNoRef16Test = DialogTest;

TEST_F(FormNoRef16Test, EachButtonGivesItsChoice)
{
    struct Row
    {
        const char *press;
        int16_t choice;
    };
    // Escape and Enter are expected to give 1, the same answer as the part button.
    for (const Row row : {Row {"part", 1}, Row {"fixture", 2}, Row {"continue", 3},
                          Row {"escape", 1}, Row {"enter", 1}}) {
        // All five rows run inside one test, so the trace names the press that failed.
        SCOPED_TRACE(row.press);
        // An owned std::string is captured by value so that == compares text; with the const char
        // * itself, == would compare pointers.
        const std::string press = row.press;
        WhenModal([press](QWidget *dialog) {
            auto *form = static_cast<FormNoRef16 *>(dialog);
            if (press == "part")
                Tap(form->cmdPart());
            else if (press == "fixture")
                Tap(form->cmdFixture());
            else if (press == "continue")
                Tap(form->cmdContinue());
            else if (press == "escape")
                QTest::keyClick(form, Qt::Key_Escape);
            else
                QTest::keyClick(form, Qt::Key_Return);
        });
        // A fresh form for each row, so nothing from the previous press carries over.
        FormNoRef16 form;
        EXPECT_EQ(form.DisplayForm(), row.choice);
    }
}

TEST_F(FormNoRef16Test, ReachedThroughTheOperatorDialogs)
{
    QtOperatorDialogs dialogs;
    WhenModal([](QWidget *dialog) { Tap(static_cast<FormNoRef16 *>(dialog)->cmdFixture()); });
    // The service's return value is the form's choice unchanged: the fixture button gives 2.
    EXPECT_EQ(dialogs.ChooseReferenceFrame(), 2);
}

TEST_F(FormNoRef16Test, ButtonsSitInOneRowWithEqualGaps)
{
    // 1033 is English, the language DialogTest sets; 1031 is German.
    for (int32_t language : {1033, 1031}) {
        SetResLanguage(language);
        for (int width : {800, 1024, 1920}) {
            // The height is three quarters of the width: 800 gives 600, 1024 gives 768, 1920 gives
            // 1440.
            SetDialogScreen(DialogScreenSize {width, width * 3 / 4, 15});
            FormNoRef16 form;
            EXPECT_EQ(form.Lines().size(), 4);
            EXPECT_EQ(form.windowTitle().toStdString(), GetResString(44315));
            const QRect a = form.cmdPart()->geometry();
            const QRect b = form.cmdFixture()->geometry();
            const QRect c = form.cmdContinue()->geometry();
            // The first button's left margin is the gap expected between neighbouring buttons,
            // allowing one pixel for rounding.
            const int gap = a.left();
            EXPECT_NEAR(b.left() - (a.left() + a.width()), gap, 1);
            EXPECT_NEAR(c.left() - (b.left() + b.width()), gap, 1);
            EXPECT_EQ(a.top(), b.top());
            EXPECT_GT(a.top(), form.Lines().last()->geometry().bottom());
            EXPECT_LE(c.right(), form.width());
            for (QPushButton *button : {form.cmdPart(), form.cmdFixture(), form.cmdContinue()})
                EXPECT_LE(QFontMetrics(button->font()).horizontalAdvance(button->text()),
                          button->width());
            EXPECT_LE(form.width(), width);
            // The form is shown first, so the cut-off check and the picture see it as it is
            // displayed.
            form.show();
            test::ExpectNothingCutOff(
                &form, "noref16 " + std::to_string(language) + " " + std::to_string(width));
            SaveShot(&form, QStringLiteral("noref16-%1-%2").arg(language).arg(width));
        }
    }
}

} // namespace
} // namespace korvel
