#pragma once

#include "support/TempDir.h"

#include <string>
#include <vector>

namespace korvel::test {

// The trace log of one test: while the object lives, WriteTrace goes to a file of its own in a
// fresh temporary folder (no other test, process or run shares it); the trace file that was in
// use before comes back when it goes.
class TraceCapture
{
public:
    TraceCapture();
    ~TraceCapture();
    TraceCapture(const TraceCapture &) = delete;
    TraceCapture &operator=(const TraceCapture &) = delete;

    const std::string &Path() const { return m_path; }
    // The lines written so far, each without the time the log adds at its end.
    std::vector<std::string> Lines() const;
    // The lines that begin with `start`.
    std::vector<std::string> LinesStartingWith(const std::string &start) const;

private:
    TempDir m_dir;
    std::string m_path;
    std::string m_previous;
};

} // namespace korvel::test
