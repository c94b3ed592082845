/*
 * Starts the built server as a child process with its output sent to a log file in the object's
 * temporary folder, then polls that file until the server reports its port, ends, or the start
 * wait runs out. The port read from the first complete line is what Started() and Url() depend on.
 * m_pid stays set only while a child is left to signal, so the destructor or Kill() reaps it at
 * most once.
 */
#include "support/IppServerProcess.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace korvel::test {

namespace {

// Bound on the constructor's polling; past it the object stays unstarted, but a live child is
// still ended by the destructor.
constexpr int kStartWaitMs = 20000;

} // namespace

IppServerProcess::IppServerProcess(const std::vector<std::string> &args)
{
    // The server's output goes to a file: a pipe nobody reads any more would stop it (or end
    // it) once it writes.
    const std::string log = m_dir.File("korvel-ippserver.out");
    const std::string program = std::string(KORVEL_BIN_DIR) + "/korvel-ippserver";
    const pid_t pid = fork();
    if (pid < 0)
        return;
    if (pid == 0) {
        const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 1);
        dup2(fd, 2);
        // Port 0 lets the system pick a free port, which the server then reports in its first
        // line.
        std::vector<std::string> all {program, "--listen", "127.0.0.1:0", "--report-ready"};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char *> argv;
        for (std::string &arg : all)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    m_pid = pid;
    // "listening on 127.0.0.1:PORT" once clients may connect
    const auto deadline
        = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartWaitMs);
    while (std::chrono::steady_clock::now() < deadline) {
        std::ifstream in(log);
        std::string line;
        if (std::getline(in, line) && !in.eof()) {
            m_output = line;
            const size_t colon = line.rfind(':');
            if (line.rfind("listening on ", 0) == 0 && colon != std::string::npos)
                m_port = static_cast<uint16_t>(std::atoi(line.c_str() + colon + 1));
            return;
        }
        int status = 0;
        // A child that ended before printing a full line is reaped here; m_pid = -1 keeps the
        // destructor from signalling that process number again, and the whole log, read up to a
        // NUL or its end, becomes Output().
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            std::ifstream again(log);
            std::getline(again, m_output, '\0');
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

IppServerProcess::~IppServerProcess()
{
    if (m_pid > 0) {
        kill(m_pid, SIGTERM);
        int status = 0;
        waitpid(m_pid, &status, 0);
    }
}

std::string IppServerProcess::Url() const
{
    return "ipp://127.0.0.1:" + std::to_string(m_port);
}

void IppServerProcess::Kill()
{
    if (m_pid <= 0)
        return;
    kill(m_pid, SIGKILL);
    int status = 0;
    waitpid(m_pid, &status, 0);
    m_pid = -1;
}

} // namespace korvel::test
