/*
 * Writes one trace line for each failure that Contained swallowed. Each public entry builds the
 * line's text and passes it to WriteContained, which puts the where tag in front and hands the
 * line to WriteTrace. All are noexcept, so when building a string throws a std::exception, they
 * fall back to a shorter fixed text or, last, to standard error.
 */
#include "services/Contain.h"

#include "services/Trace.h"

#include <cstdio>
#include <string>

namespace korvel {

namespace {

void WriteContained(const char *where, const char *what, const std::string *text) noexcept
{
    try {
        // A null where becomes "?". When text is given it wins over what.
        std::string line = where ? where : "?";
        line += ": ";
        line += text ? *text : std::string(what);
        WriteTrace(line);
    } catch (const std::exception &) {
        // Not even a line could be built (no memory): standard error is the last place left.
        std::fputs("Teacher: a contained error could not be written to the trace log\n", stderr);
    }
}

} // namespace

void TraceContained(const char *where, const NumberedError &error) noexcept
{
    // If the number, source or description cannot be turned into text, a fixed line still marks
    // that a failure happened.
    try {
        const std::string text = "error " + std::to_string(error.Number()) + " (" + error.Source()
            + "): " + error.Description();
        WriteContained(where, nullptr, &text);
    } catch (const std::exception &) {
        WriteContained(where, "error (no memory to describe it)", nullptr);
    }
}

void TraceContained(const char *where, const std::exception &error) noexcept
{
    WriteContained(where, error.what(), nullptr);
}

void TraceContainedUnknown(const char *where) noexcept
{
    WriteContained(where, "an unknown error", nullptr);
}

} // namespace korvel
