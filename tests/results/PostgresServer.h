#pragma once

#include <string>
#include <vector>

namespace korvel::test {

// A PostgreSQL server of the test's own: a fresh data folder, its own port on 127.0.0.1,
// password authentication, run as the unprivileged user "nobody" when the tests run as root
// (the server refuses to run as root). Started by the constructor, stopped by the destructor;
// std::runtime_error (with the server's log) when it cannot be started.
class PostgresServer
{
public:
    PostgresServer();
    ~PostgresServer();
    PostgresServer(const PostgresServer &) = delete;
    PostgresServer &operator=(const PostgresServer &) = delete;

    // "postgresql://korvel:PASSWORD@127.0.0.1:PORT/DATABASE".
    std::string Address(const std::string &database = "postgres") const;
    const std::string &Password() const { return m_password; }
    // A new empty database; its name.
    std::string CreateDatabase();
    void Stop();
    void Start();

private:
    void Run(const std::vector<std::string> &command) const;

    std::string m_bin;
    std::string m_root;
    std::string m_password;
    int m_port = 0;
    int m_databases = 0;
    bool m_running = false;
};

} // namespace korvel::test
