#include "results/ResultsLocation.h"

#include "results/ResultsStore.h"
#include "results/SpoolingStore.h"

#include "automation/TextUtil.h"
#include "services/ConfigStore.h"
#include "services/Contain.h"
#include "services/RegEntry.h"

#include <algorithm>

namespace korvel::results {

namespace {

bool StartsWithNoCase(const std::string &text, const std::string &prefix)
{
    return text.size() >= prefix.size() && FoldCase(text.substr(0, prefix.size())) == prefix;
}

std::string RegistryValue(const std::string &key, const std::string &name)
{
    std::string value;
    Contained("ResultsLocation", [&] {
        RegEntry entry;
        if (!entry.TestKey(key))
            return;
        entry.OpenKey(key);
        value = entry.GetString(name);
    });
    return value;
}

} // namespace

std::string RedactPassword(const std::string &address)
{
    std::string shown = address;
    // URI form: scheme://user:password@host
    const size_t scheme = shown.find("://");
    if (scheme != std::string::npos) {
        const size_t authorityEnd = shown.find_first_of("/?", scheme + 3);
        const size_t at = shown.rfind(
            '@', authorityEnd == std::string::npos ? std::string::npos : authorityEnd);
        if (at != std::string::npos && at > scheme + 3) {
            const size_t colon = shown.find(':', scheme + 3);
            if (colon != std::string::npos && colon < at)
                shown.replace(colon + 1, at - colon - 1, "***");
        }
    }
    // password=... as a URI parameter or a keyword of the key=value form.
    const std::string lower = FoldCase(shown);
    std::string result;
    size_t from = 0;
    for (size_t at = lower.find("password"); at != std::string::npos;
         at = lower.find("password", at + 1)) {
        size_t eq = at + 8;
        while (eq < lower.size() && lower[eq] == ' ')
            ++eq;
        if (eq >= lower.size() || lower[eq] != '=')
            continue;
        size_t value = eq + 1;
        while (value < lower.size() && lower[value] == ' ')
            ++value;
        size_t end = value;
        if (end < shown.size() && shown[end] == '\'') {
            ++end;
            while (end < shown.size() && shown[end] != '\'')
                end += shown[end] == '\\' ? 2 : 1;
            end = std::min(end + 1, shown.size());
        } else {
            while (end < shown.size() && shown[end] != '&' && shown[end] != ' ')
                ++end;
        }
        result += shown.substr(from, value - from) + "***";
        from = end;
        at = end > 0 ? end - 1 : end;
    }
    result += shown.substr(std::min(from, shown.size()));
    return result;
}

std::string ResultsLocation::Shown() const
{
    return kind == Kind::Postgres ? RedactPassword(target) : target;
}

ResultsLocation ParseLocation(const std::string &text)
{
    const std::string trimmed(TrimBlanks(text));
    if (trimmed.empty())
        return {};
    if (StartsWithNoCase(trimmed, "postgresql://") || StartsWithNoCase(trimmed, "postgres://"))
        return {ResultsLocation::Kind::Postgres, trimmed};
    return {ResultsLocation::Kind::Sqlite, trimmed};
}

ResultsLocation ConfiguredLocation()
{
    const std::string configured = RegistryValue("Korvel\\Results", "Database");
    if (!configured.empty())
        return ParseLocation(configured);
    std::string root = RegistryValue("Korvel\\Settings", "RepositoryRoot");
    if (root.empty())
        root = RegistryValue("Common", "RepositoryRoot");
    while (root.size() > 1 && (root.back() == '/' || root.back() == '\\'))
        root.pop_back();
    if (root.empty())
        return {};
    return {ResultsLocation::Kind::Sqlite, root + "/Results/results.sqlite3"};
}

std::string DefaultSpoolPath()
{
    const std::string store = ConfigStore::DefaultPath();
    const size_t slash = store.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : store.substr(0, slash);
    return folder + "/results-spool.sqlite3";
}

std::unique_ptr<ResultsStore> OpenReader(const ResultsLocation &location)
{
    switch (location.kind) {
    case ResultsLocation::Kind::Sqlite:
        return std::make_unique<ResultsStore>(OpenSqliteDatabase(location.target));
    case ResultsLocation::Kind::Postgres:
        return std::make_unique<ResultsStore>(OpenPostgresDatabase(location.target));
    case ResultsLocation::Kind::None:
        break;
    }
    throw DbError("no results database is configured", false);
}

std::unique_ptr<ResultsSink> OpenWriter(const ResultsLocation &location,
                                        const std::string &spoolPath)
{
    switch (location.kind) {
    case ResultsLocation::Kind::Sqlite:
        return std::make_unique<ResultsStore>(OpenSqliteDatabase(location.target));
    case ResultsLocation::Kind::Postgres:
        return std::make_unique<SpoolingStore>(location.target, spoolPath);
    case ResultsLocation::Kind::None:
        break;
    }
    return nullptr;
}

} // namespace korvel::results
