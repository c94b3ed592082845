#pragma once

// The structure of a conversation: per tag, the kinds of its response lines in order and the
// names in its data lines. Values are left out: they follow the machine's state.

#include <map>
#include <string>
#include <vector>

namespace korvel::ipp::test {

// Tag text -> one signature per response line: "&", "%", "!", or "# " and the data's names.
// Unsolicited lines (E0000) are left out; runs of data lines of bare numbers (scanned points,
// as many as the machine measured) count as one.
std::map<std::string, std::vector<std::string>> Structure(const std::vector<std::string> &lines);

// The lines a server answers to the commands of a command file, each command executed before
// the next is sent.
std::vector<std::string> ServeCommandFile(const std::vector<std::string> &commands);

} // namespace korvel::ipp::test
