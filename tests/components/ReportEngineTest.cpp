// The report engine: report output for runs in each report status, continuous printing, and
// the report, log and CSV files it writes.
#include "automation/ComponentRegistry.h"
#include "components/ReportFiles.h"
#include "components/ReportResultLine.h"
#include "components/TqbReportEngine.h"
#include "services/AtomicFile.h"
#include "services/StringRes.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>

namespace korvel {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

// A fixed clock for the engine, so that the date and time in report lines and file names are the
// same on every run. tm_mon counts from 0 and tm_year from 1900.
std::tm FixedStart()
{
    std::tm time {};
    time.tm_year = 2026 - 1900;
    time.tm_mon = 11;
    time.tm_mday = 13;
    time.tm_hour = 8;
    time.tm_min = 5;
    time.tm_sec = 9;
    return time;
}

// Sorted file names only, so that comparisons with expected lists don't depend on directory order.
// A missing folder gives an empty list because errors are ignored.
std::vector<std::string> FilesIn(const std::string &folder)
{
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto &entry : fs::directory_iterator(folder, ignored))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string Contents(const std::string &path)
{
    std::string text;
    EXPECT_TRUE(ReadWholeFile(path, text)) << path;
    return text;
}

// Every texted output line that holds the text.
std::vector<std::string> Holding(const std::vector<std::string> &lines, const std::string &text)
{
    std::vector<std::string> found;
    for (const auto &line : lines)
        if (line.find(text) != std::string::npos)
            found.push_back(line);
    return found;
}

class ReportEngineTest : public testing::Test
{
protected:
    // Initialize is expected to report -1. FindResLibrary(105000) must find the English text
    // library. "!V GT" points the chart folder at temp, which the graphics test checks.
    void SetUp() override
    {
        SetProgramFolder(std::string(KORVEL_SOURCE_DIR) + "/resources/strings");
        ApplyStartupLanguage(1033);
        engine.SetClock(FixedStart);
        int32_t handle = 0, process = 0;
        EXPECT_EQ(engine.Initialize(handle, process).ToLong(), -1);
        int32_t library = FindResLibrary(105000);
        ASSERT_NE(library, 0);
        engine.SetLanguageResource(library);
        engine.PostTQB("!V GT " + temp.Path() + "/");
    }
    void TearDown() override
    {
        CloseResStrings();
        SetProgramFolder("");
    }

    // Posts the start of a run with the given extra header lines.
    void Start(const std::vector<std::string> &extra = {})
    {
        // "!I" is echoed first. The !V lines set the Machine, Serial number, Program and Operator
        // header fields. The extra lines go in before "!S", so settings such as RS apply to the
        // run it starts.
        for (const std::string &line :
             {std::string("!I"), std::string("!V MN Cell 3"), std::string("!V PI SN-0042"),
              std::string("!V PG Bracket"), std::string("!V UN Miller")})
            engine.PostTQB(line);
        for (const auto &line : extra)
            engine.PostTQB(line);
        engine.PostTQB("!S");
    }
    // Feature A in tolerance; feature B with X out of tolerance and Y in tolerance.
    void Results()
    {
        // R lines read feature|characteristic|nominal|measured|lower|upper. X exceeds its upper
        // limit, 10.050, by 0.030. F lines give a type code: 4 is shown as Circle and 1 as Point.
        for (const char *line :
             {"F|A|4", "R|A|D|20.000|20.010|-0.050|0.050", "F|B|1",
              "R|B|X|10.000|10.080|-0.050|0.050", "R|B|Y|5.000|4.990|-0.050|0.050"})
            engine.PostTQB(line);
    }
    // TimeSlice processes the posted lines. Output is then read until ReportMessage returns an
    // empty string, which marks the end of the queue.
    std::vector<std::string> Drain()
    {
        engine.TimeSlice();
        std::vector<std::string> lines;
        for (std::string line = engine.ReportMessage(); !line.empty();
             line = engine.ReportMessage())
            lines.push_back(line);
        return lines;
    }
    // Reads log events without a time slice of its own, so it is only called after Drain.
    std::vector<std::string> DrainLog()
    {
        std::vector<std::string> lines;
        for (std::string line = engine.LogEvent(); !line.empty(); line = engine.LogEvent())
            lines.push_back(line);
        return lines;
    }
    std::vector<std::string> DrainErrors()
    {
        std::vector<std::string> lines;
        for (std::string line = engine.ErrorMessage(); !line.empty(); line = engine.ErrorMessage())
            lines.push_back(line);
        return lines;
    }

    test::TempRegistry registry;
    test::TempDir temp;
    // temp receives the charts, while files holds the report, log and CSV folders. Checks on files
    // therefore never see charts.
    test::TempDir files;
    TqbReportEngine engine;
};

TEST_F(ReportEngineTest, NormalReportShowsHeaderEveryResultAndVerdict)
{
    Start();
    Results();
    engine.PostTQB("!T");
    const auto out = Drain();

    ASSERT_GE(out.size(), 10u);
    EXPECT_EQ(out.front(), "!I");
    EXPECT_EQ(out.back(), "!T");
    // Print mode 0 emits no "!C" line anywhere.
    EXPECT_EQ(std::count(out.begin(), out.end(), "!C"), 0) << "print mode 0 prints nothing";
    EXPECT_THAT(out, testing::Contains("~I  Inspection report"));
    EXPECT_THAT(out, testing::Contains("~I  Program:        Bracket"));
    EXPECT_THAT(out, testing::Contains("~I  Serial number:  SN-0042"));
    EXPECT_THAT(out, testing::Contains("~I  Operator:       Miller"));
    EXPECT_THAT(out, testing::Contains("~I  Machine:        Cell 3"));
    EXPECT_THAT(out, testing::Contains("~I  Date:           2026-12-13"));
    EXPECT_THAT(out, testing::Contains("~I  Time:           08:05:09"));
    EXPECT_THAT(out, testing::Contains("~IFeature: A   (Circle)"));
    EXPECT_THAT(out, testing::Contains("~IFeature: B   (Point)"));

    // One line per characteristic: nominal, measured, deviation, tolerances, and what exceeds.
    EXPECT_THAT(out,
                testing::Contains("~I  D                 20.000    20.010     0.010    -0.050"
                                  "     0.050"));
    // An out-of-tolerance line starts with "~I/H" and gains an exceed column: 10.080 − 10.050 =
    // +0.030.
    EXPECT_THAT(out,
                testing::Contains("~I/H  X                 10.000    10.080     0.080    "
                                  "-0.050     0.050  +0.030"));
    EXPECT_THAT(out,
                testing::Contains("~I  Y                  5.000     4.990    -0.010    -0.050"
                                  "     0.050"));
    EXPECT_THAT(out, testing::Contains("~I  Characteristics: 3    out of tolerance: 1"));
    EXPECT_THAT(out, testing::Contains("~I/H  Result: PART OUT OF TOLERANCE"));
    // Each line's text width, less 2, may exceed kReportWidth by at most 2.
    for (const auto &line : out)
        EXPECT_LE(ReportFormatter::TextWidth(line) - 2, ReportFormatter::kReportWidth + 2) << line;
    EXPECT_TRUE(DrainErrors().empty());
    EXPECT_TRUE(DrainLog().empty()) << "no log without a log status";
}

struct ReportStatusRow
{
    const char *name;
    // Value sent as "!V RS" before "!S".
    int status;
    std::vector<std::string> shown; // characteristic names shown, in order
    std::vector<std::string> features; // feature lines shown
    const char *notice; // "" for none
};

class ReportStatusTest : public ReportEngineTest,
                         public testing::WithParamInterface<ReportStatusRow>
{
};

TEST_P(ReportStatusTest, ShowsWhatTheStatusAsksFor)
{
    const ReportStatusRow &row = GetParam();
    Start({"!V RS " + std::to_string(row.status)});
    Results();
    engine.PostTQB("T|Operator note");
    engine.PostTQB("!T");
    const auto out = Drain();

    // Collects D, X and Y in output order from lines starting "~I  name " or "~I/H  name ", so
    // plain and flagged lines both count.
    std::vector<std::string> shown;
    for (const auto &line : out)
        for (const char *name : {"D", "X", "Y"})
            if (line.rfind("~I  " + std::string(name) + " ", 0) == 0
                || line.rfind("~I/H  " + std::string(name) + " ", 0) == 0)
                shown.push_back(name);
    EXPECT_EQ(shown, row.shown);
    std::vector<std::string> features;
    for (const auto &line : Holding(out, "Feature: "))
        features.push_back(line.substr(std::string("~IFeature: ").size(), 1));
    EXPECT_EQ(features, row.features);
    // The notice must appear exactly once; without one, no "Exception report" text may appear at
    // all.
    if (*row.notice)
        EXPECT_EQ(Holding(out, row.notice).size(), 1u);
    else
        EXPECT_TRUE(Holding(out, "Exception report").empty());
    // Header, notes, counts and verdict are shown in every status.
    EXPECT_EQ(Holding(out, "Program:        Bracket").size(), 1u);
    EXPECT_THAT(out, testing::Contains("~IOperator note"));
    EXPECT_THAT(out, testing::Contains("~I  Characteristics: 3    out of tolerance: 1"));
    EXPECT_THAT(out, testing::Contains("~I/H  Result: PART OUT OF TOLERANCE"));
    EXPECT_EQ(out.back(), "!T");
}

// Status 1 shows everything. Status 2 shows only the characteristics out of tolerance (X). Status
// 3 shows every characteristic of a feature with one out (X and Y of B). The unknown status 7
// gives the normal report.
INSTANTIATE_TEST_SUITE_P(
    Statuses, ReportStatusTest,
    testing::Values(
        ReportStatusRow {"Normal", 1, {"D", "X", "Y"}, {"A", "B"}, ""},
        ReportStatusRow {"ExceptionByPart", 2, {"X"}, {"B"}, "only characteristics out"},
        ReportStatusRow {"ExceptionByFeature", 3, {"X", "Y"}, {"B"}, "only features out"},
        ReportStatusRow {"UnknownIsNormal", 7, {"D", "X", "Y"}, {"A", "B"}, ""}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ReportEngineTest, ReportByFeatureKeepsTheOrderOfNotesAndBlocks)
{
    Start({"!V RS 3"});
    Results();
    engine.PostTQB("T|after B");
    // Feature C has no F line: its R line alone starts the block. Z measures 1.5 against 1.0 ±
    // 0.1, the second result out of tolerance, which gives the counts 4 and 2.
    engine.PostTQB("R|C|Z|1.0|1.5|-0.1|0.1");
    engine.PostTQB("!T");
    const auto out = Drain();
    const auto at = [&](const std::string &text) {
        return std::find_if(out.begin(), out.end(),
                            [&](const std::string &l) { return l.find(text) != std::string::npos; })
            - out.begin();
    };
    EXPECT_LT(at("Feature: B"), at("after B"));
    EXPECT_LT(at("after B"), at("Feature: C"));
    EXPECT_LT(at("Feature: C"), at("Characteristics:"));
    EXPECT_THAT(out, testing::Contains("~I  Characteristics: 4    out of tolerance: 2"));
}

TEST_F(ReportEngineTest, PartInToleranceAndRunsWithoutTolerances)
{
    Start();
    engine.PostTQB("R|A|D|20.000|20.050|-0.050|0.050"); // on the limit: in tolerance
    engine.PostTQB("!T");
    auto out = Drain();
    EXPECT_THAT(out, testing::Contains("~I  Result: Part in tolerance"));
    // When everything passes, no line carries the "~I/H" flag.
    EXPECT_TRUE(Holding(out, "~I/H").empty());

    // A second Start after "!T" begins a fresh run in the same engine.
    Start();
    // Empty tolerance fields leave the characteristic untoleranced, which gives the "No toleranced
    // characteristics" verdict.
    engine.PostTQB("R|A|X|10.000|10.300||");
    engine.PostTQB("!T");
    out = Drain();
    EXPECT_THAT(out, testing::Contains("~I  Result: No toleranced characteristics"));
}

TEST_F(ReportEngineTest, AbortEndsTheReportAsAborted)
{
    Start();
    engine.PostTQB("R|A|D|20.000|20.010|-0.050|0.050");
    // "!A" ends the run as aborted, and the output still closes with "!T".
    engine.PostTQB("!A");
    const auto out = Drain();
    EXPECT_THAT(out, testing::Contains("~I/H  Result: PROGRAM ABORTED"));
    EXPECT_EQ(out.back(), "!T");
}

TEST_F(ReportEngineTest, PrintModeOneAsksForContinuousPrintingBeforeTheFirstText)
{
    // "GM 1" selects print mode 1: "!C" follows "!I" directly and appears only once.
    Start({"!V GM 1"});
    Results();
    engine.PostTQB("!T");
    const auto out = Drain();
    ASSERT_GE(out.size(), 3u);
    EXPECT_EQ(out[0], "!I");
    EXPECT_EQ(out[1], "!C");
    EXPECT_EQ(std::count(out.begin(), out.end(), "!C"), 1);
    EXPECT_EQ(out.back(), "!T") << "the end prints the last page and stops continuous printing";

    // The next run with print mode 0 asks for no printing: the settings do not carry over.
    Start();
    engine.PostTQB("!T");
    const auto next = Drain();
    EXPECT_EQ(std::count(next.begin(), next.end(), "!C"), 0);
}

TEST_F(ReportEngineTest, ResultsOutsideARunAreShownWithoutFiles)
{
    // Without "!S" there is no run. Results and texts still reach the view, but no file is
    // written, even with a report folder set.
    engine.PostTQB("!V RF " + files.Path());
    engine.PostTQB("R|P1|X|1.000|1.200|-0.1|0.1");
    // A text starting with "/H" gets a blank after "~I", so it cannot turn into a flagged line.
    engine.PostTQB("T|/Hello");
    const auto out = Drain();
    EXPECT_THAT(out, testing::Contains("~IFeature: P1"));
    EXPECT_EQ(Holding(out, "~I/H  X").size(), 1u);
    EXPECT_THAT(out, testing::Contains("~I /Hello")) << "a text never turns itself red";
    EXPECT_TRUE(FilesIn(files.Path()).empty());
}

TEST_F(ReportEngineTest, TemperatureTextsAndMultiLineTextsBecomeLines)
{
    Start();
    // Temperature texts become ordinary "~I" lines. A CRLF inside a T text splits it into two
    // lines.
    engine.PostTempComp("Temperature 20.4 C");
    engine.PostTQB("T|first\r\nsecond");
    const auto out = Drain();
    EXPECT_THAT(out, testing::Contains("~ITemperature 20.4 C"));
    EXPECT_THAT(out, testing::Contains("~Ifirst"));
    EXPECT_THAT(out, testing::Contains("~Isecond"));
}

TEST_F(ReportEngineTest, ReportFileIsWrittenIntoTheReportFolder)
{
    const std::string folder = files.File("reports");
    // The header shows "../../Bracket/1" verbatim. The file name uses a cleaned form: leading
    // parent steps are dropped and the separator becomes "_", giving Bracket_1 followed by the
    // run's date and time.
    Start({"!V RF " + folder, "!V PG ../../Bracket/1"});
    Results();
    engine.PostTQB("!T");
    const auto out = Drain();

    ASSERT_EQ(FilesIn(folder), std::vector<std::string> {"Bracket_1_20261213_080509.txt"});
    const std::string path = folder + "/Bracket_1_20261213_080509.txt";
    const std::string text = Contents(path);
    EXPECT_THAT(text, HasSubstr("  Program:        ../../Bracket/1\r\n"));
    EXPECT_THAT(text, HasSubstr("  X                 10.000    10.080     0.080"));
    EXPECT_THAT(text, HasSubstr("  Result: PART OUT OF TOLERANCE\r\n"));
    // The "/H" flags are screen markup only; the file holds none of them.
    EXPECT_EQ(text.find("/H"), std::string::npos);
    // A "!R" line tells the view where the report went.
    EXPECT_THAT(out, testing::Contains("!RReport file written: " + path));
    EXPECT_EQ(FilesIn(files.Path()), std::vector<std::string> {"reports"})
        << "nothing outside the report folder";

    // A second run in the same second never replaces the first file.
    Start({"!V RF " + folder, "!V PG ../../Bracket/1"});
    engine.PostTQB("!T");
    Drain();
    // With the same timestamp, the second file gets the suffix "_2", and the first file keeps its
    // text.
    EXPECT_EQ(FilesIn(folder),
              (std::vector<std::string> {"Bracket_1_20261213_080509.txt",
                                         "Bracket_1_20261213_080509_2.txt"}));
    EXPECT_EQ(Contents(path), text);
}

struct ReportLogRow
{
    const char *name;
    const char *status;
    const char *mode;
    bool failingPart;
    bool written;
    std::vector<std::string> characteristics; // in the log
};

class ReportLogTest : public ReportEngineTest, public testing::WithParamInterface<ReportLogRow>
{
};

TEST_P(ReportLogTest, WritesTheLogTheStatusAsksFor)
{
    const ReportLogRow &row = GetParam();
    const std::string folder = files.File("log");
    // LS is the log status, LM the log mode and LF the log folder.
    Start(
        {std::string("!V LS ") + row.status, std::string("!V LM ") + row.mode, "!V LF " + folder});
    engine.PostTQB("R|A|D|20.000|20.010|-0.050|0.050");
    engine.PostTQB("T|a note");
    engine.PostTQB(row.failingPart ? "R|B|X|10.000|10.080|-0.050|0.050"
                                   : "R|B|X|10.000|10.000|-0.050|0.050");
    engine.PostTQB("!T");
    Drain();
    const auto log = DrainLog();
    // The log name is the program name, the run's date and time, and ".log".
    const std::string path = folder + "/Bracket_20261213_080509.log";
    if (!row.written) {
        EXPECT_TRUE(log.empty());
        EXPECT_TRUE(FilesIn(folder).empty());
        return;
    }
    // The log events are "!LO" with the folder, then "!LC" with the file's path.
    EXPECT_EQ(log, (std::vector<std::string> {"!LO", folder, "!LC", path}));
    const std::string text = Contents(path);
    EXPECT_THAT(text, HasSubstr("  Program:        Bracket\r\n"));
    EXPECT_THAT(text, HasSubstr("  Serial number:  SN-0042\r\n"));
    for (const char *name : {"D", "X"}) {
        const bool expected
            = std::find(row.characteristics.begin(), row.characteristics.end(), name)
            != row.characteristics.end();
        // A characteristic counts as logged when a line starts with two blanks, its name and two
        // more blanks.
        EXPECT_EQ(text.find("\r\n  " + std::string(name) + "  ") != std::string::npos, expected)
            << name;
    }
    // Log mode 1 also writes the texts; mode 0 leaves them out.
    EXPECT_EQ(text.find("a note") != std::string::npos, std::string(row.mode) == "1");
    EXPECT_THAT(
        text,
        HasSubstr(row.failingPart ? "Result: PART OUT OF TOLERANCE" : "Result: Part in tolerance"));
}

// Status 0 writes nothing. Status 1 always writes: mode 1 logs every characteristic, mode 0 only
// failing ones, and for a good part that is none, though the file is still written. Status 2
// writes only for a failing part.
INSTANTIATE_TEST_SUITE_P(
    Logs, ReportLogTest,
    testing::Values(ReportLogRow {"NoneWritesNothing", "0", "1", true, false, {}},
                    ReportLogRow {"NormalFull", "1", "1", false, true, {"D", "X"}},
                    ReportLogRow {"NormalPartial", "1", "0", true, true, {"X"}},
                    ReportLogRow {"PartialOfAGoodPart", "1", "0", false, true, {}},
                    ReportLogRow {"ExceptionByPartFailing", "2", "1", true, true, {"D", "X"}},
                    ReportLogRow {"ExceptionByPartPassing", "2", "1", false, false, {}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ReportEngineTest, LogWithoutAFolderIsReportedNotLost)
{
    Start({"!V LS 1"});
    engine.PostTQB("!T");
    Drain();
    const auto log = DrainLog();
    // Without LF the log events are "!LE" and a message. The same message appears as the only
    // error, after the seven-character prefix "5000   ".
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], "!LE");
    const auto errors = DrainErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].substr(0, 7), "5000   ");
    EXPECT_EQ(errors[0].substr(7), log[1]);
}

TEST_F(ReportEngineTest, UnwritableFoldersBecomeErrorMessages)
{
    // A plain file used as the parent makes both folders impossible to create. Two errors follow,
    // report first and log second; the run still ends with "!T", and the file itself is unchanged.
    const std::string blocked = files.Write("plainfile", "x");
    Start({"!V LS 1", "!V LF " + blocked + "/log", "!V RF " + blocked + "/rep"});
    engine.PostTQB("!T");
    const auto out = Drain();
    EXPECT_EQ(out.back(), "!T");
    const auto errors = DrainErrors();
    ASSERT_EQ(errors.size(), 2u);
    for (const auto &error : errors)
        EXPECT_EQ(error.substr(0, 7), "5000   ");
    EXPECT_THAT(errors[0], HasSubstr("The report file could not be written in " + blocked));
    EXPECT_THAT(errors[1], HasSubstr("The log file could not be written in " + blocked));
    // The third log event is "!LE".
    EXPECT_EQ(DrainLog().at(2), "!LE");
    EXPECT_EQ(Contents(blocked), "x");
}

TEST_F(ReportEngineTest, CsvFileGrowsByOneRowPerCharacteristicUpToItsLimit)
{
    const std::string folder = files.File("rep");
    // "CS 1" turns on the CSV file, and "CF" names it inside the report folder.
    const std::vector<std::string> settings = {"!V CS 1", "!V CF results.csv", "!V RF " + folder};
    Start(settings);
    Results();
    // This characteristic name contains quotes and a comma. The field is quoted and its quotes are
    // doubled, as record 4 shows.
    engine.PostTQB("R|C|\"Name, with comma\"|1.0|1.0||");
    engine.PostTQB("!T");
    Drain();
    const std::string path = folder + "/results.csv";
    auto records = SplitCsvRecords(Contents(path));
    // One header record, then one row each for D, X, Y and the quoted characteristic.
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[0],
              "Program,Serial number,Operator,Date,Time,Feature,Characteristic,"
              "Nominal,Measured,Deviation,Lower tolerance,Upper tolerance,Exceed,"
              "Status");
    EXPECT_EQ(records[2],
              "Bracket,SN-0042,Miller,2026-12-13,08:05:09,B,X,10.000,10.080,0.080,-0.050,0.050,"
              "+0.030,OUT");
    // D passes, so its row ends with OK. The untoleranced row shows deviation 0.0 followed by
    // empty tolerance, exceed and status fields.
    EXPECT_EQ(records[1].substr(records[1].size() - 3), ",OK");
    EXPECT_EQ(records[4],
              "Bracket,SN-0042,Miller,2026-12-13,08:05:09,C,"
              "\"\"\"Name, with comma\"\"\",1.0,1.0,0.0,,,,");

    // A second run appends; with a limit only the newest rows stay.
    Start(settings);
    Results();
    engine.PostTQB("!T");
    Drain();
    // Three more rows are appended under the existing header, making 8 records.
    EXPECT_EQ(SplitCsvRecords(Contents(path)).size(), 8u);
    // "CM 2" limits the file to two data rows. After the two new results, only the header and
    // those rows remain.
    Start({"!V CS 1", "!V CF results.csv", "!V RF " + folder, "!V CM 2"});
    engine.PostTQB("R|N|new1|1|1||");
    engine.PostTQB("R|N|new2|1|1||");
    engine.PostTQB("!T");
    Drain();
    records = SplitCsvRecords(Contents(path));
    ASSERT_EQ(records.size(), 3u);
    EXPECT_THAT(records[1], HasSubstr(",N,new1,"));
    EXPECT_THAT(records[2], HasSubstr(",N,new2,"));
    EXPECT_TRUE(DrainErrors().empty());
}

TEST_F(ReportEngineTest, CsvFileOfAnotherProgramIsLeftAlone)
{
    const std::string folder = files.File("rep");
    // A file under the CSV name whose header does not match is left byte for byte unchanged and
    // reported once.
    const std::string path = files.Write("rep/results.csv", "a;b;c\r\n1;2;3\r\n");
    Start({"!V CS 1", "!V CF results.csv", "!V RF " + folder});
    Results();
    engine.PostTQB("!T");
    Drain();
    EXPECT_EQ(Contents(path), "a;b;c\r\n1;2;3\r\n");
    const auto errors = DrainErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THAT(errors[0], HasSubstr("is not a CSV file of inspection results"));
}

TEST_F(ReportEngineTest, CsvFileNamedFromTheProgramStaysInTheReportFolder)
{
    const std::string folder = files.File("rep");
    // Without CF, the CSV name comes from the program name, cleaned: "../evil" becomes evil.csv
    // inside the report folder, beside the report file.
    Start({"!V CS 1", "!V RF " + folder, "!V PG ../evil"});
    Results();
    engine.PostTQB("!T");
    Drain();
    EXPECT_EQ(FilesIn(folder), (std::vector<std::string> {"evil.csv", "evil_20261213_080509.txt"}));
    EXPECT_EQ(FilesIn(files.Path()), std::vector<std::string> {"rep"});
}

// A link someone planted in the report, log or CSV folder under the name a file would take:
// never followed, so what it points to is never written (nor created, for a dangling link).
enum class LinkedFile { Report, Log, Csv };

struct PlantedLinkRow
{
    const char *name;
    LinkedFile file;
    bool dangling; // the link points to nothing yet
    std::vector<std::string> filesAfter; // the folder afterwards, the link included
    bool refused; // an error message says the file was not written
};

class PlantedLinkTest : public ReportEngineTest, public testing::WithParamInterface<PlantedLinkRow>
{
};

TEST_P(PlantedLinkTest, IsNeverFollowed)
{
    const PlantedLinkRow &row = GetParam();
    const std::string folder = files.File("rep");
    fs::create_directories(folder);
    // The CSV header the engine writes, used so the victim passes for one of its files.
    const std::string header = "Program,Serial number,Operator,Date,Time,Feature,Characteristic,"
                               "Nominal,Measured,Deviation,Lower tolerance,Upper tolerance,"
                               "Exceed,Status\r\n";
    // A target that a followed link would write to: for the CSV file it even looks like one.
    const std::string victim
        = row.dangling ? files.File("outside/new.txt") : files.Write("outside/victim.txt", header);
    // The exact name the report, log or CSV file of this run would take.
    const char *linkName = row.file == LinkedFile::Report ? "Bracket_20261213_080509.txt"
        : row.file == LinkedFile::Log                     ? "Bracket_20261213_080509.log"
                                                          : "results.csv";
    fs::create_symlink(victim, folder + "/" + linkName);
    switch (row.file) {
    case LinkedFile::Report:
        Start({"!V RF " + folder});
        break;
    case LinkedFile::Log:
        Start({"!V LS 1", "!V LM 1", "!V LF " + folder});
        break;
    case LinkedFile::Csv:
        Start({"!V CS 1", "!V CF results.csv", "!V RF " + folder});
        break;
    }
    Results();
    engine.PostTQB("!T");
    Drain();
    DrainLog();

    EXPECT_EQ(FilesIn(folder), row.filesAfter);
    // The link itself stays in place.
    EXPECT_TRUE(fs::is_symlink(folder + "/" + linkName));
    if (row.dangling) {
        EXPECT_FALSE(fs::exists(victim)) << "the link's target was created";
    } else {
        EXPECT_EQ(Contents(victim), header);
    }
    const auto errors = DrainErrors();
    if (row.refused) {
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_THAT(errors[0], HasSubstr(folder + "/" + linkName));
    } else {
        EXPECT_TRUE(errors.empty()) << testing::PrintToString(errors);
    }
}

// For the report and log names, the engine moves to the "_2" name and reports nothing. The CSV
// name is fixed, so the engine refuses it, reports the link's path, and writes only the report.
INSTANTIATE_TEST_SUITE_P(
    Links, PlantedLinkTest,
    testing::Values(
        PlantedLinkRow {"ReportName",
                        LinkedFile::Report,
                        false,
                        {"Bracket_20261213_080509.txt", "Bracket_20261213_080509_2.txt"},
                        false},
        PlantedLinkRow {"ReportNameDangling",
                        LinkedFile::Report,
                        true,
                        {"Bracket_20261213_080509.txt", "Bracket_20261213_080509_2.txt"},
                        false},
        PlantedLinkRow {"LogName",
                        LinkedFile::Log,
                        false,
                        {"Bracket_20261213_080509.log", "Bracket_20261213_080509_2.log"},
                        false},
        PlantedLinkRow {"LogNameDangling",
                        LinkedFile::Log,
                        true,
                        {"Bracket_20261213_080509.log", "Bracket_20261213_080509_2.log"},
                        false},
        PlantedLinkRow {"CsvFile",
                        LinkedFile::Csv,
                        false,
                        {"Bracket_20261213_080509.txt", "results.csv"},
                        true},
        PlantedLinkRow {"CsvFileDangling",
                        LinkedFile::Csv,
                        true,
                        {"Bracket_20261213_080509.txt", "results.csv"},
                        true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ReportEngineTest, AStartWithoutAnEndKeepsTheFirstRun)
{
    const std::string folder = files.File("rep");
    Start({"!V RF " + folder});
    Results();
    // A second Start without "!T" ends the first run as aborted and writes its file. That gives
    // two files and two "!I" echoes.
    Start({"!V RF " + folder});
    engine.PostTQB("!T");
    const auto out = Drain();
    EXPECT_EQ(FilesIn(folder).size(), 2u);
    EXPECT_EQ(Holding(out, "PROGRAM ABORTED").size(), 1u);
    EXPECT_EQ(std::count(out.begin(), out.end(), "!I"), 2);
}

TEST_F(ReportEngineTest, StartsWithoutInitialiseAndRepeatedStarts)
{
    // Without "!I", nothing clears the view. The repeated "!S" must still leave one header, so the
    // program line appears once.
    engine.PostTQB("!V PG Loose");
    engine.PostTQB("!S");
    engine.PostTQB("!S");
    engine.PostTQB("R|A|X|1.0|1.5|-0.1|0.1");
    engine.PostTQB("!T");
    const auto out = Drain();
    EXPECT_EQ(std::count(out.begin(), out.end(), "!I"), 0) << "the view is not cleared";
    EXPECT_EQ(Holding(out, "Program:        Loose").size(), 1u);
    EXPECT_THAT(out, testing::Contains("~I  Characteristics: 1    out of tolerance: 1"));
}

TEST_F(ReportEngineTest, TerminateWritesTheFilesOfAnOpenRun)
{
    const std::string folder = files.File("rep");
    Start({"!V RF " + folder});
    Results();
    // Terminate writes the open run's file, and the message queue is empty right after. Later
    // posts produce nothing.
    engine.Terminate();
    EXPECT_EQ(FilesIn(folder).size(), 1u);
    EXPECT_EQ(engine.ReportMessage(), "");
    engine.PostTQB("!I");
    engine.TimeSlice();
    EXPECT_EQ(engine.ReportMessage(), "") << "a terminated engine takes no more input";
}

TEST_F(ReportEngineTest, GraphicsAddADeviationChartAfterEachShownFeature)
{
    // "GG 1" turns on charts, and RS 3 shows only feature B, so one "!G" line appears. Its path,
    // after "!G ", lies in the temp folder.
    Start({"!V GG 1", "!V RS 3"});
    Results();
    engine.PostTQB("!T");
    const auto out = Drain();
    const auto pictures = Holding(out, "!G ");
    ASSERT_EQ(pictures.size(), 1u) << "feature A is in tolerance and not shown by feature";
    const std::string path = pictures[0].substr(3);
    EXPECT_EQ(fs::path(path).parent_path(), fs::path(temp.Path()));
    const std::string svg = Contents(path);
    EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
    EXPECT_NE(svg.find(">B</text>"), std::string::npos);
    EXPECT_NE(svg.find(">X</text>"), std::string::npos);
    EXPECT_NE(svg.find("#d00000"), std::string::npos) << "X is out of tolerance";
    // The chart follows the last line of its block and comes before the end block.
    const auto at = [&](const std::string &text) {
        return std::find_if(out.begin(), out.end(),
                            [&](const std::string &l) { return l.find(text) != std::string::npos; })
            - out.begin();
    };
    EXPECT_LT(at("~I  Y "), at("!G "));
    EXPECT_LT(at("!G "), at("Characteristics:"));

    Start();
    Results();
    engine.PostTQB("!T");
    EXPECT_TRUE(Holding(Drain(), "!G").empty()) << "no graphics unless asked for";

    // A temporary folder that cannot take files: one error as soon as it is named, none for
    // the charts of the run, and the report goes on.
    const std::string blocked = files.Write("plainfile", "x");
    engine.PostTQB("!V GT " + blocked + "/tmp");
    // A time slice processes the GT line alone, so its one error can be read before the run
    // starts.
    engine.TimeSlice();
    const auto told = DrainErrors();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_THAT(told[0], HasSubstr("The report charts cannot be written in " + blocked + "/tmp"));
    Start({"!V GG 1"});
    Results();
    engine.PostTQB("!T");
    auto failed = Drain();
    EXPECT_TRUE(Holding(failed, "!G").empty());
    EXPECT_EQ(failed.back(), "!T");
    EXPECT_TRUE(DrainErrors().empty());

    // Without a temporary folder the charts go to the system's temporary folder.
    engine.PostTQB("!V GT ");
    Start({"!V GG 1"});
    Results();
    engine.PostTQB("!T");
    const auto fallback = Holding(Drain(), "!G ");
    ASSERT_EQ(fallback.size(), 2u) << "one chart for each of the two features";
    for (const std::string &line : fallback) {
        const std::string chart = line.substr(3);
        EXPECT_EQ(fs::path(chart).parent_path(), fs::temp_directory_path());
        EXPECT_EQ(Contents(chart).rfind("<?xml", 0), 0u);
        fs::remove(chart);
    }
    EXPECT_TRUE(DrainErrors().empty());
}

TEST_F(ReportEngineTest, MalformedInputNeitherThrowsNorEscapesItsFolders)
{
    // Pieces of every kind of line, glued at random, with binary bytes and long fields.
    const std::vector<std::string> pieces = {"!I",
                                             "!S",
                                             "!T",
                                             "!A",
                                             "!V ",
                                             "RS ",
                                             "GG 1",
                                             "DL ",
                                             "9",
                                             "F|",
                                             "R|",
                                             "T|",
                                             "|",
                                             "-",
                                             "1e309",
                                             "0.5",
                                             "..",
                                             "/H",
                                             "\r\n",
                                             std::string("\0\xFF\x01", 3),
                                             std::string(300, 'x'),
                                             "!V PG ../../x",
                                             "!V CS 1",
                                             "!V LS 1",
                                             "!V LM 1"};
    // A fixed seed, so the same thousand lines are generated on every run.
    std::mt19937 random(20261213);
    for (int i = 0; i < 1000; ++i) {
        std::string line;
        // Each line glues 1 to 6 pieces. One line in five goes to PostTempComp instead of PostTQB.
        const int count = 1 + int(random() % 6);
        for (int j = 0; j < count; ++j)
            line += pieces[random() % pieces.size()];
        if (random() % 5 == 0)
            engine.PostTempComp(line);
        else
            engine.PostTQB(line);
        // The folders are settings of their own, never glued to other pieces.
        if (random() % 7 == 0) {
            engine.PostTQB("!V RF " + files.Path());
            engine.PostTQB("!V LF " + files.Path());
        }
    }
    // Ends any open run so its files are written; draining must not throw. Every error must still
    // carry the "5000   " prefix.
    engine.PostTQB("!T");
    EXPECT_NO_THROW(Drain());
    for (const auto &error : DrainErrors())
        EXPECT_EQ(error.substr(0, 7), "5000   ") << error;
    // Whatever came in, the files stayed in their folders.
    for (const auto &entry : fs::recursive_directory_iterator(files.Path()))
        EXPECT_EQ(entry.path().parent_path(), fs::path(files.Path())) << entry.path();
}

TEST_F(ReportEngineTest, GermanTextsComeFromTheHandedLibrary)
{
    // Language 1031 selects the German library. The texts follow the library handed to the engine,
    // not the startup language.
    int32_t german = FindResLibrary(105000, 1031);
    ASSERT_NE(german, 0);
    engine.SetLanguageResource(german);
    Start();
    engine.PostTQB("!T");
    const auto out = Drain();
    EXPECT_THAT(out, testing::Contains("~I  Programm:      Bracket"));
    EXPECT_THAT(out, testing::Contains("~I  Ergebnis: Keine tolerierten Merkmale"));
}

TEST_F(ReportEngineTest, EveryTextExistsInEnglishAndGerman)
{
    for (int32_t language : {1033, 1031}) {
        const int32_t library = FindResLibrary(105000, language);
        ASSERT_NE(library, 0);
        // Every text id from kTextTitle to kTextGraphicFailed inclusive must exist in both
        // libraries, so any id added in that range needs an entry in each.
        for (int32_t id = kTextTitle; id <= kTextGraphicFailed; ++id) {
            std::string text;
            EXPECT_TRUE(LookupResLibrary(library, id, text)) << id << " in " << language;
        }
    }
}

TEST_F(ReportEngineTest, RegisteredUnderItsProgId)
{
    RegisterReportEngine();
    auto created = ComponentRegistry::Instance().CreateAs<ReportEngine>("tqbreports.tqbreport");
    ASSERT_TRUE(created);
    int32_t handle = 1, process = 2;
    // Initialize reports -1 with other handle values too, and "!I" passes through after a time
    // slice.
    EXPECT_EQ(created->Initialize(handle, process).ToLong(), -1);
    created->PostTQB("!I");
    created->TimeSlice();
    EXPECT_EQ(created->ReportMessage(), "!I");
    created->Terminate();
}

struct ReportCharacteristicRow
{
    const char *name;
    const char *line;
    bool toleranced;
    bool out;
    const char *deviation;
    const char *exceed;
};

class ReportCharacteristicTest : public testing::TestWithParam<ReportCharacteristicRow>
{
};

TEST_P(ReportCharacteristicTest, EvaluatesAgainstItsTolerances)
{
    const ReportCharacteristicRow &row = GetParam();
    const auto parsed = ReportResultLine::Parse(row.line);
    ASSERT_EQ(parsed.kind, ReportResultLine::Kind::Result);
    EXPECT_EQ(parsed.result.toleranced, row.toleranced);
    EXPECT_EQ(parsed.result.outOfTolerance, row.out);
    EXPECT_EQ(parsed.result.DeviationText(), row.deviation);
    EXPECT_EQ(parsed.result.ExceedText(), row.exceed);
}

// Limits are inclusive: 10.1 against 10.0 + 0.1 passes. Deviations keep the input's decimals.
// Exceed is measured minus the broken limit, for example 9.900 − 9.950 = -0.050. A lower limit
// alone still makes the value toleranced. A missing nominal or an unparsable value gives empty
// texts. 1.000 − 1.000 prints as 0.000. Blanks and plus signs are accepted: 2.25 − 2.50 = -0.25,
// which lies 0.15 below 2.40.
INSTANTIATE_TEST_SUITE_P(
    Rows, ReportCharacteristicTest,
    testing::Values(
        ReportCharacteristicRow {"Inside", "R|A|X|10.000|10.020|-0.05|0.05", true, false, "0.020",
                                 ""},
        ReportCharacteristicRow {"OnUpperLimit", "R|A|X|10.0|10.1|-0.1|0.1", true, false, "0.1",
                                 ""},
        ReportCharacteristicRow {"OnLowerLimit", "R|A|X|10.00|9.95|-0.05|0.05", true, false,
                                 "-0.05", ""},
        ReportCharacteristicRow {"AboveUpper", "R|A|X|10.000|10.080|-0.050|0.050", true, true,
                                 "0.080", "+0.030"},
        ReportCharacteristicRow {"BelowLower", "R|A|X|10.000|9.900|-0.050|0.050", true, true,
                                 "-0.100", "-0.050"},
        ReportCharacteristicRow {"UpperOnly", "R|A|FLAT|0|0.012||0.010", true, true, "0.012",
                                 "+0.002"},
        ReportCharacteristicRow {"LowerOnlyIsOneSided", "R|A|X|5|9|-1|", true, false, "4", ""},
        ReportCharacteristicRow {"NoTolerance", "R|A|X|1.5|1.7||", false, false, "0.2", ""},
        ReportCharacteristicRow {"NoNominal", "R|A|X||1.7|-1|1", false, false, "", ""},
        ReportCharacteristicRow {"NotANumber", "R|A|X|1.0|abc|-1|1", false, false, "", ""},
        ReportCharacteristicRow {"MissingFields", "R|A|X", false, false, "", ""},
        ReportCharacteristicRow {"NoNegativeZero", "R|A|X|1.000|1.000|-0.1|0.1", true, false,
                                 "0.000", ""},
        ReportCharacteristicRow {"PlusSignAndBlanks", "R|A|X| +2.50 | 2.25 |-0.1|+0.1", true, true,
                                 "-0.25", "-0.15"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ReportResultLineTest, KindsOfLines)
{
    // An F line reads F|name|type; a missing or non-numeric type gives -1. A T line keeps the rest
    // of the line, pipes included. A line without a known prefix is Other and keeps its whole
    // text.
    auto feature = ReportResultLine::Parse("F|CIR1|5");
    EXPECT_EQ(feature.kind, ReportResultLine::Kind::Feature);
    EXPECT_EQ(feature.feature, "CIR1");
    EXPECT_EQ(feature.typeCode, 5);
    EXPECT_EQ(ReportResultLine::Parse("F|CIR1|x").typeCode, -1);
    EXPECT_EQ(ReportResultLine::Parse("F|CIR1").typeCode, -1);
    auto text = ReportResultLine::Parse("T|a|b");
    EXPECT_EQ(text.kind, ReportResultLine::Kind::Text);
    EXPECT_EQ(text.text, "a|b");
    auto other = ReportResultLine::Parse("Free text");
    EXPECT_EQ(other.kind, ReportResultLine::Kind::Other);
    EXPECT_EQ(other.text, "Free text");
}

struct FileNameRow
{
    const char *name;
    const char *text;
    const char *expected;
};

class ReportFileNameTest : public testing::TestWithParam<FileNameRow>
{
};

TEST_P(ReportFileNameTest, NeverLeavesItsFolder)
{
    const FileNameRow &row = GetParam();
    // "Report" is the fallback for names that clean down to nothing usable, such as empty or "..".
    const std::string name = SafeFileName(row.text, "Report");
    EXPECT_EQ(name, row.expected);
    EXPECT_EQ(name.find('/'), std::string::npos);
    EXPECT_NE(name, "..");
    EXPECT_NE(name.front(), '.');
}

// Separators, wildcards, control bytes and bytes that are not UTF-8 become "_", while leading
// parent steps and slashes are dropped. Names are cut to 64 characters, so the 71-character input
// keeps its first 64.
INSTANTIATE_TEST_SUITE_P(
    Rows, ReportFileNameTest,
    testing::Values(FileNameRow {"Plain", "Bracket 12-A", "Bracket 12-A"},
                    FileNameRow {"Parent", "../../etc/passwd", "etc_passwd"},
                    FileNameRow {"Absolute", "/abs", "abs"},
                    FileNameRow {"Backslash", "a\\b", "a_b"}, FileNameRow {"Dots", "..", "Report"},
                    FileNameRow {"Empty", "", "Report"},
                    FileNameRow {"Control", "a\nb\tc", "a_b_c"},
                    FileNameRow {"Umlaut", "Geh\xC3\xA4use", "Geh\xC3\xA4use"},
                    FileNameRow {"NotUtf8", "Geh\xE4use", "Geh_use"},
                    FileNameRow {"Wildcards", "a*b?c:d\"e", "a_b_c_d_e"},
                    FileNameRow {
                        "Long",
                        "0123456789012345678901234567890123456789012345678901234567"
                        "8901234567890",
                        "0123456789012345678901234567890123456789012345678901234567890123"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ReportCsvTest, FieldsAndRecordsRoundTrip)
{
    // Commas, quotes and a leading blank force quoting, and inner quotes are doubled. When
    // splitting, a CRLF inside quotes stays in the record, LF and CRLF both end a record, and
    // empty lines are skipped.
    EXPECT_EQ(CsvField("plain"), "plain");
    EXPECT_EQ(CsvField("a,b"), "\"a,b\"");
    EXPECT_EQ(CsvField("say \"x\""), "\"say \"\"x\"\"\"");
    EXPECT_EQ(CsvField(" pad"), "\" pad\"");
    const std::string text = CsvRecord({"a", "b\r\nc"}) + "\r\n" + "d,e\n\nf";
    EXPECT_EQ(SplitCsvRecords(text), (std::vector<std::string> {"a,\"b\r\nc\"", "d,e", "f"}));
}

} // namespace
} // namespace korvel
