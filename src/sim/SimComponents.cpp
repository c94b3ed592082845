/*
 * Wires the simulated workstation into the process-wide component registry. Each factory captures
 * a shared pointer taken from the host, so objects created later reach the same host context and
 * controller. UnregisterSimComponents removes the same names, taking the task ProgIDs from
 * TaskPlanner::TaskProgIds as registration did.
 */
#include "sim/SimComponents.h"

#include "automation/ComponentRegistry.h"
#include "automation/TextUtil.h"
#include "sim/SimCommonData.h"
#include "sim/SimHost.h"
#include "sim/SimTask.h"
#include "sim/TaskPlanner.h"

namespace korvel::sim {

SimContextServer::SimContextServer(std::shared_ptr<HostContext> offline)
    : m_offline(std::move(offline))
{
}

std::shared_ptr<HostContext> SimContextServer::GetContext(const std::string &name)
{
    if (EqualsNoCase(name, "Korvel\\Offline"))
        return m_offline;
    // Every other name, including other contexts, gets nullptr.
    return nullptr;
}

void RegisterSimComponents(SimHost &host)
{
    ComponentRegistry &registry = ComponentRegistry::Instance();
    std::shared_ptr<HostContext> context = host.Context();
    std::shared_ptr<ControllerSim> controller = host.ControllerShared();
    registry.Register("MachineHost.Application",
                      [context] { return std::make_shared<SimContextServer>(context); });
    registry.Register("TqbCoreData.TqbCoreData",
                      [controller] { return std::make_shared<SimCommonData>(controller); });
    // Each task factory captures its own ProgID, so every SimTask it creates is told which task it
    // stands for.
    for (const std::string &progId : TaskPlanner::TaskProgIds())
        registry.Register(progId, [progId] { return std::make_shared<SimTask>(progId); });
}

void UnregisterSimComponents()
{
    ComponentRegistry &registry = ComponentRegistry::Instance();
    registry.Unregister("MachineHost.Application");
    registry.Unregister("TqbCoreData.TqbCoreData");
    for (const std::string &progId : TaskPlanner::TaskProgIds())
        registry.Unregister(progId);
}

} // namespace korvel::sim
