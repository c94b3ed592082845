/*
 * Sends the trace output to a file in its own temporary folder while the object lives, and reads
 * that file back with the time stamps removed. The constructor records the trace file in use
 * before it switches, and the destructor switches back to it.
 */
#include "support/TraceCapture.h"

#include "services/Trace.h"

#include <fstream>
#include <regex>

namespace korvel::test {

TraceCapture::TraceCapture()
    : m_path(m_dir.File("Teacher.LOG"))
    , m_previous(TraceFile())
{
    SetTraceFile(m_path);
}

TraceCapture::~TraceCapture()
{
    SetTraceFile(m_previous);
}

std::vector<std::string> TraceCapture::Lines() const
{
    // The whole line must match, so group 1 is everything before four blanks and a time that ends
    // the line: "Start    12:00:01" gives "Start".
    static const std::regex stamped("(.*)    \\d\\d:\\d\\d:\\d\\d");
    std::vector<std::string> lines;
    std::ifstream in(m_path, std::ios::binary);
    std::string line;
    std::smatch match;
    while (std::getline(in, line)) {
        // A line without its time is kept whole: the test then sees what was really written.
        if (std::regex_match(line, match, stamped))
            lines.push_back(match[1].str());
        else
            lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> TraceCapture::LinesStartingWith(const std::string &start) const
{
    std::vector<std::string> found;
    for (const std::string &line : Lines()) {
        if (line.rfind(start, 0) == 0)
            found.push_back(line);
    }
    return found;
}

} // namespace korvel::test
