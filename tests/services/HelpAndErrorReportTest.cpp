#include "automation/NumberedError.h"
#include "services/ErrorReport.h"
#include "services/Help.h"
#include "services/RegEntry.h"
#include "services/StringRes.h"
#include "services/Trace.h"
#include "support/ScriptedOperatorDialogs.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>

namespace korvel {
namespace {

class HelpTest : public testing::Test
{
protected:
    void SetUp() override
    {
        SetProgramFolder(program.Path());
        SetHelpFile("");
        RegEntry entry;
        entry.CreateKey("Korvel\\Settings");
        entry.SetString("InstallDirectory", install.Path());
    }
    void TearDown() override
    {
        SetProgramFolder("");
        SetHelpFile("");
    }

    test::TempRegistry registry;
    test::TempDir program;
    test::TempDir install;
};

TEST_F(HelpTest, SearchOrderOfTheHelpFiles)
{
    EXPECT_FALSE(SelectHelpFile(1031, "DV"));
    EXPECT_EQ(HelpFile(), "");

    // Walk the candidates from the last to the first: each new file wins over the previous ones.
    const struct
    {
        const char *file;
        bool inProgramFolder;
    } order[] = {
        {"DVENU.txt", false},  {"DVENU.txt", true},  {"DVDEU.txt", false},  {"DVDEU.txt", true},
        {"DVENU.html", false}, {"DVENU.html", true}, {"DVDEU.html", false}, {"DVDEU.html", true},
    };
    for (const auto &candidate : order) {
        const test::TempDir &folder = candidate.inProgramFolder ? program : install;
        const std::string path = folder.Write(
            candidate.inProgramFolder ? candidate.file : std::string("Bin/") + candidate.file,
            "help");
        EXPECT_TRUE(SelectHelpFile(1031, "DV"));
        EXPECT_EQ(HelpFile(), path);
        EXPECT_EQ(IsHtmlHelp(), std::string(candidate.file).find(".html") != std::string::npos);
    }
}

TEST_F(HelpTest, GermanFallsBackToEnglishInTheBinFolder)
{
    const std::string path = install.Write("Bin/DVENU.html", "help");
    EXPECT_TRUE(SelectHelpFile(1031, "DV"));
    EXPECT_EQ(HelpFile(), path);
}

TEST_F(HelpTest, HelpOpensThroughTheDialogSeam)
{
    test::ScriptedOperatorDialogs dialogs;
    ShowHelpContext(17); // no help file: nothing happens
    EXPECT_TRUE(dialogs.Questions().empty());

    const std::string path = program.Write("DVENU.html", "help");
    ASSERT_TRUE(SelectHelpFile(1033, "DV"));
    ShowHelpContext(17);
    ShowHelpSearch();
    ShowHelpOnHelp();
    ShowHelpContents();
    ASSERT_EQ(dialogs.Questions().size(), 4u);
    const auto &q = dialogs.Questions();
    EXPECT_EQ(q[0].text, path);
    EXPECT_EQ(q[0].number, 17);
    EXPECT_EQ(q[1].style, static_cast<int16_t>(HelpCommand::Search));
    EXPECT_EQ(q[1].number, 902);
    EXPECT_EQ(q[2].number, 900);
    EXPECT_EQ(q[3].style, static_cast<int16_t>(HelpCommand::Contents));
}

TEST(ErrorReportTest, ShowsDescriptionAndSourceWithOkOnly)
{
    test::ScriptedOperatorDialogs dialogs;
    dialogs.AnswerMessageBox(kResultOk);
    ShowErrorReport(NumberedError(5001, "RegEntry.OpenInternal", "Unable to open key: X"));
    ASSERT_EQ(dialogs.Questions().size(), 1u);
    EXPECT_EQ(dialogs.Questions()[0].text, "Unable to open key: X");
    EXPECT_EQ(dialogs.Questions()[0].title, "Error at: RegEntry.OpenInternal");
    EXPECT_EQ(dialogs.Questions()[0].style, 0);
}

TEST(OperatorDialogsTest, DefaultResultOfStyleWords)
{
    EXPECT_EQ(DefaultResult(35), kResultYes); // Yes, No, Cancel; question icon
    EXPECT_EQ(DefaultResult(4 + 256), kResultNo);
    EXPECT_EQ(DefaultResult(0 + 512), kResultOk); // one button: OK stays the default
    EXPECT_EQ(DefaultResult(2 + 512), kResultIgnore);
    EXPECT_EQ(DefaultResult(1 + 512), kResultOk); // no third button
    EXPECT_EQ(DefaultResult(5 + 256 + 64), kResultCancel);
}

TEST(TraceTest, AppendsTextAndTime)
{
    const std::string file = TraceFile();
    std::remove(file.c_str());
    WriteTrace("first");
    WriteTrace("second line");
    std::ifstream in(file);
    std::string a, b;
    std::getline(in, a);
    std::getline(in, b);
    EXPECT_TRUE(std::regex_match(a, std::regex("first    [0-2][0-9]:[0-5][0-9]:[0-5][0-9]"))) << a;
    EXPECT_TRUE(std::regex_match(b, std::regex("second line    \\d\\d:\\d\\d:\\d\\d"))) << b;
    std::remove(file.c_str());
}

} // namespace
} // namespace korvel
