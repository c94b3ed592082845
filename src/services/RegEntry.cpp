/*
 * Wraps one open key of a ConfigStore, addressed as root\path below a chosen hive. OpenKey and
 * CreateKey set the open key, and the accessors, Query, DeleteKey, Copy and QueryValues act on it;
 * while no key is open they return "", false or 0, or do nothing. Failures to open, create or
 * write raise NumberedError with a source tag, and CreateKey and Copy make their changes inside
 * store transactions. GetServer, RemoveProgID and RegisterComponentServer work on the classes hive
 * to read, remove and write component registrations, with class ids hashed from the ProgID.
 */
#include "services/RegEntry.h"
#include "automation/TextUtil.h"

#include "automation/NumberedError.h"
#include "services/StringRes.h"

#include <cstdio>

namespace korvel {

namespace {

// Drops at most one trailing NUL, so "ab\0\0" becomes "ab\0"; StripAllNulls below removes them
// all.
std::string StripOneNull(std::string text)
{
    if (!text.empty() && text.back() == '\0')
        text.pop_back();
    return text;
}

// The text of the unnamed value of parent\path; "" when the key or value is missing.
std::string DefaultValue(ConfigStore &store, ConfigStore::KeyId parent, const std::string &path)
{
    auto key = store.FindPath(parent, path);
    return key ? StripOneNull(store.GetValue(*key, "").value_or("")) : std::string();
}

std::string StripAllNulls(std::string text)
{
    while (!text.empty() && text.back() == '\0')
        text.pop_back();
    return text;
}

// A class id derived from the ProgID, so that registering again gives the same id.
std::string ClassIdFor(const std::string &progId)
{
    // Hashes each byte of the ProgID after FoldAscii, so the same ProgID always yields the same
    // id.
    auto fnv = [&](uint64_t hash) {
        for (char c : progId) {
            hash ^= static_cast<unsigned char>(FoldAscii(c));
            hash *= 1099511628211ull;
        }
        return hash;
    };
    const uint64_t a = fnv(14695981039346656037ull);
    // A second pass, seeded from the first hash, supplies the other 64 bits. a fills the 8-4-4
    // groups and b fills the 4-12 groups, giving the 38-character braced form, which fits
    // text[40].
    const uint64_t b = fnv(a ^ 0x9E3779B97F4A7C15ull);
    char text[40];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%04X-%012llX}",
                  static_cast<unsigned>(a >> 32), static_cast<unsigned>((a >> 16) & 0xFFFF),
                  static_cast<unsigned>(a & 0xFFFF), static_cast<unsigned>(b >> 48),
                  static_cast<unsigned long long>(b & 0xFFFFFFFFFFFFull));
    return text;
}

} // namespace

// The hive (Machine) and root (kRoot) come from the member initialisers.
RegEntry::RegEntry()
    : RegEntry(ConfigStore::Default())
{
}

RegEntry::RegEntry(std::shared_ptr<ConfigStore> store)
    : m_store(std::move(store))
{
}

RegEntry::RegEntry(std::shared_ptr<ConfigStore> store, ConfigStore::Hive hive, std::string rootPath)
    : m_store(std::move(store))
    , m_hive(hive)
    , m_root(std::move(rootPath))
{
}

RegEntry::~RegEntry() = default;

// Only forgets the key id and path; the store holds nothing open to release.
void RegEntry::Close()
{
    m_key = 0;
    m_openPath.clear();
}

// Example: root "R" with "A\B" gives "R\A\B"; an empty root returns the path unchanged, and an
// empty path gives the root itself.
std::string RegEntry::FullPath(const std::string &path) const
{
    if (m_root.empty())
        return path;
    if (path.empty())
        return m_root;
    return m_root + "\\" + path;
}

void RegEntry::OpenKey(const std::string &path)
{
    // Closing first means a failed open leaves no key open, rather than the previous one.
    Close();
    const std::string full = FullPath(path);
    auto key = m_store->FindPath(m_store->HiveKey(m_hive), full);
    if (!key)
        throw NumberedError(kKeyOpenError, "RegEntry.OpenInternal", "Unable to open key: " + full);
    m_key = *key;
    m_openPath = full;
}

// CreatePath reports in failed the index of the first component it could not make. Components come
// from SplitNonEmpty, so doubled separators don't count. Example: "A\B\C" failing at 1 reads
// "Unable to create key: B", and failing at 2 (the last) reads "Unable to open key: C". An
// out-of-range index names the whole path.
ConfigStore::KeyId RegEntry::CreateInternal(ConfigStore::KeyId parent, const std::string &path,
                                            const char *source)
{
    size_t failed = 0;
    if (auto key = m_store->CreatePath(parent, path, &failed))
        return *key;
    const auto names = SplitNonEmpty(path, '\\');
    const std::string name = failed < names.size() ? names[failed] : path;
    if (m_store->TooDeep())
        throw NumberedError(kGeneralError, source,
                            "Unable to create key: " + name + " (" + m_store->LastError() + ")");
    const bool last = failed + 1 == names.size();
    throw NumberedError(kGeneralError, source,
                        (last ? "Unable to open key: " : "Unable to create key: ") + name);
}

void RegEntry::CreateKey(const std::string &path)
{
    Close();
    const std::string full = FullPath(path);
    const auto hive = m_store->HiveKey(m_hive);
    ConfigStore::KeyId key = 0;
    // All levels in one write; a store that refuses writes (read-only, locked) still opens the
    // levels that exist, and the walk names the first one it cannot make.
    if (!m_store->Transaction([&] {
            key = CreateInternal(hive, full, "RegEntry.CreateInternal");
            return true;
        }))
        key = CreateInternal(hive, full, "RegEntry.CreateInternal");
    // Reached only when CreateInternal returned; a throw leaves no key open because Close already
    // ran.
    m_key = key;
    m_openPath = full;
}

bool RegEntry::TestKey(const std::string &path)
{
    // Does not call Close, so the open key stays as it was.
    return m_store->FindPath(m_store->HiveKey(m_hive), FullPath(path)).has_value();
}

std::string RegEntry::GetString(const std::string &name)
{
    if (!m_key)
        return {};
    return StripOneNull(m_store->GetValue(m_key, name).value_or(std::string()));
}

bool RegEntry::GetBoolean(const std::string &name)
{
    if (!m_key)
        return false;
    const std::string text = GetString(name);
    // Only these exact texts count as false: "No" and "false" give false, but "1", "yes" and " 0"
    // give true.
    return !(text.empty() || text == "0" || EqualsNoCase(text, "NO")
             || EqualsNoCase(text, "FALSE"));
}

void RegEntry::SetString(const std::string &name, const std::string &text)
{
    if (!m_key)
        return;
    // Deleting makes a later GetString return "", the same as a value that was never set.
    if (text.empty()) {
        DeleteValue(name);
        return;
    }
    if (!m_store->SetValue(m_key, name, text)) {
        // A full disk is worth telling: the operator can do something about it.
        std::string description = "Unable to set: " + name;
        // Disk-full is recognised by the store's flag or by " is full" in its error text; other
        // refusals name only the value.
        if (m_store->IsDiskFull() || m_store->LastError().find(" is full") != std::string::npos)
            description += " (" + m_store->LastError() + ")";
        throw NumberedError(kValueSetError, "RegEntry.SetValue", description);
    }
}

void RegEntry::SetBoolean(const std::string &name, bool flag)
{
    // GetBoolean reads the stored "false" back as false and "true" as true.
    SetString(name, flag ? "true" : "false");
}

void RegEntry::DeleteValue(const std::string &name)
{
    if (m_key)
        m_store->DeleteValue(m_key, name);
}

int16_t RegEntry::Query(std::vector<std::string> &subkeys)
{
    // Checks that the open key still exists in the store, not only that an id is held.
    if (!m_key || !m_store->KeyExists(m_key))
        return 0;
    for (auto &name : m_store->Subkeys(m_key))
        subkeys.push_back(std::move(name));
    // The collection is not cleared, so the count includes earlier entries; it is capped at 32767
    // to fit int16_t.
    return static_cast<int16_t>(std::min<size_t>(subkeys.size(), 32767));
}

std::string RegEntry::GetServer(const std::string &progId)
{
    ConfigStore &store = *m_store;
    const auto classes = store.HiveKey(ConfigStore::Hive::Classes);
    auto progKey = store.FindChild(classes, progId);
    if (!progKey)
        return {};
    // Follows ProgID\Clsid to CLSID\{id}, preferring LocalServer32 over InprocServer32; any
    // missing link gives "".
    const std::string clsid = DefaultValue(store, *progKey, "Clsid");
    if (clsid.empty())
        return {};
    auto classKey = store.FindPath(classes, "CLSID\\" + clsid);
    if (!classKey)
        return {};
    std::string server = DefaultValue(store, *classKey, "LocalServer32");
    if (server.empty())
        server = DefaultValue(store, *classKey, "InprocServer32");
    return server;
}

void RegEntry::DeleteInternal(ConfigStore::KeyId parent, const std::string &name)
{
    // Checks that the subkey exists first, so a missing subkey raises kKeyOpenError instead of
    // being ignored.
    if (!m_store->FindChild(parent, name))
        throw NumberedError(kKeyOpenError, "RegEntry.DeleteInternal",
                            "Unable to open key: " + name);
    m_store->DeleteChild(parent, name);
}

void RegEntry::DeleteKey(const std::string &subkey)
{
    if (!m_key)
        return;
    DeleteInternal(m_key, subkey);
}

void RegEntry::CopyInternal(ConfigStore::KeyId source, ConfigStore::KeyId target,
                            ConfigStore::KeyId copyRoot)
{
    // Key by key from a list of pending (source, target, target depth), so that a tree of any
    // depth is copied without the call stack growing with it.
    struct Pending
    {
        ConfigStore::KeyId source;
        ConfigStore::KeyId target;
        int targetDepth;
    };
    std::vector<Pending> pending {{source, target, m_store->KeyDepth(target)}};
    while (!pending.empty()) {
        // Popping from the back gives depth-first order; each key's values are written before its
        // children are created.
        const Pending step = pending.back();
        pending.pop_back();
        for (const auto &[name, data] : m_store->Values(step.source))
            if (!m_store->SetValue(step.target, name, data))
                throw NumberedError(kValueSetError, "RegEntry.SetValue", "Unable to set: " + name);
        for (const auto &[child, name] : m_store->Children(step.source)) {
            // Copying a key into its own subtree must not copy the copy again.
            if (child == copyRoot)
                continue;
            auto copy = m_store->CreateChild(step.target, name, step.targetDepth);
            if (!copy) {
                std::string description = "Unable to create key: " + name;
                if (m_store->TooDeep())
                    description += " (" + m_store->LastError() + ")";
                throw NumberedError(kGeneralError, "RegEntry.CopyInternal", description);
            }
            // A child's target depth is one more than its parent's, and that depth goes to
            // CreateChild when its own children are made.
            pending.push_back({child, *copy, step.targetDepth + 1});
        }
    }
}

void RegEntry::Copy(const std::string &newPath)
{
    if (!m_key)
        return;
    const std::string full = FullPath(newPath);
    const bool copied = m_store->Transaction([&] {
        const auto target
            = CreateInternal(m_store->HiveKey(m_hive), full, "RegEntry.CreateInternal");
        // The new path can resolve to the open key itself, and then there is nothing to copy.
        if (target != m_key)
            CopyInternal(m_key, target, target);
        return true;
    });
    if (!copied)
        throw NumberedError(kGeneralError, "RegEntry.Copy",
                            "Unable to copy key to " + full + ": " + m_store->LastError());
}

int32_t RegEntry::QueryValues(std::vector<std::pair<std::string, std::string>> &rows)
{
    if (!m_key || !m_store->KeyExists(m_key))
        return 0;
    // Unlike Query, the rows are cleared first, and all trailing NULs are stripped from each
    // value.
    rows.clear();
    for (auto &[name, data] : m_store->Values(m_key))
        rows.emplace_back(name, StripAllNulls(data));
    return static_cast<int32_t>(rows.size());
}

void RegEntry::RemoveProgID(const std::string &progId)
{
    ConfigStore &store = *m_store;
    const auto classes = store.HiveKey(ConfigStore::Hive::Classes);
    auto clsidKey = store.FindPath(classes, progId + "\\Clsid");
    if (!clsidKey)
        return;
    // The class id is read before the ProgID key is deleted, since it lives under that key; each
    // later step runs only if the previous deletion succeeded.
    const std::string clsid = DefaultValue(store, *clsidKey, "");
    if (!store.DeleteChild(classes, progId) || clsid.empty())
        return;
    // TypeLib is read before CLSID\{id} is deleted, because it lives below that key.
    const std::string typeLib = DefaultValue(store, classes, "CLSID\\" + clsid + "\\TypeLib");
    if (!store.DeletePath(classes, "CLSID\\" + clsid) || typeLib.empty())
        return;
    store.DeletePath(classes, "TypeLib\\" + typeLib);
}

std::string RegEntry::GetStringInternational(const std::string &name, int32_t language)
{
    // Tries the name with the code of LanguageCode(language) appended, then the plain name when
    // that value is missing or empty.
    std::string text = GetString(name + LanguageCode(language));
    if (text.empty())
        text = GetString(name);
    return text;
}

void RegisterComponentServer(const std::string &progId, const std::string &serverFile,
                             bool localServer)
{
    // The same ProgID always gives the same class id, so registering again rewrites the same keys.
    const std::string clsid = ClassIdFor(progId);
    // An empty root makes the paths relative to the classes hive itself.
    RegEntry classes(ConfigStore::Default(), ConfigStore::Hive::Classes, "");
    classes.CreateKey(progId + "\\Clsid");
    classes.SetString("", clsid);
    classes.CreateKey("CLSID\\" + clsid + (localServer ? "\\LocalServer32" : "\\InprocServer32"));
    // "" names the unnamed value; an empty serverFile deletes it instead of storing it.
    classes.SetString("", serverFile);
}

} // namespace korvel
