/*
 * Declares the simulated context with every listed HostContext entry point overridden. The private
 * Host accessor guards m_host behind the alive flag, so each member reaches the host only through
 * that check.
 */
#pragma once

#include "automation/HostContext.h"

#include <memory>

namespace korvel::sim {

class SimHost;

// The host context object of the simulated workstation: every member goes to the host.
class SimHostContext : public HostContext
{
public:
    // alive turns false when the host goes; calls then raise error 5000.
    SimHostContext(SimHost &host, std::shared_ptr<bool> alive);

    void MonitorEventPost(int16_t id, const Variant &data) override;
    void MonitorEventPost() override;
    void CommandAbortCurrent() override;
    void AgentShowTop() override;
    void AgentInterrupt(std::string &taskLine) override;
    void AgentAbort() override;
    int32_t AgentCount() override;
    void AgentStart(const std::string &progId) override;
    Variant InstructionAccumulator() override;
    Variant MachineProperty(const std::string &name) override;
    std::string UserKey() override;
    std::string MachineKey() override;
    int32_t Language() override;
    std::string Name() override;
    int32_t CommonDataHandle() override;
    int32_t CommonDataProcess() override;
    void SetProgramInformationFile(const std::string &path) override;
    void MonitorAttach(std::shared_ptr<MonitorObject> monitor, const Variant &ids) override;
    void MonitorDetach(std::shared_ptr<MonitorObject> monitor) override;
    void MonitorMessagePost(const std::string &monitorKey, int16_t id,
                            const Variant &data) override;
    void CommandPostPriority(const std::string &command) override;

private:
    SimHost &Host() const;

    // Not owned; usable only while the shared flag is true.
    SimHost &m_host;
    // Shared ownership keeps the flag readable after the host itself has been destroyed.
    std::shared_ptr<bool> m_alive;
};

} // namespace korvel::sim
