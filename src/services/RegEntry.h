#pragma once

#include "services/ConfigStore.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace korvel {

// One open key of the configuration store, below the machine root "SOFTWARE\Wendlemark".
// Key paths are relative to that root and use "\" as separator. Reads never raise; OpenKey,
// CreateKey, Copy and the setters raise NumberedError 5000, 5001 or 5002.
class RegEntry
{
public:
    static constexpr const char *kRoot = "SOFTWARE\\Wendlemark";

    RegEntry();
    // A RegEntry on a given store (tests, tools); the default store otherwise.
    explicit RegEntry(std::shared_ptr<ConfigStore> store);
    // A RegEntry with another root: rootPath below the hive ("" = the hive itself).
    RegEntry(std::shared_ptr<ConfigStore> store, ConfigStore::Hive hive, std::string rootPath);
    ~RegEntry();
    RegEntry(const RegEntry &) = delete;
    RegEntry &operator=(const RegEntry &) = delete;

    // Opens root\path; a missing key raises 5001 and leaves no key open.
    void OpenKey(const std::string &path);
    // Opens root\path, creating each missing component; raises 5000 when one cannot be made.
    void CreateKey(const std::string &path);
    // True when root\path exists; the current key is not touched; never raises.
    bool TestKey(const std::string &path);
    bool IsOpen() const { return m_key != 0; }
    // Path of the open key below its hive, root included ("" when none is open).
    const std::string &OpenPath() const { return m_openPath; }
    // root\path below the hive, as OpenKey and CreateKey address it.
    std::string FullPath(const std::string &path) const;
    ConfigStore &Store() const { return *m_store; }

    // The value's text; "" without an open key or when the value is missing.
    std::string GetString(const std::string &name);
    // False for "", "0", "NO", "FALSE" (any case) and without an open key; true otherwise.
    bool GetBoolean(const std::string &name);
    // Stores the text; an empty text deletes the value. Raises 5002 when refused.
    void SetString(const std::string &name, const std::string &text);
    void SetBoolean(const std::string &name, bool flag);
    void DeleteValue(const std::string &name);

    // Appends the names of the direct subkeys; returns the collection's count afterwards.
    int16_t Query(std::vector<std::string> &subkeys);
    // The server file registered for a ProgID in the class root, or "".
    std::string GetServer(const std::string &progId);
    // Deletes the named subkey of the current key with all its descendants.
    void DeleteKey(const std::string &subkey);
    // Copies every value and subkey of the current key to root\newPath.
    void Copy(const std::string &newPath);
    // One (name, data) row per value of the current key; returns the number of rows.
    int32_t QueryValues(std::vector<std::pair<std::string, std::string>> &rows);
    // Removes a component's registration from the class root.
    void RemoveProgID(const std::string &progId);
    // The value name + the language's three-letter code, or the plain value when that is empty.
    std::string GetStringInternational(const std::string &name, int32_t language);

private:
    void Close();
    ConfigStore::KeyId CreateInternal(ConfigStore::KeyId parent, const std::string &path,
                                      const char *source);
    void DeleteInternal(ConfigStore::KeyId parent, const std::string &name);
    void CopyInternal(ConfigStore::KeyId source, ConfigStore::KeyId target,
                      ConfigStore::KeyId copyRoot);

    std::shared_ptr<ConfigStore> m_store;
    ConfigStore::Hive m_hive = ConfigStore::Hive::Machine;
    std::string m_root = kRoot;
    ConfigStore::KeyId m_key = 0; // the open key, 0 = none
    std::string m_openPath;
};

// Registers a component's server file in the class root, as an installer would:
// ProgID\Clsid = class id, CLSID\{class id}\InprocServer32 (or LocalServer32) = server file.
void RegisterComponentServer(const std::string &progId, const std::string &serverFile,
                             bool localServer = false);

} // namespace korvel
