#pragma once

// Which machine the workstation drives. The value "Interface" of the machine key
// (Korvel\Machine) holds "virtual" (the simulated machine in the program, the default) or
// "ipp://HOST:PORT" (a machine controller that speaks I++ DME over TCP); the --machine option
// of the programs overrides it.

#include "machine/Machine.h"
#include "machine/ipp/MachineChoice.h"

#include <optional>
#include <string>

namespace korvel::sim {

constexpr const char *kMachineInterfaceKey = "Korvel\\Machine";
constexpr const char *kMachineInterfaceValue = "Interface";

// The setting's text; "" when it is not set or the store cannot be read.
// The help text of the programs' --machine option.
inline constexpr const char *kMachineOptionHelp
    = "The machine: virtual (the virtual machine in this program) or ipp://HOST:PORT (a machine "
      "controller that speaks I++ DME; the port defaults to 1294). Default: the setting "
      "Korvel\\Machine\\Interface, else virtual.";

std::string ConfiguredMachineInterface(const std::string &machineKey = kMachineInterfaceKey);

// The machine a program drives: option (when given) names it, else the setting, else the
// virtual machine. Nothing, and in error why, when the text names no machine.
std::optional<ipp::MachineChoice>
ChooseMachine(const std::optional<std::string> &option, std::string &error,
              const std::string &machineKey = kMachineInterfaceKey);

// How the workstation is connected to its machine, for the operator.
struct MachineLink
{
    bool overLink = false; // the machine is behind the machine link (else: the virtual one)
    bool online = false; // a session is open
    std::string host;
    std::string machineClass; // what the machine said of itself ("" before a session)
    std::string version;
};
MachineLink LinkOf(const machine::Machine &machine);

} // namespace korvel::sim
