// The korvel tool's results: korvel run --results and korvel results, on both engines, with
// the faults a shop meets (a run killed, two writers at once).
#include "StoreFixture.h"

#include "support/RunProgram.h"

#include <gmock/gmock.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace korvel::results;
using korvel::test::ProgramResult;
using korvel::test::RunKorvel;
using korvel::test::StoreTest;
using testing::HasSubstr;
using testing::Not;

namespace {

const std::string kSample = KORVEL_SOURCE_DIR "/resources/samples/bracket";

std::vector<std::string> Lines(const std::string &text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

std::vector<std::string> Tabs(const std::string &line)
{
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t end; (end = line.find('\t', start)) != std::string::npos; start = end + 1)
        fields.push_back(line.substr(start, end - start));
    fields.push_back(line.substr(start));
    return fields;
}

pid_t StartKorvel(const std::vector<std::string> &args)
{
    const std::string program = std::string(KORVEL_BIN_DIR) + "/korvel";
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        std::vector<char *> argv {const_cast<char *>(program.c_str())};
        for (const auto &arg : args)
            argv.push_back(const_cast<char *>(arg.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    return pid;
}

int Wait(pid_t pid)
{
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The statements that touch a bore of 12 mm four times at X, Y (machine millimetres, 5 mm
// below the block's top) and measure it as the circle NAME.
std::string Bore(const std::string &name, int x, int y)
{
    std::string text;
    const int offsets[4][2] = {{6, 0}, {0, 6}, {-6, 0}, {0, -6}};
    for (const auto &o : offsets)
        text += "    VectorTouch \"" + std::to_string(x + o[0]) + "," + std::to_string(y + o[1])
            + ",-405," + std::to_string(-o[0] / 6) + "," + std::to_string(-o[1] / 6) + ",0\"\r\n";
    return text + "    AddCommand \"MF " + name + ",4," + std::to_string(x) + ","
        + std::to_string(y) + ",-405,0,0,1,12\"\r\n    SendCommands\r\n";
}

class KorvelResults : public StoreTest
{
};

} // namespace

TEST_P(KorvelResults, ARunOfTheToolIsListedAndShown)
{
    const ProgramResult run = RunKorvel({"run", "--quiet", "--results", Location(), kSample});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_THAT(run.err, Not(HasSubstr("results")));

    const ProgramResult list = RunKorvel({"results", "--database", Location(), "list"});
    ASSERT_EQ(list.exitCode, 0) << list.err;
    const auto lines = Lines(list.out);
    ASSERT_EQ(lines.size(), 2u) << list.out;
    const auto fields = Tabs(lines[1]);
    ASSERT_EQ(fields.size(), 7u);
    EXPECT_EQ(fields[2], "Bracket 4711");
    EXPECT_EQ(fields[4], "complete");
    // Datum: plane and line (X, Y, Z and their form), point (X, Y, Z); the repeated point
    // (X, Y, Z); three bores and the boss (X, Y, Z, D and roundness); two distances.
    EXPECT_EQ(fields[5], std::to_string(2 * 4 + 3 + 3 + 4 * 5 + 2));

    const ProgramResult show = RunKorvel({"results", "--database", Location(), "show", fields[0]});
    ASSERT_EQ(show.exitCode, 0) << show.err;
    EXPECT_THAT(show.out, HasSubstr("Program:   Bracket 4711"));
    EXPECT_THAT(show.out, HasSubstr("\nCIR3\n"));
    EXPECT_THAT(show.out, HasSubstr("Outcome:   complete"));
    // Passwords never appear in what the tool prints.
    EXPECT_THAT(show.out + list.out + show.err, Not(HasSubstr(":pw-")));

    const ProgramResult missing = RunKorvel({"results", "--database", Location(), "show", "999"});
    EXPECT_EQ(missing.exitCode, 1);
    const ProgramResult none = RunKorvel({"run", "--quiet", "--no-results", kSample});
    EXPECT_EQ(none.exitCode, 0);
    EXPECT_EQ(Lines(RunKorvel({"results", "--database", Location(), "list"}).out).size(), 2u);
}

// kill -9 in the middle of a run: every feature measured before stays, the run is not complete.
TEST_P(KorvelResults, ARunKilledKeepsWhatItMeasuredAndShowsIncomplete)
{
    // Two bores of the virtual part touched in machine coordinates, then a long wait.
    const std::string program
        = dir.Write("slow/ModMain.bas",
                    "Attribute VB_Name = \"modMain\"\r\nOption Explicit\r\n\r\nSub Main()\r\n"
                        + Bore("CIR1", 305, 275) + Bore("CIR2", 395, 275) + "    Sleep 120\r\n"
                        + Bore("CIR3", 350, 320) + "End Sub\r\n");
    dir.Write("slow/ModSupport.bas", "Attribute VB_Name = \"modSupport\"\r\nOption Explicit\r\n");
    dir.Write("slow/partinfo.ini",
              "[Part]\r\nName=Slow part\r\nLanguage=VisualBasic\r\nSerialNumber=SN-9\r\n");
    const pid_t pid = StartKorvel({"run", "--results", Location(), dir.File("slow")});
    // Wait until both circles (X, Y, Z, D and roundness each) have arrived, then kill without
    // warning.
    const int measured = 2 * 5;
    int characteristics = 0;
    for (int i = 0; i < 300 && characteristics < measured; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        try {
            auto store = OpenStore();
            const auto runs = store->ListRuns({});
            characteristics = runs.empty() ? 0 : runs[0].characteristics;
        } catch (const DbError &) {
            // Not made yet.
        }
    }
    kill(pid, SIGKILL);
    Wait(pid);
    ASSERT_EQ(characteristics, measured);

    const ProgramResult list = RunKorvel({"results", "--database", Location(), "list"});
    const auto lines = Lines(list.out);
    ASSERT_EQ(lines.size(), 2u) << list.out << list.err;
    const auto fields = Tabs(lines[1]);
    EXPECT_EQ(fields[2], "Slow part");
    EXPECT_EQ(fields[3], "SN-9");
    EXPECT_EQ(fields[4], "incomplete");
    EXPECT_EQ(fields[5], std::to_string(measured));
}

// Two writers at once, each storing many runs: nothing is lost, nothing doubled.
TEST_P(KorvelResults, TwoWritersAtOnceLoseNothing)
{
    std::string lines;
    for (int run = 0; run < 40; ++run) {
        lines += "!I\n!V PG Bracket\n!V PI SN-" + std::to_string(run) + "\n!S\n";
        for (int f = 0; f < 5; ++f)
            lines += "F|CIR" + std::to_string(f) + "|4\nR|CIR" + std::to_string(f)
                + "|D|12.000|12.010|-0.05|0.05\nR|CIR" + std::to_string(f)
                + "|X|20.000|20.001|-0.1|0.1\n";
        lines += "!T\n";
    }
    const std::string file = dir.Write("runs.txt", lines);
    // The store exists before the writers race (as it does after the first run of a shop).
    OpenStore();
    const pid_t first = StartKorvel({"results", "--database", Location(), "record", file});
    const pid_t second = StartKorvel({"results", "--database", Location(), "record", file});
    EXPECT_EQ(Wait(first), 0);
    EXPECT_EQ(Wait(second), 0);
    auto store = OpenStore();
    const auto runs = store->ListRuns({});
    ASSERT_EQ(runs.size(), 80u);
    int characteristics = 0;
    for (const RunSummary &run : runs) {
        EXPECT_EQ(run.outcome, RunOutcome::Complete);
        characteristics += run.characteristics;
    }
    EXPECT_EQ(characteristics, 80 * 10);
}

TEST_P(KorvelResults, ExportedQifValidatesAndImportsBack)
{
    ASSERT_EQ(RunKorvel({"run", "--quiet", "--results", Location(), kSample}).exitCode, 0);
    const std::string qif = dir.File("run.qif");
    const ProgramResult exported
        = RunKorvel({"results", "--database", Location(), "export", "1", "--qif", "--output", qif});
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    const ProgramResult valid = korvel::test::RunProgram(
        "/usr/bin/xmllint",
        {"--noout", "--nonet", "--schema",
         KORVEL_SOURCE_DIR "/third_party/qif-3.0/QIFApplications/QIFDocument.xsd", qif},
        {}, {{"XML_CATALOG_FILES", KORVEL_SOURCE_DIR "/third_party/qif-3.0/catalog.xml"}});
    EXPECT_EQ(valid.exitCode, 0) << valid.err;

    // Into a fresh SQLite store: the same run, characteristic for characteristic.
    const std::string other = dir.File("other.sqlite3");
    const ProgramResult imported = RunKorvel({"results", "--database", other, "import", qif});
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    auto original = OpenStore()->LoadRun("1");
    auto back = OpenReader(ParseLocation(other))->LoadRun("1");
    ASSERT_TRUE(original && back);
    EXPECT_EQ(back->summary.header.uid, original->summary.header.uid);
    EXPECT_EQ(back->summary.header.program, original->summary.header.program);
    EXPECT_EQ(back->summary.header.serial, original->summary.header.serial);
    EXPECT_EQ(back->summary.header.started, original->summary.header.started);
    EXPECT_EQ(back->summary.outcome, original->summary.outcome);
    EXPECT_EQ(back->summary.header.source, "qif");
    ASSERT_EQ(back->features.size(), original->features.size());
    for (size_t f = 0; f < back->features.size(); ++f) {
        const auto &a = original->features[f];
        const auto &b = back->features[f];
        EXPECT_EQ(b.name, a.name);
        ASSERT_EQ(b.characteristics.size(), a.characteristics.size());
        for (size_t c = 0; c < a.characteristics.size(); ++c) {
            SCOPED_TRACE(a.name + "." + a.characteristics[c].name);
            EXPECT_EQ(b.characteristics[c].name, a.characteristics[c].name);
            EXPECT_EQ(b.characteristics[c].measured, a.characteristics[c].measured);
            EXPECT_EQ(b.characteristics[c].nominal, a.characteristics[c].nominal);
            EXPECT_EQ(b.characteristics[c].lower, a.characteristics[c].lower);
            EXPECT_EQ(b.characteristics[c].upper, a.characteristics[c].upper);
            EXPECT_EQ(b.characteristics[c].status, a.characteristics[c].status);
        }
    }
    // Importing it again keeps one run.
    EXPECT_EQ(RunKorvel({"results", "--database", other, "import", qif}).exitCode, 0);
    EXPECT_EQ(OpenReader(ParseLocation(other))->ListRuns({}).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Engines, KorvelResults,
                         testing::Values(korvel::test::EngineUnderTest::Sqlite,
                                         korvel::test::EngineUnderTest::Postgres),
                         korvel::test::EngineName);

// A QIF document of another program: its characteristics, tolerances and statuses.
TEST(QifImport, ASampleOfAnotherProgramIsRead)
{
    korvel::test::TempDir dir;
    const std::string db = dir.File("r.sqlite3");
    const ProgramResult imported
        = RunKorvel({"results", "--database", db, "import",
                     KORVEL_SOURCE_DIR "/third_party/qif-3.0/samples/testCpp30.qif"});
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    auto store = OpenReader(ParseLocation(db));
    const auto runs = store->ListRuns({});
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].characteristics, 7);
    EXPECT_EQ(runs[0].outOfTolerance, 1);
    const auto run = store->LoadRun(runs[0].header.uid);
    ASSERT_TRUE(run);
    // Grouped by the feature each characteristic belongs to, in the order they come.
    std::vector<std::string> names;
    for (const FeatureResult &feature : run->features)
        for (const CharacteristicResult &c : feature.characteristics)
            names.push_back(feature.name + "." + c.name);
    EXPECT_THAT(names,
                testing::ElementsAre("DAT_A.FLAT1", "DAT_B.DIAM1_B", "DAT_B.PERP1", "DAT_C.DIAM1_C",
                                     "DAT_C.POSN1", "CIRC1.DIAM2", "CIRC1.POSN2"));
    const CharacteristicResult &diameter = run->features[1].characteristics[0];
    EXPECT_DOUBLE_EQ(*diameter.nominal, 12.7);
    EXPECT_DOUBLE_EQ(*diameter.measured, 12.699);
    EXPECT_DOUBLE_EQ(*diameter.lower, -0.3); // offsets, not limits
    EXPECT_DOUBLE_EQ(*diameter.upper, 0.3);
    const CharacteristicResult &limits = run->features[3].characteristics[0]; // DIAM2: 6.3..6.5
    EXPECT_EQ(limits.name, "DIAM2");
    EXPECT_FALSE(limits.nominal); // limits without a target: no nominal to offset from
    EXPECT_EQ(limits.status, ToleranceStatus::Out);
    const CharacteristicResult &flatness = run->features[0].characteristics[0];
    EXPECT_DOUBLE_EQ(*flatness.upper, 0.1);
    EXPECT_DOUBLE_EQ(*flatness.measured, 0.023);
    EXPECT_EQ(flatness.status, ToleranceStatus::In);
    // Something that is not QIF is refused with a reason.
    const std::string notQif = dir.Write("x.qif", "<html/>");
    const ProgramResult refused = RunKorvel({"results", "--database", db, "import", notQif});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_THAT(refused.err, HasSubstr("not a QIF document"));
}
