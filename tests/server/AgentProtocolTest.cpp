// The protocol between the controller, the server's task agent and the host.
#include "ServerTestFakes.h"

#include "services/CommonTexts.h"
#include "services/OperatorDialogs.h"

namespace korvel::test {
namespace {

using ::testing::ElementsAre;

class AgentProtocolTest : public ServerFixture
{
};

TEST_F(AgentProtocolTest, TeachPostsTheTaskLineAndInsertsTheTaughtRecords)
{
    StartTeacher();
    Run({"TEACH MachineTasks.Agent SETORIGIN"});
    ASSERT_EQ(host->agentContext->posted.size(), 1u);
    const PostedLine &posted = host->agentContext->posted[0];
    EXPECT_EQ(posted.line, "AG MachineTasks.Agent SETORIGIN");
    EXPECT_TRUE(posted.acknowledge);
    EXPECT_FALSE(posted.synchronous);
    EXPECT_TRUE(host->agent->AwaitingCompletion());

    host->instructions.push_back(Variant::ArrayOf({Variant(int16_t(1)), "SetXOrigin"}));
    host->instructions.push_back(
        Variant::ArrayOf({Variant(int16_t(3)), " CIRCLE1 ", "Sub CIRCLE1()", "End Sub"}));
    Settle(5); // the host completes the task
    EXPECT_FALSE(host->agent->AwaitingCompletion());
    EXPECT_THAT(controller->Commands().Pending(), ElementsAre("INSTRUCTIONS"));

    controller->Tick();
    EXPECT_THAT(window->CallsStartingWith("RemoveDebugProcedure"),
                ElementsAre("RemoveDebugProcedure SetXOrigin", "RemoveDebugProcedure CIRCLE1"));
    ASSERT_EQ(window->instructions.size(), 2u);
    EXPECT_EQ(window->instructions[1].At(2).ToString(), "Sub CIRCLE1()");
    EXPECT_TRUE(host->instructions.empty());
}

TEST_F(AgentProtocolTest, RecordsWithoutAProgramAreConsumed)
{
    StartTeacher();
    host->instructions.push_back(Variant::ArrayOf({Variant(int16_t(1)), "Metric"}));
    Run({"INSTRUCTIONS"});
    EXPECT_TRUE(host->instructions.empty());
    EXPECT_TRUE(controller->Commands().Pending().empty());
}

TEST_F(AgentProtocolTest, DrainingStopsOnEmptyAsOnNull)
{
    StartTeacher();
    for (const Variant &end : {Variant::Null(), Variant()}) {
        SCOPED_TRACE(end.TypeName());
        host->noMoreRecords = end;
        host->instructionReads = 0;
        window->instructions.clear();
        host->instructions.push_back(Variant::ArrayOf({Variant(int16_t(1)), "Metric"}));
        Run({"INSTRUCTIONS"});
        EXPECT_EQ(host->instructionReads, 2) << "one record, then the end";
        EXPECT_EQ(window->instructions.size(), 1u);
    }
}

TEST_F(AgentProtocolTest, SynchronousSendWaitsAndDoesNotQueueInstructions)
{
    StartTeacher();
    int16_t busyDuringWait = -1;
    host->agentContext->onPost = [&](const std::string &) {
        busyDuringWait = controller->Commands().BusyCount();
    };
    Run({"TQB SD 10"});
    ASSERT_EQ(host->agentContext->posted.size(), 1u);
    EXPECT_EQ(host->agentContext->posted[0].line, "SD 10");
    EXPECT_TRUE(host->agentContext->posted[0].acknowledge);
    EXPECT_TRUE(host->agentContext->posted[0].synchronous);
    EXPECT_EQ(busyDuringWait, 1);
    EXPECT_EQ(controller->Commands().BusyCount(), 0);
    EXPECT_FALSE(host->agent->AwaitingCompletion());
    Settle(5);
    EXPECT_TRUE(controller->Commands().Pending().empty()); // no "INSTRUCTIONS"

    // Outside a drain too: the completion of a send queues nothing, and the host's records stay.
    host->instructions.push_back(Variant::ArrayOf({Variant(int16_t(1)), "Metric"}));
    controller->AgentSendCommand(Variant("RT 16"));
    Settle(5);
    EXPECT_TRUE(controller->Commands().Pending().empty());
    controller->Tick();
    EXPECT_EQ(host->instructions.size(), 1u);
}

TEST_F(AgentProtocolTest, BatchesAreSentAsOneLine)
{
    StartTeacher();
    controller->AgentSendCommand(Variant::ArrayOf({"SD 10", "AM 1,2,3"}));
    ASSERT_EQ(host->agentContext->posted.size(), 1u);
    EXPECT_EQ(host->agentContext->posted[0].line, "SD 10;AM 1,2,3");
    EXPECT_TRUE(host->agentContext->posted[0].synchronous);
}

TEST_F(AgentProtocolTest, SendWaitsForAnEarlierAcknowledgedLineFirst)
{
    StartTeacher();
    host->agentContext->completion = Completion::Never;
    host->agent->CommandPost("AG MeasureTasks.Measure Circle", true);
    QTimer::singleShot(0, [this] {
        // The earlier line completes; only then is the command sent.
        EXPECT_EQ(host->agentContext->posted.size(), 1u);
        host->agentContext->completion = Completion::Queued;
        host->agent->CommandComplete(1);
    });
    controller->AgentSendCommand(Variant("RT 16"));
    EXPECT_THAT(host->Lines(), ElementsAre("AG MeasureTasks.Measure Circle", "RT 16"));
}

TEST_F(AgentProtocolTest, TerminateDuringASendTakesEffectAfterTheWait)
{
    StartTeacher();
    host->agentContext->completion = Completion::Never;
    const auto firstAgent = host->agent;
    bool presentAfterTerminate = false;
    host->agentContext->onPost = [&](const std::string &line) {
        if (line != "ZZ")
            return;
        QTimer::singleShot(0, [&] {
            firstAgent->Terminate();
            presentAfterTerminate = controller->AgentTeacher() == firstAgent;
            EXPECT_TRUE(firstAgent->TerminatePending());
            firstAgent->CommandComplete(host->agentContext->lastId);
        });
    };
    Run({"TQB ZZ"});
    EXPECT_TRUE(presentAfterTerminate);
    // The restart check found the agent gone and started a new one.
    EXPECT_EQ(host->agentStarts, 2);
    EXPECT_NE(controller->AgentTeacher(), firstAgent);
    EXPECT_NE(controller->AgentTeacher(), nullptr);
    EXPECT_TRUE(window->Called("CommandReset"));
    EXPECT_EQ(controller->Commands().BusyCount(), 0);
}

TEST_F(AgentProtocolTest, HostEndingTheTeacherDuringASendRestartsNothing)
{
    StartTeacher();
    host->agentContext->completion = Completion::Never;
    host->agentContext->onPost = [this](const std::string &) {
        QTimer::singleShot(0, [this] {
            teacher->Terminate();
            host->agent->Terminate();
            host->agent->CommandComplete(host->agentContext->lastId);
        });
    };
    EXPECT_CALL(*callback, TeacherComplete()).Times(1);
    Run({"TQB RT 16", "PRINTREPORT"});
    EXPECT_EQ(host->agentStarts, 1);
    EXPECT_TRUE(dialogs.Questions().empty());
    EXPECT_FALSE(window->Called("CommandPrintReport"));
    EXPECT_EQ(controller->GetState(), FormController::State::Closed);
    EXPECT_FALSE(controller->Commands().Draining());
}

TEST_F(AgentProtocolTest, TeacherEndedDuringASendStopsWaitingForTheCompletion)
{
    StartTeacher();
    // The host ends the teacher (the agent signals complete) and completes nothing more.
    host->agentContext->completion = Completion::Never;
    const auto agent = host->agent;
    host->agentContext->onPost = [this](const std::string &) {
        QTimer::singleShot(0, [this] { teacher->Terminate(); });
    };
    // After many turns of the event loop the guard completes the line itself, so that a send
    // that would wait for ever fails the test instead of hanging it.
    int rounds = 0;
    bool rescued = false;
    QTimer guard;
    guard.setInterval(0);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        if (++rounds == 20000) {
            rescued = true;
            agent->CommandComplete(agent->LastCommandId());
        }
    });
    guard.start();
    EXPECT_CALL(*callback, TeacherComplete()).Times(1);
    Run({"TQB RT 16"});
    guard.stop();
    EXPECT_FALSE(rescued);
    EXPECT_EQ(host->agentContext->completes.size(), 1u);
    EXPECT_FALSE(agent->AwaitingCompletion());
    EXPECT_EQ(controller->AgentTeacher(), nullptr);
    EXPECT_EQ(host->agentStarts, 1);
    EXPECT_EQ(controller->GetState(), FormController::State::Closed);
}

TEST_F(AgentProtocolTest, TerminatePendingBeforeASendEndsTheAgentWithoutSending)
{
    StartTeacher();
    host->agentContext->completion = Completion::Never;
    host->agent->CommandPost("AG MachineTasks.Agent PARK", true);
    host->agent->Terminate();
    EXPECT_TRUE(host->agent->TerminatePending());
    EXPECT_EQ(controller->AgentTeacher(), host->agent); // still present
    controller->AgentSendCommand(Variant("RT 16"));
    EXPECT_EQ(controller->AgentTeacher(), nullptr);
    EXPECT_THAT(host->Lines(), ElementsAre("AG MachineTasks.Agent PARK"));
    EXPECT_EQ(controller->Commands().BusyCount(), 0);
}

TEST_F(AgentProtocolTest, AbortWithAHostThatNeverTerminatesReturnsAfterTheDeadline)
{
    StartTeacher();
    host->terminateOnAbort = false;
    const auto agent = host->agent;
    const int64_t before = now;
    controller->AgentAbort();
    EXPECT_GE(now - before, FormController::kAgentStartTimeoutMs);
    EXPECT_LT(now - before, FormController::kAgentStartTimeoutMs + 5000);
    EXPECT_EQ(controller->AgentTeacher(), agent);

    dialogs.AnswerMessageBox(kResultYes);
    controller->CommandPost("ABORTPROGRAM");
    controller->Tick();
    EXPECT_EQ(host->agentStarts, 1); // no restart: the agent is still there
    EXPECT_FALSE(window->Called("CommandReset"));
}

TEST_F(AgentProtocolTest, OtherAgentsThatDoNotStopPreventTheStart)
{
    host->otherAgents = 1;
    ASSERT_TRUE(CreateTeacher());
    dialogs.AnswerMessageBox(kResultOk);
    EXPECT_CALL(*callback, TeacherComplete()).Times(1);
    const int64_t before = now;
    controller->Tick();
    EXPECT_GE(now - before, FormController::kOtherAgentsTimeoutMs);
    EXPECT_THAT(BoxTexts(), ElementsAre(GetResString(44004)));
    EXPECT_EQ(host->agentStarts, 0);
    EXPECT_EQ(teacher->Controller(), nullptr);
}

TEST_F(AgentProtocolTest, HostThatDoesNotStartTheAgentInTimeEndsTheWork)
{
    host->startMode = FakeHost::AgentStartMode::Never;
    ASSERT_TRUE(CreateTeacher());
    dialogs.AnswerMessageBox(kResultOk);
    EXPECT_CALL(*callback, TeacherComplete()).Times(1);
    controller->Tick();
    EXPECT_THAT(BoxTexts(), ElementsAre(GetResString(44005)));
    EXPECT_EQ(StartingController(), nullptr);
}

TEST_F(AgentProtocolTest, AgentStartedThroughTheEventLoopIsWaitedFor)
{
    host->startMode = FakeHost::AgentStartMode::Queued;
    ASSERT_TRUE(CreateTeacher());
    controller->Tick();
    EXPECT_EQ(controller->GetState(), FormController::State::Ready);
    EXPECT_EQ(controller->AgentTeacher(), host->agent);
    EXPECT_EQ(StartingController(), nullptr);
    EXPECT_EQ(host->agent->CommonData(), commonData);
    EXPECT_EQ(host->agent->Name(), "KorvelTeacher");
}

TEST_F(AgentProtocolTest, AgentWithoutAWaitingControllerRefusesToStart)
{
    auto agent = ComponentRegistry::Instance().CreateAs<TaskAgent>("KorvelTeacher.TeacherAgent");
    EXPECT_FALSE(agent->Initialize(std::make_shared<FakeAgentContext>(), ""));
}

TEST_F(AgentProtocolTest, FailedPostShowsText44226AndReturnsZero)
{
    StartTeacher();
    host->agentContext->failPosts = true;
    dialogs.AnswerMessageBox(kResultOk);
    EXPECT_EQ(host->agent->CommandPost("AG X.Y", true), 0);
    EXPECT_FALSE(host->agent->AwaitingCompletion());
    ASSERT_EQ(dialogs.Questions().size(), 1u);
    EXPECT_EQ(dialogs.Questions()[0].text, GetResStringFormat(44226, "AG X.Y", "the host is gone"));
    EXPECT_EQ(dialogs.Questions()[0].title, GetResString(kTextNoticeTitle));

    dialogs.AnswerMessageBox(kResultOk);
    controller->AgentSendCommand(Variant("RT 16"));
    EXPECT_FALSE(host->agent->AwaitingCompletion());
    EXPECT_EQ(controller->Commands().BusyCount(), 0);
}

TEST_F(AgentProtocolTest, TerminateWhileASendFailsEndsTheAgentAfterTheFailure)
{
    StartTeacher();
    const auto firstAgent = host->agent;
    host->agentContext->failPosts = true;
    host->agentContext->onPost = [&](const std::string &) {
        firstAgent->Terminate(); // the host ends the agent while the failing call is out
        EXPECT_TRUE(firstAgent->TerminatePending());
    };
    dialogs.AnswerMessageBox(kResultOk);
    controller->AgentSendCommand(Variant("RT 16"));
    EXPECT_NE(controller->AgentTeacher(), firstAgent) << "the termination was lost";
    EXPECT_EQ(controller->Commands().BusyCount(), 0);
}

TEST_F(AgentProtocolTest, StopChildrenAndCompletionReachTheAgentContext)
{
    StartTeacher();
    host->agent->StopChildren();
    EXPECT_EQ(host->agentContext->stopChildren, 1);
    bool abort = true;
    host->agent->SignalComplete(abort);
    EXPECT_THAT(host->agentContext->completes, ElementsAre(true));
    EXPECT_TRUE(host->agent->IsCommandComplete(0));
}

TEST_F(AgentProtocolTest, ProgramStartAndEndBracketTheRun)
{
    StartTeacher();
    // A new agent counts as signalled: the first end closes the host's open run.
    EXPECT_TRUE(controller->Agents().ProgramSignalled());
    controller->SignalProgramEnd();
    controller->SignalProgramEnd();
    EXPECT_THAT(host->Lines(), ElementsAre("AG /STOP"));
    controller->SignalProgramStart();
    controller->SignalProgramStart();
    EXPECT_THAT(host->Lines(), ElementsAre("AG /STOP", "AG /START", "AG /STOP", "AG /START"));
    for (const PostedLine &posted : host->agentContext->posted)
        EXPECT_FALSE(posted.acknowledge);
    Run({"RESETMEASURE"});
    EXPECT_THAT(
        host->Lines(),
        ElementsAre("AG /STOP", "AG /START", "AG /STOP", "AG /START", "AG /STOP", "AG /START"));
}

TEST_F(AgentProtocolTest, TeachAutoDatumPostsTheDatumTaskFirstOnce)
{
    StartTeacher();
    host->agentContext->completion = Completion::Never;
    window->autoDatum = true;
    Run({"TEACHAUTODATUM MeasureTasks.Measure Plane"});
    EXPECT_THAT(host->Lines(),
                ElementsAre("AG AlignTasks.Agent AUTODATUM", "AG MeasureTasks.Measure Plane"));
    EXPECT_FALSE(window->autoDatum);
    Run({"TEACHAUTODATUM MeasureTasks.Measure Line"});
    EXPECT_EQ(host->Lines().back(), "AG MeasureTasks.Measure Line");
    EXPECT_EQ(host->Lines().size(), 3u);
    Run({"SETWORKPLANE WP 1", "INTERRUPT TipSelectTasks.SelectTip"});
    EXPECT_EQ(host->agentContext->posted.back().line, "WP 1");
    EXPECT_FALSE(host->agentContext->posted.back().acknowledge);
    EXPECT_EQ(host->calls.back(), "AgentInterrupt TipSelectTasks.SelectTip");
}

} // namespace
} // namespace korvel::test
