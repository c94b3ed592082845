/*
 * Runs the simulated host on the Qt event loop. Monitor events collect in m_events and a queued
 * FlushEvents broadcasts them. Commands collect in m_commands, and ProcessCommands runs them one
 * at a time through StartBatch and ContinueBatch against the controller. A batch pauses on a
 * motion or operator wait (m_wait) and resumes from EndMotion or ConfirmOperator. FinishCommand
 * then acknowledges the sender and schedules the next command. All deferred work goes through
 * Later, which drops it once the host is destroyed.
 */
#include "sim/SimHost.h"
#include "automation/GeometryRecord.h"
#include "automation/MonitorEvent.h"

#include "automation/ComponentRegistry.h"
#include "automation/TextUtil.h"
#include "machine/ipp/IppMachine.h"
#include "services/Contain.h"
#include "services/IniFile.h"
#include "services/StringRes.h"
#include "sim/SimAgentContext.h"
#include "sim/SimCommonData.h"
#include "sim/SimHostContext.h"
#include "sim/SimPart.h"
#include "sim/SimTask.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>
#include <unistd.h>

namespace korvel::sim {

SimHost::SimHost(Options options)
    : m_options(std::move(options))
    , m_controller(std::make_shared<ControllerSim>(
          ipp::CreateMachine(m_options.machine, m_options.machineStateFile, m_options.seed)))
    , m_commonData(std::make_shared<SimCommonData>(m_controller))
    , m_alive(std::make_shared<bool>(true))
{
    // The zeros flag is set before any readout, because PostReadoutAt chooses between coordinates
    // and "SET" by it.
    m_controller->SetZerosSet(!m_options.zerosUnset);
    // Only a machine behind the link gets an alarm handler; the virtual machine raises nothing on
    // its own.
    if (auto *link = dynamic_cast<ipp::IppMachine *>(&m_controller->Machine())) {
        // What the machine reports by itself (an emergency stop) is shown at once, running or
        // not; it comes on the link's thread and is posted on the host's.
        link->SetAlarmHandler([this](const machine::MachineError &error) {
            // Using this as the context object runs the lambda on the host's thread; the error is
            // captured by value, so it outlives the handler call.
            QMetaObject::invokeMethod(
                this,
                [this, error] {
                    PostError(controller::MachineErrorNumber(error.kind),
                              controller::MachineErrorDescription(error));
                },
                Qt::QueuedConnection);
        });
    }
    // m_alive is shared with the context, which can see it turn false when the destructor runs.
    m_context = std::make_shared<SimHostContext>(*this, m_alive);
    // The documented default machine: DCC, a motorised probe head, no rotary table.
    m_properties["dccavailable"] = Variant(true);
    m_properties["ph10available"] = Variant(true);
    m_properties["rotarytableavailable"] = Variant(false);
    m_properties["suppressil"] = Variant(false);
    m_properties["version"] = Variant(int32_t(104));
    // The readout period is clamped to at least 5 ms, so a zero or negative option such as 0
    // becomes 5 and the timer never spins.
    m_motionTimer.setInterval(std::max(5, m_options.readoutIntervalMs));
    connect(&m_motionTimer, &QTimer::timeout, this, &SimHost::MotionTick);
    // The operator timer is single-shot, so an auto-confirm fires once per operator wait.
    m_operatorTimer.setSingleShot(true);
    connect(&m_operatorTimer, &QTimer::timeout, this, &SimHost::ConfirmOperator);
}

SimHost::~SimHost()
{
    // The alarm handler captures this, so it is cleared before the host goes away. Detaching every
    // agent context makes later agent calls raise instead of reaching a destroyed host.
    if (auto *link = dynamic_cast<ipp::IppMachine *>(&m_controller->Machine()))
        link->SetAlarmHandler(nullptr);
    *m_alive = false;
    for (Agent &agent : m_agents)
        if (agent.context)
            agent.context->Detach();
}

std::shared_ptr<HostContext> SimHost::Context()
{
    return m_context;
}

void SimHost::Later(std::function<void()> work)
{
    // A QPointer turns null when the host is destroyed, so work queued earlier is dropped rather
    // than run on a dead object.
    QPointer<SimHost> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, work = std::move(work)] {
            if (self)
                work();
        },
        Qt::QueuedConnection);
}

// ---------------------------------------------------------------- monitors

void SimHost::MonitorEventPost(int16_t id, const Variant &data)
{
    // The shell is shown: so is the workstation window.
    if (id == ToId(MonitorEvent::HostShown))
        emit ShowRequested();
    // Events are queued and delivered later in one flush. m_flushScheduled keeps at most one flush
    // pending, however many events are posted before it runs.
    m_events.emplace_back(id, data);
    if (!m_flushScheduled) {
        m_flushScheduled = true;
        Later([this] { FlushEvents(); });
    }
}

void SimHost::MonitorEventPostEmpty()
{
    // A post without an event carries nothing to deliver.
}

void SimHost::FlushEvents()
{
    // The flag is cleared first, so an event posted during delivery schedules another flush. That
    // flush returns at once if the current loop is still running, because the loop drains the
    // queue itself.
    m_flushScheduled = false;
    // A monitor that pumps events while it handles one must not overtake the events still
    // waiting here: the delivery in progress goes on with them, in order.
    if (m_flushing)
        return;
    m_flushing = true;
    while (!m_events.empty()) {
        auto [id, data] = m_events.front();
        m_events.pop_front();
        std::vector<Attached> monitors = m_monitors; // a monitor may detach while called
        for (const Attached &attached : monitors) {
            // Only monitors that asked for this id receive it; a monitor attached with an empty id
            // set receives nothing.
            if (attached.ids.count(id) == 0)
                continue;
            // Membership is checked against the live list, so a monitor detached by an earlier
            // monitor during this event gets nothing more.
            bool stillAttached
                = std::any_of(m_monitors.begin(), m_monitors.end(),
                              [&](const Attached &a) { return a.monitor == attached.monitor; });
            if (!stillAttached)
                continue;
            // a failing monitor never stops the broadcast
            Contained("SimHost.FlushEvents",
                      [&, id = id, &data = data] { attached.monitor->ProcessEvent(id, data); });
        }
    }
    m_flushing = false;
}

void SimHost::MonitorAttach(std::shared_ptr<MonitorObject> monitor, const Variant &ids)
{
    // A null monitor fails with the invalid-procedure-call error.
    if (!monitor)
        throw NumberedError::Vb(VbError::InvalidProcedureCall, "MonitorAttach");
    // ids may be one number or an array. Empty and null elements are skipped, and an empty ids
    // value attaches the monitor with no ids at all.
    std::set<int16_t> wanted;
    if (ids.IsArray()) {
        for (const Variant &element : ids.Elements())
            if (!element.IsEmpty() && !element.IsNull())
                wanted.insert(element.ToInteger());
    } else if (!ids.IsEmpty()) {
        wanted.insert(ids.ToInteger());
    }
    // Attaching a monitor that is already attached replaces its ids rather than adding a second
    // entry, so it never receives an event twice.
    for (Attached &attached : m_monitors) {
        if (attached.monitor == monitor) {
            attached.ids = wanted;
            return;
        }
    }
    m_monitors.push_back({std::move(monitor), std::move(wanted)});
}

void SimHost::MonitorDetach(std::shared_ptr<MonitorObject> monitor)
{
    // Detaching a monitor that is not attached changes nothing.
    m_monitors.erase(std::remove_if(m_monitors.begin(), m_monitors.end(),
                                    [&](const Attached &a) { return a.monitor == monitor; }),
                     m_monitors.end());
}

void SimHost::RegisterMonitor(const std::string &monitorKey, std::shared_ptr<MonitorObject> monitor)
{
    // Keys are case-folded so lookups ignore letter case; registering the same key again replaces
    // the monitor.
    m_keyedMonitors[FoldCase(monitorKey)] = std::move(monitor);
}

void SimHost::MonitorMessagePost(const std::string &monitorKey, int16_t id, const Variant &data)
{
    auto found = m_keyedMonitors.find(FoldCase(monitorKey));
    if (found == m_keyedMonitors.end())
        return; // no monitor under that key: nothing to tell
    std::shared_ptr<MonitorObject> monitor = found->second;
    // The lambda holds its own copy of the monitor pointer, so the monitor stays alive until
    // delivery even if its key is re-registered meanwhile.
    Later([monitor, id, data] {
        Contained("SimHost.MonitorMessagePost", [&] { monitor->ProcessMessage(id, data); });
    });
}

// ---------------------------------------------------------------- properties

Variant SimHost::MachineProperty(const std::string &name) const
{
    // Stored properties are checked first, so a value set under "tip0calibrated" hides the
    // controller's answer. Unknown names give an empty Variant.
    std::string key = FoldCase(name);
    auto found = m_properties.find(key);
    if (found != m_properties.end())
        return found->second;
    if (key == "tip0calibrated")
        return Variant(m_controller->Tip0Calibrated());
    return Variant();
}

void SimHost::SetMachineProperty(const std::string &name, const Variant &value)
{
    m_properties[FoldCase(name)] = value;
}

int32_t SimHost::Language() const
{
    // A language of 0 in the options falls back to the configured language.
    return m_options.language != 0 ? m_options.language : ConfiguredLanguage();
}

std::string SimHost::Name() const
{
    std::string name = GetResString(46001);
    // An empty resource string falls back to the built-in name.
    return name.empty() ? std::string("Virtual CMM") : name;
}

int32_t SimHost::CommonDataProcess() const
{
    // The id of this process serves as the common data process, because the common data object
    // lives in it.
    return static_cast<int32_t>(::getpid());
}

void SimHost::SetProgramInformationFile(const std::string &path)
{
    m_programInformationFile = path;
}

std::string SimHost::ProgramName() const
{
    // Without a program information file there is no program name.
    if (m_programInformationFile.empty())
        return {};
    std::string name = ReadIniString(m_programInformationFile, "Part", "Name");
    if (!name.empty())
        return name;
    // the program's folder names it when the file says nothing
    std::string path = m_programInformationFile;
    // For example, "/work/Bracket/info.ini" with no Part Name is cut at its last slash to
    // "/work/Bracket", and the text after the next slash gives "Bracket". A path with no slash, or
    // only a leading one, gives "".
    size_t slash = path.find_last_of("/\\");
    if (slash == std::string::npos || slash == 0)
        return {};
    path.erase(slash);
    slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

Variant SimHost::InstructionAccumulator()
{
    // Each call hands out and removes the oldest record; Null means the store is empty.
    if (m_instructions.empty())
        return Variant::Null();
    Variant record = m_instructions.front();
    m_instructions.pop_front();
    return record;
}

void SimHost::AddInstruction(const Variant &record)
{
    m_instructions.push_back(record);
}

void SimHost::PostError(int32_t number, const std::string &description)
{
    // The Error event data is an array of the number, this host's name and the description.
    MonitorEventPost(ToId(MonitorEvent::Error),
                     Variant::ArrayOf({Variant(number), Variant(Name()), Variant(description)}));
}

// ---------------------------------------------------------------- commands

int32_t SimHost::CommandPost(SimAgentContext &from, const Variant &line, bool acknowledge,
                             bool synchronous)
{
    // Only array, string or numeric lines are accepted; anything else fails with a type mismatch
    // before a command id is used up.
    if (!line.IsArray() && !line.IsString() && !line.IsNumeric())
        throw NumberedError::Vb(VbError::TypeMismatch, "CommandPost");
    Command command;
    // Ids count up from 1 and are returned, so the sender can match them against the later
    // acknowledgement.
    command.id = m_nextCommand++;
    command.line = line;
    command.acknowledge = acknowledge;
    command.agent = from.AgentNumber();
    m_commands.push_back(command);
    ScheduleCommands();
    return command.id;
}

void SimHost::CommandPostPriority(const std::string &command)
{
    // A priority command has id 0, no acknowledgement and agent 0 (the host itself), and it jumps
    // ahead of every queued command.
    Command priority;
    priority.line = Variant(command);
    m_commands.push_front(priority);
    ScheduleCommands();
}

void SimHost::ScheduleCommands()
{
    // At most one ProcessCommands pass is queued. The flag is cleared before the pass runs, so
    // commands posted during it schedule another pass.
    if (m_commandsScheduled)
        return;
    m_commandsScheduled = true;
    Later([this] {
        m_commandsScheduled = false;
        ProcessCommands();
    });
}

bool SimHost::Idle() const
{
    // a task that has started but not finished is work in progress even before it posts
    bool taskRunning = std::any_of(m_agents.begin(), m_agents.end(),
                                   [](const Agent &agent) { return agent.parent != 0; });
    // Pending events count as work, so a caller polling Idle waits until the last events have gone
    // out.
    return !m_executing && m_commands.empty() && m_events.empty() && !m_commandsScheduled
        && m_waitingTask == nullptr && m_pendingTasks.empty() && !taskRunning;
}

void SimHost::Acknowledge(int32_t agentNumber, int32_t commandId)
{
    std::shared_ptr<TaskAgent> agent;
    // An agent number that is not found, or whose entry has no agent object, gets no
    // acknowledgement.
    if (Agent *owner = FindAgent(agentNumber))
        agent = owner->agent;
    if (!agent)
        return;
    // The acknowledgement is queued behind the flush already scheduled for earlier events, so the
    // agent hears of completion after those events.
    Later([agent, commandId] {
        Contained("SimHost.Acknowledge", [&] { agent->CommandComplete(commandId); });
    });
}

void SimHost::ProcessCommands()
{
    // The loop stops as soon as a command is executing and waiting; FinishCommand schedules the
    // next pass.
    while (!m_executing && !m_commands.empty()) {
        Command command = m_commands.front();
        m_commands.pop_front();
        // An array line is a batch: each element is converted to text and the elements run in
        // order as a single command.
        if (command.line.IsArray()) {
            std::vector<std::string> batch;
            for (const Variant &element : command.line.Elements())
                batch.push_back(element.ToString());
            StartBatch(command, std::move(batch));
            continue;
        }
        std::string text = command.line.ToString();
        std::string_view trimmed = TrimSpaces(text);
        // A line beginning "AG " (any case, after trimming) is handled by the host, not the
        // controller. For example, " ag /start " yields "/START".
        if (trimmed.size() >= 3 && EqualsNoCase(trimmed.substr(0, 3), "AG ")) {
            HandleAgentLine(command, std::string(TrimSpaces(trimmed.substr(3))));
            continue;
        }
        // Any other line runs untrimmed as a batch of one.
        StartBatch(command, {text});
    }
}

bool SimHost::HandleAgentLine(const Command &command, const std::string &text)
{
    // "/START" opens a run. The Run event carries the start kind, the program name and the path of
    // the information file.
    if (EqualsNoCase(text, "/START")) {
        MonitorEventPost(ToId(MonitorEvent::Run),
                         Variant::ArrayOf({Variant(ToId(RunKind::Start)), Variant(ProgramName()),
                                           Variant(m_programInformationFile)}));
        m_runOpen = true;
        m_runAgent = command.agent;
        // the cleared part display shows the block's outline again
        Vec3 low = m_controller->ToCurrent(SimPart::Placement() + SimPart::BlockMinimum());
        Vec3 high = m_controller->ToCurrent(SimPart::Placement() + SimPart::BlockMaximum());
        GeometryRecord outline;
        outline.kind = ToCode(FeatureKind::Outline);
        outline.position = {low.x, low.y, low.z};
        outline.label = Variant("PART");
        outline.direction = {high.x, high.y, high.z};
        MonitorEventPost(ToId(MonitorEvent::Geometry), outline.Encode());
    } else if (EqualsNoCase(text, "/STOP")) {
        // Only a run that began ends: the teacher's first "/STOP" after its agent starts has
        // no run to close, and the report must not be finished (or printed) empty.
        if (m_runOpen)
            MonitorEventPost(ToId(MonitorEvent::Run),
                             Variant::ArrayOf({Variant(ToId(RunKind::End))}));
        m_runOpen = false;
    } else {
        // Recording tasks run one after the other: the next one plans on what the previous
        // one measured and aligned.
        m_pendingTasks.push_back({text, command.agent, command.acknowledge, command.id});
        StartNextTask();
        return true;
    }
    // "/START" and "/STOP" involve no controller work, so they are acknowledged at once.
    if (command.acknowledge)
        Acknowledge(command.agent, command.id);
    return true;
}

void SimHost::StartBatch(const Command &command, std::vector<std::string> batch)
{
    // Setting m_executing keeps ProcessCommands from starting another command until FinishCommand
    // clears it.
    m_executing = true;
    m_current = command;
    m_batch = std::move(batch);
    m_batchIndex = 0;
    ContinueBatch();
}

void SimHost::ContinueBatch()
{
    // The loop ends when a wait begins or when an abort has cleared m_executing.
    while (m_executing && m_wait == Wait::None && m_batchIndex < m_batch.size()) {
        const std::string command = m_batch[m_batchIndex++];
        m_controller->Execute(command);
        emit TranscriptLine(QString::fromStdString(command));
        // The notices of each controller command are handled right after it. On a wait, no readout
        // is posted and the rest of the batch resumes from EndMotion or ConfirmOperator.
        if (HandleNotices())
            return; // waiting for a motion or the operator
        PostReadout();
    }
    // A batch that reached its end without waiting finishes here; an empty batch finishes at once.
    if (m_executing && m_wait == Wait::None)
        FinishCommand();
}

bool SimHost::HandleNotices()
{
    // Under immediate pacing no notice starts a wait: prompts go out with wait false and moves are
    // not animated.
    bool interactive = m_options.pacing == Pacing::Interactive;
    bool waiting = false;
    for (ControllerNotice &notice : m_controller->TakeNotices()) {
        switch (notice.kind) {
        case ControllerNotice::Kind::Event:
            MonitorEventPost(ToId(notice.event), notice.data);
            break;
        case ControllerNotice::Kind::Prompt:
            emit PromptShown(QString::fromStdString(notice.text), false);
            break;
        case ControllerNotice::Kind::OperatorWait:
            emit PromptShown(QString::fromStdString(notice.text), interactive);
            if (interactive) {
                m_wait = Wait::Operator;
                waiting = true;
                emit ShowRequested();
                // An auto-confirm delay of 0 leaves the wait to the operator.
                if (m_options.operatorAutoConfirmMs > 0)
                    m_operatorTimer.start(m_options.operatorAutoConfirmMs);
            }
            break;
        case ControllerNotice::Kind::Move:
            // A move is animated only if no wait has already begun in this set of notices; later
            // moves in the same set jump straight to their end.
            if (interactive && m_wait == Wait::None) {
                m_motionFrom = notice.from;
                m_motionTo = notice.to;
                m_motionTouch = notice.touch;
                m_motionElapsed = 0;
                // The duration is in seconds, with speed held at 1 mm/s or more. For example, 100
                // mm at 200 mm/s gives 0.5 s, which is animated in 40 ms ticks; 5 mm gives 25 ms,
                // which is shorter than a tick and not animated.
                m_motionDuration = Length(notice.to - notice.from) / std::max(1.0, m_options.speed);
                // a move shorter than one readout period needs no animation
                if (m_motionDuration * 1000.0 >= m_motionTimer.interval()) {
                    m_wait = Wait::Motion;
                    waiting = true;
                    m_motionTimer.start();
                }
            }
            // Touched goes out at once for every touch, animated or not.
            if (notice.touch) {
                const Vec3 at = m_controller->ToCurrent(notice.to);
                emit Touched(at.x, at.y, at.z, m_controller->Inches());
            }
            // An interactive touch that is not animated gets its marker here, and an animated one
            // gets it in EndMotion. Immediate pacing posts no marker.
            if (!waiting && notice.touch) {
                Vec3 p = m_controller->ToCurrent(notice.to);
                if (interactive)
                    PostTouch(p);
            }
            break;
        }
    }
    return waiting;
}

void SimHost::PostReadout()
{
    PostReadoutAt(m_controller->Position());
}

void SimHost::PostReadoutAt(Vec3 p)
{
    bool inches = m_controller->Inches();
    // The status is 'M' when the active frame is 0 and 'P' otherwise; a change of status resends
    // every axis whole.
    char status = m_controller->ActiveFrame() == 0 ? 'M' : 'P';
    std::string text;
    if (m_controller->ZerosSet()) {
        text = m_readout.Encode({p.x, p.y, p.z}, status, inches);
    } else {
        // a machine whose zeros are not set shows "SET" on every axis
        const std::string set = "      SET";
        text = m_readout.EncodeTexts({set, set, set}, status, inches);
    }
    // An empty text means the display did not change, so neither the event nor PositionChanged
    // goes out.
    if (!text.empty()) {
        MonitorEventPost(ToId(MonitorEvent::Position), Variant(text));
        emit PositionChanged(p.x, p.y, p.z, inches);
    }
}

void SimHost::PostTouch(Vec3 p)
{
    GeometryRecord touch;
    touch.kind = ToCode(FeatureKind::TouchPoint);
    touch.position = {p.x, p.y, p.z};
    MonitorEventPost(ToId(MonitorEvent::Geometry), touch.Encode());
}

void SimHost::MotionTick()
{
    // Each tick advances by the timer interval, so StepMotion advances a move exactly as the timer
    // would.
    m_motionElapsed += m_motionTimer.interval() / 1000.0;
    if (m_motionElapsed >= m_motionDuration) {
        EndMotion();
        return;
    }
    // The position is interpolated linearly; for example, 0.2 s into a 0.5 s move shows the point
    // 40% of the way along.
    double t = m_motionElapsed / m_motionDuration;
    PostReadoutAt(m_controller->ToCurrent(m_motionFrom + (m_motionTo - m_motionFrom) * t));
}

void SimHost::EndMotion()
{
    m_motionTimer.stop();
    // A tick arriving after the wait has ended, for example after an abort, only stops the timer.
    if (m_wait != Wait::Motion)
        return;
    m_wait = Wait::None;
    if (m_motionTouch) {
        Vec3 p = m_controller->ToCurrent(m_motionTo);
        PostTouch(p);
    }
    // The final readout shows the exact end point, which the ticks may have stopped short of.
    PostReadout();
    ContinueBatch();
}

void SimHost::ConfirmOperator()
{
    m_operatorTimer.stop();
    // The auto-confirm timer and the operator both land here; whichever comes second finds no wait
    // and does nothing.
    if (m_wait != Wait::Operator)
        return;
    m_wait = Wait::None;
    emit PromptCleared();
    ContinueBatch();
}

void SimHost::CommandAbortCurrent()
{
    if (!m_executing) {
        // nothing moves: a task waiting for the operator is what runs, and it is cancelled
        if (m_waitingTask)
            CancelTask();
        return;
    }
    if (m_wait == Wait::Motion) {
        // the machine stops where it is
        double t = m_motionDuration > 0 ? std::min(1.0, m_motionElapsed / m_motionDuration) : 1.0;
        m_controller->SetMachinePosition(m_motionFrom + (m_motionTo - m_motionFrom) * t);
        // The notices caused by this position change are taken and dropped, so they do not turn up
        // in a later batch.
        m_controller->TakeNotices();
        m_motionTimer.stop();
    }
    if (m_wait == Wait::Operator) {
        m_operatorTimer.stop();
        emit PromptCleared();
    }
    m_wait = Wait::None;
    // Moving the index to the end of the batch keeps its remaining lines from running.
    m_batchIndex = m_batch.size();
    // The owner is saved first, because FinishCommand clears m_current.
    const int32_t owner = m_current.agent;
    PostReadout();
    FinishCommand();
    // A task whose command was cut short has not done its work: it is stopped and leaves no
    // records (its late acknowledgement finds it finished). The teacher's own commands are
    // only acknowledged, so that its wait ends.
    if (Agent *agent = FindAgent(owner); agent && agent->parent != 0)
        StopAgents({owner});
}

void SimHost::FinishCommand()
{
    m_executing = false;
    Command done = m_current;
    m_current = Command();
    m_batch.clear();
    m_batchIndex = 0;
    // The sender learns of the completion only after the batch's events have gone out.
    if (done.acknowledge)
        Acknowledge(done.agent, done.id);
    // The next queued command starts in a later pass, not inside this call.
    ScheduleCommands();
}

void SimHost::Jog(Vec3 delta)
{
    // Jogging is ignored during an animated move. Otherwise the probe moves by delta at once, the
    // resulting notices are dropped and only the readout is posted.
    if (m_wait == Wait::Motion)
        return;
    m_controller->SetMachinePosition(m_controller->MachinePosition() + delta);
    m_controller->TakeNotices();
    PostReadout();
}

} // namespace korvel::sim
