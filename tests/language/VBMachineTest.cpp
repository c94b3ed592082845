/*
 * Tests drive VBMachine one opcode at a time through a fixture that compiles a Main body plus
 * optional support procedures into a library, hands the library and a recording agent to the
 * machine and starts Main. Each ClockTick runs one opcode, and the tests watch the instruction
 * pointer, current procedure, value stack, loops and the batches the agent receives. They cover
 * calls and returns (each call puts one frame on the value stack), For/Next passes and the 16-bit
 * limits, errors raised from a tick and how the next tick carries on, ticks nested inside a send,
 * clamping of the instruction pointer, edits of running procedures, and the call depth limit with
 * its configured value.
 */
#include "language/VBMachine.h"
#include "MachineTestSupport.h"
#include "support/Raised.h"

#include "services/RegEntry.h"
#include "services/StringRes.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace korvel::test {
namespace {

class VBMachineTest : public ::testing::Test
{
protected:
    // Initialize must come before Start, since Start looks the name up in the library given to
    // Initialize; a missing name raises 5 (see StartOfAMissingProcedureRaises).
    void Load(const std::vector<std::string> &mainBody, const std::string &support = {})
    {
        Compile(library, mainBody, support);
        machine.Initialize(&library, &agent);
        machine.Start("Main");
    }
    // Ticks until one returns false; returns how many returned true.
    int TicksUntilFalse()
    {
        int count = 0;
        while (machine.ClockTick())
            ++count;
        return count;
    }
    // Runs the program to its end, whatever the ticks return.
    void RunToEnd()
    {
        // The guard caps the run at 100000 ticks, so a program that never stops fails the
        // assertion instead of hanging the test.
        for (int guard = 0; machine.IsRunning() && guard < 100000; ++guard)
            machine.ClockTick();
        ASSERT_FALSE(machine.IsRunning());
    }

    // Declared before machine, so they are destroyed after it; the machine holds pointers to both
    // from Initialize.
    VBLibrary library;
    RecordingAgent agent;
    VBMachine machine;
};

// Start leaves IP on opcode 1 without running it. The Shutdown tick returns false and stops the
// machine but leaves it on the SHUTDOWN call, unlike a return from Main (next test), which clears
// the procedure to nullptr and IP to -1.
TEST_F(VBMachineTest, StartupThenShutdownStopsOnTheShutdownCall)
{
    Load({"Startup", "Shutdown"});
    EXPECT_TRUE(machine.IsRunning());
    EXPECT_EQ(machine.CurrentIP(), 1);
    EXPECT_TRUE(machine.ClockTick());
    EXPECT_FALSE(machine.ClockTick());
    EXPECT_FALSE(machine.IsRunning());
    ASSERT_NE(machine.CurrentProcedure(), nullptr);
    EXPECT_EQ(machine.CurrentProcedure()->Name(), "MAIN");
    EXPECT_EQ(machine.CurrentIP(), 2); // the SHUTDOWN call
    EXPECT_FALSE(machine.ClockTick()) << "a stopped machine ignores ticks";
    // Neither Startup nor Shutdown sends a batch.
    EXPECT_TRUE(agent.batches.empty());
}

TEST_F(VBMachineTest, ReturnOfMainEndsTheRun)
{
    Load({"Startup"});
    EXPECT_TRUE(machine.ClockTick());
    EXPECT_FALSE(machine.ClockTick());
    EXPECT_FALSE(machine.IsRunning());
    EXPECT_EQ(machine.CurrentProcedure(), nullptr);
    EXPECT_EQ(machine.CurrentIP(), -1);
}

TEST_F(VBMachineTest, CallOfAProcedureAndItsReturn)
{
    // Trace: tick 1 calls FOO and pushes its return frame (stack 1); FOO runs push 1, SPEED and
    // return; the return pops the frame and resumes Main at opcode 2, the push of 5, so the
    // batches are SD 1 then SD 5.
    Load({"Foo", "Speed 5"}, SupportSub("Foo", {"Speed 1"}));
    EXPECT_TRUE(machine.ClockTick()); // call FOO
    EXPECT_EQ(machine.CurrentProcedure()->Name(), "FOO");
    EXPECT_EQ(machine.CurrentIP(), 1);
    EXPECT_EQ(machine.StackSize(), 1u); // the frame
    EXPECT_TRUE(machine.ClockTick()); // push
    EXPECT_TRUE(machine.ClockTick()); // SPEED
    EXPECT_TRUE(machine.ClockTick()); // return
    EXPECT_EQ(machine.CurrentProcedure()->Name(), "MAIN");
    EXPECT_EQ(machine.CurrentIP(), 2);
    EXPECT_EQ(machine.StackSize(), 0u);
    RunToEnd();
    EXPECT_EQ(agent.batches, (std::vector<Batch> {{"SD 1"}, {"SD 5"}}));
}

TEST_F(VBMachineTest, ArgumentsOfAProcedureCallDoNotUpsetTheFrames)
{
    // Foo gets two arguments and Bar one; the stack still ends empty and the returns find their
    // frames, and only Main's Speed sends.
    Load({"Foo \"a\", 2", "Speed 5"}, SupportSub("Foo", {"Bar 7"}) + SupportSub("Bar", {}));
    RunToEnd();
    EXPECT_EQ(machine.StackSize(), 0u);
    EXPECT_EQ(agent.batches, (std::vector<Batch> {{"SD 5"}}));
}

TEST_F(VBMachineTest, ForLoopRunsItsBodyForEveryValueAndTheVariableGoesAway)
{
    std::vector<int16_t> seen;
    // The callback runs while SPEED sends, so it records H as seen inside each pass of the body.
    agent.onSend = [&](const Batch &) {
        seen.push_back(machine.Variable("H")->Value().ToInteger());
    };
    Load({"For H = 1 To 3", "Speed 50", "Next H", "Dim H"});
    int nextTicks = 0;
    while (machine.IsRunning()) {
        // The opcode name is read before the tick, since the tick moves IP.
        const bool isNext = machine.CurrentProcedure()->Opcode(machine.CurrentIP()).sName == "NEXT";
        const bool result = machine.ClockTick();
        if (isNext) {
            ++nextTicks;
            EXPECT_FALSE(result) << "the tick of a NEXT returns false";
            // The NEXT ticks after passes 1 and 2 jump back with H still declared; the third ends
            // the loop and removes H.
            if (nextTicks < 3)
                EXPECT_NE(machine.Variable("H"), nullptr);
            else
                EXPECT_EQ(machine.Variable("H"), nullptr) << "the variable is gone after the loop";
        }
    }
    EXPECT_EQ(seen, (std::vector<int16_t> {1, 2, 3}));
    EXPECT_EQ(nextTicks, 3);
    // The Dim after the loop declares H anew with the value 0, and no loop remains under that
    // name.
    ASSERT_NE(machine.Variable("H"), nullptr) << "Dim after the loop declares it again";
    EXPECT_EQ(machine.Variable("H")->Value(), Variant(int16_t(0)));
    EXPECT_EQ(machine.Loop("H"), nullptr);
}

struct LoopCase
{
    const char *name;
    const char *forLine;
    std::vector<int16_t> values; // the variable's value at each pass of the body
};

// Lets gtest print a row as its For line in failure messages.
void PrintTo(const LoopCase &row, std::ostream *out)
{
    *out << row.forLine;
}

class ForLoopCases : public VBMachineTest, public ::testing::WithParamInterface<LoopCase>
{
};

TEST_P(ForLoopCases, BodyPasses)
{
    std::vector<int16_t> seen;
    agent.onSend = [&](const Batch &) {
        seen.push_back(machine.Variable("I")->Value().ToInteger());
    };
    // The body is a single Speed, so each pass sends once and seen gains one value per pass.
    Load({GetParam().forLine, "Speed 1", "Next I"});
    RunToEnd();
    EXPECT_EQ(seen, GetParam().values);
    EXPECT_EQ(machine.Loop("I"), nullptr);
    EXPECT_EQ(machine.StackSize(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    VBMachine, ForLoopCases,
    ::testing::Values(LoopCase {"Ascending", "For I = 1 To 3", {1, 2, 3}},
                      LoopCase {"StartAboveEndRunsOnce", "For I = 5 To 1", {5}},
                      LoopCase {"Step", "For I = 1 To 6 Step 2", {1, 3, 5}},
                      // Half-way values round to even: 1.5 -> 2, 4.5 -> 4.
                      LoopCase {"BankersRounding", "For I = 1.5 To 4.5", {2, 3, 4}},
                      LoopCase {"SingleValue", "For I = 7 To 7", {7}},
                      // The top of the 16-bit range ends the loop instead of overflowing.
                      LoopCase {
                          "EndsAtTheTopOfTheRange", "For I = 32766 To 32767", {32766, 32767}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(VBMachineTest, NestedLoopsAndCallsInside)
{
    // Trace: 3 outer passes times 2 inner passes each call Foo, which sends SD 1: 6 batches, then
    // SD 9 makes 7.
    Load({"For I = 1 To 3", "For J = 1 To 2", "Foo", "Next J", "Next I", "Speed 9"},
         SupportSub("Foo", {"Speed 1"}));
    RunToEnd();
    ASSERT_EQ(agent.batches.size(), 7u);
    EXPECT_EQ(agent.batches.back(), Batch {"SD 9"});
    EXPECT_EQ(machine.StackSize(), 0u);
}

TEST_F(VBMachineTest, ForWithAValueBeyondTheIntegerRangeRegistersNoLoop)
{
    Load({"For I = 1 To 40000", "Speed 1", "Next I", "Speed 2"});
    RunToEnd();
    EXPECT_EQ(agent.batches, (std::vector<Batch> {{"SD 1"}, {"SD 2"}}));
    EXPECT_EQ(machine.Loop("I"), nullptr);
    EXPECT_EQ(machine.StackSize(), 0u);
}

TEST_F(VBMachineTest, NextWithoutLoopDoesNothing)
{
    Load({"Next Q", "Speed 2"});
    // At least one of the first two ticks returns false; afterwards the program runs on as if the
    // Next were absent.
    EXPECT_FALSE(machine.ClockTick() && machine.ClockTick());
    RunToEnd();
    EXPECT_EQ(agent.batches, (std::vector<Batch> {{"SD 2"}}));
}

// Dim of the loop's own variable keeps its value 4 instead of resetting it.
TEST_F(VBMachineTest, DimKeepsAnExistingVariable)
{
    Load({"For K = 4 To 4", "Dim K", "Speed 1", "Next K"});
    int16_t value = -1;
    agent.onSend = [&](const Batch &) {
        value = machine.Variable("K")->Value().ToInteger();
    };
    RunToEnd();
    EXPECT_EQ(value, 4);
}

TEST_F(VBMachineTest, CommentedOutCallLeavesTheStackAsItWas)
{
    // Trace: the commented-out WrtRpt line still pushes its two arguments (stack 3 with Foo's
    // frame); the call discards them, leaving just the frame, so the return finds it.
    Load({"Foo", "Speed 3"}, SupportSub("Foo", {"' WrtRpt \"x\", 1"}));
    EXPECT_TRUE(machine.ClockTick()); // call
    EXPECT_TRUE(machine.ClockTick()); // push
    EXPECT_TRUE(machine.ClockTick()); // push
    EXPECT_EQ(machine.StackSize(), 3u);
    EXPECT_TRUE(machine.ClockTick()); // commented-out call
    EXPECT_EQ(machine.StackSize(), 1u);
    EXPECT_TRUE(machine.ClockTick()); // return finds its frame
    EXPECT_EQ(machine.CurrentProcedure()->Name(), "MAIN");
    RunToEnd();
    EXPECT_EQ(agent.batches, (std::vector<Batch> {{"SD 3"}}));
}

TEST_F(VBMachineTest, WrongArgumentCountRaisesAndTheNextTickGoesOn)
{
    // Trace: push 1, push 2, then SPEED raises 5000 from VBMachine.Execute. IP has already moved
    // on to opcode 4 (push 3), the arguments are dropped and the machine keeps running, so the
    // next ticks send SD 3.
    Load({"Speed 1, 2", "Speed 3"});
    EXPECT_TRUE(machine.ClockTick());
    EXPECT_TRUE(machine.ClockTick());
    const Raised raised = RaisedBy([&] { machine.ClockTick(); });
    EXPECT_EQ(raised.number, 5000);
    EXPECT_EQ(raised.source, "VBMachine.Execute");
    EXPECT_EQ(raised.description, "Invalid argument count for 'SPEED'.");
    EXPECT_EQ(machine.CurrentIP(), 4);
    EXPECT_EQ(machine.StackSize(), 0u);
    EXPECT_TRUE(machine.IsRunning());
    RunToEnd();
    EXPECT_EQ(agent.batches, (std::vector<Batch> {{"SD 3"}}));
}

TEST_F(VBMachineTest, KeywordsIgnoreCaseAndComeBeforeProcedures)
{
    // A procedure named like a keyword can never be called.
    Load({"Speed 4"}, SupportSub("Speed", {"Metric"}));
    RunToEnd();
    EXPECT_EQ(agent.batches, (std::vector<Batch> {{"SD 4"}}));

    machine.Start("MAIN");
    // ProcessCall runs a name directly with 0 arguments: "inch" sends IN, then "ReportOn" sends
    // P1.
    machine.ProcessCall("inch", 0);
    machine.ProcessCall("ReportOn", 0);
    EXPECT_EQ(agent.batches.back(), Batch {"P1"});
    EXPECT_EQ(agent.batches[agent.batches.size() - 2], Batch {"IN"});
}

TEST_F(VBMachineTest, UnknownNameRaisesTheLibraryError)
{
    // An unknown name fails in the library lookup, error 5 from VBLibrary.Item; the two pushed
    // arguments are dropped and Main carries on to Speed 1.
    Load({"Nowhere \"a\", 2", "Speed 1"});
    machine.ClockTick();
    machine.ClockTick();
    const Raised raised = RaisedBy([&] { machine.ClockTick(); });
    EXPECT_EQ(raised.number, 5);
    EXPECT_EQ(raised.source, "VBLibrary.Item");
    EXPECT_EQ(machine.CurrentProcedure()->Name(), "MAIN");
    EXPECT_EQ(machine.StackSize(), 0u) << "the arguments went with the failed call";
    RunToEnd();
    EXPECT_EQ(agent.batches, (std::vector<Batch> {{"SD 1"}}));
}

TEST_F(VBMachineTest, StackPopGivesThePushedValues)
{
    Load({"Speed \"x\", 7"});
    machine.ClockTick();
    machine.ClockTick();
    // Values come back last in, first out; 7 compares equal to the string Variant "7".
    EXPECT_EQ(machine.StackPop(), Variant("7"));
    EXPECT_EQ(machine.StackPop(), Variant("x"));
    EXPECT_EQ(machine.StackSize(), 0u);
}

TEST_F(VBMachineTest, NestedTickAndStartDuringATick)
{
    // Loads the string resources for language 1033 so the Start error has its description text;
    // the folder is reset below so later tests do not see it.
    SetProgramFolder(KORVEL_SOURCE_DIR "/resources/strings");
    ApplyStartupLanguage(1033);
    Load({"Speed 1", "Speed 2"});
    bool nested = true;
    Raised startRaised;
    int32_t ipInside = 0;
    // Runs during the first SPEED send: a nested tick returns false and leaves IP where it was,
    // and Start raises 5000, because a step is in progress.
    agent.onSend = [&](const Batch &) {
        ipInside = machine.CurrentIP();
        nested = machine.ClockTick();
        startRaised = RaisedBy([&] { machine.Start("MAIN"); });
    };
    machine.ClockTick();
    machine.ClockTick();
    EXPECT_FALSE(nested);
    EXPECT_EQ(machine.CurrentIP(), ipInside) << "the nested tick changed nothing";
    EXPECT_EQ(startRaised.number, 5000);
    EXPECT_EQ(startRaised.source, "VBMachine.Start");
    EXPECT_EQ(startRaised.description, "A procedure cannot be started while a step is running.");
    SetProgramFolder("");
    // Only one batch: the outer ticks ran push 1 and the first SPEED, and the nested tick ran
    // nothing.
    EXPECT_EQ(agent.batches.size(), 1u);
    agent.onSend = nullptr;
    EXPECT_TRUE(machine.ClockTick()) << "the in-tick flag is cleared after the tick";
}

TEST_F(VBMachineTest, ErrorOfAnOpcodeClearsTheInTickFlag)
{
    // AbortPartPg given a string raises 13 on its tick; the in-tick flag is cleared all the same,
    // so the run goes on to Speed 2.
    Load({"AbortPartPg \"x\"", "Speed 2"});
    machine.ClockTick();
    EXPECT_EQ(ErrorNumberOf([&] { machine.ClockTick(); }), 13);
    RunToEnd();
    EXPECT_EQ(agent.batches, (std::vector<Batch> {{"SD 2"}}));
}

TEST_F(VBMachineTest, InstructionPointerClamps)
{
    // IP stays within 1..OpcodeCount: 0 and -5 clamp to 1, 9 to 3, and AdvanceIP clamps the same
    // way (1 + 10 gives 3).
    Load({"Startup", "Shutdown"}); // three opcodes
    machine.SetCurrentIP(0);
    EXPECT_EQ(machine.CurrentIP(), 1);
    machine.SetCurrentIP(-5);
    EXPECT_EQ(machine.CurrentIP(), 1);
    machine.SetCurrentIP(9);
    EXPECT_EQ(machine.CurrentIP(), 3);
    machine.SetCurrentIP(1);
    machine.AdvanceIP(1);
    EXPECT_EQ(machine.CurrentIP(), 2);
    machine.AdvanceIP(10);
    EXPECT_EQ(machine.CurrentIP(), 3);
}

TEST_F(VBMachineTest, VariablesAndPendingCommandsSurviveStart)
{
    // Start resets the batch's open block and empties the enabled-block set, but keeps declared
    // variables such as A.
    Load({"Dim A", "AddCommand \"XX\"", "BeginBlock \"B1\""});
    machine.EnableBlock("rep");
    RunToEnd();
    EXPECT_EQ(machine.Batch().OpenBlock(), "B1");
    machine.Start("Main");
    EXPECT_NE(machine.Variable("A"), nullptr);
    EXPECT_EQ(machine.Batch().OpenBlock(), "") << "Start clears the block state";
    EXPECT_FALSE(machine.IsBlockEnabled("REP")) << "Start empties the skip-block set";
    EXPECT_TRUE(machine.ClockTick());
}

TEST_F(VBMachineTest, StartOfAMissingProcedureRaises)
{
    // A failed Start raises the library's error 5 and leaves the machine stopped.
    Compile(library, {"Startup"});
    machine.Initialize(&library, &agent);
    EXPECT_EQ(ErrorNumberOf([&] { machine.Start("Nothing"); }), 5);
    EXPECT_FALSE(machine.IsRunning());
}

TEST_F(VBMachineTest, StackPopOfAnEmptyStackRaises)
{
    // Nothing is started, so the stack is empty; only that some error is raised is checked.
    EXPECT_NE(ErrorNumberOf([&] { machine.StackPop(); }), 0);
}

TEST_F(VBMachineTest, EditsOfAProcedureMoveTheReturnPositionsOfItsFrames)
{
    // Main lines: 2 Speed 1, 3 Again, 4 Speed 3. Again calls Main again.
    // Opcodes of Main: 1 push, 2 SPEED, 3 AGAIN, 4 push, 5 SPEED, 6 return.
    Load({"Speed 1", "Again", "Speed 3"}, SupportSub("Again", {"Main"}));
    // Four ticks: push 1, SPEED, the AGAIN call, and Again's call of MAIN, so the inner Main is
    // current at opcode 1 with call depth 2.
    for (int tick = 0; tick < 4; ++tick)
        ASSERT_TRUE(machine.ClockTick());
    const VBProcedureRef main = library.Item("MAIN");
    ASSERT_EQ(machine.CurrentProcedure(), main);
    ASSERT_EQ(machine.CallDepth(), 2) << "Main inside Again inside Main";

    // Remove the line "Again" (opcode 3): the outer Main's frame returns to opcode 3 now.
    std::string source;
    int32_t first = 0, last = 0;
    // LineRemove reports the removed opcode range in first and last; OpcodesRemoved then moves
    // back the return positions of Main's frames beyond that range.
    main->LineRemove(3, source, first, last);
    ASSERT_EQ(first, 3);
    machine.OpcodesRemoved(*main, first, last);
    // Insert two opcodes before line 2 (position 1): both Mains move down by two.
    VBProcedure inserted;
    std::string error;
    auto scan = MakeScan();
    ASSERT_TRUE(inserted.ParseLine("    Speed 9", *scan, error)) << error;
    // Merge inserts before position 1; OpcodesInserted moves IP and Main's frames at or after it
    // by the inserted count, so the inner Main goes from 1 to 3.
    main->Merge(inserted, 1);
    machine.OpcodesInserted(*main, 1, inserted.OpcodeCount());
    EXPECT_EQ(machine.CurrentIP(), 3) << "the inner Main stays on Speed 1";

    RunToEnd();
    // Both Mains are already past the inserted Speed 9, so it never sends: the outer Main's SD 1,
    // the inner Main's SD 1 and SD 3, then the outer Main returns to opcode 5, giving SD 3.
    EXPECT_EQ(agent.batches, (std::vector<Batch> {{"SD 1"}, {"SD 1"}, {"SD 3"}, {"SD 3"}}));
    EXPECT_EQ(machine.StackSize(), 0u);
}

TEST_F(VBMachineTest, EditsOfAnotherProcedureLeaveTheLoopsAndFramesAlone)
{
    Load({"For I = 1 To 2", "Foo", "Next I"}, SupportSub("Foo", {"Speed 1"}));
    while (machine.CurrentProcedure()->Name() != "FOO")
        ASSERT_TRUE(machine.ClockTick());
    const int32_t loopIP = machine.Loop("I")->IP;
    const VBProcedureRef foo = library.Item("FOO");
    VBProcedure inserted;
    std::string error;
    auto scan = MakeScan();
    // Inserting into Foo before its current opcode moves only Foo's IP (1 to 2), so this pass
    // skips the new Inch and the next pass runs it: SD 1, IN, SD 1.
    ASSERT_TRUE(inserted.ParseLine("    Inch", *scan, error)) << error;
    foo->Merge(inserted, 1);
    machine.OpcodesInserted(*foo, 1, inserted.OpcodeCount());
    EXPECT_EQ(machine.CurrentIP(), 2);
    EXPECT_EQ(machine.Loop("I")->IP, loopIP) << "the loop counts Main's opcodes";
    RunToEnd();
    EXPECT_EQ(agent.batches, (std::vector<Batch> {{"SD 1"}, {"IN"}, {"SD 1"}}));
}

TEST_F(VBMachineTest, RunAwayRecursionStopsAtTheCallDepthLimit)
{
    Load({"Recur"}, SupportSub("Recur", {"Speed 1", "Recur"}));
    EXPECT_EQ(machine.CallDepthLimit(), kDefaultCallDepthLimit);
    machine.SetCallDepthLimit(300);
    Raised raised;
    // Ticks until one raises, capped at 10000 ticks.
    for (int guard = 0; guard < 10000 && raised.number == 0; ++guard)
        raised = RaisedBy([&] { machine.ClockTick(); });
    EXPECT_EQ(raised.number, 28);
    EXPECT_EQ(raised.description, "Out of stack space: RECUR called 301 levels deep (at most 300)");
    EXPECT_EQ(machine.CallDepth(), 300);
    EXPECT_EQ(machine.StackSize(), 300u) << "one frame a call, nothing else";
    EXPECT_EQ(agent.batches.size(), 300u);
    ASSERT_NE(machine.ErrorProcedure(), nullptr);
    EXPECT_EQ(machine.ErrorProcedure()->Name(), "RECUR");
    EXPECT_EQ(machine.ErrorProcedure()->Opcode(machine.ErrorIP()).sName, "RECUR");
    EXPECT_EQ(machine.ErrorProcedure()->Opcode(machine.ErrorIP()).nLine, 3);

    // Returns give the depth back.
    VBLibrary flat;
    // With limit 1, two calls in a row both succeed, so each return must give its depth back.
    Compile(flat, {"Foo", "Foo"}, SupportSub("Foo", {"Inch"}));
    VBMachine other;
    other.Initialize(&flat, &agent);
    other.SetCallDepthLimit(1);
    other.Start("MAIN");
    for (int guard = 0; guard < 100 && other.IsRunning(); ++guard)
        other.ClockTick();
    EXPECT_FALSE(other.IsRunning());
    EXPECT_EQ(other.CallDepth(), 0);
}

TEST(VBMachineSettings, CallDepthLimitComesFromTheConfiguration)
{
    TempRegistry registry;
    EXPECT_EQ(ConfiguredCallDepthLimit(), kDefaultCallDepthLimit) << "no key";
    RegEntry settings;
    settings.CreateKey("Korvel\\Settings");
    const std::pair<const char *, int32_t> cases[] = {
        {"5000", 5000},
        {" 12 ", 12},
        {"1", 1},
        {"100000", 100000},
        {"", kDefaultCallDepthLimit},
        {"0", kDefaultCallDepthLimit},
        {"-4", kDefaultCallDepthLimit},
        {"100001", kDefaultCallDepthLimit},
        {"many", kDefaultCallDepthLimit},
        {"12x", kDefaultCallDepthLimit},
        {"99999999999", kDefaultCallDepthLimit},
    };
    for (const auto &[text, expected] : cases) {
        settings.SetString("CallDepthLimit", text);
        EXPECT_EQ(ConfiguredCallDepthLimit(), expected) << '"' << text << '"';
    }
}

} // namespace
} // namespace korvel::test
