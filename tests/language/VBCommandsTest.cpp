/*
 * Compiles one-line Main bodies, runs them on a VBMachine against a RecordingAgent, and compares
 * the batches the agent received with the expected command strings. The parameterized suites group
 * keywords by how they form a command: a fixed code, a code plus the argument, a bare code when
 * the argument is empty, or a rule of their own. The remaining tests check the keyword table,
 * conversion errors, Park's tolerance exchange under a German locale, Sleep's pumping and the
 * forming helpers.
 */
#include "language/VBCommands.h"
#include "MachineTestSupport.h"
#include "language/VBMachine.h"
#include "support/Raised.h"

#include <gtest/gtest.h>

#include <clocale>
#include <set>

namespace korvel::test {
namespace {

// Runs Main with the given body lines and returns the batches sent.
std::vector<Batch> BatchesOf(const std::vector<std::string> &body, RecordingAgent &agent)
{
    // Compiles the body into Main, runs it to the end and returns what the agent recorded; the
    // agent is passed in so a test can preset its clock or callbacks and read its counters
    // afterwards.
    VBLibrary library;
    Compile(library, body);
    VBMachine machine;
    machine.Initialize(&library, &agent);
    machine.Start("MAIN");
    // The 10000-tick guard ends a program that never stops, so the test fails instead of hanging.
    for (int guard = 0; machine.IsRunning() && guard < 10000; ++guard)
        machine.ClockTick();
    return agent.batches;
}

// One row: a single line of Main's body and the batches it must send, in order; each batch lists
// commands sent together, and an empty list means nothing was sent.
struct KeywordCase
{
    const char *line;
    std::vector<Batch> batches;
};

// gtest prints the parameter with this on failure; only the source line is shown, not the expected
// batches.
void PrintTo(const KeywordCase &row, std::ostream *out)
{
    *out << row.line;
}

class KeywordCommands : public ::testing::TestWithParam<KeywordCase>
{
};

TEST_P(KeywordCommands, Send)
{
    RecordingAgent agent;
    EXPECT_EQ(BatchesOf({GetParam().line}, agent), GetParam().batches) << GetParam().line;
}

// Builds a test name from the source line by turning each non-alphanumeric byte into '_', e.g.
// Move "1,2,3" becomes Move__1_2_3_; rows must stay unique after this mapping because gtest needs
// distinct names.
std::string RowName(const char *line)
{
    std::string name;
    for (const char *c = line; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

// Keywords without an argument each send one fixed command in a batch of its own; SendCommands,
// Startup and Shutdown send nothing when no command is pending.
INSTANTIATE_TEST_SUITE_P(
    NoArgument, KeywordCommands,
    ::testing::Values(KeywordCase {"Manual", {{"MN"}}}, KeywordCase {"ServoOff", {{"OS"}}},
                      KeywordCase {"CalibChanger", {{"C6"}}}, KeywordCase {"PlaneXY", {{"XY"}}},
                      KeywordCase {"PlaneYZ", {{"YZ"}}}, KeywordCase {"PlaneZX", {{"ZX"}}},
                      KeywordCase {"LogFull", {{"LF"}}}, KeywordCase {"LogPartial", {{"LP"}}},
                      KeywordCase {"Polar", {{"PF"}}}, KeywordCase {"Cartesian", {{"RD"}}},
                      KeywordCase {"ReportOn", {{"P1"}}}, KeywordCase {"ReportOff", {{"P0"}}},
                      KeywordCase {"LogOn", {{"L1"}}}, KeywordCase {"LogOff", {{"L0"}}},
                      KeywordCase {"CsvOff", {{"C0"}}}, KeywordCase {"Rfs", {{"RS"}}},
                      KeywordCase {"Mmc", {{"MM"}}}, KeywordCase {"Bilateral", {{"BL"}}},
                      KeywordCase {"Limit", {{"LM"}}}, KeywordCase {"Inch", {{"IN"}}},
                      KeywordCase {"Metric", {{"ME"}}}, KeywordCase {"RemeasureOn", {{"R1"}}},
                      KeywordCase {"RemeasureOff", {{"R0"}}}, KeywordCase {"NewRpt", {{"NEWRPT"}}},
                      KeywordCase {"FormFeed", {{"ID ~F"}}}, KeywordCase {"SendCommands", {}},
                      KeywordCase {"Startup", {}}, KeywordCase {"Shutdown", {}},
                      // Block markers alone are consumed by the block logic.
                      KeywordCase {"EndBlock", {{"~E -15,EB"}}},
                      KeywordCase {"BeginSkip", {{"~E -15,BQ"}}},
                      KeywordCase {"EndSkip", {{"~E -17,EQ"}}}),
    [](const auto &info) { return RowName(info.param.line); });

// The argument follows the code after one space, exactly as written, so 12.5 stays "12.5" and an
// empty text leaves "AM " with its trailing space.
INSTANTIATE_TEST_SUITE_P(
    Prefix, KeywordCommands,
    ::testing::Values(
        KeywordCase {"TipFile \"PRB1\"", {{"FP PRB1"}}},
        KeywordCase {"Level \"PL1\"", {{"LV PL1"}}}, KeywordCase {"Offset \"1,2\"", {{"EO 1,2"}}},
        KeywordCase {"SetXOrigin \"C1\"", {{"EX C1"}}}, KeywordCase {"SetYOrigin 0", {{"EY 0"}}},
        KeywordCase {"SetZOrigin 5", {{"EZ 5"}}}, KeywordCase {"SetXYZOrigin \"P1\"", {{"ES P1"}}},
        KeywordCase {"TransOrigin \"1,2,3\"", {{"MR 1,2,3"}}},
        KeywordCase {"Rotate \"L1\"", {{"MO L1"}}}, KeywordCase {"SetFormat 3", {{"FM 3"}}},
        KeywordCase {"CsvOn \"@a.csv@\"", {{"C1 @a.csv@"}}},
        KeywordCase {"TableAngle 90", {{"TB 90"}}},
        KeywordCase {"Move \"10,20,30\"", {{"AM 10,20,30"}}},
        KeywordCase {"WaitMove \"XI0\"", {{"WM XI0"}}},
        KeywordCase {"Touch \"1,2,3\"", {{"TC 1,2,3"}}},
        KeywordCase {"VectorTouch \"1,2,3,0,0,1\"", {{"VT 1,2,3,0,0,1"}}},
        KeywordCase {"MachineScale 1", {{"SM 1"}}}, KeywordCase {"PartScale 2", {{"SP 2"}}},
        KeywordCase {"NewCsv \"@r.csv@\"", {{"NEWCSV @r.csv@"}}},
        KeywordCase {"NewLog \"@l@\"", {{"NEWLOG @l@"}}},
        KeywordCase {"WrtRptFile \"@x@\"", {{"~8 @x@"}}},
        // Arguments go through unchanged, even empty ones.
        KeywordCase {"Move \"\"", {{"AM "}}}, KeywordCase {"Speed 12.5", {{"SD 12.5"}}},
        KeywordCase {"Move H", {{"AM H"}}},
        // A ";" in an argument splits it like AddCommand.
        KeywordCase {"Move \"1,2,3;SD 9\"", {{"AM 1,2,3", "SD 9"}}}),
    [](const auto &info) { return RowName(info.param.line); });

// Here an empty argument sends the code alone with no trailing space (SaveDatum "" gives "SR"),
// while any other argument is appended as in the prefix case.
INSTANTIATE_TEST_SUITE_P(
    BareOrPrefix, KeywordCommands,
    ::testing::Values(
        KeywordCase {"SaveDatum 3", {{"SR 3"}}}, KeywordCase {"SaveDatum \"\"", {{"SR"}}},
        KeywordCase {"SaveRefFrame 4", {{"SR 4"}}}, KeywordCase {"RecallDatum 3", {{"RR 3"}}},
        KeywordCase {"RecallRefFrame \"\"", {{"RR"}}}, KeywordCase {"DeleteDatum 2", {{"DR 2"}}},
        KeywordCase {"DeleteRefFrame \"\"", {{"DR"}}},
        KeywordCase {"DeleteFeature \"C1\"", {{"DF C1"}}}, KeywordCase {"TouchSpeed 5", {{"TD 5"}}},
        KeywordCase {"Speed 50", {{"SD 50"}}}, KeywordCase {"Speed \"\"", {{"SD"}}},
        KeywordCase {"Backoff 2", {{"BO 2"}}}, KeywordCase {"Overdrive 3", {{"OD 3"}}},
        KeywordCase {"Clearance 10", {{"CL 10"}}}, KeywordCase {"Altitude \"\"", {{"AL"}}},
        KeywordCase {"TableSpeed 4", {{"SW 4"}}}, KeywordCase {"MoveTolerance \"\"", {{"TU"}}},
        KeywordCase {"MoveTolerance \"1,1,1\"", {{"TU 1,1,1"}}},
        KeywordCase {"TempComp \"\"", {{"IT"}}},
        KeywordCase {"TouchTolerance \"0.1,0.1,0.1\"", {{"TV 0.1,0.1,0.1"}}},
        KeywordCase {"IdData \"@Bracket@\"", {{"ID @Bracket@"}}},
        KeywordCase {"CrtData \"@Hello@\"", {{"PM @Hello@"}}}),
    [](const auto &info) { return RowName(info.param.line); });

// AddCommand alone only queues; OpWait adds @ quotes unless the text already starts with @; WrtRpt
// and WrtCrt with 0 add a leading space and a CR inside the quotes; AbortPartPg keeps the number
// as an integer (2.5 gives 2) with a space where a minus sign would stand; BeginBlock with a name
// sends nothing on its own.
INSTANTIATE_TEST_SUITE_P(
    OwnRules, KeywordCommands,
    ::testing::Values(
        KeywordCase {"AddCommand \"X\"", {}},
        KeywordCase {"TQString \"SD 1;AM 1\"", {{"SD 1", "AM 1"}}},
        KeywordCase {"OpWait \"Load part\"", {{"OW @Load part@"}}},
        KeywordCase {"OpWait \"@Load part@\"", {{"OW @Load part@"}}},
        KeywordCase {"OpWait \"\"", {{"OW"}}},
        KeywordCase {"ReadPosition \"P1\"", {{"IM", "SF P1"}}},
        KeywordCase {"WrtRpt \"Result\", 0", {{"~7@ Result\r@"}}},
        KeywordCase {"WrtRpt \"Result\", 1", {{"~7@Result@"}}},
        KeywordCase {"WrtRpt \"\", 1", {{"~7@ @"}}}, KeywordCase {"WrtRpt \"\", 0", {{"~7@ \r@"}}},
        KeywordCase {"WrtCrt \"Go\", \"-1\"", {{"~1@Go@"}}},
        KeywordCase {"WrtCrt \"Go\", 0", {{"~1@ Go\r@"}}},
        KeywordCase {"AbortPartPg 3", {{"~6  3"}}}, KeywordCase {"AbortPartPg 2.5", {{"~6  2"}}},
        KeywordCase {"BeginBlock \"A\"", {}}, KeywordCase {"BeginBlock \"\"", {{"~E -21,BB "}}}),
    [](const auto &info) { return RowName(info.param.line); });

// Walks every table entry: its index must equal its enum value, its name must be new, and
// FindKeyword must return that very entry.
TEST(VBCommands, EveryKeywordIsInTheTableOnceWithItsArgumentCount)
{
    std::set<std::string> names;
    int byCount[5] = {};
    for (int i = 0; i < kKeywordCount; ++i) {
        const KeywordInfo &info = KeywordInfoOf(static_cast<Keyword>(i));
        EXPECT_EQ(static_cast<int>(info.keyword), i) << info.name;
        EXPECT_TRUE(names.insert(info.name).second) << info.name;
        // ASSERT rather than EXPECT, because a count above 4 would index past byCount.
        ASSERT_LE(info.argCount, 4);
        ++byCount[info.argCount];
        EXPECT_EQ(FindKeyword(info.name), &info);
    }
    // 31 + 50 + 2 + 1 = 84, so no keyword takes three arguments.
    EXPECT_EQ(names.size(), 84u);
    EXPECT_EQ(byCount[0], 31);
    EXPECT_EQ(byCount[1], 50);
    EXPECT_EQ(byCount[2], 2);
    EXPECT_EQ(byCount[4], 1);
    // Lookup ignores case: "addCommand" finds AddCommand.
    EXPECT_EQ(FindKeyword("addCommand"), &KeywordInfoOf(Keyword::AddCommand));
    EXPECT_EQ(FindKeyword("FOO"), nullptr);
    EXPECT_EQ(FindKeyword(""), nullptr);
}

TEST(VBCommands, AddCommandTravelsWithTheNextKeyword)
{
    RecordingAgent agent;
    // The queued "X" leaves in the same batch as the next keyword's command and ahead of it.
    EXPECT_EQ(BatchesOf({"AddCommand \"X\"", "Inch"}, agent), (std::vector<Batch> {{"X", "IN"}}));
}

TEST(VBCommands, AbortPartPgWithANegativeNumber)
{
    // The parser takes no signs, so the argument reaches the keyword through a text.
    RecordingAgent agent;
    EXPECT_EQ(BatchesOf({"AbortPartPg \"-1\""}, agent), (std::vector<Batch> {{"~6 -1"}}));
}

// Each line must raise 13 or 6 within five ticks and send nothing: a text that is not a number, or
// 40000, which does not fit a 16-bit integer.
TEST(VBCommands, ConversionErrorsRaise)
{
    for (const char *line :
         {"AbortPartPg \"x\"", "WrtRpt \"a\", \"b\"", "Sleep \"x\"", "AbortPartPg 40000"}) {
        VBLibrary library;
        Compile(library, {line});
        RecordingAgent agent;
        VBMachine machine;
        machine.Initialize(&library, &agent);
        machine.Start("MAIN");
        int32_t number = 0;
        // The loop stops at the first tick that raises, since ErrorNumberOf gives 0 while nothing
        // is raised.
        for (int i = 0; i < 5 && number == 0; ++i)
            number = ErrorNumberOf([&] { machine.ClockTick(); });
        EXPECT_TRUE(number == 13 || number == 6) << line << " raised " << number;
        EXPECT_TRUE(agent.batches.empty()) << line;
    }
}

// x, y, z and inches are the tolerances the agent reports after the bare "TU"; batches are what
// Park must send.
struct ParkCase
{
    const char *name;
    double x, y, z;
    bool inches;
    std::vector<Batch> batches;
};

void PrintTo(const ParkCase &row, std::ostream *out)
{
    *out << row.name;
}

class Park : public ::testing::TestWithParam<ParkCase>
{
};

// Park first sends "TU" alone to read the tolerances, then one batch that sets a fixed tolerance
// (1,1,1 metric, 0.04 inch), parks, waits for the move and writes back the values read.
TEST_P(Park, ReadsTheTolerancesAfterTheFirstBatch)
{
    RecordingAgent agent;
    // The controller answers the bare "TU" with the tolerances: set them only then.
    agent.onSend = [&](const Batch &batch) {
        if (batch == Batch {"TU"}) {
            agent.data->x = GetParam().x;
            agent.data->y = GetParam().y;
            agent.data->z = GetParam().z;
            agent.data->inches = GetParam().inches;
        }
    };
    // The locale name is copied, because the pointer setlocale returns may be overwritten by the
    // next call; it is restored so later tests keep their locale.
    const char *previous = std::setlocale(LC_ALL, nullptr);
    const std::string saved = previous ? previous : "C";
    // Where a German locale exists it must not turn the decimal point into a comma.
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    EXPECT_EQ(BatchesOf({"Park \"HOME\""}, agent), GetParam().batches);
    std::setlocale(LC_ALL, saved.c_str());
}

// The ShortestText row shows the shortest text that reads back the same double, without an
// exponent: 1/3 keeps 16 digits and 0.00001 is not written 1e-05.
INSTANTIATE_TEST_SUITE_P(
    VBCommands, Park,
    ::testing::Values(
        ParkCase {"Metric",
                  0.5,
                  0.5,
                  0.25,
                  false,
                  {{"TU"}, {"TU 1,1,1", "PK HOME", "WM XI0", "TU 0.5,0.5,0.25"}}},
        ParkCase {"Inches",
                  0.02,
                  1,
                  0.1,
                  true,
                  {{"TU"}, {"TU 0.04,0.04,0.04", "PK HOME", "WM XI0", "TU 0.02,1,0.1"}}},
        ParkCase {
            "ShortestText",
            1.0 / 3,
            12345.5,
            0.00001,
            false,
            {{"TU"}, {"TU 1,1,1", "PK HOME", "WM XI0", "TU 0.3333333333333333,12345.5,0.00001"}}}),
    [](const auto &info) { return std::string(info.param.name); });

// The clock starts at 5000 and each pump moves it by 100, so 40 seconds take 40000 / 100 = 400
// pumps and the last one happens at 5000 + 40000 = 45000.
TEST(VBCommands, SleepWaitsTheSecondsWhilePumping)
{
    RecordingAgent agent;
    agent.now = 5000;
    agent.pumpStep = 100;
    int64_t lastPumpAt = 0;
    agent.onPump = [&] {
        lastPumpAt = agent.now;
    };
    EXPECT_TRUE(BatchesOf({"AddCommand \"X\"", "Sleep 40"}, agent).empty())
        << "SLEEP sends nothing, not even the pending commands";
    EXPECT_EQ(agent.pumps, 400);
    EXPECT_EQ(lastPumpAt, 45000);
}

TEST(VBCommands, SleepOfZeroOrLessDoesNotWait)
{
    RecordingAgent agent;
    // The negative value comes through a text because the parser takes no signs; neither line may
    // pump even once.
    BatchesOf({"Sleep 0", "Sleep \"-3\""}, agent);
    EXPECT_EQ(agent.pumps, 0);
}

TEST(VBCommands, FormingFunctions)
{
    // ShortestDecimal writes the shortest round-trip digits with no exponent, even for 1e-7 and
    // for 0.1 + 0.2.
    EXPECT_EQ(ShortestDecimal(0.5), "0.5");
    EXPECT_EQ(ShortestDecimal(1), "1");
    EXPECT_EQ(ShortestDecimal(-0.125), "-0.125");
    EXPECT_EQ(ShortestDecimal(0.1 + 0.2), "0.30000000000000004");
    EXPECT_EQ(ShortestDecimal(1e-7), "0.0000001");
    // -32768 is the lowest 16-bit value and still forms a command.
    EXPECT_EQ(AbortCommand(-32768), "~6 -32768");
    // A text already starting with @ is used as it is, without a second quote.
    EXPECT_EQ(OpWaitCommand("@x"), "OW @x");
}

} // namespace
} // namespace korvel::test
