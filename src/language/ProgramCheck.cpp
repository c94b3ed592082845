#include "language/ProgramCheck.h"

#include "automation/NumberedError.h"
#include "automation/TextUtil.h"
#include "language/VBBatch.h"
#include "language/VBCommands.h"
#include "language/VBLibrary.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>
#include <unordered_map>

namespace korvel {

namespace {

constexpr int kPassesNeverEnding = -1;

std::string Plural(int32_t count, const char *word)
{
    return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}

// The body passes of a loop with constant bounds, counted as the interpreter runs it: the body
// runs once, then NEXT adds the step and goes round while the value is not above the end and
// still a 16-bit value. kPassesNeverEnding when it does not end.
int PassesOf(int32_t start, int32_t end, int32_t step)
{
    int passes = 1;
    for (int32_t value = start;;) {
        value += step;
        if (value < INT16_MIN || value > INT16_MAX || value > end)
            return passes;
        if (++passes > 70000)
            return kPassesNeverEnding;
    }
}

std::string RunsText(int passes)
{
    if (passes == kPassesNeverEnding)
        return "the loop never ends";
    return passes == 1 ? "its body runs once" : "its body runs " + Plural(passes, "time");
}

// The checks of one library; warnings are collected by place so that each is given once.
class Checker
{
public:
    explicit Checker(const VBLibrary &library)
        : m_library(library)
    {
    }

    std::vector<ProgramWarning> Run()
    {
        for (const VBProcedureRef &procedure : m_library.Procedures())
            CheckCalls(*procedure);
        CheckRecursion();
        if (const VBProcedureRef main = m_library.GetSub("MAIN")) {
            BlockWalk walk;
            WalkBlocks(main, walk);
            if (!walk.open.empty())
                Warn(*walk.openProcedure, walk.openLine,
                     "block " + walk.open + " is not closed by an EndBlock");
        }
        std::vector<ProgramWarning> warnings;
        for (auto &[key, warning] : m_warnings)
            warnings.push_back(std::move(warning));
        return warnings;
    }

private:
    struct BlockWalk
    {
        std::string open; // "" when no block is open
        const VBProcedure *openProcedure = nullptr;
        int32_t openLine = 0;
        std::vector<const VBProcedure *> active; // procedures being walked (no recursion)
    };

    void Warn(const VBProcedure &procedure, int32_t procedureLine, std::string text)
    {
        ProgramWarning warning;
        warning.file = procedure.ModuleFile();
        warning.line
            = warning.file.empty() ? procedureLine : procedure.ModuleLine() + procedureLine - 1;
        warning.procedure = procedure.Name();
        warning.text = std::move(text);
        const std::string &place = warning.file.empty() ? warning.procedure : warning.file;
        m_warnings.emplace(std::make_tuple(place, warning.line, warning.text), std::move(warning));
    }

    // Keyword argument counts, FOR loops and calls of missing procedures.
    void CheckCalls(const VBProcedure &procedure)
    {
        const auto &ops = procedure.Opcodes();
        for (size_t i = 0; i < ops.size(); ++i) {
            const VBOpcode &op = ops[i];
            if (op.nOpcode != VBOp::Call)
                continue;
            if (const KeywordInfo *keyword = FindKeyword(op.sName)) {
                if (keyword->argCount != op.nCount)
                    Warn(procedure, op.nLine,
                         std::string(keyword->name) + " takes "
                             + Plural(keyword->argCount, "argument") + ", not "
                             + std::to_string(op.nCount)
                             + " (error 5000 \"Invalid argument count\" when it runs)");
                else if (keyword->keyword == Keyword::For && i >= 4)
                    CheckFor(procedure, op.nLine, ops[i - 3].vData, ops[i - 2].vData,
                             ops[i - 1].vData);
            } else if (!m_library.GetSub(op.sName)) {
                Warn(procedure, op.nLine,
                     "call of " + op.sName
                         + ": no such procedure (error 5 \"Invalid procedure call or argument\" "
                           "when it runs)");
            }
        }
    }

    void CheckFor(const VBProcedure &procedure, int32_t line, const Variant &start,
                  const Variant &end, const Variant &step)
    {
        int16_t values[3] = {};
        const Variant *operands[3] = {&start, &end, &step};
        const char *names[3] = {"start value", "end value", "step"};
        for (int k = 0; k < 3; ++k) {
            try {
                values[k] = operands[k]->ToInteger();
            } catch (const NumberedError &) {
                Warn(procedure, line,
                     std::string("loop ") + names[k] + " " + operands[k]->ToString()
                         + " is outside -32768 to 32767: the loop is not set up and its body "
                           "runs once");
                return;
            }
        }
        const int32_t stepBy = values[2];
        if (stepBy > 0)
            return;
        const int passes = PassesOf(values[0], values[1], stepBy);
        if (stepBy == 0)
            Warn(procedure, line, "Step 0: " + RunsText(passes));
        else
            Warn(procedure, line,
                 "negative step " + std::to_string(stepBy) + ": the loop does not count down, "
                     + RunsText(passes));
    }

    // Procedures that call themselves, directly or through others (strongly connected parts of
    // the call graph, found without recursion).
    void CheckRecursion()
    {
        const auto &procedures = m_library.Procedures();
        const size_t count = procedures.size();
        std::unordered_map<const VBProcedure *, size_t> indexOf;
        for (size_t i = 0; i < count; ++i)
            indexOf.emplace(procedures[i].get(), i);
        // Calls of each procedure: (callee index, line of the call).
        std::vector<std::vector<std::pair<size_t, int32_t>>> calls(count);
        for (size_t i = 0; i < count; ++i)
            for (const VBOpcode &op : procedures[i]->Opcodes())
                if (op.nOpcode == VBOp::Call && !FindKeyword(op.sName))
                    if (const VBProcedureRef callee = m_library.GetSub(op.sName))
                        calls[i].emplace_back(indexOf.at(callee.get()), op.nLine);

        // Tarjan's algorithm with an explicit stack.
        constexpr size_t kUnseen = SIZE_MAX;
        std::vector<size_t> order(count, kUnseen), low(count, 0), component(count, kUnseen);
        std::vector<bool> onStack(count, false);
        std::vector<size_t> stack;
        size_t next = 0, components = 0;
        for (size_t root = 0; root < count; ++root) {
            if (order[root] != kUnseen)
                continue;
            std::vector<std::pair<size_t, size_t>> frames {{root, 0}}; // node, next edge
            order[root] = low[root] = next++;
            stack.push_back(root);
            onStack[root] = true;
            while (!frames.empty()) {
                auto &[node, edge] = frames.back();
                if (edge < calls[node].size()) {
                    const size_t callee = calls[node][edge++].first;
                    if (order[callee] == kUnseen) {
                        order[callee] = low[callee] = next++;
                        stack.push_back(callee);
                        onStack[callee] = true;
                        frames.emplace_back(callee, 0);
                    } else if (onStack[callee]) {
                        low[node] = std::min(low[node], order[callee]);
                    }
                    continue;
                }
                const size_t done = node;
                frames.pop_back();
                if (!frames.empty())
                    low[frames.back().first] = std::min(low[frames.back().first], low[done]);
                if (low[done] == order[done]) {
                    size_t member;
                    do {
                        member = stack.back();
                        stack.pop_back();
                        onStack[member] = false;
                        component[member] = components;
                    } while (member != done);
                    ++components;
                }
            }
        }
        for (size_t i = 0; i < count; ++i)
            for (const auto &[callee, line] : calls[i]) {
                if (component[callee] != component[i])
                    continue;
                const std::string &caller = procedures[i]->Name();
                if (callee == i)
                    Warn(*procedures[i], line,
                         "recursion: " + caller
                             + " calls itself (error 28 \"Out of stack space\" unless the "
                               "program ends first)");
                else
                    Warn(*procedures[i], line,
                         "recursion: " + caller + " calls " + procedures[callee]->Name()
                             + ", which leads back to " + caller);
            }
    }

    // BeginBlock/EndBlock along the run from Main: statements in order, calls followed (not
    // into a procedure already being walked). A procedure entered again with the same block
    // open leaves it as it did the first time: that is not walked again.
    void WalkBlocks(const VBProcedureRef &procedure, BlockWalk &walk)
    {
        if (std::find(walk.active.begin(), walk.active.end(), procedure.get()) != walk.active.end())
            return;
        const auto key = std::make_pair(procedure.get(), walk.open);
        if (const auto known = m_walked.find(key); known != m_walked.end()) {
            walk.open = known->second.open;
            walk.openProcedure = known->second.openProcedure;
            walk.openLine = known->second.openLine;
            return;
        }
        walk.active.push_back(procedure.get());
        std::map<std::string, std::string> openAtFor; // loop variable -> open block at FOR
        const auto &ops = procedure->Opcodes();
        for (size_t i = 0; i < ops.size(); ++i) {
            const VBOpcode &op = ops[i];
            if (op.nOpcode != VBOp::Call)
                continue;
            const KeywordInfo *keyword = FindKeyword(op.sName);
            if (!keyword) {
                if (const VBProcedureRef callee = m_library.GetSub(op.sName))
                    WalkBlocks(callee, walk);
                continue;
            }
            if (keyword->argCount != op.nCount)
                continue; // raises instead, and is warned about above
            const std::string argument
                = op.nCount >= 1 && i >= 1 ? ops[i - 1].vData.ToString() : std::string();
            switch (keyword->keyword) {
            case Keyword::BeginBlock: {
                const std::string name = UpperAscii(std::string(TrimSpaces(argument)));
                if (!walk.open.empty())
                    Warn(*procedure, op.nLine,
                         "BeginBlock " + name + " while block " + walk.open
                             + " is open (the controller reports error -14)");
                else if (name.empty())
                    Warn(*procedure, op.nLine,
                         "BeginBlock without a name (the controller reports error -21)");
                else if (CharacterCount(name) > VBBatch::kMaxBlockName)
                    Warn(*procedure, op.nLine,
                         "block name " + name
                             + " is longer than 10 characters (the controller reports error "
                               "-21)");
                else {
                    walk.open = name;
                    walk.openProcedure = procedure.get();
                    walk.openLine = op.nLine;
                }
                break;
            }
            case Keyword::EndBlock:
                if (walk.open.empty())
                    Warn(*procedure, op.nLine,
                         "EndBlock without an open block (the controller reports error -15)");
                walk.open.clear();
                break;
            case Keyword::For:
                if (i >= 4)
                    openAtFor[UpperAscii(ops[i - 4].vData.ToString())] = walk.open;
                break;
            case Keyword::Next: {
                const auto found = openAtFor.find(UpperAscii(argument));
                if (found != openAtFor.end()) {
                    if (found->second != walk.open)
                        Warn(*procedure, op.nLine,
                             "BeginBlock and EndBlock are not balanced inside the loop on "
                                 + found->first
                                 + ": its later passes open or close the block "
                                   "again");
                    openAtFor.erase(found);
                }
                break;
            }
            default:
                break;
            }
        }
        walk.active.pop_back();
        m_walked[key] = {walk.open, walk.openProcedure, walk.openLine, {}};
    }

    const VBLibrary &m_library;
    std::map<std::pair<const VBProcedure *, std::string>, BlockWalk> m_walked;
    std::map<std::tuple<std::string, int32_t, std::string>, ProgramWarning> m_warnings;
};

} // namespace

std::vector<ProgramWarning> ProgramCheck::Check(const VBLibrary &library) const
{
    return Checker(library).Run();
}

std::string FormatProgramWarning(const ProgramWarning &warning, const char *kind)
{
    return (warning.file.empty() ? warning.procedure : warning.file) + ":"
        + std::to_string(warning.line) + ": " + kind + ": " + warning.text;
}

} // namespace korvel
