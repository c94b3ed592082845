// What an operator meets at the teach window: the panel under the sidebar keeps an error
// across mode switches, taps on the program list reach the window, and the other faults found
// by driving the window from outside.
#include "TeachWindowFixture.h"

#include "language/EditorList.h"
#include "server/TeacherAgent.h"
#include "services/StringRes.h"
#include "support/qt/Child.h"
#include "support/qt/ModalHelpers.h"
#include "support/qt/TeachWindowControls.h"
#include "teachwin/CommandBar.h"
#include "teachwin/EditorListView.h"
#include "teachwin/FormLoop.h"
#include "teachwin/HelpTipTimer.h"
#include "teachwin/OwnerDrawnButton.h"
#include "teachwin/StatusBar.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>

#include <map>
#include <set>

using namespace korvel;
using namespace korvel::test;

namespace {

// The object name of the panel shown under the sidebar.
std::string ShownPanel(const QWidget *window)
{
    // The panels are checked in this order and the first one visible to the window wins; "" means
    // that none is visible. isVisibleTo works even while the window itself is not shown.
    for (const char *panel : {"picActiveProbe", "picXYZ", "picErrors"})
        if (Child(window, panel)->isVisibleTo(window))
            return panel;
    return "";
}

class TeachWindowOperatorTest : public TeachWindowFixture
{
protected:
    // The list view takes its mouse events on its viewport, as any Qt scroll area does. The result
    // is null until Program mode has made an editor view through the fixture's factory.
    QWidget *EditorViewport() const
    {
        ProgramEditorView *view = editorView;
        return view ? view->ListView()->viewport() : nullptr;
    }
};

TEST_F(TeachWindowOperatorTest, AnErrorShownBeforeAModeSwitchStaysInSight)
{
    StartTeacher();
    // Measure mode first, so the error is shown from a known mode before any switch.
    window->CommandSetMeasure();
    window->DisplayError(1234, "the machine", "the probe touched too early");
    ASSERT_EQ(ShownPanel(window), "picErrors");
    EnterProgramMode();
    EXPECT_EQ(ShownPanel(window), "picErrors") << "entering Program mode";
    window->CommandSetMeasure();
    Settle();
    EXPECT_EQ(ShownPanel(window), "picErrors") << "falling back to Measure";
    std::string nothing;
    window->CommandSetRun(nothing, false);
    Settle();
    EXPECT_EQ(ShownPanel(window), "picErrors") << "entering Run mode";

    // The operator's own choice of panel survives a mode switch too.
    window->ShowXYZ();
    // The XYZ panel, picked with ShowXYZ, must outlast the switch back to Measure.
    window->CommandSetMeasure();
    Settle();
    EXPECT_EQ(ShownPanel(window), "picXYZ");

    // Only a resize brings the probe picture back.
    window->resize(window->width() - 10, window->height());
    // Settle lets the resize event run, because the panel choice is only reset inside its
    // handling.
    Settle();
    EXPECT_EQ(ShownPanel(window), "picActiveProbe");
}

TEST_F(TeachWindowOperatorTest, TheErrorNumberShowsWholeOnEveryScreen)
{
    StartTeacher();
    window->CommandSetMeasure();
    window->DisplayError(5000, "ReportMonitor.Notify", "No printer is available for the report.");
    for (const QSize size : {QSize(800, 600), QSize(1024, 768), QSize(1920, 1080)}) {
        window->resize(size);
        Settle();
        // ShowErrors is called again after each resize, since a resize brings back the probe
        // picture.
        window->ShowErrors();
        QLabel *number = Child<QLabel>(window, "lblErrorNum");
        const QFontMetrics metrics(number->font());
        SCOPED_TRACE(size.width());
        // The label must be at least one text line high and lie wholly inside picErrors. At 800 by
        // 600 a label 10 pixels high under a font 14 pixels high would fail here.
        EXPECT_GE(number->height(), metrics.height());
        EXPECT_GE(number->y(), 0);
        EXPECT_LE(number->geometry().bottom(), Child(window, "picErrors")->height());
        // One screenshot is saved per width, named by that width.
        SaveShot(window, QStringLiteral("error-panel-%1").arg(size.width()));
    }
}

TEST_F(TeachWindowOperatorTest, ATapOnTheProgramListOffersToBringTheBusyTaskToTheFront)
{
    StartTeacher();
    EnterProgramMode();
    QWidget *viewport = EditorViewport();
    ASSERT_NE(viewport, nullptr);
    // A task holds the machine: the window's posting is disabled. The tap asks whether to bring
    // the task to the front.
    controller->AgentTeacher()->PostDisable();
    // The queue is emptied so that Drain handles only what the tap below brings.
    controller->Commands().Clear();
    // The "No" answer is queued before the tap, so the question returns at once instead of waiting
    // for the operator.
    dialogs.AnswerMessageBox(kResultNo);
    // Press and release are sent separately, at the same point in the viewport.
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, {20, 10});
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, {20, 10});
    Drain();
    ASSERT_EQ(dialogs.Questions().size(), 1u);
    // Exactly one question is asked, and its text is resource string 44265.
    EXPECT_EQ(dialogs.Questions()[0].text, GetResString(44265));
    // Posting is enabled again before the test ends.
    controller->AgentTeacher()->PostEnable();
}

TEST_F(TeachWindowOperatorTest, ThePointerOverTheProgramListShowsItsHelpTip)
{
    StartTeacher();
    EnterProgramMode();
    QWidget *viewport = EditorViewport();
    ASSERT_NE(viewport, nullptr);
    QMouseEvent move(QEvent::MouseMove, QPointF(15, 15), viewport->mapToGlobal(QPointF(15, 15)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // The move carries an explicit timestamp.
    move.setTimestamp(4711);
    QCoreApplication::sendEvent(viewport, &move);
    // The help tip timer is fired directly instead of waiting for it; panel 1 of the status bar
    // then holds the tip for the program list.
    Child<HelpTipTimer>(window, "tmrHelpTips")->Fire();
    EXPECT_EQ(Child<StatusBar>(window, "pnl3dStatusBar")->PanelText(1).toStdString(),
              GetResString(44204));
}

TEST_F(TeachWindowOperatorTest, TheReportViewDrawsInAFixedPitchFontSoItsColumnsLineUp)
{
    StartTeacher();
    window->CommandSetMeasure();
    for (const QSize size : {QSize(800, 600), QSize(1024, 768), QSize(1920, 1080)}) {
        window->resize(size);
        Settle();
        // The font is read again at each size, because the check has to hold for the font chosen
        // for that width.
        const QFont font = Child(window, "picReport")->font();
        const QFontMetricsF metrics(font);
        SCOPED_TRACE(font.family().toStdString() + " at " + std::to_string(size.width()));
        // The face really drawn: a run of narrow letters as wide as one of wide letters.
        EXPECT_EQ(metrics.horizontalAdvance(QStringLiteral("iiiiiiiiii")),
                  metrics.horizontalAdvance(QStringLiteral("WWWWWWWWWW")));
        EXPECT_EQ(metrics.horizontalAdvance(QStringLiteral("1.0000")),
                  metrics.horizontalAdvance(QStringLiteral("MMMMMM")));
    }
}

TEST_F(TeachWindowOperatorTest, TheLoopWizardClosesWhenTheModeOrTheProgramChanges)
{
    StartTeacher();
    dialogs.AllowUnexpected(true);
    // A fatal ASSERT inside this lambda returns only from the lambda, and the test goes on with
    // its next step.
    auto openWizard = [&] {
        // Posting FORNEXT opens the loop wizard, which the controller keeps as its LoopForm.
        controller->CommandPost("FORNEXT");
        Drain();
        ASSERT_NE(controller->LoopForm(), nullptr);
        auto *loop = dynamic_cast<FormLoop *>(controller->LoopForm());
        ASSERT_NE(loop, nullptr);
        ASSERT_TRUE(loop->isVisible());
    };
    EnterProgramMode();
    openWizard();
    // Here the mode changes while the wizard stays open.
    window->CommandSetMeasure();
    Drain();
    EXPECT_EQ(controller->LoopForm(), nullptr) << "leaving Program mode";
    // Beyond LoopForm being cleared, no FormLoop child of the window may still be on screen.
    for (FormLoop *loop : window->findChildren<FormLoop *>())
        EXPECT_FALSE(loop->isVisible());

    EnterProgramMode();
    openWizard();
    // NEW while already in Program mode puts a new program in hand without leaving the mode.
    controller->CommandPost("NEW"); // another program in hand
    Drain();
    Settle(50);
    EXPECT_EQ(controller->LoopForm(), nullptr) << "a new program";
    for (FormLoop *loop : window->findChildren<FormLoop *>())
        EXPECT_FALSE(loop->isVisible());
}

TEST_F(TeachWindowOperatorTest, TheProgramListScrollsSidewaysOnlyWhenALineIsWiderThanTheView)
{
    StartTeacher();
    EnterProgramMode();
    // The "edit" tab shows the program list this test measures.
    window->TabSet("edit");
    Settle();
    ProgramEditorView *view = editorView;
    ASSERT_NE(view, nullptr);
    EditorListView *list = view->ListView();
    EXPECT_FALSE(list->horizontalScrollBar()->isVisible())
        << "short lines: the last line is not hidden behind a scroll bar";
    EditorList &lines = editorView->List();
    // A comment line of 400 "W" characters is inserted at the end, far wider than the view at 1024
    // pixels.
    lines.Insert(lines.Count(), "    ' " + std::string(400, 'W'), 1);
    Settle();
    // doItemsLayout makes the view lay out the new line at once, so the scroll bar range is
    // updated before it is checked.
    list->doItemsLayout();
    Settle();
    EXPECT_TRUE(list->horizontalScrollBar()->isVisible()) << "a line wider than the view";
}

TEST_F(TeachWindowOperatorTest, TheReportScrollBarHandsItsFocusToTheReport)
{
    StartTeacher();
    window->CommandSetMeasure();
    Settle();
    auto *scroll = window->findChild<QScrollBar *>(QStringLiteral("vsReport"));
    ASSERT_NE(scroll, nullptr);
    // Focus-in is sent straight to the scroll bar, with tab reason, as when the operator tabs onto
    // it.
    QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(scroll, &focusIn);
    Settle();
    // Focus ends on the report picture, not on the scroll bar.
    EXPECT_EQ(window->focusWidget(), Child(window, "picReport"));
}

TEST_F(TeachWindowOperatorTest, AssistiveToolsReadTheWindowTheTitleAndTheProgramByTheirNames)
{
    StartTeacher();
    QAccessibleInterface *main = QAccessible::queryAccessibleInterface(window);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->role(), QAccessible::Window);

    EnterProgramMode();
    ProgramEditorView *view = editorView;
    ASSERT_NE(view, nullptr);
    // The program list is named by resource string 44193.
    EXPECT_EQ(view->ListView()->accessibleName().toStdString(), GetResString(44193));
    // The mode picture and the title name the mode the window is in now, not the one before.
    const QString programTitle = Child<QLabel>(window, "lblTitle")->text();
    QWidget *picture = window->findChild<QWidget *>(QStringLiteral("picModePicture"));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->accessibleName(), programTitle);
    window->CommandSetMeasure();
    Settle();
    EXPECT_EQ(Child<QLabel>(window, "lblTitle")->accessibleName(),
              Child<QLabel>(window, "lblTitle")->text());
    EXPECT_EQ(picture->accessibleName(), Child<QLabel>(window, "lblTitle")->text());
    EXPECT_NE(picture->accessibleName(), programTitle);
}

TEST_F(TeachWindowOperatorTest, PartProgramSavedLeavesTheStatusLineWhenItIsNoLongerTrue)
{
    StartTeacher();
    dialogs.AllowUnexpected(true);
    EnterProgramMode();
    const QString saved = QString::fromStdString(GetResString(44013));
    auto showSaved = [&] {
        // The "saved" text is put in as a help tip, and firing the timer brings it into panel 1 of
        // the status bar.
        window->SetHelpTips(saved.toStdString());
        Child<HelpTipTimer>(window, "tmrHelpTips")->Fire();
        ASSERT_EQ(Child<StatusBar>(window, "pnl3dStatusBar")->PanelText(1), saved);
    };
    showSaved();
    // A change to the part must remove the "saved" text at once, without any timer firing.
    window->SignalPartChanged(); // the operator teaches on
    EXPECT_NE(Child<StatusBar>(window, "pnl3dStatusBar")->PanelText(1), saved);
    showSaved();
    // A mode switch removes the "saved" text as well.
    window->CommandSetMeasure();
    Settle();
    EXPECT_NE(Child<StatusBar>(window, "pnl3dStatusBar")->PanelText(1), saved);
}

// Every visible button an assistive tool lists in Program mode has its own name, whatever
// sidebar and tab are up; a hidden button has neither a name nor a press.
TEST_F(TeachWindowOperatorTest, VisibleButtonsInProgramModeHaveDistinctNames)
{
    StartTeacher();
    EnterProgramMode();
    window->TabSet("edit");
    Settle();
    // The nine main buttons are tried in turn; a button that is not visible cannot be selected, so
    // it is skipped.
    for (int sidebar = 0; sidebar < 9; ++sidebar) {
        if (!MainButtonVisible(window, sidebar))
            continue;
        window->SelectMainButton(sidebar);
        Settle();
        std::map<QString, int> names;
        for (OwnerDrawnButton *button : window->findChildren<OwnerDrawnButton *>()) {
            QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(button);
            ASSERT_NE(accessible, nullptr);
            // A hidden button may keep a name only when its object name starts with "picMain"; any
            // hidden button must offer no actions.
            if (!button->isVisibleTo(window)) {
                EXPECT_TRUE(accessible->text(QAccessible::Name).isEmpty()
                            || button->objectName().startsWith(QStringLiteral("picMain")))
                    << accessible->text(QAccessible::Name).toStdString();
                EXPECT_TRUE(accessible->actionInterface()->actionNames().isEmpty());
                continue;
            }
            // Names are counted over visible buttons only, so a hidden button that keeps its name
            // makes no duplicate.
            ++names[accessible->text(QAccessible::Name)];
        }
        for (const auto &[name, count] : names)
            EXPECT_EQ(count, 1) << "sidebar " << sidebar << ": \"" << name.toStdString() << "\"";
    }
}

TEST_F(TeachWindowOperatorTest, SaveAsPutsTheNewNameIntoTheTitle)
{
    StartTeacher();
    EnterProgramMode();
    const QString before = Child<QLabel>(window, "lblTitle")->text();
    // The part selection dialog is answered with a parts folder inside the temp dir and the name
    // "Bracket".
    dialogs.AnswerPartSelection(dir.Path() + "/parts", "Bracket");
    controller->CommandPost("SAVEAS");
    Drain();
    Settle(50);
    EXPECT_NE(Child<QLabel>(window, "lblTitle")->text(), before);
    EXPECT_TRUE(Child<QLabel>(window, "lblTitle")->text().contains(QStringLiteral("Bracket")))
        << Child<QLabel>(window, "lblTitle")->text().toStdString();
    // The title's accessible name follows its new text.
    EXPECT_EQ(Child<QLabel>(window, "lblTitle")->accessibleName(),
              Child<QLabel>(window, "lblTitle")->text());
}

// The editor strip keeps nine slots of a ninth of its width on every page, at every screen
// width; "More" in the ninth slot turns through the pages, so every editor command is reachable
// and the aborts are in the same place on each page.
class EditStripTest : public TeachWindowOperatorTest
{
protected:
    void Check()
    {
        // Check runs in the subclass's language, because SetUp passes Language() both to the
        // resources and to the host.
        StartTeacher();
        EnterProgramMode();
        for (const QSize size : {QSize(800, 600), QSize(1024, 768), QSize(1920, 1080)}) {
            window->resize(size);
            window->TabSet("edit");
            Settle();
            SCOPED_TRACE(size.width());
            // `reached` starts empty at each size, so each size must reach every command on its
            // own three pages.
            std::set<std::string> reached;
            for (int page = 1; page <= 3; ++page) {
                // The strip must be on page 1, 2 and 3 in turn; each "More" tap at the end of the
                // loop moves it on by one.
                ASSERT_EQ(
                    ShownStripPage(window, TabPage::Edit, static_cast<int>(OperatingMode::Program)),
                    page);
                CommandBar &strip = TabButtonsOf(window);
                // A slot is a ninth of the commands picture. At a width of 900 the slot is 100, so
                // a button at nLeft 6 must sit at x 600 and be 100 wide, within 2 pixels.
                const double slot = Child(window, "picTabCommands")->width() / 9.0;
                OwnerDrawnButton *more = nullptr;
                std::map<std::string, int> slotOf;
                for (int i = 0; i < strip.Count(); ++i) {
                    const CustomCommand *button = strip.Button(i);
                    OwnerDrawnButton *control = strip.Control(i);
                    EXPECT_LE(button->nLeft, 8) << button->sCommand;
                    EXPECT_NEAR(control->width(), slot, 2.0) << button->sCommand;
                    EXPECT_NEAR(control->x(), button->nLeft * slot, 2.0) << button->sCommand;
                    EXPECT_TRUE(control->isVisible()) << button->sCommand;
                    reached.insert(button->sCommand);
                    slotOf[button->sCommand] = button->nLeft;
                    if (button->sCommand == "DEBUGMORE")
                        more = control;
                }
                // The aborts keep slots 7 and 6 on every page, and "More" keeps slot 8.
                EXPECT_EQ(slotOf["ABORTPROGRAM"], 7) << "page " << page;
                EXPECT_EQ(slotOf["ABORTCMD"], 6) << "page " << page;
                ASSERT_NE(more, nullptr) << "page " << page;
                EXPECT_EQ(slotOf["DEBUGMORE"], 8);
                SaveShot(window,
                         QStringLiteral("edit-strip-%1-%2-page%3")
                             .arg(Language() == 1031 ? "de" : "en")
                             .arg(size.width())
                             .arg(page));
                // Only for the "More" tap do lines go on to FormMain::PostCommand, so that the
                // page really turns. Afterwards lines are recorded again and not sent.
                window->forward = true;
                TapControl(more);
                Drain();
                window->forward = false;
            }
            // After three taps the strip is back on page 1.
            EXPECT_EQ(
                ShownStripPage(window, TabPage::Edit, static_cast<int>(OperatingMode::Program)), 1)
                << "the third page turns back to the first";
            // Every command in this list must have shown on some page at this size.
            for (const char *command :
                 {"DEBUGCUT", "DEBUGCOPY", "DEBUGPASTE", "DEBUGMODIFY", "DEBUGPRINT", "DEBUGSTEP",
                  "DEBUGRUN", "DEBUGBREAK", "DEBUGRUNTO", "DEBUGUNDO", "DEBUGREDO", "DEBUGFIND",
                  "DEBUGFINDPREV", "DEBUGCHECK"})
                EXPECT_EQ(reached.count(command), 1u) << command;
        }
    }
};

TEST_F(EditStripTest, NineSlotsOfANinthOnEveryPageAndEveryCommandReachable)
{
    Check();
}

class GermanEditStripTest : public EditStripTest
{
protected:
    // A German workstation, for both the resources and the simulated host.
    int32_t Language() const override { return 1031; }
};

TEST_F(GermanEditStripTest, NineSlotsOfANinthOnEveryPageAndEveryCommandReachable)
{
    Check();
}

class GermanTeachWindowTest : public TeachWindowOperatorTest
{
protected:
    int32_t Language() const override { return 1031; }
};

TEST_F(GermanTeachWindowTest, TheStatusBarWritesTheDateAndTimeInTheSessionsLanguage)
{
    StartTeacher();
    window->CommandSetMeasure();
    // The clock is refreshed by hand, so panels 6 and 7 hold the current time and date before they
    // are read.
    Child<StatusBar>(window, "pnl3dStatusBar")->RefreshClock();
    const QString date = Child<StatusBar>(window, "pnl3dStatusBar")->PanelText(7);
    const QDate today = QDate::currentDate();
    // German short dates: day, month, year with dots ("13.12.26").
    EXPECT_EQ(date,
              QStringLiteral("%1.%2.%3")
                  .arg(today.day(), 2, 10, QLatin1Char('0'))
                  .arg(today.month(), 2, 10, QLatin1Char('0'))
                  .arg(today.year() % 100, 2, 10, QLatin1Char('0')))
        << date.toStdString();
    // Panel 6 holds the time, which must use the 24-hour form, with no AM or PM marker.
    EXPECT_FALSE(
        Child<StatusBar>(window, "pnl3dStatusBar")->PanelText(6).contains(QStringLiteral("PM")));
    EXPECT_FALSE(
        Child<StatusBar>(window, "pnl3dStatusBar")->PanelText(6).contains(QStringLiteral("AM")));
}

TEST_F(GermanTeachWindowTest, ButtonNamesCarryNoSoftHyphens)
{
    StartTeacher();
    EnterProgramMode();
    int hyphenated = 0;
    for (int sidebar = 0; sidebar < 9; ++sidebar) {
        if (!MainButtonVisible(window, sidebar))
            continue;
        window->SelectMainButton(sidebar);
        Settle();
        for (int i = 0; i < SidebarOf(window).Count(); ++i) {
            // Soft hyphens (U+00AD) are counted in the captions, but the accessible names built
            // from them must carry none.
            hyphenated += SidebarOf(window).Button(i)->sCaption.find("\u00AD") != std::string::npos;
            const QString name = SidebarOf(window).Control(i)->accessibleName();
            EXPECT_FALSE(name.contains(QChar(0x00AD))) << name.toStdString();
        }
    }
    // A count above zero shows that the name checks above met captions that really had soft
    // hyphens.
    EXPECT_GT(hyphenated, 0) << "the German captions do carry soft hyphens";
}

} // namespace
