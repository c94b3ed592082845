// The part program in hand: initialisation, save prompt, open, measure, save as.
#include "ServerTestFakes.h"

#include "server/ProgramInformation.h"
#include "server/ScratchFolder.h"
#include "services/AtomicFile.h"
#include "services/IniFile.h"
#include "services/OperatorDialogs.h"
#include "support/TraceCapture.h"

#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace korvel::test {
namespace {

using ::testing::ElementsAre;
using Kind = ScriptedOperatorDialogs::Kind;

// StoredProgram creates the folder <repository>/<name>, writes a scratch-style information file
// there named after the program, and returns that file's path.
class PartProgramTest : public ServerFixture
{
protected:
    // A stored program F/N with a changed program loaded from it.
    std::string StoredProgram(const std::string &name)
    {
        const std::string file = InformationFileOf(repository, name);
        std::filesystem::create_directories(repository + "/" + name);
        WriteScratchInformationFile(file, name);
        return file;
    }
};

// The start of the teach server empties what the last run left and prepares the scratch
// program again; which folders may be emptied and which changes are kept is ScratchFolderTest's.
TEST_F(PartProgramTest, InitializeEmptiesTheScratchProgramAndCreatesItAgain)
{
    // The files left below the marked folder, one of them in a subfolder, stand for the last run's
    // leftovers. The mark tells the start that the folder may be emptied.
    std::filesystem::create_directories(scratchFolder + "/sub");
    std::ofstream(scratchFolder + "/sub/old.bas") << "old";
    std::ofstream(scratchFolder + "/ModSupport.bas") << "old";
    MarkScratchFolder(scratchFolder); // as the scratch writer of the last run left it
    // Creating the teacher empties the marked folder and has the project store create QuickTeach
    // in the repository (the store records "folder|name|flag"). It also writes the two Part keys
    // and initialises the common data with 22 and 11.
    ASSERT_TRUE(CreateTeacher());
    EXPECT_FALSE(std::filesystem::exists(scratchFolder + "/sub"));
    EXPECT_FALSE(std::filesystem::exists(scratchFolder + "/ModSupport.bas"));
    EXPECT_THAT(projectStore->created, ElementsAre(repository + "|QuickTeach|true"));
    EXPECT_EQ(controller->Session().ScratchInformationFile(), scratchInfo);
    EXPECT_EQ(ReadIniString(scratchInfo, "Part", "Name"), "QuickTeach");
    EXPECT_EQ(ReadIniString(scratchInfo, "Part", "Language"), "VisualBasic");
    EXPECT_EQ(commonData->initialized, (std::pair<int32_t, int32_t> {22, 11}));
}

// Without a registered project store, the start fails with an "Error at: " box, reports completion
// once, and leaves the teacher without a controller.
TEST_F(PartProgramTest, InitializeFailsWithoutAProjectStore)
{
    ComponentRegistry::Instance().Unregister("Test.ProjectStore");
    dialogs.AllowUnexpected(true);
    EXPECT_CALL(*callback, TeacherComplete()).Times(1);
    EXPECT_FALSE(CreateTeacher());
    ASSERT_EQ(dialogs.Questions().size(), 1u);
    EXPECT_EQ(dialogs.Questions()[0].title.rfind("Error at: ", 0), 0u);
    EXPECT_EQ(teacher->Controller(), nullptr);
}

// An empty scratch folder setting is refused before any project is created.
TEST_F(PartProgramTest, InitializeRefusesAnEmptyScratchFolder)
{
    {
        RegEntry settings;
        settings.OpenKey("Korvel\\Settings");
        settings.SetString("QuickTeach", "");
    }
    dialogs.AllowUnexpected(true);
    EXPECT_FALSE(CreateTeacher());
    EXPECT_TRUE(projectStore->created.empty());
}

// Runs the body with the working folder and HOME inside the test's own folder, so that a
// relative scratch folder or the home folder can only ever name throw-away folders.
class SandboxedFolders
{
public:
    // Both the old working folder and HOME are saved before they change, and Ok is true only when
    // the chdir and the setenv both succeeded. The getcwd call with a null buffer allocates the
    // string that free releases, and "/" stands in when it fails.
    SandboxedFolders(const std::string &work, const std::string &home)
    {
        char *old = ::getcwd(nullptr, 0);
        m_oldWork = old ? old : "/";
        std::free(old);
        const char *oldHome = std::getenv("HOME");
        m_hadHome = oldHome != nullptr;
        m_oldHome = oldHome ? oldHome : "";
        m_ok = ::chdir(work.c_str()) == 0 && ::setenv("HOME", home.c_str(), 1) == 0;
    }
    // Restoring in reverse: back to the old folder, and HOME either reset or removed, depending on
    // whether it existed before.
    ~SandboxedFolders()
    {
        if (::chdir(m_oldWork.c_str()) != 0) {
            // Nothing else to go back to; the test folder is removed later.
        }
        if (m_hadHome)
            ::setenv("HOME", m_oldHome.c_str(), 1);
        else
            ::unsetenv("HOME");
    }
    bool Ok() const { return m_ok; }

private:
    std::string m_oldWork;
    std::string m_oldHome;
    bool m_hadHome = false;
    bool m_ok = false;
};

// Each row names a scratch folder that must not be emptied: the working folder, directly or
// through a relative name, the repository with or without a trailing slash, its parent, the root,
// the home folder directly or through "..", and a folder with files but no mark. Each one must
// fail with the "was not emptied" and "Nothing was deleted" message, and its kept file must
// survive.
TEST_F(PartProgramTest, OnlyARecognisableScratchFolderIsEmptied)
{
    const std::string home = dir.Path() + "/home";
    const std::string work = repository + "/work";
    std::filesystem::create_directories(home + "/files");
    std::filesystem::create_directories(work);
    std::ofstream(home + "/files/keep.txt") << "mine";
    std::ofstream(work + "/keep.txt") << "mine";
    std::ofstream(repository + "/keep.txt") << "mine";
    std::filesystem::create_directories(dir.Path() + "/other");
    std::ofstream(dir.Path() + "/other/keep.txt") << "mine";
    const SandboxedFolders sandbox(work, home);
    ASSERT_TRUE(sandbox.Ok());
    struct Row
    {
        std::string folder;
        std::string kept; // a file that must survive
    };
    const Row rows[] = {
        {".", work + "/keep.txt"},
        {"QuickTeach", work + "/keep.txt"},
        {repository, repository + "/keep.txt"},
        {repository + "/", repository + "/keep.txt"},
        {dir.Path(), repository + "/keep.txt"},
        {"/", repository + "/keep.txt"},
        {home, home + "/files/keep.txt"},
        {home + "/files/..", home + "/files/keep.txt"},
        {dir.Path() + "/other", dir.Path() + "/other/keep.txt"}, // files, but no mark
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.folder);
        {
            RegEntry settings;
            settings.OpenKey("Korvel\\Settings");
            settings.SetString("QuickTeach", row.folder);
        }
        // Counting the questions first lets each row check only the one dialog its own start
        // produced.
        const size_t asked = dialogs.Questions().size();
        dialogs.AllowUnexpected(true);
        EXPECT_CALL(*callback, TeacherComplete()).Times(::testing::AnyNumber());
        EXPECT_FALSE(CreateTeacher());
        ASSERT_EQ(dialogs.Questions().size(), asked + 1);
        const std::string &text = dialogs.Questions()[asked].text;
        EXPECT_NE(text.find("was not emptied"), std::string::npos) << text;
        EXPECT_NE(text.find("Nothing was deleted"), std::string::npos) << text;
        // ASSERT ends the loop at the first lost file, so later rows cannot delete more.
        ASSERT_TRUE(std::filesystem::exists(row.kept)) << "stopping before more is lost";
        // The failed start may or may not have left a teacher; terminating and resetting it gives
        // each row a fresh start.
        if (teacher)
            teacher->Terminate();
        teacher.reset();
    }
    EXPECT_TRUE(projectStore->created.empty());
}

// A scratch file changed after the mark is moved into <repository>/Recovered/QuickTeach-<suffix>
// instead of being deleted, and the trace log names where it went. The project store is called
// only afterwards.
TEST_F(PartProgramTest, UnsavedScratchWorkIsKeptAsideNotDeleted)
{
    std::filesystem::create_directories(scratchFolder);
    std::ofstream(scratchFolder + "/ModMain.bas") << "Sub Main\r\nEnd Sub\r\n";
    MarkScratchFolder(scratchFolder);
    // Teaching changed the program after it was last written by the system.
    std::ofstream(scratchFolder + "/ModMain.bas") << "Sub Main\r\nSpeed 2\r\nEnd Sub\r\n";
    TraceCapture trace;
    ASSERT_TRUE(CreateTeacher());
    // Where the work went is in the trace log for whoever looks for it later.
    EXPECT_EQ(trace
                  .LinesStartingWith("The unsaved scratch program was kept in " + repository
                                     + "/Recovered/QuickTeach-")
                  .size(),
              1u);
    std::vector<std::filesystem::path> kept;
    for (const auto &entry : std::filesystem::directory_iterator(repository + "/Recovered"))
        kept.push_back(entry.path());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].filename().string().rfind("QuickTeach-", 0), 0u);
    std::string text;
    ASSERT_TRUE(ReadWholeFile((kept[0] / "ModMain.bas").string(), text));
    EXPECT_EQ(text, "Sub Main\r\nSpeed 2\r\nEnd Sub\r\n");
    EXPECT_THAT(projectStore->created, ElementsAre(repository + "|QuickTeach|true"));
}

// The scratch folder on another file system than the repository (a RAM disk, another mount):
// a rename cannot move it, so the work is copied, checked and only then deleted.
TEST_F(PartProgramTest, UnsavedScratchWorkOnAnotherFileSystemIsCopiedAside)
{
    // The test needs /dev/shm as a writable folder on a different device than the repository, and
    // skips otherwise.
    struct stat shm = {};
    struct stat repo = {};
    if (stat("/dev/shm", &shm) != 0 || stat(repository.c_str(), &repo) != 0
        || shm.st_dev == repo.st_dev || access("/dev/shm", W_OK) != 0)
        GTEST_SKIP() << "no second writable file system (/dev/shm) here";
    // mkdtemp replaces the XXXXXX in place, so pattern then names the created folder.
    char pattern[] = "/dev/shm/korvel-scratch-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = std::string(pattern) + "/QuickTeach";
    std::filesystem::create_directories(folder + "/sub");
    std::ofstream(folder + "/ModMain.bas") << "Sub Main\r\nEnd Sub\r\n";
    MarkScratchFolder(folder);
    std::ofstream(folder + "/ModMain.bas") << "Sub Main\r\nSpeed 2\r\nEnd Sub\r\n";
    std::ofstream(folder + "/sub/notes.txt") << "kept too";

    std::string kept;
    // ClearScratchFolder returns the folder the work was kept in. The copy includes the
    // subfolder's files, and the original folder is removed once the copy is made.
    ASSERT_NO_THROW(kept = ClearScratchFolder(folder, repository));
    EXPECT_EQ(std::filesystem::path(kept).parent_path(),
              std::filesystem::path(repository) / "Recovered");
    std::string text;
    ASSERT_TRUE(ReadWholeFile(kept + "/ModMain.bas", text));
    EXPECT_EQ(text, "Sub Main\r\nSpeed 2\r\nEnd Sub\r\n");
    ASSERT_TRUE(ReadWholeFile(kept + "/sub/notes.txt", text));
    EXPECT_EQ(text, "kept too");
    EXPECT_FALSE(std::filesystem::exists(folder)) << "the original stays once copied";
    std::filesystem::remove_all(pattern);
}

TEST_F(PartProgramTest, ScratchWriterWritesExactlyThreeLines)
{
    // The Report section already in the file must not survive: the writer replaces the whole file
    // with exactly three CRLF-ended lines.
    const std::string file = dir.File("partinfo.ini");
    std::ofstream(file) << "[Report]\r\nPrintMode=1\r\n";
    WriteScratchInformationFile(file, "QuickTeach");
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(file, bytes));
    EXPECT_EQ(bytes, "[Part]\r\nName=QuickTeach\r\nLanguage=VisualBasic\r\n");
}

// With s7Value 1, frame 16 exists and no question is asked. MEASURE switches to the scratch
// program and writes the header. The header's last command "RD" is followed by "RT 16" and "RR
// 16", and the queued TIP0 runs in the same drain.
TEST_F(PartProgramTest, MeasureWithUnchangedWorkAsksNothing)
{
    StartTeacher();
    commonData->s7Value = 1;
    window->calls.clear();
    Run({"MEASURE"});
    EXPECT_TRUE(dialogs.Questions().empty());
    EXPECT_EQ(host->programFiles.back(), scratchInfo);
    EXPECT_EQ(controller->Session().CurrentInformationFile(), scratchInfo);
    EXPECT_THAT(window->calls,
                ::testing::IsSupersetOf({"CommandSetMeasure", "SetCheckAutoDatum true",
                                         "CommandClear", "CommandRun", "PartChangedClear"}));
    EXPECT_EQ(window->calls.front(), "Pointer wait");
    // The header, the display mode, then reference frame 16 and the tip 0 check.
    const auto lines = host->Lines();
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[lines.size() - 3], "RD");
    EXPECT_EQ(lines[lines.size() - 2], "RT 16");
    EXPECT_EQ(lines.back(), "RR 16");
    // "TIP0" was posted and carried out in the same drain.
    EXPECT_TRUE(window->Called("CommandCheckTip0"));
    EXPECT_TRUE(controller->Commands().Pending().empty());
}

// How the teach server reaches the save prompt and what it does with the answer; the prompt's
// own cases are the table of ProgramSessionTest.
enum class PromptPath {
    ClosePart, // the host's RequestClosePart(true): "MEASURE", "TERMINATE"
    CloseTeacher, // the host's CloseTeacher: "SAVEPROMPT", "TERMINATE"
    Commands, // the commands of the row, in one tick
};

// One expected dialog; the zero and -1 fields are skipped in the comparison.
struct PromptQuestion
{
    Kind kind;
    int32_t textId; // 0: any text
    int16_t style; // -1: any style
    int32_t titleId; // 0: any title
};

// One path to the save prompt, with the scripted answers and the dialogs, calls, final state and
// changed flag expected afterwards.
struct PromptWiringRow
{
    const char *name;
    PromptPath path;
    std::vector<std::string> commands; // for PromptPath::Commands
    bool scratch; // the scratch program is in hand, else the stored program "Bracket"
    bool saveResult;
    std::vector<int16_t> answers; // message boxes in order; a scratch Yes chooses no name
    std::vector<PromptQuestion> questions;
    int completes; // TeacherComplete calls
    FormController::State state;
    std::vector<std::string> called; // "CommandSave" is followed by the program's file
    std::vector<std::string> notCalled; // as above; "CommandSave" alone: no save of any file
    bool stillChanged;
};

// Each row's answers are used in order. The 44980 box is the notice that the close stopped because
// nothing was saved, and only a close path leaves no Cancel on the 44007 prompt.
const PromptWiringRow kPromptWiringRows[] = {
    {"CloseWithTerminateQueuedOffersOnlyYesAndNo",
     PromptPath::ClosePart,
     {},
     false,
     true,
     {kResultNo},
     {{Kind::MessageBox, 44007, kYesNo, 0}},
     1,
     FormController::State::Closed,
     {"CommandSetMeasure"},
     {},
     false},
    {"CancelSkipsOnlyItsCommand",
     PromptPath::Commands,
     {"MEASURE", "PRINTREPORT"},
     false,
     true,
     {kResultCancel},
     {{Kind::MessageBox, 44007, kYesNoCancel, 0}},
     0,
     FormController::State::Ready,
     {"CommandPrintReport"},
     {"CommandSetMeasure"},
     true},
    {"YesSavesAStoredProgramInPlace",
     PromptPath::Commands,
     {"SAVEPROMPT"},
     false,
     true,
     {kResultYes},
     {{Kind::MessageBox, 44007, -1, 0}},
     0,
     FormController::State::Ready,
     {"CommandSave"},
     {},
     false},
    // The operator answered Yes, but the work was not saved: the end of the work queued behind
    // the prompt would throw it away, so the close stops and the operator is told why.
    {"FailedSaveStopsTheClose",
     PromptPath::CloseTeacher,
     {},
     false,
     false, // the window has shown the reason already
     {kResultYes, kResultOk},
     {{Kind::MessageBox, 44007, kYesNo, 0}, {Kind::MessageBox, 44980, -1, 42178}},
     0,
     FormController::State::Ready,
     {"CommandSave"},
     {},
     true},
    {"ScratchProgramNotSavedStopsTheClose",
     PromptPath::ClosePart,
     {},
     true,
     true,
     {kResultYes, kResultOk},
     {{Kind::MessageBox, 44007, kYesNo, 0},
      {Kind::PartSelection, 0, -1, 0},
      {Kind::MessageBox, 44980, -1, 0}},
     0,
     FormController::State::Ready,
     {},
     {"CommandSetMeasure", "CommandSave"},
     true},
    {"ScratchProgramWithNoNameChosenSkipsTheCommand",
     PromptPath::Commands,
     {"MEASURE"},
     true,
     true,
     {kResultYes},
     {{Kind::MessageBox, 44007, kYesNoCancel, 0}, {Kind::PartSelection, 0, -1, 0}},
     0,
     FormController::State::Ready,
     {},
     {"CommandSetMeasure", "CommandSave"},
     true},
};

// The parameterised fixture reuses the part program helpers for every row of the table.
class PromptWiringTest : public PartProgramTest,
                         public ::testing::WithParamInterface<PromptWiringRow>
{
};

// The program in hand is marked changed so that every path reaches the save prompt. The scripted
// answers are queued before the one tick that runs the path.
TEST_P(PromptWiringTest, ThePromptStandsBetweenTheCommandAndTheWork)
{
    const PromptWiringRow &row = GetParam();
    StartTeacher();
    const std::string program = row.scratch ? scratchInfo : StoredProgram("Bracket");
    window->currentPif = program;
    window->partChanged = true;
    window->saveResult = row.saveResult;
    for (int16_t answer : row.answers) {
        dialogs.AnswerMessageBox(answer);
        // A scratch program has no name of its own, so a Yes leads to the part selection.
        // Cancelling it means no name is chosen.
        if (row.scratch && answer == kResultYes)
            dialogs.CancelPartSelection();
    }
    EXPECT_CALL(*callback, TeacherComplete()).Times(row.completes);
    switch (row.path) {
    case PromptPath::ClosePart:
        controller->RequestClosePart(true);
        controller->Tick();
        break;
    case PromptPath::CloseTeacher:
        teacher->CloseTeacher();
        controller->Tick();
        break;
    case PromptPath::Commands:
        for (const std::string &command : row.commands)
            controller->CommandPost(command);
        controller->Tick();
        break;
    }

    const auto &questions = dialogs.Questions();
    ASSERT_EQ(questions.size(), row.questions.size());
    for (size_t i = 0; i < questions.size(); ++i) {
        SCOPED_TRACE(i);
        const PromptQuestion &expected = row.questions[i];
        EXPECT_EQ(questions[i].kind, expected.kind);
        if (expected.textId != 0) {
            EXPECT_EQ(questions[i].text, GetResString(expected.textId));
        }
        if (expected.style >= 0) {
            EXPECT_EQ(questions[i].style, expected.style);
        }
        if (expected.titleId != 0) {
            EXPECT_EQ(questions[i].title, GetResString(expected.titleId));
        }
        // The part selection for saving a scratch program must ask with name validation and no
        // other option set.
        if (expected.kind == Kind::PartSelection) {
            PartSelectionOptions options;
            options.validateName = true;
            EXPECT_EQ(questions[i].options, options);
        }
    }
    // Rows name "CommandSave" alone, and the check expands it to "CommandSave <program>", the file
    // in hand.
    const auto call = [&program](const std::string &name) {
        return name == "CommandSave" ? name + " " + program : name;
    };
    for (const std::string &name : row.called)
        EXPECT_TRUE(window->Called(call(name))) << name;
    for (const std::string &name : row.notCalled) {
        if (name == "CommandSave") {
            EXPECT_TRUE(window->CallsStartingWith(name).empty());
        } else {
            EXPECT_FALSE(window->Called(name)) << name;
        }
    }
    EXPECT_EQ(controller->GetState(), row.state);
    // On a close path that ends Ready, the TERMINATE queued behind the prompt must have been
    // dropped and not left to run later.
    if (row.state == FormController::State::Ready && row.path != PromptPath::Commands) {
        EXPECT_TRUE(controller->Commands().Pending().empty()) << "the end was dropped";
    }
    EXPECT_EQ(window->partChanged, row.stillChanged);
    ::testing::Mock::VerifyAndClearExpectations(callback.get());

    // After a close stopped by a failed save, a second close answered No gives the work up and
    // ends in Closed.
    if (row.path == PromptPath::CloseTeacher) {
        // Closed again, the operator may give the work up.
        dialogs.AnswerMessageBox(kResultNo);
        EXPECT_CALL(*callback, TeacherComplete()).Times(1);
        controller->RequestClosePart(true); // "MEASURE", "TERMINATE"
        controller->Tick();
        EXPECT_EQ(controller->GetState(), FormController::State::Closed);
    }
}

// Each instance is named after its row, so a failing path shows by name.
INSTANTIATE_TEST_SUITE_P(Paths, PromptWiringTest, ::testing::ValuesIn(kPromptWiringRows),
                         [](const auto &info) { return std::string(info.param.name); });

// SAVEAS to a new name has the store create Flange with "none" and copies every key of the old
// information file, with the Part keys rewritten for the new name. It then tells the host the new
// file, saves to it, and shows the 44013 tip.
TEST_F(PartProgramTest, SaveAsANewNameCreatesTheProjectAndKeepsEveryKey)
{
    StartTeacher();
    const std::string old = StoredProgram("Bracket");
    WriteIniString(old, "Report", "PrintMode", "1");
    WriteIniString(old, "Report", "ReportFile", "/exports/a.b");
    WriteIniString(old, "Report", "LogFile", "/var/log/cmm.log");
    WriteIniString(old, "Other", "Key", "kept");
    window->currentPif = old;
    dialogs.AnswerPartSelection(dir.Path() + "/parts", "Flange");
    Run({"SAVEAS"});
    const std::string target = dir.Path() + "/parts/Flange/partinfo.ini";
    EXPECT_THAT(projectStore->created,
                ElementsAre(repository + "|QuickTeach|true", dir.Path() + "/parts|Flange|none"));
    EXPECT_EQ(ReadIniString(target, "Report", "PrintMode"), "1");
    EXPECT_EQ(ReadIniString(target, "Report", "ReportFile"), "/exports/a.b");
    EXPECT_EQ(ReadIniString(target, "Report", "LogFile"), "/var/log/cmm.log");
    EXPECT_EQ(ReadIniString(target, "Other", "Key"), "kept");
    EXPECT_EQ(ReadIniString(target, "Part", "Name"), "Flange");
    EXPECT_EQ(ReadIniString(target, "Part", "Language"), "VisualBasic");
    EXPECT_EQ(host->programFiles.back(), target);
    EXPECT_TRUE(window->Called("CommandSave " + target));
    EXPECT_TRUE(window->Called("HelpTips " + GetResString(44013)));
    // The controller's current program stays what the host was told before.
    EXPECT_EQ(controller->Session().CurrentInformationFile(), "");
}

// A name that already exists asks 44008 with yes/no. No saves nothing. Yes reuses the existing
// folder without creating a project, so the store still holds only the scratch entry.
TEST_F(PartProgramTest, SaveAsOntoAnExistingProgramAsksAndReusesTheFolder)
{
    StartTeacher();
    const std::string existing = StoredProgram("Flange");
    window->currentPif = scratchInfo;
    dialogs.AnswerPartSelection(repository, "Flange");
    dialogs.AnswerMessageBox(kResultNo);
    Run({"SAVEAS"});
    EXPECT_EQ(dialogs.Questions()[1].text, GetResStringFormat(44008, "Flange"));
    EXPECT_EQ(dialogs.Questions()[1].style, kYesNo);
    EXPECT_TRUE(window->CallsStartingWith("CommandSave").empty());

    dialogs.AnswerPartSelection(repository, "Flange");
    dialogs.AnswerMessageBox(kResultYes);
    Run({"SAVEAS"});
    EXPECT_EQ(projectStore->created.size(), 1u); // only the scratch program
    EXPECT_TRUE(window->Called("CommandSave " + existing));
}

// SAVE with the program unchanged saves nothing and shows no tip. Once the program is changed, it
// saves to the current file and shows 44013.
TEST_F(PartProgramTest, SaveWithNothingChangedSavesNothing)
{
    StartTeacher();
    window->currentPif = StoredProgram("Bracket");
    Run({"SAVE"});
    EXPECT_TRUE(window->CallsStartingWith("CommandSave").empty());
    EXPECT_TRUE(window->CallsStartingWith("HelpTips").empty());
    window->partChanged = true;
    Run({"SAVE"});
    EXPECT_TRUE(window->Called("CommandSave " + window->currentPif));
    EXPECT_TRUE(window->Called("HelpTips " + GetResString(44013)));
}

// OPEN asks for an existing program that has source, sets it in the window, and turns auto datum
// off. A stored program is not cleared and gets no header.
TEST_F(PartProgramTest, OpenChoosesAProgramWithSourceAndEditsIt)
{
    StartTeacher();
    const std::string file = StoredProgram("Bracket");
    dialogs.AnswerPartSelection(repository, "Bracket");
    Run({"OPEN"});
    PartSelectionOptions expected;
    expected.mustExist = true;
    expected.sourceRequired = true;
    EXPECT_EQ(dialogs.Questions()[0].options, expected);
    EXPECT_TRUE(window->Called("CommandSetProgram " + file));
    EXPECT_TRUE(window->Called("SetCheckAutoDatum false"));
    EXPECT_EQ(controller->Session().CurrentInformationFile(), file);
    // A stored program gets no header, and no display mode before the first initialisation.
    EXPECT_FALSE(window->Called("CommandClear"));
    EXPECT_TRUE(host->Lines().empty());
}

// NEW writes the header with "PF", and the session remembers it. Editing a stored program then
// sends only that display mode, as a synchronous post.
TEST_F(PartProgramTest, OpeningAStoredProgramRepeatsTheLastDisplayMode)
{
    {
        RegEntry user;
        user.OpenKey("Users\\Operator");
        user.SetString("DisplayMode", "Polar");
    }
    StartTeacher();
    Run({"NEW"});
    EXPECT_EQ(controller->Session().DisplayModeCommandText(), "PF");
    EXPECT_TRUE(window->Called("SetCheckAutoDatum true"));
    const size_t before = host->Lines().size();
    Run({"EDIT " + StoredProgram("Bracket")});
    const auto lines = host->Lines();
    EXPECT_THAT(std::vector<std::string>(lines.begin() + before, lines.end()), ElementsAre("PF"));
    EXPECT_TRUE(host->agentContext->posted.back().synchronous);
}

// NEW rewrites the scratch information file to its three lines, dropping the Report section, and
// clears the program before writing the header into it.
TEST_F(PartProgramTest, NewTeachesIntoAFreshScratchProgram)
{
    StartTeacher();
    WriteIniString(scratchInfo, "Report", "PrintMode", "1");
    Run({"NEW"});
    EXPECT_TRUE(window->Called("CommandSetProgram " + scratchInfo));
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(scratchInfo, bytes));
    EXPECT_EQ(bytes, "[Part]\r\nName=QuickTeach\r\nLanguage=VisualBasic\r\n");
    EXPECT_TRUE(window->Called("CommandClear"));
    EXPECT_FALSE(window->ProgramLines().empty());
}

// RUN asks only that the program exist. A cancelled choice leaves run mode untouched. RUNMODE
// enters run mode with no file and tells the host an empty program file.
TEST_F(PartProgramTest, RunChoosesAProgramAndEntersRunMode)
{
    StartTeacher();
    const std::string file = StoredProgram("Bracket");
    dialogs.AnswerPartSelection(repository, "Bracket");
    Run({"RUN"});
    PartSelectionOptions expected;
    expected.mustExist = true;
    EXPECT_EQ(dialogs.Questions()[0].options, expected);
    EXPECT_TRUE(window->Called("CommandSetRun " + file));
    EXPECT_EQ(host->programFiles.back(), file);

    dialogs.CancelPartSelection();
    window->calls.clear();
    Run({"RUN"});
    EXPECT_TRUE(window->CallsStartingWith("CommandSetRun").empty());

    Run({"RUNMODE"});
    EXPECT_TRUE(window->Called("CommandSetRun "));
    EXPECT_EQ(host->programFiles.back(), "");
}

// A readout that showed set zeros makes RUNMODE ask 44270. Yes sends "OW" with the 44277 text and
// then "ZZ", and restores the normal pointer. The flag is consumed, so the second RUNMODE asks
// nothing.
TEST_F(PartProgramTest, ZerosAreOfferedWhenTheReadoutShowedSet)
{
    StartTeacher();
    window->setZeros = true;
    dialogs.AnswerMessageBox(kResultYes);
    Run({"RUNMODE"});
    EXPECT_EQ(dialogs.Questions()[0].text, GetResString(44270));
    EXPECT_THAT(host->Lines(), ElementsAre("OW @" + GetResString(44277) + "@", "ZZ"));
    EXPECT_EQ(window->CallsStartingWith("Pointer").back(), "Pointer normal");
    Run({"RUNMODE"}); // true only once
    EXPECT_EQ(dialogs.Questions().size(), 1u);
}

} // namespace
} // namespace korvel::test
