#pragma once

#include <string>

namespace korvel {

// Appends "text    hh:nn:ss" as one line to Teacher.LOG in the temporary folder (chosen at the
// first call). A diagnostic aid; failures are ignored.
void WriteTrace(const std::string &text);
// The trace file's path (fixed at the first call of either function).
std::string TraceFile();

} // namespace korvel
