#pragma once

#include "automation/HostContext.h"

#include <memory>
#include <string>

namespace korvel::sim {

class SimHost;

// "MachineHost.Application" of the simulated workstation: answers the offline context.
class SimContextServer : public ContextServer
{
public:
    explicit SimContextServer(std::shared_ptr<HostContext> offline);
    // The host context for "Korvel\Offline" (any letter case), nullptr for any other name.
    std::shared_ptr<HostContext> GetContext(const std::string &name) override;

private:
    std::shared_ptr<HostContext> m_offline;
};

// Registers in the component registry: "MachineHost.Application" (answering this host's
// context), "TqbCoreData.TqbCoreData" (a common data object bound to this host's controller)
// and every task component ProgID of the simulated workstation.
void RegisterSimComponents(SimHost &host);
// Removes those registrations again.
void UnregisterSimComponents();

} // namespace korvel::sim
