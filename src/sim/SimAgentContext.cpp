/*
 * Forwards an agent's calls to the simulated host, passing itself so the host knows which agent is
 * calling. Once Detach has cut the link, CommandPost and StopChildren raise "The agent has ended".
 */
#include "sim/SimAgentContext.h"

#include "automation/NumberedError.h"
#include "sim/SimHost.h"

namespace korvel::sim {

SimAgentContext::SimAgentContext(SimHost &host, int32_t agentNumber)
    : m_host(&host)
    , m_agentNumber(agentNumber)
{
}

SimHost &SimAgentContext::CheckedHost() const
{
    if (!m_host)
        throw NumberedError(kGeneralError, "AgentContext", "The agent has ended");
    return *m_host;
}

int32_t SimAgentContext::CommandPost(const Variant &line, bool acknowledge, bool synchronous)
{
    return CheckedHost().CommandPost(const_cast<SimAgentContext &>(*this), line, acknowledge,
                                     synchronous);
}

void SimAgentContext::AgentComplete(bool &abort)
{
    // AgentComplete on a detached context does nothing instead of raising, so an agent that ends
    // after its host is gone stays quiet.
    if (m_host)
        m_host->AgentComplete(*this, abort);
}

void SimAgentContext::StopChildren()
{
    CheckedHost().StopChildren(*this);
}

} // namespace korvel::sim
