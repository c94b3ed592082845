#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace korvel {

class VBLibrary;

// One finding of the pre-run check: where, and what an operator should know before the run.
struct ProgramWarning
{
    std::string file; // module file; "" for a procedure made in memory
    int32_t line = 0; // line of that file, or of the procedure when file is ""
    std::string procedure; // upper-case name
    std::string text;
};

// Looks at a loaded program for what runs otherwise than it reads. The interpreter runs each of
// these as it always has; the check only tells:
// - FOR with a constant bound or step outside the 16-bit range (the loop is not set up, its
//   body runs once), Step 0 (never ends, or runs once) and negative steps (they do not count
//   down);
// - calls of procedures that do not exist;
// - procedures that call themselves, directly or through others;
// - BeginBlock/EndBlock out of balance along the run from Main (a block opened while one is
//   open, closed while none is, left open at the end, opened or closed inside a loop body
//   only, or named with more than ten characters);
// - keywords called with the wrong number of arguments.
class ProgramCheck
{
public:
    // The warnings, ordered by file and line; each place and text once.
    std::vector<ProgramWarning> Check(const VBLibrary &library) const;
};

// "FILE:LINE: KIND: TEXT" ("PROCEDURE:LINE: ..." without a file); kind "warning" or "error".
std::string FormatProgramWarning(const ProgramWarning &warning, const char *kind = "warning");

} // namespace korvel
