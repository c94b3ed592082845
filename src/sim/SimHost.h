#pragma once

#include "automation/HostContext.h"
#include "machine/ipp/MachineChoice.h"
#include "sim/ControllerSim.h"
#include "sim/PositionText.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace korvel::sim {

class SimAgentContext;
class SimCommonData;
class SimTask;

enum class SimPacing {
    Immediate, // no delays and no operator: tests and headless runs
    Interactive, // moves take time, tasks wait for the operator (or a short delay)
};
struct SimHostOptions
{
    SimPacing pacing = SimPacing::Immediate;
    std::string userKey = "Korvel\\User";
    std::string machineKey = "Korvel\\Machine";
    int32_t language = 0; // 0 = the configured language
    double speed = 200; // probe speed, mm/s (interactive)
    int readoutIntervalMs = 40; // position readout period while moving (interactive)
    // Interactive: a task completes by itself after this delay unless the operator has
    // pressed Complete or Cancel before; 0 = wait for the operator.
    int taskAutoCompleteMs = 3000;
    // Interactive: an operator wait ("OW") is confirmed by itself after this delay; 0 = wait.
    int operatorAutoConfirmMs = 0;
    // The machine starts with its zeros not set: the readout shows "SET" until "ZZ".
    bool zerosUnset = false;
    // Where the virtual machine keeps its tip calibrations ("" keeps them in memory only).
    std::string machineStateFile;
    // The machine driven: the virtual machine (the default) or one over the machine link.
    ipp::MachineChoice machine;
    // The seed of the virtual machine's probe noise.
    uint64_t seed = 1;
};

// The simulated workstation host: what a host shell does around the teach server, on top of
// the controller simulator. It broadcasts monitor events, runs the task agents and their
// command queue, keeps the instruction store and the machine properties, and moves the probe.
// Everything happens on the thread of the event loop: posted events, command completions and
// agent starts are delivered by queued calls after the posting call has returned, in order.
class SimHost : public QObject
{
    Q_OBJECT
public:
    using Pacing = SimPacing;
    using Options = SimHostOptions;

    explicit SimHost(Options options = Options());
    ~SimHost() override;

    const Options &GetOptions() const { return m_options; }
    Pacing GetPacing() const { return m_options.pacing; }
    ControllerSim &Controller() { return *m_controller; }
    std::shared_ptr<ControllerSim> ControllerShared() { return m_controller; }
    std::shared_ptr<SimCommonData> CommonDataObject() { return m_commonData; }
    // The host context object handed to the teacher (one per host).
    std::shared_ptr<HostContext> Context();

    // --- host context members
    void MonitorEventPost(int16_t id, const Variant &data);
    void MonitorEventPostEmpty();
    void CommandAbortCurrent();
    void AgentShowTop();
    void AgentInterrupt(const std::string &taskLine);
    void AgentAbort();
    int32_t AgentCount() const;
    void AgentStart(const std::string &progId);
    Variant InstructionAccumulator();
    Variant MachineProperty(const std::string &name) const;
    void SetMachineProperty(const std::string &name, const Variant &value);
    std::string UserKey() const { return m_options.userKey; }
    std::string MachineKey() const { return m_options.machineKey; }
    int32_t Language() const;
    std::string Name() const;
    int32_t CommonDataHandle() const { return 1; }
    int32_t CommonDataProcess() const;
    void SetProgramInformationFile(const std::string &path);
    std::string ProgramInformationFile() const { return m_programInformationFile; }
    void MonitorAttach(std::shared_ptr<MonitorObject> monitor, const Variant &ids);
    void MonitorDetach(std::shared_ptr<MonitorObject> monitor);
    void MonitorMessagePost(const std::string &monitorKey, int16_t id, const Variant &data);
    void CommandPostPriority(const std::string &command);

    // Registers a monitor under a configuration key for MonitorMessagePost.
    void RegisterMonitor(const std::string &monitorKey, std::shared_ptr<MonitorObject> monitor);

    // --- agent context members (the agent is known by its context)
    int32_t CommandPost(SimAgentContext &from, const Variant &line, bool acknowledge,
                        bool synchronous);
    void AgentComplete(SimAgentContext &from, bool abort);
    void StopChildren(SimAgentContext &from);

    // --- what the task components use
    void AddInstruction(const Variant &record);
    void PostError(int32_t number, const std::string &description);
    // The task now waiting for the operator's Complete or Cancel (nullptr: none).
    void SetWaitingTask(SimTask *task, const std::string &title, const std::string &prompt);
    void TaskFinished(SimTask *task);

    // --- the operator at the workstation window
    void ConfirmOperator();
    void CompleteTask();
    void CancelTask();
    bool WaitingForOperator() const { return m_wait == Wait::Operator; }
    bool Moving() const { return m_wait == Wait::Motion; }
    // Advances a running move by one readout period at once (what the readout timer does).
    void StepMotion()
    {
        if (m_wait == Wait::Motion)
            MotionTick();
    }
    bool TaskWaiting() const { return m_waitingTask != nullptr; }
    // Moves the probe by hand (the joystick), in machine millimetres.
    void Jog(Vec3 delta);
    // Shows the workstation window (the host's SignalShellShow handling).
    void RequestShow() { emit ShowRequested(); }

    // --- the workstation's state
    // Nothing queued, executing, waiting for the operator or running as a task.
    bool Idle() const;
    // A run is open: "AG /START" seen, its "AG /STOP" not yet.
    bool RunOpen() const { return m_runOpen; }

signals:
    void TranscriptLine(const QString &command);
    void PositionChanged(double x, double y, double z, bool inches);
    void PromptShown(const QString &text, bool wait);
    void PromptCleared();
    void TaskChanged(const QString &title, const QString &prompt, bool running);
    void ShowRequested();
    // The probe touched the part: the probe centre (current coordinates and units).
    void Touched(double x, double y, double z, bool inches);

private:
    struct Agent
    {
        int32_t number = 0;
        std::string progId;
        std::shared_ptr<TaskAgent> agent;
        std::shared_ptr<SimAgentContext> context;
        int32_t parent = 0; // 0 = started by the host
        bool acknowledge = false; // a task started by an acknowledged "AG" line
        int32_t commandId = 0;
        bool fromLine = false; // started by an "AG" line: such tasks run one at a time
    };
    struct PendingTask
    {
        std::string taskLine;
        int32_t parent = 0;
        bool acknowledge = false;
        int32_t commandId = 0;
    };
    struct Command
    {
        int32_t id = 0;
        Variant line;
        bool acknowledge = false;
        int32_t agent = 0; // 0 = the host itself
    };
    enum class Wait { None, Motion, Operator };

    void Later(std::function<void()> work);
    void FlushEvents();
    void ScheduleCommands();
    void ProcessCommands();
    void StartBatch(const Command &command, std::vector<std::string> batch);
    void ContinueBatch();
    void FinishCommand();
    void Acknowledge(int32_t agentNumber, int32_t commandId);
    bool HandleAgentLine(const Command &command, const std::string &text);
    bool HandleNotices();
    void StartTask(const std::string &taskLine, int32_t parent, bool acknowledge, int32_t commandId,
                   bool fromLine = false);
    void StartNextTask();
    void EndAgent(int32_t number, bool terminate);
    void StopAgents(const std::vector<int32_t> &numbers);
    Agent *FindAgent(int32_t number);
    int32_t PrimaryAgent() const;
    void PostReadout();
    void PostReadoutAt(Vec3 current);
    // A touch point marker on the part display (event 17), at the point in current coordinates.
    void PostTouch(Vec3 current);
    void MotionTick();
    void EndMotion();
    std::string ProgramName() const;

    Options m_options;
    std::shared_ptr<ControllerSim> m_controller;
    std::shared_ptr<SimCommonData> m_commonData;
    std::shared_ptr<HostContext> m_context;
    std::shared_ptr<bool> m_alive;

    // monitors
    struct Attached
    {
        std::shared_ptr<MonitorObject> monitor;
        std::set<int16_t> ids;
    };
    std::vector<Attached> m_monitors;
    std::map<std::string, std::shared_ptr<MonitorObject>> m_keyedMonitors;
    std::deque<std::pair<int16_t, Variant>> m_events;
    bool m_flushScheduled = false;
    bool m_flushing = false;

    // agents and commands
    std::vector<Agent> m_agents;
    int32_t m_nextAgent = 1;
    int32_t m_nextCommand = 1;
    std::deque<Command> m_commands;
    bool m_commandsScheduled = false;
    bool m_executing = false;
    Command m_current;
    std::vector<std::string> m_batch;
    size_t m_batchIndex = 0;
    Wait m_wait = Wait::None;
    std::deque<Variant> m_instructions;
    std::deque<PendingTask> m_pendingTasks; // "AG" task lines waiting for the running task
    SimTask *m_waitingTask = nullptr;

    // machine
    std::map<std::string, Variant> m_properties; // by folded name
    std::string m_programInformationFile;
    bool m_runOpen = false; // "AG /START" seen, "AG /STOP" not yet
    int32_t m_runAgent = 0; // the agent that started the open run
    PositionText m_readout;
    QTimer m_motionTimer;
    QTimer m_operatorTimer;
    Vec3 m_motionFrom, m_motionTo;
    double m_motionDuration = 0, m_motionElapsed = 0;
    bool m_motionTouch = false;
};

} // namespace korvel::sim
