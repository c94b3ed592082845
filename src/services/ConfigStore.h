#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace korvel {

// The configuration store: a hierarchy of keys holding named string values, kept in one SQLite
// file that several processes may use at once. Two hives: the machine hive and the class hive.
// Key names compare case-insensitively (ASCII); subkeys enumerate in case-insensitive name
// order, values in creation order. Every write is one transaction; a failure leaves the file as
// it was. A file that cannot be opened or is not a store is never written; the store then
// answers every read as "missing" and refuses every write, with the reason in LastError().
// On a full disk the store still opens for reading (without writing anything beside it) and
// refuses writes with a reason that says the disk is full.
class ConfigStore
{
public:
    enum class Hive { Machine, Classes };
    using KeyId = int64_t;
    // Keys are at most this many levels below their hive; deeper ones are never created.
    static constexpr int kMaxKeyDepth = 512;

    // Opens or creates the store file (and its folder).
    static std::shared_ptr<ConfigStore> Open(const std::string &path);
    // The store at DefaultPath(), opened once per path and shared.
    static std::shared_ptr<ConfigStore> Default();
    // $KORVEL_REGISTRY, else $XDG_DATA_HOME/korvel/registry.sqlite3 (XDG_DATA_HOME defaults to
    // ~/.local/share).
    static std::string DefaultPath();

    ~ConfigStore();
    ConfigStore(const ConfigStore &) = delete;
    ConfigStore &operator=(const ConfigStore &) = delete;

    bool IsUsable() const { return m_db != nullptr; }
    bool IsReadOnly() const { return m_readOnly; }
    // True when the disk was full at opening: the store reads but refuses every write.
    bool IsDiskFull() const { return m_diskFull; }
    const std::string &Path() const { return m_path; }
    // The reason of the last failure ("" after a success).
    const std::string &LastError() const { return m_lastError; }

    KeyId HiveKey(Hive hive) const;
    // How long a write waits for another process's write to finish (10 s by default).
    void SetBusyTimeout(int milliseconds);

    // Keys. A path is a "\"-separated list of names below parent; empty names are skipped.
    std::optional<KeyId> FindChild(KeyId parent, const std::string &name);
    std::optional<KeyId> FindPath(KeyId parent, const std::string &path);
    // The child, created when missing; nullopt when it cannot be made (also when it would lie
    // more than kMaxKeyDepth levels below its hive: TooDeep() then tells). parentDepth is the
    // parent's depth when the caller knows it, -1 to look it up.
    std::optional<KeyId> CreateChild(KeyId parent, const std::string &name, int parentDepth = -1);
    // The key at the path, each missing component created; nullopt when one cannot be made,
    // with its index in failedAt.
    std::optional<KeyId> CreatePath(KeyId parent, const std::string &path,
                                    size_t *failedAt = nullptr);
    // The number of levels between the key and its hive (0 for a hive); -1 when missing.
    int KeyDepth(KeyId key);
    // True when the last failed create was refused for the depth limit.
    bool TooDeep() const { return m_tooDeep; }
    bool KeyExists(KeyId key);
    std::vector<std::string> Subkeys(KeyId key);
    // The direct subkeys as (id, name), in the order of Subkeys.
    std::vector<std::pair<KeyId, std::string>> Children(KeyId key);
    // Deletes the child with all its descendants and values, however deep the tree goes;
    // false when missing or refused.
    bool DeleteChild(KeyId parent, const std::string &name);
    // Deletes the key at the path below parent likewise; false for an empty path.
    bool DeletePath(KeyId parent, const std::string &path);

    // Values.
    std::optional<std::string> GetValue(KeyId key, const std::string &name);
    std::vector<std::pair<std::string, std::string>> Values(KeyId key);
    // Creates or replaces; a replaced value keeps its place in the creation order.
    bool SetValue(KeyId key, const std::string &name, const std::string &data);
    bool DeleteValue(KeyId key, const std::string &name);

    // Runs work inside one write transaction (BEGIN IMMEDIATE ... COMMIT). Calls nest: only the
    // outermost commits. When work returns false or throws, everything is rolled back.
    template<typename Work>
    bool Transaction(Work &&work)
    {
        if (!Begin())
            return false;
        bool ok = false;
        try {
            ok = work();
        } catch (...) {
            End(false);
            throw;
        }
        return End(ok) && ok;
    }

private:
    class Statement;

    explicit ConfigStore(std::string path);
    bool OpenFile();
    bool OpenReadOnlyOnFullDisk();
    void CloseDatabase();
    bool CausedByFullDisk() const;
    std::string DiskFullText() const;
    bool InitSchema();
    bool Exec(const char *sql);
    sqlite3_stmt *Prepare(const char *sql);
    bool Begin();
    bool End(bool commit);
    bool Fail(const std::string &what);
    bool FailWrite(const std::string &what);

    std::string m_path;
    sqlite3 *m_db = nullptr;
    bool m_readOnly = false;
    bool m_diskFull = false;
    bool m_tooDeep = false;
    int m_depth = 0;
    bool m_rollbackOnly = false;
    std::string m_lastError;
    std::vector<std::pair<const char *, sqlite3_stmt *>> m_statements;
};

} // namespace korvel
