#include "StoreFixture.h"

#include "results/ResultsRecord.h"

#include <gmock/gmock.h>

using namespace korvel::results;
using korvel::test::EngineUnderTest;
using korvel::test::StoreTest;

namespace {

ResultsOp Begin(const std::string &uid, const std::string &program, const std::string &serial,
                const std::string &started)
{
    ResultsOp op;
    op.kind = ResultsOp::Kind::BeginRun;
    op.header.uid = uid;
    op.header.program = program;
    op.header.serial = serial;
    op.header.operatorName = "Ann";
    op.header.machine = "CMM 3";
    op.header.started = started;
    op.header.labels = {{0, "Order", "A-17"}, {3, "Shift", "late"}};
    return op;
}

ResultsOp Feature(const std::string &uid, int seq, const std::string &name,
                  std::vector<CharacteristicResult> characteristics)
{
    ResultsOp op;
    op.kind = ResultsOp::Kind::AddFeature;
    op.header.uid = uid;
    op.feature.seq = seq;
    op.feature.name = name;
    op.feature.typeCode = 2;
    op.feature.characteristics = std::move(characteristics);
    return op;
}

CharacteristicResult Char(int seq, const std::string &name, double nominal, double measured,
                          ToleranceStatus status)
{
    CharacteristicResult c;
    c.seq = seq;
    c.name = name;
    c.nominal = nominal;
    c.measured = measured;
    c.lower = -0.05;
    c.upper = 0.05;
    c.deviation = measured - nominal;
    c.status = status;
    c.decimals = 3;
    return c;
}

ResultsOp End(const std::string &uid, RunOutcome outcome)
{
    ResultsOp op;
    op.kind = ResultsOp::Kind::EndRun;
    op.header.uid = uid;
    op.ended = "2026-12-13T10:05:00.000Z";
    op.outcome = outcome;
    return op;
}

} // namespace

TEST_P(StoreTest, ARunReadsBackAsWritten)
{
    auto store = OpenStore();
    EXPECT_EQ(store->SchemaVersion(), ResultsStore::kSchemaVersion);
    store->Write(Begin("u1", "Bracket", "SN-1", "2026-12-13T10:00:00.000Z"));
    store->Write(Feature("u1", 0, "CIRCLE1",
                         {Char(0, "X", 50, 50.012, ToleranceStatus::In),
                          Char(1, "D", 10, 10.07, ToleranceStatus::Out)}));
    CharacteristicResult actualOnly;
    actualOnly.name = "FLAT";
    actualOnly.measured = 0.004;
    store->Write(Feature("u1", 1, "PLANE1", {actualOnly}));
    store->Write(End("u1", RunOutcome::Complete));

    const auto run = store->LoadRun("u1");
    ASSERT_TRUE(run);
    EXPECT_EQ(run->summary.header.program, "Bracket");
    EXPECT_EQ(run->summary.header.serial, "SN-1");
    EXPECT_EQ(run->summary.header.operatorName, "Ann");
    EXPECT_EQ(run->summary.header.machine, "CMM 3");
    EXPECT_EQ(run->summary.outcome, RunOutcome::Complete);
    EXPECT_EQ(run->summary.ended, "2026-12-13T10:05:00.000Z");
    EXPECT_EQ(run->summary.characteristics, 3);
    EXPECT_EQ(run->summary.outOfTolerance, 1);
    ASSERT_EQ(run->summary.header.labels.size(), 2u);
    EXPECT_EQ(run->summary.header.labels[1].index, 3);
    EXPECT_EQ(run->summary.header.labels[1].label, "Shift");
    EXPECT_EQ(run->summary.header.labels[1].value, "late");
    ASSERT_EQ(run->features.size(), 2u);
    ASSERT_EQ(run->features[0].characteristics.size(), 2u);
    const CharacteristicResult &d = run->features[0].characteristics[1];
    EXPECT_EQ(d.name, "D");
    EXPECT_DOUBLE_EQ(*d.measured, 10.07);
    EXPECT_DOUBLE_EQ(*d.lower, -0.05);
    EXPECT_EQ(d.status, ToleranceStatus::Out);
    EXPECT_EQ(d.decimals, 3);
    const CharacteristicResult &flat = run->features[1].characteristics[0];
    EXPECT_FALSE(flat.nominal);
    EXPECT_FALSE(flat.upper);
    EXPECT_EQ(flat.status, ToleranceStatus::None);

    // The run number finds it too.
    const auto byNumber = store->LoadRun(std::to_string(run->summary.id));
    ASSERT_TRUE(byNumber);
    EXPECT_EQ(byNumber->summary.header.uid, "u1");
    EXPECT_FALSE(store->LoadRun("nope"));
}

TEST_P(StoreTest, EveryWriteAppliedTwiceIsKeptOnce)
{
    auto store = OpenStore();
    const std::vector<ResultsOp> ops
        = {Begin("u2", "P", "S", "2026-12-13T10:00:00.000Z"),
           Feature("u2", 0, "C", {Char(0, "X", 1, 1.01, ToleranceStatus::In)}),
           Feature("u2", 0, "C", {Char(1, "Y", 2, 2.01, ToleranceStatus::In)}),
           End("u2", RunOutcome::Aborted)};
    for (int round = 0; round < 2; ++round)
        for (const ResultsOp &op : ops)
            store->Write(op);
    const auto run = store->LoadRun("u2");
    ASSERT_TRUE(run);
    EXPECT_EQ(run->summary.characteristics, 2);
    ASSERT_EQ(run->features.size(), 1u);
    EXPECT_EQ(run->features[0].characteristics.size(), 2u);
    EXPECT_EQ(run->summary.header.labels.size(), 2u);
    EXPECT_EQ(run->summary.outcome, RunOutcome::Aborted);
    EXPECT_EQ(store->ListRuns({}).size(), 1u);
}

TEST_P(StoreTest, AFeatureOfAnUnknownRunIsRefused)
{
    auto store = OpenStore();
    EXPECT_THROW(store->Write(Feature("ghost", 0, "C", {})), DbError);
    EXPECT_THROW(store->Write(End("ghost", RunOutcome::Complete)), DbError);
}

TEST_P(StoreTest, ListingFiltersByProgramSerialAndDate)
{
    auto store = OpenStore();
    store->Write(Begin("a", "Bracket", "SN-1", "2026-12-01T08:00:00.000Z"));
    store->Write(Begin("b", "Bracket", "SN-2", "2026-12-08T23:59:59.000Z"));
    store->Write(Begin("c", "Housing", "SN-2", "2026-12-09T00:00:00.000Z"));
    const auto uids = [&](const RunFilter &filter) {
        std::vector<std::string> list;
        for (const RunSummary &run : store->ListRuns(filter))
            list.push_back(run.header.uid);
        return list;
    };
    using testing::ElementsAre;
    EXPECT_THAT(uids({}), ElementsAre("c", "b", "a"));
    EXPECT_THAT(uids({"Bracket", "", "", "", 0}), ElementsAre("b", "a"));
    EXPECT_THAT(uids({"", "SN-2", "", "", 0}), ElementsAre("c", "b"));
    EXPECT_THAT(uids({"", "", "2026-12-02", "2026-12-08", 0}), ElementsAre("b"));
    EXPECT_THAT(uids({"", "", "2026-12-09", "", 0}), ElementsAre("c"));
    EXPECT_THAT(uids({"", "", "", "", 2}), ElementsAre("c", "b"));
    // A filter is a value, never SQL.
    EXPECT_THAT(uids({"' OR '1'='1", "", "", "", 0}), ElementsAre());
}

TEST_P(StoreTest, SeriesFollowsTheRunsOfAProgramInOrder)
{
    auto store = OpenStore();
    for (int i = 0; i < 5; ++i) {
        const std::string uid = "s" + std::to_string(i);
        store->Write(Begin(uid, i == 2 ? "Other" : "Bracket", "SN",
                           "2026-12-1" + std::to_string(i) + "T08:00:00.000Z"));
        store->Write(Feature(uid, 0, "CIRCLE1",
                             {Char(0, "X", 50, 50 + i * 0.01, ToleranceStatus::In),
                              Char(1, "D", 10, 10 - i * 0.01, ToleranceStatus::In)}));
    }
    const auto series = store->Series("Bracket", "CIRCLE1", "D");
    ASSERT_EQ(series.size(), 4u);
    EXPECT_DOUBLE_EQ(series[0].measured, 10);
    EXPECT_DOUBLE_EQ(series[3].measured, 9.96);
    EXPECT_DOUBLE_EQ(*series[3].nominal, 10);
    EXPECT_DOUBLE_EQ(*series[3].upper, 0.05);
    const auto list = store->CharacteristicsOf("Bracket");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], std::make_pair(std::string("CIRCLE1"), std::string("X")));
    EXPECT_EQ(list[1], std::make_pair(std::string("CIRCLE1"), std::string("D")));
}

TEST_P(StoreTest, AnOlderSchemaIsMigratedWithItsRunsKept)
{
    {
        // A store as the first version of the program left it.
        auto db = GetParam() == EngineUnderTest::Sqlite
            ? OpenSqliteDatabase(dir.File("Results/results.sqlite3"))
            : OpenPostgresDatabase(Location());
        ResultsStore::Migrate(*db, 1);
        db->Exec("INSERT INTO runs (uid, program, serial, operator_name, machine, library, "
                 "started, outcome) VALUES ('old', 'Bracket', 'SN-0', 'Ann', 'M', '', "
                 "'2026-01-01T00:00:00.000Z', 'complete')");
        EXPECT_THROW(db->Query("SELECT source FROM runs"), DbError);
    }
    auto store = OpenStore();
    EXPECT_EQ(store->SchemaVersion(), 2);
    const auto run = store->LoadRun("old");
    ASSERT_TRUE(run);
    EXPECT_EQ(run->summary.header.source, "run");
    EXPECT_EQ(run->summary.outcome, RunOutcome::Complete);
}

TEST_P(StoreTest, ANewerSchemaIsRefused)
{
    {
        auto store = OpenStore();
        store->Database().Exec("INSERT INTO schema_version (version) VALUES (99)");
    }
    try {
        OpenStore();
        FAIL() << "a store of version 99 was opened";
    } catch (const DbError &error) {
        EXPECT_THAT(error.what(), testing::HasSubstr("99"));
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, StoreTest,
                         testing::Values(EngineUnderTest::Sqlite, EngineUnderTest::Postgres),
                         korvel::test::EngineName);
