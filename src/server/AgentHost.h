#pragma once

#include "automation/Variant.h"
#include "server/Pump.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace korvel {

class CommandQueue;
class FormController;
class HostContext;
class MainWindow;
class TeacherAgent;

// Hosting of the server's own task agent: start it through the host and wait for it, send and
// post to it, wait for it to go, and collect the instructions it taught. It also marks the
// program start and end and remembers the command that follows a finished run.
class AgentHost
{
public:
    static constexpr int64_t kOtherAgentsTimeoutMs = 30000;
    static constexpr int64_t kAgentStartTimeoutMs = 10000;
    static constexpr const char *kAgentProgId = "KorvelTeacher.TeacherAgent";
    static constexpr const char *kRunComplete = "RUNCOMPLETE";

    // What the agent hosting reaches outside itself.
    struct Links
    {
        std::function<HostContext *()> host; // nullptr when there is none
        std::function<MainWindow *()> window; // nullptr when there is none
        std::function<void(const std::string &)> commandPost; // the controller's CommandPost
    };

    AgentHost(Links links, CommandQueue &queue);

    void SetClock(MillisecondClock clock) { m_clock = std::move(clock); }

    // ---- Start and end
    // Waits (pumping) until the host runs no other agent, starts the task agent and waits until
    // it joined; `joining` is the controller the new agent joins. False after text 44004 (other
    // agents did not end) or 44005 (the agent did not come), or after the error report box.
    bool Start(const std::shared_ptr<FormController> &joining);
    // The agent joined: programs count as signalled, nothing is busy.
    void Attach(std::shared_ptr<TeacherAgent> agent);
    // The agent ended.
    void Detach() { m_agent.reset(); }
    // Tells the agent that the server is done (errors contained) and lets it go.
    void Release();
    std::shared_ptr<TeacherAgent> Agent() const { return m_agent; }
    bool Present() const { return m_agent != nullptr; }
    // Stops every agent and waits (pumping) until the task agent is gone or 10000 ms passed.
    void Abort();
    void Interrupt(const std::string &taskLine);

    // ---- Posting and sending
    // A task disables and enables posting around its run; the window follows.
    void Disable();
    void Enable();
    // Sends a controller command or a batch and waits until the host has carried it out.
    void Send(const Variant &line);
    // Posts a task line or controller command without waiting. False when the host refused it
    // (the refusal has been reported).
    bool Post(const std::string &line, bool acknowledge);

    // ---- Taught instructions
    // Takes every record from the host's instruction accumulator into the program, then posts
    // the command that waits for the end of a run, if any.
    void DrainInstructions();

    // ---- Runs
    void SignalProgramStart();
    void SignalProgramEnd();
    bool ProgramSignalled() const { return m_programSignalled; }
    // Runs the compiled program of the information file ("" does nothing) or a utility; the run
    // completes with "RUNCOMPLETE" (nothing completes when the host refuses the line).
    void RunPartProgram(const std::string &informationFile);
    void RunPartUtility(const std::string &progId);
    const std::string &CompletionCommand() const { return m_completionCommand; }

private:
    HostContext &Host(const char *source) const;

    Links m_links;
    CommandQueue &m_queue;
    std::shared_ptr<TeacherAgent> m_agent;
    bool m_programSignalled = false;
    std::string m_completionCommand;
    MillisecondClock m_clock;
};

} // namespace korvel
