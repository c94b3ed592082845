// The pre-run check of BeginBlock/EndBlock along the run from Main: statements in order, calls
// followed (not into a procedure already being walked). A procedure entered again with the same
// block open leaves it as it did the first time: that is not walked again.
#include "language/ProgramChecks.h"

#include "automation/TextUtil.h"
#include "language/VBBatch.h"
#include "language/VBCommands.h"
#include "language/VBLibrary.h"

#include <algorithm>
#include <map>
#include <utility>

namespace korvel {

namespace {

// Where the walk stands: the block open ("" when none) and the statement that opened it.
struct BlockState
{
    // The upper-case block name as BeginBlock gave it, after its spaces were trimmed.
    std::string open;
    // Where the open block was begun, used for the warning about a block still open when Main
    // ends; unset while open is empty.
    const VBProcedure *openProcedure = nullptr;
    int32_t openLine = 0;
};

// Walks the procedures depth first from Main and carries one block state across calls, so a call's
// effect on the open block carries back to its caller.
class BlockWalk
{
public:
    BlockWalk(const VBLibrary &library, ProgramWarnings &warnings)
        : m_library(library)
        , m_warnings(warnings)
    {
    }

    void FromMain()
    {
        const VBProcedureRef main = m_library.GetSub("MAIN");
        if (!main)
            return;
        // Only a block still open when Main's walk ends is reported here; every other imbalance is
        // reported at its own statement.
        Walk(main);
        if (!m_state.open.empty())
            m_warnings.Warn(*m_state.openProcedure, m_state.openLine,
                            "block " + m_state.open + " is not closed by an EndBlock");
    }

private:
    void Walk(const VBProcedureRef &procedure)
    {
        // A procedure already on the walk stack is skipped and the state is left as it is, so
        // recursion cannot loop.
        if (std::find(m_active.begin(), m_active.end(), procedure.get()) != m_active.end())
            return;
        // The procedure and the block open on entry form the key. A repeated entry replays the
        // stored end state without walking or warning again: Sub A, entered with no block open and
        // leaving block P open, sets the state straight to P the next time it is entered with no
        // block open.
        const auto key = std::make_pair(procedure.get(), m_state.open);
        if (const auto known = m_walked.find(key); known != m_walked.end()) {
            m_state = known->second;
            return;
        }
        m_active.push_back(procedure.get());
        WalkBody(*procedure);
        m_active.pop_back();
        // Stored after the body, so the value is the state the call leaves behind.
        m_walked[key] = m_state;
    }

    void WalkBody(const VBProcedure &procedure)
    {
        std::map<std::string, std::string> openAtFor; // loop variable -> open block at FOR
        const auto &ops = procedure.Opcodes();
        for (size_t i = 0; i < ops.size(); ++i) {
            const VBOpcode &op = ops[i];
            // Only calls matter: BeginBlock, EndBlock, For and Next are keyword calls, and any
            // other call may be a procedure to follow.
            if (op.nOpcode != VBOp::Call)
                continue;
            const KeywordInfo *keyword = FindKeyword(op.sName);
            if (!keyword) {
                if (const VBProcedureRef callee = m_library.GetSub(op.sName))
                    Walk(callee);
                continue;
            }
            if (keyword->argCount != op.nCount)
                continue; // raises instead; CheckCalls warns about it
            // A one-argument keyword finds its argument in the opcode just before the call, the
            // push of its value; a keyword with no arguments gets an empty string.
            const std::string argument
                = op.nCount >= 1 && i >= 1 ? ops[i - 1].vData.ToString() : std::string();
            switch (keyword->keyword) {
            case Keyword::BeginBlock:
                Begin(procedure, op.nLine, UpperAscii(std::string(TrimSpaces(argument))));
                break;
            case Keyword::EndBlock:
                End(procedure, op.nLine);
                break;
            case Keyword::For:
                // The loop variable is the first of the four pushes before a FOR call, so the
                // block open at the start of the loop is filed under the variable's upper-case
                // name.
                if (i >= 4)
                    openAtFor[UpperAscii(ops[i - 4].vData.ToString())] = m_state.open;
                break;
            case Keyword::Next:
                Next(procedure, op.nLine, UpperAscii(argument), openAtFor);
                break;
            default:
                break;
            }
        }
    }

    void Begin(const VBProcedure &procedure, int32_t line, const std::string &name)
    {
        // A rejected BeginBlock changes nothing: the block that was open stays open, or none is
        // open.
        if (!m_state.open.empty())
            m_warnings.Warn(procedure, line,
                            "BeginBlock " + name + " while block " + m_state.open
                                + " is open (the controller reports error -14)");
        else if (name.empty())
            m_warnings.Warn(procedure, line,
                            "BeginBlock without a name (the controller reports error -21)");
        else if (CharacterCount(name) > VBBatch::kMaxBlockName)
            m_warnings.Warn(procedure, line,
                            "block name " + name
                                + " is longer than 10 characters (the controller reports error "
                                  "-21)");
        else
            m_state = {name, &procedure, line};
    }

    void End(const VBProcedure &procedure, int32_t line)
    {
        if (m_state.open.empty())
            m_warnings.Warn(procedure, line,
                            "EndBlock without an open block (the controller reports error -15)");
        // Cleared either way, so after a stray EndBlock the walk goes on with no block open.
        m_state.open.clear();
    }

    // A loop's later passes start with the block state its first pass ended with.
    void Next(const VBProcedure &procedure, int32_t line, const std::string &variable,
              std::map<std::string, std::string> &openAtFor)
    {
        const auto found = openAtFor.find(variable);
        // A Next whose FOR was not seen in this procedure is ignored.
        if (found == openAtFor.end())
            return;
        if (found->second != m_state.open)
            m_warnings.Warn(procedure, line,
                            "BeginBlock and EndBlock are not balanced inside the loop on "
                                + found->first
                                + ": its later passes open or close the block again");
        // Erased so that a later loop on the same variable starts fresh.
        openAtFor.erase(found);
    }

    const VBLibrary &m_library;
    ProgramWarnings &m_warnings;
    BlockState m_state;
    std::vector<const VBProcedure *> m_active; // procedures being walked (no recursion)
    std::map<std::pair<const VBProcedure *, std::string>, BlockState> m_walked;
};

} // namespace

void CheckBlocks(const VBLibrary &library, ProgramWarnings &warnings)
{
    BlockWalk(library, warnings).FromMain();
}

} // namespace korvel
