#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace korvel::results {

// One bound parameter or one column of a row: nothing, a whole number, a real number or text.
using DbValue = std::variant<std::monostate, int64_t, double, std::string>;
using DbRow = std::vector<DbValue>;

// The text of a column ("" for nothing), its number (nullopt for nothing or text that is none).
std::string TextOf(const DbValue &value);
std::optional<double> NumberOf(const DbValue &value);
std::optional<int64_t> IntegerOf(const DbValue &value);
DbValue OptionalNumber(const std::optional<double> &value);

// A statement the engine refused. lostConnection: the server could not be reached or the link
// broke, so the same work may succeed later; otherwise the statement itself was refused.
class DbError : public std::runtime_error
{
public:
    DbError(const std::string &what, bool lostConnection)
        : std::runtime_error(what)
        , m_lostConnection(lostConnection)
    {
    }
    bool LostConnection() const { return m_lostConnection; }

private:
    bool m_lostConnection;
};

// One connection to a results database. Both engines take the same SQL: parameters are written
// $1, $2, ... and always bound, never pasted into the text. Failures throw DbError.
class ResultsDatabase
{
public:
    enum class Engine { Sqlite, Postgres };

    virtual ~ResultsDatabase() = default;
    virtual Engine Kind() const = 0;
    // Where the database is, with any password replaced by "***" (safe to show and log).
    virtual std::string Describe() const = 0;

    // Runs one statement and returns its rows (none for a statement that returns none).
    virtual std::vector<DbRow> Query(const std::string &sql,
                                     const std::vector<DbValue> &params = {})
        = 0;
    void Exec(const std::string &sql, const std::vector<DbValue> &params = {})
    {
        Query(sql, params);
    }
    // Runs several statements without parameters (schema scripts).
    virtual void ExecScript(const std::string &sql) = 0;

    // A write transaction. SQLite takes the write lock at once (BEGIN IMMEDIATE), so that two
    // writers wait for each other instead of failing halfway.
    virtual void Begin() = 0;
    virtual void Commit() = 0;
    virtual void Rollback() noexcept = 0;
    // Inside a transaction: holds every other process out of the schema until commit.
    virtual void LockSchema() = 0;
    // The SQL type and key of a column that numbers its rows itself.
    virtual std::string IdColumnType() const = 0;
};

// Runs work in one write transaction; rolled back when work throws.
template<class Work>
auto InTransaction(ResultsDatabase &db, Work &&work)
{
    db.Begin();
    try {
        if constexpr (std::is_void_v<decltype(work())>) {
            work();
            db.Commit();
        } else {
            auto result = work();
            db.Commit();
            return result;
        }
    } catch (...) {
        db.Rollback();
        throw;
    }
}

// Opens an SQLite file (its folder made when missing), WAL journal, synchronous FULL, a busy
// timeout of 30 s.
std::unique_ptr<ResultsDatabase> OpenSqliteDatabase(const std::string &path);
// Connects to PostgreSQL with a "postgresql://" address; connectTimeoutSeconds bounds the wait
// for a server that does not answer.
std::unique_ptr<ResultsDatabase> OpenPostgresDatabase(const std::string &address,
                                                      int connectTimeoutSeconds = 3);

} // namespace korvel::results
