/*
 * Builds the report input lines that open a run without the teach window. Values come from the
 * program information file and from registry keys of the machine and the user. Every registry read
 * goes through one wrapper, so a missing or empty key gives an empty string instead of stopping
 * the header. The lines come out in a fixed order, ending with "!S".
 */
#include "results/HeadlessHeader.h"

#include "services/Contain.h"
#include "services/IniFile.h"
#include "services/RegEntry.h"

namespace korvel::results {

namespace {

// The result is empty when the key is empty, missing, or has no value under that name.
std::string Registry(const std::string &key, const std::string &name)
{
    std::string value;
    Contained("HeadlessRunStart", [&] {
        RegEntry entry;
        // An empty key is never tested or opened.
        if (key.empty() || !entry.TestKey(key))
            return;
        entry.OpenKey(key);
        value = entry.GetString(name);
    });
    return value;
}

} // namespace

std::vector<std::string> HeadlessRunStart(const std::string &infoFile,
                                          const std::string &programName,
                                          const std::string &machine, const std::string &machineKey,
                                          const std::string &userKey)
{
    const auto part = [&](const char *key) {
        return ReadIniString(infoFile, "Part", key);
    };
    // The program name stands in only when [Part] Name is empty.
    std::string name = part("Name");
    if (name.empty())
        name = programName;
    std::vector<std::string> lines = {"!I",
                                      "!V MN " + machine,
                                      "!V LN " + part("LibraryName"),
                                      "!V PI " + part("SerialNumber"),
                                      "!V PG " + name,
                                      "!V UN " + Registry(userKey, "Name")};
    // Label slots 0 to 9 are read separately. Empty slots are skipped but keep their numbering, so
    // slot 3 is still written as "!V DL 3 ..." when slots 0 to 2 are empty.
    for (int i = 0; i < 10; ++i) {
        const std::string label
            = Registry(machineKey + "\\DatabaseLabels", "DBLabel" + std::to_string(i));
        if (label.empty())
            continue;
        lines.push_back("!V DL " + std::to_string(i) + " " + label);
        // A [Report] value of the same name takes precedence over the user's registry value.
        std::string value = ReadIniString(infoFile, "Report", label);
        if (value.empty())
            value = Registry(userKey + "\\DatabaseRelations", label);
        // A label with no value still gets its DL line but no DV line.
        if (!value.empty())
            lines.push_back("!V DV " + std::to_string(i) + " " + value);
    }
    lines.push_back("!S");
    return lines;
}

} // namespace korvel::results
