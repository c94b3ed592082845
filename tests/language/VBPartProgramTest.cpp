// Part programs on disk: loading both modules, saving them back atomically, adding a module and
// printing the listing.
#include "LanguageTestSupport.h"

#include "automation/Printer.h"
#include "language/ModuleText.h"
#include "language/VBPartProgram.h"
#include "services/AtomicFile.h"
#include "services/StringRes.h"
#include "support/ScriptedOperatorDialogs.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace korvel {
namespace {

using test::CrLf;
using test::kMainHeader;
using test::kSupportHeader;
using test::RecordingPrinter;

const std::string kMain = kMainHeader
    + CrLf({"", "", "Sub Main()", "    Startup", "    Foo", "    ' Bar", "    Shutdown",
            "End Sub"});
const std::string kSupport = kSupportHeader
    + CrLf({"", "", "Sub Foo()", "    AddCommand \"SP 1\"", "    SendCommands", "End Sub", "", "",
            "Sub Bar()", "    TQString \"X\"", "End Sub"});

// Returns the whole file as one string, so tests can compare a module's bytes before and after a
// save.
std::string Read(const std::string &path)
{
    std::string bytes;
    ReadFileContents(path, bytes);
    return bytes;
}

// Collects procedure names in library order, which is the order loading adds them and the order a
// save writes the support module.
std::vector<std::string> Names(const VBLibrary &library)
{
    std::vector<std::string> names;
    for (const auto &procedure : library.Procedures())
        names.push_back(procedure->Name());
    return names;
}

// Each test gets a fresh registry, temporary folder and scripted dialogs; gtest builds the members
// before SetUp and destroys them after TearDown.
class VBPartProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // LoadProject and AddCode need the scanner component, and the tests without a scanner
        // unregister it inside the test body.
        test::RegisterTestScanner();
        // The expected dialog texts come from GetResString, so the resource folder and startup
        // language must be set before any test reads them.
        SetProgramFolder(KORVEL_SOURCE_DIR "/resources/strings");
        ApplyStartupLanguage(1033);
    }
    void TearDown() override
    {
        test::RegisterTestScanner(); // some tests take it away; others expect it registered
        // Resources are closed before the program folder is cleared, which undoes SetUp in reverse
        // order.
        CloseResStrings();
        SetProgramFolder("");
    }

    test::TempRegistry registry;
    test::TempDir dir;
    // Records every message box a test raises and answers it from what AnswerMessageBox queued; an
    // empty Questions() proves that no box appeared.
    test::ScriptedOperatorDialogs dialogs;
};

TEST_F(VBPartProgramTest, LoadsSupportFirstThenMain)
{
    // Writes both modules and the project file into the temporary folder, with the given part
    // name, and returns the project file's path.
    const std::string pif = test::WriteProgram(dir, kMain, kSupport, "Bracket 4711");
    VBPartProgram program;
    std::string error;
    ASSERT_TRUE(program.LoadProject(pif, error)) << error;
    EXPECT_EQ(error, "");
    EXPECT_TRUE(program.IsLoaded());
    EXPECT_EQ(program.Name(), "Bracket 4711");
    // The support module is loaded before the main module, so FOO and BAR enter the library ahead
    // of MAIN, each module in the order of its text.
    EXPECT_EQ(Names(program.Library()), (std::vector<std::string> {"FOO", "BAR", "MAIN"}));
    EXPECT_EQ(Disassemble(*program.Library().Item("MAIN")),
              "SUB MAIN\nL2 CALL STARTUP/0\nL3 CALL FOO/0\nL4 NOCALL BAR/0\nL5 CALL SHUTDOWN/0\n"
              "L6 RETURN\n");
    EXPECT_EQ(program.MainPath(), dir.Path() + "/ModMain.bas");
    // A successful load never asks the operator anything.
    EXPECT_TRUE(dialogs.Questions().empty());
}

TEST_F(VBPartProgramTest, AnotherLanguageIsRefusedWithANotice)
{
    const std::string pif = test::WriteProgram(dir, kMain, kSupport, "X", "Basic");
    // The notice is a message box, so an answer must be queued before the load shows it.
    dialogs.AnswerMessageBox(kResultOk);
    VBPartProgram program;
    std::string error;
    EXPECT_FALSE(program.LoadProject(pif, error));
    ASSERT_EQ(dialogs.Questions().size(), 1u);
    EXPECT_EQ(dialogs.Questions()[0].text, GetResString(44383));
    EXPECT_EQ(dialogs.Questions()[0].title, "Notice");
    EXPECT_EQ(dialogs.Questions()[0].style, kOkOnly);
    EXPECT_FALSE(program.IsLoaded());
    EXPECT_EQ(program.Library().Count(), 0);
}

TEST_F(VBPartProgramTest, AModuleErrorNamesThePathAndTheProcedure)
{
    // The support module's Foo has two literals with no comma between them. The error starts with
    // the module's path and a carriage return, then names the procedure in upper case and quotes
    // the whole line.
    const std::string support
        = kSupportHeader + CrLf({"Sub Foo()", "    AddCommand \"a\" \"b\"", "End Sub"});
    const std::string pif = test::WriteProgram(dir, kMain, support);
    VBPartProgram program;
    std::string error;
    EXPECT_FALSE(program.LoadProject(pif, error));
    EXPECT_EQ(error,
              dir.Path()
                  + "/ModSupport.bas\rError in 'FOO'.  Unable to parse the line:     "
                    "AddCommand \"a\" \"b\".  Expected Delimiter");
    EXPECT_FALSE(program.IsLoaded());

    // A failed load never lets a save overwrite the files.
    const std::string before = Read(dir.File("ModMain.bas"));
    // SaveProject checks the loaded state first, so ModMain.bas keeps exactly the bytes it had.
    EXPECT_FALSE(program.SaveProject(pif, error));
    EXPECT_EQ(error, "Can not save a project that has not been loaded.");
    EXPECT_EQ(Read(dir.File("ModMain.bas")), before);
}

TEST_F(VBPartProgramTest, TheSameNameInBothModulesFails)
{
    // Main now declares a second Foo. Support is loaded first, so the clash is found while loading
    // ModMain.bas and the error names that module.
    const std::string main = kMain + CrLf({"Sub Foo()", "End Sub"});
    const std::string pif = test::WriteProgram(dir, main, kSupport);
    VBPartProgram program;
    std::string error;
    EXPECT_FALSE(program.LoadProject(pif, error));
    // An rfind from position 0 that returns 0 is a starts-with check, because the rest of the
    // message is not fixed here.
    EXPECT_EQ(error.rfind(dir.Path() + "/ModMain.bas\rError at ", 0), 0u) << error;
    EXPECT_NE(error.find("This key is already associated"), std::string::npos) << error;
}

TEST_F(VBPartProgramTest, AMissingModuleFails)
{
    const std::string pif = test::WriteProgram(dir, kMain, kSupport);
    // The project was written completely and then lost its main module, so the error names the
    // missing file's path.
    std::filesystem::remove(dir.File("ModMain.bas"));
    VBPartProgram program;
    std::string error;
    EXPECT_FALSE(program.LoadProject(pif, error));
    EXPECT_EQ(error, dir.Path() + "/ModMain.bas\rError at VBLibrary.LoadModule,  File not found");
}

TEST_F(VBPartProgramTest, WithoutAScannerTheErrorIsShown)
{
    const std::string pif = test::WriteProgram(dir, kMain, kSupport);
    // With no scanner the load cannot start, and the error is shown to the operator as an
    // information box titled after the component.
    ComponentRegistry::Instance().Unregister(kScannerProgId);
    dialogs.AnswerMessageBox(kResultOk);
    VBPartProgram program;
    std::string error;
    EXPECT_FALSE(program.LoadProject(pif, error));
    ASSERT_EQ(dialogs.Questions().size(), 1u);
    EXPECT_EQ(dialogs.Questions()[0].title, "Error at DIDizi.Scanner");
    EXPECT_EQ(dialogs.Questions()[0].style, kInformation);
}

TEST_F(VBPartProgramTest, SaveWritesMainAloneAndTheOthersInLibraryOrder)
{
    // Written differently from how the system writes (LF, no blank lines, extra comments).
    const std::string main = "Option Explicit\nSub Main()\n    Startup\n    Shutdown\nEnd Sub\n";
    // The support module holds B before A and a remark outside any procedure, and Main uses LF and
    // no blank lines. A save must still write the system's headers, CRLF endings and two blank
    // lines before each procedure.
    const std::string support = "' remark\nSub B()\n    X 1\nEnd Sub\nSub A()\nEnd Sub\n";
    const std::string pif = test::WriteProgram(dir, main, support, "P");
    VBPartProgram program;
    std::string error;
    ASSERT_TRUE(program.LoadProject(pif, error)) << error;
    ASSERT_TRUE(program.SaveProject(pif, error)) << error;
    EXPECT_EQ(Read(dir.File("ModMain.bas")),
              kMainHeader + CrLf({"", "", "Sub Main()", "    Startup", "    Shutdown", "End Sub"}));
    EXPECT_EQ(Read(dir.File("ModSupport.bas")),
              kSupportHeader
                  + CrLf({"", "", "Sub B()", "    X 1", "End Sub", "", "", "Sub A()", "End Sub"}));

    // Loading the saved files gives the same lines and opcodes again.
    VBPartProgram again;
    ASSERT_TRUE(again.LoadProject(pif, error)) << error;
    // Line numbers are relative to each declaration, so the blank lines a save adds between
    // procedures do not shift them: B's call stays on L2.
    EXPECT_EQ(Disassemble(again.Library()),
              "SUB B\nL2 PUSH \"1\"\nL2 CALL X/1\nL3 RETURN\n\n"
              "SUB A\nL2 RETURN\n\nSUB MAIN\nL2 CALL STARTUP/0\n"
              "L3 CALL SHUTDOWN/0\nL4 RETURN\n");
    // The line texts of every procedure are the same after the reload, so the save changed only
    // the text between procedures.
    for (const char *name : {"MAIN", "A", "B"})
        EXPECT_EQ(again.Library().Item(name)->Lines(), program.Library().Item(name)->Lines());
}

TEST_F(VBPartProgramTest, SaveRoundTripsTheSystemsOwnFormatByteForByte)
{
    const std::string pif = test::WriteProgram(dir, kMain, kSupport);
    VBPartProgram program;
    std::string error;
    ASSERT_TRUE(program.LoadProject(pif, error)) << error;
    ASSERT_TRUE(program.SaveProject(pif, error)) << error;
    // kMain and kSupport are already in the save format, so loading and saving must give back the
    // same bytes.
    EXPECT_EQ(Read(dir.File("ModMain.bas")), kMain);
    EXPECT_EQ(Read(dir.File("ModSupport.bas")), kSupport);
}

TEST_F(VBPartProgramTest, SaveRereadsTheName)
{
    const std::string pif = test::WriteProgram(dir, kMain, kSupport, "Old");
    VBPartProgram program;
    std::string error;
    ASSERT_TRUE(program.LoadProject(pif, error)) << error;
    // The name is changed on disk after the load, so the reported name proves that SaveProject
    // reads the project file again.
    dir.Write("partinfo.ini", "[Part]\r\nName=New\r\nLanguage=VisualBasic\r\n");
    ASSERT_TRUE(program.SaveProject(pif, error)) << error;
    EXPECT_EQ(program.Name(), "New");
}

TEST_F(VBPartProgramTest, AFailedSaveLeavesBothOldFilesUntouched)
{
    const std::string pif = test::WriteProgram(dir, kMain, kSupport);
    VBPartProgram program;
    std::string error;
    ASSERT_TRUE(program.LoadProject(pif, error)) << error;
    // A taught line, so that a save would change both files.
    auto scan = test::MakeScan();
    VBProcedure line;
    ASSERT_TRUE(line.ParseLine("    Speed 5", *scan, error));
    auto main = program.Library().Item("MAIN");
    main->Merge(line, main->FindFirstOpcode(3));
    auto extra = std::make_shared<VBProcedure>();
    extra->LineAdd("Sub Extra()");
    ASSERT_TRUE(extra->ParseLine("End Sub", *scan, error));
    program.Library().Add(extra);

    // The main module cannot be replaced: a folder stands in its place. The support module,
    // written first, must be put back.
    const std::string supportBefore = Read(dir.File("ModSupport.bas"));
    // A file cannot be replaced by the rename of another file when a non-empty folder stands at
    // its path, so the write of the main module fails.
    std::filesystem::remove(dir.File("ModMain.bas"));
    std::filesystem::create_directory(dir.File("ModMain.bas"));
    dir.Write("ModMain.bas/keep", "x");
    EXPECT_FALSE(program.SaveProject(pif, error));
    // The error starts with the method that failed and the path it could not replace.
    EXPECT_EQ(error.rfind("Error at VBPartProgram.SaveProject,  " + dir.File("ModMain.bas"), 0), 0u)
        << error;
    // The support module is written before main, so after main fails it must be put back to its
    // earlier bytes.
    EXPECT_EQ(Read(dir.File("ModSupport.bas")), supportBefore);
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("ModMain.bas")));

    // The support module cannot be replaced: nothing is written at all.
    std::filesystem::remove_all(dir.File("ModMain.bas"));
    dir.Write("ModMain.bas", kMain);
    // Now the first module written is the blocked one, so the save stops before touching
    // ModMain.bas.
    std::filesystem::remove(dir.File("ModSupport.bas"));
    std::filesystem::create_directory(dir.File("ModSupport.bas"));
    dir.Write("ModSupport.bas/keep", "x");
    EXPECT_FALSE(program.SaveProject(pif, error));
    EXPECT_EQ(Read(dir.File("ModMain.bas")), kMain);
    // No temporary file is left behind.
    size_t entries = 0;
    // The folder should hold only the two module paths and the project file; any fourth entry
    // would be a leftover temporary file.
    for ([[maybe_unused]] const auto &entry : std::filesystem::directory_iterator(dir.Path()))
        ++entries;
    EXPECT_EQ(entries, 3u);
}

TEST_F(VBPartProgramTest, AFailedSaveOfANewSupportModuleRemovesIt)
{
    const std::string pif = test::WriteProgram(dir, kMain, kSupport);
    VBPartProgram program;
    std::string error;
    ASSERT_TRUE(program.LoadProject(pif, error)) << error;
    // With ModSupport.bas deleted after the load, the save has to create it. When main then fails,
    // the new file is removed instead of being left behind.
    std::filesystem::remove(dir.File("ModSupport.bas"));
    std::filesystem::remove(dir.File("ModMain.bas"));
    std::filesystem::create_directory(dir.File("ModMain.bas"));
    dir.Write("ModMain.bas/keep", "x");
    EXPECT_FALSE(program.SaveProject(pif, error));
    EXPECT_FALSE(std::filesystem::exists(dir.File("ModSupport.bas")));
}

TEST_F(VBPartProgramTest, AddCodeCompilesOneMoreModule)
{
    const std::string pif = test::WriteProgram(dir, kMain, kSupport);
    VBPartProgram program;
    std::string error;
    ASSERT_TRUE(program.LoadProject(pif, error)) << error;
    // dir.Write returns the full path it wrote, which AddCode takes as the module to compile.
    const std::string scratch = dir.Write("scratch.bas", CrLf({"Sub Circle1()", "End Sub"}));
    EXPECT_TRUE(program.AddCode(scratch, error)) << error;
    EXPECT_NE(program.Library().GetSub("CIRCLE1"), nullptr);

    const std::string bad = dir.Write("bad.bas", CrLf({"Sub Circle2()", "    X ,", "End Sub"}));
    // A module that fails to compile adds none of its procedures, and its error has the same
    // path-and-procedure form as a load error.
    EXPECT_FALSE(program.AddCode(bad, error));
    EXPECT_EQ(error,
              bad
                  + "\rError in 'CIRCLE2'.  Unable to parse the line:     X ,.  Literal "
                    "Expected");
    EXPECT_EQ(program.Library().GetSub("CIRCLE2"), nullptr);
}

TEST_F(VBPartProgramTest, AddCodeWithoutAScannerShowsTheErrorReport)
{
    // AddCode needs no loaded project to reach the scanner check. Its box title carries a colon
    // that the LoadProject title lacks.
    ComponentRegistry::Instance().Unregister(kScannerProgId);
    dialogs.AnswerMessageBox(kResultOk);
    VBPartProgram program;
    std::string error;
    EXPECT_FALSE(program.AddCode(dir.Write("a.bas", ""), error));
    ASSERT_EQ(dialogs.Questions().size(), 1u);
    EXPECT_EQ(dialogs.Questions()[0].title, "Error at: DIDizi.Scanner");
}

TEST_F(VBPartProgramTest, PrintProject)
{
    // The printed time is formatted in local time, so the zone is fixed to UTC to make the
    // expected text the same on every machine.
    setenv("TZ", "UTC", 1);
    tzset();
    const std::string pif = test::WriteProgram(dir, kMain, kSupport, "Bracket");
    VBPartProgram program;
    std::string error;
    ASSERT_TRUE(program.LoadProject(pif, error)) << error;
    const std::time_t when = 1797123909; // 12/13/2026 1:05:09 AM UTC
    // The listing starts with a framed title block (heading, part name, print time), then every
    // line of Main indented four spaces.
    const std::vector<std::string> head = {" ",
                                           " ",
                                           "    Part Program Listing",
                                           "    Bracket",
                                           "    12/13/2026 1:05:09 AM",
                                           " ",
                                           " ",
                                           "    Sub Main()",
                                           "        Startup",
                                           "        Foo",
                                           "        ' Bar",
                                           "        Shutdown",
                                           "    End Sub"};

    RecordingPrinter brief;
    // The brief listing prints Main only; the full one adds the other procedures after a page
    // break.
    program.PrintProject(false, brief, when);
    std::vector<std::string> expected = head;
    expected.push_back("<end>");
    EXPECT_EQ(brief.lines, expected);
    // The listing uses a fixed-pitch font so that indented code lines up.
    EXPECT_EQ(brief.font, "Courier New");
    EXPECT_EQ(brief.size, 12);

    RecordingPrinter full;
    program.PrintProject(true, full, when);
    expected = head;
    for (const char *line : {"<new page>", " ", " ", "    Sub Foo()", "        AddCommand \"SP 1\"",
                             "        SendCommands", "    End Sub", " ", " ", "    Sub Bar()",
                             "        TQString \"X\"", "    End Sub", " ", " ", "<end>"})
        expected.push_back(line);
    // Bar is not the last procedure of the library (Main is), so blank lines follow it too.
    EXPECT_EQ(full.lines, expected);
}

TEST(FormatGeneralDate, DateAndTimeOrTheDateAlone)
{
    setenv("TZ", "UTC", 1);
    tzset();
    // 1797123909 is 3909 seconds after the midnight value below, which is 1 hour, 5 minutes and 9
    // seconds, giving the time shown.
    EXPECT_EQ(FormatGeneralDate(1797123909), "12/13/2026 1:05:09 AM");
    // At exactly midnight the time part is left out and only the date is printed.
    EXPECT_EQ(FormatGeneralDate(1797120000), "12/13/2026");
    // Noon prints as 12 PM, not 0 PM, and a time of day is always given with seconds.
    EXPECT_EQ(FormatGeneralDate(1797120000 + 12 * 3600), "12/13/2026 12:00:00 PM");
    EXPECT_EQ(FormatGeneralDate(1797120000 + 23 * 3600 + 59 * 60), "12/13/2026 11:59:00 PM");
}

} // namespace
} // namespace korvel
