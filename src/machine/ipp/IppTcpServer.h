#pragma once

// The server of the machine link on a TCP port: one client at a time, its lines read on the
// serving thread and its queued commands executed on a worker thread. A second client is told
// that the machine is busy (an unsolicited protocol error) and disconnected. A client that goes
// away ends its session; the next one is served at once.

#include "machine/Machine.h"
#include "machine/ipp/IppServer.h"
#include "machine/ipp/IppSocket.h"

#include <atomic>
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
    void Stop() { m_stop = true; }

private:
    void SendToClient(const std::string &line);
    void DropClient();

    machine::Machine &m_machine;
    std::unique_ptr<IppServer> m_server;
    int m_listen = -1;
    std::mutex m_clientMutex;
    int m_client = -1;
    std::atomic<bool> m_stop {false};
};

} // namespace korvel::ipp
