/*
 * Tests the string resources. Texts are looked up by number in tab-separated tables, named by a
 * three-letter language code and the thousand block of the id, found in a program folder or in the
 * Bin folder of the install directory read from the registry. The loaded tables are global state,
 * so SetUp and TearDown close them and reset the program folder around every test. No lookup
 * returns text until a language is set, and a missing id falls back to its block's base text with
 * the id inserted.
 */
#include "services/StringRes.h"
#include "services/RegEntry.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace korvel {
namespace {

// The text returned when a lookup finds no table, or finds the table but neither the id nor a base
// text.
constexpr const char *kNotFound = "Error: Resource File Not Found";

// Tables in a program folder of their own, and an install folder with a Bin folder.
class StringResTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Closing first drops any tables an earlier test left loaded.
        CloseResStrings();
        SetProgramFolder(program.Path());
        // The English 44000 block has a base text with %0%, a plain text, a text with an escaped
        // line break and one with three placeholders; the German table begins with extra leading
        // bytes and uses CR LF, so the reader must handle both.
        program.Write("ENU44000.txt",
                      "# window titles\n44000\t[Text %0% is missing]\n"
                      "44196\tMeasure mode\n44008\tReplace %0%?\\nIt exists.\n"
                      "44010\t%0% and %1% and %2%\n");
        program.Write("DEU44000.txt",
                      "\xEF\xBB\xBF"
                      "44000\t[Text %0% fehlt]\r\n44196\tMessmodus\r\n");
        program.Write("ENU40000.txt", "40117\tProgram\n");
        // Block 42000 exists only in the install folder's Bin, reached through the
        // InstallDirectory setting written below.
        install.Write("Bin/ENU42000.txt", "42000\t[%0%]\n42178\tQuestion\n");
        RegEntry entry;
        entry.CreateKey("Common");
        entry.SetString("InstallDirectory", install.Path());
    }
    void TearDown() override
    {
        CloseResStrings();
        // Resets the program folder, so the next test searches only where it sets.
        SetProgramFolder("");
    }

    test::TempRegistry registry;
    test::TempDir program;
    test::TempDir install;
};

TEST_F(StringResTest, NothingBeforeALanguageIsSet)
{
    // With no language chosen, every lookup gives empty text and FindResLibrary gives 0.
    EXPECT_EQ(GetResString(44196), "");
    EXPECT_EQ(GetResStringFormat(44008, "X"), "");
    EXPECT_EQ(GetDisplayText("@44196"), "");
    EXPECT_EQ(FindResLibrary(44196), 0);
}

TEST_F(StringResTest, LanguagesChooseTheirTables)
{
    EXPECT_EQ(LanguageCode(0), "ENU");
    EXPECT_EQ(LanguageCode(1031), "DEU");
    // -1 maps to PIG, and an unknown code such as 4711 maps to ENU.
    EXPECT_EQ(LanguageCode(-1), "PIG");
    EXPECT_EQ(LanguageCode(4711), "ENU");
    EXPECT_EQ(ResLibraryName(105000, "ENU"), "ENU105000.txt");
    // The id is rounded down to its thousand block: 44196 is looked up in DEU44000.txt.
    EXPECT_EQ(ResLibraryName(44196, "DEU"), "DEU44000.txt");

    SetResLanguage(0);
    EXPECT_EQ(GetResString(44196), "Measure mode");
    SetResLanguage(1031);
    EXPECT_EQ(GetResString(44196), "Messmodus");
    // A handle to the loaded table that holds the id's block.
    const int32_t german = FindResLibrary(44196);
    SetResLanguage(1031); // the same language keeps its tables
    EXPECT_EQ(FindResLibrary(44196), german);
    SetResLanguage(1036); // French tables do not exist here
    EXPECT_EQ(GetResString(44196), kNotFound);
    std::string text;
    EXPECT_FALSE(LookupResLibrary(german, 44196, text)); // released with the change
    // Asking for 1033 directly finds the English text while French is still selected.
    EXPECT_EQ(GetResString(44196, 1033), "Measure mode");
}

TEST_F(StringResTest, TablesAreFoundInTheInstallBinFolder)
{
    SetResLanguage(1033);
    EXPECT_EQ(GetResString(42178), "Question");
    RegEntry entry;
    entry.CreateKey("Common");
    // With InstallDirectory emptied and the tables reloaded, the Bin folder is no longer searched,
    // so 42178 is not found.
    entry.SetString("InstallDirectory", "");
    CloseResStrings();
    SetResLanguage(1033);
    EXPECT_EQ(GetResString(42178), kNotFound);
    // Block 11000 has no table in either folder here.
    EXPECT_EQ(GetResString(11481), kNotFound);
}

TEST_F(StringResTest, MissingTextsFallBackToTheBlockBase)
{
    SetResLanguage(1033);
    // 44999 is absent, so the base text of block 44000 is used, with the id put into %0%.
    EXPECT_EQ(GetResString(44999), "[Text 44999 is missing]");
    EXPECT_EQ(GetResString(40118), kNotFound); // the block has no base text
    // Block 45000 gets a table holding only 45001, so a request for 45000 finds neither the id nor
    // a base text.
    program.Write("ENU45000.txt", "45001\tonly this\n");
    EXPECT_EQ(GetResString(45000), kNotFound);
}

TEST_F(StringResTest, PlaceholdersAreReplacedInOrder)
{
    SetResLanguage(1033);
    // The escaped \n in the table becomes a real line break.
    EXPECT_EQ(GetResStringFormat(44008, "Bracket"), "Replace Bracket?\nIt exists.");
    // A nullopt argument leaves its placeholder %1% as it is; an integer is written as its digits.
    EXPECT_EQ(GetResStringFormat(44010,
                                 std::vector<std::optional<Variant>> {Variant("a"), std::nullopt,
                                                                      Variant(int16_t(3))}),
              "a and %1% and 3");
    // Later rounds see inserted text; a round never rescans what it inserted.
    EXPECT_EQ(GetResStringFormat(44010, "<%1%>", "b", "%2%"), "<b> and b and %2%");
    // An argument that has no text form is skipped.
    EXPECT_EQ(GetResStringFormat(
                  44010, std::vector<std::optional<Variant>> {Variant::Null(), Variant(1.5)}),
              "%0% and 1.5 and %2%");
}

TEST_F(StringResTest, DisplayTexts)
{
    SetResLanguage(1033);
    // An @ followed by digits is looked up as an id.
    EXPECT_EQ(GetDisplayText("@40117"), "Program");
    // A one-character text is returned as it is; longer texts, the empty text and an @ without
    // digits are put in brackets.
    EXPECT_EQ(GetDisplayText("X"), "X");
    EXPECT_EQ(GetDisplayText("Calibrate"), "[Calibrate]");
    EXPECT_EQ(GetDisplayText(""), "[]");
    EXPECT_EQ(GetDisplayText("@abc"), "[@abc]");
}

TEST_F(StringResTest, StartupLanguageComesFromTheSettings)
{
    EXPECT_EQ(ConfiguredLanguage(), 1033); // key missing
    RegEntry entry;
    entry.CreateKey("Korvel\\Settings");
    EXPECT_EQ(ConfiguredLanguage(), 1033); // value empty
    entry.SetString("DefaultLanguage", "1031");
    EXPECT_EQ(ConfiguredLanguage(), 1031);
    entry.SetString("DefaultLanguage", "German");
    // A value that is not a number falls back to 1033, as for a missing key.
    EXPECT_EQ(ConfiguredLanguage(), 1033);

    // Sets the language the way startup does, so lookups work until the tables are closed.
    ApplyStartupLanguage(1031);
    EXPECT_EQ(GetResString(44196), "Messmodus");
    CloseResStrings();
    // After closing, lookups are empty again, as before any language was set.
    EXPECT_EQ(GetResString(44196), "");
}

TEST(StringTableParseTest, SkipsWhatIsNotATextLine)
{
    const auto rows = ParseStringTable("# comment\n\n44001\tA\\tB\\\\C\\x\n"
                                       "abc\tno id\n44002 no tab\n\t44003\n44004\t\n");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].first, 44001);
    EXPECT_EQ(rows[0].second, "A\tB\\C\\x");
    EXPECT_EQ(rows[1].first, 44004);
    // An id followed by a tab and no text gives an empty text; the line is not skipped.
    EXPECT_EQ(rows[1].second, "");
}

} // namespace
} // namespace korvel
