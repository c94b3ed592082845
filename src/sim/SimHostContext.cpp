/*
 * Implements the host context handed to components by forwarding each call to the SimHost after
 * checking a shared alive flag. Once the flag is missing or false, each call throws a
 * NumberedError instead of touching the host. The host is held by plain reference, so the flag is
 * what makes a context that outlives its host fail with an error.
 */
#include "sim/SimHostContext.h"

#include "automation/NumberedError.h"
#include "sim/SimHost.h"

namespace korvel::sim {

SimHostContext::SimHostContext(SimHost &host, std::shared_ptr<bool> alive)
    : m_host(host)
    , m_alive(std::move(alive))
{
}

SimHost &SimHostContext::Host() const
{
    // A null flag pointer counts as closed, just like a false value.
    if (!m_alive || !*m_alive)
        throw NumberedError(kGeneralError, "HostContext", "The workstation has closed");
    return m_host;
}

void SimHostContext::MonitorEventPost(int16_t id, const Variant &data)
{
    Host().MonitorEventPost(id, data);
}

void SimHostContext::MonitorEventPost()
{
    // The parameterless overload maps to the host's separately named MonitorEventPostEmpty.
    Host().MonitorEventPostEmpty();
}

void SimHostContext::CommandAbortCurrent()
{
    Host().CommandAbortCurrent();
}

void SimHostContext::AgentShowTop()
{
    Host().AgentShowTop();
}

void SimHostContext::AgentInterrupt(std::string &taskLine)
{
    // The line comes in by non-const reference to match the interface, but it is passed on
    // unchanged.
    Host().AgentInterrupt(taskLine);
}

void SimHostContext::AgentAbort()
{
    Host().AgentAbort();
}

int32_t SimHostContext::AgentCount()
{
    return Host().AgentCount();
}

void SimHostContext::AgentStart(const std::string &progId)
{
    Host().AgentStart(progId);
}

Variant SimHostContext::InstructionAccumulator()
{
    return Host().InstructionAccumulator();
}

Variant SimHostContext::MachineProperty(const std::string &name)
{
    return Host().MachineProperty(name);
}

std::string SimHostContext::UserKey()
{
    return Host().UserKey();
}

std::string SimHostContext::MachineKey()
{
    return Host().MachineKey();
}

int32_t SimHostContext::Language()
{
    return Host().Language();
}

std::string SimHostContext::Name()
{
    return Host().Name();
}

int32_t SimHostContext::CommonDataHandle()
{
    return Host().CommonDataHandle();
}

int32_t SimHostContext::CommonDataProcess()
{
    return Host().CommonDataProcess();
}

void SimHostContext::SetProgramInformationFile(const std::string &path)
{
    Host().SetProgramInformationFile(path);
}

void SimHostContext::MonitorAttach(std::shared_ptr<MonitorObject> monitor, const Variant &ids)
{
    // Ownership of the monitor pointer moves on to the host.
    Host().MonitorAttach(std::move(monitor), ids);
}

void SimHostContext::MonitorDetach(std::shared_ptr<MonitorObject> monitor)
{
    Host().MonitorDetach(std::move(monitor));
}

void SimHostContext::MonitorMessagePost(const std::string &monitorKey, int16_t id,
                                        const Variant &data)
{
    Host().MonitorMessagePost(monitorKey, id, data);
}

void SimHostContext::CommandPostPriority(const std::string &command)
{
    Host().CommandPostPriority(command);
}

} // namespace korvel::sim
