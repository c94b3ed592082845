/*
 * Checks how the shipped defaults.reg text is imported into a fresh SQLite settings store. On a
 * first run every value arrives, and DATA is given as /home/op/.local/korvel, which is why each
 * expected path begins with it. Values the user set earlier survive, and the rest of their key is
 * still filled in. A second import finds nothing to add, and text that is not a settings file is
 * refused with an error. Each test opens its own store in a temporary directory, so no settings
 * carry over from one test to the next.
 */
#include "teachwin/DefaultSettings.h"
#include "services/ConfigStore.h"
#include "services/RegEntry.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace korvel {
namespace {

std::string ShippedDefaults()
{
    // Binary mode passes the file's line endings to the importer unchanged; the source directory
    // comes from the build, so the test reads the same file that ships.
    std::ifstream file(std::string(KORVEL_SOURCE_DIR) + "/resources/defaults.reg",
                       std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

class DefaultSettingsTest : public testing::Test
{
protected:
    // Returns "<no key>" when the key is missing, so a test can tell an absent key apart from an
    // empty value; TestKey is checked before OpenKey for that reason.
    std::string Value(const std::string &key, const std::string &name)
    {
        RegEntry entry(store);
        if (!entry.TestKey(key))
            return "<no key>";
        entry.OpenKey(key);
        return entry.GetString(name);
    }
    // Every import uses the same shipped text and the same DATA folder, so the expected values
    // below are that folder with Parts and Parts/QuickTeach added.
    bool Import(std::vector<std::string> &imported, std::string &error)
    {
        return ImportMissingValues(*store, ShippedDefaults(), {{"DATA", "/home/op/.local/korvel"}},
                                   imported, error);
    }

    test::TempDir dir;
    // Members are initialised in the order they are declared, so dir must come before store: the
    // temporary directory has to exist before dir.File names the database inside it.
    std::shared_ptr<ConfigStore> store = ConfigStore::Open(dir.File("registry.sqlite3"));
};

TEST_F(DefaultSettingsTest, FirstRunGetsAWorkingSetUpWithTheScratchProgramInTheRepository)
{
    std::vector<std::string> imported;
    std::string error;
    ASSERT_TRUE(Import(imported, error)) << error;
    // imported names the keys that received at least one value, so a first run into an empty store
    // cannot leave it empty.
    EXPECT_FALSE(imported.empty());
    EXPECT_EQ(Value("Common", "RepositoryRoot"), "/home/op/.local/korvel/Parts");
    // The controller creates the scratch program in the repository under this name.
    EXPECT_EQ(Value("Korvel\\Settings", "QuickTeach"), "/home/op/.local/korvel/Parts/QuickTeach");
    EXPECT_EQ(Value("Korvel\\Settings", "PartProjectManagerProgID"),
              "KorvelProjects.PartProjectManager");
    EXPECT_EQ(Value("Korvel\\Settings", "MeasureWizard"), "MeasureTasks.Measure");
    EXPECT_NE(Value("Korvel\\Settings", "PromptMonitor"), "");
}

TEST_F(DefaultSettingsTest, AValueTheUserSetIsKeptAndTheRestOfItsKeyArrives)
{
    // Set before the first start: one value of a key the defaults also fill.
    RegEntry settings(store);
    settings.CreateKey("Korvel\\Settings");
    settings.SetString("Touchscreen", "1");
    settings.SetString("MeasureWizard", "MyTasks.Measure");

    std::vector<std::string> imported;
    std::string error;
    ASSERT_TRUE(Import(imported, error)) << error;
    EXPECT_EQ(Value("Korvel\\Settings", "Touchscreen"), "1");
    EXPECT_EQ(Value("Korvel\\Settings", "MeasureWizard"), "MyTasks.Measure");
    // The values the user's key lacked are there: the scratch program has its folder.
    EXPECT_EQ(Value("Korvel\\Settings", "QuickTeach"), "/home/op/.local/korvel/Parts/QuickTeach");
    EXPECT_EQ(Value("Korvel\\Settings", "PartProjectManagerProgID"),
              "KorvelProjects.PartProjectManager");
    EXPECT_EQ(Value("Common", "RepositoryRoot"), "/home/op/.local/korvel/Parts");
    // The entries in imported may carry a prefix before the key path, so only the last 15
    // characters, "Korvel\\Settings", are compared; checking the size first keeps compare from
    // throwing on a shorter name.
    EXPECT_NE(std::find_if(imported.begin(), imported.end(),
                           [](const std::string &key) {
                               return key.size() >= 15
                                   && key.compare(key.size() - 15, 15, "Korvel\\Settings") == 0;
                           }),
              imported.end())
        << "the key the user had is among those that received values";

    // A value the user changed later is not put back, and a second start imports nothing.
    settings.SetString("QuickTeach", "/data/scratch");
    imported.clear();
    ASSERT_TRUE(Import(imported, error)) << error;
    // By now every value in the defaults exists in the store, so nothing is imported, and the
    // changed QuickTeach is not overwritten.
    EXPECT_TRUE(imported.empty());
    EXPECT_EQ(Value("Korvel\\Settings", "QuickTeach"), "/data/scratch");
}

TEST_F(DefaultSettingsTest, TextThatIsNoRegFileIsRefusedAndChangesNothing)
{
    std::vector<std::string> imported;
    std::string error;
    // An empty substitution map is enough here, since the text is refused before any value is
    // written; the Common key is still absent afterwards.
    EXPECT_FALSE(ImportMissingValues(*store, "not a settings file", {}, imported, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(Value("Common", "RepositoryRoot"), "<no key>");
}

} // namespace
} // namespace korvel
