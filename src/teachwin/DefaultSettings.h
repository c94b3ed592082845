#pragma once

#include <map>
#include <string>
#include <vector>

namespace korvel {

class ConfigStore;

// Imports the keys of a .reg text that the store does not have yet, each with all its values;
// a key that exists is left exactly as it is, so nothing the user set is replaced. Every
// "%NAME%" in a value is replaced by placeholders["NAME"] first. Returns the keys imported (as
// written in the file, below their hive); false with the reason in error when the text is not
// valid or the store refuses.
bool ImportMissingKeys(ConfigStore &store, const std::string &regText,
                       const std::map<std::string, std::string> &placeholders,
                       std::vector<std::string> &imported, std::string &error);

} // namespace korvel
