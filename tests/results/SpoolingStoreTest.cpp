#include "PostgresServer.h"

#include "results/ResultsLocation.h"
#include "results/ResultsRecorder.h"
#include "results/SpoolingStore.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>

#include <fstream>

using namespace korvel::results;
using korvel::test::PostgresServer;
using korvel::test::TempDir;

namespace {

std::string FileText(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> FeatureLines(int n)
{
    const std::string name = "CIRCLE" + std::to_string(n);
    return {"F|" + name + "|2",
            "R|" + name + "|X|" + std::to_string(n) + ".000|" + std::to_string(n) + ".010|-0.1|0.1",
            "R|" + name + "|D|10.000|10.020|-0.05|0.05"};
}

} // namespace

// The server goes away in the middle of a run and comes back: every result arrives, once.
TEST(SpoolingStore, ResultsOfARunWhileTheServerIsAwayArriveExactlyOnce)
{
    PostgresServer server;
    const std::string address = server.Address(server.CreateDatabase());
    TempDir dir;
    auto spool = std::make_shared<SpoolingStore>(address, dir.File("spool.sqlite3"));
    spool->SetRetryPause(std::chrono::milliseconds(0));
    spool->SetConnectTimeout(2);
    ResultsRecorder recorder(spool);
    for (const char *line : {"!I", "!V PG Bracket", "!V PI SN-7", "!S"})
        recorder.Take(line);
    for (int n = 1; n <= 3; ++n) {
        for (const std::string &line : FeatureLines(n))
            recorder.Take(line);
        recorder.FeatureBoundary();
    }
    EXPECT_EQ(spool->Pending(), 0);

    server.Stop();
    for (int n = 4; n <= 6; ++n) {
        for (const std::string &line : FeatureLines(n))
            recorder.Take(line);
        recorder.FeatureBoundary();
    }
    // The run went on: nothing was refused, everything waits in the spool.
    EXPECT_EQ(recorder.Unsent(), 0u);
    EXPECT_EQ(spool->Pending(), 3);
    EXPECT_FALSE(spool->LastError().empty());
    EXPECT_THAT(spool->LastError(), testing::Not(testing::HasSubstr(server.Password())));
    EXPECT_THAT(FileText(dir.File("spool.sqlite3")),
                testing::Not(testing::HasSubstr(server.Password())));

    server.Start();
    for (const std::string &line : FeatureLines(7))
        recorder.Take(line);
    recorder.Take("!T");
    EXPECT_EQ(spool->Pending(), 0);
    // Sending again what has arrived changes nothing.
    EXPECT_TRUE(spool->Flush());

    ResultsStore store(OpenPostgresDatabase(address));
    const auto runs = store.ListRuns({});
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].outcome, RunOutcome::Complete);
    EXPECT_EQ(runs[0].characteristics, 14);
    const auto run = store.LoadRun(runs[0].header.uid);
    ASSERT_EQ(run->features.size(), 7u);
    for (int n = 0; n < 7; ++n) {
        EXPECT_EQ(run->features[n].name, "CIRCLE" + std::to_string(n + 1));
        EXPECT_EQ(run->features[n].characteristics.size(), 2u);
    }
    const auto rows = store.Database().Query(
        "SELECT COUNT(*), COUNT(DISTINCT feature || '/' || name) FROM characteristics");
    EXPECT_EQ(IntegerOf(rows[0][0]), 14);
    EXPECT_EQ(IntegerOf(rows[0][1]), 14);
}

// A writer that could not reach the server at all keeps everything; a later writer (another
// process, another run) sends it first.
TEST(SpoolingStore, ASpoolLeftBehindIsSentByTheNextWriter)
{
    PostgresServer server;
    const std::string address = server.Address(server.CreateDatabase());
    TempDir dir;
    server.Stop();
    {
        auto spool = std::make_shared<SpoolingStore>(address, dir.File("spool.sqlite3"));
        spool->SetConnectTimeout(1);
        ResultsRecorder recorder(spool);
        for (const char *line : {"!I", "!V PG Bracket", "!S"})
            recorder.Take(line);
        for (const std::string &line : FeatureLines(1))
            recorder.Take(line);
        recorder.Take("!T");
        EXPECT_EQ(spool->Pending(), 3);
    }
    server.Start();
    SpoolingStore later(address, dir.File("spool.sqlite3"));
    EXPECT_EQ(later.Pending(), 3);
    EXPECT_TRUE(later.Flush());
    EXPECT_EQ(later.Pending(), 0);
    ResultsStore store(OpenPostgresDatabase(address));
    const auto runs = store.ListRuns({});
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].characteristics, 2);
    EXPECT_EQ(runs[0].outcome, RunOutcome::Complete);
}

TEST(SpoolingStore, ConnectionFailuresNeverShowThePassword)
{
    // Nothing listens on port 1.
    const std::string address = "postgresql://ann:Geheim-42@127.0.0.1:1/results";
    try {
        OpenPostgresDatabase(address, 1);
        FAIL() << "connected to nothing";
    } catch (const DbError &error) {
        EXPECT_TRUE(error.LostConnection());
        EXPECT_THAT(error.what(), testing::Not(testing::HasSubstr("Geheim-42")));
        EXPECT_THAT(error.what(), testing::HasSubstr("ann:***@127.0.0.1:1"));
    }
}
