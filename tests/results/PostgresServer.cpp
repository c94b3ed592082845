#include "PostgresServer.h"

#include "results/ResultsDatabase.h"
#include "support/RunProgram.h"

#include <arpa/inet.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <pwd.h>
#include <random>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace korvel::test {

namespace {

// The newest installed server's programs.
std::string ServerBin()
{
    std::string best;
    std::error_code error;
    for (const auto &entry : std::filesystem::directory_iterator("/usr/lib/postgresql", error)) {
        const std::string bin = entry.path().string() + "/bin";
        if (std::filesystem::exists(bin + "/pg_ctl") && bin > best)
            best = bin;
    }
    if (best.empty())
        throw std::runtime_error("no PostgreSQL server in /usr/lib/postgresql (tools/setup "
                                 "installs Debian postgresql)");
    return best;
}

int FreePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0
        && ::getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    if (port == 0)
        throw std::runtime_error("no free port for the test server");
    return port;
}

std::string ReadFile(const std::string &path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

PostgresServer::PostgresServer()
    : m_bin(ServerBin())
    , m_port(FreePort())
{
    char pattern[] = "/tmp/korvel-pg-XXXXXX";
    if (!::mkdtemp(pattern))
        throw std::runtime_error("cannot make a folder for the test server");
    m_root = pattern;
    std::mt19937_64 random(std::random_device {}());
    m_password = "pw-" + std::to_string(random()) + "-x";
    std::ofstream(m_root + "/pwfile") << m_password << "\n";
    if (::getuid() == 0) {
        // The server will not run as root: the folder and the password file go to nobody.
        const passwd *nobody = ::getpwnam("nobody");
        if (!nobody)
            throw std::runtime_error("no user \"nobody\" to run the test server as");
        if (::chown(m_root.c_str(), nobody->pw_uid, nobody->pw_gid) != 0
            || ::chown((m_root + "/pwfile").c_str(), nobody->pw_uid, nobody->pw_gid) != 0)
            throw std::runtime_error("cannot give the test server's folder to nobody");
    }
    Run({m_bin + "/initdb", "-D", m_root + "/data", "-U", "korvel", "--auth=scram-sha-256",
         "--pwfile=" + m_root + "/pwfile", "-E", "UTF8", "--locale=C", "--no-sync"});
    Start();
}

PostgresServer::~PostgresServer()
{
    try {
        Stop();
    } catch (const std::exception &) {
        // The folder goes anyway.
    }
    std::error_code ignored;
    std::filesystem::remove_all(m_root, ignored);
}

void PostgresServer::Run(const std::vector<std::string> &command) const
{
    std::vector<std::string> args = command;
    std::string program = args.front();
    args.erase(args.begin());
    if (::getuid() == 0) {
        args.insert(args.begin(), {"-u", "nobody", "--", program});
        program = "/usr/sbin/runuser";
    }
    const ProgramResult result = RunProgram(program, args);
    if (result.exitCode != 0)
        throw std::runtime_error(command.front() + " failed: " + result.out + result.err
                                 + ReadFile(m_root + "/log"));
}

void PostgresServer::Start()
{
    Run({m_bin + "/pg_ctl", "-D", m_root + "/data", "-l", m_root + "/log", "-w", "-t", "60", "-o",
         "-p " + std::to_string(m_port) + " -k " + m_root
             + " -c listen_addresses=127.0.0.1 -c fsync=off",
         "start"});
    m_running = true;
}

void PostgresServer::Stop()
{
    if (!m_running)
        return;
    m_running = false;
    Run({m_bin + "/pg_ctl", "-D", m_root + "/data", "-w", "-m", "fast", "stop"});
}

std::string PostgresServer::Address(const std::string &database) const
{
    return "postgresql://korvel:" + m_password + "@127.0.0.1:" + std::to_string(m_port) + "/"
        + database;
}

std::string PostgresServer::CreateDatabase()
{
    const std::string name = "results" + std::to_string(++m_databases);
    results::OpenPostgresDatabase(Address())->ExecScript("CREATE DATABASE " + name);
    return name;
}

} // namespace korvel::test
