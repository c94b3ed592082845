/*
 * Tests how launcher lists are read from configuration: a bar-separated SubMenus text is split
 * into entry names, tool entries become utility list items built from their Caption and ProgID,
 * and numbered application keys become an application list. Each test passes a ConfigReader built
 * from a fixed map. The map is keyed by section path and value name, and any pair not in it reads
 * as an empty string.
 */
#include "repository/LauncherLists.h"
#include "services/StringRes.h"

#include <gtest/gtest.h>

#include <map>

namespace korvel {
namespace {

using Values = std::map<std::pair<std::string, std::string>, std::string>;

// The lambda captures the map by value, so the reader stays usable after the caller's map is gone.
// Looking up a pair that is not in the map returns an empty string, which is how these tests model
// a setting that is absent.
ConfigReader Reader(const Values &values)
{
    return [values](const std::string &key, const std::string &value) {
        const auto found = values.find({key, value});
        return found == values.end() ? std::string() : found->second;
    };
}

// Only a bar at the very end is dropped. So "A|B|" gives two names, "A||B" keeps its empty middle
// name and a lone "|" gives one empty name. Spaces around the whole text are trimmed, and an empty
// text gives no names at all.
TEST(LauncherListsTest, SubMenusSplitAtEveryBarButATrailingOne)
{
    using List = std::vector<std::string>;
    struct Row
    {
        const char *text;
        List names;
    };
    const Row rows[] = {
        {"", {}},
        {"A", {"A"}},
        {"A|B", {"A", "B"}},
        {"A||B", {"A", "", "B"}},
        {"A|B|", {"A", "B"}},
        {"  A|B  ", {"A", "B"}},
        {"|", {""}},
    };
    for (const Row &row : rows) {
        // The trace tags a failure with the input text, since the loop alone would not show which
        // row failed.
        SCOPED_TRACE(row.text);
        EXPECT_EQ(SplitSubMenus(row.text), row.names);
    }
}

TEST(LauncherListsTest, UtilityListSkipsSeparatorsBuiltInsAndEmptyCaptions)
{
    SetResLanguage(0);
    // SubMenus names seven entries, but only Probe, Fixture and Letter survive. Sep has the
    // caption "-", Empty has no caption, and Run and Builtin both have captions starting with "@".
    const Values values = {
        {{"Common\\Tools", "SubMenus"}, "Probe|Sep|Run|Empty|Builtin|Fixture|Letter|"},
        {{"Common\\Tools\\Probe", "Caption"}, "Probe Calibration"},
        {{"Common\\Tools\\Probe", "ProgID"}, "Korvel.ProbeCal"},
        {{"Common\\Tools\\Sep", "Caption"}, "-"},
        {{"Common\\Tools\\Run", "Caption"}, "@11482"},
        {{"Common\\Tools\\Run", "ProgID"}, "Korvel.Run"},
        {{"Common\\Tools\\Empty", "ProgID"}, "Korvel.Empty"},
        {{"Common\\Tools\\Builtin", "Caption"}, "@40117"},
        {{"Common\\Tools\\Fixture", "Caption"}, "Fixture check"},
        {{"Common\\Tools\\Fixture", "ProgID"}, "@/parts/Fixture/partinfo.ini@"},
        {{"Common\\Tools\\Letter", "Caption"}, "X"},
        {{"Common\\Tools\\Letter", "ProgID"}, "Korvel.X"},
    };
    const std::vector<UtilityEntry> entries = ReadUtilityEntries(Reader(values));
    ASSERT_EQ(entries.size(), 3u);
    // A caption longer than one letter is bracketed in listText, while the one-letter "X" stays
    // bare. UtilityResult then joins ProgID, "[" and listText, giving "Korvel.ProbeCal[[Probe
    // Calibration]".
    EXPECT_EQ(entries[0].listText, "[Probe Calibration]");
    EXPECT_EQ(UtilityResult(entries[0]), "Korvel.ProbeCal[[Probe Calibration]");
    // A ProgID that starts and ends with "@" comes back whole, with no caption joined to it.
    EXPECT_EQ(UtilityResult(entries[1]), "@/parts/Fixture/partinfo.ini@");
    EXPECT_EQ(entries[2].listText, "X");
    EXPECT_EQ(UtilityResult(entries[2]), "Korvel.X[X");
}

TEST(LauncherListsTest, ApplicationsStopAtASecondEntryOfTheSameName)
{
    // Keys are read in the order given. Key 2 has an empty name and is skipped, and key 4 repeats
    // "Editor", which stops the listing. So key 5 ("Viewer") is never reached, and the repeated
    // name is kept in duplicateName.
    const Values values = {
        {{"Korvel\\Applications\\1", "AppName"}, "Editor"},
        {{"Korvel\\Applications\\2", "AppName"}, ""},
        {{"Korvel\\Applications\\3", "AppName"}, "Calculator"},
        {{"Korvel\\Applications\\4", "AppName"}, "Editor"},
        {{"Korvel\\Applications\\5", "AppName"}, "Viewer"},
    };
    const ApplicationList list = ListApplications({"1", "2", "3", "4", "5"}, Reader(values));
    ASSERT_EQ(list.entries.size(), 2u);
    EXPECT_EQ(list.entries[0].key, "1");
    EXPECT_EQ(list.entries[1].name, "Calculator");
    EXPECT_EQ(list.duplicateName, "Editor");
    EXPECT_EQ(FindApplication(list, "Calculator")->key, "3");
    EXPECT_FALSE(FindApplication(list, "Viewer"));
    // An empty key list gives an empty list rather than an error.
    EXPECT_TRUE(ListApplications({}, Reader(values)).entries.empty());
}

} // namespace
} // namespace korvel
