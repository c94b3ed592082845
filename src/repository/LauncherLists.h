#pragma once

#include "services/CommandLine.h" // SplitCommandLine, used with these lists

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace korvel {

// Reads one value of a configuration key ("" when the key or the value is missing).
using ConfigReader = std::function<std::string(const std::string &key, const std::string &value)>;
// The configuration store's reader (RegEntry below the machine root).
ConfigReader StoreReader();

// ---- Utilities ("Common\Tools")

// The names of "SubMenus": the text trimmed and split at every "|"; an empty piece between two
// separators is an entry, a trailing empty piece is not.
std::vector<std::string> SplitSubMenus(const std::string &text);

struct UtilityEntry
{
    std::string listText; // what the list shows
    std::string progId; // the component, or "@" + information file + "@"
};

// The utility list: every entry of "SubMenus" in order whose caption is not empty, not "-" and
// not one of the built-in captions; the caption shown as GetDisplayText shows it.
std::vector<UtilityEntry> ReadUtilityEntries(const ConfigReader &read);

// What choosing an entry answers: the ProgID + "[" + list text; a part program ("@...") alone.
std::string UtilityResult(const UtilityEntry &entry);

// ---- Applications ("Korvel\Applications")

struct ApplicationEntry
{
    std::string name; // AppName
    std::string key; // the subkey below "Korvel\Applications"
};

struct ApplicationList
{
    std::vector<ApplicationEntry> entries;
    std::string duplicateName; // not empty: listing stopped at a second entry of this name
};

// The subkeys in store order and their AppName; subkeys without a name are passed over.
ApplicationList ListApplications(const std::vector<std::string> &subkeys, const ConfigReader &read);
// Creates "Korvel\Applications" if it is missing, then lists it.
ApplicationList ReadApplicationsFromStore();

// The entry shown with that text, or nullopt.
std::optional<ApplicationEntry> FindApplication(const ApplicationList &list,
                                                const std::string &name);

} // namespace korvel
