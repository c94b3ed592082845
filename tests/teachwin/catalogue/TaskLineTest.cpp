/*
 * Tests the functions that build teach command lines from a teach mode and a measure wizard name,
 * and the readers of the wizard and startup settings in the registry store. Each table pairs a
 * mode or flag with the exact text expected, so a change in spacing, quoting or order fails here.
 * The store test keeps a test::TempRegistry alive for its whole body and writes keys through
 * RegEntry between calls, which shows that each Read function consults the store on every call.
 */
#include "teachwin/catalogue/TeachCatalogue.h"

#include "services/RegEntry.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace korvel {
namespace {

TEST(TaskLine, PiecesPerMode)
{
    struct Case
    {
        int mode;
        const char *suffix, *quoted, *prefix, *probeSuffix;
    };
    // Only Program uses the "TEACH " prefix and no probe suffix; Run and None match Measure in
    // prefix and probe suffix. Only Measure adds the measure-only switches, and inside the quoted
    // wizard option each of their slashes is doubled.
    const Case cases[] = {
        {TeachMode::Program, "", R"( /MEASURE="W.X")", "TEACH ", ""},
        {TeachMode::Measure, " /MEASUREONLY /ACTUALSONLY",
         R"( /MEASURE="W.X //MEASUREONLY //ACTUALSONLY")", "INTERRUPT ", " /NOCODE"},
        {TeachMode::Run, "", R"( /MEASURE="W.X")", "INTERRUPT ", " /NOCODE"},
        {TeachMode::None, "", R"( /MEASURE="W.X")", "INTERRUPT ", " /NOCODE"},
    };
    for (const Case &c : cases) {
        // Labels any failure inside the loop with the mode value, since the four expectations
        // share one line of source.
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(MeasureOnlySuffix(c.mode), c.suffix);
        EXPECT_EQ(QuotedWizardOption(c.mode, "W.X"), c.quoted);
        EXPECT_EQ(ProbePrefix(c.mode), c.prefix);
        EXPECT_EQ(ProbeSuffix(c.mode), c.probeSuffix);
    }
}

TEST(TaskLine, AutomaticDatumLines)
{
    // The plain task line leaves the wizard unquoted and adds no mode switches, unlike
    // AutoDatumCommandLine below.
    EXPECT_EQ(AutoDatumTaskLine("MeasureTasks.Measure"),
              "RefFrameTasks.Agent /MEASURE=MeasureTasks.Measure");
    struct Case
    {
        int mode;
        bool refFrame16;
        const char *line;
    };
    // The refFrame16 flag puts /SETREFFRAME16 before the /MEASURE option. Measure mode adds
    // //MEASUREONLY inside the quotes and /NOSKIPBLOCK after them. Both forms use the "TEACH "
    // prefix.
    const Case cases[] = {
        {TeachMode::Program, false, R"(TEACH RefFrameTasks.Agent /MEASURE="MeasureTasks.Measure")"},
        {TeachMode::Measure, false,
         R"(TEACH RefFrameTasks.Agent /MEASURE="MeasureTasks.Measure //MEASUREONLY" /NOSKIPBLOCK)"},
        {TeachMode::Program, true,
         R"(TEACH RefFrameTasks.Agent /SETREFFRAME16 /MEASURE="MeasureTasks.Measure")"},
        {TeachMode::Measure, true,
         R"(TEACH RefFrameTasks.Agent /SETREFFRAME16 /MEASURE="MeasureTasks.Measure //MEASUREONLY" /NOSKIPBLOCK)"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(AutoDatumCommandLine(c.mode, "MeasureTasks.Measure", c.refFrame16), c.line);
}

TEST(TaskLine, MeasureWizardFallsBackToTheDefault)
{
    // Empty or whitespace-only names fall back to the default wizard; any other name is trimmed of
    // surrounding spaces.
    EXPECT_EQ(MeasureWizardOrDefault(""), "MeasureTasks.Measure");
    EXPECT_EQ(MeasureWizardOrDefault("   "), "MeasureTasks.Measure");
    EXPECT_EQ(MeasureWizardOrDefault("Acme.Wizard"), "Acme.Wizard");
    EXPECT_EQ(MeasureWizardOrDefault(" Acme.Wizard "), "Acme.Wizard");
}

TEST(TaskLine, SettingsAreReadFromTheStore)
{
    test::TempRegistry registry;
    // With no key present, the full wizard falls back to its default, the simple wizard stays
    // empty and the startup check is false.
    EXPECT_EQ(ReadMeasureWizard(), "MeasureTasks.Measure") << "no key at all";
    EXPECT_EQ(ReadSimpleMeasureWizard(), "");
    EXPECT_FALSE(ReadStartupDalvino());

    RegEntry settings;
    settings.CreateKey("Korvel\\Settings");
    settings.SetString("MeasureWizard", "Acme.Wizard");
    settings.SetString("SimpleMeasureWizard", "Acme.Simple");
    RegEntry common;
    common.CreateKey("Common");
    common.SetString("StartupApp", "Dalvino");
    EXPECT_EQ(ReadMeasureWizard(), "Acme.Wizard");
    EXPECT_EQ(ReadSimpleMeasureWizard(), "Acme.Simple");
    // ReadStartupDalvino is true here because StartupApp under Common holds "Dalvino"; "Other"
    // below makes it false.
    EXPECT_TRUE(ReadStartupDalvino());

    // Re-read every time: a changed setting shows at the next build.
    settings.SetString("MeasureWizard", "");
    common.SetString("StartupApp", "Other");
    // An empty stored wizard is treated like a missing one and yields the default name.
    EXPECT_EQ(ReadMeasureWizard(), "MeasureTasks.Measure");
    EXPECT_FALSE(ReadStartupDalvino());
}

} // namespace
} // namespace korvel
