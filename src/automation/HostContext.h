#pragma once

#include "automation/Variant.h"

#include <cstdint>
#include <memory>
#include <string>

namespace korvel {

// What the host calls on an attached monitor.
class MonitorObject : public virtual AutomationObject
{
public:
    virtual void ProcessEvent(int16_t id, const Variant &data) = 0;
    virtual void ProcessMessage(int16_t id, const Variant &data) = 0;
};

// The host context object handed to Teacher::Initialize. Every member may throw NumberedError.
class HostContext : public virtual AutomationObject
{
public:
    // Delivers the event to every attached monitor's ProcessEvent(id, data).
    virtual void MonitorEventPost(int16_t id, const Variant &data) = 0;
    // The argument-less form of the call.
    virtual void MonitorEventPost() = 0;
    // Abandons the controller command being executed.
    virtual void CommandAbortCurrent() = 0;
    // Brings the window of the running task agent to the front.
    virtual void AgentShowTop() = 0;
    // Starts the task line on top of the running agent.
    virtual void AgentInterrupt(std::string &taskLine) = 0;
    // Stops every running agent; the host then calls Terminate of the teacher's agent.
    virtual void AgentAbort() = 0;
    // Number of agents running.
    virtual int32_t AgentCount() = 0;
    // Creates that class and calls its Initialize(agent context, command line).
    virtual void AgentStart(const std::string &progId) = 0;
    // The next program instruction record collected from task agents, Null when none is left.
    virtual Variant InstructionAccumulator() = 0;
    virtual Variant MachineProperty(const std::string &name) = 0;
    // Configuration keys of the current user and of the machine.
    virtual std::string UserKey() = 0;
    virtual std::string MachineKey() = 0;
    // Language id (a Windows locale id such as 1033).
    virtual int32_t Language() = 0;
    virtual std::string Name() = 0;
    virtual int32_t CommonDataHandle() = 0;
    virtual int32_t CommonDataProcess() = 0;
    // Records the current program's information file; "" = none.
    virtual void SetProgramInformationFile(const std::string &path) = 0;
    // From now on the host calls the monitor's ProcessEvent for the ids of the array.
    virtual void MonitorAttach(std::shared_ptr<MonitorObject> monitor, const Variant &ids) = 0;
    virtual void MonitorDetach(std::shared_ptr<MonitorObject> monitor) = 0;
    // Calls ProcessMessage(id, data) of the monitor registered under that key.
    virtual void MonitorMessagePost(const std::string &monitorKey, int16_t id, const Variant &data)
        = 0;
    // Sends the controller command ahead of queued commands.
    virtual void CommandPostPriority(const std::string &command) = 0;
};

// The class registered as "MachineHost.Application".
class ContextServer : public virtual AutomationObject
{
public:
    // The host context registered under that name ("Korvel\Online", "Korvel\Offline"), or null.
    virtual std::shared_ptr<HostContext> GetContext(const std::string &name) = 0;
};

// The agent context handed by the host to the teacher's task agent.
class AgentContext : public virtual AutomationObject
{
public:
    // Queues the line (a controller command, a batch array or a task line); returns the command
    // id. With acknowledge the host later calls CommandComplete(id) of the agent.
    virtual int32_t CommandPost(const Variant &line, bool acknowledge, bool synchronous) = 0;
    // Tells the host that the agent has finished.
    virtual void AgentComplete(bool &abort) = 0;
    // Stops the agents started from this agent.
    virtual void StopChildren() = 0;
};

// The host's callback object handed to Teacher::Initialize.
class TeacherCallback : public virtual AutomationObject
{
public:
    virtual void EditStop() = 0;
    virtual void TeacherComplete() = 0;
    virtual void TeacherExitRequest() = 0;
};

// The common data object ("TqbCoreData.TqbCoreData"): the controller's shared status.
class CommonData : public virtual AutomationObject
{
public:
    // Binds the object to the host's status block.
    virtual void Initialize(int32_t process, int32_t handle) = 0;
    // Status registers holding the answer of the last synchronous controller command.
    virtual double s7() = 0;
    virtual double S8() = 0;
    virtual double S10() = 0;
    // Index 1: decimals of linear values; 2: of rotary-table values; 0 = not set.
    virtual int16_t S6A(int16_t index) = 0;
    // True when the controller works in inches.
    virtual bool Inches() = 0;
    // True when the machine controller is on line.
    virtual bool MpOnLine() = 0;
};

// The members the host calls on a task agent it has started.
class TaskAgent : public virtual AutomationObject
{
public:
    virtual bool Initialize(std::shared_ptr<AgentContext> context, const std::string &commandLine)
        = 0;
    // A line posted with acknowledge has been carried out.
    virtual void CommandComplete(int32_t commandId) = 0;
    virtual void Terminate() = 0;
    virtual void PostDisable() = 0;
    virtual void PostEnable() = 0;
};

} // namespace korvel
