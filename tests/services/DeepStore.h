#pragma once

#include <sqlite3.h>

#include <string>

namespace korvel::test {

// Adds a chain of keys SOFTWARE\Wendlemark\<top>\k\k\...\k (levels "k" below top, the last
// holding the value V=deep) straight into a store file made by ConfigStore, as a store written
// before key depths were limited would hold it. True on success.
inline bool AddDeepChain(const std::string &storeFile, const std::string &top, int levels)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open(storeFile.c_str(), &db) != SQLITE_OK)
        return false;
    auto exec = [&](const std::string &sql) {
        return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    };
    bool ok = exec("BEGIN")
        && exec("INSERT OR IGNORE INTO keys (parent, name) VALUES (1, 'SOFTWARE')")
        && exec("INSERT OR IGNORE INTO keys (parent, name) SELECT id, 'Wendlemark' FROM keys "
                "WHERE parent = 1 AND name = 'SOFTWARE'")
        && exec("INSERT INTO keys (parent, name) SELECT w.id, '" + top
                + "' FROM keys w JOIN keys s ON w.parent = s.id WHERE s.parent = 1 AND "
                  "s.name = 'SOFTWARE' AND w.name = 'Wendlemark'");
    sqlite3_int64 parent = sqlite3_last_insert_rowid(db);
    sqlite3_stmt *insert = nullptr;
    ok = ok
        && sqlite3_prepare_v2(db, "INSERT INTO keys (parent, name) VALUES (?1, 'k')", -1, &insert,
                              nullptr)
            == SQLITE_OK;
    for (int i = 0; ok && i < levels; ++i) {
        sqlite3_bind_int64(insert, 1, parent);
        ok = sqlite3_step(insert) == SQLITE_DONE;
        sqlite3_reset(insert);
        parent = sqlite3_last_insert_rowid(db);
    }
    sqlite3_finalize(insert);
    ok = ok
        && exec("INSERT INTO vals (key, name, data) VALUES (" + std::to_string(parent)
                + ", 'V', 'deep')")
        && exec("COMMIT");
    sqlite3_close(db);
    return ok;
}

// "k\k\...\k" with the given number of levels.
inline std::string DeepPath(int levels)
{
    std::string path;
    for (int i = 0; i < levels; ++i)
        path += i ? "\\k" : "k";
    return path;
}

} // namespace korvel::test
