#pragma once

#include <cstddef>
#include <string>

namespace korvel {

// Appends "text    hh:nn:ss" as one line to the trace log Teacher.LOG in the user's state
// folder ($XDG_STATE_HOME/korvel, else ~/.local/state/korvel, else the runtime folder). The log
// is opened without following a link at its path and is kept bounded: past kTraceLimitBytes it
// becomes Teacher.LOG.1 (replacing the older one) and a new log begins. A diagnostic aid;
// failures are ignored.
void WriteTrace(const std::string &text);
// The trace file's path.
std::string TraceFile();
// Uses `path` as the trace file from now on ("" goes back to the default place); tests give
// each run its own.
void SetTraceFile(const std::string &path);

constexpr size_t kTraceLimitBytes = size_t(1) << 20;

} // namespace korvel
