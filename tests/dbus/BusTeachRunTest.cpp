// Teaching, saving and running a program with the teach server and the simulated host in two
// processes, and what happens when either of them dies.
#include "BusTeacherFixture.h"

#include <QDBusMessage>
#include <QDBusReply>

namespace korvel::dbus::test {
namespace {

using BusTeachRunTest = BusTeacherFixture;

TEST_F(BusTeachRunTest, TaughtProgramIsSavedAndRunsWithTheReportOfItsTeaching)
{
    StartTeacher();
    dialogs.AnswerReferenceFrame(kContinueMachine);
    Send("MEASURE"); // the scratch program's header is sent to the machine synchronously

    const size_t taught = monitor->events.size();
    for (const char *line : {"MeasureTasks.Measure Plane", "MeasureTasks.Measure Circle",
                             "ConstructTasks.PointAgent", "RelationTasks.DistanceAgent"})
        ASSERT_TRUE(Teach(line)) << line << Diagnosis();
    EXPECT_EQ(controller->Commands().BusyCount(), 0); // PostDisable and PostEnable balanced
    const std::vector<Variant> procedures = Procedures();
    ASSERT_EQ(procedures.size(), 4u);
    const char *names[] = {"PLANE1", "CIRCLE2", "POINT3", "DISTANCE4"};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(procedures[i].At(1).ToString(), names[i]);
    const std::vector<std::string> teachLines = ReportLines(taught);
    ASSERT_GE(teachLines.size(), 4u);
    EXPECT_EQ(teachLines.front(), "F|PLANE1|2"); // report lines crossed as strings, in order
    EXPECT_TRUE(monitor->Of(9).empty()) << monitor->Of(9).front().data.At(2).ToString();

    dialogs.AnswerPartSelection(repository, "BLOCK");
    Send("SAVEAS");
    const std::string file = InformationFileOf(repository, "BLOCK");
    ASSERT_EQ(programs->byFile.count(file), 1u);

    dialogs.AnswerPartSelection(repository, "BLOCK");
    Send("RUN");
    ASSERT_TRUE(programs->runMode);

    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        const size_t run = monitor->events.size();
        Send("DEBUGRUN");
        ASSERT_TRUE(PumpUntil([&] { return RunEvent(1, run) != std::string::npos; }));
        EXPECT_EQ(programs->runs, round);
        EXPECT_EQ(controller->Commands().BusyCount(), 0);
        EXPECT_EQ(RunKinds(run), (std::vector<std::string> {"2 0", "2 1"}));
        const size_t begin = RunEvent(0, run);
        // the host named the program from the information file it was told about
        EXPECT_EQ(monitor->events[begin].data.At(1).ToString(), "BLOCK");
        EXPECT_EQ(monitor->events[begin].data.At(2).ToString(), file);
        // the machine measured what was taught: the same report, line for line
        EXPECT_EQ(ReportLines(begin, RunEvent(1, run)), teachLines);
    }
    EXPECT_FALSE(bus->RunOpen());
}

TEST_F(BusTeachRunTest, ValuesKeepTheirKindAcrossTheBus)
{
    StartTeacher();
    // The host's machine properties come over with their kind: a Long stays a Long, a
    // Boolean a Boolean, an unknown property Empty.
    struct Row
    {
        const char *name;
        Variant value;
    };
    const Row rows[] = {
        {"Version", Variant(int32_t(104))},
        {"DCCAvailable", Variant(true)},
        {"RotaryTableAvailable", Variant(false)},
        {"NoSuchProperty", Variant()},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const Variant got = bus->Context()->MachineProperty(row.name);
        EXPECT_TRUE(got == row.value) << got.TypeName() << " " << got.ToString();
    }
    EXPECT_TRUE(bus->Context()->InstructionAccumulator().IsNull());
    EXPECT_EQ(bus->Context()->UserKey(), "Korvel\\User");
    EXPECT_EQ(bus->Context()->AgentCount(), 1);
    EXPECT_EQ(bus->Context()->CommonDataProcess(), int32_t(host.Pid()));
}

TEST_F(BusTeachRunTest, NumberedErrorOfTheHostIsRaisedAgainInTheTeacher)
{
    StartTeacher();
    try {
        bus->Context()->AgentStart("No.SuchTask");
        FAIL() << "AgentStart of an unknown ProgID succeeded";
    } catch (const NumberedError &error) {
        EXPECT_EQ(error.Number(), 429) << error.Description();
        EXPECT_EQ(error.Source(), "No.SuchTask");
        EXPECT_FALSE(error.Description().empty()) << error.Description();
    }
}

TEST_F(BusTeachRunTest, HostKilledDuringRunEndsTheRunAsAbortedAndTheTeacherStaysUsable)
{
    StartTeacher();
    for (const char *line : {"MeasureTasks.Measure Plane", "MeasureTasks.Measure Circle"})
        ASSERT_TRUE(Teach(line)) << line;
    dialogs.AnswerPartSelection(repository, "BLOCK");
    Send("SAVEAS");
    dialogs.AnswerPartSelection(repository, "BLOCK");
    Send("RUN");
    ASSERT_TRUE(programs->runMode);

    // The host dies once the run has measured its first feature.
    const size_t run = monitor->events.size();
    bool killed = false;
    monitor->onEvent = [&](int16_t id, const Variant &data) {
        if (killed || id != 11 || RunEvent(0, run) == std::string::npos)
            return;
        killed = true;
        host.Kill();
    };
    // What the operator is told when the run's next step finds no task agent.
    dialogs.AnswerMessageBox(kResultOk);
    dialogs.AnswerMessageBox(kResultOk);
    Send("DEBUGRUN");
    ASSERT_TRUE(killed);
    ASSERT_TRUE(PumpUntil([&] { return !bus->Host().Alive(); }));
    EXPECT_EQ(host.WaitEnd(), -1); // killed

    // the run ended as aborted, after what was measured, and the error panel says why
    EXPECT_EQ(RunKinds(run), (std::vector<std::string> {"2 0", "2 2"}));
    EXPECT_FALSE(bus->RunOpen());
    EXPECT_FALSE(ReportLines(run).empty());
    const auto errors = monitor->Of(9);
    ASSERT_FALSE(errors.empty());
    const std::string text = errors.back().data.At(2).ToString();
    EXPECT_NE(text.find(kSimHostBusName), std::string::npos) << text;
    EXPECT_NE(text.find("aborted"), std::string::npos) << text;

    // the teacher goes on: its controller works, host calls fail at once with error 5000
    EXPECT_EQ(controller->GetState(), FormController::State::Ready);
    EXPECT_EQ(controller->Commands().BusyCount(), 0);
    try {
        bus->Context()->AgentCount();
        FAIL() << "a call to the dead host succeeded";
    } catch (const NumberedError &error) {
        EXPECT_EQ(error.Number(), kGeneralError);
    }
    teacher->Terminate(); // the operator closes the window: no hang, no crash
    teacher.reset();
}

TEST_F(BusTeachRunTest, TeacherTerminatedByTheHostShellEndsTheHost)
{
    StartTeacher();
    teacher->Terminate();
    teacher.reset();
    EXPECT_EQ(host.WaitEnd(), 0); // the host got TeacherComplete and ended normally
}

} // namespace
} // namespace korvel::dbus::test
