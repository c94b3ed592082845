/*
 * Tests the help-file search, the help and error-report calls that go through the operator
 * dialogs, the default button chosen for a message box style word, and the trace log. HelpTest
 * points the program folder and the registry's install directory at fresh temporary folders, and
 * it clears the selected help file both before and after each test. This is needed because these
 * settings are set through free functions and would otherwise carry over into later tests.
 * ScriptedOperatorDialogs records each dialog request as a question with its text, title, style
 * and number, and the tests inspect these in place of a shown window.
 */
#include "automation/NumberedError.h"
#include "services/ErrorReport.h"
#include "services/Help.h"
#include "services/RegEntry.h"
#include "services/StringRes.h"
#include "services/Trace.h"
#include "support/ScriptedOperatorDialogs.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sys/stat.h>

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
        // The install folder is found only through the InstallDirectory value under
        // Korvel\Settings, so that value must be written before any help lookup.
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
    // If neither folder holds a candidate, SelectHelpFile fails and leaves the selected help file
    // empty.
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
    // Candidates are created from the lowest priority to the highest, so each SelectHelpFile call
    // must pick the file just written. HTML beats text, the DEU name beats the ENU name, and the
    // program folder beats the install folder. IsHtmlHelp follows the extension of the chosen
    // file.
    for (const auto &candidate : order) {
        // Install-folder candidates are looked for under its Bin subfolder, while program-folder
        // candidates sit at the top.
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
    // With no help file selected, ShowHelpContext makes no dialog request at all.
    ShowHelpContext(17); // no help file: nothing happens
    EXPECT_TRUE(dialogs.Questions().empty());

    const std::string path = program.Write("DVENU.html", "help");
    ASSERT_TRUE(SelectHelpFile(1033, "DV"));
    ShowHelpContext(17);
    ShowHelpSearch();
    ShowHelpOnHelp();
    ShowHelpContents();
    // Each help call makes exactly one request, in the order of the calls. The context call
    // carries the file path and the context number, and search and contents are told apart by
    // their style. The numbers 902 and 900 are checked exactly as passed.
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
    // The report shows the error's description as its text and "Error at: " plus the source as its
    // title, with style 0.
    ShowErrorReport(NumberedError(5001, "RegEntry.OpenInternal", "Unable to open key: X"));
    ASSERT_EQ(dialogs.Questions().size(), 1u);
    EXPECT_EQ(dialogs.Questions()[0].text, "Unable to open key: X");
    EXPECT_EQ(dialogs.Questions()[0].title, "Error at: RegEntry.OpenInternal");
    EXPECT_EQ(dialogs.Questions()[0].style, 0);
}

TEST(OperatorDialogsTest, DefaultResultOfStyleWords)
{
    // Each style word adds a default-button value to a button set. When that value names a button
    // the set does not have, the first button stays the default, as in the rows 1 + 512 and 0 +
    // 512.
    EXPECT_EQ(DefaultResult(35), kResultYes); // Yes, No, Cancel; question icon
    EXPECT_EQ(DefaultResult(4 + 256), kResultNo);
    EXPECT_EQ(DefaultResult(0 + 512), kResultOk); // one button: OK stays the default
    EXPECT_EQ(DefaultResult(2 + 512), kResultIgnore);
    EXPECT_EQ(DefaultResult(1 + 512), kResultOk); // no third button
    EXPECT_EQ(DefaultResult(5 + 256 + 64), kResultCancel);
}

TEST(TraceTest, AppendsTextAndTime)
{
    test::TempDir dir;
    SetTraceFile(dir.File("Teacher.LOG"));
    const std::string file = TraceFile();
    EXPECT_EQ(file, dir.File("Teacher.LOG"));
    WriteTrace("first");
    WriteTrace("second line");
    std::ifstream in(file);
    std::string a, b;
    std::getline(in, a);
    std::getline(in, b);
    // Going back to the default log keeps later tests from writing into this temporary folder.
    SetTraceFile("");
    // Each line is the text, then four blanks, then the time as HH:MM:SS.
    EXPECT_TRUE(std::regex_match(a, std::regex("first    [0-2][0-9]:[0-5][0-9]:[0-5][0-9]"))) << a;
    EXPECT_TRUE(std::regex_match(b, std::regex("second line    \\d\\d:\\d\\d:\\d\\d"))) << b;
}

TEST(TraceTest, TheLogIsTheUsersOwnAndFollowsNoLink)
{
    test::TempDir dir;
    // The variable is saved so that it can be restored, or unset again, after the default-path
    // check.
    const std::string previous = std::getenv("XDG_STATE_HOME") ? std::getenv("XDG_STATE_HOME") : "";
    setenv("XDG_STATE_HOME", dir.File("state").c_str(), 1);
    SetTraceFile("");
    // With an empty name, the log goes to XDG_STATE_HOME/korvel/Teacher.LOG, and its folder is
    // created readable only by its owner (0700).
    EXPECT_EQ(TraceFile(), dir.File("state/korvel/Teacher.LOG"));
    struct stat folder = {};
    ASSERT_EQ(stat(dir.File("state/korvel").c_str(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    if (previous.empty())
        unsetenv("XDG_STATE_HOME");
    else
        setenv("XDG_STATE_HOME", previous.c_str(), 1);

    // A link planted at the log's path: its target is never written.
    const std::string target = dir.Write("victim.txt", "keep");
    std::filesystem::create_symlink(target, dir.File("Teacher.LOG"));
    // Pointing the trace at a planted link must not write through to the link's target.
    SetTraceFile(dir.File("Teacher.LOG"));
    WriteTrace("planted");
    SetTraceFile("");
    std::ifstream in(target);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "keep");
}

TEST(TraceTest, AFullLogBecomesTheOlderOneAndANewOneBegins)
{
    test::TempDir dir;
    const std::string file = dir.File("Teacher.LOG");
    SetTraceFile(file);
    // Each write adds four blanks, an eight-character time and a one-byte line break to the text,
    // which is the 13 bytes counted below. The loop stops only after kTraceLimitBytes plus 10 KiB
    // have been written, so the limit is crossed at least once.
    const std::string line(999, 'x'); // 1000 bytes a line with its time and break
    size_t written = 0;
    while (written < kTraceLimitBytes + 10 * 1024) {
        WriteTrace(line);
        written += line.size() + 13;
    }
    WriteTrace("last");
    SetTraceFile("");
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    const auto older = std::filesystem::file_size(file + ".1", error);
    // These bounds mean the full log was moved to ".1" at most about one line past the limit, and
    // that the newer writes, including "last", went into a fresh file.
    EXPECT_LT(size, kTraceLimitBytes);
    EXPECT_GE(older, kTraceLimitBytes);
    EXPECT_LT(older, kTraceLimitBytes + 2000);
    std::ifstream in(file);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(content.find("last    "), std::string::npos);
}

} // namespace
} // namespace korvel
