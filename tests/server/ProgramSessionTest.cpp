// The program session through its own interface, on the fake host, window and agent context
// without a controller: the scratch program, the save prompt, opening, saving under a new name
// and entering Run mode.
#include "ServerTestFakes.h"

#include "server/AgentHost.h"
#include "server/CommandQueue.h"
#include "server/ProgramInformation.h"
#include "server/ProgramSession.h"
#include "services/IniFile.h"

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
};

TEST_F(ProgramSessionTest, SavePromptTable)
{
    const std::vector<SavePromptRow> rows = {
        {"unchanged", false, 0, true, false, true, {}},
        {"no", true, kResultNo, true, false, true, {}},
        {"cancel", true, kResultCancel, true, false, false, {}},
        // Cancel while the end is queued (the window's close): the work and the window stay.
        {"cancel before the end", true, kResultCancel, true, true, false, {"PRINTREPORT"}},
        {"yes and saved", true, kResultYes, true, true, true, {"TERMINATE"}},
        {"yes but not saved", true, kResultYes, false, false, false, {}},
        // The operator wanted the work kept: the queued end would throw it away.
        {"not saved before the end", true, kResultYes, false, true, false, {"PRINTREPORT"}},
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
        window->currentPif = program;
        window->partChanged = row.changed;
        window->saveResult = row.saveResult;
        const size_t asked = dialogs.Questions().size();
        if (row.answer != 0)
            dialogs.AnswerMessageBox(row.answer);
        if (!row.saveResult && row.terminateQueued)
            dialogs.AnswerMessageBox(kResultOk); // text 44980
        EXPECT_EQ(session->PromptSaveChanges(), row.expected);
        if (row.answer == 0) {
            EXPECT_EQ(dialogs.Questions().size(), asked);
            continue;
        }
        const auto &question = dialogs.Questions()[asked];
        EXPECT_EQ(question.text, GetResString(44007));
        EXPECT_EQ(question.style, kYesNoCancel);
        EXPECT_EQ(window->Called("CommandSave " + program), row.answer == kResultYes);
        if (row.terminateQueued && row.answer == kResultCancel) {
            EXPECT_EQ(dialogs.Questions().size(), asked + 1) << "nothing more to explain";
            EXPECT_EQ(std::vector<std::string>(queue.Pending().begin(), queue.Pending().end()),
                      row.queueAfter);
        }
        if (!row.saveResult && row.terminateQueued && row.answer == kResultYes) {
            EXPECT_EQ(dialogs.Questions().back().text, GetResString(44980));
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

TEST_F(ProgramSessionTest, SaveAsRefusesANameThatLeavesTheChosenFolder)
{
    for (const char *name : {"..", "a/b"}) {
        SCOPED_TRACE(name);
        dialogs.AnswerPartSelection(repository, name);
        dialogs.AnswerMessageBox(kResultOk);
        EXPECT_FALSE(session->SaveProgramAs());
        EXPECT_EQ(dialogs.Questions().back().title, "Error at: FormController.SaveProgramAs");
    }
    EXPECT_EQ(projectStore->created.size(), 1u) << "only the scratch program";
    EXPECT_TRUE(window->CallsStartingWith("CommandSave").empty());
}

TEST_F(ProgramSessionTest, SaveAsMakesTheProjectAndCarriesTheSettingsAlong)
{
    WriteIniString(scratchInfo, "Report", "LogFile", "/var/log/cmm.log");
    window->currentPif = scratchInfo;
    dialogs.AnswerPartSelection(repository, "Flange");
    ASSERT_TRUE(session->SaveProgramAs());
    const std::string target = InformationFileOf(repository, "Flange");
    EXPECT_EQ(projectStore->created.back(), repository + "|Flange|none");
    EXPECT_EQ(ReadIniString(target, "Report", "LogFile"), "/var/log/cmm.log");
    EXPECT_EQ(ReadIniString(target, "Part", "Name"), "Flange");
    EXPECT_EQ(host->programFiles.back(), target);
    EXPECT_TRUE(window->Called("CommandSave " + target));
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

} // namespace
} // namespace korvel::test
