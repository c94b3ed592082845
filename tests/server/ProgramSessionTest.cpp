// The program session through its own interface, on the fake host, window and agent context
// without a controller: the scratch program, the save prompt, opening, saving under a new name
// and entering Run mode.
#include "LeftJournals.h"
#include "ServerTestFakes.h"

#include "language/VBPartProgram.h"
#include "server/AgentHost.h"
#include "server/CommandQueue.h"
#include "server/ProgramInformation.h"
#include "server/ProgramSession.h"
#include "server/ScratchFolder.h"
#include "services/AtomicFile.h"
#include "services/IniFile.h"
#include "support/TraceCapture.h"

#include <chrono>
#include <filesystem>
#include <fstream>

namespace korvel::test {
namespace {

using ::testing::ElementsAre;

class ProgramSessionTest : public ServerFixture
{
protected:
    void SetUp() override
    {
        ServerFixture::SetUp();
        fakeWindow = std::make_unique<FakeWindow>(window);
        auto hostLink = [this] {
            return static_cast<HostContext *>(host.get());
        };
        auto windowLink = [this] {
            return static_cast<MainWindow *>(fakeWindow.get());
        };
        agents = std::make_unique<AgentHost>(AgentHost::Links {hostLink, windowLink, {}}, queue);
        session = std::make_unique<ProgramSession>(
            ProgramSession::Links {hostLink, windowLink,
                                   [this] { return std::shared_ptr<CommonData>(commonData); },
                                   [this](const std::string &command) {
                                       posted.push_back(command);
                                   }},
            queue, *agents);
        // The task agent, joined by hand.
        agent = std::make_shared<TeacherAgent>();
        agentContext = std::make_shared<FakeAgentContext>();
        agentContext->agent = agent;
        agent->Initialize(agentContext, "");
        agents->Attach(agent);
        session->PrepareScratch();
    }

    std::string Program(const std::string &name)
    {
        const std::string file = InformationFileOf(repository, name);
        std::filesystem::create_directories(repository + "/" + name);
        WriteScratchInformationFile(file, name);
        return file;
    }

    std::unique_ptr<FakeWindow> fakeWindow;
    CommandQueue queue;
    std::unique_ptr<AgentHost> agents;
    std::unique_ptr<ProgramSession> session;
    std::shared_ptr<TeacherAgent> agent;
    std::shared_ptr<FakeAgentContext> agentContext;
    std::vector<std::string> posted;
};

TEST_F(ProgramSessionTest, TheScratchProgramIsMadeFreshAndKnownInAnyLetterCase)
{
    EXPECT_EQ(session->ScratchInformationFile(), scratchInfo);
    EXPECT_THAT(projectStore->created, ElementsAre(repository + "|QuickTeach|true"));
    EXPECT_EQ(ReadIniString(scratchInfo, "Part", "Name"), "QuickTeach");
    EXPECT_EQ(ReadIniString(scratchInfo, "Part", "Language"), "VisualBasic");
    std::string upper = scratchInfo;
    for (char &c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_TRUE(session->IsScratch(upper));
    EXPECT_FALSE(session->IsScratch(Program("Bracket")));
}

struct SavePromptRow
{
    const char *name;
    bool changed;
    int16_t answer; // 0: no question expected
    bool saveResult;
    bool terminateQueued;
    bool expected;
    std::vector<std::string> queueAfter;
    bool scratch = false; // the scratch program: Yes asks for a name, and none is chosen
};

// The save prompt of every program in hand, whatever the answer and whatever waits behind it.
TEST_F(ProgramSessionTest, SavePromptTable)
{
    const std::vector<SavePromptRow> rows = {
        {"unchanged", false, 0, true, false, true, {}},
        {"no", true, kResultNo, true, false, true, {}},
        {"cancel", true, kResultCancel, true, false, false, {}},
        {"yes and saved", true, kResultYes, true, true, true, {"TERMINATE"}},
        {"yes but not saved", true, kResultYes, false, false, false, {}},
        // The operator wanted the work kept: the queued end would throw it away.
        {"not saved before the end", true, kResultYes, false, true, false, {"PRINTREPORT"}},
        {"scratch, no name chosen", true, kResultYes, true, false, false, {}, true},
        {"scratch not saved before the end",
         true,
         kResultYes,
         true,
         true,
         false,
         {"PRINTREPORT"},
         true},
    };
    const std::string program = Program("Bracket");
    for (const SavePromptRow &row : rows) {
        SCOPED_TRACE(row.name);
        queue.Clear();
        if (row.terminateQueued) {
            queue.Push("TERMINATE");
            queue.Push("PRINTREPORT");
        }
        window->calls.clear();
        window->currentPif = row.scratch ? scratchInfo : program;
        window->partChanged = row.changed;
        window->saveResult = row.saveResult;
        const bool yes = row.answer == kResultYes;
        const bool saved = yes && !row.scratch && row.saveResult;
        const size_t asked = dialogs.Questions().size();
        if (row.answer != 0)
            dialogs.AnswerMessageBox(row.answer);
        if (yes && row.scratch)
            dialogs.CancelPartSelection();
        if (yes && !saved && row.terminateQueued)
            dialogs.AnswerMessageBox(kResultOk); // text 44980
        EXPECT_EQ(session->PromptSaveChanges(), row.expected);
        if (row.answer == 0) {
            EXPECT_EQ(dialogs.Questions().size(), asked);
            continue;
        }
        const auto &question = dialogs.Questions()[asked];
        EXPECT_EQ(question.text, GetResString(44007));
        EXPECT_EQ(question.style, row.terminateQueued ? kYesNo : kYesNoCancel);
        EXPECT_EQ(window->Called("CommandSave " + program), yes && !row.scratch);
        if (row.scratch) {
            EXPECT_TRUE(window->CallsStartingWith("CommandSave").empty());
            if (yes) {
                ASSERT_GT(dialogs.Questions().size(), asked + 1);
                const auto &naming = dialogs.Questions()[asked + 1];
                EXPECT_EQ(naming.kind, ScriptedOperatorDialogs::Kind::PartSelection);
                PartSelectionOptions options;
                options.validateName = true;
                EXPECT_EQ(naming.options, options);
            }
        }
        // Work neither saved nor given up is still in hand.
        EXPECT_EQ(window->partChanged, row.answer != kResultNo && !saved);
        if (yes && !saved && row.terminateQueued) {
            EXPECT_EQ(dialogs.Questions().back().text, GetResString(44980));
            EXPECT_EQ(dialogs.Questions().back().title, GetResString(42178));
            EXPECT_EQ(std::vector<std::string>(queue.Pending().begin(), queue.Pending().end()),
                      row.queueAfter);
        }
    }
}

TEST_F(ProgramSessionTest, OpeningTheScratchWritesItsHeaderAndANamedProgramIsLeftAlone)
{
    const std::string program = Program("Bracket");
    ASSERT_TRUE(session->OpenForEdit(program));
    EXPECT_EQ(session->CurrentInformationFile(), program);
    EXPECT_EQ(host->programFiles.back(), program);
    EXPECT_TRUE(window->Called("CommandSetProgram " + program));
    EXPECT_FALSE(window->Called("CommandClear"));
    EXPECT_TRUE(window->ProgramLines().empty());

    ASSERT_TRUE(session->OpenForEdit(scratchInfo));
    EXPECT_EQ(session->CurrentInformationFile(), scratchInfo);
    EXPECT_TRUE(window->Called("CommandClear"));
    EXPECT_TRUE(window->Called("PartChangedClear"));
    EXPECT_FALSE(window->ProgramLines().empty()) << "the header of the new program";
    // The pointer came back after the wait.
    EXPECT_EQ(window->CallsStartingWith("Pointer").back(), "Pointer normal");
}

// Save As under a name that would leave the folder the operator chose: refused, nothing made.
// (That SAVEAS reaches it, and what a good name makes, is PartProgramTest's.)
TEST_F(ProgramSessionTest, SaveAsRefusesANameThatLeavesTheChosenFolder)
{
    window->currentPif = scratchInfo;
    for (const char *name : {"..", "a/b", "../outside"}) {
        SCOPED_TRACE(name);
        dialogs.AnswerPartSelection(repository, name);
        dialogs.AnswerMessageBox(kResultOk);
        EXPECT_FALSE(session->SaveProgramAs());
        EXPECT_EQ(dialogs.Questions().back().title, "Error at: FormController.SaveProgramAs");
    }
    EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/outside"));
    EXPECT_EQ(projectStore->created.size(), 1u) << "only the scratch program";
    EXPECT_TRUE(window->CallsStartingWith("CommandSave").empty());
}

TEST_F(ProgramSessionTest, RunModeTakesAProgramBetweenAtSignsAndAnythingElseAsAUtility)
{
    ASSERT_TRUE(session->RunUtilityOrProgram("@/parts/a b/partinfo.ini@"));
    EXPECT_EQ(session->CurrentInformationFile(), "/parts/a b/partinfo.ini");
    EXPECT_TRUE(window->Called("CommandSetRun /parts/a b/partinfo.ini"));
    ASSERT_TRUE(session->RunUtilityOrProgram("Tools.Calibrate"));
    EXPECT_EQ(session->CurrentInformationFile(), "");
    EXPECT_TRUE(window->Called("CommandSetRun !Tools.Calibrate"));
    EXPECT_THAT(host->programFiles, ElementsAre("/parts/a b/partinfo.ini", ""));
}

// ---- Left work: what a crashed run left is offered back, or kept; never lost

namespace fs = std::filesystem;

enum class LeftSetup {
    OneJournal, // the scratch program's work
    SeveralJournals, // an older program's work and, newer, the scratch program's
    UnreadableOlder, // an older journal cut short and, newer, the scratch program's work
    UnreadableOnly, // a journal cut short, nothing else: nothing to offer
    RestoreFails, // the scratch folder cannot take the work back (text 44911)
    NamedProgram, // the work was on the stored program "Bracket"
};

struct LeftWorkRow
{
    const char *name;
    LeftSetup setup;
    int16_t answer; // 0: no question expected
    bool restored; // the newest work is in the editor as the changed scratch program
    std::vector<std::string> keptAside; // programs of the work in Recovered ("" for raw bytes)
};

const std::string kNewestMain = "Attribute VB_Name = \"modMain\"\r\nSub Main()\r\n    Speed 3\r\n"
                                "End Sub\r\n";
const std::string kOlderMain = "Attribute VB_Name = \"modMain\"\r\nSub Main()\r\nEnd Sub\r\n";
const std::string kBracketSaved = "Attribute VB_Name = \"modMain\"\r\n' as saved\r\n";

const LeftWorkRow kLeftWorkRows[] = {
    {"OneJournalYes", LeftSetup::OneJournal, kResultYes, true, {}},
    {"OneJournalNo", LeftSetup::OneJournal, kResultNo, false, {"QuickTeach"}},
    {"SeveralJournalsYes", LeftSetup::SeveralJournals, kResultYes, true, {"Older"}},
    {"SeveralJournalsNo", LeftSetup::SeveralJournals, kResultNo, false, {"Older", "QuickTeach"}},
    {"UnreadableOlderYes", LeftSetup::UnreadableOlder, kResultYes, true, {""}},
    {"UnreadableOlderNo", LeftSetup::UnreadableOlder, kResultNo, false, {"", "QuickTeach"}},
    {"UnreadableOnly", LeftSetup::UnreadableOnly, 0, false, {""}},
    {"RestoreFailsYes", LeftSetup::RestoreFails, kResultYes, false, {"QuickTeach"}},
    {"RestoreFailsNo", LeftSetup::RestoreFails, kResultNo, false, {"QuickTeach"}},
    {"NamedProgramYes", LeftSetup::NamedProgram, kResultYes, true, {}},
    {"NamedProgramNo", LeftSetup::NamedProgram, kResultNo, false, {"Bracket"}},
};

class LeftWorkTest : public ProgramSessionTest, public ::testing::WithParamInterface<LeftWorkRow>
{
protected:
    std::string Read(const std::string &path) const
    {
        std::string text;
        ReadWholeFile(path, text);
        return text;
    }

    // Cuts the journal short (a full disk, say): it can no longer be read as a journal.
    void CutShort(const std::string &journal) const
    {
        const std::string text = Read(journal);
        std::ofstream(journal, std::ios::binary | std::ios::trunc)
            << text.substr(0, text.size() - 5);
    }

    void MakeOlder(const std::string &journal) const
    {
        fs::last_write_time(journal, fs::last_write_time(journal) - std::chrono::hours(1));
    }

    // What Recovered of the repository holds, one entry per kept work: the program named in the
    // kept information file, or "" for a journal kept as raw bytes.
    std::vector<std::string> KeptAside() const
    {
        std::vector<std::string> kept;
        std::error_code error;
        for (const auto &entry : fs::directory_iterator(repository + "/Recovered", error)) {
            const std::string folder = entry.path().string();
            if (!fs::exists(folder + "/" + kInformationFileName)) {
                kept.push_back("");
                continue;
            }
            const std::string main = Read(folder + "/" + VBPartProgram::kMainFile);
            const std::string name = entry.path().filename().string();
            // "Unsaved-<program>-<time>": the program is what lies between.
            const size_t end = name.find('-', 8);
            kept.push_back(name.substr(8, end - 8));
            EXPECT_EQ(main, kept.back() == "Older" ? kOlderMain : kNewestMain) << folder;
        }
        std::sort(kept.begin(), kept.end());
        return kept;
    }
};

TEST_P(LeftWorkTest, OfferedBackOrKeptNeverLost)
{
    const LeftWorkRow &row = GetParam();
    const std::string journals = TeachJournalFolder(repository);
    const std::string bracket = Program("Bracket");
    {
        std::ofstream(fs::path(bracket).parent_path() / VBPartProgram::kMainFile, std::ios::binary)
            << kBracketSaved;
    }
    std::string newest;
    std::string newestProgram = "QuickTeach";
    switch (row.setup) {
    case LeftSetup::OneJournal:
    case LeftSetup::RestoreFails:
        newest = JournalOfEndedProcess(journals, "QuickTeach", kNewestMain, scratchInfo);
        break;
    case LeftSetup::SeveralJournals:
        MakeOlder(JournalOfEndedProcess(journals, "Older", kOlderMain));
        newest = JournalOfEndedProcess(journals, "QuickTeach", kNewestMain, scratchInfo);
        break;
    case LeftSetup::UnreadableOlder: {
        const std::string older = JournalOfEndedProcess(journals, "Older", kOlderMain);
        CutShort(older);
        MakeOlder(older);
        newest = JournalOfEndedProcess(journals, "QuickTeach", kNewestMain, scratchInfo);
        break;
    }
    case LeftSetup::UnreadableOnly:
        CutShort(JournalOfEndedProcess(journals, "QuickTeach", kNewestMain, scratchInfo));
        break;
    case LeftSetup::NamedProgram:
        newestProgram = "Bracket";
        newest = JournalOfEndedProcess(journals, "Bracket", kNewestMain, bracket);
        break;
    }
    std::string written;
    for (const TeachJournalEntry &entry : FindLeftJournals(journals)) {
        if (entry.path == newest)
            written = entry.written;
    }

    // The next start: the scratch folder is made afresh, the left work is found.
    session->PrepareScratch();
    ASSERT_TRUE(session->HasLeftWork());
    if (row.setup == LeftSetup::RestoreFails) {
        // A folder where the module file goes: the restore cannot write it.
        const std::string blocked = scratchFolder + "/" + VBPartProgram::kMainFile;
        fs::remove(blocked);
        fs::create_directories(blocked + "/in-the-way");
    }
    window->calls.clear();
    if (row.answer != 0)
        dialogs.AnswerMessageBox(row.answer);
    if (row.setup == LeftSetup::RestoreFails && row.answer == kResultYes)
        dialogs.AnswerMessageBox(kResultOk);
    const size_t asked = dialogs.Questions().size();
    TraceCapture trace;

    session->OfferLeftWork();

    EXPECT_FALSE(session->HasLeftWork());
    const auto &questions = dialogs.Questions();
    if (row.answer == 0) {
        EXPECT_EQ(questions.size(), asked);
    } else {
        ASSERT_GT(questions.size(), asked);
        EXPECT_EQ(questions[asked].text, GetResStringFormat(44910, newestProgram, written));
        EXPECT_EQ(questions[asked].style, kYesNo | kQuestion);
    }
    if (row.setup == LeftSetup::RestoreFails && row.answer == kResultYes) {
        ASSERT_EQ(questions.size(), asked + 2);
        EXPECT_EQ(questions.back().text.rfind(GetResStringFormat(44911, "").substr(0, 30), 0), 0u)
            << questions.back().text;
    }
    // Every journal has served: restored or kept.
    EXPECT_TRUE(FindLeftJournals(journals).empty());
    EXPECT_EQ(KeptAside(), row.keptAside);
    EXPECT_EQ(
        trace.LinesStartingWith("Unsaved teach work was kept in " + repository + "/Recovered/")
            .size(),
        row.keptAside.size());
    if (row.restored) {
        EXPECT_EQ(Read(scratchFolder + "/" + VBPartProgram::kMainFile), kNewestMain);
        EXPECT_TRUE(window->Called("CommandSetProgram " + scratchInfo));
        EXPECT_TRUE(window->partChanged) << "restored work is unsaved until the operator saves";
        EXPECT_EQ(session->CurrentInformationFile(), scratchInfo);
    } else {
        EXPECT_TRUE(window->CallsStartingWith("CommandSetProgram").empty());
        EXPECT_FALSE(window->partChanged);
    }
    // A stored program's own files are never written by a restore or a keep.
    EXPECT_EQ(Read((fs::path(bracket).parent_path() / VBPartProgram::kMainFile).string()),
              kBracketSaved);
}

INSTANTIATE_TEST_SUITE_P(Rows, LeftWorkTest, ::testing::ValuesIn(kLeftWorkRows),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace korvel::test
