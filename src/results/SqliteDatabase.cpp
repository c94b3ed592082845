/*
 * Converts between DbValue and plain values, and implements ResultsDatabase over one SQLite file.
 * Opening creates the parent folders, opens the file with a serialized handle, sets a 30 s busy
 * timeout, and switches on WAL, full sync and foreign keys. Query prepares each distinct SQL text
 * once, keeping it cached by that text until destruction. It binds $1..$n by name, reads every row
 * into a DbRow and resets the statement for reuse. Every failure becomes a DbError built with
 * false and the file path in its message.
 */
#include "results/ResultsDatabase.h"

#include <sqlite3.h>

#include <cerrno>
#include <cmath>
#include <sys/stat.h>
#include <unordered_map>

namespace korvel::results {

std::string TextOf(const DbValue &value)
{
    if (const auto *text = std::get_if<std::string>(&value))
        return *text;
    if (const auto *integer = std::get_if<int64_t>(&value))
        return std::to_string(*integer);
    if (const auto *real = std::get_if<double>(&value)) {
        char buffer[40];
        // %.17g prints enough digits for the double to read back unchanged. A null value falls
        // through to "".
        std::snprintf(buffer, sizeof buffer, "%.17g", *real);
        return buffer;
    }
    return {};
}

// Text must parse in full and be finite: "1.5" gives 1.5, while "1.5mm", "inf" and "" give
// nullopt.
std::optional<double> NumberOf(const DbValue &value)
{
    if (const auto *real = std::get_if<double>(&value))
        return *real;
    if (const auto *integer = std::get_if<int64_t>(&value))
        return double(*integer);
    if (const auto *text = std::get_if<std::string>(&value)) {
        if (text->empty())
            return std::nullopt;
        char *end = nullptr;
        const double parsed = std::strtod(text->c_str(), &end);
        if (end && *end == '\0' && std::isfinite(parsed))
            return parsed;
    }
    return std::nullopt;
}

std::optional<int64_t> IntegerOf(const DbValue &value)
{
    if (const auto *integer = std::get_if<int64_t>(&value))
        return *integer;
    // A double is truncated toward zero, so 2.9 gives 2. Text must be a whole decimal integer, so
    // "12.0" gives nullopt.
    if (const auto *real = std::get_if<double>(&value))
        return int64_t(*real);
    if (const auto *text = std::get_if<std::string>(&value)) {
        if (text->empty())
            return std::nullopt;
        char *end = nullptr;
        const long long parsed = std::strtoll(text->c_str(), &end, 10);
        if (end && *end == '\0')
            return parsed;
    }
    return std::nullopt;
}

DbValue OptionalNumber(const std::optional<double> &value)
{
    // The default DbValue is the null value, which binds as SQL NULL in Query.
    return value ? DbValue(*value) : DbValue();
}

namespace {

bool MakeParentFolders(const std::string &path)
{
    // The search starts at 1 so that a leading "/" is not made as a folder. For "/a/b/c.db" it
    // makes "/a" and then "/a/b", but never "c.db". A path with no slash makes nothing.
    for (size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        const std::string folder = path.substr(0, slash);
        if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

class SqliteDatabase : public ResultsDatabase
{
public:
    explicit SqliteDatabase(std::string path)
        : m_path(std::move(path))
    {
        if (!MakeParentFolders(m_path))
            throw DbError("cannot make the folder of " + m_path, false);
        // FULLMUTEX serializes every call on this one handle across threads.
        const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
        if (sqlite3_open_v2(m_path.c_str(), &m_db, flags, nullptr) != SQLITE_OK) {
            // m_db can be null only when SQLite could not allocate the handle. Otherwise it holds
            // the error text and must still be closed.
            const std::string message = m_db ? sqlite3_errmsg(m_db) : "out of memory";
            sqlite3_close(m_db);
            m_db = nullptr;
            throw DbError(m_path + ": " + message, false);
        }
        // Other connections to the same file are waited on for up to 30 s before a busy error.
        sqlite3_busy_timeout(m_db, 30000);
        ExecScript("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;");
    }

    ~SqliteDatabase() override
    {
        for (auto &[sql, statement] : m_statements)
            sqlite3_finalize(statement);
        sqlite3_close(m_db);
    }

    Engine Kind() const override { return Engine::Sqlite; }
    std::string Describe() const override { return m_path; }

    std::vector<DbRow> Query(const std::string &sql, const std::vector<DbValue> &params) override
    {
        sqlite3_stmt *statement = Prepared(sql);
        // The cached statement may still hold the previous call's rows and bindings. Clearing them
        // makes any parameter not given here NULL.
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        for (size_t i = 0; i < params.size(); ++i) {
            // Binding by name lets a statement skip a number or reuse one. Values beyond what the
            // statement names are ignored.
            const std::string name = "$" + std::to_string(i + 1);
            const int index = sqlite3_bind_parameter_index(statement, name.c_str());
            if (index == 0)
                continue; // a parameter the statement does not use
            const DbValue &value = params[i];
            int rc = SQLITE_OK;
            if (const auto *integer = std::get_if<int64_t>(&value))
                rc = sqlite3_bind_int64(statement, index, *integer);
            else if (const auto *real = std::get_if<double>(&value))
                rc = sqlite3_bind_double(statement, index, *real);
            else if (const auto *text = std::get_if<std::string>(&value))
                rc = sqlite3_bind_text(statement, index, text->data(), int(text->size()),
                                       SQLITE_TRANSIENT);
            else
                rc = sqlite3_bind_null(statement, index);
            if (rc != SQLITE_OK)
                Fail(sql);
        }
        std::vector<DbRow> rows;
        for (;;) {
            const int rc = sqlite3_step(statement);
            if (rc == SQLITE_DONE)
                break;
            if (rc != SQLITE_ROW) {
                // Reset before throwing, so the cached statement can run again next time.
                sqlite3_reset(statement);
                Fail(sql);
            }
            const int columns = sqlite3_column_count(statement);
            DbRow row(columns);
            for (int c = 0; c < columns; ++c) {
                switch (sqlite3_column_type(statement, c)) {
                case SQLITE_INTEGER:
                    row[c] = int64_t(sqlite3_column_int64(statement, c));
                    break;
                case SQLITE_FLOAT:
                    row[c] = sqlite3_column_double(statement, c);
                    break;
                // A NULL column keeps the default DbValue, which is the same null value that
                // OptionalNumber produces.
                case SQLITE_NULL:
                    break;
                default: {
                    const auto *text
                        = reinterpret_cast<const char *>(sqlite3_column_text(statement, c));
                    // Text and blob columns are both read as bytes, with the length from
                    // sqlite3_column_bytes, so embedded zero bytes are kept.
                    row[c] = std::string(text ? text : "", sqlite3_column_bytes(statement, c));
                }
                }
            }
            rows.push_back(std::move(row));
        }
        // Resetting after the last row ends the read, so the statement can be reused from the
        // cache.
        sqlite3_reset(statement);
        return rows;
    }

    void ExecScript(const std::string &sql) override
    {
        char *error = nullptr;
        if (sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
            const std::string message = error ? error : sqlite3_errmsg(m_db);
            sqlite3_free(error);
            throw DbError(m_path + ": " + message, false);
        }
    }

    // IMMEDIATE takes the write lock at BEGIN, so a busy file waits on the timeout here rather
    // than failing at the first write.
    void Begin() override { ExecScript("BEGIN IMMEDIATE"); }
    void Commit() override { ExecScript("COMMIT"); }
    void Rollback() noexcept override
    {
        // Outside a transaction, Rollback does nothing. Its result is ignored so that it cannot
        // throw.
        if (!sqlite3_get_autocommit(m_db))
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    void LockSchema() override { } // BEGIN IMMEDIATE holds the only write lock already
    std::string IdColumnType() const override { return "INTEGER PRIMARY KEY"; }

private:
    sqlite3_stmt *Prepared(const std::string &sql)
    {
        const auto found = m_statements.find(sql);
        if (found != m_statements.end())
            return found->second;
        sqlite3_stmt *statement = nullptr;
        // PERSISTENT tells SQLite the statement will be kept and reused, which matches the cache.
        if (sqlite3_prepare_v3(m_db, sql.c_str(), int(sql.size()), SQLITE_PREPARE_PERSISTENT,
                               &statement, nullptr)
            != SQLITE_OK)
            Fail(sql);
        // Only a statement that was prepared successfully is cached, because Fail throws before
        // this line.
        m_statements.emplace(sql, statement);
        return statement;
    }

    [[noreturn]] void Fail(const std::string &sql)
    {
        throw DbError(m_path + ": " + sqlite3_errmsg(m_db), false);
    }

    std::string m_path;
    sqlite3 *m_db = nullptr;
    std::unordered_map<std::string, sqlite3_stmt *> m_statements;
};

} // namespace

std::unique_ptr<ResultsDatabase> OpenSqliteDatabase(const std::string &path)
{
    return std::make_unique<SqliteDatabase>(path);
}

} // namespace korvel::results
