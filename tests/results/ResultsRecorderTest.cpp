#include "StoreFixture.h"

#include "results/ResultsRecorder.h"

#include <gmock/gmock.h>

using namespace korvel::results;
using korvel::test::StoreTest;

namespace {

// The stream the report handler sends for a run of two features.
const std::vector<std::string> kRunStart = {
    "!I",      "!V MN CMM 3",   "!V LN Lib",     "!V PI SN-42",  "!V PG Bracket", "!V UN Ann",
    "!V GG 0", "!V DL 0 Order", "!V DL 3 Shift", "!V DV 0 A-17", "!V DV 3 late",  "!S",
};

const std::vector<std::string> kFirstFeature = {
    "F|CIRCLE1|2",
    "R|CIRCLE1|X|50.000|50.012|-0.100|0.100",
    "R|CIRCLE1|D|10.000|10.060|-0.050|0.050",
    "T|a note",
};

const std::vector<std::string> kSecondFeature = {
    "F|PLANE1|1",
    "R|PLANE1|Z|0.000|0.050|-0.050|0.050", // on the limit: in tolerance
    "R|PLANE1|FLAT||0.004||",
};

class Recording : public StoreTest
{
protected:
    std::shared_ptr<ResultsStore> Writer()
    {
        return std::shared_ptr<ResultsStore>(OpenStore().release());
    }
    static void Feed(ResultsRecorder &recorder, const std::vector<std::string> &lines)
    {
        for (const std::string &line : lines)
            recorder.Take(line);
    }
};

// Writes that fail until told otherwise.
class FlakySink : public ResultsSink
{
public:
    explicit FlakySink(std::shared_ptr<ResultsSink> target)
        : m_target(std::move(target))
    {
    }
    void Write(const ResultsOp &op) override
    {
        if (failing)
            throw DbError("away", true);
        m_target->Write(op);
    }
    bool failing = true;

private:
    std::shared_ptr<ResultsSink> m_target;
};

} // namespace

TEST_P(Recording, ARunOfReportLinesIsStoredWithItsHeader)
{
    auto store = Writer();
    ResultsRecorder recorder(store, [] { return std::string("2026-12-13T09:00:00.000Z"); });
    Feed(recorder, kRunStart);
    Feed(recorder, kFirstFeature);
    Feed(recorder, kSecondFeature);
    recorder.Take("!T");

    const auto runs = store->ListRuns({});
    ASSERT_EQ(runs.size(), 1u);
    const auto run = store->LoadRun(runs[0].header.uid);
    ASSERT_TRUE(run);
    const RunHeader &h = run->summary.header;
    EXPECT_EQ(h.program, "Bracket");
    EXPECT_EQ(h.serial, "SN-42");
    EXPECT_EQ(h.operatorName, "Ann");
    EXPECT_EQ(h.machine, "CMM 3");
    EXPECT_EQ(h.library, "Lib");
    EXPECT_EQ(h.started, "2026-12-13T09:00:00.000Z");
    ASSERT_EQ(h.labels.size(), 2u);
    EXPECT_EQ(h.labels[0].label, "Order");
    EXPECT_EQ(h.labels[0].value, "A-17");
    EXPECT_EQ(h.labels[1].index, 3);
    EXPECT_EQ(h.labels[1].value, "late");
    EXPECT_EQ(run->summary.outcome, RunOutcome::Complete);
    ASSERT_EQ(run->features.size(), 2u);
    EXPECT_EQ(run->features[0].typeCode, 2);
    const auto &circle = run->features[0].characteristics;
    ASSERT_EQ(circle.size(), 2u);
    EXPECT_EQ(circle[0].status, ToleranceStatus::In);
    EXPECT_NEAR(*circle[0].deviation, 0.012, 1e-12);
    EXPECT_EQ(circle[1].status, ToleranceStatus::Out);
    const auto &plane = run->features[1].characteristics;
    ASSERT_EQ(plane.size(), 2u);
    EXPECT_EQ(plane[0].status, ToleranceStatus::In);
    EXPECT_EQ(plane[1].status, ToleranceStatus::None);
    EXPECT_FALSE(plane[1].nominal);
    EXPECT_DOUBLE_EQ(*plane[1].measured, 0.004);
}

TEST_P(Recording, AFeatureIsWrittenWhenItEndsOrAtABoundary)
{
    auto store = Writer();
    ResultsRecorder recorder(store);
    Feed(recorder, kRunStart);
    Feed(recorder, kFirstFeature);
    const auto count = [&] {
        return store->ListRuns({})[0].characteristics;
    };
    EXPECT_EQ(count(), 0); // the feature may still grow
    recorder.FeatureBoundary();
    EXPECT_EQ(count(), 2);
    recorder.Take("R|CIRCLE1|Y|0|0.001|-0.1|0.1"); // the same feature goes on
    recorder.Take("F|PLANE1|1");
    EXPECT_EQ(count(), 3);
    // Killed here: what was measured stays, and the run shows as not complete.
    const auto runs = store->ListRuns({});
    EXPECT_EQ(runs[0].outcome, RunOutcome::Running);
    const auto run = store->LoadRun(runs[0].header.uid);
    ASSERT_EQ(run->features.size(), 1u);
    EXPECT_EQ(run->features[0].characteristics.size(), 3u);
}

TEST_P(Recording, AnAbortAndANewStartWithoutEndBothEndAsAborted)
{
    auto store = Writer();
    ResultsRecorder recorder(store);
    Feed(recorder, kRunStart);
    Feed(recorder, kFirstFeature);
    recorder.Take("!A");
    Feed(recorder, kRunStart);
    Feed(recorder, kSecondFeature);
    Feed(recorder, kRunStart); // the second run never ended
    recorder.Take("!T");
    const auto runs = store->ListRuns({});
    ASSERT_EQ(runs.size(), 3u);
    // Newest first.
    EXPECT_EQ(runs[0].outcome, RunOutcome::Complete);
    EXPECT_EQ(runs[1].outcome, RunOutcome::Aborted);
    EXPECT_EQ(runs[1].characteristics, 2);
    EXPECT_EQ(runs[2].outcome, RunOutcome::Aborted);
    EXPECT_EQ(runs[2].characteristics, 2);
}

TEST_P(Recording, WritesThatFailAreKeptInOrderAndSentLater)
{
    auto store = Writer();
    auto flaky = std::make_shared<FlakySink>(store);
    ResultsRecorder recorder(flaky);
    Feed(recorder, kRunStart);
    Feed(recorder, kFirstFeature);
    Feed(recorder, kSecondFeature);
    EXPECT_EQ(recorder.Unsent(), 2u);
    EXPECT_EQ(recorder.LastError(), "away");
    flaky->failing = false;
    recorder.Take("!T");
    EXPECT_EQ(recorder.Unsent(), 0u);
    const auto runs = store->ListRuns({});
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].characteristics, 4);
    EXPECT_EQ(runs[0].outcome, RunOutcome::Complete);
}

TEST(ResultLine, TolerancesAreSignedOffsetsAndALimitIsIn)
{
    struct Row
    {
        const char *line;
        ToleranceStatus status;
        double deviation;
    } rows[] = {
        {"R|F|X|10.000|10.100|-0.100|0.100", ToleranceStatus::In, 0.1},
        {"R|F|X|10.000|10.101|-0.100|0.100", ToleranceStatus::Out, 0.101},
        {"R|F|X|10.000|9.900|-0.100|0.100", ToleranceStatus::In, -0.1},
        {"R|F|X|10.000|9.899|-0.100|", ToleranceStatus::Out, -0.101},
        {"R|F|X|10.000|12.000||0.5", ToleranceStatus::Out, 2},
        {"R|F|X|10.000|12.000||", ToleranceStatus::None, 2},
        {"R|F|X|+1.5| 1.25 |-0.3|+0.3", ToleranceStatus::In, -0.25},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.line);
        std::string feature;
        const CharacteristicResult c = ParseResultLine(row.line, &feature);
        EXPECT_EQ(feature, "F");
        EXPECT_EQ(c.status, row.status);
        ASSERT_TRUE(c.deviation);
        EXPECT_NEAR(*c.deviation, row.deviation, 1e-12);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, Recording,
                         testing::Values(korvel::test::EngineUnderTest::Sqlite,
                                         korvel::test::EngineUnderTest::Postgres),
                         korvel::test::EngineName);
