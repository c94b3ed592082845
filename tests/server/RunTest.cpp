// Runs of compiled programs and utilities, the launchers and the fixture program.
#include "ServerTestFakes.h"

#include "server/ProgramInformation.h"
#include "services/OperatorDialogs.h"

namespace korvel::test {
namespace {

using ::testing::ElementsAre;
using Kind = ScriptedOperatorDialogs::Kind;

// Server fixture with a shared record of the processes the controller starts; the processes are
// recorded instead of being started.
class RunTest : public ServerFixture
{
protected:
    void SetUp() override
    {
        ServerFixture::SetUp();
        // A fresh record per test; the starter lambda holds its own copy of the shared pointer, so
        // the record lives as long as either holder.
        started = std::make_shared<std::vector<std::string>>();
    }
    void StartRecordingProcesses()
    {
        auto record = started;
        // Each start is recorded as the program and its arguments joined by "|", and reported as
        // started, so nothing is really run.
        controller->SetProcessStarter(
            [record](const std::string &program, const std::vector<std::string> &arguments) {
                std::string line = program;
                for (const std::string &argument : arguments)
                    line += "|" + argument;
                record->push_back(line);
                return true;
            });
    }
    // The window runs a "!ProgID" text as a utility, as the teach window does.
    void RunUtilitiesLikeTheWindow()
    {
        window->onSetRun = [this](std::string &text) {
            // For "!UtilityTasks.Calibrate[Calibration]" the '[' is at 23, so substr(1, 22) gives
            // "UtilityTasks.Calibrate"; without '[' find gives npos and the rest of the text is
            // taken.
            if (!text.empty() && text.front() == '!')
                controller->RunPartUtility(text.substr(1, text.find('[') - 1));
        };
    }
    std::string Program(const std::string &name)
    {
        // Makes the program's folder in the repository and writes an information file named for it
        // there, returning that file's path.
        const std::string file = InformationFileOf(repository, name);
        std::filesystem::create_directories(repository + "/" + name);
        WriteScratchInformationFile(file, name);
        return file;
    }
    // Writes the user-align ProgID into the teach settings; the tests call it before StartTeacher.
    void SetUserAlign(const std::string &value)
    {
        RegEntry settings;
        settings.OpenKey("Korvel\\Settings");
        settings.SetString("ProgID_UserAlign", value);
    }

    std::shared_ptr<std::vector<std::string>> started;
};

TEST_F(RunTest, UtilityRunsAsATaskAndItsEndLeavesTheRun)
{
    StartTeacher();
    RunUtilitiesLikeTheWindow();
    // The chosen list entry carries a bracketed caption that the window hands back after "!" and
    // that the helper above strips.
    dialogs.AnswerListChoice("UtilityTasks.Calibrate[Calibration]");
    Run({"RUNUTILITIES"});
    EXPECT_EQ(dialogs.Questions()[0].kind, Kind::UtilityList);
    EXPECT_TRUE(window->Called("CommandSetRun !UtilityTasks.Calibrate[Calibration]"));
    // A utility leaves the host with an empty program information file, and its post is
    // acknowledged, so the fake context completes it through the event loop.
    EXPECT_EQ(host->programFiles.back(), "");
    ASSERT_FALSE(host->agentContext->posted.empty());
    EXPECT_EQ(host->agentContext->posted.back().line, "AG UtilityTasks.Calibrate");
    EXPECT_TRUE(host->agentContext->posted.back().acknowledge);
    EXPECT_EQ(controller->Agents().CompletionCommand(), "RUNCOMPLETE");

    // The window's run-mode switch signals the end when nothing is loaded.
    window->onSetRun = [this](std::string &text) {
        if (text.empty())
            controller->SignalProgramEnd();
    };
    Settle(5); // the host completes the utility
    // After the host's completion only the instructions request waits; the tick below switches the
    // window to an empty run, which this test's onSetRun turns into the program end, clearing the
    // completion command and posting the agent's stop.
    EXPECT_THAT(controller->Commands().Pending(), ElementsAre("INSTRUCTIONS"));
    controller->Tick(); // instructions, then "RUNCOMPLETE"
    EXPECT_EQ(window->calls.back(), "CommandSetRun ");
    EXPECT_EQ(controller->Agents().CompletionCommand(), "");
    EXPECT_EQ(host->Lines().back(), "AG /STOP");
}

TEST_F(RunTest, CompiledProgramRunsUnderItsAgentName)
{
    StartTeacher();
    controller->RunPartProgram("");
    // An empty path posts nothing; a program is posted under its name with ".Agent" added.
    EXPECT_TRUE(host->Lines().empty());
    controller->RunPartProgram(Program("Bracket"));
    EXPECT_THAT(host->Lines(), ElementsAre("AG Bracket.Agent"));
    EXPECT_EQ(controller->Agents().CompletionCommand(), "RUNCOMPLETE");
}

TEST_F(RunTest, ApplicationEntryWithAtSignsRunsThatPartProgram)
{
    StartTeacher();
    StartRecordingProcesses();
    const std::string file = Program("Bracket");
    // An entry wrapped in '@' is an information file: it loads as a part program and starts no
    // process.
    dialogs.AnswerListChoice("@" + file + "@");
    Run({"RUNAPPLICATIONS"});
    EXPECT_EQ(dialogs.Questions()[0].kind, Kind::ApplicationList);
    EXPECT_TRUE(window->Called("CommandSetRun " + file));
    EXPECT_EQ(controller->Session().CurrentInformationFile(), file);
    EXPECT_EQ(host->programFiles.back(), file);
    EXPECT_TRUE(started->empty());
}

TEST_F(RunTest, OtherApplicationEntriesStartAProcessWithoutAShell)
{
    StartTeacher();
    StartRecordingProcesses();
    // Quoted parts keep their spaces and the quotes are dropped; ";" and the rest become plain
    // arguments, since no shell reads the line.
    dialogs.AnswerListChoice("\"/opt/cmm tools/viewer\" --file \"a b.txt\" ; rm -rf x");
    Run({"RUNAPPLICATIONS"});
    EXPECT_THAT(*started, ElementsAre("/opt/cmm tools/viewer|--file|a b.txt|;|rm|-rf|x"));
    EXPECT_TRUE(window->CallsStartingWith("CommandSetRun").empty());

    // An empty choice starts nothing.
    dialogs.AnswerListChoice("");
    Run({"RUNAPPLICATIONS"});
    EXPECT_EQ(started->size(), 1u);

    // An open quotation mark would start something else than the line says: refused.
    dialogs.AnswerListChoice("\"/opt/cmm tools/viewer --file a.txt");
    // The refusal is reported in a message box that contains the line.
    dialogs.AnswerMessageBox(kResultOk);
    Run({"RUNAPPLICATIONS"});
    EXPECT_EQ(started->size(), 1u);
    EXPECT_NE(BoxTexts().back().find("/opt/cmm tools/viewer --file a.txt"), std::string::npos);
}

TEST_F(RunTest, ApplicationThatCannotStartIsReported)
{
    StartTeacher();
    // A starter that reports failure makes the controller show a message box naming the program.
    controller->SetProcessStarter(
        [](const std::string &, const std::vector<std::string> &) { return false; });
    dialogs.AnswerListChoice("/no/such/program");
    dialogs.AnswerMessageBox(kResultOk);
    Run({"RUNAPPLICATIONS"});
    EXPECT_NE(BoxTexts().back().find("/no/such/program"), std::string::npos);
}

TEST_F(RunTest, AlignPartChecksTheTipPromptsAndPostsTheDatumTask)
{
    StartTeacher();
    // Aligning the part prompts with string 44316 synchronously, then checks the tip and starts
    // the automatic datum.
    dialogs.AnswerReferenceFrame(kAlignPart);
    Run({"NOREF16"});
    EXPECT_THAT(host->Lines(), ElementsAre("PM @" + GetResString(44316) + "@"));
    EXPECT_TRUE(host->agentContext->posted[0].synchronous);
    const auto checks = window->CallsStartingWith("Command");
    EXPECT_THAT(checks, ElementsAre("CommandCheckTip0", "CommandAutoDatum true"));
}

TEST_F(RunTest, UserAlignWithoutAtSignsIsPostedAsATeachCommand)
{
    // A user-align value without '@' goes through the window as a TEACH command, and the agent
    // posts it after the prompt 44317.
    SetUserAlign("AlignTasks.Fixture /FIXTURE");
    StartTeacher();
    dialogs.AnswerReferenceFrame(kUseFixture);
    Run({"NOREF16"});
    EXPECT_TRUE(window->Called("PostCommand TEACH AlignTasks.Fixture /FIXTURE"));
    EXPECT_THAT(host->Lines(),
                ElementsAre("PM @" + GetResString(44317) + "@", "AG AlignTasks.Fixture /FIXTURE"));
}

TEST_F(RunTest, FixtureThatExistsOnlyAsSourceShows40124AndPostsNothing)
{
    const std::string file = Program("Fixture");
    SetUserAlign("@" + file + "@");
    StartTeacher();
    dialogs.AnswerReferenceFrame(kUseFixture);
    dialogs.AnswerMessageBox(kResultOk);
    Run({"NOREF16"});
    const std::string executable = repository + "/Fixture/Fixture.exe";
    // Only the source exists, so message 40124 names the missing executable in the fixture's
    // folder; the question at index 1 follows the reference-frame question.
    EXPECT_THAT(BoxTexts(), ElementsAre(GetResStringFormat(40124, executable)));
    EXPECT_EQ(dialogs.Questions()[1].style, kOkOnly | kInformation);
    EXPECT_TRUE(window->CallsStartingWith("PostCommand").empty());
    EXPECT_EQ(host->Lines().size(), 1u); // only the prompt
}

TEST_F(RunTest, FixtureRegisteredAsAComponentIsPostedWithItsAtSigns)
{
    const std::string file = Program("Fixture");
    // Registered as a component under the program's agent name, the fixture is posted as TEACH
    // with the '@'-wrapped file.
    RegisterComponentServer("Fixture.Agent", "/usr/lib/korvel/fixture.so");
    SetUserAlign("@" + file + "@");
    StartTeacher();
    dialogs.AnswerReferenceFrame(kUseFixture);
    Run({"NOREF16"});
    EXPECT_TRUE(window->Called("PostCommand TEACH @" + file + "@"));
}

TEST_F(RunTest, FixtureExecutableStartsAfterTheInformationDialog)
{
    const std::string file = Program("Fixture");
    // An empty file is enough to make the executable exist.
    std::ofstream(repository + "/Fixture/Fixture.exe") << "";
    StartTeacher();
    StartRecordingProcesses();
    std::string informationFile = file;
    bool isAgent = true;
    // Declining the information dialog starts nothing, yet isAgent is already false; the dialog
    // shows the information file, titled by its folder.
    dialogs.AnswerPartInformation(false);
    controller->RunFixturePP(informationFile, isAgent);
    EXPECT_FALSE(isAgent);
    EXPECT_TRUE(started->empty());
    ASSERT_EQ(dialogs.Questions().size(), 1u);
    EXPECT_EQ(dialogs.Questions()[0].kind, Kind::PartInformation);
    EXPECT_EQ(dialogs.Questions()[0].text, file);
    EXPECT_EQ(dialogs.Questions()[0].title, repository + "/Fixture");

    // Accepting starts the executable with no arguments and leaves the information file path as it
    // was.
    dialogs.AnswerPartInformation(true);
    controller->RunFixturePP(informationFile, isAgent);
    EXPECT_THAT(*started, ElementsAre(repository + "/Fixture/Fixture.exe"));
    EXPECT_EQ(informationFile, file);
}

TEST_F(RunTest, MissingFixtureInformationFileShows44263)
{
    StartTeacher();
    // A missing information file gives message 44263, and both arguments stay as passed.
    std::string informationFile = repository + "/Nothing/partinfo.ini";
    bool isAgent = true;
    dialogs.AnswerMessageBox(kResultOk);
    controller->RunFixturePP(informationFile, isAgent);
    EXPECT_THAT(BoxTexts(), ElementsAre(GetResString(44263)));
    EXPECT_TRUE(isAgent); // untouched
    EXPECT_EQ(informationFile, repository + "/Nothing/partinfo.ini");
}

} // namespace
} // namespace korvel::test
