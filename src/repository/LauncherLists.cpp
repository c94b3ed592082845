/*
 * Gives the launcher's two lists, utilities from "Common\Tools" and applications from
 * "Korvel\Applications", as plain data. The readers take a ConfigReader, so they can run on any
 * key/value source, and StoreReader and ReadApplicationsFromStore bind them to the store.
 */
#include "repository/LauncherLists.h"

#include "automation/TextUtil.h"
#include "services/RegEntry.h"
#include "services/StringRes.h"

namespace korvel {

namespace {

constexpr const char *kToolsKey = "Common\\Tools";
constexpr const char *kApplicationsKey = "Korvel\\Applications";
// The captions of the four built-in entries that the tools menu of the teach window already
// offers.
constexpr std::string_view kBuiltInCaptions = "@11481@11482@11483@40117";

} // namespace

ConfigReader StoreReader()
{
    // Each call opens its own RegEntry. The key is tested first so that a missing key answers ""
    // instead of being opened.
    return [](const std::string &key, const std::string &value) {
        RegEntry entry;
        if (!entry.TestKey(key))
            return std::string();
        entry.OpenKey(key);
        return entry.GetString(value);
    };
}

std::vector<std::string> SplitSubMenus(const std::string &text)
{
    const std::string_view trimmed = TrimSpaces(text);
    std::vector<std::string> names;
    size_t start = 0;
    while (start < trimmed.size()) {
        // Example: "a||b|" gives "a", "" and "b". After "b" the start lands on the end, so the
        // loop ends without a trailing empty piece. Empty or blank text gives no names.
        const size_t bar = trimmed.find('|', start);
        if (bar == std::string_view::npos) {
            names.emplace_back(trimmed.substr(start));
            break;
        }
        names.emplace_back(trimmed.substr(start, bar - start));
        start = bar + 1;
    }
    return names;
}

std::vector<UtilityEntry> ReadUtilityEntries(const ConfigReader &read)
{
    std::vector<UtilityEntry> entries;
    for (const std::string &name : SplitSubMenus(read(kToolsKey, "SubMenus"))) {
        const std::string key = std::string(kToolsKey) + "\\" + name;
        const std::string caption = read(key, "Caption");
        // The built-in test is a substring search of the joined caption string, so a caption is
        // skipped whenever it appears anywhere inside it.
        if (caption.empty() || caption == "-"
            || kBuiltInCaptions.find(caption) != std::string::npos)
            continue;
        entries.push_back({GetDisplayText(caption), read(key, "ProgID")});
    }
    return entries;
}

std::string UtilityResult(const UtilityEntry &entry)
{
    // A part program ("@file@") is answered unchanged. Otherwise, for example, progId "A.B" with
    // list text "Tool" gives "A.B[Tool", with no closing bracket.
    if (!entry.progId.empty() && entry.progId.front() == '@')
        return entry.progId;
    return entry.progId + "[" + entry.listText;
}

ApplicationList ListApplications(const std::vector<std::string> &subkeys, const ConfigReader &read)
{
    ApplicationList list;
    for (const std::string &subkey : subkeys) {
        const std::string name = read(std::string(kApplicationsKey) + "\\" + subkey, "AppName");
        if (name.empty())
            continue;
        // The search is linear over the entries so far. On a repeat, the entries before it are
        // kept and the rest of the subkeys are not read.
        if (FindApplication(list, name)) {
            list.duplicateName = name;
            break;
        }
        list.entries.push_back({name, subkey});
    }
    return list;
}

ApplicationList ReadApplicationsFromStore()
{
    RegEntry entry;
    // Creating the key first gives Query an existing key to enumerate, even on a machine without
    // applications.
    entry.CreateKey(kApplicationsKey);
    std::vector<std::string> subkeys;
    entry.Query(subkeys);
    return ListApplications(subkeys, StoreReader());
}

std::optional<ApplicationEntry> FindApplication(const ApplicationList &list,
                                                const std::string &name)
{
    for (const ApplicationEntry &entry : list.entries) {
        if (entry.name == name)
            return entry;
    }
    return std::nullopt;
}

} // namespace korvel
