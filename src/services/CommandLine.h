#pragma once

#include <optional>
#include <string>
#include <vector>

namespace korvel {

// Splits a command line into the program and its arguments, without a shell: blanks and tabs
// separate arguments; "..." and '...' group (the quotes are dropped); a backslash outside
// single quotes takes the next character as it is. Nothing else is special: no variables, no
// wildcards, no redirections, no pipes. nullopt when a quote is not closed or the line ends in
// a lone backslash.
std::optional<std::vector<std::string>> SplitCommandLine(const std::string &line);

} // namespace korvel
