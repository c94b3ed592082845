// Reading settings through RegEntry against a bare SQLite query of the same value: the price of
// the key walk and the wrapper. Compare the two times of one run (the ratio), not their size.
#include "services/ConfigStore.h"
#include "services/RegEntry.h"
#include "services/StringRes.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <unistd.h>

namespace {

// A temporary store with one key of forty values, removed at exit.
class BenchStore
{
public:
    BenchStore()
        : m_path(std::filesystem::temp_directory_path().string() + "/korvel-bench-"
                 + std::to_string(getpid()) + ".sqlite3")
    {
        korvel::RegEntry entry(korvel::ConfigStore::Open(m_path));
        entry.CreateKey("Korvel\\Settings");
        for (int i = 0; i < 40; ++i)
            entry.SetString("Value" + std::to_string(i), "text of value " + std::to_string(i));
    }
    ~BenchStore()
    {
        std::error_code ignored;
        for (const char *suffix : {"", "-wal", "-shm"})
            std::filesystem::remove(m_path + suffix, ignored);
    }
    const std::string &Path() const { return m_path; }

private:
    std::string m_path;
};

const std::string &StorePath()
{
    static const BenchStore store;
    return store.Path();
}

// Open the key and read one value, as the code does all over the place.
void BM_RegEntryOpenAndRead(benchmark::State &state)
{
    auto store = korvel::ConfigStore::Open(StorePath());
    for (auto _ : state) {
        korvel::RegEntry entry(store);
        entry.OpenKey("Korvel\\Settings");
        benchmark::DoNotOptimize(entry.GetString("Value17"));
    }
}
BENCHMARK(BM_RegEntryOpenAndRead);

// Baseline: one prepared join over the same tables, path already known.
void BM_BareSqliteRead(benchmark::State &state)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(StorePath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT v.data FROM keys k1 JOIN keys k2 ON k2.parent = k1.id "
                       "JOIN keys k3 ON k3.parent = k2.id JOIN keys k4 ON k4.parent = k3.id "
                       "JOIN vals v ON v.key = k4.id WHERE k1.parent = 1 AND k1.name = 'SOFTWARE' "
                       "AND k2.name = 'Wendlemark' AND k3.name = 'Korvel' "
                       "AND k4.name = 'Settings' AND v.name = 'Value17'",
                       -1, &stmt, nullptr);
    for (auto _ : state) {
        if (sqlite3_step(stmt) == SQLITE_ROW)
            benchmark::DoNotOptimize(
                std::string(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))));
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}
BENCHMARK(BM_BareSqliteRead);

} // namespace
