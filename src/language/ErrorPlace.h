#pragma once

#include <cstdint>
#include <string>

namespace korvel {

class VBMachine;

// Where a run-time error of a part program happened, for the operator and for tools.
struct ErrorPlace
{
    std::string file; // the module file; "" for a procedure made in memory
    int32_t line = 0; // line of that file, or of the procedure when file is ""
    std::string procedure; // upper-case procedure name
    std::string statement; // the line's text without the blanks around it
    std::string name; // the name the failing opcode called; "" when it called none
};

// The place of the last error the machine's ClockTick raised; false when it cannot be told.
bool LastErrorPlace(const VBMachine &machine, ErrorPlace &place);

// "FILE:LINE: in PROCEDURE: STATEMENT (failing name: NAME)"; without a file
// "PROCEDURE:LINE: ...", without a name the part in parentheses is left out.
std::string FormatErrorPlace(const ErrorPlace &place);

} // namespace korvel
