/*
 * Forwards result writes to a PostgreSQL ResultsStore and keeps them in an SQLite spool while the
 * server cannot be reached. Write goes straight to the server only when nothing is spooled for
 * this target, so the order is kept. Connected opens the store lazily. After Lost it waits out the
 * retry pause unless it is forced. SendSpooled drains the spool in seq order, moves writes the
 * server refuses to the rejected table, and stops at the first lost connection. m_store, m_retryAt
 * and m_lastError are the state these methods share.
 */
#include "results/SpoolingStore.h"

#include "results/ResultsLocation.h"

namespace korvel::results {

// m_target is built from m_address, which is declared before it and so already holds the moved
// address.
SpoolingStore::SpoolingStore(std::string address, std::string spoolPath)
    : m_address(std::move(address))
    , m_target(RedactPassword(m_address))
    , m_spool(OpenSqliteDatabase(spoolPath))
{
    // One spool file can hold rows for several servers, told apart by target. A rejected row keeps
    // its spool seq, so a resend does not duplicate it.
    m_spool->ExecScript("CREATE TABLE IF NOT EXISTS spool (seq INTEGER PRIMARY KEY AUTOINCREMENT, "
                        "target TEXT NOT NULL, op TEXT NOT NULL);"
                        "CREATE TABLE IF NOT EXISTS rejected (seq INTEGER PRIMARY KEY, "
                        "target TEXT NOT NULL, op TEXT NOT NULL, error TEXT NOT NULL);");
}

SpoolingStore::~SpoolingStore() = default;

ResultsStore *SpoolingStore::Connected(bool force)
{
    if (m_store)
        return m_store.get();
    // While the retry pause runs, a non-forced caller gets nullptr at once instead of waiting out
    // another connect timeout.
    if (!force && std::chrono::steady_clock::now() < m_retryAt)
        return nullptr;
    try {
        m_store = std::make_unique<ResultsStore>(OpenPostgresDatabase(m_address, m_connectTimeout));
        m_lastError.clear();
    } catch (const DbError &error) {
        Lost(error.what());
        // Any other failure, for example a schema newer than this program, is thrown on. The retry
        // pause has already been set by Lost.
        if (!error.LostConnection())
            throw;
    }
    return m_store.get();
}

void SpoolingStore::Lost(const std::string &why)
{
    m_store.reset();
    m_lastError = RedactPassword(why);
    m_retryAt = std::chrono::steady_clock::now() + m_retryPause;
}

void SpoolingStore::Append(const ResultsOp &op)
{
    m_spool->Exec("INSERT INTO spool (target, op) VALUES ($1, $2)", {m_target, op.Encode()});
}

int64_t SpoolingStore::Pending()
{
    const auto rows = m_spool->Query("SELECT COUNT(*) FROM spool WHERE target = $1", {m_target});
    return rows.empty() ? 0 : IntegerOf(rows[0][0]).value_or(0);
}

bool SpoolingStore::SendSpooled(bool force)
{
    for (;;) {
        // The query runs again after each batch of 100, so rows appended meanwhile are also sent,
        // in seq order.
        const auto rows = m_spool->Query(
            "SELECT seq, op FROM spool WHERE target = $1 ORDER BY seq LIMIT 100", {m_target});
        if (rows.empty())
            return true;
        for (const DbRow &row : rows) {
            // Checked for each row, because Lost drops the store partway through a batch.
            ResultsStore *store = Connected(force);
            if (!store)
                return false;
            const int64_t seq = IntegerOf(row[0]).value_or(0);
            const std::optional<ResultsOp> op = ResultsOp::Decode(TextOf(row[1]));
            try {
                if (op)
                    store->Write(*op);
                else
                    throw DbError("a spooled write that cannot be read", false);
            } catch (const DbError &error) {
                if (error.LostConnection()) {
                    Lost(error.what());
                    // The row stays in the spool and is the first to be sent on the next try.
                    return false;
                }
                // The server refused this write for itself: keep it aside rather than block
                // every write after it.
                m_spool->Exec("INSERT INTO rejected (seq, target, op, error) VALUES ($1, $2, "
                              "$3, $4) ON CONFLICT (seq) DO NOTHING",
                              {seq, m_target, TextOf(row[1]), RedactPassword(error.what())});
                m_lastError = RedactPassword(error.what());
            }
            // Sent (or set aside): gone from the spool. A crash before this line sends it
            // again, which the server keeps once.
            m_spool->Exec("DELETE FROM spool WHERE seq = $1", {seq});
        }
    }
}

void SpoolingStore::Write(const ResultsOp &op)
{
    // Anything already spooled has to go first, so the new write joins the queue behind it instead
    // of overtaking it.
    if (Pending() > 0) {
        Append(op);
        SendSpooled(false);
        return;
    }
    ResultsStore *store = Connected(false);
    if (!store) {
        Append(op);
        return;
    }
    try {
        store->Write(op);
    } catch (const DbError &error) {
        // A refusal is thrown to the caller and not spooled; only a lost connection falls back to
        // the spool.
        if (!error.LostConnection())
            throw;
        Lost(error.what());
        Append(op);
    }
}

bool SpoolingStore::Flush()
{
    return SendSpooled(true);
}

} // namespace korvel::results
