/*
 * Table-driven checks of the editor's line rules and the loop wizard. They cover which lines count
 * as structural or are protected from pasting and from loop placement, how pasted text splits into
 * lines, and commenting and uncommenting. They also cover splitting a line into keyword and
 * arguments, picking the next loop variable and the places for its statements, and the wizard's
 * steps, Back and count. The rules are free functions and the wizard is a small state object, so
 * each test only calls them and compares results. Only NextLoopVariable needs a scanner, which is
 * registered before its rows run.
 */
#include "teachwin/EditorRules.h"
#include "teachwin/LoopWizard.h"

#include "language/LanguageTestSupport.h"

#include <gtest/gtest.h>

namespace korvel::test {
namespace {

struct ProtectionRow
{
    const char *line;
    bool structural;
    bool pasteProtected;
    bool loopProtected;
};

// Matching is by substring of the trimmed, upper-cased line: "Submit" is caught because it begins
// with SUB, and a comment is caught when it contains END SUB. Shutdown is the only line that is
// structural without being paste-protected, and a Dim line is protected only from loops.
TEST(EditorRules, ProtectedLinesByTrimmedUpperCaseSubstring)
{
    const ProtectionRow rows[] = {
        {"Sub Main()", true, true, true},
        {"  sub helper()", true, true, true},
        {"End Sub", true, true, true},
        {"    Startup", true, true, true},
        {"    Shutdown", true, false, true}, // paste before the Shutdown call is allowed
        {"    ' runs after startup", true, true, true}, // a comment mentioning it counts
        {"    Dim I As Integer", false, false, true},
        {"    SPEED 50", false, false, false},
        {"    Submit", true, true, true}, // begins with SUB
        {"    ' end subroutine", true, true, true}, // contains END SUB
        {"", false, false, false},
    };
    for (const ProtectionRow &row : rows) {
        EXPECT_EQ(IsStructuralLine(row.line), row.structural) << row.line;
        EXPECT_EQ(IsPasteProtectedLine(row.line), row.pasteProtected) << row.line;
        EXPECT_EQ(IsLoopProtectedLine(row.line), row.loopProtected) << row.line;
    }
}

struct PasteRow
{
    const char *name;
    std::string text;
    std::vector<std::string> lines;
};

// CRLF, a lone LF and a lone CR each end a line. A final break adds no line unless blanks follow
// it: "SPEED 1\r\n   " gives a trailing empty line, while "\r\n" alone gives one empty line and ""
// gives none.
TEST(EditorRules, PastedTextSplitsIntoTrimmedLines)
{
    const PasteRow rows[] = {
        {"two lines with an empty one between",
         "SPEED 1\r\n\r\nSPEED 2",
         {"SPEED 1", "", "SPEED 2"}},
        {"two lines each ended", "SPEED 1\r\nSPEED 2\r\n", {"SPEED 1", "SPEED 2"}},
        {"one line without a break", "   SPEED 1  ", {"SPEED 1"}},
        {"blanks after the last break are a line", "SPEED 1\r\n   ", {"SPEED 1", ""}},
        {"nothing", "", {}},
        {"a lone break", "\r\n", {""}},
        {"line feeds of other programs", "A 1\nB 2\n", {"A 1", "B 2"}},
        {"carriage returns alone", "A 1\rB 2", {"A 1", "B 2"}},
    };
    for (const PasteRow &row : rows)
        EXPECT_EQ(SplitPastedText(row.text), row.lines) << row.name;
}

// The quote goes at column 0 rather than after the indentation, so uncommenting can give back the
// exact line: "    SPEED 50" becomes "'     SPEED 50" and then returns to the original.
TEST(EditorRules, CommentingPutsAQuoteBeforeTheIndentationAndUncommentingGivesTheLineBack)
{
    for (const char *line : {"    SPEED 50", "    Move \"1,2,3\"", "X", "    "}) {
        const std::string commented = ToggleComment(line);
        EXPECT_EQ(commented, std::string("' ") + line);
        EXPECT_TRUE(IsCommentedLine(commented));
        EXPECT_EQ(ToggleComment(commented), line);
    }
    // A comment written with its own indentation loses everything up to the text.
    EXPECT_EQ(ToggleComment("    ' note"), "note");
}

struct ModifyRow
{
    const char *line;
    bool structural;
    bool hasArguments;
    const char *keyword;
    const char *arguments;
};

// Keyword keeps the line's indentation and the blank after the word, so Keyword followed by
// Arguments rebuilds the line. A keyword alone and a structural line both give empty parts.
TEST(EditorRules, ModifySplitsKeywordAndArguments)
{
    const ModifyRow rows[] = {
        {"    SPEED 50", false, true, "    SPEED ", "50"},
        {"    Move \"1, 2, 3\"", false, true, "    Move ", "\"1, 2, 3\""},
        {"    SendCommands", false, false, "", ""}, // a keyword alone
        {"'     SPEED 50", false, true, "'     SPEED ", "50"}, // commented: blank from char 11
        {"    Startup", true, false, "", ""},
        {"End Sub", true, false, "", ""},
    };
    for (const ModifyRow &row : rows) {
        const ModifyLine line(row.line);
        EXPECT_EQ(line.Structural(), row.structural) << row.line;
        EXPECT_EQ(line.HasArguments(), row.hasArguments) << row.line;
        EXPECT_EQ(line.Keyword(), row.keyword) << row.line;
        EXPECT_EQ(line.Arguments(), row.arguments) << row.line;
    }
}

// Result swaps only the arguments and keeps the comment state. After one toggle, "    SPEED 50"
// with "75" gives "'     SPEED 75", and toggling again restores the plain form. For a keyword
// alone, the text passed in is dropped.
TEST(EditorRules, ModifyResultAndCommentOfKeywordAndArguments)
{
    ModifyLine line("    SPEED 50");
    EXPECT_EQ(line.Result("75"), "    SPEED 75");
    line.ToggleComment();
    EXPECT_EQ(line.Line(), "'     SPEED 50");
    EXPECT_EQ(line.Result("75"), "'     SPEED 75");
    line.ToggleComment();
    EXPECT_EQ(line.Result("50"), "    SPEED 50");

    // A keyword alone cannot take arguments, but can be commented.
    ModifyLine alone("    SendCommands");
    EXPECT_EQ(alone.Result("ignored"), "    SendCommands");
    alone.ToggleComment();
    EXPECT_EQ(alone.Result("ignored"), "'     SendCommands");
}

struct LoopVarRow
{
    const char *name;
    std::vector<std::string> lines;
    const char *variable;
    int32_t startupLine;
};

TEST(EditorRules, NextLoopVariableAfterTheDeclarationsBeforeStartup)
{
    const LoopVarRow rows[] = {
        {"no declarations", {"Sub Main()", "    Startup", "    Shutdown", "End Sub"}, "I", 2},
        {"I declared", {"Sub Main()", "    Dim I", "    Startup", "End Sub"}, "J", 3},
        {"I and J declared",
         {"Sub Main()", "    Dim I", "    Dim J", "    Startup", "    SPEED 1", "End Sub"},
         "K",
         4},
        {"a name below I does not count", {"Sub Main()", "    Dim Count", "    Startup"}, "I", 3},
        {"J declared after a name below I is not given again",
         {"Sub Main()", "    Dim J", "    Dim Count", "    Startup"},
         "K",
         4},
        {"declarations after Startup are not read",
         {"Sub Main()", "    Startup", "    Dim I"},
         "I",
         2},
    };
    // The test scanner is registered before MakeScan, and one scanner serves every row.
    RegisterTestScanner();
    auto scanner = MakeScan();
    for (const LoopVarRow &row : rows) {
        int32_t startup = -1;
        EXPECT_EQ(NextLoopVariable(row.lines, *scanner, startup), row.variable) << row.name;
        EXPECT_EQ(startup, row.startupLine) << row.name;
    }
}

TEST(EditorRules, LoopInsertionsKeepLaterTargetsInPlace)
{
    const LoopStatements statements = MakeLoopStatements("K", 3);
    EXPECT_EQ(statements.dim, "Dim K");
    EXPECT_EQ(statements.forLine, "For K = 1 to 3");
    EXPECT_EQ(statements.next, "Next K");
    EXPECT_EQ(LoopInsertions(10, 12, 4, statements.dim, statements.forLine, statements.next),
              (std::vector<LineInsertion> {{13, "Next K"}, {10, "For K = 1 to 3"}, {4, "Dim K"}}));
}

// At step 0, Startup and Dim lines are refused. The first accepted line moves the wizard to step 1
// and the second moves it to step 2, after which selections are ignored. Finishing needs both
// lines and a count above zero.
TEST(LoopWizard, StepsBackAndCount)
{
    LoopWizard wizard;
    EXPECT_EQ(wizard.LineSelected(2, "    Startup"), LoopWizard::Outcome::Refused);
    EXPECT_EQ(wizard.LineSelected(3, "    Dim I"), LoopWizard::Outcome::Refused);
    EXPECT_EQ(wizard.Step(), 0);
    EXPECT_EQ(wizard.LineSelected(10, "    SPEED 1"), LoopWizard::Outcome::FirstChosen);
    EXPECT_EQ(wizard.LineSelected(12, "    SPEED 2"), LoopWizard::Outcome::LastChosen);
    EXPECT_FALSE(wizard.CanFinish()) << "no count yet";
    wizard.SetCountText("3");
    EXPECT_TRUE(wizard.CanFinish());
    EXPECT_EQ(wizard.LineSelected(14, "    SPEED 3"), LoopWizard::Outcome::Ignored);

    // Back from step 2 forgets the last line and the count: OK waits for both again.
    wizard.Back();
    EXPECT_EQ(wizard.Step(), 1);
    EXPECT_EQ(wizard.LastLine(), 0);
    EXPECT_FALSE(wizard.CanFinish());
    wizard.SetCountText("3");
    EXPECT_FALSE(wizard.CanFinish()) << "a count alone is not enough at step 1";
    EXPECT_EQ(wizard.LineSelected(11, "    SPEED 2"), LoopWizard::Outcome::LastChosen);
    // A count of 0 is not usable, so finishing stays blocked even though both lines are chosen.
    wizard.SetCountText("0");
    EXPECT_FALSE(wizard.CanFinish());
    wizard.SetCountText("");
    EXPECT_TRUE(wizard.CountEmpty());
    // Counts larger than 32767 are held at that value rather than refused.
    wizard.SetCountText("99999");
    EXPECT_EQ(wizard.Count(), 32767) << "held at the largest loop count";
    // Two Backs from step 2 return to step 0 and forget the first line as well.
    wizard.Back();
    wizard.Back();
    EXPECT_EQ(wizard.Step(), 0);
    EXPECT_EQ(wizard.FirstLine(), 0);
}

// Here 12 is picked before 10, yet the wizard reports 10 as the first line and 12 as the last.
TEST(LoopWizard, LinesPickedBottomUpRunFromTheUpperLine)
{
    LoopWizard wizard;
    wizard.LineSelected(12, "    SPEED 2");
    wizard.LineSelected(10, "    SPEED 1");
    EXPECT_EQ(wizard.FirstLine(), 10);
    EXPECT_EQ(wizard.LastLine(), 12);
}

} // namespace
} // namespace korvel::test
