/*
 * Tests the step debugger VBDebug: it opens or clears a program, shows Main's lines in an editor
 * list with the current line marked, steps the machine, and edits Main with TeachCode, InsertCode
 * and RemoveCode while the machine keeps its place. The fixture writes each program to a temporary
 * folder and records sent batches in a RecordingAgent. Later suites check that FOR loops survive
 * edits made inside them, that structure lines are refused, that requests made while a tick sends
 * a batch wait for the tick to end, and that a run-away recursion stops at the configured call
 * depth.
 */
#include "language/VBDebug.h"
#include "MachineTestSupport.h"
#include "language/VBMachine.h"
#include "language/VBPartProgram.h"
#include "services/RegEntry.h"
#include "services/StringRes.h"
#include "support/Raised.h"
#include "support/ScriptedOperatorDialogs.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace korvel::test {
namespace {

class VBDebugTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Each test registers the test scanner and binds the debugger to the in-memory list before
        // any program is opened.
        RegisterTestScanner();
        debug.Initialize(&list);
    }
    // Opens a program written to the temporary folder.
    void Open(const std::vector<std::string> &mainBody, const std::string &support = {})
    {
        // Writes the main and support modules into the folder and starts debugging the project
        // file; a failed start ends the test at once.
        const std::string pif = WriteProgram(dir, MainModule(mainBody), kSupportHeader + support);
        ASSERT_TRUE(debug.DebugStart(pif, &agent));
    }
    // Main's source as the program holds it, compared with the list to show that view and program
    // agree.
    std::vector<std::string> MainLines() const { return debug.Main()->Lines(); }

    TempDir dir;
    RecordingAgent agent;
    MemoryEditorList list;
    VBDebug debug;
};

TEST_F(VBDebugTest, ClearGivesAnEmptyProgramStandingOnStartup)
{
    debug.DebugClear();
    EXPECT_EQ(list.Texts(),
              (std::vector<std::string> {"Sub Main()", "    Startup", "    Shutdown", "End Sub"}));
    EXPECT_EQ(list.Marked(), std::vector<int32_t> {2});
    EXPECT_EQ(list.selected, 2);
    EXPECT_TRUE(debug.IsRunning());
    EXPECT_EQ(debug.CurrentLine(), 2);
}

TEST_F(VBDebugTest, StepsStopOnTheNextLineAndAtTheEnd)
{
    debug.DebugClear();
    // A step from Startup stops on Shutdown and returns true; the step that runs Shutdown ends the
    // program and returns false.
    EXPECT_TRUE(debug.DebugStep());
    EXPECT_EQ(list.Marked(), std::vector<int32_t> {3});
    EXPECT_FALSE(debug.DebugStep());
    EXPECT_FALSE(debug.IsRunning());
    EXPECT_FALSE(debug.DebugStep()) << "a stopped program does not step";
}

TEST_F(VBDebugTest, TeachCodeGoesBeforeTheCurrentLine)
{
    debug.DebugClear();
    ASSERT_TRUE(debug.DebugStep()); // on Shutdown, line 3
    std::string error = "old";
    // A record of kind 1 holds code lines inserted before the current line, each indented by four
    // spaces; error is preset to show that success clears it.
    ASSERT_TRUE(debug.TeachCode(Variant::ArrayOf({1, "Speed 50", "Move \"1,2,3\""}), error));
    EXPECT_EQ(error, "");
    EXPECT_EQ(list.Texts(),
              (std::vector<std::string> {"Sub Main()", "    Startup", "    Speed 50",
                                         "    Move \"1,2,3\"", "    Shutdown", "End Sub"}));
    EXPECT_EQ(MainLines(), list.Texts());
    EXPECT_EQ(list.Marked(), std::vector<int32_t> {5});
    EXPECT_EQ(list.selected, 5);
    // The marker moves from 3 to 5 with Shutdown, but the machine stays on Shutdown's instruction,
    // so the inserted lines do not run in this pass.
    EXPECT_EQ(debug.CurrentLine(), 5) << "the machine stands at the same instruction";
    // The inserted lines have not run: the next step executes SHUTDOWN.
    EXPECT_FALSE(debug.DebugStep());
    EXPECT_TRUE(agent.batches.empty());
}

TEST_F(VBDebugTest, TaughtCodeRunsWhenInsertedAheadOfThePosition)
{
    Open({"Speed 1"});
    debug.DebugClear(); // on Startup
    std::string error;
    // Kind 2 wraps each raw command in a TQString line; inserted above Startup, they run only
    // after a restart from the top, each as its own batch.
    ASSERT_TRUE(debug.TeachCode(Variant::ArrayOf({2, "SD 5", "PM @Hi@"}), error)) << error;
    EXPECT_EQ(list.Texts()[1], "    TQString \"SD 5\"");
    EXPECT_EQ(list.Texts()[2], "    TQString \"PM @Hi@\"");
    debug.DebugStartMain();
    while (debug.DebugStep()) { }
    EXPECT_EQ(agent.batches, (std::vector<Batch> {{"SD 5"}, {"PM @Hi@"}}));
}

TEST_F(VBDebugTest, TeachCodeOfANewProcedure)
{
    Open({"Speed 1"});
    debug.DebugClear();
    ASSERT_TRUE(debug.DebugStep());
    std::string error;
    // Kind 3 names a new procedure followed by its commands: a call line goes before the current
    // line and the procedure, named in upper case, queues each command with AddCommand and ends
    // with SendCommands.
    ASSERT_TRUE(
        debug.TeachCode(Variant::ArrayOf({3, "Circle1", "MF C1,4,0,0,0", "PM @x;y@"}), error))
        << error;
    EXPECT_EQ(list.Texts()[2], "    Circle1");
    const auto procedure = debug.PartProgram()->Library().GetSub("CIRCLE1");
    ASSERT_NE(procedure, nullptr);
    EXPECT_EQ(procedure->Name(), "CIRCLE1");
    EXPECT_EQ(
        procedure->Lines(),
        (std::vector<std::string> {"Sub Circle1()", "    AddCommand \"MF C1,4,0,0,0\"",
                                   "    AddCommand \"PM @x;y@\"", "    SendCommands", "End Sub"}));
    // Run it from the top: the procedure sends its commands as one batch.
    debug.DebugStartMain();
    while (debug.DebugStep()) { }
    EXPECT_EQ(agent.batches, (std::vector<Batch> {{"MF C1,4,0,0,0", "PM @x;y@"}}));
}

TEST_F(VBDebugTest, InsertCodeBeforeTheSelectedLine)
{
    debug.DebugClear();
    list.Select(1); // the declaration has no opcodes: the insert goes before line 2
    std::string error;
    ASSERT_TRUE(debug.InsertCode(Variant::ArrayOf({1, "Inch"}), error)) << error;
    EXPECT_EQ(list.Texts()[1], "    Inch");
    EXPECT_EQ(list.Texts()[2], "    Startup");
    EXPECT_EQ(list.Marked(), std::vector<int32_t> {3}) << "still on Startup, which moved down";
    EXPECT_EQ(list.selected, 1) << "InsertCode does not select the current line";
}

TEST_F(VBDebugTest, InsertedLineThatDoesNotParseInsertsNothing)
{
    debug.DebugClear();
    std::string error;
    // All or nothing: the valid first line is not inserted when the second one fails to parse.
    EXPECT_FALSE(debug.TeachCode(Variant::ArrayOf({1, "Speed 1", "Foo ,"}), error));
    // rfind at position 0 tests that the error starts with the prefix.
    EXPECT_EQ(error.rfind("Unable to parse the line: ", 0), 0u) << error;
    EXPECT_EQ(list.Count(), 4);
    EXPECT_EQ(MainLines().size(), 4u);
}

TEST_F(VBDebugTest, RecordOfAnotherKindInsertsNothing)
{
    debug.DebugClear();
    std::string error;
    // Kind 7 is accepted as a success but inserts nothing.
    EXPECT_TRUE(debug.TeachCode(Variant::ArrayOf({7, "Speed 1"}), error));
    EXPECT_EQ(list.Count(), 4);
}

TEST_F(VBDebugTest, RemoveTheCurrentLineStandsOnTheNextOne)
{
    Open({"Startup", "Speed 1", "Speed 2", "Shutdown"});
    ASSERT_TRUE(debug.DebugStep()); // on "Speed 1", line 3
    list.Select(3);
    std::string source, error;
    ASSERT_TRUE(debug.RemoveCode(source, error)) << error;
    EXPECT_EQ(source, "    Speed 1");
    EXPECT_EQ(list.Texts()[2], "    Speed 2");
    EXPECT_EQ(list.Marked(), std::vector<int32_t> {3});
    while (debug.DebugStep()) { }
    EXPECT_EQ(agent.batches, (std::vector<Batch> {{"SD 2"}}));
}

TEST_F(VBDebugTest, RemoveALineBeforeThePosition)
{
    Open({"Speed 1", "Speed 2", "Speed 3"});
    ASSERT_TRUE(debug.DebugStep());
    ASSERT_TRUE(debug.DebugStep()); // on "Speed 3", line 4
    list.Select(2);
    std::string source, error;
    ASSERT_TRUE(debug.RemoveCode(source, error)) << error;
    EXPECT_EQ(list.Marked(), std::vector<int32_t> {3});
    EXPECT_EQ(debug.CurrentLine(), 3);
    debug.DebugStep();
    EXPECT_EQ(agent.batches.back(), Batch {"SD 3"});
}

TEST_F(VBDebugTest, RemoveWithoutSelection)
{
    debug.DebugClear();
    // Selection 0 means nothing is selected.
    list.selected = 0;
    std::string source, error;
    EXPECT_FALSE(debug.RemoveCode(source, error));
    EXPECT_EQ(error, "There is no code currently selected.");
}

TEST_F(VBDebugTest, InsertionWithoutMachine)
{
    std::string error, source;
    // Without DebugClear or DebugStart there is no machine to insert into.
    EXPECT_FALSE(debug.TeachCode(Variant::ArrayOf({1, "Inch"}), error));
    EXPECT_EQ(error, "No machine currently running");
}

TEST_F(VBDebugTest, EditingRefusedInsideASupportProcedure)
{
    // Main calls Foo, whose FOR loop runs Speed 1 twice; stepping into Foo leaves no marker in
    // Main's list and edits are refused until the run returns to Main.
    Open({"Foo", "Speed 7", "Shutdown"},
         SupportSub("Foo", {"For I = 1 To 2", "Speed 1", "Next I"}));
    EXPECT_FALSE(debug.DebugStep()) << "the step ends at the loop's first NEXT";
    EXPECT_EQ(debug.Machine()->CurrentProcedure()->Name(), "FOO");
    EXPECT_TRUE(list.Marked().empty());
    list.Select(2);
    std::string error, source;
    EXPECT_FALSE(debug.InsertCode(Variant::ArrayOf({1, "Inch"}), error));
    EXPECT_EQ(error, "Not currently debugging the main procedure.");
    EXPECT_FALSE(debug.RemoveCode(source, error));
    EXPECT_EQ(error, "Not currently debugging the main procedure.");
    EXPECT_FALSE(debug.DebugStep()) << "the second NEXT ends the loop";
    // Back in Main the step stops on the line after the call, although FOO's line numbers
    // are higher.
    EXPECT_TRUE(debug.DebugStep());
    EXPECT_EQ(list.Marked(), std::vector<int32_t> {3});
    // The two batches are the loop's two SD 1.
    EXPECT_EQ(agent.batches.size(), 2u) << "Speed 7 has not run yet";
}

TEST_F(VBDebugTest, LoopInMainShowsItsBodyAgain)
{
    // Lines: 2 For, 3 Speed 1, 4 Next I, 5 Shutdown.
    Open({"For I = 1 To 2", "Speed 1", "Next I", "Shutdown"});
    std::vector<int32_t> stops;
    for (int i = 0; i < 10 && debug.IsRunning(); ++i) {
        debug.DebugStep();
        stops.push_back(debug.CurrentLine());
    }
    // FOR -> body; body -> NEXT; NEXT jumps back (false) to the body; body -> NEXT;
    // NEXT ends (false) on Shutdown; Shutdown stops.
    EXPECT_EQ(stops, (std::vector<int32_t> {3, 4, 3, 4, 5, 5}));
}

TEST_F(VBDebugTest, SkipBlockOfARepeatedRun)
{
    Open({"BeginBlock \"Repeat\"", "Move \"1,1,1\"", "EndBlock"});
    // With REPEAT as the skip block, the run sends S1 for BeginBlock and S0 for EndBlock around
    // the block's commands.
    debug.SetSkipBlock("REPEAT");
    while (debug.DebugStep()) { }
    EXPECT_EQ(agent.batches, (std::vector<Batch> {{"S1"}, {"AM 1,1,1"}, {"S0"}}));
}

TEST_F(VBDebugTest, BlockOnMoveWhileTeaching)
{
    Open({"Move \"1,1,1\"", "Speed 5"});
    // After BlockOnMove every batch ends with WM XI0, Speed included.
    debug.BlockOnMove();
    while (debug.DebugStep()) { }
    EXPECT_EQ(agent.batches, (std::vector<Batch> {{"AM 1,1,1", "WM XI0"}, {"SD 5", "WM XI0"}}));
}

TEST_F(VBDebugTest, ProgramThatCannotBeLoadedIsReported)
{
    ScriptedOperatorDialogs dialogs;
    // Messages come from the string resources for language 1033; the folder is reset at the end so
    // later tests do not use it.
    SetProgramFolder(KORVEL_SOURCE_DIR "/resources/strings");
    ApplyStartupLanguage(1033);
    dialogs.AnswerMessageBox(kResultOk);
    const std::string pif
        = WriteProgram(dir, MainModule({"Speed 1"}), kSupportHeader + "Public X\r\n");
    EXPECT_FALSE(debug.DebugStart(pif, &agent));
    ASSERT_EQ(dialogs.Questions().size(), 1u);
    EXPECT_EQ(dialogs.Questions()[0].title, "Notice");
    EXPECT_NE(dialogs.Questions()[0].text.find("Unable to parse the line: Public X"),
              std::string::npos);
    EXPECT_EQ(dialogs.Questions()[0].style, kInformation | kOkOnly);
    EXPECT_FALSE(debug.IsRunning());
    SetProgramFolder("");
}

TEST_F(VBDebugTest, StopReleasesEverything)
{
    debug.DebugClear();
    // DebugStop empties the list, releases machine and program and leaves no current line (-1).
    debug.DebugStop();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(debug.Machine(), nullptr);
    EXPECT_EQ(debug.PartProgram(), nullptr);
    EXPECT_FALSE(debug.IsRunning());
    EXPECT_EQ(debug.CurrentLine(), -1);
}

TEST_F(VBDebugTest, SaveAfterTeachingWritesTheModules)
{
    Open({"Startup", "Shutdown"});
    ASSERT_TRUE(debug.DebugStep());
    std::string error;
    ASSERT_TRUE(debug.TeachCode(Variant::ArrayOf({3, "Pt1", "TC 1,2,3"}), error)) << error;
    // Save writes the modules, so the reload has the taught Main and the new procedure PT1.
    EXPECT_TRUE(debug.Save(dir.File("partinfo.ini")));
    VBPartProgram reloaded;
    ASSERT_TRUE(reloaded.LoadProject(dir.File("partinfo.ini"), error)) << error;
    EXPECT_EQ(reloaded.Library().Item("MAIN")->Lines(), MainLines());
    ASSERT_NE(reloaded.Library().GetSub("PT1"), nullptr);
}

} // namespace
} // namespace korvel::test

namespace korvel::test {
namespace {

TEST(VBDebugDialogs, SaveOfAProgramNeverLoadedIsReported)
{
    RegisterTestScanner();
    ScriptedOperatorDialogs dialogs;
    dialogs.AnswerMessageBox(kResultOk);
    TempDir dir;
    VBDebug debug;
    // No editor list is bound here; with only an empty program cleared in, Save fails and shows
    // one OK-only message titled with the test program's name.
    debug.Initialize(nullptr);
    debug.DebugClear();
    EXPECT_FALSE(debug.Save(dir.File("partinfo.ini"))) << "a failed save is no success";
    ASSERT_EQ(dialogs.Questions().size(), 1u);
    EXPECT_EQ(dialogs.Questions()[0].text, "Can not save a project that has not been loaded.");
    EXPECT_EQ(dialogs.Questions()[0].style, kOkOnly);
    EXPECT_EQ(dialogs.Questions()[0].title, "language_tests") << "the program's name";
}

TEST(VBMachineDialogs, FindFirstOpcodeShowsThePosition)
{
    ScriptedOperatorDialogs dialogs;
    SetProgramFolder(KORVEL_SOURCE_DIR "/resources/strings");
    ApplyStartupLanguage(1033);
    dialogs.AnswerMessageBox(kResultOk);
    VBLibrary library;
    Compile(library, {"", "Speed 1"});
    VBMachine machine;
    machine.Initialize(&library, nullptr);
    machine.Start("MAIN");
    machine.FindFirstOpcode(2); // the blank line: the first opcode of the next line
    ASSERT_EQ(dialogs.Questions().size(), 1u);
    EXPECT_EQ(dialogs.Questions()[0].text, "First opcode of the line: 1");
    SetProgramFolder("");
}

} // namespace
} // namespace korvel::test

namespace korvel::test {
namespace {

TEST(VBDebugDuringASend, CodeTaughtWhileABatchIsSentGoesBeforeTheNextLine)
{
    RegisterTestScanner();
    TempDir dir;
    RecordingAgent agent;
    MemoryEditorList list;
    VBDebug debug;
    debug.Initialize(&list);
    // Main: 2 Speed 1, 3 Move, 4 Shutdown.
    ASSERT_TRUE(debug.DebugStart(
        WriteProgram(dir, MainModule({"Speed 1", "Move \"1,2,3\"", "Shutdown"}), kSupportHeader),
        &agent));
    // Many lines, so that the opcodes of Main move in memory while the tick is running.
    std::vector<Variant> record {1};
    for (int i = 0; i < 200; ++i)
        record.emplace_back("Speed 9");
    bool taught = false;
    // The code is taught from inside the tick that sends SD 1, only on the first send.
    agent.onSend = [&](const Batch &) {
        if (taught)
            return;
        taught = true;
        std::string error;
        EXPECT_TRUE(debug.TeachCode(Variant(record), error)) << error;
    };
    EXPECT_TRUE(debug.DebugStep());
    EXPECT_EQ(list.Count(), 205);
    EXPECT_EQ(list.Marked(), std::vector<int32_t> {203}) << "standing on the Move line";
    while (debug.DebugStep()) { }
    EXPECT_EQ(agent.batches, (std::vector<Batch> {{"SD 1"}, {"AM 1,2,3"}}));
}

} // namespace
} // namespace korvel::test

namespace korvel::test {
namespace {

// A FOR loop of Main stopped on its last body line; the test edits the program there and runs
// it to the end.
class VBDebugLoopEditTest : public VBDebugTest
{
protected:
    void SetUp() override
    {
        VBDebugTest::SetUp();
        // Lines: 1 Sub Main(), 2 Speed 1, 3 For, 4 Speed 2, 5 Speed 3, 6 Next I, 7 End Sub.
        Open({"Speed 1", "For I = 1 To 3", "Speed 2", "Speed 3", "Next I"});
    }
    void StepToLine(int32_t line)
    {
        // At most 20 steps; the ASSERT then ends only this helper, not the test.
        for (int guard = 0; guard < 20 && debug.CurrentLine() != line; ++guard)
            debug.DebugStep();
        ASSERT_EQ(debug.CurrentLine(), line);
    }
    std::vector<Batch> RunToEnd()
    {
        // At most 100 steps, then the program must have ended.
        for (int guard = 0; guard < 100 && debug.IsRunning(); ++guard)
            debug.DebugStep();
        EXPECT_FALSE(debug.IsRunning());
        return agent.batches;
    }
    std::string error;
};

TEST_F(VBDebugLoopEditTest, RemovingALineBeforeTheLoopKeepsItsBody)
{
    // SD 1 and SD 2 are sent; removing Speed 1 shifts the loop up a line, yet it still runs all
    // three passes.
    StepToLine(5); // first pass, on Speed 3
    list.Select(2);
    std::string removed;
    ASSERT_TRUE(debug.RemoveCode(removed, error)) << error;
    EXPECT_EQ(removed, "    Speed 1");
    EXPECT_EQ(RunToEnd(),
              (std::vector<Batch> {
                  {"SD 1"}, {"SD 2"}, {"SD 3"}, {"SD 2"}, {"SD 3"}, {"SD 2"}, {"SD 3"}}));
}

TEST_F(VBDebugLoopEditTest, InsertingBeforeTheLoopKeepsItsBody)
{
    // Records of one, three and five opcodes: NEXT must land on the body, never in the For line.
    const std::vector<Variant> records {
        Variant::ArrayOf({1, "Inch"}),
        Variant::ArrayOf({1, "Speed 7", "Inch"}),
        Variant::ArrayOf({1, "Speed 7", "Inch", "Speed 8"}),
    };
    // Each record reopens the program and clears the batches; SCOPED_TRACE tags failures with the
    // record's line count.
    for (const Variant &record : records) {
        SCOPED_TRACE(record.ArraySize() - 1);
        Open({"Speed 1", "For I = 1 To 3", "Speed 2", "Speed 3", "Next I"});
        agent.batches.clear();
        StepToLine(5);
        // The lines inserted before For lie behind the position, so they never run and the batches
        // match the unedited program.
        list.Select(3); // the For line: the new lines go before it
        ASSERT_TRUE(debug.InsertCode(record, error)) << error;
        EXPECT_EQ(RunToEnd(),
                  (std::vector<Batch> {
                      {"SD 1"}, {"SD 2"}, {"SD 3"}, {"SD 2"}, {"SD 3"}, {"SD 2"}, {"SD 3"}}));
    }
}

TEST_F(VBDebugLoopEditTest, CodeTaughtAtTheTopOfTheBodyRunsInTheLaterPasses)
{
    // Standing on Speed 2 before it runs, Inch goes above it: not in the first pass, but at the
    // top of passes two and three.
    StepToLine(4); // first pass, on Speed 2
    ASSERT_TRUE(debug.TeachCode(Variant::ArrayOf({1, "Inch"}), error)) << error;
    EXPECT_EQ(debug.CurrentLine(), 5) << "still on Speed 2";
    EXPECT_EQ(
        RunToEnd(),
        (std::vector<Batch> {
            {"SD 1"}, {"SD 2"}, {"SD 3"}, {"IN"}, {"SD 2"}, {"SD 3"}, {"IN"}, {"SD 2"}, {"SD 3"}}));
}

TEST_F(VBDebugLoopEditTest, RemovingTheFirstBodyLineLeavesTheRestOfTheBody)
{
    // SD 1 and SD 2 are sent; without Speed 2 the two later passes send only SD 3.
    StepToLine(5);
    list.Select(4); // Speed 2
    std::string removed;
    ASSERT_TRUE(debug.RemoveCode(removed, error)) << error;
    EXPECT_EQ(RunToEnd(), (std::vector<Batch> {{"SD 1"}, {"SD 2"}, {"SD 3"}, {"SD 3"}, {"SD 3"}}));
}

// Structure lines in taught program lines: refused with a reason, the program unchanged.
class VBDebugStructureLineTest : public VBDebugTest,
                                 public ::testing::WithParamInterface<const char *>
{
};

TEST_P(VBDebugStructureLineTest, IsRefusedAndNothingIsInserted)
{
    Open({"Startup", "Shutdown"});
    ASSERT_TRUE(debug.DebugStep()); // on Shutdown
    const std::vector<std::string> before = MainLines();
    std::string error;
    EXPECT_FALSE(debug.TeachCode(Variant::ArrayOf({1, "Speed 1", GetParam()}), error));
    EXPECT_NE(error.find("Taught code cannot hold"), std::string::npos) << error;
    EXPECT_EQ(MainLines(), before);
    EXPECT_EQ(list.Texts(), before);
    EXPECT_EQ(debug.CurrentLine(), 3);
    // The program still saves and loads.
    const std::string pif = dir.File("partinfo.ini");
    ASSERT_TRUE(debug.Save(pif));
    VBPartProgram reloaded;
    ASSERT_TRUE(reloaded.LoadProject(pif, error)) << error;
    EXPECT_EQ(reloaded.Library().Item("MAIN")->Lines(), before);
}

// Includes lower case and texts that hide a structure line after a CR LF or LF.
INSTANTIATE_TEST_SUITE_P(Lines, VBDebugStructureLineTest,
                         ::testing::Values("End Sub", "end sub", "Sub Extra()", "End",
                                           "End Function", "Function F()", "Private Sub P()",
                                           "Public Sub P()", "Exit Sub",
                                           "Attribute VB_Name = \"x\"", "Option Explicit",
                                           "Speed 2\r\nEnd Sub", "Inch\nInch"));

// Lines that only look like structure (a comment of "End Sub", names that begin with End or
// Sub) are statements: taught before the current line, run, saved and loaded again as they are.
TEST_F(VBDebugTest, StatementsAndCommentsAreStillTaught)
{
    Open({"Startup", "Shutdown"}); // on Startup, line 2
    std::string error;
    ASSERT_TRUE(debug.TeachCode(
        Variant::ArrayOf({1, "' End Sub", "Dim Endless", "For Subs = 1 To 2", "Next Subs"}), error))
        << error;
    EXPECT_EQ(error, "");
    const std::vector<std::string> taught {
        "Sub Main()",    "    ' End Sub", "    Dim Endless", "    For Subs = 1 To 2",
        "    Next Subs", "    Startup",   "    Shutdown",    "End Sub"};
    EXPECT_EQ(MainLines(), taught);
    EXPECT_EQ(list.Texts(), taught);
    EXPECT_EQ(debug.CurrentLine(), 6) << "still on Startup, which moved down";
    // The comment compiles to nothing: the procedure ends at its last line, not at line 2.
    const VBProcedure &main = *debug.Main();
    EXPECT_EQ(main.FindFirstOpcode(2), main.FindFirstOpcode(3));
    EXPECT_EQ(main.Opcode(main.OpcodeCount()).nOpcode, VBOp::Return);
    EXPECT_EQ(main.Opcode(main.OpcodeCount()).nLine, 8);

    // Run from the top: the taught loop goes round and the program ends without an error (a
    // step ends at each NEXT as well).
    debug.DebugStartMain();
    for (int step = 0; step < 20 && debug.IsRunning(); ++step)
        debug.DebugStep();
    EXPECT_FALSE(debug.IsRunning());

    const std::string pif = dir.File("partinfo.ini");
    ASSERT_TRUE(debug.Save(pif));
    VBPartProgram reloaded;
    ASSERT_TRUE(reloaded.LoadProject(pif, error)) << error;
    EXPECT_EQ(reloaded.Library().Item("MAIN")->Lines(), taught);
    // The reloaded Main compiles to the same opcodes as the taught one.
    EXPECT_EQ(Disassemble(*reloaded.Library().Item("MAIN")), Disassemble(main));
}

TEST_F(VBDebugTest, TaughtProcedureNeedsAPlainNameAndCommandsWithoutLineBreaks)
{
    debug.DebugClear();
    const std::vector<std::string> before = MainLines();
    std::string error;
    // A structure line cannot be a procedure name, and commands of kind 3 or kind 2 with line
    // breaks are refused as well; no PT1 is created and Main stays as it was.
    EXPECT_FALSE(debug.TeachCode(Variant::ArrayOf({3, "End Sub", "TC 1"}), error));
    EXPECT_NE(error.find("cannot name a taught procedure"), std::string::npos) << error;
    EXPECT_FALSE(debug.TeachCode(Variant::ArrayOf({3, "Pt1", "TC 1\r\nEnd Sub"}), error));
    EXPECT_FALSE(debug.TeachCode(Variant::ArrayOf({2, "TC 1\nEnd Sub"}), error));
    EXPECT_EQ(MainLines(), before);
    EXPECT_EQ(debug.PartProgram()->Library().GetSub("PT1"), nullptr);
}

// Stops and restarts asked for while a tick sends a batch take effect when the tick ends.
class VBDebugDuringATickTest : public VBDebugTest
{
protected:
    void SetUp() override
    {
        VBDebugTest::SetUp();
        // Main: 2 Speed 1, 3 Speed 2, 4 Shutdown.
        Open({"Speed 1", "Speed 2", "Shutdown"});
    }
    // Asks for work during the first batch; the step returns false.
    void DuringFirstSend(std::function<void()> work)
    {
        // The mutable copy of done makes the work run on the first send only; inside it the
        // debugger must report a tick and keep the same machine after the work.
        agent.onSend = [this, work, done = false](const Batch &) mutable {
            if (done)
                return;
            done = true;
            ASSERT_TRUE(debug.InTick());
            machineInside = debug.Machine();
            work();
            EXPECT_EQ(debug.Machine(), machineInside) << "the machine outlives its tick";
        };
        // The step that sent SD 1 returns false, and after it the tick is over.
        EXPECT_FALSE(debug.DebugStep());
        EXPECT_FALSE(debug.InTick());
    }
    VBMachine *machineInside = nullptr;
};

TEST_F(VBDebugDuringATickTest, StopTakesEffectAfterTheTick)
{
    DuringFirstSend([this] { debug.DebugStop(); });
    EXPECT_EQ(debug.Machine(), nullptr);
    EXPECT_EQ(debug.PartProgram(), nullptr);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_FALSE(debug.IsRunning());
    // The stop applied after the tick released everything; only SD 1 had been sent.
    EXPECT_EQ(agent.batches, (std::vector<Batch> {{"SD 1"}}));
}

TEST_F(VBDebugDuringATickTest, RestartOfMainTakesEffectAfterTheTick)
{
    DuringFirstSend([this] { debug.DebugStartMain(); });
    EXPECT_TRUE(debug.IsRunning());
    EXPECT_EQ(debug.CurrentLine(), 2) << "back on the first line";
    EXPECT_EQ(list.Marked(), std::vector<int32_t> {2});
    for (int guard = 0; guard < 10 && debug.IsRunning(); ++guard)
        debug.DebugStep();
    EXPECT_EQ(agent.batches, (std::vector<Batch> {{"SD 1"}, {"SD 1"}, {"SD 2"}}));
}

TEST_F(VBDebugDuringATickTest, ClearTakesEffectAfterTheTick)
{
    DuringFirstSend([this] { debug.DebugClear(); });
    EXPECT_EQ(list.Texts(),
              (std::vector<std::string> {"Sub Main()", "    Startup", "    Shutdown", "End Sub"}));
    EXPECT_EQ(debug.CurrentLine(), 2);
}

TEST_F(VBDebugDuringATickTest, AnotherProgramIsLoadedAtOnceAndStartedAfterTheTick)
{
    TempDir other;
    const std::string pif = WriteProgram(other, MainModule({"Inch"}), kSupportHeader);
    bool started = false;
    DuringFirstSend([&] {
        // DebugStart loads the new project and returns true within the tick, but the list shows
        // the old program until the tick ends.
        started = debug.DebugStart(pif, &agent);
        EXPECT_EQ(list.Count(), 5) << "the old program is shown until the tick ends";
    });
    EXPECT_TRUE(started);
    EXPECT_EQ(list.Texts(), (std::vector<std::string> {"Sub Main()", "    Inch", "End Sub"}));
    EXPECT_EQ(debug.Main()->Lines(), list.Texts());
    while (debug.DebugStep()) { }
    // Only SD 1 came from the old program before the new one took over.
    EXPECT_EQ(agent.batches, (std::vector<Batch> {{"SD 1"}, {"IN"}}));
}

TEST_F(VBDebugDuringATickTest, StopThenRestartRunInTheOrderAskedFor)
{
    DuringFirstSend([this] {
        debug.DebugStop();
        // The requests run in order, so after the stop there is no program left to start.
        debug.DebugStartMain(); // nothing to start after the stop
    });
    EXPECT_EQ(debug.Machine(), nullptr);
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(VBDebugDuringATickTest, TerminateReleasesTheViewAtOnceAndTheRestAfterTheTick)
{
    DuringFirstSend([this] {
        // Terminate releases the list at once, so it keeps its five lines, while the machine lives
        // until the tick ends.
        debug.Terminate();
        EXPECT_NE(debug.Machine(), nullptr);
    });
    EXPECT_EQ(debug.Machine(), nullptr);
    EXPECT_EQ(debug.PartProgram(), nullptr);
    EXPECT_EQ(list.Count(), 5) << "the list was released before it could be cleared";
}

TEST_F(VBDebugDuringATickTest, AStopDuringAFailingTickTakesEffectToo)
{
    agent.onSend = [this](const Batch &) {
        debug.DebugStop();
        // The stop still takes effect when the tick ends with an error, and the error reaches the
        // caller of DebugStep.
        throw NumberedError(kGeneralError, "Test.Send", "the host went away");
    };
    EXPECT_EQ(ErrorNumberOf([this] { debug.DebugStep(); }), kGeneralError);
    EXPECT_EQ(debug.Machine(), nullptr);
    EXPECT_FALSE(debug.InTick());
}

// A run-away recursion ends with error 28 at the configured depth; memory stays small.
TEST(VBDebugRecursion, DeepRecursionRaisesOutOfStackSpaceNamingTheProcedure)
{
    // The limit is stored in the test registry before DebugStart, which makes the machine read 50.
    RegisterTestScanner();
    TempRegistry registry;
    {
        RegEntry settings;
        settings.CreateKey("Korvel\\Settings");
        settings.SetString("CallDepthLimit", "50");
    }
    TempDir dir;
    RecordingAgent agent;
    VBDebug debug;
    debug.Initialize(nullptr);
    ASSERT_TRUE(debug.DebugStart(
        WriteProgram(dir, MainModule({"Recur"}), kSupportHeader + SupportSub("Recur", {"Recur"})),
        &agent));
    EXPECT_EQ(debug.Machine()->CallDepthLimit(), 50);
    // Recur calls itself: the 51st level raises 28 naming the procedure, the depth stays at 50 and
    // the stack holds at most 51 entries.
    const Raised raised = RaisedBy([&] { debug.DebugStep(); });
    EXPECT_EQ(raised.number, 28);
    EXPECT_EQ(raised.source, "VBMachine.ProcessCall");
    EXPECT_EQ(raised.description, "Out of stack space: RECUR called 51 levels deep (at most 50)");
    EXPECT_EQ(debug.Machine()->CallDepth(), 50);
    EXPECT_LE(debug.Machine()->StackSize(), 51u);
}

} // namespace
} // namespace korvel::test
