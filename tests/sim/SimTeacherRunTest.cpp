// The teach server's task agent against the simulated workstation, with a recording teach
// window: the synchronous send under an abort, aborting or ending a task, the selected
// feature's detail and deletion, failing tasks, operator waits and controller errors. The
// operator's journeys through the real window are in tests/e2e.
#ifdef KORVEL_SIM_WITH_SERVER
#include "SimTeacherFixture.h"

#include <algorithm>

namespace korvel::sim::test {
namespace {

// The report lines (event 11) of a trace.
std::vector<std::string> ReportLinesOf(const std::vector<std::string> &trace)
{
    std::vector<std::string> lines;
    for (const std::string &entry : trace)
        if (entry.rfind("11 ", 0) == 0)
            lines.push_back(entry.substr(3));
    return lines;
}

using SimTeacherRunTest = SimTeacherFixture;

TEST_F(SimTeacherRunTest, SendWaitsForTheTaughtLineBeforeItsOwn)
{
    StartTeacher();
    // both dispatched in one tick: the send must not overtake the task posted before it
    controller->CommandPost("TEACH MeasureTasks.Measure Circle");
    controller->CommandPost("TQB ~7@After the circle@");
    controller->Tick(); // the send has waited for the task, whose records came in as well
    ASSERT_TRUE(PumpUntil([&] { return host.Idle(); }));
    EXPECT_TRUE(controller->Commands().Pending().empty());
    const std::vector<std::string> lines = monitor->ReportLines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.front().rfind("F|CIRCLE1|", 0), 0u);
    EXPECT_EQ(lines.back(), "T|After the circle");
    ASSERT_EQ(Procedures().size(), 1u);
    EXPECT_EQ(Procedures()[0].At(1).ToString(), "CIRCLE1");
    EXPECT_EQ(controller->Commands().BusyCount(), 0);
    EXPECT_FALSE(controller->AgentTeacher()->AwaitingCompletion());
}

TEST_F(SimTeacherRunTest, AbortDuringSynchronousSendEndsTheAgentAfterTheWait)
{
    StartTeacher();
    std::shared_ptr<TeacherAgent> first = controller->AgentTeacher();
    bool aborted = false;
    bool joinedAfterAbort = false;
    QObject::connect(&host, &SimHost::TranscriptLine, [&](const QString &command) {
        if (aborted || command != "~7@Checkpoint@")
            return;
        aborted = true;
        // the operator stops everything while the machine carries out the teacher's command
        host.AgentAbort();
        joinedAfterAbort = controller->AgentTeacher() == first;
    });

    Send("TQB ~7@Checkpoint@");
    ASSERT_TRUE(aborted);
    EXPECT_TRUE(joinedAfterAbort); // the end waits for the send to return
    EXPECT_TRUE(first->TerminatePending());
    EXPECT_FALSE(first->AwaitingCompletion());
    // afterwards the controller has restarted its agent and is ready for more
    std::shared_ptr<TeacherAgent> second = controller->AgentTeacher();
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    EXPECT_EQ(host.AgentCount(), 1);
    EXPECT_EQ(controller->Commands().BusyCount(), 0);
    EXPECT_EQ(controller->GetState(), FormController::State::Ready);
    EXPECT_TRUE(window->Called("CommandReset"));

    Send("TQB ~7@After@");
    ASSERT_TRUE(PumpUntil([&] { return host.Idle(); }));
    const std::vector<std::string> lines = monitor->ReportLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "T|After");
    EXPECT_EQ(controller->Commands().BusyCount(), 0);
}

TEST_F(SimTeacherRunTest, AbortDuringTeachTaskRestartsWithoutRecords)
{
    StartTeacher();
    std::shared_ptr<TeacherAgent> first = controller->AgentTeacher();
    Send("TEACH MeasureTasks.Measure Circle");
    ASSERT_TRUE(PumpUntil([&] { return host.AgentCount() == 2; })); // the teacher and its task
    EXPECT_EQ(controller->Commands().BusyCount(), 1); // the task has disabled posting

    dialogs.AnswerMessageBox(kResultYes); // "Abort the running part program?"
    Send("ABORTPROGRAM");
    ASSERT_TRUE(PumpUntil([&] { return host.Idle(); }));
    controller->Tick();
    EXPECT_EQ(host.AgentCount(), 1) << "the task has ended";
    ASSERT_TRUE(controller->AgentTeacher());
    EXPECT_NE(controller->AgentTeacher(), first);
    EXPECT_EQ(controller->Commands().BusyCount(), 0);
    EXPECT_TRUE(Procedures().empty());
    EXPECT_TRUE(host.InstructionAccumulator().IsNull()) << "no record of the task is left";

    // teaching goes on with the new agent
    ASSERT_TRUE(Teach("MeasureTasks.Measure Circle"));
    ASSERT_EQ(Procedures().size(), 1u);
    EXPECT_EQ(Procedures()[0].At(1).ToString().rfind("CIRCLE", 0), 0u);
    EXPECT_EQ(controller->Commands().BusyCount(), 0);
}

TEST_F(SimTeacherRunTest, TeacherEndedByTheHostDuringSynchronousSendDoesNotHang)
{
    StartTeacher();
    std::shared_ptr<TeacherAgent> agent = controller->AgentTeacher();
    // The host shell ends the teacher before the machine has taken up the teacher's command.
    QTimer::singleShot(0, [this] { teacher->Terminate(); });
    HangGuard guard(20000, [agent] { agent->CommandComplete(agent->LastCommandId()); });
    Send("TQB ~7@Checkpoint@");
    guard.Stop();
    EXPECT_FALSE(guard.tripped) << "the send waited for a completion that never came";
    EXPECT_EQ(controller->GetState(), FormController::State::Closed);
    EXPECT_EQ(callback->teacherCompletes, 1);
    ASSERT_TRUE(PumpUntil([&] { return host.Idle(); }));
    EXPECT_EQ(host.AgentCount(), 0);
    teacher.reset();
}

TEST_F(SimTeacherRunTest, OperatorAbortFromTheTeachWindowDuringSynchronousSend)
{
    StartTeacher();
    std::shared_ptr<TeacherAgent> first = controller->AgentTeacher();
    bool posted = false;
    QObject::connect(&host, &SimHost::TranscriptLine, [&](const QString &command) {
        if (posted || command != "~7@Checkpoint@")
            return;
        posted = true;
        dialogs.AnswerMessageBox(kResultYes); // "Abort the running part program?"
        controller->CommandPost("ABORTPROGRAM");
    });
    HangGuard guard(20000, [first] { first->Terminate(); });
    Send("TQB ~7@Checkpoint@");
    guard.Stop();
    ASSERT_TRUE(posted);
    EXPECT_FALSE(guard.tripped);
    ASSERT_TRUE(PumpUntil([&] { return host.Idle(); }));
    std::shared_ptr<TeacherAgent> second = controller->AgentTeacher();
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    EXPECT_EQ(host.AgentCount(), 1);
    EXPECT_EQ(controller->Commands().BusyCount(), 0);
    EXPECT_TRUE(controller->Commands().Pending().empty());

    Send("TQB ~7@After@");
    ASSERT_TRUE(PumpUntil([&] { return host.Idle(); }));
    EXPECT_EQ(monitor->ReportLines().back(), "T|After");
}

TEST_F(SimTeacherRunTest, AbortFromTheTeachWindowWhileATaskMeasuresLeavesNoRecords)
{
    StartTeacher();
    bool posted = false;
    QObject::connect(&host, &SimHost::TranscriptLine, [&](const QString &command) {
        if (posted || !command.startsWith("VT ")) // the task's first touch
            return;
        posted = true;
        dialogs.AnswerMessageBox(kResultYes); // "Abort the running part program?"
        controller->CommandPost("ABORTPROGRAM"); // stops the machine at once
    });
    Send("TEACH MeasureTasks.Measure Circle");
    ASSERT_TRUE(PumpUntil([&] { return host.Idle(); }));
    ASSERT_TRUE(posted);
    controller->Tick(); // the queued abort: the agents are stopped and the agent restarted
    ASSERT_TRUE(PumpUntil([&] { return host.Idle(); }));
    controller->Tick();

    EXPECT_EQ(host.Controller().FindFeature("CIRCLE1"), nullptr); // never measured
    EXPECT_TRUE(Procedures().empty());
    EXPECT_TRUE(host.InstructionAccumulator().IsNull()); // nothing left for the next collection
    EXPECT_EQ(host.AgentCount(), 1);
    EXPECT_EQ(controller->Commands().BusyCount(), 0);

    ASSERT_TRUE(Teach("MeasureTasks.Measure Circle"));
    ASSERT_EQ(Procedures().size(), 1u);
    EXPECT_EQ(Procedures()[0].At(1).ToString(), "CIRCLE1");
}

TEST_F(SimTeacherRunTest, TeacherEndedDuringTeachTaskEndsTheTask)
{
    StartTeacher();
    Send("TEACH MeasureTasks.Measure Circle");
    ASSERT_TRUE(PumpUntil([&] { return host.AgentCount() == 2; })); // the teacher and its task
    teacher->Terminate();
    ASSERT_TRUE(PumpUntil([&] { return host.Idle(); }));
    EXPECT_EQ(callback->teacherCompletes, 1);
    EXPECT_EQ(host.AgentCount(), 0);
    EXPECT_TRUE(host.InstructionAccumulator().IsNull()); // an ended task leaves no records
    EXPECT_TRUE(Procedures().empty());
    teacher.reset();
}

TEST_F(SimTeacherRunTest, FeatureDetailAndDeleteOfTheSelectedFeature)
{
    StartTeacher();
    ASSERT_TRUE(Teach("MeasureTasks.Measure Circle"));
    ASSERT_EQ(Procedures().size(), 1u);
    window->selectedFeature = "CIRCLE1";

    const size_t from = monitor->events.size();
    Send("SHOWFEATUREDETAIL SupportTasks.Agent FEATUREDATA");
    ASSERT_TRUE(PumpUntil([&] { return host.Idle(); }));
    controller->Tick();
    std::vector<std::string> lines = ReportLinesOf(Trace(from));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("T|CIRCLE1 (", 0), 0u) << lines[0];
    EXPECT_EQ(controller->Commands().BusyCount(), 0);
    EXPECT_EQ(Procedures().size(), 1u); // looking at a feature teaches nothing

    Send("DELETEFEATURE");
    ASSERT_TRUE(PumpUntil([&] { return host.Idle() && Queued("INSTRUCTIONS"); }));
    controller->Tick();
    EXPECT_EQ(host.Controller().FindFeature("CIRCLE1"), nullptr);
    std::vector<RecordingMonitor::Event> removed = monitor->Of(5);
    ASSERT_FALSE(removed.empty());
    EXPECT_EQ(removed.back().data.At(0).ToLong(), 1);
    EXPECT_EQ(removed.back().data.At(1).ToString(), "CIRCLE1");
    EXPECT_EQ(controller->Commands().BusyCount(), 0);
    EXPECT_FALSE(controller->AgentTeacher()->AwaitingCompletion());
}

TEST_F(SimTeacherRunTest, FailingTasksReportErrorsAndLeaveTheTeacherReady)
{
    StartTeacher();
    struct Row
    {
        const char *line;
        int32_t number;
    };
    const Row rows[] = {
        {"NoSuchTasks.Agent", 1010}, // no such component
        {"MeasureTasks.Measure Banana", 5000}, // nothing of that kind on the part
        {"SupportTasks.Agent FEATUREDATA CIRCLE9", 5000}, // no such feature
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.line);
        const size_t errors = monitor->Of(9).size();
        ASSERT_TRUE(Teach(row.line)); // acknowledged all the same: nothing waits for ever
        ASSERT_EQ(monitor->Of(9).size(), errors + 1);
        EXPECT_EQ(monitor->Of(9).back().data.At(0).ToLong(), row.number);
        EXPECT_EQ(controller->Commands().BusyCount(), 0);
        EXPECT_FALSE(controller->AgentTeacher()->AwaitingCompletion());
    }
    EXPECT_TRUE(Procedures().empty());
    EXPECT_EQ(host.AgentCount(), 1);
    ASSERT_TRUE(Teach("MeasureTasks.Measure Circle"));
    EXPECT_EQ(Procedures().size(), 1u);
}

TEST_F(SimTeacherRunTest, ShowPromptReachesThePromptMonitorOfTheWorkstation)
{
    const std::string key = host.MachineKey() + "\\Monitors\\VirtualCMM";
    {
        RegEntry settings;
        settings.OpenKey("Korvel\\Settings");
        settings.SetString("PromptMonitor", "VirtualCMM.PromptMonitor");
        RegEntry monitor;
        monitor.CreateKey(key);
        monitor.SetString("ProgID", "VirtualCMM.PromptMonitor");
    }
    auto prompt = std::make_shared<RecordingMonitor>();
    host.RegisterMonitor(key, prompt);
    StartTeacher();
    controller->CommandPost("SHOWPROMPT");
    ASSERT_TRUE(PumpUntil([&] { return !prompt->messages.empty(); }));
    EXPECT_EQ(prompt->messages.size(), 1u);
    EXPECT_EQ(prompt->messages[0].id, 1);
    EXPECT_TRUE(controller->Commands().Pending().empty()); // acted at once
}

TEST_F(SimTeacherRunTest, OperatorWaitCompletesAndControllerErrorReachesTheMonitor)
{
    StartTeacher();
    std::vector<std::pair<std::string, bool>> prompts;
    QObject::connect(&host, &SimHost::PromptShown, [&](const QString &text, bool wait) {
        prompts.emplace_back(text.toStdString(), wait);
    });

    Send("TQB OW @Load the part@");
    EXPECT_FALSE(host.WaitingForOperator());
    EXPECT_EQ(controller->Commands().BusyCount(), 0);
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0], std::make_pair(std::string("Load the part"), false));

    // a taught operator wait completes by itself as well and leaves its program line
    ASSERT_TRUE(Teach("MachineTasks.Agent OPERATOR"));
    std::vector<std::string> lines = window->ProgramLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("OpWait ", 0), 0u);

    Send("TQB ~E 1234,XQ 1,2");
    ASSERT_TRUE(PumpUntil([&] { return host.Idle(); }));
    std::vector<RecordingMonitor::Event> errors = monitor->Of(9);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].data.At(0).ToLong(), 1234);
    EXPECT_EQ(errors[0].data.At(1).ToString(), host.Name());
    EXPECT_NE(errors[0].data.At(2).ToString().find("XQ 1,2"), std::string::npos);
    EXPECT_EQ(controller->Commands().BusyCount(), 0);
    EXPECT_EQ(controller->GetState(), FormController::State::Ready);
}

} // namespace
} // namespace korvel::sim::test
#endif // KORVEL_SIM_WITH_SERVER
