// The program editor in the real teach window on the real teach server and the simulated
// workstation: stepping and continuous runs with the real interpreter, breakpoints, the pre-run
// check, and the commands the editor strip posts.
#include "TeachWindowFixture.h"

#include "language/VBDebug.h"
#include "language/VBPartProgram.h"
#include "services/StringRes.h"
#include "sim/SimHost.h"
#include "support/qt/ModalHelpers.h"
#include "teachwin/EditorDialogs.h"
#include "teachwin/EditorListView.h"
#include "teachwin/EditorModel.h"
#include "teachwin/FormLoop.h"
#include "teachwin/FormModify.h"

#include <filesystem>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTextEdit>

namespace korvel::test {
namespace {

// Fixture that starts every test in Program mode with the editor view of a started program. It
// keeps each transcript line the simulated host emits, so tests can check what a step sent to the
// machine and in which order.
class EditorViewTest : public TeachWindowFixture
{
protected:
    // The base SetUp has to run first, and StartTeacher and EnterProgramMode must come before
    // editorView is read; the assertion ends the test early if program mode left no editor view to
    // drive.
    void SetUp() override
    {
        TeachWindowFixture::SetUp();
        StartTeacher();
        EnterProgramMode();
        view = editorView;
        ASSERT_NE(view, nullptr);
        // The lambda captures this, so lines gather in the fixture for the whole test; tests that
        // check only part of a run clear the transcript just before that part.
        QObject::connect(host.get(), &sim::SimHost::TranscriptLine, host.get(),
                         [this](const QString &line) { transcript.push_back(line.toStdString()); });
        window->forward = true;
    }
    void TearDown() override
    {
        // Several tests install hooks as lambdas that capture their own locals by reference, so
        // both hooks are set back to nullptr before the base fixture tears the window down.
        SetRunCheckHook(nullptr);
        SetModifyDialogHook(nullptr);
        TeachWindowFixture::TearDown();
    }
    // Teaches the lines where the program stands (before the Shutdown call).
    void Teach(const std::vector<std::string> &lines)
    {
        // Lines are taught one at a time in the given order where the program stands; after NEW
        // that is directly above Shutdown, as the first test checks with "SPEED 40".
        for (const std::string &line : lines)
            window->CommandOfflineInstruction(line);
    }
    std::vector<std::string> Texts() const
    {
        // Model lines are numbered from 1 to Count inclusive, so the loop starts at 1, not 0.
        std::vector<std::string> texts;
        for (int32_t i = 1; i <= view->Model().Count(); ++i)
            texts.push_back(view->Model().Text(i));
        return texts;
    }
    int32_t LineOf(const std::string &text) const
    {
        // Returns the first 1-based line whose text matches exactly, including the four-space
        // indent callers pass, or 0 when no line matches. Tests use the 0 to show a line is gone
        // and compare LineOf(a) + 1 with LineOf(b) to show that a stands directly above b.
        for (int32_t i = 1; i <= view->Model().Count(); ++i)
            if (view->Model().Text(i) == text)
                return i;
        return 0;
    }
    // Queues a command word as a strip button would and lets the controller serve the queue
    // until it is empty (a continuous run re-queues itself step by step).
    void Command(const std::string &word, int maxTicks = 200)
    {
        // The loop stops once the queue is empty or after maxTicks drains, whichever comes first.
        // A continuous run that keeps re-queuing itself is therefore cut off after 200 drains by
        // default and never spins the test forever; Settle then runs afterwards.
        window->PostCommand(word);
        for (int i = 0; i < maxTicks && !controller->Commands().Empty(); ++i)
            Drain();
        Settle();
    }
    // Gives 0 when the window has no debug object, the same value LineOf gives for a missing line.
    int32_t Marked() const { return window->DebugObj() ? window->DebugObj()->MarkedLine() : 0; }
    std::vector<std::string> Sent(const std::string &prefix) const
    {
        // Keeps transcript lines that start with the prefix, so a short prefix such as "AM"
        // matches every move, and Sent("AM").empty() shows that no move was sent at all.
        std::vector<std::string> lines;
        for (const std::string &line : transcript)
            if (line.starts_with(prefix))
                lines.push_back(line);
        return lines;
    }

    ProgramEditorView *view = nullptr;
    std::vector<std::string> transcript;
};

TEST_F(EditorViewTest, NewProgramStandsOnShutdownReadyToTeach)
{
    // The whole of "NEW", with every command it queues: the program is emptied, started and
    // stands on the Shutdown call, not run to its end.
    Command("NEW");
    // The mode must still be Program after everything NEW queued has been served, and RunOn false
    // with the debugger running shows the program stopped on the Shutdown call instead of running
    // through it.
    ASSERT_EQ(window->Mode(), OperatingMode::Program);
    EXPECT_FALSE(window->RunOn());
    ASSERT_TRUE(window->DebugObj()->IsRunning());
    EXPECT_EQ(Marked(), LineOf("    Shutdown"));
    Teach({"SPEED 40"});
    EXPECT_EQ(LineOf("    SPEED 40") + 1, LineOf("    Shutdown"));
    EXPECT_TRUE(window->PartChanged());
}

TEST_F(EditorViewTest, EachStepSendsItsLineToTheMachine)
{
    Teach({"SPEED 40", "MOVE \"10,20,30\"", "SPEED 60"});
    window->CommandReset();
    ASSERT_EQ(Marked(), 2);
    while (Marked() != LineOf("    SPEED 40") && window->DebugObj()->IsRunning())
        Command("DEBUGSTEP");
    // Cleared here so that transcript[before] points only at lines sent by the table's own steps.
    transcript.clear();
    // One row per step, in program order: stepping "SPEED 40" must first send "SD 40", and
    // stepping the MOVE must send "AM 10,20,30" with the quoted coordinates unwrapped.
    const struct
    {
        const char *command; // what the step sends first
        const char *nextLine; // where the program then stands
    } steps[] = {
        {"SD 40", "    MOVE \"10,20,30\""},
        {"AM 10,20,30", "    SPEED 60"},
        {"SD 60", "    Shutdown"},
    };
    for (const auto &step : steps) {
        const size_t before = transcript.size();
        Command("DEBUGSTEP");
        // Guards the transcript[before] read on the next line, so a step that sends nothing fails
        // here instead of reading past the end of the vector.
        ASSERT_GT(transcript.size(), before) << step.command;
        EXPECT_EQ(transcript[before], step.command);
        EXPECT_EQ(Marked(), LineOf(step.nextLine)) << step.command;
        // After each step the editor selection must follow the mark, so the line the program
        // stands on is also the selected one.
        EXPECT_EQ(view->Model().SelectedIndex(), Marked()) << "the current line is selected";
        EXPECT_FALSE(window->RunOn());
    }
    // The latched step button is released after its step.
    window->TabSet("edit");
    ASSERT_NE(window->FindTabButton(GetResString(44182)), nullptr);
    // The step button is looked up by its resource caption 44182 on the edit strip; bButtonState
    // false means it is no longer latched.
    EXPECT_FALSE(window->FindTabButton(GetResString(44182))->bButtonState);
}

TEST_F(EditorViewTest, RunStopsBeforeABreakpointAndRunsToTheSelectedLine)
{
    int checks = 0;
    // The hook counts its calls and always lets the run go on; a count that stays at 0 shows that
    // a program with no findings was never put to the check.
    SetRunCheckHook([&](const std::vector<RunWarning> &, bool, const auto &) {
        ++checks;
        return true;
    });
    Teach({"SPEED 40", "MOVE \"10,20,30\"", "SPEED 60", "SPEED 70"});
    window->CommandReset();
    view->Model().Select(LineOf("    MOVE \"10,20,30\""));
    // DEBUGBREAK toggles the breakpoint on the selected line, so the Select call must come first.
    Command("DEBUGBREAK");
    EXPECT_TRUE(view->Model().Breakpoint(LineOf("    MOVE \"10,20,30\"")));
    transcript.clear();
    // The run starts from the first taught line and must stop with the mark on the breakpoint line
    // before carrying it out, so "SD 40" is sent once and no AM at all.
    Command("DEBUGRUN");
    EXPECT_EQ(Marked(), LineOf("    MOVE \"10,20,30\""));
    EXPECT_FALSE(window->RunOn());
    EXPECT_EQ(Sent("SD 40").size(), 1u);
    EXPECT_TRUE(Sent("AM").empty()) << "stopped before the breakpoint line";
    EXPECT_EQ(checks, 0) << "a program without findings runs without asking";

    // Run to here: from the breakpoint on to the selected line.
    view->Model().Select(LineOf("    SPEED 70"));
    // Runs on from the breakpoint, carrying out the MOVE and "SPEED 60", and stops on the selected
    // "SPEED 70" without sending "SD 70".
    Command("DEBUGRUNTO");
    EXPECT_EQ(Marked(), LineOf("    SPEED 70"));
    EXPECT_EQ(Sent("AM 10,20,30").size(), 1u);
    EXPECT_EQ(Sent("SD 60").size(), 1u);
    EXPECT_TRUE(Sent("SD 70").empty());

    // A run on to the end: the program ends and the flag is cleared.
    Command("DEBUGRUN");
    EXPECT_FALSE(window->DebugObj()->IsRunning());
    EXPECT_FALSE(window->RunOn());
    EXPECT_EQ(Sent("SD 70").size(), 1u);
}

TEST_F(EditorViewTest, ASecondRunStopsTheRunAfterTheCurrentStep)
{
    Teach({"SPEED 40", "SPEED 50", "SPEED 60", "SPEED 70"});
    window->CommandReset();
    while (Marked() != LineOf("    SPEED 40") && window->DebugObj()->IsRunning())
        Command("DEBUGSTEP");
    transcript.clear();
    // Both runs are queued before any draining, so the second DEBUGRUN is served while the first
    // run is going and stops it.
    window->PostCommand("DEBUGRUN");
    window->PostCommand("DEBUGRUN");
    // At most 20 drains here, with no Settle, so only what the queue serves is checked.
    for (int i = 0; i < 20 && !controller->Commands().Empty(); ++i)
        Drain();
    EXPECT_FALSE(window->RunOn());
    EXPECT_TRUE(window->DebugObj()->IsRunning());
    // The mark on "SPEED 60" means exactly two lines were carried out, "SPEED 40" and "SPEED 50":
    // the run's own step and the one already queued. "SD 60" must therefore not have been sent.
    EXPECT_EQ(Marked(), LineOf("    SPEED 60")) << "the run's step and the one already queued";
    EXPECT_TRUE(Sent("SD 60").empty());
}

TEST_F(EditorViewTest, PreRunCheckListsFindingsWithTheirLinesAndCancelKeepsTheProgram)
{
    // The unknown procedure name is what gives the pre-run check a finding to report.
    Teach({"SPEED 40", "NOSUCHPROCEDURE", "SPEED 60"});
    window->CommandReset();
    std::vector<RunWarning> shown;
    // The hook gets the findings, whether the check is for a run, and a callback that selects a
    // line in the editor; it selects the first finding's line and returns false, the Cancel
    // answer.
    SetRunCheckHook([&](const std::vector<RunWarning> &warnings, bool forRun,
                        const std::function<void(int32_t)> &select) {
        EXPECT_TRUE(forRun);
        shown = warnings;
        if (!warnings.empty())
            select(warnings.front().line);
        return false; // Cancel
    });
    // Kept so the test can show the cancelled run left the mark where it was.
    const int32_t standing = Marked();
    transcript.clear();
    Command("DEBUGRUN");
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front().line, LineOf("    NOSUCHPROCEDURE"));
    EXPECT_NE(shown.front().text.find("NOSUCHPROCEDURE"), std::string::npos) << shown.front().text;
    EXPECT_EQ(view->Model().SelectedIndex(), LineOf("    NOSUCHPROCEDURE"));
    EXPECT_FALSE(window->RunOn());
    EXPECT_EQ(Marked(), standing);
    // An empty transcript shows that Cancel stopped the run before any line reached the machine.
    EXPECT_TRUE(transcript.empty());
}

TEST_F(EditorViewTest, StripCommandsCutPasteUndoRedoAndFind)
{
    Teach({"SPEED 40", "SPEED 50"});
    view->Model().Select(LineOf("    SPEED 40"));
    Command("DEBUGCUT");
    // The clipboard gets the line text without the editor's four-space indent.
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "SPEED 40");
    EXPECT_EQ(LineOf("    SPEED 40"), 0);
    view->Model().Select(LineOf("    Shutdown"));
    // With Shutdown selected, the paste lands above it, as the check on the next line shows.
    Command("DEBUGPASTE");
    EXPECT_EQ(LineOf("    SPEED 40") + 1, LineOf("    Shutdown"));
    // The first undo takes back the paste and the second takes back the cut, which puts "SPEED 40"
    // back above "SPEED 50"; the redo then cuts it again.
    Command("DEBUGUNDO");
    Command("DEBUGUNDO");
    EXPECT_EQ(LineOf("    SPEED 40") + 1, LineOf("    SPEED 50"));
    Command("DEBUGREDO");
    EXPECT_EQ(LineOf("    SPEED 40"), 0);
    dialogs.AnswerText("speed 5");
    view->Model().Select(1);
    Command("DEBUGFIND");
    EXPECT_EQ(view->Model().SelectedIndex(), LineOf("    SPEED 50"));
    ASSERT_FALSE(dialogs.Questions().empty());
    EXPECT_EQ(dialogs.Questions().back().text, GetResString(44440));
}

TEST_F(EditorViewTest, EditStripTurnsToItsSecondPageWithTheAborts)
{
    window->TabSet("edit");
    // On the first page of the edit strip both the 44434 and 44182 buttons are present; after
    // DEBUGMORE, page 2 shows 44420, keeps 44188, and no longer has 44182.
    ASSERT_NE(window->FindTabButton(GetResString(44434)), nullptr);
    EXPECT_NE(window->FindTabButton(GetResString(44182)), nullptr);
    Command("DEBUGMORE");
    EXPECT_EQ(ShownStripPage(window, TabPage::Edit, static_cast<int>(OperatingMode::Program)), 2);
    EXPECT_NE(window->FindTabButton(GetResString(44420)), nullptr);
    EXPECT_NE(window->FindTabButton(GetResString(44188)), nullptr) << "the aborts stay";
    EXPECT_EQ(window->FindTabButton(GetResString(44182)), nullptr);
    // A tap in a line's icon area toggles its breakpoint through the same command.
    EditorListView *list = view->ListView();
    const int32_t line = LineOf("    Startup");
    // Model indexes are 0-based while editor lines are 1-based, hence line - 1. Scrolling first
    // brings the line into view, so LineRect gives a place inside the viewport to click.
    list->scrollTo(view->Model().index(line - 1));
    const QRect r = list->LineRect(line);
    // The click lands 4 pixels in from the line's left edge, in the icon area, which posts the
    // breakpoint command; the drain loop below lets the controller serve it.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(r.left() + 4, r.center().y()));
    for (int i = 0; i < 5 && !controller->Commands().Empty(); ++i)
        Drain();
    EXPECT_TRUE(view->Model().Breakpoint(line));
}

TEST_F(EditorViewTest, LoopWizardPicksLinesInTheEditorAndInsertsTheLoop)
{
    Teach({"SPEED 40", "SPEED 50", "SPEED 60"});
    // FORNEXT opens the loop wizard and must also switch the window to the edit tab.
    Command("FORNEXT");
    auto *loop = window->findChild<FormLoop *>();
    ASSERT_NE(loop, nullptr);
    EXPECT_TRUE(loop->isVisible());
    EXPECT_EQ(SelectedTab(window), "edit");
    EditorListView *list = view->ListView();
    // Clicks at the midpoint of the line's left edge and centre, plus 60, which keeps it to the
    // right of the icon area so it picks the line instead of toggling a breakpoint. Example: left
    // 0 and centre x 200 give 0 + 100 + 60 = 160.
    auto tapLine = [&](int32_t line) {
        list->scrollTo(view->Model().index(line - 1));
        const QRect r = list->LineRect(line);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(r.center().x() / 2 + r.left() / 2 + 60, r.center().y()));
    };
    // The OK answer is queued for the box that tapping Startup raises; the assertion after the tap
    // requires exactly one question.
    dialogs.AnswerMessageBox(kResultOk);
    tapLine(LineOf("    Startup"));
    ASSERT_EQ(dialogs.Questions().size(), 1u) << "Startup cannot be part of a loop";
    tapLine(LineOf("    SPEED 40"));
    tapLine(LineOf("    SPEED 50"));
    // Two taps pick the loop's first and last line, which moves the wizard on to step 2, where OK
    // stays off until a count is entered.
    EXPECT_EQ(loop->Wizard().Step(), 2);
    EXPECT_FALSE(loop->cmdOK()->isEnabled());
    loop->txtCount()->setFocus();
    loop->txtCount()->selectAll();
    // The typed text replaces the selection; the "x" is dropped and only the digit stays.
    QTest::keyClicks(loop->txtCount(), "x3");
    EXPECT_EQ(loop->txtCount()->text(), "3") << "only digits";
    EXPECT_TRUE(loop->cmdOK()->isEnabled());
    Tap(loop->cmdOK());
    for (int i = 0; i < 5 && !controller->Commands().Empty(); ++i)
        Drain();
    // OK inserts "Dim I" directly above Startup, "For I = 1 to 3" above the first picked line and
    // "Next I" below the last one, and the controller's loop form is then cleared.
    EXPECT_NE(LineOf("    Dim I"), 0);
    EXPECT_EQ(LineOf("    Dim I") + 1, LineOf("    Startup"));
    EXPECT_EQ(LineOf("    For I = 1 to 3") + 1, LineOf("    SPEED 40"));
    EXPECT_EQ(LineOf("    Next I") - 1, LineOf("    SPEED 50"));
    EXPECT_EQ(controller->LoopForm(), nullptr);
}

TEST_F(EditorViewTest, ModifyDialogShowsArgumentsCommentsAndEditsASupportProcedure)
{
    Teach({"SPEED 40"});
    // Built with the debug object, a callback that marks the part changed, and the window as
    // parent.
    FormModify dialog(
        window->DebugObj(), [this] { window->SignalPartChanged(); }, window);
    dialog.Load("    SPEED 40");
    // Load splits the call's arguments out into the text box; Finish(true) rebuilds the line from
    // the edited arguments, and Finish(false) gives back the loaded line unchanged.
    EXPECT_EQ(dialog.txtArguments()->toPlainText(), "40");
    EXPECT_FALSE(dialog.cmdAdvanced()->isEnabled());
    dialog.txtArguments()->setPlainText("45");
    EXPECT_EQ(dialog.Finish(true), "    SPEED 45");
    EXPECT_EQ(dialog.Finish(false), "    SPEED 40");

    // This dialog gets an empty callback instead of one that marks the part changed.
    FormModify alone(window->DebugObj(), {}, window);
    alone.Load("    SendCommands");
    // For "SendCommands" the arguments box shows resource text 44323 and OK stays off until the
    // comment button is tapped. That button's caption then reads 44400, and Finish(true) returns
    // the line commented out: a quote, a space, then the line with its four-space indent.
    EXPECT_EQ(alone.txtArguments()->toPlainText().toStdString(), GetResString(44323));
    EXPECT_FALSE(alone.cmdOK()->isEnabled());
    Tap(alone.cmdComment());
    EXPECT_TRUE(alone.cmdOK()->isEnabled());
    EXPECT_EQ(alone.cmdComment()->text().toStdString(), GetResString(44400));
    EXPECT_EQ(alone.Finish(true), "'     SendCommands");

    FormModify structure(window->DebugObj(), {}, window);
    // For Startup both OK and the comment button stay off.
    structure.Load("    Startup");
    EXPECT_FALSE(structure.cmdOK()->isEnabled());
    EXPECT_FALSE(structure.cmdComment()->isEnabled());

    // A taught procedure: the advanced view lists its lines and edits them.
    window->CommandInstruction(Variant::ArrayOf({3, "CIRCLE1", "MF,C1", "MC,C1"}));
    FormModify advanced(
        window->DebugObj(), [this] { window->SignalPartChanged(); }, window);
    advanced.Load("    CIRCLE1");
    ASSERT_TRUE(advanced.cmdAdvanced()->isEnabled());
    Tap(advanced.cmdAdvanced());
    EXPECT_TRUE(advanced.AdvancedView());
    // The taught procedure's listing holds 5 rows, and row 1 is the one edited below.
    ASSERT_EQ(advanced.lstProcedure()->count(), 5);
    advanced.lstProcedure()->setCurrentRow(1);
    // The edit text is queued before cmdEdit asks for it; the row comes back indented by four
    // spaces.
    dialogs.AnswerText("AddCommand \"MF,C2\"");
    Tap(advanced.cmdEdit());
    EXPECT_EQ(advanced.lstProcedure()->item(1)->text(), "    AddCommand \"MF,C2\"");
    EXPECT_EQ(advanced.Finish(true), "    CIRCLE1");
    auto procedure = window->DebugObj()->PartProgram()->Library().GetSub("CIRCLE1");
    ASSERT_NE(procedure, nullptr);
    EXPECT_EQ(procedure->Lines()[1], "    AddCommand \"MF,C2\"");
    // After the advanced edit, no junk.txt may be left in the test directory's Temp folder.
    EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/Temp/junk.txt")) << "scratch file removed";
}

} // namespace
} // namespace korvel::test
