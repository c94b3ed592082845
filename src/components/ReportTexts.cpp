/*
 * Finds the report engine's texts by id, first in the text table handed over and then in the
 * current language, and fills numbered placeholders.
 */
#include "components/ReportTexts.h"

#include "services/StringRes.h"

namespace korvel {

std::string ReportTexts::ResText(int32_t id) const
{
    std::string text;
    // With no handle, or when the table lacks the id, the text comes from GetResString.
    if (m_library && LookupResLibrary(m_library, id, text))
        return text;
    return GetResString(id);
}

std::string ReportTexts::ResTextFormat(int32_t id, const std::vector<std::string> &arguments) const
{
    std::string text = ResText(id);
    // Only %0% to %9% are filled. Each search resumes after the inserted argument, so an argument
    // that contains its own placeholder is not replaced again.
    for (size_t i = 0; i < arguments.size() && i < 10; ++i) {
        const std::string placeholder = "%" + std::to_string(i) + "%";
        for (size_t at = text.find(placeholder); at != std::string::npos;
             at = text.find(placeholder, at + arguments[i].size()))
            text.replace(at, placeholder.size(), arguments[i]);
    }
    return text;
}

} // namespace korvel
