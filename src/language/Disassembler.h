#pragma once

#include <string>

namespace korvel {

class VBOpcode;
class VBProcedure;
class VBLibrary;

// One opcode as a line of text: "L<line> PUSH "text"", "L<line> CALL NAME/2", "L<line> RETURN".
std::string DisassembleOpcode(const VBOpcode &opcode);
// Every opcode of a procedure, one line each ending in "\n", after a "SUB NAME" line.
std::string Disassemble(const VBProcedure &procedure);
// Every procedure of a library, in library order, separated by an empty line.
std::string Disassemble(const VBLibrary &library);

} // namespace korvel
