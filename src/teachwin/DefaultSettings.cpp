/*
 * Merges default settings from .reg text into a store without replacing anything already there.
 * The text is parsed into operations, and an operation is kept only if it adds a key or value the
 * store lacks. Placeholders are substituted into the kept operations, which are then applied in
 * one batch. When parsing fails, nothing is written.
 */
#include "teachwin/DefaultSettings.h"

#include "services/ConfigStore.h"
#include "services/RegFile.h"

#include <set>

namespace korvel {

namespace {

// Each placeholder is replaced in the map's name order, and the search resumes after the inserted
// value, so a value that contains its own token does not loop. A later placeholder can still
// replace a token inserted by an earlier one.
std::string Substitute(std::string text, const std::map<std::string, std::string> &placeholders)
{
    for (const auto &[name, value] : placeholders) {
        const std::string token = "%" + name + "%";
        for (size_t at = text.find(token); at != std::string::npos;
             at = text.find(token, at + value.size()))
            text.replace(at, token.size(), value);
    }
    return text;
}

} // namespace

bool ImportMissingValues(ConfigStore &store, const std::string &regText,
                         const std::map<std::string, std::string> &placeholders,
                         std::vector<std::string> &imported, std::string &error)
{
    std::vector<RegOperation> operations;
    if (!ParseRegText(regText, operations, error))
        return false;
    // Decide per value before anything is written: a value that exists now is the user's.
    std::vector<RegOperation> wanted;
    // Hive and path pairs are recorded, so a key that receives several values is listed in
    // imported only once.
    std::set<std::pair<int, std::string>> touched;
    for (RegOperation &operation : operations) {
        if (operation.kind == RegOperation::Kind::DeleteKey
            || operation.kind == RegOperation::Kind::DeleteValue)
            continue; // defaults never delete anything
        const std::optional<ConfigStore::KeyId> key
            = store.FindPath(store.HiveKey(operation.hive), operation.path);
        if (operation.kind == RegOperation::Kind::CreateKey && key)
            continue;
        if (operation.kind == RegOperation::Kind::SetValue && key
            && store.GetValue(*key, operation.name))
            continue;
        operation.data = Substitute(operation.data, placeholders);
        if (touched.insert({static_cast<int>(operation.hive), operation.path}).second)
            imported.push_back(operation.path);
        wanted.push_back(std::move(operation));
    }
    // When nothing is missing, this succeeds without touching the store.
    if (wanted.empty())
        return true;
    return ApplyRegOperations(store, wanted, error);
}

} // namespace korvel
