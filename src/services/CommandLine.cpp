/*
 * Tokenizes in one pass with a quote state: inside single quotes every character is literal until
 * the closing quote, while a backslash escapes the next character both outside quotes and inside
 * double quotes.
 */
#include "services/CommandLine.h"

namespace korvel {

std::optional<std::vector<std::string>> SplitCommandLine(const std::string &line)
{
    std::vector<std::string> arguments;
    std::string current;
    bool inArgument = false;
    char quote = 0;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quote == '\'') {
            if (c == '\'')
                quote = 0;
            else
                current += c;
            continue;
        }
        if (c == '\\') {
            if (i + 1 >= line.size())
                return std::nullopt;
            current += line[++i];
            inArgument = true;
            continue;
        }
        if (quote == '"') {
            if (c == '"')
                quote = 0;
            else
                current += c;
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
            // Opening a quote already starts an argument, so a '' b yields three arguments with an
            // empty middle one.
            inArgument = true;
        } else if (c == ' ' || c == '\t') {
            // Runs of blanks yield no empty arguments, since only a started argument is pushed.
            if (inArgument)
                arguments.push_back(std::move(current));
            current.clear();
            inArgument = false;
        } else {
            current += c;
            inArgument = true;
        }
    }
    if (quote != 0)
        return std::nullopt;
    if (inArgument)
        arguments.push_back(std::move(current));
    return arguments;
}

} // namespace korvel
