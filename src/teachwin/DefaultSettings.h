#pragma once

#include <map>
#include <string>
#include <vector>

namespace korvel {

class ConfigStore;

// Imports every value of a .reg text that the store does not have yet, creating the keys it
// needs; a value that exists is left exactly as it is, so nothing the user set is replaced, and a
// key the user made with one value still receives the other defaults. Every "%NAME%" in a value
// is replaced by placeholders["NAME"] first. Returns the keys that received anything (as written
// in the file, below their hive, each once); false with the reason in error when the text is not
// valid or the store refuses.
bool ImportMissingValues(ConfigStore &store, const std::string &regText,
                         const std::map<std::string, std::string> &placeholders,
                         std::vector<std::string> &imported, std::string &error);

} // namespace korvel
