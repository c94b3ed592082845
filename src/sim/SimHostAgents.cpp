/*
 * Keeps the simulated host's list of agents and runs their lifecycle. Top-level agents are listed
 * at once but created later on the event loop. Task agents are created immediately from a task
 * line, under a parent agent. EndAgent removes an entry, stops its children, re-enables and
 * acknowledges the parent, and starts the next queued line. Queued lines in m_pendingTasks start
 * one at a time, and only while no agent marked fromLine is running. The waiting-task pointer
 * links a running SimTask to the operator's complete and cancel actions, and an open run is closed
 * as aborted when its agent or the whole host is aborted.
 */
#include "sim/SimHost.h"

#include "automation/ComponentRegistry.h"
#include "automation/MonitorEvent.h"
#include "automation/TextUtil.h"
#include "services/Contain.h"
#include "services/StringRes.h"
#include "sim/SimAgentContext.h"
#include "sim/SimTask.h"

#include <algorithm>

// The agents of the simulated host: starting, ending and stopping them, and the tasks that
// wait for the operator.

namespace korvel::sim {

namespace {

// Error number posted when an agent or task cannot be created or initialised; the text is a
// resource format filled with the prog id and the error's description.
constexpr int32_t kErrorTaskStart = 1010;

// The prog id is the first space-separated word of the trimmed line, so "  Probe.Task X=1" gives
// "Probe.Task"; a line with no space gives the whole trimmed line, because find returns npos and
// substr then takes everything.
std::string TaskProgIdOf(const std::string &taskLine)
{
    std::string_view line = TrimSpaces(taskLine);
    return std::string(line.substr(0, line.find(' ')));
}

} // namespace

// ---------------------------------------------------------------- agents

SimHost::Agent *SimHost::FindAgent(int32_t number)
{
    // Deferred code looks agents up again by number instead of keeping pointers, since the entry
    // may have been ended in between.
    for (Agent &agent : m_agents)
        if (agent.number == number)
            return &agent;
    return nullptr;
}

int32_t SimHost::AgentCount() const
{
    return static_cast<int32_t>(m_agents.size());
}

// The primary agent is the first one without a parent, that is one started by AgentStart; 0 means
// none, and FindAgent then finds no parent for an interrupt line.
int32_t SimHost::PrimaryAgent() const
{
    for (const Agent &agent : m_agents)
        if (agent.parent == 0)
            return agent.number;
    return 0;
}

// The entry is listed at once, so AgentCount sees it immediately, but an unregistered prog id
// throws the VB cannot-create-object error before anything is listed. The deferred lambda captures
// the number, not the entry, and returns quietly if the agent was ended meanwhile, for example by
// AgentAbort.
void SimHost::AgentStart(const std::string &progId)
{
    ComponentRegistry &registry = ComponentRegistry::Instance();
    if (!registry.IsRegistered(progId))
        throw NumberedError::Vb(VbError::CannotCreateObject, progId);
    Agent entry;
    entry.number = m_nextAgent++;
    entry.progId = progId;
    entry.context = std::make_shared<SimAgentContext>(*this, entry.number);
    int32_t number = entry.number;
    m_agents.push_back(entry);
    // The agent is created and initialised from the event loop, as a separate host would.
    Later([this, number, progId] {
        Agent *agent = FindAgent(number);
        if (!agent)
            return;
        try {
            agent->agent = ComponentRegistry::Instance().CreateAs<TaskAgent>(progId);
            std::shared_ptr<TaskAgent> component = agent->agent;
            std::shared_ptr<SimAgentContext> context = agent->context;
            // A false return from Initialize is a refusal; the entry then ends like a completed
            // agent, without Terminate.
            if (!component->Initialize(context, ""))
                EndAgent(number, false);
        } catch (const NumberedError &error) {
            // Creation and initialisation failures both remove the entry first and then report the
            // error.
            EndAgent(number, false);
            PostError(kErrorTaskStart, GetResStringFormat(46037, progId, error.Description()));
        } catch (const std::exception &error) {
            EndAgent(number, false);
            PostError(kErrorTaskStart, GetResStringFormat(46037, progId, error.what()));
        }
    });
}

// An interrupt line runs as a task of the primary agent, without acknowledgement and outside the
// queue, so it starts even while a queued line is running.
void SimHost::AgentInterrupt(const std::string &taskLine)
{
    StartTask(taskLine, PrimaryAgent(), false, 0);
}

// A line whose posting agent has ended is discarded and the next one is tried recursively. The
// call therefore ends with one line started or with the queue empty.
void SimHost::StartNextTask()
{
    bool running = std::any_of(m_agents.begin(), m_agents.end(),
                               [](const Agent &agent) { return agent.fromLine; });
    if (running || m_pendingTasks.empty())
        return;
    PendingTask next = m_pendingTasks.front();
    m_pendingTasks.pop_front();
    if (!FindAgent(next.parent)) {
        // the agent that posted it has gone: the line is dropped
        StartNextTask();
        return;
    }
    StartTask(next.taskLine, next.parent, next.acknowledge, next.commandId, true);
}

// Unlike AgentStart, creation happens synchronously here. If creation fails the entry is never
// listed and EndAgent never runs for it, so this branch itself acknowledges the parent and
// advances the queue.
void SimHost::StartTask(const std::string &taskLine, int32_t parent, bool acknowledge,
                        int32_t commandId, bool fromLine)
{
    std::string progId = TaskProgIdOf(taskLine);
    Agent entry;
    entry.number = m_nextAgent++;
    entry.progId = progId;
    entry.parent = parent;
    entry.acknowledge = acknowledge;
    entry.commandId = commandId;
    entry.fromLine = fromLine;
    entry.context = std::make_shared<SimAgentContext>(*this, entry.number);
    try {
        entry.agent = ComponentRegistry::Instance().CreateAs<TaskAgent>(progId);
    } catch (const NumberedError &error) {
        PostError(kErrorTaskStart, GetResStringFormat(46037, progId, error.Description()));
        if (acknowledge)
            Acknowledge(parent, commandId);
        if (fromLine)
            StartNextTask();
        return;
    }
    // The entry is listed before Initialize, so a refused or failing start can go through
    // EndAgent, which re-enables and acknowledges the parent and advances the queue.
    m_agents.push_back(entry);
    // While the task runs the parent agent may post nothing that needs the machine.
    if (Agent *owner = FindAgent(parent)) {
        if (std::shared_ptr<TaskAgent> agent = owner->agent) {
            // Paired with the PostEnable that EndAgent schedules when this task ends.
            Contained("SimHost.StartTask", [&] { agent->PostDisable(); });
        }
    }
    // The title is the whole task line; the prompt stays empty until a SimTask sets one through
    // SetWaitingTask.
    emit TaskChanged(QString::fromStdString(taskLine), QString(), true);
    std::shared_ptr<TaskAgent> component = entry.agent;
    std::shared_ptr<SimAgentContext> context = entry.context;
    bool started = false;
    try {
        started = component->Initialize(context, taskLine);
    } catch (const NumberedError &error) {
        PostError(kErrorTaskStart, GetResStringFormat(46037, progId, error.Description()));
    } catch (const std::exception &error) {
        PostError(kErrorTaskStart, GetResStringFormat(46037, progId, error.what()));
    }
    // started stays false when Initialize throws, so both a refusal and an exception end the entry
    // here.
    if (!started)
        EndAgent(entry.number, false);
}

void SimHost::AgentComplete(SimAgentContext &from, bool abort)
{
    // A finishing agent is ended without Terminate, because it ended by itself.
    EndAgent(from.AgentNumber(), false);
}

void SimHost::EndAgent(int32_t number, bool terminate)
{
    auto it = std::find_if(m_agents.begin(), m_agents.end(),
                           [&](const Agent &a) { return a.number == number; });
    if (it == m_agents.end())
        return;
    // The entry is copied before erasing, so the rest of the method can use it while nested
    // StopAgents calls change m_agents.
    Agent ended = *it;
    m_agents.erase(it);
    if (ended.context)
        ended.context->Detach();
    // The agent that started a run ends without "/STOP": the run ends as aborted, so that the
    // monitors do not keep an unfinished report.
    if (m_runOpen && ended.number == m_runAgent) {
        m_runOpen = false;
        MonitorEventPost(ToId(MonitorEvent::Run),
                         Variant::ArrayOf({Variant(ToId(RunKind::Abort))}));
    }
    // The waiting task is matched by raw pointer against the SimTask inside the ended agent; on a
    // match the operator prompt is cleared.
    if (m_waitingTask && ended.agent
        && std::dynamic_pointer_cast<SimTask>(ended.agent).get() == m_waitingTask)
        SetWaitingTask(nullptr, {}, {});
    // Children end with their parent.
    std::vector<int32_t> children;
    // Numbers are collected first and stopped afterwards, because stopping erases from m_agents
    // while this loop iterates it. Each stopped child's EndAgent stops its own children in turn,
    // so a whole subtree ends.
    for (const Agent &agent : m_agents)
        if (agent.parent == number)
            children.push_back(agent.number);
    StopAgents(children);
    if (terminate && ended.agent) {
        std::shared_ptr<TaskAgent> agent = ended.agent;
        // Deferred to the event loop, so the agent is not terminated while the current call,
        // possibly coming from that agent, is still on the stack.
        Later([agent] { Contained("SimHost.EndAgent", [&] { agent->Terminate(); }); });
    }
    if (ended.parent != 0) {
        std::shared_ptr<TaskAgent> parent;
        // The parent is looked up now but told later; if it is no longer listed, the captured
        // pointer is empty and nothing is sent. PostEnable undoes StartTask's PostDisable, and
        // CommandComplete answers an acknowledged line with its stored command id.
        if (Agent *owner = FindAgent(ended.parent))
            parent = owner->agent;
        bool acknowledge = ended.acknowledge;
        int32_t commandId = ended.commandId;
        Later([parent, acknowledge, commandId] {
            if (!parent)
                return;
            Contained("SimHost.EndAgent", [&] {
                parent->PostEnable();
                if (acknowledge)
                    parent->CommandComplete(commandId);
            });
        });
    }
    // TaskChanged with false is emitted once no remaining agent is a SimTask.
    if (m_agents.empty() || std::none_of(m_agents.begin(), m_agents.end(), [](const Agent &a) {
            return std::dynamic_pointer_cast<SimTask>(a.agent) != nullptr;
        }))
        emit TaskChanged(QString(), QString(), false);
    // the ended agent object goes once the present call has returned
    Later([keep = ended.agent] {});
    // Deferred, so the next line starts after the present call has returned.
    if (ended.fromLine)
        Later([this] { StartNextTask(); });
}

void SimHost::StopAgents(const std::vector<int32_t> &numbers)
{
    for (int32_t number : numbers) {
        // Each number is looked up again, because ending an earlier one may already have ended
        // this one as its child; such numbers are skipped.
        Agent *agent = FindAgent(number);
        if (!agent)
            continue;
        // A stopped task leaves no records; its parent is still enabled and acknowledged, so
        // that nothing waits for a line that will never complete.
        EndAgent(number, true);
    }
}

// Acknowledging the dropped lines lets the posting agent's command waits finish, even though those
// lines never run.
void SimHost::StopChildren(SimAgentContext &from)
{
    // lines of this agent still waiting to start are dropped, but completed
    for (auto it = m_pendingTasks.begin(); it != m_pendingTasks.end();) {
        if (it->parent == from.AgentNumber()) {
            if (it->acknowledge)
                Acknowledge(it->parent, it->commandId);
            it = m_pendingTasks.erase(it);
        } else {
            ++it;
        }
    }
    std::vector<int32_t> children;
    for (const Agent &agent : m_agents)
        if (agent.parent == from.AgentNumber())
            children.push_back(agent.number);
    StopAgents(children);
}

void SimHost::AgentAbort()
{
    // Tasks first, then the agents the host started; each is told to terminate.
    std::vector<int32_t> tasks, tops;
    for (const Agent &agent : m_agents)
        (agent.parent != 0 ? tasks : tops).push_back(agent.number);
    // The queue is emptied before stopping anything, so the StartNextTask that EndAgent defers
    // finds nothing left to start.
    m_pendingTasks.clear();
    StopAgents(tasks);
    StopAgents(tops);
    // an open run ends as aborted
    if (m_runOpen) {
        m_runOpen = false;
        MonitorEventPost(ToId(MonitorEvent::Run),
                         Variant::ArrayOf({Variant(ToId(RunKind::Abort))}));
    }
    // Queued commands are discarded, and the executing one is aborted last, after every agent has
    // been stopped.
    m_commands.clear();
    if (m_executing)
        CommandAbortCurrent();
}

void SimHost::AgentShowTop()
{
    emit ShowRequested();
}

void SimHost::SetWaitingTask(SimTask *task, const std::string &title, const std::string &prompt)
{
    // A task both shows its prompt and asks for the window; nullptr clears the texts but still
    // reports a task as active.
    m_waitingTask = task;
    emit TaskChanged(QString::fromStdString(title), QString::fromStdString(prompt), true);
    if (task)
        emit ShowRequested();
}

void SimHost::TaskFinished(SimTask *task)
{
    // Cleared only if the pointer still names this task, so a task that finishes late cannot clear
    // another task's prompt; no TaskChanged is emitted here.
    if (m_waitingTask == task)
        m_waitingTask = nullptr;
}

void SimHost::CompleteTask()
{
    // The operator actions reach only the waiting task; with none waiting, they do nothing.
    if (SimTask *task = m_waitingTask)
        task->OperatorComplete();
}

void SimHost::CancelTask()
{
    if (SimTask *task = m_waitingTask)
        task->OperatorCancel();
}

} // namespace korvel::sim
