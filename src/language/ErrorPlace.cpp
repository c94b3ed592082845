/*
 * Turns the machine's last error position into a file, a line and a statement for display, and
 * formats these as one line of text.
 */
#include "language/ErrorPlace.h"

#include "automation/TextUtil.h"
#include "language/VBMachine.h"

namespace korvel {

bool LastErrorPlace(const VBMachine &machine, ErrorPlace &place)
{
    const VBProcedureRef &procedure = machine.ErrorProcedure();
    const int32_t ip = machine.ErrorIP();
    // The opcode index is 1-based; a position outside the procedure gives false rather than a
    // wrong place.
    if (!procedure || ip < 1 || ip > procedure->OpcodeCount())
        return false;
    const VBOpcode &op = procedure->Opcode(ip);
    if (op.nLine < 1 || op.nLine > procedure->LineCount())
        return false;
    place.file = procedure->ModuleFile();
    place.line = place.file.empty() ? op.nLine : procedure->ModuleLine() + op.nLine - 1;
    place.procedure = procedure->Name();
    place.statement = std::string(TrimBlanks(procedure->LineSource(op.nLine)));
    place.name = op.nOpcode == VBOp::Call ? op.sName : std::string();
    return true;
}

std::string FormatErrorPlace(const ErrorPlace &place)
{
    std::string text = (place.file.empty() ? place.procedure : place.file) + ":"
        + std::to_string(place.line) + ": in " + place.procedure + ": " + place.statement;
    if (!place.name.empty())
        text += " (failing name: " + place.name + ")";
    return text;
}

} // namespace korvel
