/*
 * Decides which machine the workstation drives, from a --machine option or a stored setting, and
 * reports which link a machine is on. ChooseMachine reads the setting only when no option was
 * given. When the text names no machine, it writes a message into error and returns nothing.
 * LinkOf fills the link fields only for an IPP machine.
 */
#include "sim/MachineSetting.h"

#include "automation/TextUtil.h"
#include "machine/ipp/IppMachine.h"
#include "services/Contain.h"
#include "services/RegEntry.h"

namespace korvel::sim {

std::string ConfiguredMachineInterface(const std::string &machineKey)
{
    std::string text;
    // An unreadable store leaves the default machine.
    ContainedNumbered("ConfiguredMachineInterface", [&] {
        RegEntry settings;
        // A missing key leaves text empty, and ChooseMachine parses that like any other text.
        if (settings.TestKey(machineKey)) {
            settings.OpenKey(machineKey);
            text = std::string(TrimSpaces(settings.GetString(kMachineInterfaceValue)));
        }
    });
    return text;
}

std::optional<ipp::MachineChoice> ChooseMachine(const std::optional<std::string> &option,
                                                std::string &error, const std::string &machineKey)
{
    const std::string text = option ? *option : ConfiguredMachineInterface(machineKey);
    std::optional<ipp::MachineChoice> choice = ipp::ParseMachineChoice(text);
    // With --machine given as "", any parse result is discarded, so the error below names
    // --machine.
    if (option && option->empty())
        choice.reset(); // an option given empty is a mistake, not the default
    if (choice)
        return choice;
    // The message names where the text came from: --machine, or the setting written as key, a
    // backslash and the value name.
    const std::string where = option ? std::string("--machine")
                                     : "the setting " + machineKey + "\\" + kMachineInterfaceValue;
    error = where + " holds \"" + text
        + "\", which names no machine: give virtual or ipp://HOST:PORT";
    return std::nullopt;
}

MachineLink LinkOf(const machine::Machine &machine)
{
    MachineLink link;
    const auto *ipp = dynamic_cast<const ipp::IppMachine *>(&machine);
    // Any other machine, virtual ones included, gets a default-constructed MachineLink.
    if (!ipp)
        return link;
    link.overLink = true;
    link.online = ipp->IsConnected();
    link.host = ipp->Host();
    link.machineClass = ipp->MachineClass();
    link.version = ipp->DmeVersion();
    return link;
}

} // namespace korvel::sim
