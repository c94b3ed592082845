/*
 * Tests the static check of a compiled library. Each table row compiles a Main body and support
 * procedures, runs ProgramCheck and compares the formatted warnings with the expected texts. The
 * rows cover loop values outside the 16-bit range, Step 0, missing procedures, wrong argument
 * counts, recursion, and the balance of BeginBlock and EndBlock. Two further tests check that
 * warnings from a project on disk carry the module path and the file line. They also check that
 * many calls of the same procedures stay cheap to check.
 */
#include "language/ProgramCheck.h"
#include "MachineTestSupport.h"
#include "language/VBPartProgram.h"

#include <gtest/gtest.h>

namespace korvel::test {
namespace {

// A program (Main's body and support procedures) and the warnings the check gives, formatted.
// Procedures compiled from memory are named by their own line numbers: body line k of Main is
// line k + 1.
struct CheckCase
{
    // Label of the row in test names and in PrintTo.
    const char *name;
    std::vector<std::string> main;
    // Support procedures as SupportSub builds them, without the module header. This may be empty.
    std::string support;
    // Expected formatted warnings, in the order Check returns them.
    std::vector<std::string> warnings;
};

// Prints only the name, so a failing row is reported by its label and not by its vectors.
void PrintTo(const CheckCase &row, std::ostream *out)
{
    *out << row.name;
}

class ProgramCheckCases : public ::testing::TestWithParam<CheckCase>
{
};

TEST_P(ProgramCheckCases, Warns)
{
    VBLibrary library;
    // A row whose program does not compile records its failure inside Compile.
    Compile(library, GetParam().main, GetParam().support);
    std::vector<std::string> warnings;
    for (const ProgramWarning &warning : ProgramCheck().Check(library))
        warnings.push_back(FormatProgramWarning(warning));
    EXPECT_EQ(warnings, GetParam().warnings);
}

// Shared tail of the start, end and step warnings. BoundsOnTheLimits shows that 0 and 32767
// themselves give no warning.
const char *const kRunsOnce
    = " is outside -32768 to 32767: the loop is not set up and its body runs once";

// A support procedure counts its lines from its own declaration. In DirectRecursion, "Recur" is
// the second body line, so the warning says RECUR:3. Only procedures on the cycle are warned
// about: Apart calls Pong but is not reached back, so it gives no warning. Blocks are followed
// through calls: a BeginBlock in StartBlock balances an EndBlock in Main. In
// BlockNamesCountCharacters, the name that is too long opens no block, so the EndBlock after it is
// reported too. A step of 0.4 is treated as Step 0.
INSTANTIATE_TEST_SUITE_P(
    ProgramCheck, ProgramCheckCases,
    ::testing::Values(
        CheckCase {"CleanProgram",
                   {"Speed 1", "For I = 1 To 3 Step 2", "Inch", "Next I", "BeginBlock \"R\"",
                    "Metric", "EndBlock", "' Nowhere 1, 2", "Shutdown"},
                   {},
                   {}},
        CheckCase {"EndBeyondTheRange",
                   {"For I = 1 To 40000", "Next I"},
                   {},
                   {std::string("MAIN:2: warning: loop end value 40000") + kRunsOnce}},
        CheckCase {"StartBeyondTheRange",
                   {"For I = 1E5 To 1", "Next I"},
                   {},
                   {std::string("MAIN:2: warning: loop start value 1E5") + kRunsOnce}},
        CheckCase {"StepBeyondTheRange",
                   {"For I = 1 To 2 Step 32768", "Next I"},
                   {},
                   {std::string("MAIN:2: warning: loop step 32768") + kRunsOnce}},
        CheckCase {"BoundsOnTheLimits", {"For I = 0 To 32767", "Next I"}, {}, {}},
        CheckCase {"StepZeroNeverEnds",
                   {"For I = 1 To 3 Step 0", "Next I"},
                   {},
                   {"MAIN:2: warning: Step 0: the loop never ends"}},
        CheckCase {"StepZeroAboveTheEndRunsOnce",
                   {"For I = 5 To 3 Step 0", "Next I"},
                   {},
                   {"MAIN:2: warning: Step 0: its body runs once"}},
        // A step that rounds to 0 is Step 0. (Numbers in a program carry no sign: the check of
        // negative steps has no row here.)
        CheckCase {"StepRoundedToZero",
                   {"Inch", "For I = 1 To 3 Step 0.4", "Next I"},
                   {},
                   {"MAIN:3: warning: Step 0: the loop never ends"}},
        CheckCase {"MissingProcedure",
                   {"Nowhere", "Inch"},
                   {},
                   {"MAIN:2: warning: call of NOWHERE: no such procedure (error 5 \"Invalid "
                    "procedure call or argument\" when it runs)"}},
        CheckCase {"WrongArgumentCounts",
                   {"Speed 1, 2", "Inch 1", "WrtRpt \"x\""},
                   {},
                   {"MAIN:2: warning: SPEED takes 1 argument, not 2 (error 5000 \"Invalid argument "
                    "count\" when it runs)",
                    "MAIN:3: warning: INCH takes 0 arguments, not 1 (error 5000 \"Invalid argument "
                    "count\" when it runs)",
                    "MAIN:4: warning: WRTRPT takes 2 arguments, not 1 (error 5000 \"Invalid "
                    "argument count\" when it runs)"}},
        CheckCase {"DirectRecursion",
                   {"Recur"},
                   SupportSub("Recur", {"Inch", "Recur"}),
                   {"RECUR:3: warning: recursion: RECUR calls itself (error 28 \"Out of stack "
                    "space\" unless the program ends first)"}},
        CheckCase {"MutualRecursion",
                   {"Ping"},
                   SupportSub("Ping", {"Pong"}) + SupportSub("Pong", {"Inch", "Ping"})
                       + SupportSub("Apart", {"Pong"}),
                   {"PING:2: warning: recursion: PING calls PONG, which leads back to PING",
                    "PONG:3: warning: recursion: PONG calls PING, which leads back to PONG"}},
        CheckCase {"BlockAcrossProceduresIsBalanced",
                   {"StartBlock", "Move \"1,2,3\"", "EndBlock", "StartBlock", "EndBlock"},
                   SupportSub("StartBlock", {"BeginBlock \"Repeat\""}),
                   {}},
        CheckCase {"BlockNotClosed",
                   {"BeginBlock \"R\"", "Inch"},
                   {},
                   {"MAIN:2: warning: block R is not closed by an EndBlock"}},
        CheckCase {"EndWithoutBlock",
                   {"EndBlock"},
                   {},
                   {"MAIN:2: warning: EndBlock without an open block (the controller reports "
                    "error -15)"}},
        CheckCase {"BlockOpenedTwice",
                   {"BeginBlock \"A\"", "BeginBlock \"B\"", "EndBlock"},
                   {},
                   {"MAIN:3: warning: BeginBlock B while block A is open (the controller reports "
                    "error -14)"}},
        CheckCase {
            "BlockNamesCountCharacters",
            {"BeginBlock \"ÄÖÜäöüßÄÖÜ\"", "EndBlock", "BeginBlock \"ABCDEFGHIJK\"", "EndBlock"},
            {},
            {"MAIN:4: warning: block name ABCDEFGHIJK is longer than 10 characters (the "
             "controller reports error -21)",
             "MAIN:5: warning: EndBlock without an open block (the controller reports "
             "error -15)"}},
        CheckCase {"BlockOpenedInsideALoopOnly",
                   {"For I = 1 To 2", "BeginBlock \"R\"", "Next I", "EndBlock"},
                   {},
                   {"MAIN:4: warning: BeginBlock and EndBlock are not balanced inside the loop on "
                    "I: its later passes open or close the block again"}}),
    [](const auto &info) { return std::string(info.param.name); });

// Loaded from files, a warning names the module's path and the line in that file, not the
// procedure's own line.
TEST(ProgramCheck, WarningsNameTheModuleFileAndItsLine)
{
    RegisterTestScanner();
    TempDir dir;
    // The support module holds only its header, so the call of Nowhere is the program's only
    // problem.
    const std::string pif = WriteProgram(dir, MainModule({"Inch", "Nowhere"}), kSupportHeader);
    VBPartProgram program;
    std::string error;
    ASSERT_TRUE(program.LoadProject(pif, error)) << error;
    const std::vector<ProgramWarning> warnings = ProgramCheck().Check(program.Library());
    ASSERT_EQ(warnings.size(), 1u);
    const auto main = program.Library().Item("MAIN");
    EXPECT_EQ(warnings[0].file, program.MainPath());
    // Nowhere is Main's second body line, so it sits two lines below the declaration.
    EXPECT_EQ(warnings[0].line, main->ModuleLine() + 2);
    EXPECT_EQ(warnings[0].procedure, "MAIN");
    // rfind at position 0 checks that the text starts with the prefix. The second argument puts
    // "error" in place of "warning" in the label.
    EXPECT_EQ(
        FormatProgramWarning(warnings[0], "error")
            .rfind(program.MainPath() + ":" + std::to_string(main->ModuleLine() + 2) + ": error: ",
                   0),
        0u);
}

// The test only finishes quickly if the check does not walk each call path one by one.
TEST(ProgramCheck, ManyCallsOfTheSameProceduresStayQuick)
{
    // Each procedure calls the next one ten times: walked naively that is 10^12 calls.
    std::string support;
    for (int level = 0; level < 12; ++level) {
        // Ten identical calls of the next level. With twelve levels, this makes 10^12 paths from
        // Main to Level12.
        std::vector<std::string> body(10, "Level" + std::to_string(level + 1));
        support += SupportSub("Level" + std::to_string(level), body);
    }
    // A balanced block at the bottom gives the block check a path through all levels. It still
    // produces no warning.
    support += SupportSub("Level12", {"BeginBlock \"R\"", "EndBlock"});
    VBLibrary library;
    Compile(library, {"Level0"}, support);
    // All called procedures exist, none calls back, and the block is closed, so no warning is
    // expected.
    EXPECT_TRUE(ProgramCheck().Check(library).empty());
}

} // namespace
} // namespace korvel::test
