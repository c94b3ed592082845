#pragma once

// The server of the machine link on a TCP port: one client at a time. Two threads take turns
// (leader and followers): the leader polls the port and the client, reads the client's lines
// and answers the fast ones; when a queued command is to run, the thread that read it hands the
// lead to the other and runs the command itself, so a command is executed without waking
// another thread, while the new leader goes on reading (an abort, say). A second client is told
// that the machine is busy (an unsolicited protocol error) and disconnected. A client that goes
// away ends its session; the next one is served at once.

#include "machine/Machine.h"
#include "machine/ipp/IppServer.h"
#include "machine/ipp/IppSocket.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

namespace korvel::ipp {

class IppTcpServer
{
public:
    IppTcpServer(machine::Machine &machine, IppServerOptions options);
    ~IppTcpServer();
    IppTcpServer(const IppTcpServer &) = delete;
    IppTcpServer &operator=(const IppTcpServer &) = delete;

    // Binds and listens; false and the reason on failure.
    bool Listen(const HostPort &address, std::string *error);
    // The port it listens on (after Listen).
    uint16_t Port() const;
    // Serves clients until Stop; returns then.
    void Serve();
    // Ends Serve (from any thread).
    void Stop();

private:
    void SendToClient(const std::string &line);
    // Sends the lines held back (m_clientMutex held).
    void FlushLocked();
    // Sends the lines held back for kHoldMs or longer; whether some are still held.
    bool FlushHeldLines();
    void DropClient();
    // One of the two serving threads: leads, runs commands, follows, until Stop.
    void TakeTurns();
    // The leader's one round: waits up to a tick for the port or the client, then accepts or
    // refuses a client, reads the client's lines and hands them to the server.
    void PollOnce();

    machine::Machine &m_machine;
    std::unique_ptr<IppServer> m_server;
    int m_listen = -1;
    std::mutex m_clientMutex; // guards the client and the lines held back for it
    int m_client = -1;
    std::string m_held;
    std::chrono::steady_clock::time_point m_heldSince;
    std::atomic<bool> m_stop {false};

    std::mutex m_turnMutex; // guards the two roles
    std::condition_variable m_turnChanged;
    bool m_leading = false; // a thread polls
    bool m_executing = false; // a thread runs the queued commands
    // The leader's own (only the leader touches them).
    int m_readClient = -1;
    LineFramer m_framer;
};

} // namespace korvel::ipp
