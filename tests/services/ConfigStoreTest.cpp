/*
 * Puts ConfigStore, the SQLite store behind RegEntry, through hard conditions: missing folders, a
 * corrupt file, a read-only file and folder, a write lock held by another connection, two
 * processes incrementing one value, rolled-back transactions, a 512-level key depth limit, very
 * deep trees to delete, and a full disk. Tests that go through RegEntry see failures as raised
 * numbered errors, caught by test::ErrorNumberOf and test::RaisedBy. Tests that call the store
 * directly see empty optionals or false, with the reason in LastError. Each test works in a
 * temporary folder of its own.
 */
#include "services/ConfigStore.h"
#include "DeepStore.h"
#include "automation/NumberedError.h"
#include "services/AtomicFile.h"
#include "services/RegEntry.h"
#include "services/RegFile.h"
#include "support/Raised.h"
#include "support/TempDir.h"
#include "support/Unprivileged.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace korvel {
namespace {

TEST(ConfigStoreTest, MissingFileAndFoldersAreCreated)
{
    test::TempDir dir;
    // Both folders a and b are missing, so Open has to make them before it can create the file.
    auto store = ConfigStore::Open(dir.File("a/b/registry.sqlite3"));
    ASSERT_TRUE(store->IsUsable()) << store->LastError();
    RegEntry entry(store);
    entry.CreateKey("Korvel\\Settings");
    entry.SetString("DefaultLanguage", "1031");
    // A second store on the same file sees the value, so the write reached the file and did not
    // only stay in memory.
    auto again = ConfigStore::Open(dir.File("a/b/registry.sqlite3"));
    RegEntry reader(again);
    reader.OpenKey("Korvel\\Settings");
    EXPECT_EQ(reader.GetString("DefaultLanguage"), "1031");
}

TEST(ConfigStoreTest, CorruptFileIsReportedAndNeverWritten)
{
    test::TempDir dir;
    // Bytes that form no SQLite file; the store must refuse them and leave them exactly as they
    // were.
    const std::string garbage(8192, '\x5A');
    const std::string path = dir.Write("registry.sqlite3", garbage);
    auto store = ConfigStore::Open(path);
    EXPECT_FALSE(store->IsUsable());
    EXPECT_NE(store->LastError().find("not a database"), std::string::npos) << store->LastError();

    RegEntry entry(store);
    // Opening and creating a key raise different error numbers, while reading a value quietly
    // gives an empty string.
    EXPECT_EQ(test::ErrorNumberOf([&] { entry.OpenKey("Korvel"); }), 5001);
    EXPECT_EQ(test::ErrorNumberOf([&] { entry.CreateKey("Korvel"); }), 5000);
    EXPECT_EQ(entry.GetString("X"), "");
    std::string after;
    ASSERT_TRUE(ReadWholeFile(path, after));
    EXPECT_EQ(after, garbage);
}

TEST(ConfigStoreTest, ReadOnlyFileReadsAndRefusesWrites)
{
    // Runs without root rights, since root could write despite the permissions set below.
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
        // Both the file and its folder lose write permission, so neither the file nor a journal
        // beside it can be written.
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
        // CreateKey on a key that exists only opens it, so it succeeds even on a read-only store.
        entry.CreateKey("Korvel\\Settings"); // an existing key still opens
        EXPECT_EQ(entry.GetString("QuickTeach"), "/parts/quick");
    }));
}

TEST(ConfigStoreTest, LockedStoreRefusesAfterTheTimeoutAndKeepsValues)
{
    test::TempDir dir;
    const std::string path = dir.File("registry.sqlite3");
    auto store = ConfigStore::Open(path);
    // A 50 ms wait keeps the refused write below quick.
    store->SetBusyTimeout(50);
    RegEntry entry(store);
    entry.CreateKey("Reports");
    entry.SetString("DefaultPrinter", "first");

    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock on a second connection, so the store's write must wait
    // out its timeout and then fail.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(test::ErrorNumberOf([&] { entry.SetString("DefaultPrinter", "second"); }), 5002);
    EXPECT_NE(store->LastError().find("locked"), std::string::npos) << store->LastError();
    EXPECT_EQ(entry.GetString("DefaultPrinter"), "first"); // readers are not blocked
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    // Once the other connection commits, the same write goes through.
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
    // Each process opens its own store and adds one to the value 200 times, each read and write
    // inside one transaction. Exit codes 20 and 21 tell the parent which step failed.
    auto increment = [&] {
        auto store = ConfigStore::Open(path);
        // RegEntry keeps its keys below a fixed SOFTWARE path in the Machine hive, which direct
        // store calls must spell out in full.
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
    // The child runs the same loop at the same time as the parent; _exit ends it without running
    // exit handlers or returning into gtest.
    const pid_t first = fork();
    if (first == 0)
        _exit(increment());
    EXPECT_EQ(increment(), 0);
    int status = 0;
    waitpid(first, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    RegEntry entry(ConfigStore::Open(path));
    entry.OpenKey("Counter");
    // If two processes read the same value, one increment is lost; reaching 2 * 200 = 400 shows
    // that none was.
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
    // Returning false from the callback must roll back both the value change and the new child
    // key.
    EXPECT_FALSE(store->Transaction([&] {
        store->SetValue(*key, "A", "2");
        store->CreateChild(*key, "Child");
        return false;
    }));
    EXPECT_EQ(store->GetValue(*key, "A"), "1");
    EXPECT_FALSE(store->FindChild(*key, "Child"));
    // An exception thrown from the callback also rolls back and then passes on to the caller.
    EXPECT_THROW(store->Transaction([&]() -> bool {
        store->SetValue(*key, "A", "3");
        throw NumberedError(5000, "test", "stop");
    }),
                 NumberedError);
    EXPECT_EQ(store->GetValue(*key, "A"), "1");
}

TEST(ConfigStoreTest, KeysAreCreatedAtMost512LevelsDeep)
{
    test::TempDir dir;
    auto store = ConfigStore::Open(dir.File("registry.sqlite3"));
    const auto hive = store->HiveKey(ConfigStore::Hive::Machine);
    // 512 levels below the hive are fine, the 513th is refused with its reason.
    auto deepest = store->CreatePath(hive, "Ok\\" + test::DeepPath(511));
    ASSERT_TRUE(deepest) << store->LastError();
    EXPECT_EQ(store->KeyDepth(*deepest), 512);
    // A child of the 512th level would be the 513th and is refused; TooDeep tells this failure
    // apart from others.
    EXPECT_FALSE(store->CreateChild(*deepest, "Deeper"));
    EXPECT_TRUE(store->TooDeep());
    EXPECT_NE(store->LastError().find("at most 512 levels"), std::string::npos)
        << store->LastError();
    // An existing deep path still opens; a new one that deep creates nothing at all.
    EXPECT_EQ(store->CreatePath(hive, "Ok\\" + test::DeepPath(511)), deepest);
    size_t failedAt = 0;
    // "New" plus 512 levels makes 513 parts; failedAt gives 512, the zero-based position of the
    // first part refused. The FindChild check shows that not even "New" was created.
    EXPECT_FALSE(store->CreatePath(hive, "New\\" + test::DeepPath(512), &failedAt));
    EXPECT_EQ(failedAt, 512u);
    EXPECT_FALSE(store->FindChild(hive, "New"));

    // Every way in: RegEntry, a copy that would land too deep, and an import.
    RegEntry entry(store);
    // 520 levels below "Tree" is far past the limit; the raise carries error 5000, its text
    // mentions 512, and no part of "Tree" is left.
    const test::Raised created
        = test::RaisedBy([&] { entry.CreateKey("Tree\\" + test::DeepPath(520)); });
    EXPECT_EQ(created.number, 5000);
    EXPECT_NE(created.description.find("512"), std::string::npos) << created.description;
    EXPECT_FALSE(entry.TestKey("Tree"));

    entry.CreateKey("Small\\A\\B");
    entry.SetString("V", "1");
    entry.OpenKey("Small");
    // The target lies under two keys above it plus "Target" and 508 levels, so the copied A\B
    // would go past level 512 and the copy is refused as a whole.
    const test::Raised copied
        = test::RaisedBy([&] { entry.Copy("Target\\" + test::DeepPath(508)); });
    EXPECT_EQ(copied.number, 5000);
    EXPECT_NE(copied.description.find("512"), std::string::npos) << copied.description;
    EXPECT_FALSE(entry.TestKey("Target"));

    // The text parses without complaint; the depth limit applies only when the operations are
    // applied, and the refused import leaves none of its keys.
    std::vector<RegOperation> operations;
    std::string error;
    ASSERT_TRUE(ParseRegText("REGEDIT4\n[HKLM\\SOFTWARE\\Wendlemark\\Imported\\"
                                 + test::DeepPath(600) + "]\n\"V\"=\"1\"\n",
                             operations, error))
        << error;
    EXPECT_FALSE(ApplyRegOperations(*store, operations, error));
    EXPECT_NE(error.find("at most 512 levels"), std::string::npos) << error;
    EXPECT_FALSE(entry.TestKey("Imported"));
}

TEST(ConfigStoreTest, TreesOfAnyDepthAreDeleted)
{
    // A store from before the depth limit may hold far deeper keys; deleting them must work.
    test::TempDir dir;
    const std::string path = dir.File("registry.sqlite3");
    auto store = ConfigStore::Open(path);
    RegEntry keep(store);
    keep.CreateKey("Keep");
    keep.SetString("V", "kept");
    // Writes 100000 levels straight into the file, past the depth limit, with V=deep on the last
    // key.
    ASSERT_TRUE(test::AddDeepChain(path, "Deep", 100000));
    const auto root
        = store->FindPath(store->HiveKey(ConfigStore::Hive::Machine), "SOFTWARE\\Wendlemark");
    ASSERT_TRUE(root);
    const auto deep = store->FindPath(*root, "Deep\\" + test::DeepPath(100000));
    ASSERT_TRUE(deep);
    EXPECT_EQ(store->GetValue(*deep, "V"), "deep");

    // Deleting must remove the whole chain, however deep; afterwards both the top key and the
    // deepest key are gone.
    EXPECT_TRUE(store->DeleteChild(*root, "Deep")) << store->LastError();
    EXPECT_FALSE(store->FindChild(*root, "Deep"));
    EXPECT_FALSE(store->KeyExists(*deep));
    // Counts rows in the raw tables to show that no key or value of the deleted chain remains.
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    sqlite3_stmt *count = nullptr;
    sqlite3_prepare_v2(db, "SELECT (SELECT count(*) FROM keys), (SELECT count(*) FROM vals)", -1,
                       &count, nullptr);
    ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(count, 0), 5); // two hives, SOFTWARE, Wendlemark, Keep
    // The one value left is V of Keep.
    EXPECT_EQ(sqlite3_column_int(count, 1), 1);
    sqlite3_finalize(count);
    sqlite3_close(db);
    keep.OpenKey("Keep");
    EXPECT_EQ(keep.GetString("V"), "kept");
}

// A tmpfs of its own that can be filled to the last byte; unmounted when the test ends.
class FullDisk
{
public:
    // Mounting needs root; without it m_mounted stays false and the test skips. The 2 MB size
    // makes filling quick.
    explicit FullDisk(const std::string &folder)
        : m_folder(folder)
    {
        m_mounted = ::geteuid() == 0
            && ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=2m,mode=0755") == 0;
    }
    // MNT_DETACH unmounts even if a file under the folder is still open.
    ~FullDisk()
    {
        if (m_mounted)
            ::umount2(m_folder.c_str(), MNT_DETACH);
    }
    bool Mounted() const { return m_mounted; }
    // Writes a filler file until the disk refuses; true when it is full.
    bool Fill()
    {
        // Appends 4096-byte blocks until a write fails, and reads errno right then, so ENOSPC
        // shows the disk ran out rather than some other error. One-byte writes then use up what is
        // left.
        const int fd = ::open((m_folder + "/filler").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        const std::string block(4096, 'x');
        while (::write(fd, block.data(), block.size()) > 0) { }
        const bool full = errno == ENOSPC;
        // The last few bytes too.
        while (::write(fd, "x", 1) > 0) { }
        ::close(fd);
        return full;
    }
    // Removing the filler gives all its room back.
    void Free() { ::unlink((m_folder + "/filler").c_str()); }

private:
    std::string m_folder;
    bool m_mounted = false;
};

TEST(ConfigStoreTest, AFullDiskStillReadsAndRefusesWritesSayingSo)
{
    test::TempDir dir;
    // The tmpfs is mounted over the temporary folder, so the store file and its journal share the
    // small disk.
    FullDisk disk(dir.Path());
    if (!disk.Mounted())
        GTEST_SKIP() << "needs root to mount a small tmpfs";
    const std::string path = dir.File("registry.sqlite3");
    {
        RegEntry entry(ConfigStore::Open(path));
        entry.CreateKey("Korvel\\Settings");
        entry.SetString("QuickTeach", "/parts/quick");
    }
    std::string before;
    ASSERT_TRUE(ReadWholeFile(path, before));
    {
        // A process that has the store open when the disk fills up.
        RegEntry running(ConfigStore::Open(path));
        running.OpenKey("Korvel\\Settings");
        // The disk fills after this store was opened; a 256 KiB value needs room that the full
        // disk cannot give.
        ASSERT_TRUE(disk.Fill());
        const test::Raised refused = test::RaisedBy(
            [&] { running.SetString("QuickTeach", std::string(256 * 1024, 'a')); });
        EXPECT_EQ(refused.number, 5002);
        EXPECT_NE(refused.description.find("disk holding the configuration store"),
                  std::string::npos)
            << refused.description;
        // The failed write left nothing that the store reads back.
        EXPECT_EQ(running.GetString("QuickTeach"), "/parts/quick");
    }

    // No process holds it now (closing it freed its journal: fill that room as well); a new
    // one reads it and is told why it cannot write.
    ASSERT_TRUE(disk.Fill());
    {
        auto store = ConfigStore::Open(path);
        ASSERT_TRUE(store->IsUsable()) << store->LastError();
        // A store opened on a full disk notices it at once, still reads, and gives the full disk
        // as the reason for each refused write.
        EXPECT_TRUE(store->IsDiskFull());
        RegEntry entry(store);
        entry.OpenKey("Korvel\\Settings");
        EXPECT_EQ(entry.GetString("QuickTeach"), "/parts/quick");
        const test::Raised again = test::RaisedBy([&] { entry.SetString("QuickTeach", "/other"); });
        EXPECT_EQ(again.number, 5002);
        EXPECT_NE(again.description.find("is full"), std::string::npos) << again.description;
        EXPECT_EQ(test::ErrorNumberOf([&] { entry.CreateKey("Korvel\\New"); }), 5000);
        EXPECT_NE(store->LastError().find("is full"), std::string::npos) << store->LastError();
        std::string after;
        ASSERT_TRUE(ReadWholeFile(path, after));
        // The file on disk is unchanged byte for byte.
        EXPECT_EQ(after, before);
    }

    // With room again, writing works as before.
    disk.Free();
    // Once the filler is gone, the same file takes writes again with no repair step.
    RegEntry later(ConfigStore::Open(path));
    later.OpenKey("Korvel\\Settings");
    later.SetString("QuickTeach", "/other");
    EXPECT_EQ(later.GetString("QuickTeach"), "/other");
}

} // namespace
} // namespace korvel
