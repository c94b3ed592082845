// korvel results: the results database of runs (list, show, SPC, export, import); and the
// results of korvel run.
#include "Commands.h"
#include "RunResults.h"

#include "automation/TextUtil.h"
#include "results/HeadlessHeader.h"
#include "results/QifResults.h"
#include "results/ResultsCsv.h"
#include "results/ResultsLocation.h"
#include "results/ResultsStore.h"
#include "results/SpoolingStore.h"
#include "services/AtomicFile.h"
#include "services/StringRes.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace korvel::cli {

using namespace korvel::results;

namespace {

// Implements the results subcommand and the RunResults recorder that korvel run uses.
// RunResultsCommand pulls out --database and resolves it, or the configured default, to a
// ResultsLocation. It then either flushes the spool for sync or opens a reader store and passes
// the remaining arguments to one helper per command. A DbError from any of them becomes a failure
// with the password removed. RunResults::Start opens a writer sink and gives a ResultsRecorder the
// header lines. Line and BatchDone pass on report lines and feature boundaries. End closes the
// run, flushes a spooling sink and reports unsaved results.
const char *const kResultsUsage
    = "usage: korvel results [--database DATABASE] COMMAND [ARGUMENTS]\n"
      "\n"
      "The results database of runs: every run of the teach window and of korvel run, with\n"
      "its header values and every characteristic.\n"
      "\n"
      "  list [--program P] [--serial S] [--since YYYY-MM-DD] [--until YYYY-MM-DD] [--limit N]\n"
      "                         the runs, newest first: number, start (UTC), program, serial,\n"
      "                         outcome (complete, aborted, incomplete), characteristics, out\n"
      "  show RUN               one run (its number or uid) with every characteristic\n"
      "  spc PROGRAM FEATURE.CHARACTERISTIC [--csv]\n"
      "                         the individuals and moving-range figures of a characteristic\n"
      "                         over the program's runs, Western Electric rule points and, from\n"
      "                         20 runs on, Cp, Cpk, Pp, Ppk; --csv prints the points instead\n"
      "  export RUN --csv|--qif [--output FILE]\n"
      "                         the run as CSV or as a QIF 3.0 results document\n"
      "  import FILE.qif        stores the measurement results of a QIF 3.0 document as a run\n"
      "  record FILE            stores the runs of a file of report input lines (\"!I\", \"!V "
      "..\",\n"
      "                         \"!S\", \"F|..\", \"R|..\", \"!T\", \"!A\"), as the report "
      "handler\n"
      "                         would\n"
      "  sync                   sends the results spooled while the PostgreSQL server was away\n"
      "\n"
      "DATABASE is an SQLite file or a postgresql:// address (as libpq reads it; a password\n"
      "is better kept in ~/.pgpass than in the address). Without --database: the value\n"
      "Database of Korvel\\Results, else Results/results.sqlite3 in the repository. Passwords\n"
      "are never printed.\n"
      "\n"
      "Exit status: 0 success, 1 no such run or the database failed, 2 usage error.\n";

// gethostname gets one byte less than the buffer. The zeroed last byte therefore keeps a truncated
// name terminated. A failed call or an empty name gives "localhost".
std::string Machine()
{
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0 || !name[0])
        return "localhost";
    return name;
}

// An empty string means no --database was given, so the configured location is used.
ResultsLocation LocationOf(const std::string &given)
{
    return given.empty() ? ConfiguredLocation() : ParseLocation(given);
}

// A run the store still records as Running is shown as "incomplete", as the usage text lists.
// Other outcomes use OutcomeName.
std::string Outcome(RunOutcome outcome)
{
    return outcome == RunOutcome::Running ? "incomplete" : OutcomeName(outcome);
}

// An absent value gives an empty column. Decimals are clamped to 0..12, so 15 prints 12 places and
// -1 prints none.
std::string Shown(const std::optional<double> &value, int decimals)
{
    if (!value)
        return "";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", std::clamp(decimals, 0, 12), *value);
    return buffer;
}

// An empty file name means standard output. A failed atomic write prints its own message and
// returns false.
bool WriteOutput(const std::string &file, const std::string &text)
{
    if (file.empty()) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        return true;
    }
    std::string error;
    if (!WriteFileAtomically(file, text, &error)) {
        std::fprintf(stderr, "korvel results: %s: %s\n", file.c_str(), error.c_str());
        return false;
    }
    return true;
}

int List(ResultsStore &store, const std::vector<std::string> &args)
{
    RunFilter filter;
    // Options are read strictly in pairs. A final option with no value, such as "list --limit", is
    // rejected as not a list option.
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        if (i + 1 >= args.size())
            return UsageError("results", "'" + arg + "' is not a list option", kResultsUsage);
        const std::string &value = args[++i];
        if (arg == "--program")
            filter.program = value;
        else if (arg == "--serial")
            filter.serial = value;
        else if (arg == "--since")
            filter.since = value;
        else if (arg == "--until")
            filter.until = value;
        else if (arg == "--limit")
            filter.limit = std::atoi(value.c_str());
        else
            return UsageError("results", "unknown list option '" + arg + "'", kResultsUsage);
    }
    // A tab-separated header row. Its columns match the printf of each run below.
    std::printf("Run\tStarted\tProgram\tSerial\tOutcome\tCharacteristics\tOut\n");
    for (const RunSummary &run : store.ListRuns(filter))
        std::printf("%lld\t%s\t%s\t%s\t%s\t%d\t%d\n", static_cast<long long>(run.id),
                    run.header.started.c_str(), run.header.program.c_str(),
                    run.header.serial.c_str(), Outcome(run.outcome).c_str(), run.characteristics,
                    run.outOfTolerance);
    return kSuccess;
}

int Show(ResultsStore &store, const std::string &reference)
{
    // The reference may be the run's number or its uid.
    const auto run = store.LoadRun(reference);
    if (!run)
        return Failure("results", "no run " + reference);
    const RunSummary &s = run->summary;
    std::printf("Run %lld (%s)\n", static_cast<long long>(s.id), s.header.uid.c_str());
    std::printf("Program:   %s\nSerial:    %s\nOperator:  %s\nMachine:   %s\n",
                s.header.program.c_str(), s.header.serial.c_str(), s.header.operatorName.c_str(),
                s.header.machine.c_str());
    if (!s.header.library.empty())
        std::printf("Library:   %s\n", s.header.library.c_str());
    std::printf("Started:   %s\nEnded:     %s\nOutcome:   %s\n", s.header.started.c_str(),
                s.ended.c_str(), Outcome(s.outcome).c_str());
    // The source line is printed only for runs that did not come from a run, such as imported
    // ones.
    if (s.header.source != "run")
        std::printf("Source:    %s\n", s.header.source.c_str());
    for (const RunLabel &label : s.header.labels)
        std::printf("%s: %s\n", label.label.c_str(), label.value.c_str());
    std::printf("Characteristics: %d, out of tolerance: %d\n", s.characteristics, s.outOfTolerance);
    for (const FeatureResult &feature : run->features) {
        std::printf("\n%s\n", feature.name.c_str());
        for (const CharacteristicResult &c : feature.characteristics)
            std::printf("  %-8s %12s %12s %10s %10s %10s  %s\n", c.name.c_str(),
                        Shown(c.nominal, c.decimals).c_str(), Shown(c.measured, c.decimals).c_str(),
                        Shown(c.deviation, c.decimals).c_str(), Shown(c.lower, c.decimals).c_str(),
                        Shown(c.upper, c.decimals).c_str(), StatusName(c.status));
    }
    return kSuccess;
}

int Spc(ResultsStore &store, const std::vector<std::string> &args)
{
    bool csv = false;
    std::vector<std::string> words;
    // --csv may appear anywhere among the arguments. Every other word counts toward the two
    // required words.
    for (const std::string &arg : args) {
        if (arg == "--csv")
            csv = true;
        else
            words.push_back(arg);
    }
    if (words.size() != 2)
        return UsageError("results", "spc takes PROGRAM and FEATURE.CHARACTERISTIC", kResultsUsage);
    // rfind splits at the last dot, so "HOLE.1.X" gives feature "HOLE.1" and characteristic "X". A
    // dot at either end, as in ".X" or "HOLE.", is rejected.
    const size_t dot = words[1].rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == words[1].size())
        return UsageError("results", "the characteristic is written FEATURE.CHARACTERISTIC",
                          kResultsUsage);
    const auto points = store.Series(words[0], words[1].substr(0, dot), words[1].substr(dot + 1));
    if (points.empty())
        return Failure("results", "no values of " + words[1] + " in the runs of " + words[0]);
    // The figures are computed even for --csv, because SeriesCsv takes them along with the points.
    const SpcFigures figures = SpcOfSeries(points);
    const std::string text = csv ? SeriesCsv(points, figures) : SpcText(figures);
    std::fwrite(text.data(), 1, text.size(), stdout);
    return kSuccess;
}

int Export(ResultsStore &store, const std::vector<std::string> &args)
{
    std::string format, output, reference;
    // A later --csv or --qif replaces an earlier one. Only the first word without a leading dash
    // is taken as the run. A trailing "--output" with no file name falls through to the error
    // branch.
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--csv" || args[i] == "--qif")
            format = args[i];
        else if (args[i] == "--output" && i + 1 < args.size())
            output = args[++i];
        else if (reference.empty() && args[i][0] != '-')
            reference = args[i];
        else
            return UsageError("results", "unknown export argument '" + args[i] + "'",
                              kResultsUsage);
    }
    if (reference.empty() || format.empty())
        return UsageError("results", "export takes RUN and --csv or --qif", kResultsUsage);
    const auto run = store.LoadRun(reference);
    if (!run)
        return Failure("results", "no run " + reference);
    // A failed write returns kNotFound, the same status as a missing run.
    return WriteOutput(output, format == "--csv" ? RunCsv(*run) : QifResultsDocument(*run))
        ? kSuccess
        : kNotFound;
}

int Import(ResultsStore &store, const std::string &file)
{
    std::string error;
    const auto runs = ReadQifResults(file, error);
    if (!runs)
        return Failure("results", file + ": " + error);
    // Each run is written as its begin operation, then its features, then its end operation. It is
    // then reloaded by uid to print the number the store gave it, or 0 if it cannot be found.
    for (const QifRun &run : *runs) {
        store.Write(run.begin);
        for (const ResultsOp &feature : run.features)
            store.Write(feature);
        store.Write(run.end);
        const auto stored = store.LoadRun(run.begin.header.uid);
        std::printf("%lld\t%s\n", static_cast<long long>(stored ? stored->summary.id : 0),
                    run.begin.header.uid.c_str());
    }
    return kSuccess;
}

int Record(ResultsStore &store, const std::string &file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return Failure("results", file + ": cannot be read");
    // The recorder needs shared ownership, but the store belongs to the caller. The deleter that
    // does nothing keeps the store from being deleted when the recorder lets go of it.
    auto sink = std::shared_ptr<ResultsSink>(&store, [](ResultsSink *) {});
    ResultsRecorder recorder(sink);
    std::string line;
    while (std::getline(in, line)) {
        // Removes the CR of CR LF line ends, so lines from Windows files reach the recorder
        // unchanged.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        recorder.Take(line);
    }
    // Closes the last feature, as BatchDone does during a run, before unsent results are counted.
    recorder.FeatureBoundary();
    if (recorder.Unsent() > 0)
        return Failure("results", recorder.LastError());
    return kSuccess;
}

} // namespace

int RunResultsCommand(const std::vector<std::string> &all)
{
    if (WantsHelp(all)) {
        std::fputs(kResultsUsage, stdout);
        return kSuccess;
    }
    std::string database;
    std::vector<std::string> args;
    // --database may appear anywhere. The next argument is taken as its value, even if it starts
    // with a dash.
    for (size_t i = 0; i < all.size(); ++i) {
        if (all[i] == "--database") {
            if (i + 1 >= all.size())
                return UsageError("results", "--database takes the database", kResultsUsage);
            database = all[++i];
        } else {
            args.push_back(all[i]);
        }
    }
    if (args.empty())
        return UsageError("results", "no command given", kResultsUsage);
    const std::string command = args.front();
    args.erase(args.begin());
    const ResultsLocation location = LocationOf(database);
    // None means no database was given and none is configured.
    if (location.kind == ResultsLocation::Kind::None)
        return Failure("results",
                       "no results database: give --database or set Database in "
                       "Korvel\\Results");
    try {
        // sync is handled before a reader is opened. Only a PostgreSQL location ever has spooled
        // writes.
        if (command == "sync") {
            if (location.kind != ResultsLocation::Kind::Postgres)
                return kSuccess; // nothing is ever spooled for an SQLite file
            SpoolingStore spool(location.target, DefaultSpoolPath());
            // When the flush fails, the count of writes still waiting is added so the user can
            // tell how much remains.
            if (!spool.Flush())
                return Failure("results",
                               spool.LastError() + " (" + std::to_string(spool.Pending())
                                   + " writes wait)");
            return kSuccess;
        }
        const auto store = OpenReader(location);
        if (command == "list")
            return List(*store, args);
        // show, import and record need exactly one argument. With any other count they fall
        // through to the unknown-command usage error.
        if (command == "show" && args.size() == 1)
            return Show(*store, args[0]);
        if (command == "spc")
            return Spc(*store, args);
        if (command == "export")
            return Export(*store, args);
        if (command == "import" && args.size() == 1)
            return Import(*store, args[0]);
        if (command == "record" && args.size() == 1)
            return Record(*store, args[0]);
    } catch (const DbError &error) {
        return Failure("results", RedactPassword(error.what()));
    }
    return UsageError("results", "unknown command or arguments: '" + command + "'", kResultsUsage);
}

// Has two null cases. With no configured or given location it returns null and leaves error
// untouched, and the run is simply not recorded. When the writer cannot be opened it returns null
// and sets error.
std::unique_ptr<RunResults> RunResults::Start(const std::string &location,
                                              const std::string &infoFile,
                                              const std::string &programName, std::string &error)
{
    const ResultsLocation where = LocationOf(location);
    if (where.kind == ResultsLocation::Kind::None)
        return nullptr;
    std::unique_ptr<RunResults> results(new RunResults);
    // Kept so that End can name the database in its messages.
    results->m_shown = where.Shown();
    try {
        results->m_sink = OpenWriter(where);
    } catch (const DbError &e) {
        error = RedactPassword(e.what());
        return nullptr;
    }
    results->m_recorder = std::make_unique<ResultsRecorder>(results->m_sink);
    // The header lines are the first lines the recorder sees, so the run is opened before any
    // report line arrives through Line.
    for (const std::string &line :
         HeadlessRunStart(infoFile, programName, Machine(), "Korvel\\Machine", "Korvel\\User"))
        results->m_recorder->Take(line);
    return results;
}

RunResults::~RunResults() = default;

void RunResults::Line(const std::string &line)
{
    // As the report handler: a line that begins with "UK" never reaches the report.
    if (line.size() >= 2 && UpperAscii(std::string_view(line).substr(0, 2)) == "UK")
        return;
    m_recorder->Take(line);
}

void RunResults::BatchDone()
{
    m_recorder->FeatureBoundary();
}

// The order matters: the closing line comes first, then a spooling sink is flushed, and only then
// are unsent results counted. Only a SpoolingStore is flushed here; other sinks are not.
void RunResults::End(bool aborted)
{
    m_recorder->Take(aborted ? "!A" : "!T");
    if (auto *spool = dynamic_cast<SpoolingStore *>(m_sink.get())) {
        if (!spool->Flush())
            std::fprintf(stderr, "korvel run: results kept for %s, sent later: %s\n",
                         m_shown.c_str(), spool->LastError().c_str());
    }
    // Unsent results are those the recorder could not hand to the sink. Its error may carry the
    // address, so the password is removed first.
    if (m_recorder->Unsent() > 0)
        std::fprintf(stderr, "korvel run: %zu results could not be stored in %s: %s\n",
                     m_recorder->Unsent(), m_shown.c_str(),
                     RedactPassword(m_recorder->LastError()).c_str());
}

} // namespace korvel::cli
