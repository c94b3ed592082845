#pragma once

// Which machine the controller drives: the setting Korvel\Machine and the --machine option of
// the programs hold "virtual" (the simulated machine in this process, the default) or
// "ipp://HOST:PORT" (a machine controller that speaks I++ DME over TCP; the port defaults to
// 1294).

#include "machine/Machine.h"
#include "machine/ipp/IppSocket.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace korvel::ipp {

struct MachineChoice
{
    bool isVirtual = true;
    HostPort address; // for a machine over the link
};

// The choice a setting or option names; nothing for a text that names none ("" is virtual).
std::optional<MachineChoice> ParseMachineChoice(const std::string &text);
// The text that names a choice: "virtual" or "ipp://HOST:PORT".
std::string FormatMachineChoice(const MachineChoice &choice);
// The machine of a choice: the virtual machine (its calibrations in stateFile, its noise from
// seed) or an IppMachine that connects on its first call.
std::unique_ptr<machine::Machine> CreateMachine(const MachineChoice &choice,
                                                const std::string &stateFile, uint64_t seed);

} // namespace korvel::ipp
