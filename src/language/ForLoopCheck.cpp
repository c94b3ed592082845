// The pre-run check of FOR loops with constant bounds: what the interpreter does with bounds or
// steps outside the 16-bit range, Step 0 and negative steps.
#include "language/ProgramChecks.h"

#include "automation/NumberedError.h"
#include "language/VBCommands.h"
#include "language/VBLibrary.h"

#include <cstdint>

namespace korvel {

namespace {

constexpr int kPassesNeverEnding = -1;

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

// The loop of a FOR call whose operands are start, end and step.
void CheckLoop(const VBProcedure &procedure, int32_t line, const Variant &start, const Variant &end,
               const Variant &step, ProgramWarnings &warnings)
{
    int16_t values[3] = {};
    const Variant *operands[3] = {&start, &end, &step};
    const char *names[3] = {"start value", "end value", "step"};
    for (int k = 0; k < 3; ++k) {
        try {
            values[k] = operands[k]->ToInteger();
        } catch (const NumberedError &) {
            warnings.Warn(procedure, line,
                          std::string("loop ") + names[k] + " " + operands[k]->ToString()
                              + " is outside -32768 to 32767: the loop is not set up and its "
                                "body runs once");
            return;
        }
    }
    const int32_t stepBy = values[2];
    if (stepBy > 0)
        return;
    const int passes = PassesOf(values[0], values[1], stepBy);
    if (stepBy == 0)
        warnings.Warn(procedure, line, "Step 0: " + RunsText(passes));
    else
        warnings.Warn(procedure, line,
                      "negative step " + std::to_string(stepBy) + ": the loop does not count down, "
                          + RunsText(passes));
}

} // namespace

void CheckForLoops(const VBLibrary &library, ProgramWarnings &warnings)
{
    for (const VBProcedureRef &procedure : library.Procedures()) {
        const auto &ops = procedure->Opcodes();
        // A compiled FOR call follows its four pushes: variable, start, end, step.
        for (size_t i = 4; i < ops.size(); ++i) {
            const VBOpcode &op = ops[i];
            if (op.nOpcode != VBOp::Call)
                continue;
            const KeywordInfo *keyword = FindKeyword(op.sName);
            if (keyword && keyword->keyword == Keyword::For && keyword->argCount == op.nCount)
                CheckLoop(*procedure, op.nLine, ops[i - 3].vData, ops[i - 2].vData,
                          ops[i - 1].vData, warnings);
        }
    }
}

} // namespace korvel
