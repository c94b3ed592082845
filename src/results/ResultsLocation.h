#pragma once

#include <memory>
#include <string>

namespace korvel::results {

// Where results go: nowhere, an SQLite file, or a PostgreSQL server ("postgresql://..." or
// "postgres://..." as libpq reads it).
struct ResultsLocation
{
    enum class Kind { None, Sqlite, Postgres };
    Kind kind = Kind::None;
    std::string target; // the file path or the server address (with its password, if any)

    // The target with any password replaced by "***".
    std::string Shown() const;
};

// The location a text names: "" nothing, a postgresql:// address, else an SQLite file path.
ResultsLocation ParseLocation(const std::string &text);
// The configured store: the value "Database" of "Korvel\Results" when set, else
// Results/results.sqlite3 in the repository ("RepositoryRoot" of "Korvel\Settings", else of
// "Common"); Kind::None when neither is configured.
ResultsLocation ConfiguredLocation();
// The local spool of a PostgreSQL store: results-spool.sqlite3 beside the configuration store.
std::string DefaultSpoolPath();

// The address with the password of a URI ("user:secret@"), of a "password=" parameter or
// keyword, replaced by "***". Everything shown or logged about a database goes through it.
std::string RedactPassword(const std::string &address);

class ResultsStore;
class ResultsSink;

// The store at a location for reading; DbError when it cannot be opened or reached.
std::unique_ptr<ResultsStore> OpenReader(const ResultsLocation &location);
// The store at a location for a run's writes: an SQLite store, or for PostgreSQL a
// SpoolingStore over the spool file (which connects only when it first writes). DbError when
// an SQLite file cannot be opened; null for Kind::None.
std::unique_ptr<ResultsSink> OpenWriter(const ResultsLocation &location,
                                        const std::string &spoolPath = DefaultSpoolPath());

} // namespace korvel::results
