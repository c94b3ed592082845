/*
 * Collects the findings of the four pre-run checks in a map keyed by place, line and text. It
 * hands them out in that order and formats each as a one-line message.
 */
#include "language/ProgramCheck.h"

#include "language/ProgramChecks.h"
#include "language/VBProcedure.h"

namespace korvel {

void ProgramWarnings::Warn(const VBProcedure &procedure, int32_t procedureLine, std::string text)
{
    ProgramWarning warning;
    warning.file = procedure.ModuleFile();
    warning.line
        = warning.file.empty() ? procedureLine : procedure.ModuleLine() + procedureLine - 1;
    warning.procedure = procedure.Name();
    warning.text = std::move(text);
    const std::string &place = warning.file.empty() ? warning.procedure : warning.file;
    // emplace keeps the first warning for a repeated key, so the same text at the same place
    // appears once.
    m_warnings.emplace(std::make_tuple(place, warning.line, warning.text), std::move(warning));
}

std::vector<ProgramWarning> ProgramWarnings::Take()
{
    std::vector<ProgramWarning> warnings;
    warnings.reserve(m_warnings.size());
    for (auto &[place, warning] : m_warnings)
        warnings.push_back(std::move(warning));
    // The moved-from entries are dropped, so a second Take returns an empty list.
    m_warnings.clear();
    return warnings;
}

std::string Plural(int32_t count, const char *word)
{
    return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}

std::vector<ProgramWarning> ProgramCheck::Check(const VBLibrary &library) const
{
    ProgramWarnings warnings;
    CheckCalls(library, warnings);
    CheckForLoops(library, warnings);
    CheckRecursion(library, warnings);
    CheckBlocks(library, warnings);
    return warnings.Take();
}

std::string FormatProgramWarning(const ProgramWarning &warning, const char *kind)
{
    return (warning.file.empty() ? warning.procedure : warning.file) + ":"
        + std::to_string(warning.line) + ": " + kind + ": " + warning.text;
}

} // namespace korvel
