/*
 * Runs korvel reg against a SQLite store named by KORVEL_REGISTRY, a fresh file in each test's
 * temporary folder. The tests cover setting, reading, listing and deleting values, importing and
 * exporting .reg text (including the classes tree), usage errors, and a store that is not a
 * database. They also check the text subcommand and the top-level help. The last test plants a
 * trigger in the store to show that a new key and its value are written together or not at all.
 */
#include "services/AtomicFile.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace korvel {
namespace {

using test::RunKorvel;

class KorvelRegTest : public testing::Test
{
protected:
    // Prepends "reg", passes input to standard input and points KORVEL_REGISTRY at store.
    test::ProgramResult Reg(std::vector<std::string> args, const std::string &input = {})
    {
        args.insert(args.begin(), "reg");
        return RunKorvel(args, input, {{"KORVEL_REGISTRY", store}});
    }
    test::TempDir dir;
    // Declared after dir, so dir exists when this initialiser calls it. A test may reassign store
    // to point later runs at another file.
    std::string store = dir.File("registry.sqlite3");
};

TEST_F(KorvelRegTest, SetGetListDelete)
{
    EXPECT_EQ(Reg({"set", "Korvel\\Settings", "InstallDirectory", "/opt/korvel"}).exitCode, 0);
    EXPECT_EQ(Reg({"set", "Korvel\\Settings", "@", "default"}).exitCode, 0);
    EXPECT_EQ(Reg({"set", "Korvel\\Settings\\Sub", "X", "1"}).exitCode, 0);

    // Key and value names are matched without regard to case.
    auto get = Reg({"get", "korvel\\settings", "installdirectory"});
    EXPECT_EQ(get.exitCode, 0);
    EXPECT_EQ(get.out, "/opt/korvel\n");

    auto list = Reg({"list", "Korvel\\Settings"});
    EXPECT_EQ(list.exitCode, 0);
    // Subkeys come first, then values as name=value; "@" names the default value.
    EXPECT_EQ(list.out, "Sub\nInstallDirectory=/opt/korvel\n@=default\n");

    auto missing = Reg({"get", "Korvel\\Settings", "Nothing"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err, "korvel reg: no value 'Nothing' in key 'Korvel\\Settings'\n");
    EXPECT_EQ(Reg({"list", "Korvel\\Missing"}).exitCode, 1);

    EXPECT_EQ(Reg({"delete", "Korvel\\Settings", "InstallDirectory"}).exitCode, 0);
    // Deleting a value that is already gone exits with 1.
    EXPECT_EQ(Reg({"delete", "Korvel\\Settings", "InstallDirectory"}).exitCode, 1);
    // Deleting a key also removes its subkeys and values, so listing it then exits with 1.
    EXPECT_EQ(Reg({"delete", "Korvel"}).exitCode, 0);
    EXPECT_EQ(Reg({"list", "Korvel"}).exitCode, 1);
}

TEST_F(KorvelRegTest, ImportExportAndClasses)
{
    // The HKEY_LOCAL_MACHINE software path is read back as the short key "Common", and the
    // HKEY_CLASSES_ROOT entry is reached with --classes.
    const std::string file = dir.Write("defaults.reg",
                                       "Windows Registry Editor Version 5.00\r\n\r\n"
                                       "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Wendlemark\\Common]\r\n"
                                       "\"StartupApp\"=\"Shell\"\r\n\r\n"
                                       "[HKEY_CLASSES_ROOT\\Korvel.Part\\Clsid]\r\n@=\"{42}\"\r\n");
    EXPECT_EQ(Reg({"import", file}).exitCode, 0);
    EXPECT_EQ(Reg({"get", "Common", "StartupApp"}).out, "Shell\n");
    EXPECT_EQ(Reg({"--classes", "get", "Korvel.Part\\Clsid", "@"}).out, "{42}\n");

    auto exported = Reg({"export", "Common"});
    EXPECT_EQ(exported.exitCode, 0);
    // The export has the header, the full key path and each value, all with CR LF and a blank line
    // after the key.
    EXPECT_EQ(exported.out,
              "Windows Registry Editor Version 5.00\r\n\r\n"
              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Wendlemark\\Common]\r\n"
              "\"StartupApp\"=\"Shell\"\r\n\r\n");
    const std::string target = dir.File("out.reg");
    // Given a file name, export writes the same bytes there that it prints otherwise.
    EXPECT_EQ(Reg({"export", "Common", target}).exitCode, 0);
    std::string written;
    ASSERT_TRUE(ReadWholeFile(target, written));
    EXPECT_EQ(written, exported.out);

    const std::string bad = dir.Write("bad.reg",
                                      "REGEDIT4\n[HKLM\\SOFTWARE\\Wendlemark\\Common]\n"
                                      "\"StartupApp\"=\"Other\"\n\"x\"=hex:zz\n");
    auto refused = Reg({"import", bad});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("line 4"), std::string::npos) << refused.err;
    EXPECT_EQ(Reg({"get", "Common", "StartupApp"}).out, "Shell\n"); // nothing was imported

    // "-" reads standard input, and a key with no values is still created.
    EXPECT_EQ(Reg({"import", "-"}, "REGEDIT4\n[HKLM\\SOFTWARE\\Wendlemark\\FromStdin]\n").exitCode,
              0);
    EXPECT_EQ(Reg({"list", "FromStdin"}).exitCode, 0);
}

TEST_F(KorvelRegTest, UsageErrorsAndBrokenStores)
{
    EXPECT_EQ(Reg({}).exitCode, 2);
    EXPECT_EQ(Reg({"get", "OnlyKey"}).exitCode, 2);
    EXPECT_EQ(Reg({"frobnicate"}).exitCode, 2);
    // A run with --verbose and a delete of the empty key name are refused as usage errors, yet a
    // list of the empty name reaches the store, as the corrupt-store case shows.
    EXPECT_EQ(Reg({"--verbose", "list", ""}).exitCode, 2);
    EXPECT_EQ(Reg({"delete", ""}).exitCode, 2);
    auto help = Reg({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("usage: korvel reg"), std::string::npos);

    // 4096 'Z' bytes lack SQLite's header, and SQLite's "not a database" message reaches standard
    // error.
    store = dir.Write("corrupt.sqlite3", std::string(4096, 'Z'));
    auto corrupt = Reg({"list", ""});
    EXPECT_EQ(corrupt.exitCode, 1);
    EXPECT_NE(corrupt.err.find("not a database"), std::string::npos) << corrupt.err;
}

TEST(KorvelTextTest, PrintsLocalisedTexts)
{
    test::TempDir dir;
    // An empty store, so the language does not come from any existing settings.
    const std::map<std::string, std::string> env = {{"KORVEL_REGISTRY", dir.File("r.sqlite3")}};
    // The argument fills the text's %0% placeholder, which must not be left in the output.
    auto english = RunKorvel({"text", "44008", "Bracket"}, {}, env);
    EXPECT_EQ(english.exitCode, 0) << english.err;
    EXPECT_NE(english.out.find("Bracket"), std::string::npos) << english.out;
    EXPECT_EQ(english.out.find("%0%"), std::string::npos);

    // The expected output shows that --language 1031 picks the German text.
    auto german = RunKorvel({"text", "40005", "--language", "1031"}, {}, env);
    EXPECT_EQ(german.out, "Abbrechen\n");
    // An unknown text number exits with 1; a non-numeric or missing argument is a usage error.
    auto missing = RunKorvel({"text", "44998"}, {}, env);
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(RunKorvel({"text", "abc"}, {}, env).exitCode, 2);
    EXPECT_EQ(RunKorvel({"text"}, {}, env).exitCode, 2);
}

TEST(KorvelTest, HelpListsTheCommands)
{
    auto help = RunKorvel({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    for (const char *command : {"reg", "ini", "text"})
        EXPECT_NE(help.out.find(std::string("  ") + command), std::string::npos) << command;
    EXPECT_EQ(RunKorvel({"nonsense"}).exitCode, 2);
}

TEST_F(KorvelRegTest, SetMakesTheKeyAndItsValueInOneWrite)
{
    // The first set creates the store's tables and the key Korvel holding X=1.
    ASSERT_EQ(Reg({"set", "Korvel", "X", "1"}).exitCode, 0);
    // A store that refuses the value after the key was made, as a kill between the two would.
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(store.c_str(), &db), SQLITE_OK);
    // The trigger aborts every insert into the vals table, so the value's write always fails.
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TRIGGER refuse BEFORE INSERT ON vals "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    auto refused = Reg({"set", "Korvel\\New\\Key", "Value", "1"});
    EXPECT_EQ(refused.exitCode, 1);
    // The new key, made in the same write as the refused value, must not exist afterwards.
    EXPECT_EQ(Reg({"list", "Korvel\\New"}).exitCode, 1) << "the key was left without its value";
    // The rest of the store is unchanged.
    EXPECT_EQ(Reg({"list", "Korvel"}).out, "X=1\n");
}

} // namespace
} // namespace korvel
