// Hosting of the server's task agent and the collection of taught instructions.
#include "server/FormController.h"

#include "automation/HostContext.h"
#include "automation/NumberedError.h"
#include "automation/TextUtil.h"
#include "server/MainWindow.h"
#include "server/TeacherAgent.h"
#include "services/ErrorReport.h"
#include "services/OperatorDialogs.h"
#include "services/StringRes.h"

namespace korvel {

void FormController::AgentInitialize(const std::shared_ptr<TeacherAgent> &agent)
{
    // Setting m_agent ends the wait in StartTeacherAgent; the new agent starts with no busy holds.
    m_agent = agent;
    m_programSignalled = true;
    m_busyCount = 0;
}

void FormController::AgentTerminate()
{
    m_agent.reset();
}

void FormController::AgentInterrupt(const std::string &taskLine)
{
    std::string line = taskLine;
    Host("FormController.AgentInterrupt").AgentInterrupt(line);
}

void FormController::AgentAbort()
{
    Host("FormController.AgentAbort").AgentAbort();
    // Waits, pumping events, until AgentTerminate clears m_agent or kAgentStartTimeoutMs passes.
    PumpUntil([this] { return !m_agent; }, kAgentStartTimeoutMs, m_clock);
}

void FormController::AgentDisable()
{
    // One busy hold covers the whole task and is undone by AgentEnable; the window is told as
    // well.
    ++m_busyCount;
    m_postingDisabled = true;
    if (m_window)
        m_window->PostDisable();
}

void FormController::AgentEnable()
{
    --m_busyCount;
    m_postingDisabled = false;
    // Enabling also forgets that the operator was asked, so TestUserTouch can answer true again in
    // the next task.
    m_userTouched = false;
    if (m_window)
        m_window->PostEnable();
}

void FormController::AgentSendCommand(const Variant &line)
{
    // The agent may be released by the host during the wait.
    std::shared_ptr<TeacherAgent> agent = m_agent;
    if (!agent)
        throw NumberedError(kGeneralError, "FormController.AgentSendCommand",
                            "The task agent is not running.");
    agent->CommandSend(line);
}

void FormController::PumpMessages()
{
    // A short slice of real time: the interpreter measures its SLEEP with its own clock.
    PumpUntil([] { return false; }, 5, SteadyMillisecondClock());
}

void FormController::SetBusy(bool busy)
{
    if (busy)
        ++m_busyCount;
    else
        --m_busyCount;
}

bool FormController::TestUserTouch()
{
    // True only once per disabled period: the flag stays set until AgentEnable clears it.
    if (!m_postingDisabled || m_userTouched)
        return false;
    m_userTouched = true;
    return true;
}

void FormController::PostToAgent(const std::string &line, bool acknowledge)
{
    // As in AgentSendCommand, a local copy holds the agent for the length of the call.
    std::shared_ptr<TeacherAgent> agent = m_agent;
    if (!agent)
        throw NumberedError(kGeneralError, "FormController.PostToAgent",
                            "The task agent is not running.");
    agent->CommandPost(line, acknowledge);
}

bool FormController::StartTeacherAgent()
{
    auto self = weak_from_this().lock();
    try {
        HostContext &host = Host("FormController.StartTeacherAgent");
        // Waits up to kOtherAgentsTimeoutMs for other agents to end; any that are still running
        // refuse the start with a notice.
        PumpUntil([&host] { return host.AgentCount() == 0; }, kOtherAgentsTimeoutMs, m_clock);
        if (host.AgentCount() > 0) {
            Dialogs().MessageBox(GetResString(44004), kOkOnly, GetResString(42050));
            return false;
        }
        // The controller is set only for the span of AgentStart and the wait, and it is cleared on
        // every exit, the catch included.
        SetStartingController(self);
        host.AgentStart(kAgentProgId);
        // present becomes true once AgentInitialize has set m_agent; if that does not happen
        // within kAgentStartTimeoutMs, the start fails.
        const bool present
            = PumpUntil([this] { return m_agent != nullptr; }, kAgentStartTimeoutMs, m_clock);
        SetStartingController(nullptr);
        if (!present) {
            Dialogs().MessageBox(GetResString(44005), kOkOnly, GetResString(42050));
            return false;
        }
        return true;
    } catch (const std::exception &error) {
        ShowErrorReport(error);
        SetStartingController(nullptr);
        return false;
    }
}

void FormController::DrainInstructions()
{
    HostContext &host = Host("FormController.DrainInstructions");
    for (;;) {
        const Variant record = host.InstructionAccumulator();
        // Hosts mark the end with Null; some answer Empty.
        if (record.IsNull() || record.IsEmpty())
            break;
        std::string name;
        // The name is the record's second element when the record is an array of at least two;
        // otherwise the name stays empty.
        if (record.IsArray() && record.ArraySize() > 1)
            name = record.At(1).ToString();
        // Any debug procedure of that name is removed before the window takes the record.
        RemoveTaughtProcedure(name);
        if (m_window)
            m_window->CommandInstruction(record);
    }
    if (!m_completionCommand.empty()) {
        // Moved out and cleared before CommandPost runs, so the stored command is empty and is
        // posted only once.
        const std::string completion = std::move(m_completionCommand);
        m_completionCommand.clear();
        CommandPost(completion);
    }
}

void FormController::RemoveTaughtProcedure(const std::string &name)
{
    if (m_window)
        m_window->RemoveDebugProcedure(std::string(TrimSpaces(name)));
}

} // namespace korvel
