#pragma once

#include <string>
#include <vector>

namespace korvel::results {

// The report input lines that start a run outside the teach window (korvel run), as the report
// handler writes them: "!I", "!V MN" machine, "!V LN"/"!V PI"/"!V PG" from [Part] of the program
// information file (LibraryName, SerialNumber, Name; the program name when Name is empty),
// "!V UN" the value "Name" of the user key, the database labels of
// machineKey\DatabaseLabels (DBLabel0 .. DBLabel9) with their values from
// userKey\DatabaseRelations, replaced by a same-named key of [Report], and "!S". Keys that do
// not exist are read as empty and not created.
std::vector<std::string> HeadlessRunStart(const std::string &infoFile,
                                          const std::string &programName,
                                          const std::string &machine, const std::string &machineKey,
                                          const std::string &userKey);

} // namespace korvel::results
