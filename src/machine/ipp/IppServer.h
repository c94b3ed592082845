#pragma once

// The server side of the machine link: one client's commands executed against a Machine.
// Lines come in through Receive (any thread that reads the socket); commands of the fast queue
// (their names end in "E") are answered at once on that thread, the others are acknowledged
// and queued for RunNext (the thread that drives the machine). Every response line goes to the
// sink, in protocol order, from whichever thread produced it, one line at a time.

#include "machine/Machine.h"
#include "machine/ipp/IppCodec.h"

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace korvel::ipp {

// A tool the server offers and the tip of the machine it stands for.
struct IppServerTool
{
    std::string name; // the name clients use: "Probe1"
    std::string tip; // the machine's tip: "1"
    std::string id; // Tool.Id
};

struct IppServerOptions
{
    std::vector<IppServerTool> tools;
    // Points a scan returns at most.
    int maxScanPoints = 2000;
};

class IppServer : private machine::MachineListener
{
public:
    using Sink = std::function<void(const std::string &line)>;

    IppServer(machine::Machine &machine, IppServerOptions options, Sink sink);
    ~IppServer() override;
    IppServer(const IppServer &) = delete;
    IppServer &operator=(const IppServer &) = delete;

    // One command line as received (without CR LF); tooLong and badEnd as the framer said.
    void Receive(const std::string &line, bool tooLong = false, bool badEnd = false);
    // Executes the oldest queued command; false when none was queued.
    bool RunNext();
    // Whether a command waits in the queue.
    bool HasQueued() const;
    // The client went away: daemons stop, queued commands are dropped, the session ends (the
    // machine keeps its state). The server is then ready for the next client.
    void Disconnect();
    // Sends the reports of daemons that the rate limit held back (call every 100 ms or so).
    void Tick();

    bool InSession() const;

private:
    struct Daemon
    {
        Tag tag;
        double time = 0; // seconds; 0 for none
        double distance = 0; // millimetres; 0 for none
        std::vector<Item> format;
        std::chrono::steady_clock::time_point last;
        machine::Vec3 lastPosition;
        bool reported = false;
        bool pending = false; // a report held back by the rate limit
    };
    struct Queued
    {
        CommandLine command;
        std::string line;
    };
    struct Result; // the responses of one command, sent when it completes

    void Send(const ResponseLine &response);
    void SendLocked(const ResponseLine &response);
    void Execute(const CommandLine &command, const std::string &line, Result &result);
    void ExecuteFast(const CommandLine &command, const std::string &line);
    void Finish(const CommandLine &command, Result &result);
    void Abort(const CommandLine &command);

    void MachinePosition(machine::Vec3 position) override;
    void MachineFailed(const machine::MachineError &error) override;
    machine::MachineError LastError() const;
    void DueReports(std::vector<ResponseLine> &reports, bool pendingOnly);
    // Where the machine last said it stands (safe from any thread).
    machine::Vec3 LastPosition() const;

    class Methods;
    machine::Machine &m_machine;
    IppServerOptions m_options;
    Sink m_sink;
    std::unique_ptr<Methods> m_methods;

    mutable std::mutex m_mutex; // guards what follows
    std::mutex m_sendMutex; // keeps lines whole and in order
    std::deque<Queued> m_queue;
    bool m_session = false;
    bool m_inError = false; // an error of severity 2 or more waits for ClearAllErrors
    bool m_aborted = false; // AbortE came; only ClearAllErrors goes on
    bool m_running = false; // a queued command executes now
    std::optional<Tag> m_abortTag; // an AbortE whose completion waits for the running command
    std::map<int, Daemon> m_daemons; // by event tag number
    machine::MachineError m_lastError; // the machine's last report of a failure
    machine::Vec3 m_lastPosition;
};

} // namespace korvel::ipp
