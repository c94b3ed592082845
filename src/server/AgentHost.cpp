/*
 * Hosts the server's task agent through a HostContext and a window that it fetches from the Links
 * callbacks at each use. Start pumps until other agents leave, asks the host to start the agent,
 * and pumps until Attach sets m_agent. Detach, Release and Abort all end with m_agent empty. Send
 * and Post copy m_agent into a local before calling it. m_completionCommand is set before a run is
 * posted and is posted by DrainInstructions after the host's records are drained.
 * m_programSignalled lets at most one STOP follow each START.
 */
#include "server/AgentHost.h"

#include "automation/HostContext.h"
#include "automation/NumberedError.h"
#include "automation/TextUtil.h"
#include "server/CommandQueue.h"
#include "server/MainWindow.h"
#include "server/ProgramInformation.h"
#include "server/TeacherAgent.h"
#include "services/CommonTexts.h"
#include "services/Contain.h"
#include "services/ErrorReport.h"
#include "services/OperatorDialogs.h"
#include "services/StringRes.h"

namespace korvel {

AgentHost::AgentHost(Links links, CommandQueue &queue)
    : m_links(std::move(links))
    , m_queue(queue)
    , m_clock(SteadyMillisecondClock())
{
}

HostContext &AgentHost::Host(const char *source) const
{
    // A missing callback and a callback that answers nullptr both lead to the NumberedError.
    HostContext *host = m_links.host ? m_links.host() : nullptr;
    if (!host)
        throw NumberedError(kGeneralError, source, "The controller has no host context.");
    return *host;
}

bool AgentHost::Start(const std::shared_ptr<FormController> &joining)
{
    try {
        HostContext &host = Host("FormController.StartTeacherAgent");
        // The pump's result is not used; the count is read again so that a timeout is caught on
        // the next line.
        PumpUntil([&host] { return host.AgentCount() == 0; }, kOtherAgentsTimeoutMs, m_clock);
        if (host.AgentCount() > 0) {
            Dialogs().MessageBox(GetResString(44004), kOkOnly, GetResString(kTextNoticeTitle));
            return false;
        }
        // The joining controller is set only while the start is under way, and it is cleared on
        // every path out, the error path included.
        SetStartingController(joining);
        host.AgentStart(kAgentProgId);
        const bool present
            = PumpUntil([this] { return m_agent != nullptr; }, kAgentStartTimeoutMs, m_clock);
        SetStartingController(nullptr);
        if (!present) {
            Dialogs().MessageBox(GetResString(44005), kOkOnly, GetResString(kTextNoticeTitle));
            return false;
        }
        return true;
    } catch (const std::exception &error) {
        ShowErrorReport(error);
        SetStartingController(nullptr);
        return false;
    }
}

void AgentHost::Attach(std::shared_ptr<TeacherAgent> agent)
{
    m_agent = std::move(agent);
    m_programSignalled = true;
    // A newly joined agent starts with nothing busy in the queue and programs counted as
    // signalled.
    m_queue.ResetBusy();
}

void AgentHost::Release()
{
    // m_agent is emptied before SignalComplete runs, so Present is already false during the call.
    // Errors from the call are contained.
    if (auto agent = std::move(m_agent)) {
        Contained("AgentHost.Release", [&] {
            bool abort = false;
            agent->SignalComplete(abort);
        });
    }
}

void AgentHost::Abort()
{
    Host("FormController.AgentAbort").AgentAbort();
    // Waits for Detach, which clears m_agent once the host reports the agent gone.
    PumpUntil([this] { return !m_agent; }, kAgentStartTimeoutMs, m_clock);
}

void AgentHost::Interrupt(const std::string &taskLine)
{
    std::string line = taskLine;
    Host("FormController.AgentInterrupt").AgentInterrupt(line);
}

void AgentHost::Disable()
{
    m_queue.DisablePosting();
    if (MainWindow *window = m_links.window ? m_links.window() : nullptr)
        window->PostDisable();
}

void AgentHost::Enable()
{
    m_queue.EnablePosting();
    if (MainWindow *window = m_links.window ? m_links.window() : nullptr)
        window->PostEnable();
}

void AgentHost::Send(const Variant &line)
{
    // The agent may be released by the host during the wait.
    std::shared_ptr<TeacherAgent> agent = m_agent;
    if (!agent)
        throw NumberedError(kGeneralError, "FormController.AgentSendCommand",
                            "The task agent is not running.");
    agent->CommandSend(line);
}

bool AgentHost::Post(const std::string &line, bool acknowledge)
{
    std::shared_ptr<TeacherAgent> agent = m_agent;
    if (!agent)
        throw NumberedError(kGeneralError, "FormController.PostToAgent",
                            "The task agent is not running.");
    agent->CommandPost(line, acknowledge);
    // LastPostRefused is read from the same agent the post went to.
    return !agent->LastPostRefused();
}

void AgentHost::DrainInstructions()
{
    HostContext &host = Host("FormController.DrainInstructions");
    for (;;) {
        const Variant record = host.InstructionAccumulator();
        // Hosts mark the end with Null; some answer Empty.
        if (record.IsNull() || record.IsEmpty())
            break;
        std::string name;
        // The procedure name is the record's second element. Any other shape gives an empty name.
        if (record.IsArray() && record.ArraySize() > 1)
            name = record.At(1).ToString();
        // A taught definition replaces the procedure of the same name.
        MainWindow *window = m_links.window ? m_links.window() : nullptr;
        if (window)
            window->RemoveDebugProcedure(std::string(TrimSpaces(name)));
        // The window may have gone meanwhile.
        window = m_links.window ? m_links.window() : nullptr;
        if (window)
            window->CommandInstruction(record);
    }
    if (!m_completionCommand.empty()) {
        // The command is cleared before it is posted, so a drain reached again during commandPost
        // does not post it a second time.
        const std::string completion = std::move(m_completionCommand);
        m_completionCommand.clear();
        if (m_links.commandPost)
            m_links.commandPost(completion);
    }
}

void AgentHost::SignalProgramStart()
{
    // A program still marked as running gets its STOP before the new START. Both calls need an
    // agent, because Post throws without one.
    SignalProgramEnd();
    Post("AG /START", false);
    m_programSignalled = true;
}

void AgentHost::SignalProgramEnd()
{
    if (!m_programSignalled)
        return;
    Post("AG /STOP", false);
    m_programSignalled = false;
}

void AgentHost::RunPartProgram(const std::string &informationFile)
{
    if (informationFile.empty())
        return;
    const std::string name = ReadPartName(informationFile);
    // Set before the post: the host may complete the run while the post is out.
    m_completionCommand = kRunComplete;
    if (!Post("AG " + name + ".Agent", true))
        m_completionCommand.clear(); // refused: no run will complete
}

void AgentHost::RunPartUtility(const std::string &progId)
{
    // As with RunPartProgram, the command is set before the post and cleared if the host refuses
    // the line.
    m_completionCommand = kRunComplete;
    if (!Post("AG " + progId, true))
        m_completionCommand.clear();
}

} // namespace korvel
