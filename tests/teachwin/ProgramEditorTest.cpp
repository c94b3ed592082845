// The editing commands, undo and redo, and breakpoints over the real debugger and interpreter,
// without widgets.
#include "teachwin/ProgramEditor.h"

#include "language/MachineTestSupport.h"
#include "language/VBDebug.h"
#include "language/VBPartProgram.h"
#include "services/CommonTexts.h"
#include "services/StringRes.h"
#include "support/ScriptedOperatorDialogs.h"
#include "support/TempDir.h"
#include "support/qt/ModalHelpers.h"
#include "teachwin/EditorRules.h"
#include "teachwin/FormModify.h"

#include <QDialog>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace korvel::test {
namespace {

// The editor's lines in memory, with breakpoints that follow their lines.
class MemoryLines : public EditorLines
{
public:
    // Indices across this class are 1-based, as the editor uses them; 0 in selected means no line
    // is selected.
    int32_t Count() const override { return static_cast<int32_t>(texts.size()); }
    void Clear() override
    {
        texts.clear();
        breakpoints.clear();
        selected = 0;
    }
    void Insert(int32_t index, const std::string &text, int16_t) override
    {
        // Index 1 inserts before the first line and Count() + 1 appends; the breakpoint vector
        // gets a matching false entry, so each flag stays beside its text.
        texts.insert(texts.begin() + (index - 1), text);
        breakpoints.insert(breakpoints.begin() + (index - 1), false);
        if (selected >= index)
            ++selected;
    }
    void Remove(int32_t index) override
    {
        texts.erase(texts.begin() + (index - 1));
        breakpoints.erase(breakpoints.begin() + (index - 1));
        // Removing the selected line leaves nothing selected, and a selection below the removed
        // line moves up by one. Where a test expects a selection after a cut, the editor must have
        // selected a line again itself.
        if (selected == index)
            selected = 0;
        else if (selected > index)
            --selected;
    }
    // Icons are not kept here.
    void SetIcon(int32_t, int16_t) override { }
    int32_t SelectedIndex() const override { return selected; }
    void Select(int32_t index) override
    {
        // An index outside 1..Count() leaves the selection as it was, so Select(0) cannot clear
        // it.
        selected = index >= 1 && index <= Count() ? index : selected;
    }
    std::string Text(int32_t index) const override
    {
        // A line outside the list reads as empty text rather than failing.
        return index >= 1 && index <= Count() ? texts[index - 1] : std::string();
    }
    bool Breakpoint(int32_t index) const override
    {
        // Likewise, a line outside the list reads as having no breakpoint.
        return index >= 1 && index <= Count() && breakpoints[index - 1];
    }
    void SetBreakpoint(int32_t index, bool on) override { breakpoints[index - 1] = on; }

    // Parallel vectors: texts[i] and breakpoints[i] describe line i + 1.
    std::vector<std::string> texts;
    std::vector<bool> breakpoints;
    int32_t selected = 0;
};

// The tests set this host's answers through its public fields, and it records what the editor asks
// of it.
class FakeHost : public EditorHost
{
public:
    VBDebug *Debug() override { return debug; }
    void SignalPartChanged() override { changed = true; }
    bool ProgramRunning() override { return running; }
    std::string ClipboardText(bool &isText) override
    {
        // The editor learns through isText whether the clipboard holds text; storing text sets it
        // back to true.
        isText = clipboardIsText;
        return clipboard;
    }
    void SetClipboardText(const std::string &text) override
    {
        clipboard = text;
        clipboardIsText = true;
    }
    std::string ShowModify(const std::string &line) override
    {
        // Every line offered for modification is recorded. Without modifyAnswer the line comes
        // back as given, as if the operator closed the dialog with no change.
        modified.push_back(line);
        return modifyAnswer ? modifyAnswer(line) : line;
    }
    std::shared_ptr<PrinterObject> Printer() override { return nullptr; }

    VBDebug *debug = nullptr;
    bool changed = false;
    bool running = false;
    std::string clipboard;
    bool clipboardIsText = true;
    std::vector<std::string> modified;
    std::function<std::string(const std::string &)> modifyAnswer;
};

class ProgramEditorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetProgramFolder(KORVEL_BIN_DIR);
        SetResLanguage(1033);
        RegisterTestScanner();
        // The host hands the editor this debugger, and the debugger is bound to the editor's list,
        // so loading a program fills the list the editor works on.
        host.debug = &debug;
        debug.Initialize(&editor.List());
    }
    void Open(const std::vector<std::string> &body, const std::string &support = {})
    {
        // Writes the body as the main module, and the support header plus any extra procedures as
        // the support module, into the temporary folder. It then loads the program under the
        // debugger, which fills the list; the commands the program sends go to agent.
        pif = WriteProgram(dir, MainModule(body), kSupportHeader + support);
        ASSERT_TRUE(debug.DebugStart(pif, &agent));
    }
    std::string MainText() const { return debug.PartProgram()->MainModuleText(); }
    std::string SupportText() const { return debug.PartProgram()->SupportModuleText(); }
    // All commands the agent received, with the batches flattened in the order they arrived.
    std::vector<std::string> Commands() const
    {
        std::vector<std::string> all;
        for (const Batch &batch : agent.batches)
            all.insert(all.end(), batch.begin(), batch.end());
        return all;
    }

    TempDir dir;
    ScriptedOperatorDialogs dialogs;
    RecordingAgent agent;
    MemoryLines lines;
    FakeHost host;
    // Declared after host and lines because members are built in declaration order, and the editor
    // takes both by reference at construction.
    ProgramEditor editor {host, lines};
    VBDebug debug;
    std::string pif;
};

TEST_F(ProgramEditorTest, CopyAndCutOfStructureLinesGiveEmptyText)
{
    // Without Open, the cleared program fills four lines; the fourth is End Sub, which copy and
    // cut both give as empty text.
    debug.DebugClear();
    lines.Select(4); // End Sub
    host.clipboard = "old";
    editor.CommandDebugCopy();
    EXPECT_EQ(host.clipboard, "");
    host.clipboard = "old";
    editor.CommandDebugCut();
    EXPECT_EQ(host.clipboard, "");
    EXPECT_EQ(lines.Count(), 4) << "nothing removed";
    EXPECT_TRUE(host.changed) << "but the program counts as changed";
    // A cut that removed nothing records no undo entry.
    EXPECT_FALSE(editor.CanUndo());
}

TEST_F(ProgramEditorTest, CutBeforeShutdownLeavesTheSelectionOnShutdown)
{
    // Lines: 1 Sub Main(), 2 Startup, 3 SPEED 10, 4 SPEED 20, 5 Shutdown, 6 End Sub; module lines
    // show indented by four spaces.
    Open({"Startup", "SPEED 10", "SPEED 20", "Shutdown"});
    lines.Select(4);
    editor.CommandDebugCut();
    EXPECT_EQ(host.clipboard, "SPEED 20");
    // MemoryLines::Remove clears a removed selection, so the 4 here comes from the editor
    // selecting the line that moved up, Shutdown.
    EXPECT_EQ(lines.selected, 4);
    EXPECT_EQ(lines.Text(4), "    Shutdown");
}

TEST_F(ProgramEditorTest, PasteSplitsLinesAndRespectsProtection)
{
    // Lines: 1 Sub Main(), 2 Startup, 3 SPEED 10, 4 Shutdown, 5 End Sub.
    Open({"Startup", "SPEED 10", "Shutdown"});
    // Split on CRLF this gives three lines; the empty middle one is kept and indented to four
    // spaces.
    host.clipboard = "SPEED 1\r\n\r\nSPEED 2";
    lines.Select(2); // Startup: nothing
    editor.CommandDebugPaste();
    // Pasting with Startup selected changes nothing: there are still five lines.
    EXPECT_EQ(lines.Count(), 5);
    lines.Select(4); // Shutdown: allowed
    // Pasted lines go in before the selected line, so Shutdown moves from 4 to 7.
    editor.CommandDebugPaste();
    EXPECT_EQ(lines.texts,
              (std::vector<std::string> {"Sub Main()", "    Startup", "    SPEED 10", "    SPEED 1",
                                         "    ", "    SPEED 2", "    Shutdown", "End Sub"}));
    EXPECT_TRUE(host.changed);
    // A trailing line break adds no empty line: only two lines go in, before SPEED 10.
    host.clipboard = "SPEED 3\r\nSPEED 4\r\n";
    lines.Select(3);
    editor.CommandDebugPaste();
    EXPECT_EQ(lines.Text(3), "    SPEED 3");
    EXPECT_EQ(lines.Text(4), "    SPEED 4");
    EXPECT_EQ(lines.Text(5), "    SPEED 10");
}

TEST_F(ProgramEditorTest, ModifyReplacesTheLineAndMovesOn)
{
    // Lines: 1 Sub Main(), 2 Startup, 3 SPEED 10, 4 SPEED 20, 5 Shutdown, 6 End Sub.
    Open({"Startup", "SPEED 10", "SPEED 20", "Shutdown"});
    host.modifyAnswer = [](const std::string &line) {
        return ModifyLine(line).Result("55");
    };
    lines.Select(3);
    editor.CommandDebugModify();
    // The host is shown the indented text as the list holds it.
    EXPECT_EQ(host.modified, std::vector<std::string> {"    SPEED 10"});
    EXPECT_EQ(lines.Text(3), "    SPEED 55");
    // The count stays at six: one line goes out and one comes in.
    EXPECT_EQ(lines.Count(), 6);
    EXPECT_EQ(lines.selected, 4) << "the next line";
    // An unchanged line also moves on.
    host.modifyAnswer = nullptr;
    editor.CommandDebugModify();
    EXPECT_EQ(lines.selected, 5);
}

TEST_F(ProgramEditorTest, ModifyThatFailsToInsertKeepsTheLineSelected)
{
    Open({"Startup", "SPEED 10", "Shutdown"});
    // End Sub cannot go in as a replacement line; the editor reports this in a notice, which is
    // answered here with OK.
    host.modifyAnswer = [](const std::string &) {
        return "End Sub";
    };
    dialogs.AnswerMessageBox(kResultOk);
    lines.Select(3);
    editor.CommandDebugModify();
    // The old text stays, and the selection does not move on as it does after a successful modify.
    EXPECT_EQ(lines.Text(3), "    SPEED 10");
    EXPECT_EQ(lines.selected, 3);
    ASSERT_EQ(dialogs.Questions().size(), 1u);
    EXPECT_EQ(dialogs.Questions()[0].title, GetResString(kTextNoticeTitle));
}

TEST_F(ProgramEditorTest, LoopWizardWithIAndJDeclaredInsertsK)
{
    Open({"Dim I", "Dim J", "Startup", "SPEED 1", "SPEED 2", "SPEED 3", "SPEED 4", "SPEED 5",
          "SPEED 6", "SPEED 7", "SPEED 8", "Shutdown"});
    // Lines: 1 Sub, 2 Dim I, 3 Dim J, 4 Startup, 5..12 SPEED 1..8, 13 Shutdown, 14 End Sub.
    int16_t iPos = 0;
    const std::string variable = editor.NextLoopVar(iPos);
    EXPECT_EQ(variable, "K");
    EXPECT_EQ(iPos, 4);
    const LoopStatements s = MakeLoopStatements(variable, 3);
    editor.InsertForNext(10, 12, iPos, s.dim, s.forLine, s.next);
    EXPECT_EQ(lines.Text(4), "    Dim K");
    EXPECT_EQ(lines.Text(5), "    Startup");
    EXPECT_EQ(lines.Text(11), "    For K = 1 to 3");
    EXPECT_EQ(lines.Text(12), "    SPEED 6");
    EXPECT_EQ(lines.Text(14), "    SPEED 8");
    EXPECT_EQ(lines.Text(15), "    Next K");
    EXPECT_TRUE(editor.CanUndo());
    // The loop is one operation.
    ASSERT_TRUE(editor.Undo());
    EXPECT_FALSE(editor.CanUndo());
    EXPECT_EQ(lines.Count(), 14);
}

TEST_F(ProgramEditorTest, UndoAndRedoRoundTripsAreByteIdenticalAfterSave)
{
    // Lines: 1 Sub Main(), 2 Startup, 3 the comment, 4 SPEED 10, 5 empty, 6 SPEED 20, 7 CIRCLE9, 8
    // Shutdown, 9 End Sub; CIRCLE9 calls the support procedure.
    Open({"Startup", "' set up", "SPEED 10", "", "SPEED 20", "CIRCLE9", "Shutdown"},
         SupportSub("CIRCLE9", {"AddCommand \"MF,C9\"", "SendCommands"}));
    const std::string originalMain = MainText();
    const std::string originalSupport = SupportText();

    // Cut a comment line (no code), paste two lines, comment a line through modify, a loop, a
    // taught procedure and the commented line cut again.
    lines.Select(3);
    editor.CommandDebugCut();
    host.clipboard = "SPEED 1\r\nSPEED 2";
    lines.Select(5);
    editor.CommandDebugPaste();
    host.modifyAnswer = [](const std::string &line) {
        return ToggleComment(line);
    };
    lines.Select(3);
    editor.CommandDebugModify();
    int16_t iPos = 0;
    const LoopStatements loop = MakeLoopStatements(editor.NextLoopVar(iPos), 2);
    editor.InsertForNext(5, 6, iPos, loop.dim, loop.forLine, loop.next);
    std::string error;
    // Recorded wraps a change made straight through the debugger, so that the change is undone as
    // one step.
    editor.Recorded([&] {
        ASSERT_TRUE(debug.TeachCode(Variant::ArrayOf({3, "PLANE1", "MF,P1", "MC,P1"}), error))
            << error;
    });
    const auto commented = std::find(lines.texts.begin(), lines.texts.end(), "    '     SPEED 10");
    ASSERT_NE(commented, lines.texts.end());
    lines.Select(static_cast<int32_t>(commented - lines.texts.begin()) + 1);
    editor.CommandDebugCut();
    const std::string editedMain = MainText();
    const std::string editedSupport = SupportText();
    // Both modules must differ from the start, or the round trip would prove nothing.
    ASSERT_NE(editedMain, originalMain);
    ASSERT_NE(editedSupport, originalSupport);

    int undone = 0;
    while (editor.CanUndo()) {
        ASSERT_TRUE(editor.Undo());
        ++undone;
    }
    // Six steps: the first cut, the paste, the modify, the loop, the taught code and the last cut.
    EXPECT_EQ(undone, 6);
    EXPECT_EQ(MainText(), originalMain);
    EXPECT_EQ(SupportText(), originalSupport);
    // After the undos, the list and the debugger's main module hold the same lines.
    EXPECT_EQ(lines.texts, debug.Main()->Lines());

    // Saved, the module files are the ones a save of the untouched program writes.
    TempDir other;
    const std::string otherPif = other.Write("partinfo.ini", "[Part]\r\nName=Bracket\r\n");
    ASSERT_TRUE(debug.Save(otherPif));
    VBDebug fresh;
    MemoryLines freshLines;
    fresh.Initialize(&freshLines);
    // A fresh debugger loads the program from pif again and saves it to a separate folder as the
    // reference.
    ASSERT_TRUE(fresh.DebugStart(pif, &agent));
    TempDir reference;
    const std::string referencePif = reference.Write("partinfo.ini", "[Part]\r\nName=Bracket\r\n");
    ASSERT_TRUE(fresh.Save(referencePif));
    auto read = [](const std::string &path) {
        // The files are read in binary, so line endings are compared byte for byte.
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    for (const char *file : {"/ModMain.bas", "/ModSupport.bas"})
        EXPECT_EQ(read(other.Path() + file), read(reference.Path() + file)) << file;

    // Redoing every step must give back the edited texts.
    while (editor.CanRedo())
        ASSERT_TRUE(editor.Redo());
    EXPECT_EQ(MainText(), editedMain);
    EXPECT_EQ(SupportText(), editedSupport);
}

TEST_F(ProgramEditorTest, UndoIsRefusedWhileTheProgramRuns)
{
    // Lines: 1 Sub Main(), 2 Startup, 3 SPEED 10, 4 Shutdown, 5 End Sub; the cut leaves four.
    Open({"Startup", "SPEED 10", "Shutdown"});
    lines.Select(3);
    editor.CommandDebugCut();
    host.running = true;
    dialogs.AnswerMessageBox(kResultOk);
    // While the host reports a running program, Undo refuses with a message and changes nothing.
    EXPECT_FALSE(editor.Undo());
    ASSERT_EQ(dialogs.Questions().size(), 1u);
    EXPECT_EQ(dialogs.Questions()[0].text, GetResString(44436));
    EXPECT_EQ(lines.Count(), 4);
    host.running = false;
    EXPECT_TRUE(editor.Undo());
    EXPECT_EQ(lines.Text(3), "    SPEED 10");
}

TEST_F(ProgramEditorTest, BreakpointsFollowTheirLinesThroughCutPasteAndUndo)
{
    // Lines: 1 Sub Main(), 2 Startup, 3 SPEED 10, 4 SPEED 20, 5 Shutdown; the breakpoint goes on
    // SPEED 20.
    Open({"Startup", "SPEED 10", "SPEED 20", "Shutdown"});
    lines.Select(4);
    editor.ToggleBreakpoint();
    host.clipboard = "SPEED 1\r\nSPEED 2\r\n";
    lines.Select(3);
    editor.CommandDebugPaste();
    EXPECT_TRUE(lines.Breakpoint(6)) << "SPEED 20 moved down two lines";
    lines.Select(3);
    editor.CommandDebugCut();
    // Cutting the first pasted line moves SPEED 20 up by one, to 5.
    EXPECT_TRUE(lines.Breakpoint(5));
    ASSERT_TRUE(editor.Undo());
    ASSERT_TRUE(editor.Undo());
    EXPECT_TRUE(lines.Breakpoint(4));
    EXPECT_EQ(lines.Text(4), "    SPEED 20");
    // Cut with its breakpoint and undone: the breakpoint comes back with the line.
    lines.Select(4);
    editor.CommandDebugCut();
    ASSERT_TRUE(editor.Undo());
    EXPECT_TRUE(lines.Breakpoint(4));
    // StopBefore reports the restored breakpoint line, and not the line above it.
    EXPECT_TRUE(editor.StopBefore(4));
    EXPECT_FALSE(editor.StopBefore(3));
}

TEST_F(ProgramEditorTest, LinesInsertedAndRemovedBeforeARunningForLoopKeepTheLoop)
{
    Open({"Dim I", "Startup", "SPEED 5", "For I = 1 To 3", "SPEED 7", "Next I", "SPEED 9",
          "Shutdown"});
    // Step into the loop body.
    while (debug.CurrentLine() != 6 && debug.IsRunning())
        debug.DebugStep();
    ASSERT_EQ(lines.Text(debug.CurrentLine()), "    SPEED 7");
    // A line pasted above the loop, and one cut above it.
    host.clipboard = "SPEED 1";
    lines.Select(4);
    editor.CommandDebugPaste();
    lines.Select(4);
    editor.CommandDebugCut();
    lines.Select(4);
    editor.CommandDebugCut(); // SPEED 5, before the For line
    // The current line followed those edits and still points at the body.
    ASSERT_EQ(lines.Text(debug.CurrentLine()), "    SPEED 7");
    // Only the commands from the rest of the run are counted.
    agent.batches.clear();
    int steps = 0;
    // At most 50 steps are taken, so a loop that never ends cannot hang the test.
    while (debug.IsRunning() && steps++ < 50)
        debug.DebugStep();
    std::vector<std::string> speeds;
    for (const std::string &command : Commands())
        if (command.find("7") != std::string::npos || command.find("9") != std::string::npos)
            speeds.push_back(command);
    // The body runs for I = 1, 2, 3 in all: this iteration and two more, then SPEED 9.
    ASSERT_GE(speeds.size(), 4u);
    // The body's command repeats three times before the SPEED 9 command, which is different.
    EXPECT_EQ(std::count(speeds.begin(), speeds.end(), speeds.front()), 3);
    EXPECT_NE(speeds.back(), speeds.front());
}

TEST_F(ProgramEditorTest, FindGoesRoundAndTellsWhenNothingHoldsTheText)
{
    // Lines: 1 Sub Main(), 2 Startup, 3 SPEED 10, 4 MOVE 1, 5 SPEED 20, 6 Shutdown, 7 End Sub; a
    // lowercase speed still matches.
    Open({"Startup", "SPEED 10", "MOVE 1", "SPEED 20", "Shutdown"});
    lines.Select(3);
    // The search starts after the selected line, so going down from 3 the next match is 5.
    EXPECT_TRUE(editor.Find("speed", true));
    EXPECT_EQ(lines.selected, 5);
    EXPECT_TRUE(editor.Find("speed", true));
    EXPECT_EQ(lines.selected, 3) << "round from the end";
    EXPECT_TRUE(editor.Find("speed", false));
    EXPECT_EQ(lines.selected, 5) << "round from the top, going up";
    dialogs.AnswerMessageBox(kResultOk);
    // No line holds LASER, so Find returns false, keeps the selection and names the text in a
    // message.
    EXPECT_FALSE(editor.Find("LASER", true));
    EXPECT_EQ(lines.selected, 5);
    ASSERT_EQ(dialogs.Questions().size(), 1u);
    EXPECT_NE(dialogs.Questions()[0].text.find("LASER"), std::string::npos);
}

} // namespace
} // namespace korvel::test

namespace korvel::test {
namespace {

// A restart refills the list line by line: "Run to here" stays on its line; a real insertion
// above it still moves it along.
TEST_F(ProgramEditorTest, TheRunTargetStaysOnItsLineThroughARefill)
{
    // Lines: 1 Sub Main(), 2 Startup, 3 SPEED 10, 4 SPEED 20, 5 SPEED 30, 6 SPEED 40, 7 Shutdown,
    // 8 End Sub; the target is SPEED 30.
    Open({"Startup", "SPEED 10", "SPEED 20", "SPEED 30", "SPEED 40", "Shutdown"});
    const int32_t target = 5;
    const std::string targetText = lines.Text(target);
    editor.SetRunTarget(target);
    debug.DebugStartMain(); // the program starts again: the list is filled anew
    ASSERT_EQ(lines.Count(), static_cast<int32_t>(debug.Main()->LineCount()));
    EXPECT_EQ(editor.RunTarget(), target);
    EXPECT_EQ(lines.Text(editor.RunTarget()), targetText);

    host.clipboard = "SPEED 1";
    lines.Select(3);
    editor.CommandDebugPaste();
    // A line pasted at 3 is a real insertion above the target, which moves it from 5 to 6.
    EXPECT_EQ(editor.RunTarget(), target + 1);
    EXPECT_EQ(lines.Text(editor.RunTarget()), targetText);
}

} // namespace
} // namespace korvel::test

namespace korvel::test {
namespace {

// Modify on a line that calls a support procedure, cancelled: nothing changed, so nothing is
// recorded and what Redo could do is still there. Its scratch file goes to the user's
// temporary folder, never to a "Temp" below the current folder.
TEST_F(ProgramEditorTest, ACancelledModifyOfACallLineKeepsRedoAndWritesNoTempFolderHere)
{
    TempRegistry registry; // no install folder is set
    TempDir temporary;
    TempDir current;
    // TMPDIR is saved so it can be put back, then pointed at an empty folder whose contents show
    // whether the scratch file was left.
    const std::string previousTemp = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
    setenv("TMPDIR", temporary.Path().c_str(), 1);
    const auto previousFolder = std::filesystem::current_path();
    // The working folder is changed, so a Temp folder created relative to it would show up under
    // current.
    std::filesystem::current_path(current.Path());

    Open({"Startup", "SPEED 10", "CIRCLE9", "Shutdown"},
         SupportSub("CIRCLE9", {"AddCommand \"MF,C9\"", "SendCommands"}));
    const std::string support = SupportText();
    lines.Select(3); // SPEED 10
    // A cut that is then undone leaves one redo step, which the cancelled modify must keep.
    editor.CommandDebugCut();
    ASSERT_TRUE(editor.Undo());
    ASSERT_TRUE(editor.CanRedo());

    host.modifyAnswer = [this](const std::string &line) {
        FormModify dialog(&debug, [] {});
        // The dialog is rejected as soon as it is shown modally, just as when the operator
        // cancels.
        WhenModal([](QWidget *shown) { static_cast<QDialog *>(shown)->reject(); });
        return dialog.ShowModify(line);
    };
    const auto call = std::find(lines.texts.begin(), lines.texts.end(), "    CIRCLE9");
    ASSERT_NE(call, lines.texts.end());
    lines.Select(static_cast<int32_t>(call - lines.texts.begin()) + 1);
    editor.CommandDebugModify();

    // The folder and TMPDIR are restored before the expectations are checked.
    std::filesystem::current_path(previousFolder);
    if (previousTemp.empty())
        unsetenv("TMPDIR");
    else
        setenv("TMPDIR", previousTemp.c_str(), 1);
    EXPECT_TRUE(editor.CanRedo()) << "the cancelled Modify ended the redo history";
    EXPECT_EQ(SupportText(), support);
    EXPECT_FALSE(std::filesystem::exists(current.Path() + "/Temp"));
    EXPECT_TRUE(std::filesystem::is_empty(temporary.Path())) << "the scratch file was left";
    ASSERT_TRUE(editor.Redo());
}

} // namespace
} // namespace korvel::test
