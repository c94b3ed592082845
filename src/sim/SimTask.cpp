/*
 * Runs one simulated task component from start to end. Initialize makes the task line begin with
 * the ProgID and schedules Start on the event loop. Start plans the line with a TaskPlanner, then
 * either waits for the operator (interactive pacing) or runs at once. Run posts the plan's command
 * batches one at a time through the agent context, and only the CommandComplete carrying the
 * awaited id releases the next batch. After the last batch the plan's records go to the host's
 * instruction store. Planning errors, cancellation and OperatorCancel finish with abort set, and
 * m_finished turns late timer ticks, acknowledgements and clicks into no-ops.
 */
#include "sim/SimTask.h"

#include "automation/TextUtil.h"
#include "services/OperatorDialogs.h"
#include "services/StringRes.h"
#include "sim/SimAgentContext.h"
#include "sim/SimHost.h"

namespace korvel::sim {

SimTask::SimTask(std::string progId)
    : m_progId(std::move(progId))
{
    // The timer fires at most once per arming and acts as the operator's Complete press; Start
    // arms it only under interactive pacing.
    m_autoComplete.setSingleShot(true);
    connect(&m_autoComplete, &QTimer::timeout, this, [this] { OperatorComplete(); });
}

SimTask::~SimTask() = default;

bool SimTask::Initialize(std::shared_ptr<AgentContext> context, const std::string &commandLine)
{
    // Only a SimAgentContext is accepted; any other context type, or a null one, fails
    // initialization.
    m_context = std::dynamic_pointer_cast<SimAgentContext>(context);
    if (!m_context)
        return false;
    std::string_view line = TrimSpaces(commandLine);
    // The first word is compared case-insensitively with the ProgID: with ProgID
    // "MeasureTasks.Measure", "measuretasks.measure PLANE" is kept as is, "PLANE" becomes
    // "MeasureTasks.Measure PLANE" and an empty line becomes just the ProgID.
    std::string first(line.substr(0, line.find(' ')));
    m_commandLine = EqualsNoCase(first, m_progId)
        ? std::string(line)
        : m_progId + (line.empty() ? "" : " ") + std::string(line);
    // The work starts from the event loop, after the host's start call has returned.
    QTimer::singleShot(0, this, [this] { Start(); });
    return true;
}

void SimTask::Start()
{
    // Start may come after Terminate or after the host detached; then nothing is planned.
    if (m_finished || !m_context || !m_context->Attached())
        return;
    SimHost &host = m_context->Host();
    // The question callback is how the planner asks the operator for text it cannot derive from
    // the line.
    TaskPlanner planner(host.Controller(), [](const std::string &prompt) {
        return Dialogs().InputBox("", 0, prompt);
    });
    // Exceptions from planning are turned into a plan error, so they are reported the same way as
    // planning failures.
    try {
        m_plan = planner.Plan(m_commandLine);
    } catch (const std::exception &error) {
        // The plan is reset so that batches or records planned before the throw are discarded.
        m_plan = TaskPlan();
        m_plan.error = error.what();
    }
    if (!m_plan.error.empty()) {
        host.PostError(5000, m_plan.error);
        Finish(true);
        return;
    }
    // A cancelled plan ends aborted without posting any error.
    if (m_plan.cancelled) {
        Finish(true);
        return;
    }
    // Under interactive pacing the host shows the title and prompt and the task waits; a delay of
    // zero or less means only the operator's buttons can move it on.
    if (host.GetPacing() == SimHost::Pacing::Interactive) {
        host.SetWaitingTask(this, m_plan.title, m_plan.prompt);
        int delay = host.GetOptions().taskAutoCompleteMs;
        if (delay > 0)
            m_autoComplete.start(delay);
        return;
    }
    Run();
}

void SimTask::OperatorComplete()
{
    // m_running keeps a second Complete, or a late timer tick, from restarting a task whose
    // batches are already being sent.
    if (m_running || m_finished)
        return;
    m_autoComplete.stop();
    // Passing nullptr clears the host's waiting task before the batches go out.
    if (m_context && m_context->Attached())
        m_context->Host().SetWaitingTask(nullptr, m_plan.title, m_plan.prompt);
    Run();
}

void SimTask::OperatorCancel()
{
    if (m_running || m_finished)
        return;
    m_autoComplete.stop();
    Finish(true);
}

void SimTask::Run()
{
    m_running = true;
    m_nextBatch = 0;
    SendNext();
}

void SimTask::SendNext()
{
    if (m_finished || !m_context || !m_context->Attached())
        return;
    // Reached once every batch is acknowledged, or at once for a plan with no batches; records are
    // added in plan order and only then does the task finish without abort.
    if (m_nextBatch >= m_plan.batches.size()) {
        SimHost &host = m_context->Host();
        for (const Variant &record : m_plan.records)
            host.AddInstruction(record);
        Finish(false);
        return;
    }
    VariantArray batch;
    for (const std::string &command : m_plan.batches[m_nextBatch])
        batch.emplace_back(command);
    ++m_nextBatch;
    // m_awaited holds the id that CommandPost returns; only that id's acknowledgement sends the
    // next batch.
    m_awaited = m_context->CommandPost(Variant(std::move(batch)), true, false);
}

void SimTask::CommandComplete(int32_t commandId)
{
    // Completions of other commands, and any that arrive after the task finished, are ignored.
    if (commandId != m_awaited || m_finished)
        return;
    m_awaited = 0;
    SendNext();
}

void SimTask::Terminate()
{
    // Terminate ends the task without records and without calling AgentComplete.
    m_autoComplete.stop();
    m_finished = true;
    if (m_context && m_context->Attached())
        m_context->Host().TaskFinished(this);
    m_context.reset();
}

void SimTask::Finish(bool abort)
{
    if (m_finished)
        return;
    // The flag is set before the host is told, so any call back into this task during TaskFinished
    // or AgentComplete returns early.
    m_finished = true;
    m_autoComplete.stop();
    if (m_context && m_context->Attached()) {
        m_context->Host().TaskFinished(this);
        bool flag = abort;
        // The local copy keeps the context alive through AgentComplete, whatever that call does to
        // m_context.
        auto context = m_context;
        context->AgentComplete(flag);
    }
    m_context.reset();
}

} // namespace korvel::sim
