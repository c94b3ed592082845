#pragma once

#include "automation/HostContext.h"

namespace korvel::sim {

class SimHost;

// The agent context the simulated host hands to each agent it starts. Task components of the
// simulated workstation also reach the host through it.
class SimAgentContext : public AgentContext
{
public:
    SimAgentContext(SimHost &host, int32_t agentNumber);

    int32_t CommandPost(const Variant &line, bool acknowledge, bool synchronous) override;
    void AgentComplete(bool &abort) override;
    void StopChildren() override;

    SimHost &Host() const { return *m_host; }
    int32_t AgentNumber() const { return m_agentNumber; }
    // Cut from the host once the agent has ended: later calls raise error 5000.
    void Detach() { m_host = nullptr; }
    bool Attached() const { return m_host != nullptr; }

private:
    SimHost &CheckedHost() const;

    SimHost *m_host;
    int32_t m_agentNumber;
};

} // namespace korvel::sim
