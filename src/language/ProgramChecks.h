#pragma once

// The checks behind ProgramCheck, one file each, and the list they write their warnings to.

#include "language/ProgramCheck.h"

#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace korvel {

class VBLibrary;
class VBProcedure;

// Warnings collected by place: each place and text is kept once, and they come out ordered by
// file (or procedure), line and text.
class ProgramWarnings
{
public:
    // A warning on line procedureLine of the procedure (1 is its declaration).
    void Warn(const VBProcedure &procedure, int32_t procedureLine, std::string text);
    std::vector<ProgramWarning> Take();

private:
    std::map<std::tuple<std::string, int32_t, std::string>, ProgramWarning> m_warnings;
};

// "N word" or "N words".
std::string Plural(int32_t count, const char *word);

// Keywords called with the wrong number of arguments, and calls of procedures that do not exist
// (CallCheck.cpp).
void CheckCalls(const VBLibrary &library, ProgramWarnings &warnings);

// FOR loops whose constant bounds or step are outside the 16-bit range, Step 0 and negative
// steps (ForLoopCheck.cpp).
void CheckForLoops(const VBLibrary &library, ProgramWarnings &warnings);

// Procedures that call themselves, directly or through others (RecursionCheck.cpp).
void CheckRecursion(const VBLibrary &library, ProgramWarnings &warnings);

// BeginBlock/EndBlock out of balance along the run from Main (BlockCheck.cpp).
void CheckBlocks(const VBLibrary &library, ProgramWarnings &warnings);

} // namespace korvel
