// The results database under load.
//
// BM_StoreRun: a run of 1,000 characteristics (100 features of 10) stored through the report
// path's recorder (parsing the result lines, one transaction per feature), against a bare
// insert of the same rows into the same engine with the same transactions (prepared
// statements, nothing else). Counter "ratio" = ours / bare; the goal is <= 2. SQLite always;
// PostgreSQL too when KORVEL_BENCH_POSTGRES holds a postgresql:// address of an empty
// database to use.
// BM_Spc: reading the series of one characteristic over 10,000 runs and computing its figures;
// counter "budget_ratio" = time / 50 ms (goal < 1).
// BM_TrendsPaint: the Trends chart painting 10,000 points into a 1280x600 image; counter
// "budget_ratio" = time / 16 ms (goal < 1).
#include "monitors/ui/TrendsChart.h"
#include "results/ResultsCsv.h"
#include "results/ResultsLocation.h"
#include "results/ResultsRecorder.h"
#include "results/ResultsStore.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using namespace korvel::results;

namespace {

constexpr int kFeatures = 100;
constexpr int kPerFeature = 10;

std::string g_folder;

// Builds one run: four opening lines, then an F line per feature followed by its kPerFeature R
// lines, then "!T". For f = 2 and c = 3 the measured field is 3.053, because (2*7 + 3*13) % 100 =
// 53 and %03d pads it to "053".
std::vector<std::string> RunLines()
{
    std::vector<std::string> lines = {"!I", "!V PG Bench", "!V PI SN-1", "!S"};
    // snprintf writes at most 160 bytes including the terminator, so a longer line would be cut
    // short instead of overrunning the buffer.
    char line[160];
    for (int f = 0; f < kFeatures; ++f) {
        lines.push_back("F|CIR" + std::to_string(f) + "|4");
        for (int c = 0; c < kPerFeature; ++c) {
            std::snprintf(line, sizeof line, "R|CIR%d|C%d|%d.000|%d.%03d|-0.050|0.050", f, c, c, c,
                          (f * 7 + c * 13) % 100);
            lines.push_back(line);
        }
    }
    lines.push_back("!T");
    return lines;
}

// Turns a steady_clock span into fractional seconds so rounds can be summed as doubles.
double Seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// The same rows with no recorder, no parsing, no idempotence: prepared inserts only.
void BareInsert(ResultsDatabase &db, const std::vector<std::string> &lines)
{
    // Parsed before the clock starts: the bare side only inserts.
    struct Row
    {
        int feature, seq;
        CharacteristicResult c;
    };
    std::vector<Row> rows;
    // feature starts at -1 so the first F line makes it 0, matching f in the insert loop below;
    // seq restarts at each F line and numbers that feature's R lines from 0.
    int feature = -1, seq = 0;
    for (const std::string &line : lines) {
        // rfind with position 0 only tests for the prefix and never scans the rest of the line.
        if (line.rfind("F|", 0) == 0) {
            ++feature;
            seq = 0;
        } else if (line.rfind("R|", 0) == 0) {
            rows.push_back({feature, seq++, ParseResultLine(line)});
        }
    }
    // The run row is committed on its own before any feature is inserted, so the features'
    // transactions each hold one feature and its rows.
    db.Begin();
    db.Exec("INSERT INTO bare_runs (id, program) VALUES (1, 'Bench')");
    db.Commit();
    // at walks rows once across all features, and the inner loop stops at the first row of the
    // next feature, so rows must be in feature order, as the parse above leaves them.
    size_t at = 0;
    for (int f = 0; f < kFeatures; ++f) {
        db.Begin();
        db.Exec("INSERT INTO bare_features (run_id, seq, name, type_code) VALUES ($1, $2, $3, 4)",
                {int64_t(1), int64_t(f), "CIR" + std::to_string(f)});
        for (; at < rows.size() && rows[at].feature == f; ++at) {
            const CharacteristicResult &c = rows[at].c;
            // The twelve placeholders follow the column order of bare_characteristics in
            // kBareSchema; the optional figures pass through OptionalNumber.
            db.Exec("INSERT INTO bare_characteristics VALUES ($1, $2, $3, $4, $5, $6, $7, $8, "
                    "$9, $10, $11, $12)",
                    {int64_t(1), int64_t(f), int64_t(rows[at].seq), "CIR" + std::to_string(f),
                     c.name, OptionalNumber(c.nominal), OptionalNumber(c.measured),
                     OptionalNumber(c.lower), OptionalNumber(c.upper), OptionalNumber(c.deviation),
                     std::string(StatusName(c.status)), int64_t(c.decimals)});
        }
        db.Commit();
    }
}

// Created in each round's database before timing starts. The primary keys reject a repeated seq
// within a run or feature, so each round needs empty tables.
const char *const kBareSchema
    = "CREATE TABLE bare_runs (id BIGINT PRIMARY KEY, program TEXT);"
      "CREATE TABLE bare_features (run_id BIGINT, seq INTEGER, name TEXT, type_code INTEGER,"
      " PRIMARY KEY (run_id, seq));"
      "CREATE TABLE bare_characteristics (run_id BIGINT, feature_seq INTEGER, seq INTEGER,"
      " feature TEXT, name TEXT, nominal DOUBLE PRECISION, measured DOUBLE PRECISION,"
      " lower_tol DOUBLE PRECISION, upper_tol DOUBLE PRECISION, deviation DOUBLE PRECISION,"
      " status TEXT, decimals INTEGER, PRIMARY KEY (run_id, feature_seq, seq));";

void StoreRun(benchmark::State &state, bool postgres)
{
    const char *address = std::getenv("KORVEL_BENCH_POSTGRES");
    // Only the PostgreSQL variant needs the address; the SQLite variant runs without it.
    if (postgres && !address) {
        state.SkipWithError("KORVEL_BENCH_POSTGRES is not set");
        return;
    }
    const std::vector<std::string> lines = RunLines();
    double ours = 0, bare = 0;
    int round = 0;
    for (auto _ : state) {
        ++round;
        // Each round gets a new SQLite file, so both sides start from empty tables. PostgreSQL
        // reuses one database, which is why its tables are dropped below.
        const std::string file = g_folder + "/run" + std::to_string(round) + ".sqlite3";
        const auto open = [&] {
            return postgres ? OpenPostgresDatabase(address) : OpenSqliteDatabase(file);
        };
        {
            // This setup connection is closed at the end of the block, before the timed
            // connections open.
            auto db = open();
            if (postgres)
                db->ExecScript("DROP TABLE IF EXISTS characteristics, features, run_labels, runs,"
                               " schema_version, bare_characteristics, bare_features, bare_runs");
            db->ExecScript(kBareSchema);
        }
        auto store = std::make_shared<ResultsStore>(open());
        ResultsRecorder recorder(store);
        // Only the Take calls fall inside a..b; opening the database and building the store and
        // recorder are not timed.
        const auto a = std::chrono::steady_clock::now();
        for (const std::string &line : lines)
            recorder.Take(line);
        const auto b = std::chrono::steady_clock::now();
        // Opening the bare side's connection also stays outside its c..d span.
        auto db = open();
        const auto c = std::chrono::steady_clock::now();
        BareInsert(*db, lines);
        const auto d = std::chrono::steady_clock::now();
        // Any line the recorder left unsent fails the benchmark with the recorder's last error.
        if (recorder.Unsent() > 0)
            state.SkipWithError(recorder.LastError().c_str());
        ours += Seconds(b - a);
        bare += Seconds(d - c);
    }
    state.counters["ours_ms"] = ours * 1000 / round;
    state.counters["bare_ms"] = bare * 1000 / round;
    // Both sums cover the same rounds, so the ratio of sums equals the ratio of the per-round
    // averages shown above.
    state.counters["ratio"] = ours / bare;
}

void BM_StoreRunSqlite(benchmark::State &state)
{
    StoreRun(state, false);
}

void BM_StoreRunPostgres(benchmark::State &state)
{
    StoreRun(state, true);
}

// Shared by BM_Spc (runs stored) and BM_TrendsPaint (points drawn).
constexpr int kRuns = 10000;

void BM_Spc(benchmark::State &state)
{
    // One file for all iterations; it is filled once before the timed loop and only read inside
    // it.
    const std::string file = g_folder + "/spc.sqlite3";
    auto store = std::make_shared<ResultsStore>(OpenSqliteDatabase(file));
    {
        // Built in one transaction: the setup is not what is measured.
        ResultsDatabase &db = store->Database();
        db.Begin();
        for (int i = 0; i < kRuns; ++i) {
            char started[40];
            // i is zero-padded to five digits, so every started value is distinct and sorts in run
            // order; i = 42 gives "00042" in that field.
            std::snprintf(started, sizeof started, "2026-01-01T00:00:%05d.000Z", i);
            const std::string uid = "run" + std::to_string(i);
            db.Exec("INSERT INTO runs (uid, program, serial, operator_name, machine, library, "
                    "started, outcome) VALUES ($1, 'Bench', '', '', '', '', $2, 'complete')",
                    {uid, std::string(started)});
            // Takes the run's id as i + 1, which holds only while the runs table starts empty on
            // this new file and numbers its rows from 1.
            const int64_t id = int64_t(i + 1);
            db.Exec("INSERT INTO features (run_id, seq, name, type_code) VALUES ($1, 0, 'CIR1', 4)",
                    {id});
            // Each run gets three characteristics, D, X and Y. Only D is asked for below, so the
            // series read must pass over the other two.
            for (int c = 0; c < 3; ++c)
                db.Exec("INSERT INTO characteristics (run_id, feature_seq, seq, feature, name, "
                        "nominal, measured, lower_tol, upper_tol, deviation, status, decimals) "
                        "VALUES ($1, 0, $2, 'CIR1', $3, 12, $4, -0.05, 0.05, 0, 'OK', 4)",
                        {id, int64_t(c),
                         std::string(c == 0       ? "D"
                                         : c == 1 ? "X"
                                                  : "Y"),
                         12 + 0.01 * std::sin(i * 0.37 + c)});
        }
        db.Commit();
    }
    double seconds = 0;
    int rounds = 0;
    for (auto _ : state) {
        const auto a = std::chrono::steady_clock::now();
        // The span covers reading the series and computing its figures, nothing else.
        const SpcFigures figures = SpcOfSeries(store->Series("Bench", "CIR1", "D"));
        const auto b = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(figures.cpk);
        // A count other than kRuns means the series missed runs, and the timing would not be
        // comparable.
        if (figures.count != kRuns)
            state.SkipWithError("not every run was read");
        seconds += Seconds(b - a);
        ++rounds;
    }
    state.counters["ms"] = seconds * 1000 / rounds;
    // A 40 ms average gives 0.040 / 0.050 = 0.8.
    state.counters["budget_ratio"] = seconds / rounds / 0.050;
}

void BM_TrendsPaint(benchmark::State &state)
{
    std::vector<double> values;
    for (int i = 0; i < kRuns; ++i)
        values.push_back(12 + 0.01 * std::sin(i * 0.37) + (i % 997 == 0 ? 0.05 : 0));
    korvel::TrendsChart chart;
    // Figures are computed once outside the loop, so only Render is timed.
    chart.SetFigures(ComputeSpc(values, 11.95, 12.05));
    // The image is reused and never cleared, so each round paints over the previous one.
    QImage image(1280, 600, QImage::Format_ARGB32_Premultiplied);
    double seconds = 0;
    int rounds = 0;
    for (auto _ : state) {
        const auto a = std::chrono::steady_clock::now();
        QPainter painter(&image);
        chart.Render(painter, image.rect());
        // Ending the painter inside the span counts the finishing of the paint in the time.
        painter.end();
        const auto b = std::chrono::steady_clock::now();
        seconds += Seconds(b - a);
        ++rounds;
    }
    state.counters["ms"] = seconds * 1000 / rounds;
    state.counters["budget_ratio"] = seconds / rounds / 0.016;
}

} // namespace

// Fixed iteration counts keep the long store and setup runs short. The PostgreSQL variant still
// registers and skips itself when its variable is absent.
BENCHMARK(BM_StoreRunSqlite)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_StoreRunPostgres)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Spc)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_TrendsPaint)->Unit(benchmark::kMillisecond)->Iterations(20);

int main(int argc, char **argv)
{
    // The offscreen platform lets QApplication and QPainter work without a display, unless the
    // caller chose a platform.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    g_folder = std::filesystem::temp_directory_path().string() + "/korvel-resultsbench-"
        + std::to_string(getpid());
    std::filesystem::create_directories(g_folder);
    // Points the settings store into the temporary folder, so the run never touches the user's
    // settings.
    setenv("KORVEL_REGISTRY", (g_folder + "/registry.sqlite3").c_str(), 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Removes every database file written by the rounds, along with the settings store.
    std::filesystem::remove_all(g_folder);
    return 0;
}
