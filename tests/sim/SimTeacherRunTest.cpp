// The teach server driven end to end by the simulated workstation: teaching several features,
// saving and running the taught program, the synchronous send under an abort, aborting a task,
// operator waits and controller errors.
#ifdef KORVEL_SIM_WITH_SERVER
#include "SimTeacherFixture.h"

#include "server/ProgramInformation.h"

#include <algorithm>

namespace korvel::sim::test {
namespace {

// The index of the first entry at or after `from` that begins with `prefix`; npos when none.
size_t Find(const std::vector<std::string> &trace, const std::string &prefix, size_t from)
{
    for (size_t i = from; i < trace.size(); ++i)
        if (trace[i].rfind(prefix, 0) == 0)
            return i;
    return std::string::npos;
}

// The controller commands of a procedure record (kind 3: kind, name, commands...).
std::vector<std::string> CommandsOf(const Variant &record)
{
    std::vector<std::string> commands;
    for (size_t i = 2; i < record.ArraySize(); ++i)
        commands.push_back(record.At(i).ToString());
    return commands;
}

// The report lines (event 11) of a trace.
std::vector<std::string> ReportLinesOf(const std::vector<std::string> &trace)
{
    std::vector<std::string> lines;
    for (const std::string &entry : trace)
        if (entry.rfind("11 ", 0) == 0)
            lines.push_back(entry.substr(3));
    return lines;
}

bool ContainsInOrder(const std::vector<std::string> &all, const std::vector<std::string> &part)
{
    return std::search(all.begin(), all.end(), part.begin(), part.end()) != all.end();
}

using SimTeacherRunTest = SimTeacherFixture;

TEST_F(SimTeacherRunTest, TeachingFeaturesLeavesProceduresAndAnnouncesThemInOrder)
{
    StartTeacher();
    const size_t start = monitor->events.size();
    for (const char *line : {"MeasureTasks.Measure Plane", "MeasureTasks.Measure Circle",
                             "ConstructTasks.PointAgent", "RelationTasks.DistanceAgent"})
        ASSERT_TRUE(Teach(line)) << line;

    EXPECT_EQ(controller->Commands().BusyCount(), 0);
    EXPECT_EQ(window->CallsStartingWith("PostDisable").size(), 4u);
    EXPECT_EQ(window->CallsStartingWith("PostEnable").size(), 4u);

    const std::vector<Variant> procedures = Procedures();
    ASSERT_EQ(procedures.size(), 4u);
    struct Row
    {
        const char *name;
        const char *lastCommand; // prefix
    };
    const Row rows[] = {
        {"PLANE1", "MF PLANE1,2,"},
        {"CIRCLE2", "MF CIRCLE2,"},
        {"POINT3", "MC POINT3,1,PLANE1,CIRCLE2"},
        {"DISTANCE4", "MD DISTANCE4,CIRCLE2,POINT3,DIST"},
    };
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(procedures[i].At(1).ToString(), rows[i].name);
        std::vector<std::string> commands = CommandsOf(procedures[i]);
        ASSERT_FALSE(commands.empty());
        EXPECT_EQ(commands.back().rfind(rows[i].lastCommand, 0), 0u) << commands.back();
        // the procedure holds what the machine was sent while teaching
        EXPECT_TRUE(ContainsInOrder(host.Controller().Transcript(), commands));
    }
    EXPECT_EQ(CommandsOf(procedures[0]).front().rfind("AM ", 0), 0u);

    // Each feature is announced (5), drawn (17) and reported (11), one after the other; the
    // relation has no geometry to draw.
    const std::vector<std::string> trace = Trace(start);
    size_t at = 0;
    for (const char *name : {"PLANE1", "CIRCLE2", "POINT3"}) {
        SCOPED_TRACE(name);
        at = Find(trace, std::string("5 ") + name, at);
        ASSERT_NE(at, std::string::npos);
        ASSERT_NE(at + 1, trace.size());
        EXPECT_EQ(trace[at + 1], std::string("17 ") + name);
        at = Find(trace, std::string("11 F|") + name + "|", at);
        ASSERT_NE(at, std::string::npos);
    }
    at = Find(trace, "5 DISTANCE4", at);
    ASSERT_LT(at + 1, trace.size());
    EXPECT_EQ(trace[at + 1].rfind("11 F|DISTANCE4|19", 0), 0u);
    EXPECT_NE(Find(trace, "11 R|DISTANCE4|DIST|", at), std::string::npos);
    EXPECT_EQ(Find(trace, "9 ", 0), std::string::npos) << "no error while teaching";
}

TEST_F(SimTeacherRunTest, SavedProgramRunsWithTheReportOfItsTeaching)
{
    StartTeacher();
    dialogs.AnswerReferenceFrame(kContinueMachine);
    Send("MEASURE"); // scratch program, its header, machine alignment as frame 16
    ASSERT_TRUE(Pump([&] { return host.Idle(); }));
    EXPECT_TRUE(host.Controller().FrameExists(16));

    const size_t taught = monitor->events.size();
    for (const char *line : {"MeasureTasks.Measure Plane", "MeasureTasks.Measure Circle",
                             "ConstructTasks.PointAgent", "RelationTasks.DistanceAgent"})
        ASSERT_TRUE(Teach(line)) << line;
    const std::vector<std::string> teachLines = ReportLinesOf(Trace(taught));
    ASSERT_GE(teachLines.size(), 4u);
    const std::vector<Variant> procedures = Procedures();
    ASSERT_EQ(procedures.size(), 4u);

    dialogs.AnswerPartSelection(repository, "BLOCK");
    Send("SAVEAS");
    const std::string file = InformationFileOf(repository, "BLOCK");
    ASSERT_EQ(programs->byFile.count(file), 1u);
    EXPECT_EQ(host.ProgramInformationFile(), file);

    dialogs.AnswerPartSelection(repository, "BLOCK");
    Send("RUN");
    ASSERT_TRUE(programs->runMode);
    EXPECT_EQ(controller->Session().CurrentInformationFile(), file);

    host.Controller().ClearTranscript();
    const size_t run = monitor->events.size();
    Send("DEBUGRUN");
    ASSERT_TRUE(Pump([&] { return host.Idle(); }));
    EXPECT_EQ(programs->runs, 1);
    EXPECT_EQ(controller->Commands().BusyCount(), 0);

    // the machine got exactly the procedures' commands, in order
    std::vector<std::string> sent;
    for (const Variant &procedure : procedures)
        for (const std::string &command : CommandsOf(procedure))
            sent.push_back(command);
    EXPECT_EQ(host.Controller().Transcript(), sent);

    // run start and end bracket the same report as while teaching
    const std::vector<std::string> trace = Trace(run);
    const size_t begin = Find(trace, "2 0", 0);
    const size_t end = Find(trace, "2 1", 0);
    ASSERT_NE(begin, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    EXPECT_LT(begin, end);
    EXPECT_EQ(end, trace.size() - 1);
    std::vector<std::string> inside(trace.begin() + begin, trace.begin() + end);
    EXPECT_EQ(ReportLinesOf(inside), teachLines);
    EXPECT_EQ(ReportLinesOf(trace).size(), teachLines.size());
    EXPECT_EQ(monitor->Of(2).front().data.At(1).ToString(), "BLOCK");
    EXPECT_FALSE(host.RunOpen());

    // run again: the same commands and the same report
    host.Controller().ClearTranscript();
    const size_t again = monitor->events.size();
    Send("DEBUGRUN");
    ASSERT_TRUE(Pump([&] { return host.Idle(); }));
    EXPECT_EQ(programs->runs, 2);
    EXPECT_EQ(host.Controller().Transcript(), sent);
    const std::vector<std::string> second = Trace(again);
    EXPECT_EQ(second.front(), "2 0");
    EXPECT_EQ(second.back(), "2 1");
    EXPECT_EQ(ReportLinesOf(second), teachLines);
}

TEST_F(SimTeacherRunTest, RunAbortedFromTheTeachWindowEndsAsAborted)
{
    StartTeacher();
    for (const char *line : {"MeasureTasks.Measure Plane", "MeasureTasks.Measure Circle"})
        ASSERT_TRUE(Teach(line)) << line;
    dialogs.AnswerPartSelection(repository, "BLOCK");
    Send("SAVEAS");
    dialogs.AnswerPartSelection(repository, "BLOCK");
    Send("RUN");
    ASSERT_TRUE(programs->runMode);
    std::shared_ptr<TeacherAgent> first = controller->AgentTeacher();

    // the operator aborts while the machine measures the plane
    bool posted = false;
    QObject::connect(&host, &SimHost::TranscriptLine, [&](const QString &command) {
        if (posted || !command.startsWith("TC "))
            return;
        posted = true;
        dialogs.AnswerMessageBox(kResultYes); // "Abort the running part program?"
        controller->CommandPost("ABORTPROGRAM");
    });
    host.Controller().ClearTranscript();
    const size_t run = monitor->events.size();
    Send("DEBUGRUN");
    ASSERT_TRUE(posted);
    ASSERT_TRUE(Pump([&] { return host.Idle(); }));

    std::vector<std::string> kinds;
    for (const std::string &entry : Trace(run))
        if (entry.rfind("2 ", 0) == 0)
            kinds.push_back(entry);
    EXPECT_EQ(kinds, (std::vector<std::string> {"2 0", "2 2"})); // started, aborted
    EXPECT_FALSE(host.RunOpen());
    // the circle was never sent, the plane not finished
    for (const std::string &command : host.Controller().Transcript())
        EXPECT_EQ(command.find("CIRCLE"), std::string::npos) << command;
    EXPECT_TRUE(window->Called("StopDebugging"));
    ASSERT_TRUE(controller->AgentTeacher());
    EXPECT_NE(controller->AgentTeacher(), first);
    EXPECT_EQ(host.AgentCount(), 1);
    EXPECT_EQ(controller->Commands().BusyCount(), 0);
    EXPECT_EQ(controller->GetState(), FormController::State::Ready);

    // and the program runs again to its end
    const size_t again = monitor->events.size();
    Send("DEBUGRUN");
    ASSERT_TRUE(Pump([&] { return host.Idle(); }));
    const std::vector<std::string> trace = Trace(again);
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.back(), "2 1");
    EXPECT_NE(Find(trace, "11 F|CIRCLE2|", 0), std::string::npos);
}

TEST_F(SimTeacherRunTest, TeacherEndedDuringRunEndsTheRunAsAborted)
{
    StartTeacher();
    ASSERT_TRUE(Teach("MeasureTasks.Measure Circle"));
    dialogs.AnswerPartSelection(repository, "BLOCK");
    Send("SAVEAS");
    dialogs.AnswerPartSelection(repository, "BLOCK");
    Send("RUN");
    std::shared_ptr<TeacherAgent> agent = controller->AgentTeacher();

    // the host shell closes the teacher while the machine measures for the run
    bool ended = false;
    QObject::connect(&host, &SimHost::TranscriptLine, [&](const QString &command) {
        if (ended || !command.startsWith("TC "))
            return;
        ended = true;
        teacher->Terminate();
    });
    const size_t run = monitor->events.size();
    HangGuard guard(20000, [agent] { agent->Terminate(); });
    Send("DEBUGRUN");
    guard.Stop();
    ASSERT_TRUE(ended);
    EXPECT_FALSE(guard.tripped) << "the run's send waited for a completion that never came";
    ASSERT_TRUE(Pump([&] { return host.Idle(); }));

    std::vector<std::string> kinds;
    for (const std::string &entry : Trace(run))
        if (entry.rfind("2 ", 0) == 0)
            kinds.push_back(entry);
    EXPECT_EQ(kinds, (std::vector<std::string> {"2 0", "2 2"})); // started, aborted
    EXPECT_FALSE(host.RunOpen());
    EXPECT_EQ(callback->teacherCompletes, 1);
    EXPECT_EQ(host.AgentCount(), 0);
    teacher.reset();
}

TEST_F(SimTeacherRunTest, SendWaitsForTheTaughtLineBeforeItsOwn)
{
    StartTeacher();
    // both dispatched in one tick: the send must not overtake the task posted before it
    controller->CommandPost("TEACH MeasureTasks.Measure Circle");
    controller->CommandPost("TQB ~7@After the circle@");
    controller->Tick(); // the send has waited for the task, whose records came in as well
    ASSERT_TRUE(Pump([&] { return host.Idle(); }));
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
    ASSERT_TRUE(Pump([&] { return host.Idle(); }));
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
    ASSERT_TRUE(Pump([&] { return !host.RunningTaskLine().empty(); }));
    EXPECT_EQ(controller->Commands().BusyCount(), 1); // the task has disabled posting

    dialogs.AnswerMessageBox(kResultYes); // "Abort the running part program?"
    Send("ABORTPROGRAM");
    ASSERT_TRUE(Pump([&] { return host.Idle(); }));
    controller->Tick();
    EXPECT_TRUE(host.RunningTaskLine().empty());
    EXPECT_EQ(host.AgentCount(), 1);
    ASSERT_TRUE(controller->AgentTeacher());
    EXPECT_NE(controller->AgentTeacher(), first);
    EXPECT_EQ(controller->Commands().BusyCount(), 0);
    EXPECT_TRUE(Procedures().empty());
    EXPECT_EQ(host.PendingInstructions(), 0u);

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
    ASSERT_TRUE(Pump([&] { return host.Idle(); }));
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
    ASSERT_TRUE(Pump([&] { return host.Idle(); }));
    std::shared_ptr<TeacherAgent> second = controller->AgentTeacher();
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    EXPECT_EQ(host.AgentCount(), 1);
    EXPECT_EQ(controller->Commands().BusyCount(), 0);
    EXPECT_TRUE(controller->Commands().Pending().empty());

    Send("TQB ~7@After@");
    ASSERT_TRUE(Pump([&] { return host.Idle(); }));
    EXPECT_EQ(monitor->ReportLines().back(), "T|After");
}

TEST_F(SimTeacherRunTest, AbortFromTheTeachWindowWhileATaskMeasuresLeavesNoRecords)
{
    StartTeacher();
    bool posted = false;
    QObject::connect(&host, &SimHost::TranscriptLine, [&](const QString &command) {
        if (posted || !command.startsWith("TC "))
            return;
        posted = true;
        dialogs.AnswerMessageBox(kResultYes); // "Abort the running part program?"
        controller->CommandPost("ABORTPROGRAM"); // stops the machine at once
    });
    Send("TEACH MeasureTasks.Measure Circle");
    ASSERT_TRUE(Pump([&] { return host.Idle(); }));
    ASSERT_TRUE(posted);
    controller->Tick(); // the queued abort: the agents are stopped and the agent restarted
    ASSERT_TRUE(Pump([&] { return host.Idle(); }));
    controller->Tick();

    EXPECT_EQ(host.Controller().FindFeature("CIRCLE1"), nullptr); // never measured
    EXPECT_TRUE(Procedures().empty());
    EXPECT_EQ(host.PendingInstructions(), 0u); // nothing left for the next collection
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
    ASSERT_TRUE(Pump([&] { return !host.RunningTaskLine().empty(); }));
    teacher->Terminate();
    ASSERT_TRUE(Pump([&] { return host.Idle(); }));
    EXPECT_EQ(callback->teacherCompletes, 1);
    EXPECT_EQ(host.AgentCount(), 0);
    EXPECT_TRUE(host.RunningTaskLine().empty());
    EXPECT_EQ(host.PendingInstructions(), 0u); // an ended task leaves no records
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
    ASSERT_TRUE(Pump([&] { return host.Idle(); }));
    controller->Tick();
    std::vector<std::string> lines = ReportLinesOf(Trace(from));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("T|CIRCLE1 (", 0), 0u) << lines[0];
    EXPECT_EQ(controller->Commands().BusyCount(), 0);
    EXPECT_EQ(Procedures().size(), 1u); // looking at a feature teaches nothing

    Send("DELETEFEATURE");
    ASSERT_TRUE(Pump([&] { return host.Idle() && Queued("INSTRUCTIONS"); }));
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
    ASSERT_TRUE(Pump([&] { return !prompt->messages.empty(); }));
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
    ASSERT_TRUE(Pump([&] { return host.Idle(); }));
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
