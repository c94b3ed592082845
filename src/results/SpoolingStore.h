#pragma once

#include "results/ResultsStore.h"

#include <chrono>
#include <memory>
#include <string>

namespace korvel::results {

// A PostgreSQL store that never holds a run up: while the server cannot be reached, writes go
// to a local spool (an SQLite file) and are sent, in order, at the next write or Flush once
// the server answers again. Every write is idempotent on the server (keyed by the run's uid and
// the feature's and characteristic's positions), so a write sent twice after a lost answer is
// kept once. The spool holds the address without its password; it sends only to that server.
class SpoolingStore : public ResultsSink
{
public:
    SpoolingStore(std::string address, std::string spoolPath);
    ~SpoolingStore() override;

    // Never throws for a server that is away; DbError only when the server refused the write
    // itself or the spool cannot be written.
    void Write(const ResultsOp &op) override;
    // Sends what is spooled now (without waiting for the retry pause); true when nothing is
    // left.
    bool Flush();
    // Writes waiting in the spool for this server.
    int64_t Pending();
    // Why the last send failed ("" when it did not); without the password.
    const std::string &LastError() const { return m_lastError; }
    // How long to wait after a failed connection before the next try (10 s by default).
    void SetRetryPause(std::chrono::milliseconds pause) { m_retryPause = pause; }
    void SetConnectTimeout(int seconds) { m_connectTimeout = seconds; }

private:
    ResultsStore *Connected(bool force);
    void Lost(const std::string &why);
    void Append(const ResultsOp &op);
    bool SendSpooled(bool force);

    std::string m_address;
    std::string m_target; // the address as shown: the key of this server's rows in the spool
    std::unique_ptr<ResultsDatabase> m_spool;
    std::unique_ptr<ResultsStore> m_store;
    std::chrono::steady_clock::time_point m_retryAt {};
    std::chrono::milliseconds m_retryPause {10000};
    int m_connectTimeout = 3;
    std::string m_lastError;
};

} // namespace korvel::results
