// The procedure parser: grammar rules as one-line disassemblies, body and line parsing, undo on
// failure, and the line edits Merge and LineRemove.
#include "LanguageTestSupport.h"

#include "automation/Printer.h"
#include "language/ModuleText.h"
#include "support/ForwardingScanner.h"
#include "support/Raised.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvel {
namespace {

using test::MakeScan;
using test::RecordingPrinter;

// The opcodes of a procedure as one line: "L2 PUSH "a" | L2 CALL FOO/1".
std::string OneLine(const VBProcedure &procedure)
{
    // Joins DisassembleOpcode's text of each opcode with " | ", with no separator before the first
    // one.
    std::string text;
    for (const VBOpcode &opcode : procedure.Opcodes()) {
        if (!text.empty())
            text += " | ";
        text += DisassembleOpcode(opcode);
    }
    return text;
}

// A VBScan on the language's own scanner behind the plain component contract: the general path.
std::unique_ptr<VBScan> MakeGeneralScan()
{
    // The forwarding scanner hides the language's own scanner behind the general component
    // contract, so VBScan cannot take its fast path. Both paths must compile alike, and the row
    // tests run each line through both.
    auto scan = std::make_unique<VBScan>();
    scan->Initialize(std::make_shared<test::ForwardingScanner>());
    return scan;
}

// A procedure "Sub T()" with the given lines compiled by ParseLine; stops at the first failure
// and returns its error in error.
VBProcedure Build(const std::vector<std::string> &lines, std::string *error = nullptr,
                  VBScan *scanner = nullptr)
{
    // own holds a scanner only when the caller passed none, and it keeps that scanner alive until
    // the procedure is returned.
    auto own = scanner ? nullptr : MakeScan();
    VBScan &scan = scanner ? *scanner : *own;
    VBProcedure procedure;
    EXPECT_TRUE(procedure.ParseDeclaration("Sub T()", scan));
    for (const auto &line : lines) {
        std::string message;
        // Lines after the first failure are not parsed at all, so a later line cannot hide an
        // earlier error.
        if (!procedure.ParseLine(line, scan, message)) {
            if (error)
                *error = message;
            break;
        }
    }
    return procedure;
}

// A procedure "Sub T()" loaded as the module loader reads a body: the lines, then "End Sub".
// A scanner of our own takes the loader's fast path, any other the grammar functions.
VBProcedure Load(const std::vector<std::string> &lines, VBScan &scan, std::string &error)
{
    VBProcedure procedure;
    EXPECT_TRUE(procedure.ParseDeclaration("Sub T()", scan));
    // Lines are joined with CRLF and an End Sub is appended, so ParseBody sees a complete body
    // ending on the line after the last row line.
    std::string text;
    for (const auto &line : lines)
        text += line + "\r\n";
    ModuleReader reader(text + "End Sub\r\n");
    // The error is cleared first, so an empty error after ParseBody means the body compiled.
    error.clear();
    procedure.ParseBody(reader, scan, error);
    return procedure;
}

// One grammar case: the line to compile and either its expected one-line disassembly or its exact
// error text. endsBody is set only for lines that end a body when loaded.
struct LineRow
{
    const char *name;
    const char *line;
    const char *opcodes; // disassembly, or the error text when error is true
    bool error;
    // A line that ends a body: what the body compiles to (the rest of that line is not read).
    const char *endsBody = nullptr;
};

// gtest prints a parameter through PrintTo, so a failing row is reported by its name instead of
// its raw bytes.
void PrintTo(const LineRow &row, std::ostream *out)
{
    *out << row.name;
}

class ParseLineRows : public ::testing::TestWithParam<LineRow>
{
};

TEST_P(ParseLineRows, CompilesAsDocumented)
{
    const LineRow &row = GetParam();
    // Every row runs on the own scanner and on the general one; SCOPED_TRACE labels each failure
    // with the path that produced it.
    for (const bool general : {false, true}) {
        SCOPED_TRACE(general ? "general scanner" : "own scanner");
        auto scan = general ? MakeGeneralScan() : MakeScan();
        std::string error;
        const VBProcedure procedure = Build({row.line}, &error, scan.get());
        if (row.error) {
            EXPECT_EQ(error, row.opcodes);
            // A line that fails adds neither opcodes nor line text, so only the declaration is
            // left and LineCount stays 1.
            EXPECT_EQ(procedure.OpcodeCount(), 0) << "a failed line leaves no opcode";
            EXPECT_EQ(procedure.LineCount(), 1) << "a failed line is not appended";
        } else {
            EXPECT_EQ(error, "");
            EXPECT_EQ(OneLine(procedure), row.opcodes);
            // A line that compiles is stored even when it yields no opcodes (a blank line or a
            // plain comment), which makes two lines with the declaration.
            EXPECT_EQ(procedure.LineCount(), 2);
            EXPECT_EQ(procedure.LineSource(2), row.line);
        }
    }
}

// The same rows as bodies of loaded procedures, on the loader's fast path (its own line
// compiler) and on the general one: the same opcodes and the same error texts as ParseLine.
TEST_P(ParseLineRows, CompilesTheSameWhenLoaded)
{
    const LineRow &row = GetParam();
    for (const bool general : {false, true}) {
        SCOPED_TRACE(general ? "general path" : "fast path");
        auto scan = general ? MakeGeneralScan() : MakeScan();
        std::string error;
        const VBProcedure procedure = Load({row.line}, *scan, error);
        if (row.endsBody) {
            EXPECT_EQ(error, "");
            EXPECT_EQ(OneLine(procedure), row.endsBody);
            EXPECT_EQ(procedure.LineCount(), 2) << "the body ends on the row's line";
        } else if (row.error) {
            EXPECT_EQ(error, row.opcodes);
            EXPECT_EQ(procedure.OpcodeCount(), 0) << "a failed body leaves no opcode";
        } else {
            EXPECT_EQ(error, "");
            const std::string line = row.opcodes;
            EXPECT_EQ(OneLine(procedure), line + (line.empty() ? "" : " | ") + "L3 RETURN");
            EXPECT_EQ(procedure.Lines(),
                      (std::vector<std::string> {"Sub T()", row.line, "End Sub"}));
        }
    }
}

// Arguments are pushed as quoted upper-case text, whether they are literals, names or numbers. A
// FOR without Step pushes an unquoted 1 as its step. A commented line that still parses compiles
// as NOCALL and otherwise yields nothing, but the comment mark must stand in column five, as
// CommentInColumnThree shows.
const LineRow kLineRows[] = {
    {"NoArguments", "    SendCommands", "L2 CALL SENDCOMMANDS/0", false},
    {"OneLiteral", "    AddCommand \"SP 1\"", "L2 PUSH \"SP 1\" | L2 CALL ADDCOMMAND/1", false},
    {"ThreeArguments", "Foo \"a\", B, 3",
     "L2 PUSH \"a\" | L2 PUSH \"B\" | L2 PUSH \"3\" | L2 CALL FOO/3", false},
    {"Dim", "    Dim H", "L2 PUSH \"H\" | L2 CALL DIM/1", false},
    {"Next", "    Next H", "L2 PUSH \"H\" | L2 CALL NEXT/1", false},
    {"For", "    For H = 1 to 5",
     "L2 PUSH \"H\" | L2 PUSH \"1\" | L2 PUSH \"5\" | L2 PUSH 1 | L2 CALL FOR/4", false},
    {"ForStep", "    For H = 1 to 5 Step 2",
     "L2 PUSH \"H\" | L2 PUSH \"1\" | L2 PUSH \"5\" | L2 PUSH \"2\" | L2 CALL FOR/4", false},
    {"CommentedCall", "    ' AddCommand \"SP 1\"", "L2 PUSH \"SP 1\" | L2 NOCALL ADDCOMMAND/1",
     false},
    {"CommentedFor", "    ' For H = 1 To 3",
     "L2 PUSH \"H\" | L2 PUSH \"1\" | L2 PUSH \"3\" | L2 PUSH 1 | L2 NOCALL FOR/4", false},
    {"CommentOfFreeText", "    ' Measure the bore", "L2 PUSH \"THE\" | L2 NOCALL MEASURE/1", false},
    {"CommentWithoutStatement", "    ' 42 is the answer", "", false},
    {"CommentWithBrokenFor", "    ' For the left bore", "", false},
    {"BlankLine", "", "", false},
    {"EndSub", "End Sub", "L2 RETURN", false, "L2 RETURN"},
    {"ReservedWordStatement", "    Beep", "L2 CALL BEEP/0", false},
    {"CommentInColumnThree", "  ' AddCommand \"SP 1\"",
     "Unable to parse the line:   ' AddCommand \"SP 1\".  ", true},
    {"MissingComma", "    Foo \"a\" \"b\"",
     "Unable to parse the line:     Foo \"a\" \"b\".  Expected Delimiter", true},
    {"LoneComma", "    Foo ,", "Unable to parse the line:     Foo ,.  Literal Expected", true},
    {"TrailingComma", "    Foo 1,", "Unable to parse the line:     Foo 1,.  Literal Expected",
     true},
    {"LoneEnd", "    End", "Unable to parse the line:     End.  Missing SUB after END.", true},
    {"EndSubWithMore", "End Sub X", "Unable to parse the line: End Sub X.  ", true, "L2 RETURN"},
    {"Declaration", "Sub Foo()", "Unable to parse the line: Sub Foo().  ", true},
    {"Parentheses", "    Foo(1)", "Unable to parse the line:     Foo(1).  Literal Expected", true},
    {"ForWithoutEquals", "    For H 1 To 5",
     "Unable to parse the line:     For H 1 To 5.  Expected '=' after the loop variable (For "
     "Variable = Number To Number [Step Number])",
     true},
    {"ForWithoutVariable", "    For = 1 To 5",
     "Unable to parse the line:     For = 1 To 5.  Loop variable expected after FOR (For "
     "Variable = Number To Number [Step Number])",
     true},
    {"ForWithVariableStart", "    For H = X To 5",
     "Unable to parse the line:     For H = X To 5.  Start value expected (For Variable = "
     "Number To Number [Step Number])",
     true},
    {"ForWithoutTo", "    For H = 1",
     "Unable to parse the line:     For H = 1.  Expected TO after the start value (For "
     "Variable = Number To Number [Step Number])",
     true},
    {"ForWithoutEnd", "    For H = 1 To",
     "Unable to parse the line:     For H = 1 To.  End value expected (For Variable = Number "
     "To Number [Step Number])",
     true},
    {"ForNegativeStep", "    For H = 5 To 1 Step -1",
     "Unable to parse the line:     For H = 5 To 1 Step -1.  Step value expected after STEP (For "
     "Variable = Number To Number [Step Number])",
     true},
    {"ForWithTail", "    For H = 1 To 5 X",
     "Unable to parse the line:     For H = 1 To 5 X.  Expected STEP or the end of the line "
     "after the end value (For Variable = Number To Number [Step Number])",
     true},
    {"ForAlone", "    For",
     "Unable to parse the line:     For.  Loop variable expected after FOR (For Variable = "
     "Number To Number [Step Number])",
     true},
};
// The name generator makes each row's name part of the test name, for example
// Rows/ParseLineRows.For/0.
INSTANTIATE_TEST_SUITE_P(Rows, ParseLineRows, ::testing::ValuesIn(kLineRows),
                         [](const auto &info) { return std::string(info.param.name); });

// Every row in one body, each line after the ones that compile: the fast path and the general
// one compile the same, line numbers and all, and stop at the same line with the same text.
TEST(VBProcedure, RowsInOneBodyCompileTheSameOnBothLoaderPaths)
{
    // Every row that compiles and does not end a body is gathered, in table order, as a shared
    // prefix of good lines.
    std::vector<std::string> lines;
    for (const LineRow &row : kLineRows)
        if (!row.error && !row.endsBody)
            lines.push_back(row.line);
    // Each failing row is placed after all the good lines, so the error arises deep in a body
    // where line numbers are large and earlier lines already hold opcodes.
    for (const LineRow &row : kLineRows) {
        if (!row.error || row.endsBody)
            continue;
        SCOPED_TRACE(row.name);
        std::vector<std::string> body = lines;
        body.push_back(row.line);
        auto fastScan = MakeScan();
        auto generalScan = MakeGeneralScan();
        std::string fastError, generalError;
        const VBProcedure fast = Load(body, *fastScan, fastError);
        const VBProcedure general = Load(body, *generalScan, generalError);
        EXPECT_EQ(fastError, generalError);
        EXPECT_EQ(Disassemble(fast), Disassemble(general));
    }
    auto fastScan = MakeScan();
    auto generalScan = MakeGeneralScan();
    std::string fastError, generalError;
    const VBProcedure fast = Load(lines, *fastScan, fastError);
    const VBProcedure general = Load(lines, *generalScan, generalError);
    EXPECT_EQ(fastError, "");
    EXPECT_EQ(generalError, "");
    EXPECT_EQ(Disassemble(fast), Disassemble(general));
    // The declaration and the appended End Sub add two lines to the body lines.
    EXPECT_EQ(fast.LineCount(), static_cast<int32_t>(lines.size()) + 2);
}

TEST(VBProcedure, EveryCompiledForCallHasFourPushesBeforeIt)
{
    // Whatever a FOR line holds, a compiled FOR call always follows exactly four pushes of the
    // same line.
    const std::vector<std::string> lines = {"For",
                                            "For H",
                                            "For H =",
                                            "For H = 1 To 2 Step",
                                            "For H = 1 To 2 Step 3",
                                            "' For",
                                            "' For H = 1",
                                            "    ' For H = 1 To",
                                            "    ' For H = 1 To 9 Step 2 junk",
                                            "For H = 1 To 2 Step 3 4",
                                            "    ' For K = 2 To 4"};
    // Failed lines leave no opcodes, so the return value is ignored and only FOR calls that
    // actually compiled are checked.
    auto scan = MakeScan();
    for (const auto &line : lines) {
        VBProcedure procedure;
        std::string error;
        procedure.ParseLine(line, *scan, error);
        const auto &ops = procedure.Opcodes();
        for (size_t i = 0; i < ops.size(); ++i) {
            if (ops[i].sName != "FOR")
                continue;
            // The ASSERT stops the loop before i - 4 could underflow the unsigned index.
            ASSERT_GE(i, 4u) << line;
            EXPECT_EQ(ops[i].nCount, 4) << line;
            for (size_t k = i - 4; k < i; ++k)
                EXPECT_EQ(ops[k].nOpcode, VBOp::Push) << line;
        }
    }
}

TEST(VBProcedure, DeclarationSetsNameAndLineOne)
{
    auto scan = MakeScan();
    VBProcedure procedure;
    // Text after the closing parenthesis is ignored, the name is stored in upper case, and the
    // parentheses hold no arguments.
    EXPECT_TRUE(procedure.ParseDeclaration("Sub circle1() ' anything after", *scan));
    EXPECT_EQ(procedure.Name(), "CIRCLE1");
    EXPECT_EQ(procedure.LineCount(), 1);
    EXPECT_EQ(procedure.ArgCount(), 0);
    // The rejected forms: a modifier before Sub, no parentheses, an unclosed parenthesis, a
    // statement word as name, no name, and empty text. A failure sets no name and stores no line.
    for (const char *line : {"Private Sub X()", "Sub X", "Sub X(", "Sub Dim()", "Sub (X)", ""}) {
        VBProcedure other;
        EXPECT_FALSE(other.ParseDeclaration(line, *scan)) << line;
        EXPECT_EQ(other.Name(), "") << line;
        EXPECT_EQ(other.LineCount(), 0) << line;
    }
}

TEST(VBProcedure, ParseBodyNumbersLinesFromTwoAndStopsAtEndSub)
{
    // The text after End Sub belongs to the next procedure, so ParseBody must leave it unread.
    ModuleReader reader(test::CrLf({"    Startup", "", "    Foo 1, 2", "End Sub", "Sub Next()"}));
    auto scan = MakeScan();
    VBProcedure procedure;
    ASSERT_TRUE(procedure.ParseDeclaration("Sub Main()", *scan));
    std::string error;
    ASSERT_TRUE(procedure.ParseBody(reader, *scan, error)) << error;
    EXPECT_EQ(OneLine(procedure),
              "L2 CALL STARTUP/0 | L4 PUSH \"1\" | L4 PUSH \"2\" | L4 CALL FOO/2 | L5 RETURN");
    EXPECT_EQ(procedure.LineCount(), 5);
    EXPECT_EQ(procedure.LineSource(3), "");
    EXPECT_EQ(reader.ReadLine(), "Sub Next()") << "the reader stands after End Sub";
}

TEST(VBProcedure, ParseBodyFailsAndRollsBack)
{
    auto scan = MakeScan();
    {
        ModuleReader reader(test::CrLf({"    Startup", "    Foo ,", "End Sub"}));
        VBProcedure procedure;
        procedure.ParseDeclaration("Sub Main()", *scan);
        std::string error;
        EXPECT_FALSE(procedure.ParseBody(reader, *scan, error));
        EXPECT_EQ(error, "Unable to parse the line:     Foo ,.  Literal Expected");
        EXPECT_EQ(procedure.OpcodeCount(), 0);
    }
    {
        // Input that ends before End Sub is also an error, and that body is undone too.
        ModuleReader reader(test::CrLf({"    Startup", "    Shutdown"}));
        VBProcedure procedure;
        procedure.ParseDeclaration("Sub Main()", *scan);
        std::string error;
        EXPECT_FALSE(procedure.ParseBody(reader, *scan, error));
        EXPECT_EQ(error, "Unexpected end-of-file");
        EXPECT_EQ(procedure.OpcodeCount(), 0);
    }
}

TEST(VBProcedure, OutOfRangeIndexesRaiseSubscriptOutOfRange)
{
    const VBProcedure procedure = Build({"    Startup"});
    EXPECT_EQ(test::ErrorNumberOf([&] { procedure.Opcode(0); }), 9);
    EXPECT_EQ(test::ErrorNumberOf([&] { procedure.Opcode(2); }), 9);
    EXPECT_EQ(test::ErrorNumberOf([&] { procedure.LineSource(0); }), 9);
    EXPECT_EQ(test::ErrorNumberOf([&] { procedure.LineSource(3); }), 9);
    EXPECT_EQ(procedure.Opcode(1).sName, "STARTUP");
}

TEST(VBProcedure, FindFirstOpcode)
{
    // Lines: 1 decl, 2 Startup, 3 blank, 4 Foo 1 (2 opcodes), 5 blank, 6 End Sub.
    const VBProcedure procedure = Build({"    Startup", "", "    Foo 1", "", "End Sub"});
    ASSERT_EQ(procedure.OpcodeCount(), 4);
    // Each pair maps a line to its first opcode index. Lines up to 1 give 1. A line with no
    // opcodes (3 or 5) gives the next line's first opcode, and a line past the end gives
    // OpcodeCount + 1 = 5. An empty procedure gives 0.
    const std::vector<std::pair<int32_t, int32_t>> rows
        = {{-5, 1}, {1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 4}, {6, 4}, {7, 5}, {1000, 5}};
    for (const auto &[line, expected] : rows)
        EXPECT_EQ(procedure.FindFirstOpcode(line), expected) << "line " << line;
    EXPECT_EQ(VBProcedure().FindFirstOpcode(1), 0);
}

TEST(VBProcedure, MergeInsertsBeforeTheLineOfThePosition)
{
    VBProcedure main = Build({"    Startup", "    A", "    B 1", "    Shutdown", "End Sub"});
    // The temporary is built by ParseLine alone, so its lines are numbered from 1.
    auto scan = MakeScan();
    VBProcedure temporary;
    std::string error;
    ASSERT_TRUE(temporary.ParseLine("    X \"x\"", *scan, error));
    ASSERT_TRUE(temporary.ParseLine("    Y", *scan, error));

    // Startup is opcode 1 and A is 2, so B's PUSH is opcode 3.
    const int32_t pos = main.FindFirstOpcode(4); // first opcode of "B 1"
    main.Merge(temporary, pos);
    EXPECT_EQ(main.LineSource(4), "    X \"x\"");
    EXPECT_EQ(main.LineSource(5), "    Y");
    EXPECT_EQ(main.LineSource(6), "    B 1");
    EXPECT_EQ(OneLine(main),
              "L2 CALL STARTUP/0 | L3 CALL A/0 | L4 PUSH \"x\" | L4 CALL X/1 | "
              "L5 CALL Y/0 | L6 PUSH \"1\" | L6 CALL B/1 | L7 CALL SHUTDOWN/0 | "
              "L8 RETURN");
    EXPECT_EQ(main.LineCount(), 8);
    // Three opcodes were inserted (PUSH, CALL X, CALL Y), so B's first opcode moves from 3 to 6.
    EXPECT_EQ(main.FindFirstOpcode(6), pos + 3) << "the old line kept its opcodes";
}

TEST(VBProcedure, MergeAppendsAndClampsThePosition)
{
    auto scan = MakeScan();
    VBProcedure temporary;
    std::string error;
    ASSERT_TRUE(temporary.ParseLine("    Z", *scan, error));

    VBProcedure appended = Build({"    A"});
    appended.Merge(temporary, 99);
    EXPECT_EQ(OneLine(appended), "L2 CALL A/0 | L3 CALL Z/0");
    EXPECT_EQ(appended.LineSource(3), "    Z");

    VBProcedure first = Build({"", "    A"});
    first.Merge(temporary, -3); // before the first opcode, on line 3
    EXPECT_EQ(OneLine(first), "L3 CALL Z/0 | L4 CALL A/0");
    EXPECT_EQ(first.LineSource(2), "");
    EXPECT_EQ(first.LineSource(3), "    Z");

    VBProcedure empty;
    empty.LineAdd("Sub Main()");
    empty.Merge(temporary, 1);
    EXPECT_EQ(OneLine(empty), "L2 CALL Z/0");
}

TEST(VBProcedure, LineRemoveKeepsTheMappingOfLaterLines)
{
    VBProcedure procedure = Build({"    A", "", "    B 1, 2", "    C", "End Sub"});
    std::string source;
    int32_t start = 0, end = 0;

    procedure.LineRemove(3, source, start, end); // the blank line
    EXPECT_EQ(source, "");
    EXPECT_EQ(start, -1);
    EXPECT_EQ(end, -1);
    EXPECT_EQ(
        OneLine(procedure),
        "L2 CALL A/0 | L3 PUSH \"1\" | L3 PUSH \"2\" | L3 CALL B/2 | L4 CALL C/0 | L5 RETURN");

    // B's opcodes are 2 to 4, after A's at 1. They are removed together with the line, and the
    // range is returned.
    procedure.LineRemove(3, source, start, end); // "B 1, 2"
    EXPECT_EQ(source, "    B 1, 2");
    EXPECT_EQ(start, 2);
    EXPECT_EQ(end, 4);
    EXPECT_EQ(OneLine(procedure), "L2 CALL A/0 | L3 CALL C/0 | L4 RETURN");
    EXPECT_EQ(procedure.LineSource(3), "    C");

    source = "unchanged";
    for (int32_t line : {0, -1, 5}) {
        procedure.LineRemove(line, source, start, end);
        EXPECT_EQ(start, -1);
        EXPECT_EQ(source, "unchanged");
    }
    EXPECT_EQ(procedure.LineCount(), 4);
}

TEST(VBProcedure, SaveWritesTwoEmptyLinesAndEveryLineWithCrLf)
{
    const VBProcedure procedure = Build({"    A \"x\"", "", "End Sub"});
    std::string out = "head\r\n";
    // Save appends to out, writing two empty CRLF lines before the declaration and then every
    // stored line, blank ones included, each ending in CRLF.
    procedure.Save(out);
    EXPECT_EQ(out, "head\r\n\r\n\r\nSub T()\r\n    A \"x\"\r\n\r\nEnd Sub\r\n");
}

TEST(VBProcedure, PrintListingIndentsEveryLine)
{
    const VBProcedure procedure = Build({"    A", "End Sub"});
    RecordingPrinter printer;
    // Every line gets a four-space margin, so body lines keep their own indent on top of it.
    procedure.PrintListing(printer);
    EXPECT_EQ(printer.lines,
              (std::vector<std::string> {"    Sub T()", "        A", "    End Sub"}));
}

TEST(VBProcedure, LineAddAppendsWithoutCompiling)
{
    VBProcedure procedure;
    // LineAdd needs no scanner and never compiles; the Merge test uses it to build a procedure
    // that has a declaration and no opcodes.
    procedure.LineAdd("Sub CIRCLE1()");
    procedure.LineAdd("    not compiled ,,,");
    EXPECT_EQ(procedure.LineCount(), 2);
    EXPECT_EQ(procedure.OpcodeCount(), 0);
}

} // namespace
} // namespace korvel
