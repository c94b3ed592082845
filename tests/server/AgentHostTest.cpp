// The agent host through its own interface, on the fake host without a controller: start,
// send and post, wait for the agent to go, taught instructions, program start and end.
#include "ServerTestFakes.h"

#include "server/AgentHost.h"
#include "server/CommandQueue.h"

namespace korvel::test {
namespace {

using ::testing::ElementsAre;

// A host whose new agent joins the agent host directly (no controller in between).
class JoiningHost : public FakeHost
{
public:
    void AgentStart(const std::string &progId) override
    {
        calls.push_back("AgentStart " + progId);
        ++agentStarts;
        if (startMode == AgentStartMode::Never)
            return;
        agent = std::make_shared<TeacherAgent>();
        agentContext = std::make_shared<FakeAgentContext>();
        agentContext->agent = agent;
        agentContext->completion = completion;
        agent->Initialize(agentContext, "");
        agents->Attach(agent);
    }
    AgentHost *agents = nullptr;
};

class AgentHostTest : public ServerFixture
{
protected:
    void SetUp() override
    {
        ServerFixture::SetUp();
        joining = std::make_shared<JoiningHost>();
        fakeWindow = std::make_unique<FakeWindow>(window);
        agents = std::make_unique<AgentHost>(
            AgentHost::Links {[this] { return static_cast<HostContext *>(joining.get()); },
                              [this] { return static_cast<MainWindow *>(fakeWindow.get()); },
                              [this](const std::string &command) {
                                  posted.push_back(command);
                              }},
            queue);
        agents->SetClock([this] { return now += 1000; });
        joining->agents = agents.get();
    }

    std::shared_ptr<JoiningHost> joining;
    std::unique_ptr<FakeWindow> fakeWindow;
    CommandQueue queue;
    std::unique_ptr<AgentHost> agents;
    std::vector<std::string> posted;
};

TEST_F(AgentHostTest, StartWaitsForTheAgentAndResetsTheBusyRule)
{
    queue.DisablePosting();
    ASSERT_TRUE(agents->Start(nullptr));
    EXPECT_THAT(joining->calls, ElementsAre("AgentStart KorvelTeacher.TeacherAgent"));
    EXPECT_EQ(agents->Agent(), joining->agent);
    EXPECT_TRUE(agents->ProgramSignalled()) << "a new agent closes the host's open run first";
    EXPECT_EQ(queue.BusyCount(), 0);
    EXPECT_EQ(StartingController(), nullptr);
}

TEST_F(AgentHostTest, StartGivesUpWhenOtherAgentsStayOrTheAgentNeverComes)
{
    dialogs.AnswerMessageBox(kResultOk);
    joining->otherAgents = 1;
    EXPECT_FALSE(agents->Start(nullptr));
    EXPECT_EQ(joining->agentStarts, 0);
    EXPECT_THAT(BoxTexts(), ElementsAre(GetResString(44004)));

    dialogs.AnswerMessageBox(kResultOk);
    joining->otherAgents = 0;
    joining->startMode = FakeHost::AgentStartMode::Never;
    EXPECT_FALSE(agents->Start(nullptr));
    EXPECT_EQ(joining->agentStarts, 1);
    EXPECT_THAT(BoxTexts(), ElementsAre(GetResString(44004), GetResString(44005)));
    EXPECT_FALSE(agents->Present());
}

TEST_F(AgentHostTest, SendAndPostNeedTheAgent)
{
    EXPECT_THROW(agents->Send(Variant("GT")), NumberedError);
    EXPECT_THROW(agents->Post("AG X", true), NumberedError);
    ASSERT_TRUE(agents->Start(nullptr));
    agents->Post("AG MachineTasks.Agent PARK", true);
    agents->Send(Variant("SD 10"));
    ASSERT_EQ(joining->agentContext->posted.size(), 2u);
    EXPECT_TRUE(joining->agentContext->posted[0].acknowledge);
    EXPECT_FALSE(joining->agentContext->posted[0].synchronous);
    EXPECT_EQ(joining->agentContext->posted[1].line, "SD 10");
    EXPECT_TRUE(joining->agentContext->posted[1].synchronous);
}

TEST_F(AgentHostTest, AbortWaitsUntilTheAgentIsGone)
{
    ASSERT_TRUE(agents->Start(nullptr));
    // The host ends the agent a little later; it tells its controller, here the test does.
    QTimer::singleShot(1, [this] { agents->Detach(); });
    agents->Abort();
    EXPECT_EQ(joining->calls.back(), "AgentAbort");
    EXPECT_FALSE(agents->Present());
}

TEST_F(AgentHostTest, TaughtInstructionsReplaceTheirProceduresAndARunCompletesOnce)
{
    ASSERT_TRUE(agents->Start(nullptr));
    joining->agentContext->completion = Completion::Never;
    agents->RunPartUtility("Fixtures.Clamp");
    EXPECT_EQ(agents->CompletionCommand(), "RUNCOMPLETE");
    EXPECT_THAT(joining->Lines(), ElementsAre("AG Fixtures.Clamp"));

    joining->instructions.push_back(
        Variant::ArrayOf({Variant(int16_t(3)), " CIRCLE1 ", "Sub CIRCLE1()", "End Sub"}));
    joining->instructions.push_back(Variant::ArrayOf({Variant(int16_t(1))}));
    agents->DrainInstructions();
    EXPECT_THAT(window->CallsStartingWith("RemoveDebugProcedure"),
                ElementsAre("RemoveDebugProcedure CIRCLE1", "RemoveDebugProcedure "));
    EXPECT_EQ(window->instructions.size(), 2u);
    EXPECT_THAT(posted, ElementsAre("RUNCOMPLETE"));
    agents->DrainInstructions();
    EXPECT_THAT(posted, ElementsAre("RUNCOMPLETE")) << "the completion is posted once";
    EXPECT_EQ(agents->CompletionCommand(), "");
}

// A run line the host refuses starts no run: nothing completes, and the next task's
// completion (a taught plane) is not taken for the end of a run.
TEST_F(AgentHostTest, ARefusedRunLineLeavesNoCompletionPending)
{
    ASSERT_TRUE(agents->Start(nullptr));
    joining->agentContext->failPosts = true;
    dialogs.AnswerMessageBox(kResultOk); // the refusal is shown
    agents->RunPartUtility("Fixtures.Clamp");
    EXPECT_EQ(agents->CompletionCommand(), "");
    dialogs.AnswerMessageBox(kResultOk);
    agents->RunPartProgram(dir.Write("Bracket/partinfo.ini", "[Part]\r\nName=Bracket\r\n"));
    EXPECT_EQ(agents->CompletionCommand(), "");
    EXPECT_EQ(dialogs.PendingAnswers(), 0u);

    joining->agentContext->failPosts = false;
    joining->instructions.push_back(
        Variant::ArrayOf({Variant(int16_t(3)), "PLANE1", "Sub PLANE1()", "End Sub"}));
    agents->DrainInstructions();
    EXPECT_TRUE(posted.empty()) << "a completion was posted for a run that never started";
}

TEST_F(AgentHostTest, ProgramEndIsSignalledOnlyAfterAStart)
{
    ASSERT_TRUE(agents->Start(nullptr));
    agents->SignalProgramEnd();
    agents->SignalProgramEnd();
    agents->SignalProgramStart();
    agents->RunPartProgram(""); // nothing to run
    EXPECT_THAT(joining->Lines(), ElementsAre("AG /STOP", "AG /START"));
    EXPECT_TRUE(agents->ProgramSignalled());
}

TEST_F(AgentHostTest, DisableAndEnableFollowTheWindowAndTheQueue)
{
    agents->Disable();
    EXPECT_TRUE(queue.PostingDisabled());
    EXPECT_TRUE(queue.Busy());
    agents->Enable();
    EXPECT_FALSE(queue.Busy());
    EXPECT_THAT(window->calls, ElementsAre("PostDisable", "PostEnable"));
}

TEST_F(AgentHostTest, ReleaseTellsTheAgentItIsCompleteAndLetsItGo)
{
    ASSERT_TRUE(agents->Start(nullptr));
    auto context = joining->agentContext;
    agents->Release();
    EXPECT_FALSE(agents->Present());
    EXPECT_THAT(context->completes, ElementsAre(false));
    agents->Release(); // nothing left to tell
    EXPECT_EQ(context->completes.size(), 1u);
}

} // namespace
} // namespace korvel::test
