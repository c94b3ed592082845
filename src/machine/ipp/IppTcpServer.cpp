#include "machine/ipp/IppTcpServer.h"

#include "machine/ipp/IppErrors.h"

#include <chrono>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>

namespace korvel::ipp {

namespace {

constexpr int kTickMs = 50; // the daemons' held-back reports go out within this
constexpr int kHoldMs = 1; // held-back lines go out within this

} // namespace

IppTcpServer::IppTcpServer(machine::Machine &machine, IppServerOptions options)
    : m_machine(machine)
    , m_server(std::make_unique<IppServer>(machine, std::move(options),
                                           [this](const std::string &line) { SendToClient(line); }))
{
}

IppTcpServer::~IppTcpServer()
{
    DropClient();
    CloseSocket(m_listen);
}

bool IppTcpServer::Listen(const HostPort &address, std::string *error)
{
    m_listen = ListenTcp(address, error);
    return m_listen >= 0;
}

uint16_t IppTcpServer::Port() const
{
    return LocalPort(m_listen);
}

void IppTcpServer::SendToClient(const std::string &line)
{
    // Acknowledgements, and a command's data and errors, wait for what follows them (mostly the
    // command's completion) and leave with it in one packet, so that a client is woken once per
    // quick command. Lines of events (a daemon's reports, an unsolicited error) go at once. What
    // waits longer than kHoldMs goes anyway: the leader sees to it.
    const bool ack = line.size() > 6 && line[6] == '&';
    const bool commandData
        = line.size() > 6 && line[0] != 'E' && (line[6] == '#' || line[6] == '!');
    std::lock_guard lock(m_clientMutex);
    if (m_client < 0)
        return;
    if (m_held.empty())
        m_heldSince = std::chrono::steady_clock::now();
    m_held += line;
    m_held += "\r\n";
    if (!ack && !commandData)
        FlushLocked();
}

void IppTcpServer::FlushLocked()
{
    if (!m_held.empty() && m_client >= 0 && !SendAll(m_client, m_held)) {
        // The reader sees the end of the connection and drops the client.
        shutdown(m_client, SHUT_RDWR);
    }
    m_held.clear();
}

bool IppTcpServer::FlushHeldLines()
{
    std::lock_guard lock(m_clientMutex);
    if (!m_held.empty()
        && std::chrono::steady_clock::now() - m_heldSince >= std::chrono::milliseconds(kHoldMs))
        FlushLocked();
    return !m_held.empty();
}

void IppTcpServer::DropClient()
{
    {
        std::lock_guard lock(m_clientMutex);
        CloseSocket(m_client);
        m_client = -1;
        m_held.clear();
    }
    m_server->Disconnect();
}

void IppTcpServer::Stop()
{
    {
        std::lock_guard lock(m_turnMutex);
        m_stop = true;
    }
    m_turnChanged.notify_all();
}

void IppTcpServer::Serve()
{
    m_readClient = -1;
    m_framer = LineFramer();
    std::thread second([this] { TakeTurns(); });
    TakeTurns();
    second.join();
    DropClient();
}

void IppTcpServer::TakeTurns()
{
    while (true) {
        {
            std::unique_lock lock(m_turnMutex);
            m_turnChanged.wait(lock, [this] { return !m_leading || m_stop; });
            if (m_stop)
                return;
            m_leading = true;
        }
        bool execute = false;
        while (!execute && !m_stop) {
            PollOnce();
            // A command read while the other thread runs commands is run by that thread next.
            std::lock_guard lock(m_turnMutex);
            if (!m_executing && m_server->HasQueued())
                m_executing = execute = true;
        }
        {
            std::lock_guard lock(m_turnMutex);
            m_leading = false;
        }
        m_turnChanged.notify_one();
        while (execute) {
            m_server->RunNext();
            std::lock_guard lock(m_turnMutex);
            if (!m_server->HasQueued())
                m_executing = execute = false;
        }
    }
}

void IppTcpServer::PollOnce()
{
    int &client = m_readClient;
    pollfd fds[2] = {{m_listen, POLLIN, 0}, {client, POLLIN, 0}};
    // Lines held back are sent within kHoldMs.
    const bool held = FlushHeldLines();
    const int ready = poll(fds, client >= 0 ? 2 : 1, held ? kHoldMs : kTickMs);
    FlushHeldLines();
    m_server->Tick();
    if (ready <= 0)
        return;
    if (fds[0].revents & POLLIN) {
        const int incoming = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (incoming >= 0 && client >= 0) {
            const IppErrorInfo &info = Info(IppError::ProtocolError);
            SendAll(incoming,
                    FormatResponseLine(MakeError(Tag {TagKind::Unsolicited, 0}, info.severity,
                                                 static_cast<int>(info.number), "ServerBusy",
                                                 info.text))
                        + "\r\n");
            CloseSocket(incoming);
        } else if (incoming >= 0) {
            // Each answer is a few short lines: sent at once, not held for more.
            const int on = 1;
            setsockopt(incoming, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            client = incoming;
            m_framer = LineFramer();
            std::lock_guard lock(m_clientMutex);
            m_client = client;
        }
    }
    if (client >= 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) {
        std::string bytes;
        if (ReceiveSome(client, bytes, 0) < 0) {
            DropClient();
            client = -1;
            return;
        }
        m_framer.Feed(bytes);
        while (std::optional<LineFramer::Line> line = m_framer.Next())
            m_server->Receive(line->text, line->tooLong, line->badEnd);
    }
}

} // namespace korvel::ipp
