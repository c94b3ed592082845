// The pre-run check of calls: keywords with the wrong number of arguments, and procedures that
// do not exist.
#include "language/ProgramChecks.h"

#include "language/VBCommands.h"
#include "language/VBLibrary.h"

namespace korvel {

namespace {

// Keyword names are checked only for their argument count and are never looked up as procedures;
// any other name must be a procedure in the library.
void CheckCall(const VBLibrary &library, const VBProcedure &procedure, const VBOpcode &op,
               ProgramWarnings &warnings)
{
    if (const KeywordInfo *keyword = FindKeyword(op.sName)) {
        if (keyword->argCount != op.nCount)
            warnings.Warn(procedure, op.nLine,
                          std::string(keyword->name) + " takes "
                              + Plural(keyword->argCount, "argument") + ", not "
                              + std::to_string(op.nCount)
                              + " (error 5000 \"Invalid argument count\" when it runs)");
        return;
    }
    // Each call to a name that is neither a keyword nor a library procedure gets its own warning.
    if (!library.GetSub(op.sName))
        warnings.Warn(procedure, op.nLine,
                      "call of " + op.sName
                          + ": no such procedure (error 5 \"Invalid procedure call or argument\" "
                            "when it runs)");
}

} // namespace

// Every procedure is scanned, whether Main reaches it or not, so calls that never run are warned
// about too.
void CheckCalls(const VBLibrary &library, ProgramWarnings &warnings)
{
    for (const VBProcedureRef &procedure : library.Procedures())
        for (const VBOpcode &op : procedure->Opcodes())
            if (op.nOpcode == VBOp::Call)
                CheckCall(library, *procedure, op, warnings);
}

} // namespace korvel
