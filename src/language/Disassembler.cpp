/*
 * Renders compiled procedures as text, one line per opcode headed by its source line. Pushes show
 * their value and calls show their name and argument count, and the library form joins its
 * procedures in library order.
 */
#include "language/Disassembler.h"

#include "language/VBLibrary.h"
#include "language/VBOpcode.h"
#include "language/VBProcedure.h"

namespace korvel {

namespace {

// A pushed value: strings in double quotes, other values by type and text.
std::string ValueText(const Variant &value)
{
    switch (value.GetType()) {
    case Variant::Type::Empty:
        return "Empty";
    case Variant::Type::Null:
        return "Null";
    case Variant::Type::String:
        return "\"" + value.ToString() + "\"";
    case Variant::Type::Object:
    case Variant::Type::Array:
        // Objects and arrays show only their type name.
        return value.TypeName();
    default:
        return value.ToString();
    }
}

} // namespace

std::string DisassembleOpcode(const VBOpcode &opcode)
{
    std::string text = "L" + std::to_string(opcode.nLine) + " " + OpName(opcode.nOpcode);
    switch (opcode.nOpcode) {
    case VBOp::Push:
        text += " " + ValueText(opcode.vData);
        break;
    case VBOp::Call:
    // A commented call shows its name and count just as a live call does.
    case VBOp::CommentedCall:
        text += " " + opcode.sName + "/" + std::to_string(opcode.nCount);
        break;
    default:
        break;
    }
    return text;
}

std::string Disassemble(const VBProcedure &procedure)
{
    std::string text = "SUB " + procedure.Name() + "\n";
    for (const VBOpcode &opcode : procedure.Opcodes())
        text += DisassembleOpcode(opcode) + "\n";
    return text;
}

std::string Disassemble(const VBLibrary &library)
{
    std::string text;
    for (const VBProcedureRef &procedure : library.Procedures()) {
        // The blank line goes only between procedures, so an empty library gives an empty string.
        if (!text.empty())
            text += "\n";
        text += Disassemble(*procedure);
    }
    return text;
}

} // namespace korvel
