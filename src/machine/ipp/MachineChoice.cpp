/*
 * Converts between the text that names a machine and a MachineChoice, and builds the machine a
 * choice names. Parsing starts from the default-constructed choice, which is virtual, and only a
 * text that ParseIppUrl accepts turns it into a link choice. CreateMachine then picks the machine
 * type from isVirtual alone.
 */
#include "machine/ipp/MachineChoice.h"

#include "machine/VirtualMachine.h"
#include "machine/ipp/IppMachine.h"

namespace korvel::ipp {

std::optional<MachineChoice> ParseMachineChoice(const std::string &text)
{
    MachineChoice choice;
    if (text.empty() || text == "virtual")
        return choice;
    if (!ParseIppUrl(text, choice.address))
        return std::nullopt;
    choice.isVirtual = false;
    return choice;
}

std::string FormatMachineChoice(const MachineChoice &choice)
{
    if (choice.isVirtual)
        return "virtual";
    const bool v6 = choice.address.host.find(':') != std::string::npos;
    return "ipp://" + (v6 ? "[" + choice.address.host + "]" : choice.address.host) + ":"
        + std::to_string(choice.address.port);
}

std::unique_ptr<machine::Machine> CreateMachine(const MachineChoice &choice,
                                                const std::string &stateFile, uint64_t seed)
{
    if (choice.isVirtual)
        return std::make_unique<machine::VirtualMachine>(stateFile, seed);
    IppMachineOptions options;
    options.address = choice.address;
    return std::make_unique<IppMachine>(options);
}

} // namespace korvel::ipp
