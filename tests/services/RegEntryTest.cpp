/*
 * Exercises RegEntry against a temporary registry set up by the fixture for each test. The tests
 * cover opening and creating keys under a fixed machine prefix, reading and writing string and
 * boolean values, listing subkeys and values, deleting and copying trees, component server lookups
 * and language-suffixed values. Many tests write through one RegEntry and check through a second,
 * so each assertion shows what the store kept rather than what the first object holds. Failures
 * surface as raised errors, which RaisedBy captures and the tests check by number, source and
 * description.
 */
#include "services/RegEntry.h"
#include "DeepStore.h"
#include "automation/NumberedError.h"
#include "support/Raised.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace korvel {
namespace {

class RegEntryTest : public testing::Test
{
protected:
    // Lives for the whole test; the RegEntry objects below are made without a store argument and
    // work on the temporary registry it provides.
    test::TempRegistry registry;
};

TEST_F(RegEntryTest, FailedOpenReadsEmptyAndIgnoresWrites)
{
    RegEntry entry;
    // OpenKey on an absent key raises instead of returning quietly; the description carries the
    // full path, so the relative name is joined under the SOFTWARE prefix.
    const test::Raised raised = test::RaisedBy([&] { entry.OpenKey("Korvel\\Settings"); });
    EXPECT_EQ(raised.number, 5001);
    EXPECT_EQ(raised.source, "RegEntry.OpenInternal");
    EXPECT_EQ(raised.description, "Unable to open key: SOFTWARE\\Wendlemark\\Korvel\\Settings");
    // After the failed open the entry stays closed, and every later call is a quiet no-op: reads
    // give empty or false, writes are dropped, Query reports zero and TestKey reports false.
    EXPECT_FALSE(entry.IsOpen());
    EXPECT_EQ(entry.GetString("InstallDirectory"), "");
    EXPECT_FALSE(entry.GetBoolean("Touchscreen"));
    entry.SetString("X", "1"); // nothing happens, nothing is raised
    std::vector<std::string> subkeys;
    EXPECT_EQ(entry.Query(subkeys), 0);
    EXPECT_FALSE(entry.TestKey("Korvel"));
}

TEST_F(RegEntryTest, CreateKeyMakesEveryLevelAndReopens)
{
    RegEntry entry;
    // CreateKey also opens the new key, so the following SetString lands in it; a second CreateKey
    // on the existing key reopens it without clearing its values.
    entry.CreateKey("Common");
    entry.SetString("StartupApp", "Shell");
    entry.CreateKey("Common");
    EXPECT_EQ(entry.GetString("StartupApp"), "Shell");

    // All three levels are made at once although none existed; OpenPath then reports the full path
    // with the prefix.
    entry.CreateKey("Korvel\\User\\Layout");
    entry.SetString("Deep", "yes");
    EXPECT_EQ(entry.OpenPath(), "SOFTWARE\\Wendlemark\\Korvel\\User\\Layout");
    RegEntry other;
    EXPECT_TRUE(other.TestKey("korvel\\USER\\layout")); // names ignore case
    // A second entry using other letter case reaches the same key and the same value, so both key
    // and value names match ignoring case.
    other.OpenKey("KORVEL\\user\\Layout");
    EXPECT_EQ(other.GetString("deep"), "yes");
}

TEST_F(RegEntryTest, LongValuesReadBackWhole)
{
    RegEntry entry;
    entry.CreateKey("Korvel\\Settings");
    // Each text of 200, 300 and 100000 characters is written and must read back identical, so no
    // length limit cuts it.
    for (size_t length : {200u, 300u, 100000u}) {
        const std::string text(length, 'x');
        entry.SetString("Long", text);
        EXPECT_EQ(entry.GetString("Long"), text) << length;
    }
    entry.SetString("Nul", std::string("abc\0", 4));
    EXPECT_EQ(entry.GetString("Nul"), "abc"); // one trailing NUL is not part of the text
}

TEST_F(RegEntryTest, BooleansAreReadLeniently)
{
    RegEntry entry;
    entry.CreateKey("Korvel\\Settings");
    // Lower and upper case words and both 1 and -1 read as true; the next loop lists texts that
    // read as false.
    for (const char *text : {"true", "TRUE", "yes", "1", "-1"}) {
        entry.SetString("Flag", text);
        EXPECT_TRUE(entry.GetBoolean("Flag")) << text;
    }
    for (const char *text : {"0", "no", "No", "false", "FALSE"}) {
        entry.SetString("Flag", text);
        EXPECT_FALSE(entry.GetBoolean("Flag")) << text;
    }
    // An empty text deletes the value, so this reads a missing value, which is false.
    entry.SetString("Flag", "");
    EXPECT_FALSE(entry.GetBoolean("Flag"));
    // SetBoolean stores the word true, not a number.
    entry.SetBoolean("Flag", true);
    EXPECT_EQ(entry.GetString("Flag"), "true");
}

TEST_F(RegEntryTest, EmptyTextDeletesTheValue)
{
    RegEntry entry;
    entry.CreateKey("Korvel\\Settings");
    entry.SetString("A", "1");
    entry.SetString("B", "2");
    // Writing an empty string removes A instead of storing an empty value, so QueryValues then
    // lists only B.
    entry.SetString("A", "");
    std::vector<std::pair<std::string, std::string>> rows;
    EXPECT_EQ(entry.QueryValues(rows), 1);
    EXPECT_EQ(rows[0].first, "B");
    EXPECT_EQ(entry.GetString("A"), "");
}

TEST_F(RegEntryTest, QueryListsSubkeysByNameAndValuesByCreation)
{
    RegEntry entry;
    entry.CreateKey("Korvel\\Applications");
    std::vector<std::string> subkeys;
    // A fresh key has no subkeys: Query returns the count and leaves the vector empty.
    EXPECT_EQ(entry.Query(subkeys), 0);
    EXPECT_TRUE(subkeys.empty());
    for (const char *name : {"beta", "Alpha", "gamma"}) {
        // Each child is made by its own entry, so the parent entry, still open on Applications,
        // must see keys it did not write.
        RegEntry child;
        child.CreateKey(std::string("Korvel\\Applications\\") + name);
    }
    EXPECT_EQ(entry.Query(subkeys), 3);
    // Subkeys come back sorted by name ignoring case: Alpha before beta, though they were made
    // beta, Alpha, gamma.
    EXPECT_EQ(subkeys, (std::vector<std::string> {"Alpha", "beta", "gamma"}));

    // Values keep creation order instead: Zulu, made first, stays first, where a case-insensitive
    // name order would put alpha first.
    entry.SetString("Zulu", "1");
    entry.SetString("alpha", "2");
    entry.SetString("Zulu", "3"); // replacing keeps the place
    std::vector<std::pair<std::string, std::string>> rows;
    ASSERT_EQ(entry.QueryValues(rows), 2);
    EXPECT_EQ(rows[0], (std::pair<std::string, std::string> {"Zulu", "3"}));
    EXPECT_EQ(rows[1].first, "alpha");
}

TEST_F(RegEntryTest, DeleteKeyRemovesTheTree)
{
    RegEntry setup;
    // Builds Common\Tools with A, which holds Deep with a value, and a sibling B.
    setup.CreateKey("Common\\Tools\\A\\Deep");
    setup.SetString("V", "1");
    setup.CreateKey("Common\\Tools\\B");

    RegEntry tools;
    tools.OpenKey("Common\\Tools");
    // The name is relative to the open key and in other case; all of A goes, its deeper level and
    // values included, leaving B as the only subkey.
    tools.DeleteKey("a");
    std::vector<std::string> subkeys;
    EXPECT_EQ(tools.Query(subkeys), 1);
    // The deep level is gone too, not only A itself.
    EXPECT_FALSE(tools.TestKey("Common\\Tools\\A\\Deep"));
    // Deleting an absent subkey raises the same number as a failed open, but the description holds
    // only the given name, without the prefix.
    const test::Raised raised = test::RaisedBy([&] { tools.DeleteKey("Missing"); });
    EXPECT_EQ(raised.number, 5001);
    EXPECT_EQ(raised.description, "Unable to open key: Missing");
}

TEST_F(RegEntryTest, CopyDuplicatesValuesAndSubkeys)
{
    RegEntry source;
    // Layout\Sub gets a value, then the User level is reopened and given one too, so the copied
    // tree has values at two depths.
    source.CreateKey("Korvel\\User\\Layout\\Sub");
    source.SetString("Inner", "i");
    source.OpenKey("Korvel\\User");
    source.SetString("Name", "Ann");

    // Copy duplicates the open key, with its values and every level below it, to the given path,
    // creating that path.
    source.Copy("Korvel\\Backup\\User");
    RegEntry copy;
    copy.OpenKey("Korvel\\Backup\\User");
    EXPECT_EQ(copy.GetString("Name"), "Ann");
    copy.OpenKey("Korvel\\Backup\\User\\Layout\\Sub");
    EXPECT_EQ(copy.GetString("Inner"), "i");
    EXPECT_EQ(source.OpenPath(), "SOFTWARE\\Wendlemark\\Korvel\\User"); // the source stays open

    // Into its own subtree: the copy is made once and never copies itself.
    source.Copy("Korvel\\User\\Layout\\Again");
    RegEntry nested;
    // Layout\Sub was copied under Again, but Again itself was not, so the copy does not recurse
    // into its own output.
    EXPECT_TRUE(nested.TestKey("Korvel\\User\\Layout\\Again\\Layout\\Sub"));
    EXPECT_FALSE(nested.TestKey("Korvel\\User\\Layout\\Again\\Layout\\Again"));
}

TEST_F(RegEntryTest, ServersOfRegisteredComponents)
{
    RegEntry entry;
    // An unknown component yields an empty path, not an error.
    EXPECT_EQ(entry.GetServer("Missing.Component"), "");
    RegisterComponentServer("Korvel.Inproc", "/usr/lib/korvel/inproc.so");
    // Registered with the extra true argument, this server is still found by GetServer, here under
    // a lower-case name.
    RegisterComponentServer("Korvel.Local", "/usr/bin/korvel-local", true);
    EXPECT_EQ(entry.GetServer("Korvel.Inproc"), "/usr/lib/korvel/inproc.so");
    EXPECT_EQ(entry.GetServer("korvel.local"), "/usr/bin/korvel-local");

    // Removing one registration leaves the other untouched.
    entry.RemoveProgID("Korvel.Inproc");
    EXPECT_EQ(entry.GetServer("Korvel.Inproc"), "");
    EXPECT_EQ(entry.GetServer("Korvel.Local"), "/usr/bin/korvel-local");
}

TEST_F(RegEntryTest, InternationalValues)
{
    RegEntry entry;
    entry.CreateKey("Common\\Tools\\Item");
    entry.SetString("Caption", "Probe");
    entry.SetString("CaptionDEU", "Taster");
    // 1031 selects the value whose name carries the DEU suffix; 1036 has no suffixed value here
    // and falls back to the plain name.
    EXPECT_EQ(entry.GetStringInternational("Caption", 1031), "Taster");
    EXPECT_EQ(entry.GetStringInternational("Caption", 1036), "Probe");
}

TEST_F(RegEntryTest, CopyRaisesWhenTheStoreRefusesTheWrite)
{
    // The file behind the temporary registry, opened again below through a raw sqlite connection.
    const std::string path = ConfigStore::DefaultPath();
    RegEntry source;
    source.CreateKey("Korvel\\User");
    source.SetString("Name", "Ann");
    // A busy timeout of 50 keeps the wait for the lock short, so the blocked write fails soon
    // instead of hanging.
    source.Store().SetBusyTimeout(50);

    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock on the second connection, so Copy cannot write until
    // the COMMIT below.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    // Copy must raise while the lock is held; the lock is released right after so the test can go
    // on using the store.
    const test::Raised raised = test::RaisedBy([&] { source.Copy("Korvel\\Backup"); });
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // 5000, not the 5001 of a failed open, with the store's own error text mentioning the lock.
    EXPECT_EQ(raised.number, 5000);
    EXPECT_NE(raised.description.find("locked"), std::string::npos) << raised.description;
    // Nothing of the copy remains: the destination key was not left half made.
    EXPECT_FALSE(source.TestKey("Korvel\\Backup"));
}

TEST_F(RegEntryTest, CopyOfAWideAndDeepTreeKeepsEveryKey)
{
    RegEntry setup;
    // Fifty sibling keys, each with a value, plus one chain 400 levels deep give the copy both
    // breadth and depth.
    for (int i = 0; i < 50; ++i) {
        setup.CreateKey("Tree\\Wide" + std::to_string(i));
        setup.SetString("I", std::to_string(i));
    }
    setup.CreateKey("Tree\\" + test::DeepPath(400));
    setup.SetString("V", "deep");
    setup.OpenKey("Tree");
    // The copy must keep every key: the 51 subkeys are the 50 wide ones plus the first level of
    // the deep chain.
    setup.Copy("Copy");
    RegEntry copy;
    copy.OpenKey("Copy\\Wide37");
    EXPECT_EQ(copy.GetString("I"), "37");
    copy.OpenKey("Copy\\" + test::DeepPath(400));
    EXPECT_EQ(copy.GetString("V"), "deep");
    std::vector<std::string> subkeys;
    copy.OpenKey("Copy");
    EXPECT_EQ(copy.Query(subkeys), 51);
}

} // namespace
} // namespace korvel
