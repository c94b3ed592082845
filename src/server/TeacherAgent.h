#pragma once

#include "automation/HostContext.h"

#include <cstdint>
#include <memory>
#include <string>

namespace korvel {

class FormController;

// The teach server's own task agent, started by the host under "KorvelTeacher.TeacherAgent".
// Through it the controller posts task lines and controller commands to the host and learns
// when they have been carried out. Members in the order of its automation interface.
class TeacherAgent : public TaskAgent, public std::enable_shared_from_this<TeacherAgent>
{
public:
    TeacherAgent() = default;
    ~TeacherAgent() override = default;

    // 1. The host stops the agents started from this agent.
    void StopChildren();
    // 2. A line posted with acknowledge has been carried out; unless it was sent synchronously
    // the controller collects the taught instructions ("INSTRUCTIONS"). The id is not examined.
    void CommandComplete(int32_t commandId) override;
    // 3. No acknowledged line is awaited.
    bool IsCommandComplete(int32_t commandId) const;
    // 4. Posts the line without waiting; the host's command id, or 0 after text 44226.
    int32_t CommandPost(const std::string &line, bool acknowledge);
    // 5. Sends the line (a command or a batch) and waits, pumping events, for its completion.
    void CommandSend(const Variant &line);
    // 6. Keeps the context and joins the controller that is starting it; false when no
    // controller is waiting for its agent.
    bool Initialize(std::shared_ptr<AgentContext> context, const std::string &commandLine) override;
    // 7.
    std::string Name() const { return "KorvelTeacher"; }
    // 8., 9. The host brackets a running task with these.
    void PostDisable() override;
    void PostEnable() override;
    // 10. Tells the host that the agent has finished; errors ignored. A send still waiting
    // for its completion then gives up (the host completes nothing of an ended agent).
    void SignalComplete(bool &abort);
    // 11. The controller's common data object, or nullptr.
    std::shared_ptr<korvel::CommonData> CommonData() const;
    // 12. Ends the agent; while a line is awaited only marks the end as pending (the waiting
    // sender finishes it).
    void Terminate() override;

    bool AwaitingCompletion() const { return m_awaitingCompletion; }
    bool TerminatePending() const { return m_terminatePending; }
    bool SynchronousSend() const { return m_synchronousSend; }
    // The host refused the last CommandPost (the failure has been reported).
    bool LastPostRefused() const { return m_lastPostRefused; }
    int32_t LastCommandId() const { return m_lastCommandId; }

private:
    std::shared_ptr<FormController> Controller() const { return m_controller.lock(); }
    void ReportPostFailure(const Variant &line, const std::string &description);

    std::shared_ptr<AgentContext> m_context;
    std::weak_ptr<FormController> m_controller;
    bool m_terminatePending = false;
    bool m_synchronousSend = false;
    bool m_lastPostRefused = false;
    bool m_awaitingCompletion = false;
    int32_t m_lastCommandId = 0;
};

// The controller that is waiting for the host to start its task agent (set only during that
// wait); TeacherAgent::Initialize joins it.
void SetStartingController(const std::shared_ptr<FormController> &controller);
std::shared_ptr<FormController> StartingController();

} // namespace korvel
