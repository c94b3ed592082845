// Runs the built korvel tool: korvel run and korvel check.
#include "machine/VirtualMachine.h"
#include "services/RegEntry.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using korvel::test::ProgramResult;
using korvel::test::RunKorvel;

namespace {

// A program folder in the source tree that the tests treat as well formed: check gives exit 0 and
// no text with or without --werror, and a full run prints more than 20 command lines.
const std::string kSample = KORVEL_SOURCE_DIR "/resources/samples/bracket";

// Runs korvel; returns its peak resident memory in kB (-1 when it could not be run or failed).
long PeakMemoryOfKorvel(const std::vector<std::string> &args)
{
    std::string asan;
    // Any options already set for the test process are kept and joined by a colon, with the
    // quarantine setting added after them.
    if (const char *options = std::getenv("ASAN_OPTIONS"))
        asan = std::string(options) + ":";
    asan += "quarantine_size_mb=1"; // freed memory would count as resident otherwise
    const ProgramResult result = RunKorvel(args, {}, {{"ASAN_OPTIONS", asan}});
    // -1 on any failure lets the callers' ASSERT_GT(..., 0) stop the test instead of comparing a
    // peak taken from a failed run.
    return result.exitCode == 0 ? result.peakMemoryKb : -1;
}

// Every line ends in "\r\n", the last one included; an empty list gives an empty string.
std::string CrLf(const std::vector<std::string> &lines)
{
    std::string text;
    for (const auto &line : lines)
        text += line + "\r\n";
    return text;
}

// Each test gets its own TempRegistry and TempDir, kept for the test's whole life; Program writes
// its files into that one folder.
class KorvelRun : public ::testing::Test
{
protected:
    // A program whose Main has the given body lines; returns its folder.
    std::string Program(const std::vector<std::string> &body, const std::string &support = {})
    {
        std::vector<std::string> main {
            "Attribute VB_Name = \"modMain\"", "Option Explicit", "", "", "", "Sub Main()"};
        // The four-space indent is echoed back in the trace and in parse error messages.
        for (const auto &line : body)
            main.push_back("    " + line);
        main.push_back("End Sub");
        // Each call rewrites all three files in the same folder, so a second Program call in one
        // test replaces the program the first call wrote.
        m_dir.Write("ModMain.bas", CrLf(main));
        m_dir.Write("ModSupport.bas",
                    CrLf({"Attribute VB_Name = \"modSupport\"", "Option Explicit", ""}) + support);
        m_dir.Write("partinfo.ini", CrLf({"[Part]", "Name=Test", "Language=VisualBasic"}));
        return m_dir.Path();
    }

    korvel::test::TempRegistry m_registry;
    korvel::test::TempDir m_dir;
};

// Each printed line is the batch number, a tab and one command. The semicolon splits the added
// text into two commands, and the backslash and the real tab inside it come out as "\\" and "\t",
// so each command stays on one line.
TEST_F(KorvelRun, PrintsEveryCommandWithItsBatchNumber)
{
    const ProgramResult result
        = RunKorvel({"run", Program({"AddCommand \"SD 1;PM @a\\b\tc@\"", "Metric"})});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "1\tSD 1\n1\tPM @a\\\\b\\tc@\n1\tME\n");
    EXPECT_EQ(result.err, "");
}

TEST_F(KorvelRun, AcceptsTheInformationFileOrItsFolder)
{
    const std::string folder = Program({"Inch"});
    // The same one-line output comes back whether the path names partinfo.ini or the folder
    // holding it.
    EXPECT_EQ(RunKorvel({"run", folder + "/partinfo.ini"}).out, "1\tIN\n");
    EXPECT_EQ(RunKorvel({"run", folder}).out, "1\tIN\n");
}

TEST_F(KorvelRun, ControllerInitIsExecutedButNotPrinted)
{
    const std::string folder = Program({"Park \"\""});
    const ProgramResult result
        = RunKorvel({"run", "--controller-init", "IN;TU 0.02,0.03,0.5", folder});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // IN, the first command of the init string, is never printed, yet the last command of batch 2
    // carries the TU values the init string gave.
    EXPECT_EQ(result.out, "1\tTU\n2\tTU 0.04,0.04,0.04\n2\tPK \n2\tWM XI0\n2\tTU 0.02,0.03,0.5\n");
}

TEST_F(KorvelRun, QuietCountsCommandsAndBatches)
{
    const ProgramResult result = RunKorvel({"run", "--quiet", kSample});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const ProgramResult full = RunKorvel({"run", kSample});
    // Expected counts come from a full run of the same program. Each line's batch is the text
    // before its tab, and a new batch is counted whenever it differs from the previous line's;
    // batches 1, 1, 2, 3, 3 give 5 commands in 3 batches.
    size_t lines = 0, batches = 0;
    std::string lastBatch;
    for (size_t at = 0; at < full.out.size();) {
        const size_t end = full.out.find('\n', at);
        const std::string line = full.out.substr(at, end - at);
        const std::string batch = line.substr(0, line.find('\t'));
        ++lines;
        if (batch != lastBatch)
            ++batches;
        lastBatch = batch;
        at = end + 1;
    }
    // Keeps the comparison from passing trivially on an empty or tiny run.
    EXPECT_GT(lines, 20u);
    EXPECT_EQ(result.out,
              std::to_string(lines) + " commands in " + std::to_string(batches) + " batches\n");
}

TEST_F(KorvelRun, RepeatSkipsTheRepeatBlock)
{
    const std::string folder
        = Program({"BeginBlock \"REPEAT\"", "Move \"1,2,3\"", "EndBlock", "Speed 5"});
    // Without --repeat, the block's AM is batch 1; with --repeat, an S1 batch comes first and
    // every later batch number moves up by one.
    EXPECT_EQ(RunKorvel({"run", folder}).out, "1\tAM 1,2,3\n2\tS0\n3\tSD 5\n");
    EXPECT_EQ(RunKorvel({"run", "--repeat", folder}).out, "1\tS1\n2\tAM 1,2,3\n3\tS0\n4\tSD 5\n");
}

TEST_F(KorvelRun, TraceShowsEachExecutedLineOnStandardError)
{
    const std::string folder = Program({"For I = 1 To 2", "Foo", "Next I"},
                                       CrLf({"", "", "Sub Foo()", "    Inch", "End Sub"}));
    // The trace numbers lines from the procedure's Sub line as 1 and goes to stderr only, while
    // stdout is unchanged. "End Sub" is traced on every exit, and the For line appears once while
    // Foo and Next repeat.
    const ProgramResult result = RunKorvel({"run", "--trace", folder});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "1\tIN\n2\tIN\n");
    EXPECT_EQ(result.err,
              "MAIN:2:    For I = 1 To 2\n"
              "MAIN:3:    Foo\n"
              "FOO:2:    Inch\n"
              "FOO:3:End Sub\n"
              "MAIN:4:    Next I\n"
              "MAIN:3:    Foo\n"
              "FOO:2:    Inch\n"
              "FOO:3:End Sub\n"
              "MAIN:4:    Next I\n"
              "MAIN:5:End Sub\n");
}

TEST_F(KorvelRun, RunTimeErrorExitsWithTwo)
{
    const std::string folder = Program({"Speed 1", "Move 1, 2", "Speed 2"});
    const ProgramResult result = RunKorvel({"run", folder});
    EXPECT_EQ(result.exitCode, 2);
    // Commands sent before the error are printed and nothing after it runs, so "SD 2" never
    // appears.
    EXPECT_EQ(result.out, "1\tSD 1\n");
    EXPECT_EQ(result.err,
              "error 5000 (VBMachine.Execute): Invalid argument count for 'MOVE'.\n" + folder
                  + "/ModMain.bas:8: in MAIN: Move 1, 2 (failing name: MOVE)\n");
}

// Unlike the trace, the error location counts lines in the file, and the quoted statement has its
// indent removed.
TEST_F(KorvelRun, RunTimeErrorSaysWhereItHappened)
{
    // ModSupport.bas: 1 Attribute, 2 Option, 3 blank, 4 blank, 5 blank, 6 Sub Outer(), 7 Inch,
    // 8 Nowhere "a", 2.
    const std::string folder = Program(
        {"Outer"}, CrLf({"", "", "Sub Outer()", "    Inch", "    Nowhere \"a\", 2", "End Sub"}));
    const ProgramResult result = RunKorvel({"run", folder});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.err,
              "error 5 (VBLibrary.Item): Invalid procedure call or argument\n" + folder
                  + "/ModSupport.bas:8: in OUTER: Nowhere \"a\", 2 (failing name: "
                    "NOWHERE)\n");
}

// What the controller cannot do ends the run like a run-time error of the program: a feature
// with too few touches, and a touch where nothing stands (beside the block, in the air).
TEST_F(KorvelRun, ControllerErrorEndsTheRunWithTwo)
{
    // Each case pairs a statement with the start that stderr must have.
    const struct
    {
        std::string statement;
        std::string error;
    } cases[] = {
        {"AddCommand \"MF CIR1,4,305,275,-405,0,0,1,12\"", "error 1005 ("},
        {"AddCommand \"VT 100,100,-300,0,0,1\"", "error 1013 ("},
    };
    for (const auto &c : cases) {
        const std::string folder = Program({"Speed 1", c.statement, "SendCommands", "Speed 2"});
        const ProgramResult result = RunKorvel({"run", "--no-results", folder});
        EXPECT_EQ(result.exitCode, 2) << c.statement;
        // rfind with position 0 only matches at the very start, so this checks that stderr begins
        // with the error prefix.
        EXPECT_EQ(result.err.rfind(c.error, 0), 0u) << result.err;
        EXPECT_NE(result.err.find(folder + "/ModMain.bas:9: in MAIN: SendCommands"),
                  std::string::npos)
            << result.err;
        // The run ends at SendCommands, so the Speed 2 after it is never sent.
        EXPECT_EQ(result.out.find("SD 2"), std::string::npos) << result.out;
    }
}

TEST_F(KorvelRun, RunAwayRecursionEndsWithOutOfStackSpace)
{
    {
        korvel::RegEntry settings;
        settings.CreateKey("Korvel\\Settings");
        // The korvel process reads this limit: levels up to 100 are allowed, and the 101st raises
        // error 28.
        settings.SetString("CallDepthLimit", "100");
    }
    const std::string folder
        = Program({"Recur"}, CrLf({"", "", "Sub Recur()", "    Recur", "End Sub"}));
    const ProgramResult result = RunKorvel({"run", folder});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.err,
              "error 28 (VBMachine.ProcessCall): Out of stack space: RECUR called 101 levels "
              "deep (at most 100)\n"
                  + folder + "/ModSupport.bas:7: in RECUR: Recur (failing name: RECUR)\n");
}

// However long a run is, korvel keeps nothing of what it sent: printing or quiet, the peak
// memory of a run of 300,000 commands is that of a run of 3,000.
TEST_F(KorvelRun, MemoryStaysFlatOverALongRun)
{
    // The two nested loops send outer × 1000 Speed commands: 3 gives 3,000 and 300 gives 300,000.
    // Both runs share the folder, and each run finishes before the next Program call rewrites it.
    const auto folderFor = [this](int outer) {
        return Program({"For I = 1 To " + std::to_string(outer), "For J = 1 To 1000", "Speed 1",
                        "Next J", "Next I"});
    };
    for (const char *mode : {"--quiet", "--repeat"}) {
        SCOPED_TRACE(mode);
        const long shortRun = PeakMemoryOfKorvel({"run", mode, folderFor(3)});
        const long longRun = PeakMemoryOfKorvel({"run", mode, folderFor(300)});
        ASSERT_GT(shortRun, 0);
        ASSERT_GT(longRun, 0);
        // 300,000 commands kept at about 50 bytes each would be 15 MB more.
        EXPECT_LT(longRun - shortRun, 4 * 1024) << shortRun << " kB, then " << longRun << " kB";
    }
}

TEST_F(KorvelRun, LoadErrorExitsWithOne)
{
    // Two strings with no delimiter between them make the line fail to parse.
    const std::string folder = Program({"Speed \"1\" \"2\""});
    for (const char *command : {"run", "check"}) {
        // run and check must fail the same way at load, with exit 1, no stdout, and the file path
        // on its own line ahead of the message.
        const ProgramResult result = RunKorvel({command, folder});
        EXPECT_EQ(result.exitCode, 1) << command;
        EXPECT_EQ(result.out, "") << command;
        EXPECT_EQ(result.err,
                  folder
                      + "/ModMain.bas\nError in 'MAIN'.  Unable to parse the line: "
                        "    Speed \"1\" \"2\".  Expected Delimiter\n")
            << command;
    }
}

TEST_F(KorvelRun, MissingProgram)
{
    const ProgramResult result = RunKorvel({"run", m_dir.File("nothing")});
    EXPECT_EQ(result.exitCode, 1);
    // Only the exit status and the path's mention in stderr are checked, not the wording.
    EXPECT_NE(result.err.find("nothing"), std::string::npos) << result.err;
}

TEST_F(KorvelRun, CheckLoadsWithoutRunning)
{
    const std::string folder = Program({"Speed 1"});
    ProgramResult result = RunKorvel({"check", folder});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // A clean check prints nothing and exits 0.
    EXPECT_EQ(result.out, "");
    result = RunKorvel({"check", "--disassemble", folder});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // --disassemble writes a listing to stdout; only two of its entries are looked for.
    EXPECT_NE(result.out.find("SUB MAIN"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("CALL SPEED/1"), std::string::npos) << result.out;
    EXPECT_EQ(RunKorvel({"check", kSample}).exitCode, 0);
}

TEST_F(KorvelRun, CheckWarnsWithoutChangingTheExitStatus)
{
    // ModMain.bas: line 6 "Sub Main()", the body from line 7.
    const std::string folder
        = Program({"For I = 1 To 40000", "Next I", "Speed 1, 2", "Nowhere", "BeginBlock \"R\""});
    const std::string main = folder + "/ModMain.bas";
    const std::string expected = main
        + ":7: warning: loop end value 40000 is outside -32768 to 32767: the loop is not set up "
          "and its body runs once\n"
        + main
        + ":9: warning: SPEED takes 1 argument, not 2 (error 5000 \"Invalid argument count\" "
          "when it runs)\n"
        + main
        + ":10: warning: call of NOWHERE: no such procedure (error 5 \"Invalid procedure call "
          "or argument\" when it runs)\n"
        + main + ":11: warning: block R is not closed by an EndBlock\n";
    ProgramResult result = RunKorvel({"check", folder});
    // Warnings go to stderr but leave the exit status at 0.
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, expected);

    result = RunKorvel({"check", "--werror", folder});
    EXPECT_EQ(result.exitCode, 1);
    std::string asErrors = expected;
    // ": warning: " is 11 characters. The shorter ": error: " does not contain it, so searching on
    // from the same place finds only the next warning.
    for (size_t at = 0; (at = asErrors.find(": warning: ", at)) != std::string::npos;)
        asErrors.replace(at, 11, ": error: ");
    EXPECT_EQ(result.err, asErrors);

    // A clean program gives nothing, --werror or not.
    for (const std::vector<std::string> &args :
         {std::vector<std::string> {"check", kSample},
          std::vector<std::string> {"check", "--werror", kSample}}) {
        result = RunKorvel(args);
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.err, "");
    }
}

// A bore of the virtual part measured in a run: the points file has its eight touches, which
// lie one tip radius inside the bore's actual wall; the report has the bore; korvel fit on the
// points gives the diameter the report gives.
TEST_F(KorvelRun, PointsAndReportOfAMeasuredBore)
{
    std::vector<std::string> body;
    // Eight touches 45 degrees apart on a circle of radius 6 around (305, 275) at z = -403. Each
    // direction is the negated cosine and sine, so it points back toward the centre. For i = 0:
    // "VT 311.0000,275.0000,-403,-1.0000,-0.0000,0".
    for (int i = 0; i < 8; ++i) {
        const double angle = i * 3.14159265358979323846 / 4;
        char command[160];
        std::snprintf(command, sizeof command, "AddCommand \"VT %.4f,%.4f,-403,%.4f,%.4f,0\"",
                      305 + 6 * std::cos(angle), 275 + 6 * std::sin(angle), -std::cos(angle),
                      -std::sin(angle));
        body.push_back(command);
    }
    body.push_back("AddCommand \"MF CIRCLE1,5,305,275,-403,0,0,1,12\"");
    body.push_back("SendCommands");
    const std::string points = m_dir.File("points.csv");
    const std::string report = m_dir.File("report.txt");
    const ProgramResult result
        = RunKorvel({"run", "--quiet", "--points", points, "--report", report, Program(body)});
    ASSERT_EQ(result.exitCode, 0) << result.err;

    const korvel::machine::VirtualPart part;
    // The bore's true centre, radius and form come from the same VirtualPart, so the checks below
    // measure against what the simulated machine touched.
    const korvel::machine::VirtualSurface &bore = *part.Find("HOLE1");
    std::ifstream in(points);
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(line, "feature,x,y,z,i,j,k");
    std::string centres; // x,y,z,i,j,k lines for korvel fit
    int count = 0;
    while (std::getline(in, line)) {
        ++count;
        // Every point row begins with the feature label; substr(8) drops "CIRCLE1," (8 characters)
        // and keeps x,y,z,i,j,k for korvel fit.
        ASSERT_EQ(line.rfind("CIRCLE1,", 0), 0u) << line;
        centres += line.substr(8) + "\n";
        double x = 0, y = 0, z = 0;
        ASSERT_EQ(std::sscanf(line.c_str() + 8, "%lf,%lf,%lf", &x, &y, &z), 3) << line;
        // the probe centre stands one (uncalibrated: nominal) tip radius inside the wall,
        // give or take the ovality and the noise
        const double fromAxis = std::hypot(x - bore.point.x, y - bore.point.y);
        // The tolerance is the bore's form plus 0.002.
        EXPECT_NEAR(fromAxis, bore.radius - korvel::machine::VirtualMachine::ActualTipRadius("0"),
                    bore.form + 0.002);
        EXPECT_EQ(z, -403);
    }
    EXPECT_EQ(count, 8);

    std::ifstream reportIn(report);
    const std::string text((std::istreambuf_iterator<char>(reportIn)),
                           std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("CIRCLE1"), std::string::npos) << text;
    EXPECT_NE(text.find("ROUND"), std::string::npos) << text;
    // the report's diameter line: "  D  12.0000  <measured> ..."
    const size_t d = text.find("\n  D ");
    ASSERT_NE(d, std::string::npos) << text;
    double nominal = 0, measured = 0;
    // d + 4 lands on the space after "D"; sscanf skips it and reads the nominal and then the
    // measured diameter.
    ASSERT_EQ(std::sscanf(text.c_str() + d + 4, "%lf %lf", &nominal, &measured), 2);
    // The reported diameter must be within 0.003 of twice the bore's true radius.
    EXPECT_NEAR(measured, 2 * bore.radius, 0.003);

    m_dir.Write("centres.csv", centres);
    // fit gets the probe centres with --tip-radius 1 in the xy plane. Its diameter must agree with
    // the report to 0.00005, so fit and the run must handle the tip radius the same way.
    const ProgramResult fit = RunKorvel({"fit", "circle", m_dir.File("centres.csv"), "--json",
                                         "--tip-radius", "1", "--plane", "xy"});
    ASSERT_EQ(fit.exitCode, 0) << fit.err;
    const size_t at = fit.out.find("\"diameter\":");
    ASSERT_NE(at, std::string::npos) << fit.out;
    // at + 11 skips the 11 characters of "diameter": and stod reads the number that follows.
    EXPECT_NEAR(std::stod(fit.out.substr(at + 11)), measured, 0.00005) << fit.out;
}

TEST_F(KorvelRun, HelpAndUsage)
{
    for (const char *command : {"run", "check"}) {
        const ProgramResult help = RunKorvel({command, "--help"});
        EXPECT_EQ(help.exitCode, 0);
        EXPECT_NE(help.out.find(std::string("usage: korvel ") + command), std::string::npos);
        // For each command, a missing program, an unknown option and a second program are all
        // usage errors with exit 2.
        EXPECT_EQ(RunKorvel({command}).exitCode, 2);
        EXPECT_EQ(RunKorvel({command, "--bogus", kSample}).exitCode, 2);
        EXPECT_EQ(RunKorvel({command, kSample, kSample}).exitCode, 2);
    }
    // --controller-init with no value after it is also a usage error.
    EXPECT_EQ(RunKorvel({"run", kSample, "--controller-init"}).exitCode, 2);
    // The top-level help must list both subcommands.
    const ProgramResult overview = RunKorvel({"--help"});
    EXPECT_NE(overview.out.find("run "), std::string::npos);
    EXPECT_NE(overview.out.find("check "), std::string::npos);
}

} // namespace
