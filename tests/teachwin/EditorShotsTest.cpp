// The edit tab with a real program, the loop wizard, the modify dialog and the check list at
// 800, 1024 and 1920 pixels in English and German; every control inside its window, and with
// KORVEL_SHOTS set each is saved for a person to look at.
#include "TeachWindowFixture.h"

#include "dialogs/DialogScreen.h"
#include "language/VBDebug.h"
#include "support/qt/Child.h"
#include "support/qt/CutOff.h"
#include "support/qt/ModalHelpers.h"
#include "support/qt/ShotCase.h"
#include "support/qt/TeachWindowControls.h"
#include "teachwin/EditorDialogs.h"
#include "teachwin/EditorListView.h"
#include "teachwin/EditorModel.h"
#include "teachwin/FormLoop.h"
#include "teachwin/FormModify.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTextEdit>

namespace korvel::test {
namespace {

// Each instance takes its screen size and language from one ShotCase; language 1031 gives German
// and any other gives English, which also sets the "de" or "en" in the shot names.
class EditorShotsTest : public TeachWindowFixture, public ::testing::WithParamInterface<ShotCase>
{
protected:
    QSize ScreenSize() const override { return {GetParam().width, GetParam().height}; }
    int32_t Language() const override { return GetParam().language; }
    // The dialog screen size set by the test is cleared before the fixture tears down, so later
    // tests do not start with it.
    void TearDown() override
    {
        SetDialogScreen(std::nullopt);
        TeachWindowFixture::TearDown();
    }
    QString Name(const char *what) const
    {
        // Builds names such as "editor-1024-de-modify" from the case's width and language.
        return QStringLiteral("editor-%1-%2-%3")
            .arg(GetParam().width)
            .arg(GetParam().language == 1031 ? "de" : "en", what);
    }
    // Every control of the dialog inside it and every text inside its control.
    void ExpectInside(QWidget *dialog) const
    {
        // The case name is added to the dialog's object name, so a failure says which screen and
        // language cut something off.
        ExpectNothingCutOff(dialog,
                            dialog->objectName().toStdString() + " " + ShotCaseName(GetParam()));
    }
};

TEST_P(EditorShotsTest, EditTabAndDialogs)
{
    StartTeacher();
    EnterProgramMode();
    SetDialogScreen(DialogScreenSize {GetParam().width, GetParam().height, 15});
    for (const char *line : {"SPEED 40", "MOVE \"10,20,30\"", "TOUCH \"10,20,0,0,0,1\"",
                             "MOVE \"10,20,50\"", "SPEED 60", "' check the bore next"})
        window->CommandOfflineInstruction(line);
    // A taught circle is added beside the offline lines, so the modify dialog below can load a
    // CIRCLE1 line.
    window->CommandInstruction(Variant::ArrayOf({3, "CIRCLE1", "MF,C1,10,20,0,0,0,1,12"}));
    ProgramEditorView *view = editorView;
    ASSERT_NE(view, nullptr);
    window->CommandReset();
    // Eighteen steps after the reset move the debugger's marked line into the program, so the shot
    // shows a marked line as well as the breakpoint set on the fourth line from the end.
    for (int i = 0; i < 18; ++i)
        window->CommandStep();
    view->Model().Select(view->Model().Count() - 4);
    view->Editor().ToggleBreakpoint();
    view->Model().Select(window->DebugObj()->MarkedLine());
    window->TabSet("edit");
    Settle();
    // Every tab button has to lie inside picTabCommands at this screen size.
    for (int i = 0; i < TabButtonsOf(window).Count(); ++i)
        EXPECT_TRUE(Child(window, "picTabCommands")
                        ->rect()
                        .contains(TabButtonsOf(window).Control(i)->geometry()));
    SaveShot(window, Name("tab"));
    // DEBUGMORE switches the tab to its second page of commands, which gets its own shot.
    window->CommandEditor("DEBUGMORE", "");
    Settle();
    SaveShot(window, Name("tab-page2"));

    FormModify modify(window->DebugObj(), {}, window);
    modify.Load("    MOVE \"10,20,30\"");
    modify.show();
    Settle();
    ExpectInside(&modify);
    SaveShot(&modify, Name("modify"));
    FormModify advanced(window->DebugObj(), {}, window);
    advanced.Load("    CIRCLE1");
    advanced.show();
    // Tapping the Advanced button opens the extended part of the dialog before it is measured and
    // saved.
    Tap(advanced.cmdAdvanced());
    Settle();
    ExpectInside(&advanced);
    SaveShot(&advanced, Name("modify-advanced"));
    advanced.Finish(false);

    FormLoop loop(window);
    loop.show();
    // Two lines are chosen, so the loop dialog shows both its first and its last line in the shot.
    loop.LineSelected(4, "    SPEED 40");
    loop.LineSelected(6, "    TOUCH \"10,20,0,0,0,1\"");
    Settle();
    ExpectInside(&loop);
    SaveShot(&loop, Name("loop"));
    loop.hide();

    // The check dialog is given two warnings that point to different files.
    RunCheckDialog check(
        {{5, "ModMain.bas:8: warning: call of NOSUCHPROCEDURE, which does not exist"},
         {0, "ModSupport.bas:12: warning: Step 0 never ends"}},
        true, {}, window);
    check.show();
    Settle();
    ExpectInside(&check);
    SaveShot(&check, Name("check"));
}

// Test names come from ShotCaseName, so each screen and language runs as its own named instance.
INSTANTIATE_TEST_SUITE_P(Screens, EditorShotsTest, ::testing::ValuesIn(kShotCases),
                         [](const auto &info) { return ShotCaseName(info.param); });

} // namespace
} // namespace korvel::test
