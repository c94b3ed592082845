/*
 * Checks how teach settings taken from the registry become the header lines of a part program.
 * FormatSetting turns stored text into a fixed-decimal string and divides by 25.4 when asked for
 * inches. SettingsHeaderLines and DisplayModeCommand map the mode words to command and line pairs.
 * MotionHeaderLines formats the motion values with two decimal counts and an optional table-speed
 * line. ReadTeachSettings fills a TeachSettings from a user key. The tests pin the exact output
 * text, including rounding, bad input and the decimal point under another locale.
 */
#include "server/TeachSettings.h"

#include "services/RegEntry.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <clocale>

namespace korvel {
namespace {

// One row of the parameterised FormatSetting test: name becomes the test's suffix, value is the
// stored text, decimals and inch are passed straight through, and expected is the exact string.
struct FormatRow
{
    const char *name;
    const char *value;
    int decimals;
    bool inch;
    const char *expected;
};

class FormatSettingTest : public ::testing::TestWithParam<FormatRow>
{
};

TEST_P(FormatSettingTest, Formats)
{
    EXPECT_EQ(FormatSetting(GetParam().value, GetParam().decimals, GetParam().inch),
              GetParam().expected);
}

// Worked rows: "InchSpeed" gives 254 / 25.4 = 10, so "10.0000". "BlanksIgnored" reads " 1 2.5" as
// 12.5, so blanks inside the number are dropped. "LeadingNumberOnly" stops at the first character
// that is no part of a number. Empty or non-numeric text gives zero. "0.125" at two decimals gives
// "0.13", so an exact half rounds away from zero.
INSTANTIATE_TEST_SUITE_P(
    Rows, FormatSettingTest,
    ::testing::Values(FormatRow {"Metric", "10", 4, false, "10.0000"},
                      FormatRow {"Inch", "10", 4, true, "0.3937"},
                      FormatRow {"ThreeDecimals", "2.5", 3, false, "2.500"},
                      FormatRow {"InchSpeed", "254", 4, true, "10.0000"},
                      FormatRow {"TwoDecimals", "10", 2, false, "10.00"},
                      FormatRow {"Empty", "", 4, false, "0.0000"},
                      FormatRow {"NotANumber", "abc", 4, false, "0.0000"},
                      FormatRow {"LeadingNumberOnly", "12.5mm", 1, false, "12.5"},
                      FormatRow {"BlanksIgnored", " 1 2.5", 1, false, "12.5"},
                      FormatRow {"RoundsHalfAwayFromZero", "0.125", 2, false, "0.13"},
                      FormatRow {"Negative", "-2.25", 1, false, "-2.3"},
                      FormatRow {"SmallValueKeepsLeadingZero", "0.05", 4, false, "0.0500"},
                      FormatRow {"Exponent", "1E2", 1, false, "100.0"}),
    [](const auto &info) { return std::string(info.param.name); });

// Under a German numeric locale ',' is the decimal point, yet "2,5" yields "2.000": FormatSetting
// reads only '.' as a point and stops at the comma. The old locale name is copied into a string
// because the pointer setlocale returns may be overwritten by the next call. If neither locale
// name is installed, the test runs in the current locale.
TEST(FormatSettingLocaleTest, PointWhateverTheLocale)
{
    const char *old = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = old ? old : "C";
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        std::setlocale(LC_NUMERIC, "de_DE");
    EXPECT_EQ(FormatSetting("2,5", 3, false), "2.000"); // "," is no decimal point here
    EXPECT_EQ(FormatSetting("2.5", 3, false), "2.500");
    // Puts back the saved numeric locale so later tests parse and print numbers as before.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

// A default-constructed TeachSettings gives six lines in a fixed order: units, remeasure,
// tolerance mode, true position, display mode and tip file. The tip file name is wrapped in '@' in
// both the command and the line.
TEST(HeaderLinesTest, DefaultsAreMetricBilateralMmcCartesianStandardTipFile)
{
    const std::vector<HeaderLine> expected = {
        {"ME", "Metric"}, {"R0", "RemeasureOff"}, {"BL", "Bilateral"},
        {"MM", "Mmc"},    {"RD", "Cartesian"},    {"FP @PRBSTRG@", "Tipfile \"@PRBSTRG@\""},
    };
    EXPECT_EQ(SettingsHeaderLines(TeachSettings {}), expected);
    EXPECT_EQ(DisplayModeCommand(TeachSettings {}), "RD");
}

TEST(HeaderLinesTest, ChosenSettings)
{
    TeachSettings settings;
    settings.units = "Inch";
    settings.remeasure = true;
    settings.toleranceMode = "Limit";
    settings.truePosition = "RFS";
    settings.displayMode = "Polar";
    settings.defaultProbeFile = "MYTIPS";
    const std::vector<HeaderLine> expected = {
        {"IN", "Inch"}, {"R1", "RemeasureOn"}, {"LM", "Limit"},
        {"RS", "Rfs"},  {"PF", "Polar"},       {"FP @MYTIPS@", "Tipfile \"@MYTIPS@\""},
    };
    EXPECT_EQ(SettingsHeaderLines(settings), expected);
    EXPECT_EQ(DisplayModeCommand(settings), "PF");
}

// Only the exact words "Inch", "Limit" and "Polar" select those modes; any other letter case falls
// back to the defaults, as the metric, bilateral and Cartesian lines show.
TEST(HeaderLinesTest, WordsCompareWithLetterCase)
{
    TeachSettings settings;
    settings.units = "inch";
    settings.toleranceMode = "limit";
    settings.displayMode = "polar";
    const auto lines = SettingsHeaderLines(settings);
    EXPECT_EQ(lines[0], (HeaderLine {"ME", "Metric"}));
    EXPECT_EQ(lines[2], (HeaderLine {"BL", "Bilateral"}));
    EXPECT_EQ(lines[4], (HeaderLine {"RD", "Cartesian"}));
    // Lower-case "inch" is metric work: nothing is divided by 25.4.
    settings.probeSpeed = "254";
    EXPECT_EQ(MotionHeaderLines(settings, 4, 3, false)[0].command, "SD 254.0000");
}

// With units "Inch", every value except the table speed is divided by 25.4: 254 becomes 10.0000,
// 2.54 becomes 0.1000, and 25.4 and 12.7 become 1.0000 and 0.5000. The table speed keeps 254 and
// uses the second decimal count (3). Passing true adds the TableSpeed line, which makes nine
// lines.
TEST(MotionLinesTest, InchDividesAllButTheTableSpeed)
{
    TeachSettings settings;
    settings.units = "Inch";
    settings.probeSpeed = "254";
    settings.tableSpeed = "254";
    settings.overDrive = "2.54";
    settings.moveToleranceX = "25.4";
    settings.moveToleranceY = "12.7";
    settings.moveToleranceZ = "0";
    const auto lines = MotionHeaderLines(settings, 4, 3, true);
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[0], (HeaderLine {"SD 10.0000", "Speed \"10.0000\""}));
    EXPECT_EQ(lines[1], (HeaderLine {"SW 254.000", "TableSpeed \"254.000\""}));
    EXPECT_EQ(lines[2], (HeaderLine {"OD 0.1000", "OverDrive \"0.1000\""}));
    EXPECT_EQ(lines[7],
              (HeaderLine {"TU 1.0000,0.5000,0.0000", "MoveTolerance \"1.0000,0.5000,0.0000\""}));
}

// With false there is no TableSpeed line, leaving eight. The first word of each line gives their
// order, and each tolerance triple is joined by commas.
TEST(MotionLinesTest, OrderWithoutRotaryTable)
{
    TeachSettings settings;
    settings.probeSpeed = "10";
    settings.touchToleranceX = "0.5";
    settings.touchToleranceY = "0.5";
    settings.touchToleranceZ = "0.5";
    const auto lines = MotionHeaderLines(settings, 4, 3, false);
    std::vector<std::string> words;
    for (const auto &line : lines)
        words.push_back(line.line.substr(0, line.line.find(' ')));
    EXPECT_EQ(words,
              (std::vector<std::string> {"Speed", "OverDrive", "Altitude", "Backoff", "Clearance",
                                         "TouchSpeed", "MoveTolerance", "TouchTolerance"}));
    EXPECT_EQ(lines[0].line, "Speed \"10.0000\"");
    EXPECT_EQ(lines[7].command, "TV 0.5000,0.5000,0.5000");
}

// TempRegistry gives the test a registry of its own. The inner block ends the RegEntry before
// reading, and "1" reads as true for remeasure. A key that does not exist gives empty strings and
// false rather than an error.
TEST(ReadTeachSettingsTest, ReadsTheUserKeyAndTakesMissingValuesAsEmpty)
{
    test::TempRegistry registry;
    {
        RegEntry entry;
        entry.CreateKey("Users\\Op");
        entry.SetString("Units", "Inch");
        entry.SetString("Remeasure", "1");
        entry.SetString("MoveToleranceY", "0.25");
    }
    const TeachSettings settings = ReadTeachSettings("Users\\Op");
    EXPECT_TRUE(settings.Inch());
    EXPECT_TRUE(settings.remeasure);
    EXPECT_EQ(settings.moveToleranceY, "0.25");
    EXPECT_EQ(settings.probeSpeed, "");
    const TeachSettings missing = ReadTeachSettings("Users\\Nobody");
    EXPECT_EQ(missing.units, "");
    EXPECT_FALSE(missing.remeasure);
}

} // namespace
} // namespace korvel
