#pragma once

#include "automation/HostContext.h"

namespace korvel::test {

// A host context that does nothing: every post is dropped, every question has an empty answer
// (language 1033). Fakes override the members their test is about.
class NullHostContext : public HostContext
{
public:
    void MonitorEventPost(int16_t, const Variant &) override { }
    void MonitorEventPost() override { }
    void CommandAbortCurrent() override { }
    void AgentShowTop() override { }
    void AgentInterrupt(std::string &) override { }
    void AgentAbort() override { }
    int32_t AgentCount() override { return 0; }
    void AgentStart(const std::string &) override { }
    Variant InstructionAccumulator() override { return Variant::Null(); }
    Variant MachineProperty(const std::string &) override { return {}; }
    std::string UserKey() override { return {}; }
    std::string MachineKey() override { return {}; }
    int32_t Language() override { return 1033; }
    std::string Name() override { return {}; }
    int32_t CommonDataHandle() override { return 0; }
    int32_t CommonDataProcess() override { return 0; }
    void SetProgramInformationFile(const std::string &) override { }
    void MonitorAttach(std::shared_ptr<MonitorObject>, const Variant &) override { }
    void MonitorDetach(std::shared_ptr<MonitorObject>) override { }
    void MonitorMessagePost(const std::string &, int16_t, const Variant &) override { }
    void CommandPostPriority(const std::string &) override { }
};

} // namespace korvel::test
