/*
 * Keeps results in a SQL database reached through ResultsDatabase. Construction migrates the
 * schema, Write applies each ResultsOp in one transaction, and the read methods rebuild runs,
 * details, trends and listings. Migrate runs the numbered scripts in kMigrations that lie above
 * the version recorded in schema_version and records each one it runs. Writes find the run's
 * numeric id from its uid through RunId, and every insert uses ON CONFLICT DO NOTHING, so a resent
 * op leaves the rows as they were. ListRuns and LoadRun select kRunColumns and read them with
 * SummaryOf, so both must keep the same column order.
 */
#include "results/ResultsStore.h"

#include <algorithm>
#include <map>

namespace korvel::results {

namespace {

// The version is the schema version that a script brings the database to.
struct Migration
{
    int version;
    const char *sql; // "{id}" stands for the engine's self-numbering key column
};

// Every change of the schema is a new entry at the end; an entry once released never changes.
const Migration kMigrations[] = {
    {1, R"sql(
CREATE TABLE runs (
    id            {id},
    uid           TEXT NOT NULL UNIQUE,
    program       TEXT NOT NULL,
    serial        TEXT NOT NULL,
    operator_name TEXT NOT NULL,
    machine       TEXT NOT NULL,
    library       TEXT NOT NULL,
    started       TEXT NOT NULL,
    ended         TEXT,
    outcome       TEXT NOT NULL
);
CREATE INDEX runs_program ON runs (program, started);
CREATE INDEX runs_serial ON runs (serial);
CREATE TABLE run_labels (
    run_id BIGINT NOT NULL REFERENCES runs (id) ON DELETE CASCADE,
    idx    INTEGER NOT NULL,
    label  TEXT NOT NULL,
    value  TEXT NOT NULL,
    PRIMARY KEY (run_id, idx)
);
CREATE TABLE features (
    run_id    BIGINT NOT NULL REFERENCES runs (id) ON DELETE CASCADE,
    seq       INTEGER NOT NULL,
    name      TEXT NOT NULL,
    type_code INTEGER NOT NULL,
    PRIMARY KEY (run_id, seq)
);
CREATE TABLE characteristics (
    run_id      BIGINT NOT NULL,
    feature_seq INTEGER NOT NULL,
    seq         INTEGER NOT NULL,
    feature     TEXT NOT NULL,
    name        TEXT NOT NULL,
    nominal     DOUBLE PRECISION,
    measured    DOUBLE PRECISION,
    lower_tol   DOUBLE PRECISION,
    upper_tol   DOUBLE PRECISION,
    deviation   DOUBLE PRECISION,
    status      TEXT NOT NULL,
    decimals    INTEGER NOT NULL,
    PRIMARY KEY (run_id, feature_seq, seq),
    FOREIGN KEY (run_id, feature_seq) REFERENCES features (run_id, seq) ON DELETE CASCADE
);
)sql"},
    // Imported runs are told from measured ones; the trend of one characteristic is found
    // without reading every run.
    {2, R"sql(
ALTER TABLE runs ADD COLUMN source TEXT NOT NULL DEFAULT 'run';
CREATE INDEX characteristics_series ON characteristics (feature, name, run_id);
)sql"},
};

// Replaces every "{id}" with the engine's column type before the script is run.
std::string Expand(std::string sql, const std::string &idType)
{
    for (size_t at = sql.find("{id}"); at != std::string::npos; at = sql.find("{id}", at))
        sql.replace(at, 4, idType);
    return sql;
}

// An empty schema_version gives 0, whether as no row or as a row whose value is not an integer.
int CurrentVersion(ResultsDatabase &db)
{
    const auto rows = db.Query("SELECT MAX(version) FROM schema_version");
    return rows.empty() ? 0 : int(IntegerOf(rows[0][0]).value_or(0));
}

const char *const kRunColumns
    = "r.id, r.uid, r.program, r.serial, r.operator_name, r.machine, r.library, r.started, "
      "r.ended, r.outcome, r.source, "
      "(SELECT COUNT(*) FROM characteristics c WHERE c.run_id = r.id), "
      "(SELECT COUNT(*) FROM characteristics c WHERE c.run_id = r.id AND c.status = 'OUT')";

} // namespace

void ResultsStore::Migrate(ResultsDatabase &db, int targetVersion)
{
    // Zero or a negative target means the newest version.
    if (targetVersion <= 0)
        targetVersion = kSchemaVersion;
    // Reading the version, the scripts and their version rows share one transaction, so a failing
    // script leaves no version recorded for it.
    InTransaction(db, [&] {
        db.LockSchema();
        db.ExecScript("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
        const int version = CurrentVersion(db);
        if (version > kSchemaVersion)
            throw DbError(db.Describe() + ": the results database has schema version "
                              + std::to_string(version) + "; this program knows up to "
                              + std::to_string(kSchemaVersion),
                          false);
        for (const Migration &migration : kMigrations) {
            // For example, at version 1 with target 2 only script 2 runs; a new database with
            // target 1 gets script 1 only.
            if (migration.version <= version || migration.version > targetVersion)
                continue;
            db.ExecScript(Expand(migration.sql, db.IdColumnType()));
            db.Exec("INSERT INTO schema_version (version) VALUES ($1)",
                    {int64_t(migration.version)});
        }
    });
}

ResultsStore::ResultsStore(std::unique_ptr<ResultsDatabase> db)
    : m_db(std::move(db))
{
    // A failing migration throws out of the constructor.
    Migrate(*m_db);
}

int ResultsStore::SchemaVersion()
{
    return CurrentVersion(*m_db);
}

void ResultsStore::Write(const ResultsOp &op)
{
    // An exception from any step leaves Write, which is how ResultsRecorder learns to keep the op
    // and retry it.
    InTransaction(*m_db, [&] {
        switch (op.kind) {
        case ResultsOp::Kind::BeginRun:
            BeginRun(op.header);
            break;
        case ResultsOp::Kind::AddFeature:
            AddFeature(op.header.uid, op.feature);
            break;
        case ResultsOp::Kind::EndRun:
            EndRun(op.header.uid, op.ended, op.outcome);
            break;
        }
    });
}

int64_t ResultsStore::RunId(const std::string &uid)
{
    // Serves as the existence check for every write: an unknown uid throws.
    const auto rows = m_db->Query("SELECT id FROM runs WHERE uid = $1", {uid});
    if (rows.empty())
        throw DbError(m_db->Describe() + ": no run " + uid + " to add to", false);
    return IntegerOf(rows[0][0]).value_or(0);
}

void ResultsStore::BeginRun(const RunHeader &h)
{
    // A new run is always stored as running; a repeated BeginRun keeps the first row, including
    // its start time.
    m_db->Exec("INSERT INTO runs (uid, program, serial, operator_name, machine, library, started, "
               "outcome, source) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9) "
               "ON CONFLICT (uid) DO NOTHING",
               {h.uid, h.program, h.serial, h.operatorName, h.machine, h.library, h.started,
                std::string(OutcomeName(RunOutcome::Running)), h.source});
    // The id is read back because the insert may have been skipped.
    const int64_t run = RunId(h.uid);
    for (const RunLabel &label : h.labels)
        m_db->Exec("INSERT INTO run_labels (run_id, idx, label, value) VALUES ($1, $2, $3, $4) "
                   "ON CONFLICT (run_id, idx) DO NOTHING",
                   {run, int64_t(label.index), label.label, label.value});
}

void ResultsStore::AddFeature(const std::string &uid, const FeatureResult &f)
{
    const int64_t run = RunId(uid);
    // A later flush of the same feature skips this row and adds only characteristics with new
    // seqs.
    m_db->Exec("INSERT INTO features (run_id, seq, name, type_code) VALUES ($1, $2, $3, $4) "
               "ON CONFLICT (run_id, seq) DO NOTHING",
               {run, int64_t(f.seq), f.name, int64_t(f.typeCode)});
    // Each characteristic also stores its feature name, so Series and CharacteristicsOf can match
    // it without the features table.
    for (const CharacteristicResult &c : f.characteristics)
        m_db->Exec("INSERT INTO characteristics (run_id, feature_seq, seq, feature, name, nominal, "
                   "measured, lower_tol, upper_tol, deviation, status, decimals) VALUES ($1, $2, "
                   "$3, $4, $5, $6, $7, $8, $9, $10, $11, $12) "
                   "ON CONFLICT (run_id, feature_seq, seq) DO NOTHING",
                   {run, int64_t(f.seq), int64_t(c.seq), f.name, c.name, OptionalNumber(c.nominal),
                    OptionalNumber(c.measured), OptionalNumber(c.lower), OptionalNumber(c.upper),
                    OptionalNumber(c.deviation), std::string(StatusName(c.status)),
                    int64_t(c.decimals)});
}

void ResultsStore::EndRun(const std::string &uid, const std::string &ended, RunOutcome outcome)
{
    RunId(uid); // a run that is not there is an error, not a silent nothing
    // A resent EndRun writes the same values again, leaving the row unchanged.
    m_db->Exec("UPDATE runs SET ended = $2, outcome = $3 WHERE uid = $1",
               {uid, ended, std::string(OutcomeName(outcome))});
}

// Indexes follow kRunColumns; 11 is the number of characteristics and 12 the number out of
// tolerance.
RunSummary ResultsStore::SummaryOf(const DbRow &row)
{
    RunSummary s;
    s.id = IntegerOf(row[0]).value_or(0);
    s.header.uid = TextOf(row[1]);
    s.header.program = TextOf(row[2]);
    s.header.serial = TextOf(row[3]);
    s.header.operatorName = TextOf(row[4]);
    s.header.machine = TextOf(row[5]);
    s.header.library = TextOf(row[6]);
    s.header.started = TextOf(row[7]);
    s.ended = TextOf(row[8]);
    s.outcome = OutcomeFromName(TextOf(row[9]));
    s.header.source = TextOf(row[10]);
    s.characteristics = int(IntegerOf(row[11]).value_or(0));
    s.outOfTolerance = int(IntegerOf(row[12]).value_or(0));
    return s;
}

std::vector<RunSummary> ResultsStore::ListRuns(const RunFilter &filter)
{
    // An empty filter field turns off its condition through "$n = ''". Start times compare as
    // text, which works because they share one fixed-width UTC form.
    std::string sql = std::string("SELECT ") + kRunColumns
        + " FROM runs r WHERE ($1 = '' OR r.program = $1) AND ($2 = '' OR r.serial = $2)"
          " AND ($3 = '' OR r.started >= $3) AND ($4 = '' OR r.started <= $4)"
          " ORDER BY r.started DESC, r.id DESC";
    // Zero or a negative limit returns every matching run.
    if (filter.limit > 0)
        sql += " LIMIT " + std::to_string(filter.limit);
    // "~" sorts after every digit and "T": the whole day of until is in.
    const std::string until = filter.until.empty() ? std::string() : filter.until + "~";
    std::vector<RunSummary> runs;
    for (const DbRow &row : m_db->Query(sql, {filter.program, filter.serial, filter.since, until}))
        runs.push_back(SummaryOf(row));
    return runs;
}

std::optional<RunDetail> ResultsStore::LoadRun(const std::string &reference)
{
    std::vector<DbRow> rows = m_db->Query(
        std::string("SELECT ") + kRunColumns + " FROM runs r WHERE r.uid = $1", {reference});
    // A reference that matches no uid, is all digits and is shorter than 18 characters is tried as
    // the numeric id: "42" finds id 42. A 32-digit uid is never read as an id.
    if (rows.empty() && !reference.empty()
        && reference.find_first_not_of("0123456789") == std::string::npos && reference.size() < 18)
        rows = m_db->Query(std::string("SELECT ") + kRunColumns + " FROM runs r WHERE r.id = $1",
                           {int64_t(std::stoll(reference))});
    if (rows.empty())
        return std::nullopt;
    RunDetail detail;
    detail.summary = SummaryOf(rows[0]);
    const int64_t run = detail.summary.id;
    for (const DbRow &row : m_db->Query(
             "SELECT idx, label, value FROM run_labels WHERE run_id = $1 ORDER BY idx", {run}))
        detail.summary.header.labels.push_back(
            {int(IntegerOf(row[0]).value_or(0)), TextOf(row[1]), TextOf(row[2])});
    // Maps each feature seq to its index in detail.features.
    std::map<int, size_t> bySeq;
    for (const DbRow &row : m_db->Query(
             "SELECT seq, name, type_code FROM features WHERE run_id = $1 ORDER BY seq", {run})) {
        FeatureResult feature;
        feature.seq = int(IntegerOf(row[0]).value_or(0));
        feature.name = TextOf(row[1]);
        feature.typeCode = int(IntegerOf(row[2]).value_or(-1));
        bySeq[feature.seq] = detail.features.size();
        detail.features.push_back(std::move(feature));
    }
    for (const DbRow &row : m_db->Query(
             "SELECT feature_seq, seq, name, nominal, measured, lower_tol, upper_tol, deviation, "
             "status, decimals FROM characteristics WHERE run_id = $1 ORDER BY feature_seq, seq",
             {run})) {
        const auto found = bySeq.find(int(IntegerOf(row[0]).value_or(-1)));
        // A characteristic whose feature row is absent is skipped.
        if (found == bySeq.end())
            continue;
        CharacteristicResult c;
        c.seq = int(IntegerOf(row[1]).value_or(0));
        c.name = TextOf(row[2]);
        c.nominal = NumberOf(row[3]);
        c.measured = NumberOf(row[4]);
        c.lower = NumberOf(row[5]);
        c.upper = NumberOf(row[6]);
        c.deviation = NumberOf(row[7]);
        c.status = StatusFromName(TextOf(row[8]));
        c.decimals = int(IntegerOf(row[9]).value_or(0));
        detail.features[found->second].characteristics.push_back(std::move(c));
    }
    return detail;
}

std::vector<SeriesPoint> ResultsStore::Series(const std::string &program,
                                              const std::string &feature,
                                              const std::string &characteristic)
{
    std::vector<SeriesPoint> points;
    // Unmeasured characteristics are excluded, so the fallback of 0 below is not reached. Order by
    // start, then id, then position keeps repeated names within one run in report order.
    const auto rows = m_db->Query(
        "SELECT r.id, r.started, r.serial, c.measured, c.nominal, c.lower_tol, c.upper_tol "
        "FROM characteristics c JOIN runs r ON r.id = c.run_id "
        "WHERE c.feature = $2 AND c.name = $3 AND r.program = $1 AND c.measured IS NOT NULL "
        "ORDER BY r.started, r.id, c.feature_seq, c.seq",
        {program, feature, characteristic});
    points.reserve(rows.size());
    for (const DbRow &row : rows) {
        SeriesPoint p;
        p.runId = IntegerOf(row[0]).value_or(0);
        p.started = TextOf(row[1]);
        p.serial = TextOf(row[2]);
        p.measured = NumberOf(row[3]).value_or(0);
        p.nominal = NumberOf(row[4]);
        p.lower = NumberOf(row[5]);
        p.upper = NumberOf(row[6]);
        points.push_back(std::move(p));
    }
    return points;
}

std::vector<std::string> ResultsStore::Programs()
{
    std::vector<std::string> list;
    // Each program appears once, the most recently started first.
    for (const DbRow &row : m_db->Query(
             "SELECT program FROM runs GROUP BY program ORDER BY MAX(started) DESC, program"))
        list.push_back(TextOf(row[0]));
    return list;
}

std::vector<std::pair<std::string, std::string>>
ResultsStore::CharacteristicsOf(const std::string &program)
{
    std::vector<std::pair<std::string, std::string>> list;
    // Pairs are ordered by the first position they take in any run: feature 2, characteristic 5
    // gives 200005, which follows report order while seqs stay below 100000.
    const auto rows = m_db->Query(
        "SELECT c.feature, c.name, MAX(c.run_id), MIN(c.feature_seq * 100000 + c.seq) "
        "FROM characteristics c JOIN runs r ON r.id = c.run_id WHERE r.program = $1 "
        "GROUP BY c.feature, c.name ORDER BY 4",
        {program});
    for (const DbRow &row : rows)
        list.emplace_back(TextOf(row[0]), TextOf(row[1]));
    return list;
}

} // namespace korvel::results
