#include "services/ConfigStore.h"
#include "automation/NumberedError.h"
#include "services/AtomicFile.h"
#include "services/RegEntry.h"
#include "support/Raised.h"
#include "support/TempDir.h"
#include "support/Unprivileged.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace korvel {
namespace {

TEST(ConfigStoreTest, MissingFileAndFoldersAreCreated)
{
    test::TempDir dir;
    auto store = ConfigStore::Open(dir.File("a/b/registry.sqlite3"));
    ASSERT_TRUE(store->IsUsable()) << store->LastError();
    RegEntry entry(store);
    entry.CreateKey("Korvel\\Settings");
    entry.SetString("DefaultLanguage", "1031");
    auto again = ConfigStore::Open(dir.File("a/b/registry.sqlite3"));
    RegEntry reader(again);
    reader.OpenKey("Korvel\\Settings");
    EXPECT_EQ(reader.GetString("DefaultLanguage"), "1031");
}

TEST(ConfigStoreTest, CorruptFileIsReportedAndNeverWritten)
{
    test::TempDir dir;
    const std::string garbage(8192, '\x5A');
    const std::string path = dir.Write("registry.sqlite3", garbage);
    auto store = ConfigStore::Open(path);
    EXPECT_FALSE(store->IsUsable());
    EXPECT_NE(store->LastError().find("not a database"), std::string::npos) << store->LastError();

    RegEntry entry(store);
    EXPECT_EQ(test::ErrorNumberOf([&] { entry.OpenKey("Korvel"); }), 5001);
    EXPECT_EQ(test::ErrorNumberOf([&] { entry.CreateKey("Korvel"); }), 5000);
    EXPECT_EQ(entry.GetString("X"), "");
    std::string after;
    ASSERT_TRUE(ReadWholeFile(path, after));
    EXPECT_EQ(after, garbage);
}

TEST(ConfigStoreTest, ReadOnlyFileReadsAndRefusesWrites)
{
    EXPECT_TRUE(test::RunUnprivileged([] {
        test::TempDir dir;
        const std::string path = dir.File("registry.sqlite3");
        {
            auto store = ConfigStore::Open(path);
            RegEntry entry(store);
            entry.CreateKey("Korvel\\Settings");
            entry.SetString("QuickTeach", "/parts/quick");
        }
        // Back to a plain journal so that a reader needs no write access to the folder.
        sqlite3 *db = nullptr;
        sqlite3_open(path.c_str(), &db);
        sqlite3_exec(db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        chmod(path.c_str(), 0444);
        chmod(dir.Path().c_str(), 0555);

        auto store = ConfigStore::Open(path);
        ASSERT_TRUE(store->IsUsable()) << store->LastError();
        EXPECT_TRUE(store->IsReadOnly());
        RegEntry entry(store);
        entry.OpenKey("Korvel\\Settings");
        EXPECT_EQ(entry.GetString("QuickTeach"), "/parts/quick");
        EXPECT_EQ(test::ErrorNumberOf([&] { entry.SetString("QuickTeach", "/elsewhere"); }), 5002);
        EXPECT_NE(store->LastError().find("read-only"), std::string::npos) << store->LastError();
        EXPECT_EQ(test::ErrorNumberOf([&] { entry.CreateKey("Korvel\\New"); }), 5000);
        entry.CreateKey("Korvel\\Settings"); // an existing key still opens
        EXPECT_EQ(entry.GetString("QuickTeach"), "/parts/quick");
    }));
}

TEST(ConfigStoreTest, LockedStoreRefusesAfterTheTimeoutAndKeepsValues)
{
    test::TempDir dir;
    const std::string path = dir.File("registry.sqlite3");
    auto store = ConfigStore::Open(path);
    store->SetBusyTimeout(50);
    RegEntry entry(store);
    entry.CreateKey("Reports");
    entry.SetString("DefaultPrinter", "first");

    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(test::ErrorNumberOf([&] { entry.SetString("DefaultPrinter", "second"); }), 5002);
    EXPECT_NE(store->LastError().find("locked"), std::string::npos) << store->LastError();
    EXPECT_EQ(entry.GetString("DefaultPrinter"), "first"); // readers are not blocked
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    entry.SetString("DefaultPrinter", "second");
    EXPECT_EQ(entry.GetString("DefaultPrinter"), "second");
}

TEST(ConfigStoreTest, TwoProcessesWriteWithoutLosingUpdates)
{
    test::TempDir dir;
    const std::string path = dir.File("registry.sqlite3");
    {
        RegEntry entry(ConfigStore::Open(path));
        entry.CreateKey("Counter");
        entry.SetString("Value", "0");
    }
    constexpr int kRounds = 200;
    auto increment = [&] {
        auto store = ConfigStore::Open(path);
        auto key = store->FindPath(store->HiveKey(ConfigStore::Hive::Machine),
                                   "SOFTWARE\\Wendlemark\\Counter");
        if (!key)
            return 20;
        for (int i = 0; i < kRounds; ++i) {
            const bool ok = store->Transaction([&] {
                const int value = std::stoi(store->GetValue(*key, "Value").value_or("0"));
                return store->SetValue(*key, "Value", std::to_string(value + 1));
            });
            if (!ok)
                return 21;
        }
        return 0;
    };
    const pid_t first = fork();
    if (first == 0)
        _exit(increment());
    EXPECT_EQ(increment(), 0);
    int status = 0;
    waitpid(first, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    RegEntry entry(ConfigStore::Open(path));
    entry.OpenKey("Counter");
    EXPECT_EQ(entry.GetString("Value"), std::to_string(2 * kRounds));
}

TEST(ConfigStoreTest, AFailedTransactionChangesNothing)
{
    test::TempDir dir;
    auto store = ConfigStore::Open(dir.File("registry.sqlite3"));
    const auto hive = store->HiveKey(ConfigStore::Hive::Machine);
    auto key = store->CreateChild(hive, "Keep");
    ASSERT_TRUE(key);
    store->SetValue(*key, "A", "1");
    EXPECT_FALSE(store->Transaction([&] {
        store->SetValue(*key, "A", "2");
        store->CreateChild(*key, "Child");
        return false;
    }));
    EXPECT_EQ(store->GetValue(*key, "A"), "1");
    EXPECT_FALSE(store->FindChild(*key, "Child"));
    EXPECT_THROW(store->Transaction([&]() -> bool {
        store->SetValue(*key, "A", "3");
        throw NumberedError(5000, "test", "stop");
    }),
                 NumberedError);
    EXPECT_EQ(store->GetValue(*key, "A"), "1");
}

} // namespace
} // namespace korvel
