/*
 * Keeps a tree of keys holding named text values in one SQLite file, with two root keys that the
 * schema seeds. Open creates the folder, opens the file read-write or else read-only, and creates
 * the tables on first use. When the open fails because the disk is full, Open reopens the file
 * read-only with a WAL index held in memory. Every write goes through Transaction, whose Begin and
 * End keep a nesting depth so only the outermost level commits or rolls back. Prepared statements
 * are cached in m_statements and wrapped by Statement, and every failure leaves its reason in
 * m_lastError.
 */
#include "services/ConfigStore.h"
#include "automation/TextUtil.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace korvel {

namespace {

// Row ids of the two hive keys; kSchema inserts its root rows with these same ids, so HiveKey's
// answer holds in any file the schema created.
constexpr ConfigStore::KeyId kMachineHive = 1;
constexpr ConfigStore::KeyId kClassesHive = 2;
// Passed to sqlite3_busy_timeout: how long a statement waits for another connection's lock before
// it fails with SQLITE_BUSY.
constexpr int kBusyTimeoutMs = 10000;

// InitSchema runs this in one transaction when neither table exists. NOCASE on the names makes
// both the UNIQUE constraints and the lookups case-insensitive. The cascades act only because
// InitSchema turns foreign_keys on. INSERT OR IGNORE keeps a rerun from failing on the hives. The
// ids in vals only grow, and Values uses that order as creation order.
const char *const kSchema = R"sql(
CREATE TABLE IF NOT EXISTS keys (
    id     INTEGER PRIMARY KEY,
    parent INTEGER REFERENCES keys(id) ON DELETE CASCADE,
    name   TEXT NOT NULL COLLATE NOCASE,
    UNIQUE (parent, name)
);
CREATE TABLE IF NOT EXISTS vals (
    id   INTEGER PRIMARY KEY AUTOINCREMENT,
    key  INTEGER NOT NULL REFERENCES keys(id) ON DELETE CASCADE,
    name TEXT NOT NULL COLLATE NOCASE,
    data TEXT NOT NULL,
    UNIQUE (key, name)
);
INSERT OR IGNORE INTO keys (id, parent, name) VALUES (1, NULL, 'HKEY_LOCAL_MACHINE');
INSERT OR IGNORE INTO keys (id, parent, name) VALUES (2, NULL, 'HKEY_CLASSES_ROOT');
PRAGMA user_version = 1;
)sql";

// Creates the folders of a path, like mkdir -p of its parent.
bool MakeParentFolders(const std::string &path)
{
    // The search starts at index 1 so a leading slash yields no empty folder, and the last
    // component, the file name, is never made: "/a/b/f.db" makes "/a", then "/a/b".
    for (size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        const std::string folder = path.substr(0, slash);
        if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

// True when the file system holding the path has no room left for an ordinary user.
bool FileSystemFull(const std::string &path)
{
    // A failed statvfs, for instance on a missing folder, counts as not full.
    struct statvfs info = {};
    if (::statvfs(path.c_str(), &info) != 0)
        return false;
    // f_bavail counts only blocks free to unprivileged users, so a disk left with just root's
    // reserve reports full.
    return info.f_bavail == 0;
}

// The folder to give statvfs: "db" gives ".", "/db" gives "/", "/a/b.db" gives "/a".
std::string FolderOfPath(const std::string &path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// The path as an SQLite file URI: every character but the unreserved ones percent-encoded.
std::string FileUri(const std::string &path)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    for (unsigned char c : path) {
        // Letters, digits and / . _ - ~ pass through; every other byte becomes %XX, so "/a b?.db"
        // becomes "file:/a%20b%3F.db" and a '?' in the path cannot start the URI's query.
        if (std::isalnum(c) || c == '/' || c == '.' || c == '_' || c == '-' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            // High nibble, then low nibble; a multi-byte UTF-8 character is encoded byte by byte.
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri;
}

} // namespace

// A cached prepared statement, reset and cleared of its bindings when it goes out of scope.
class ConfigStore::Statement
{
public:
    // Prepare hands back a cached statement, or null when there is no database or preparing fails,
    // so callers test operator bool first. The wrapper never finalizes; CloseDatabase does that.
    Statement(ConfigStore &store, const char *sql)
        : m_stmt(store.Prepare(sql))
    {
    }
    // Resetting on scope exit keeps a cached statement from holding its read open into the next
    // use, and clearing the bindings keeps the next user from inheriting old parameters.
    ~Statement()
    {
        if (m_stmt) {
            sqlite3_reset(m_stmt);
            sqlite3_clear_bindings(m_stmt);
        }
    }
    explicit operator bool() const { return m_stmt != nullptr; }
    Statement &Bind(int index, int64_t value)
    {
        sqlite3_bind_int64(m_stmt, index, value);
        return *this;
    }
    Statement &Bind(int index, const std::string &text)
    {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so a temporary string can be bound.
        sqlite3_bind_text(m_stmt, index, text.data(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT);
        return *this;
    }
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int Step() { return sqlite3_step(m_stmt); }
    // Ready to run again (the bindings stay until rebound).
    void Reset() { sqlite3_reset(m_stmt); }
    int64_t Int(int column) { return sqlite3_column_int64(m_stmt, column); }
    std::string Text(int column)
    {
        // sqlite3_column_text comes before sqlite3_column_bytes, so the length is that of the text
        // form. A NULL column gives "", and the length keeps embedded NULs.
        const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
        return data ? std::string(data, sqlite3_column_bytes(m_stmt, column)) : std::string();
    }

private:
    sqlite3_stmt *m_stmt;
};

std::string ConfigStore::DefaultPath()
{
    // An empty variable counts as unset. With only HOME=/home/u set, the result is
    // "/home/u/.local/share/korvel/registry.sqlite3".
    if (const char *path = std::getenv("KORVEL_REGISTRY"); path && *path)
        return path;
    std::string data;
    if (const char *xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        data = xdg;
    else if (const char *home = std::getenv("HOME"); home && *home)
        data = std::string(home) + "/.local/share";
    else
        data = "/tmp";
    return data + "/korvel/registry.sqlite3";
}

std::shared_ptr<ConfigStore> ConfigStore::Default()
{
    // One store at a time: when the path changes (tests, tools), the old one goes with its
    // last user.
    // last user. A store opened read-only on a full disk is opened afresh once there is room.
    static std::shared_ptr<ConfigStore> store;
    const std::string path = DefaultPath();
    // The store is reopened when there is none yet, when the environment now names another path,
    // when the last open failed, or when it was opened for a full disk and its folder now has
    // room.
    if (!store || store->Path() != path || !store->IsUsable()
        || (store->IsDiskFull() && !FileSystemFull(FolderOfPath(path))))
        store = Open(path);
    return store;
}

std::shared_ptr<ConfigStore> ConfigStore::Open(const std::string &path)
{
    // Built with new because the constructor is private. The store comes back even when opening
    // fails, and IsUsable tells.
    std::shared_ptr<ConfigStore> store(new ConfigStore(path));
    if (!store->OpenFile() || !store->InitSchema()) {
        // This is decided before CloseDatabase, because CausedByFullDisk reads the error code from
        // the open handle.
        const bool fullDisk = store->CausedByFullDisk();
        // The read-only retry overwrites m_lastError, so when the retry fails too, the first
        // failure's reason is put back.
        const std::string reason = store->m_lastError;
        store->CloseDatabase();
        if (fullDisk) {
            if (!store->OpenReadOnlyOnFullDisk() || !store->InitSchema()) {
                store->CloseDatabase();
                store->m_lastError = reason;
            }
        }
    }
    return store;
}

void ConfigStore::CloseDatabase()
{
    // Each cached statement is finalized before the close; otherwise sqlite3_close_v2 would keep
    // the connection alive until they were.
    for (auto &entry : m_statements)
        sqlite3_finalize(entry.second);
    m_statements.clear();
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

bool ConfigStore::CausedByFullDisk() const
{
    if (m_db) {
        const int code = sqlite3_extended_errcode(m_db);
        // The low byte of an extended code is its primary code. For example, SQLITE_IOERR_WRITE
        // (778) & 0xFF is 10, SQLITE_IOERR, which is not proof of a full disk and falls through to
        // the free-space test; without a handle, free space alone decides.
        if ((code & 0xFF) == SQLITE_FULL || sqlite3_system_errno(m_db) == ENOSPC)
            return true;
        if ((code & 0xFF) != SQLITE_IOERR && (code & 0xFF) != SQLITE_CANTOPEN)
            return false;
    }
    return FileSystemFull(FolderOfPath(m_path));
}

bool ConfigStore::OpenReadOnlyOnFullDisk()
{
    // Reading a store in WAL mode needs its shared index file, which the first reader sizes
    // and fills: on a full disk that fails. SQLite reads as well with an index kept in memory
    // when the index file is opened read-only; the file only has to exist, and empty files
    // take no room.
    struct stat info = {};
    // The -wal and -shm files get the database file's permission bits, or 0644 when stat fails.
    // O_RDONLY | O_CREAT creates them empty without writing anything.
    const mode_t mode = ::stat(m_path.c_str(), &info) == 0 ? (info.st_mode & 0666) : 0644;
    for (const char *suffix : {"-wal", "-shm"}) {
        const int fd = ::open((m_path + suffix).c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, mode);
        if (fd >= 0)
            ::close(fd);
    }
    // mode=ro opens without write access, and readonly_shm=1 lets SQLite use a -shm it cannot
    // write.
    const std::string uri = FileUri(m_path) + "?mode=ro&readonly_shm=1";
    if (sqlite3_open_v2(uri.c_str(), &m_db,
                        SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr)
        != SQLITE_OK)
        return Fail("cannot open the configuration store " + m_path);
    // Both flags are set, so FailWrite gives the full-disk reason ahead of the read-only one, and
    // Default reopens the file once there is room.
    m_readOnly = true;
    m_diskFull = true;
    sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
    sqlite3_extended_result_codes(m_db, 1);
    return true;
}

ConfigStore::ConfigStore(std::string path)
    : m_path(std::move(path))
{
}

ConfigStore::~ConfigStore()
{
    CloseDatabase();
}

std::string ConfigStore::DiskFullText() const
{
    return "the disk holding the configuration store " + m_path + " is full; nothing was changed";
}

// With a handle, SQLite's own message or the full-disk text is appended; without one, m_lastError
// is just what. It always returns false so callers can write return Fail(...).
bool ConfigStore::Fail(const std::string &what)
{
    m_lastError = what;
    if (m_db && CausedByFullDisk())
        m_lastError += ": " + DiskFullText();
    else if (m_db)
        m_lastError += std::string(": ") + sqlite3_errmsg(m_db);
    return false;
}

bool ConfigStore::FailWrite(const std::string &what)
{
    // The full-disk store is also read-only, so this test comes first to give the more specific
    // reason.
    if (m_diskFull) {
        m_lastError = what + ": " + DiskFullText();
        return false;
    }
    if (m_readOnly) {
        m_lastError = what + ": the configuration store " + m_path + " is read-only";
        return false;
    }
    return Fail(what);
}

bool ConfigStore::OpenFile()
{
    // The folder must exist before SQLite can create the file in it; errno is still the one left
    // by the failed mkdir.
    if (!MakeParentFolders(m_path)) {
        m_lastError = "cannot create the folder of " + m_path + ": " + std::strerror(errno);
        return false;
    }
    int rc = sqlite3_open_v2(m_path.c_str(), &m_db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) {
        // sqlite3_open_v2 usually returns a handle even when it fails, and that handle must be
        // closed before m_db is reused.
        if (m_db) {
            sqlite3_close_v2(m_db);
            m_db = nullptr;
        }
        rc = sqlite3_open_v2(m_path.c_str(), &m_db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                             nullptr);
        if (rc != SQLITE_OK)
            return Fail("cannot open the configuration store " + m_path);
    }
    // This also catches a read-write open that SQLite itself downgraded to read-only.
    m_readOnly = sqlite3_db_readonly(m_db, "main") == 1;
    sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
    sqlite3_extended_result_codes(m_db, 1);
    return true;
}

bool ConfigStore::InitSchema()
{
    // Reading the schema first tells a foreign or damaged file before anything is written.
    int tables = 0;
    {
        // A count of 0 means a new or foreign file, 2 means a store, and 1 means damage. A file
        // that is not a database fails at this step and is reported unreadable.
        Statement check(*this, "SELECT count(*) FROM sqlite_master WHERE name IN ('keys','vals')");
        if (!check || check.Step() != SQLITE_ROW)
            return Fail("the configuration store " + m_path + " cannot be read");
        tables = static_cast<int>(check.Int(0));
    }
    // foreign_keys is per connection, so it is set at every open; the ON DELETE CASCADE clauses
    // depend on it.
    if (!Exec("PRAGMA foreign_keys = ON"))
        return false;
    if (!m_readOnly) {
        // WAL lets readers in other processes go on while one process writes.
        Exec("PRAGMA journal_mode = WAL");
        Exec("PRAGMA synchronous = FULL");
    }
    if (tables == 2)
        return true;
    // With no tables and no write access there is nothing to read and no way to make the schema.
    if (m_readOnly)
        return Fail("the configuration store " + m_path + " is read-only and empty");
    if (tables == 1)
        return Fail("the configuration store " + m_path + " is damaged (a table is missing)");
    return Transaction([this] { return Exec(kSchema); });
}

bool ConfigStore::Exec(const char *sql)
{
    char *message = nullptr;
    // sqlite3_exec runs every statement of a multi-statement text such as kSchema. Its message
    // must be freed with sqlite3_free, and it may be null.
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        if (CausedByFullDisk())
            m_lastError = DiskFullText();
        else
            m_lastError = std::string("configuration store ") + m_path + ": "
                + (message ? message : "error");
        sqlite3_free(message);
        return false;
    }
    return true;
}

sqlite3_stmt *ConfigStore::Prepare(const char *sql)
{
    if (!m_db)
        return nullptr;
    // The cache is keyed on the pointer, not the text. Callers pass string literals, so repeated
    // calls from one place hit the same entry, and the list grows to one entry per distinct
    // statement.
    for (auto &entry : m_statements)
        if (entry.first == sql)
            return entry.second;
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
        Fail("configuration store " + m_path);
        return nullptr;
    }
    m_statements.emplace_back(sql, stmt);
    return stmt;
}

bool ConfigStore::Begin()
{
    if (!m_db) {
        if (m_lastError.empty())
            m_lastError = "the configuration store " + m_path + " is not open";
        return false;
    }
    // Only the step from depth 0 to 1 issues BEGIN IMMEDIATE. That takes the write lock at once,
    // so waiting on other processes happens here, under the busy timeout, not partway through the
    // writes.
    if (m_depth++ > 0)
        return true;
    m_rollbackOnly = false;
    if (!Exec("BEGIN IMMEDIATE")) {
        // The depth is reset so a later Begin retries instead of believing a transaction is open.
        m_depth = 0;
        return FailWrite("cannot write the configuration store " + m_path);
    }
    return true;
}

bool ConfigStore::End(bool commit)
{
    // A false from any nested level dooms the whole transaction: the outermost End then rolls back
    // and returns false, even when its own work succeeded.
    if (!commit)
        m_rollbackOnly = true;
    if (--m_depth > 0)
        return true;
    if (m_rollbackOnly) {
        Exec("ROLLBACK");
        return false;
    }
    if (!Exec("COMMIT")) {
        // The ROLLBACK after a failed COMMIT leaves no transaction open; COMMIT's reason is saved
        // because the ROLLBACK's Exec may overwrite it.
        const std::string reason = m_lastError;
        Exec("ROLLBACK");
        m_lastError = reason;
        return false;
    }
    // A success clears the reason, so LastError() reads "".
    m_lastError.clear();
    return true;
}

void ConfigStore::SetBusyTimeout(int milliseconds)
{
    if (m_db)
        sqlite3_busy_timeout(m_db, milliseconds);
}

ConfigStore::KeyId ConfigStore::HiveKey(Hive hive) const
{
    // Any value other than Machine maps to the class hive.
    return hive == Hive::Machine ? kMachineHive : kClassesHive;
}

std::optional<ConfigStore::KeyId> ConfigStore::FindChild(KeyId parent, const std::string &name)
{
    // The name matches case-insensitively through the column's NOCASE collation; a missing child
    // and a failed statement both give nullopt.
    Statement find(*this, "SELECT id FROM keys WHERE parent = ?1 AND name = ?2");
    if (!find)
        return std::nullopt;
    find.Bind(1, parent).Bind(2, name);
    if (find.Step() == SQLITE_ROW)
        return find.Int(0);
    return std::nullopt;
}

std::optional<ConfigStore::KeyId> ConfigStore::FindPath(KeyId parent, const std::string &path)
{
    std::optional<KeyId> key = parent;
    // The parent is checked first, so an empty path gives the parent back only when it exists.
    if (!KeyExists(parent))
        return std::nullopt;
    for (const auto &name : SplitNonEmpty(path, '\\')) {
        key = FindChild(*key, name);
        if (!key)
            return std::nullopt;
    }
    return key;
}

std::optional<ConfigStore::KeyId> ConfigStore::CreateChild(KeyId parent, const std::string &name,
                                                           int parentDepth)
{
    // The flag is cleared on every call, so TooDeep() describes this call alone.
    m_tooDeep = false;
    if (name.empty() || name.find('\\') != std::string::npos) {
        m_lastError = "invalid key name '" + name + "'";
        return std::nullopt;
    }
    // A child that already exists is returned without the depth check.
    if (auto existing = FindChild(parent, name))
        return existing;
    const int depth = parentDepth >= 0 ? parentDepth : KeyDepth(parent);
    if (depth < 0) {
        m_lastError = "the parent key of " + name + " no longer exists";
        return std::nullopt;
    }
    // A parent at depth 511 may get a child at depth 512; a parent at 512 is refused with "would
    // lie 513 levels deep".
    if (depth >= kMaxKeyDepth) {
        m_tooDeep = true;
        m_lastError = "key " + name + " would lie " + std::to_string(depth + 1)
            + " levels deep; a key path has at most " + std::to_string(kMaxKeyDepth) + " levels";
        return std::nullopt;
    }
    std::optional<KeyId> created;
    Transaction([&] {
        // The parent is checked again under the write lock, since another process may have deleted
        // it after the depth check.
        if (!KeyExists(parent))
            return false;
        Statement insert(*this, "INSERT INTO keys (parent, name) VALUES (?1, ?2)");
        if (!insert)
            return false;
        insert.Bind(1, parent).Bind(2, name);
        if (insert.Step() != SQLITE_DONE)
            return FailWrite("cannot create key " + name);
        created = sqlite3_last_insert_rowid(m_db);
        return true;
    });
    if (!created) {
        // Another process may have made it in the meantime.
        return FindChild(parent, name);
    }
    return created;
}

std::optional<ConfigStore::KeyId> ConfigStore::CreatePath(KeyId parent, const std::string &path,
                                                          size_t *failedAt)
{
    const auto names = SplitNonEmpty(path, '\\');
    // The levels that exist are walked first, so that a path too deep is refused before any
    // of its levels is made.
    KeyId key = parent;
    size_t i = 0;
    for (; i < names.size(); ++i) {
        auto next = FindChild(key, names[i]);
        if (!next)
            break;
        key = *next;
    }
    if (i == names.size())
        return key;
    const int parentDepth = KeyDepth(parent);
    // A parentDepth of -1 means the parent is missing, and CreateChild then reports that. With
    // parentDepth 500 and 13 names the path would reach 513. failedAt is then max(i, 12): index 12
    // is the first name past depth 512, unless the first missing name comes later.
    if (parentDepth >= 0 && parentDepth + names.size() > static_cast<size_t>(kMaxKeyDepth)) {
        m_tooDeep = true;
        m_lastError = "the key path " + path + " is " + std::to_string(parentDepth + names.size())
            + " levels deep; a key path has at most " + std::to_string(kMaxKeyDepth) + " levels";
        if (failedAt)
            *failedAt = std::max(i, static_cast<size_t>(kMaxKeyDepth - parentDepth));
        return std::nullopt;
    }
    for (; i < names.size(); ++i) {
        // The key at index i lies parentDepth + i levels deep, which spares CreateChild the depth
        // query. Each level gets its own transaction unless the caller holds one, so levels
        // already made stay when a later one fails.
        auto next = CreateChild(key, names[i], parentDepth < 0 ? -1 : parentDepth + int(i));
        if (!next) {
            if (failedAt)
                *failedAt = i;
            return std::nullopt;
        }
        key = *next;
    }
    return key;
}

int ConfigStore::KeyDepth(KeyId key)
{
    // The ancestors up to the hive, counted without recursion in C++; the bound keeps a
    // damaged file with a cycle from looping.
    Statement depth(*this, R"sql(
        WITH RECURSIVE up(id, level) AS (
            SELECT parent, 0 FROM keys WHERE id = ?1
            UNION ALL
            SELECT keys.parent, up.level + 1 FROM keys JOIN up ON keys.id = up.id
            WHERE up.level < 10000000)
        SELECT count(*), (SELECT count(*) FROM keys WHERE id = ?1) FROM up
        WHERE id IS NOT NULL)sql");
    // The query's first row is the key's parent at level 0, and each step climbs one level. Rows
    // whose id is NULL, above a hive, are not counted. A hive gives 0; a key directly below a hive
    // gives rows (1, 0) and (NULL, 1), so 1. The second column is 0 when the key does not exist.
    if (!depth)
        return -1;
    depth.Bind(1, key);
    if (depth.Step() != SQLITE_ROW || depth.Int(1) == 0)
        return -1;
    return static_cast<int>(depth.Int(0));
}

bool ConfigStore::KeyExists(KeyId key)
{
    Statement find(*this, "SELECT 1 FROM keys WHERE id = ?1");
    if (!find)
        return false;
    find.Bind(1, key);
    return find.Step() == SQLITE_ROW;
}

std::vector<std::string> ConfigStore::Subkeys(KeyId key)
{
    std::vector<std::string> names;
    Statement list(*this,
                   "SELECT name FROM keys WHERE parent = ?1 ORDER BY name COLLATE NOCASE, id");
    if (!list)
        return names;
    list.Bind(1, key);
    while (list.Step() == SQLITE_ROW)
        names.push_back(list.Text(0));
    return names;
}

std::vector<std::pair<ConfigStore::KeyId, std::string>> ConfigStore::Children(KeyId key)
{
    std::vector<std::pair<KeyId, std::string>> children;
    Statement list(*this,
                   "SELECT id, name FROM keys WHERE parent = ?1 ORDER BY name COLLATE NOCASE, id");
    if (!list)
        return children;
    list.Bind(1, key);
    while (list.Step() == SQLITE_ROW)
        children.emplace_back(list.Int(0), list.Text(1));
    return children;
}

bool ConfigStore::DeleteChild(KeyId parent, const std::string &name)
{
    auto child = FindChild(parent, name);
    if (!child)
        return false;
    return Transaction([&] {
        // Deleting a key lets the database delete its subkeys, and theirs, one nested step per
        // level, which it refuses past a thousand levels. So the tree is taken level by level
        // and deleted from the deepest level up: no deleted key has subkeys left.
        std::vector<std::vector<KeyId>> levels {{*child}};
        Statement list(*this, "SELECT id FROM keys WHERE parent = ?1");
        if (!list)
            return false;
        // The levels are gathered breadth-first: levels[0] holds the child, and each later level
        // holds the subkeys of the one before. The loop stops once a level comes out empty.
        while (!levels.back().empty()) {
            std::vector<KeyId> next;
            for (KeyId key : levels.back()) {
                list.Bind(1, key);
                int rc;
                while ((rc = list.Step()) == SQLITE_ROW)
                    next.push_back(list.Int(0));
                // Reset lets the one cached statement run again for the next key; Bind replaces
                // the parameter.
                list.Reset();
                if (rc != SQLITE_DONE)
                    return Fail("cannot read key " + name);
            }
            levels.push_back(std::move(next));
        }
        Statement values(*this, "DELETE FROM vals WHERE key = ?1");
        Statement keys(*this, "DELETE FROM keys WHERE id = ?1");
        if (!values || !keys)
            return false;
        // For A holding B holding C, the levels are {A}, {B}, {C}, {}, and the deletes run C, B,
        // A. Values are deleted explicitly, so the cascade finds nothing to do.
        for (auto level = levels.rbegin(); level != levels.rend(); ++level) {
            for (KeyId key : *level) {
                values.Bind(1, key);
                keys.Bind(1, key);
                const bool done = values.Step() == SQLITE_DONE && keys.Step() == SQLITE_DONE;
                values.Reset();
                keys.Reset();
                if (!done)
                    return FailWrite("cannot delete key " + name);
            }
        }
        return true;
    });
}

bool ConfigStore::DeletePath(KeyId parent, const std::string &path)
{
    auto names = SplitNonEmpty(path, '\\');
    if (names.empty())
        return false;
    const std::string name = names.back();
    names.pop_back();
    std::optional<KeyId> key = parent;
    // Every component but the last is walked with FindChild, and DeleteChild removes the last one.
    for (const auto &part : names)
        if (!(key = FindChild(*key, part)))
            return false;
    return DeleteChild(*key, name);
}

std::optional<std::string> ConfigStore::GetValue(KeyId key, const std::string &name)
{
    // A missing value and a failed statement both give nullopt.
    Statement get(*this, "SELECT data FROM vals WHERE key = ?1 AND name = ?2");
    if (!get)
        return std::nullopt;
    get.Bind(1, key).Bind(2, name);
    if (get.Step() == SQLITE_ROW)
        return get.Text(0);
    return std::nullopt;
}

std::vector<std::pair<std::string, std::string>> ConfigStore::Values(KeyId key)
{
    std::vector<std::pair<std::string, std::string>> rows;
    // An upsert updates its row in place and keeps the row's id, so ordering by id keeps creation
    // order.
    Statement list(*this, "SELECT name, data FROM vals WHERE key = ?1 ORDER BY id");
    if (!list)
        return rows;
    list.Bind(1, key);
    while (list.Step() == SQLITE_ROW)
        rows.emplace_back(list.Text(0), list.Text(1));
    return rows;
}

bool ConfigStore::SetValue(KeyId key, const std::string &name, const std::string &data)
{
    return Transaction([&] {
        // The key is checked under the write lock, so a value never lands on a key another process
        // just deleted.
        if (!KeyExists(key)) {
            m_lastError = "the key of value " + name + " no longer exists";
            return false;
        }
        // The conflict test uses NOCASE: setting "Foo" where "foo" exists replaces the data and
        // keeps the stored name "foo".
        Statement upsert(*this,
                         "INSERT INTO vals (key, name, data) VALUES (?1, ?2, ?3) "
                         "ON CONFLICT (key, name) DO UPDATE SET data = excluded.data");
        if (!upsert)
            return false;
        upsert.Bind(1, key).Bind(2, name).Bind(3, data);
        if (upsert.Step() != SQLITE_DONE)
            return FailWrite("cannot set value " + name);
        return true;
    });
}

bool ConfigStore::DeleteValue(KeyId key, const std::string &name)
{
    bool deleted = false;
    const bool ok = Transaction([&] {
        Statement remove(*this, "DELETE FROM vals WHERE key = ?1 AND name = ?2");
        if (!remove)
            return false;
        remove.Bind(1, key).Bind(2, name);
        if (remove.Step() != SQLITE_DONE)
            return FailWrite("cannot delete value " + name);
        // sqlite3_changes counts the rows of this DELETE, so a name that matched nothing gives
        // false even though nothing failed.
        deleted = sqlite3_changes(m_db) > 0;
        return true;
    });
    return ok && deleted;
}

} // namespace korvel
