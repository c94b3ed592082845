/*
 * Checks that SplitCommandLine splits a line into arguments at blanks and tabs, honouring double
 * quotes, single quotes and backslash escapes. Shell operators and globs get no meaning. An
 * unclosed quote or a trailing backslash gives no result at all rather than a partial one.
 */
#include "services/CommandLine.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace korvel {
namespace {

TEST(CommandLineTest, SplitsWithoutAShell)
{
    using Args = std::vector<std::string>;
    struct Row
    {
        const char *line;
        std::optional<Args> arguments;
    };
    // Quoted pieces next to each other join into one word, so 'it''s' gives "its", and an empty
    // quoted pair still yields an empty argument.
    const Row rows[] = {
        {"gedit", Args {"gedit"}},
        {"  /usr/bin/gedit   /parts/a.txt  ", Args {"/usr/bin/gedit", "/parts/a.txt"}},
        {"\"/opt/My Tools/run\" --part \"Flange 12\"",
         Args {"/opt/My Tools/run", "--part", "Flange 12"}},
        {"echo 'it''s'", Args {"echo", "its"}},
        {"echo \"a \\\"quoted\\\" word\"", Args {"echo", "a \"quoted\" word"}},
        {"ls ; rm -rf / | cat && $(id) > out *",
         Args {"ls", ";", "rm", "-rf", "/", "|", "cat", "&&", "$(id)", ">", "out", "*"}},
        {"printf ''", Args {"printf", ""}},
        {"a\\ b c", Args {"a b", "c"}},
        {"tab\tseparated", Args {"tab", "separated"}},
        {"", Args {}},
        {"\"unclosed", std::nullopt},
        {"'unclosed", std::nullopt},
        {"ends\\", std::nullopt},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.line);
        EXPECT_EQ(SplitCommandLine(row.line), row.arguments);
    }
}

} // namespace
} // namespace korvel
