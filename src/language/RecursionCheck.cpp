// The pre-run check of recursion: procedures that call themselves, directly or through others,
// are the strongly connected parts of the call graph.
#include "language/ProgramChecks.h"

#include "language/StronglyConnected.h"
#include "language/VBCommands.h"
#include "language/VBLibrary.h"

#include <unordered_map>

namespace korvel {

namespace {

// A call of one procedure by another: the callee's index and the line of the call.
struct CallSite
{
    size_t callee;
    int32_t line;
};

// The calls of each procedure of the library, by index of Procedures().
std::vector<std::vector<CallSite>> CallsOf(const VBLibrary &library)
{
    const auto &procedures = library.Procedures();
    std::unordered_map<const VBProcedure *, size_t> indexOf;
    for (size_t i = 0; i < procedures.size(); ++i)
        indexOf.emplace(procedures[i].get(), i);
    std::vector<std::vector<CallSite>> calls(procedures.size());
    for (size_t i = 0; i < procedures.size(); ++i)
        for (const VBOpcode &op : procedures[i]->Opcodes()) {
            if (op.nOpcode != VBOp::Call || FindKeyword(op.sName))
                continue;
            if (const VBProcedureRef callee = library.GetSub(op.sName))
                calls[i].push_back({indexOf.at(callee.get()), op.nLine});
        }
    return calls;
}

} // namespace

void CheckRecursion(const VBLibrary &library, ProgramWarnings &warnings)
{
    const auto &procedures = library.Procedures();
    const std::vector<std::vector<CallSite>> calls = CallsOf(library);
    DirectedGraph graph(calls.size());
    for (size_t i = 0; i < calls.size(); ++i)
        for (const CallSite &call : calls[i])
            graph[i].push_back(call.callee);
    const std::vector<size_t> component = StronglyConnectedComponents(graph);

    for (size_t i = 0; i < calls.size(); ++i)
        for (const CallSite &call : calls[i]) {
            if (component[call.callee] != component[i])
                continue;
            const std::string &caller = procedures[i]->Name();
            if (call.callee == i)
                warnings.Warn(*procedures[i], call.line,
                              "recursion: " + caller
                                  + " calls itself (error 28 \"Out of stack space\" unless the "
                                    "program ends first)");
            else
                warnings.Warn(*procedures[i], call.line,
                              "recursion: " + caller + " calls " + procedures[call.callee]->Name()
                                  + ", which leads back to " + caller);
        }
}

} // namespace korvel
