/*
 * Builds the virtual machine's state file path inside the configuration store's directory.
 */
#include "sim/ControllerSim.h"

#include "services/ConfigStore.h"

#include <filesystem>

namespace korvel::sim {

std::string DefaultMachineStateFile()
{
    const std::filesystem::path store = ConfigStore::DefaultPath();
    return (store.parent_path() / "virtual-cmm.state").string();
}

} // namespace korvel::sim
