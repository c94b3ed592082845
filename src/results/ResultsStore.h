#pragma once

#include "results/ResultsDatabase.h"
#include "results/ResultsRecord.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korvel::results {

// Takes the writes of runs; the store itself, or a store that spools while its server is away.
class ResultsSink
{
public:
    virtual ~ResultsSink() = default;
    // Applies one write; DbError when it could not be kept (the caller may try again).
    virtual void Write(const ResultsOp &op) = 0;
};

struct RunSummary
{
    int64_t id = 0;
    RunHeader header;
    std::string ended;
    RunOutcome outcome = RunOutcome::Running;
    int characteristics = 0;
    int outOfTolerance = 0;
};

struct RunDetail
{
    RunSummary summary;
    std::vector<FeatureResult> features;
};

// Which runs a listing shows; empty fields do not filter. Dates compare as "YYYY-MM-DD"
// prefixes of the start (UTC); until includes its whole day.
struct RunFilter
{
    std::string program;
    std::string serial;
    std::string since;
    std::string until;
    int limit = 0; // 0: all
};

// One value of a characteristic in one run, oldest run first.
struct SeriesPoint
{
    int64_t runId = 0;
    std::string started;
    std::string serial;
    double measured = 0;
    std::optional<double> nominal, lower, upper;
};

// The results of runs in one database, SQLite or PostgreSQL, through the same SQL. Opening
// brings the schema to the current version (migrations run in one transaction, under a lock
// that other processes wait for).
class ResultsStore : public ResultsSink
{
public:
    static constexpr int kSchemaVersion = 2;

    // DbError when the database cannot be reached or is of a newer version than this program.
    explicit ResultsStore(std::unique_ptr<ResultsDatabase> db);

    ResultsDatabase &Database() { return *m_db; }
    int SchemaVersion();

    void Write(const ResultsOp &op) override;

    std::vector<RunSummary> ListRuns(const RunFilter &filter);
    // A run by its number or its uid; nullopt when there is none.
    std::optional<RunDetail> LoadRun(const std::string &reference);
    // The measured values of FEATURE.CHARACTERISTIC in the runs of a program.
    std::vector<SeriesPoint> Series(const std::string &program, const std::string &feature,
                                    const std::string &characteristic);
    // The programs that have runs, the one with the newest run first.
    std::vector<std::string> Programs();
    // The characteristics the runs of a program have measured, as (feature, characteristic),
    // in the order of the last run that has each.
    std::vector<std::pair<std::string, std::string>> CharacteristicsOf(const std::string &program);

    // Brings a database to the given version (for tests of the migrations: a store made by an
    // older program). 0 means the current one.
    static void Migrate(ResultsDatabase &db, int targetVersion = 0);

private:
    int64_t RunId(const std::string &uid);
    void BeginRun(const RunHeader &header);
    void AddFeature(const std::string &uid, const FeatureResult &feature);
    void EndRun(const std::string &uid, const std::string &ended, RunOutcome outcome);
    RunSummary SummaryOf(const DbRow &row);

    std::unique_ptr<ResultsDatabase> m_db;
};

} // namespace korvel::results
