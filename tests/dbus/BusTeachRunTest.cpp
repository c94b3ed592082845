// The teach server and the simulated host in two processes: teaching over the bus, the recording
// window's replay of what was taught, values and errors crossing, and what happens when either
// process dies.
#include "BusTeacherFixture.h"

#include <QDBusMessage>
#include <QDBusReply>

namespace korvel::dbus::test {
namespace {

using BusTeachRunTest = BusTeacherFixture;

// Keeps the Teacher's property changes that a watcher on the bus receives.
class PropertyChanges : public QObject
{
    Q_OBJECT
public:
    explicit PropertyChanges(QDBusConnection connection)
        : m_connection(connection)
    {
        m_connection.connect(QLatin1String(kTeacherBusName), QLatin1String(kTeacherPath),
                             QLatin1String(kPropertiesInterface),
                             QStringLiteral("PropertiesChanged"), this,
                             SLOT(Changed(QString, QVariantMap, QStringList)));
    }
    std::vector<std::pair<QString, QVariant>> seen;

public slots:
    void Changed(const QString &interface, const QVariantMap &changed, const QStringList &)
    {
        if (interface != QLatin1String(kTeacherInterface))
            return;
        for (auto it = changed.constBegin(); it != changed.constEnd(); ++it)
            seen.emplace_back(it.key(), it.value());
    }

private:
    QDBusConnection m_connection;
};

// For a report result line "R|name|characteristic|nominal|measured|lower|upper": the measured
// value lies outside nominal + lower .. nominal + upper (limits belong inside; an empty
// tolerance is no limit).
bool OutOfTolerance(const std::string &line)
{
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t bar; (bar = line.find('|', start)) != std::string::npos; start = bar + 1)
        fields.push_back(line.substr(start, bar - start));
    fields.push_back(line.substr(start));
    auto number = [](const std::string &text, double &value) {
        char *end = nullptr;
        value = std::strtod(text.c_str(), &end);
        return !text.empty() && end && *end == '\0';
    };
    double nominal = 0, measured = 0, lower = 0, upper = 0;
    if (fields.size() < 7 || !number(fields[3], nominal) || !number(fields[4], measured))
        return false; // not a measured value: nothing to judge
    const double deviation = measured - nominal;
    return (number(fields[5], lower) && deviation < lower - 1e-9)
        || (number(fields[6], upper) && deviation > upper + 1e-9);
}

// Starts examples/watch_run.py --once and waits until it watches; false when it cannot run here.
bool StartWatcher(QProcess &watcher)
{
    watcher.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    watcher.start(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral(KORVEL_SOURCE_DIR "/examples/watch_run.py"), QStringLiteral("--once")});
    if (!watcher.waitForStarted(10000))
        return false;
    PumpUntil([&] { return watcher.state() == QProcess::NotRunning || watcher.canReadLine(); });
    return watcher.state() == QProcess::Running
        && watcher.readLine().startsWith("watching org.korvel.Teacher1");
}

// The teach server and the host in two processes: taught batches cross the bus, the recording
// window keeps their records (SAVEAS) and replays them through the controller and the host
// (RUN, DEBUGRUN), and each replay reports what the teaching reported. The recording window
// keeps the program in its memory; saving and running through the real window are the
// operator journeys' (tests/e2e).
class BusTeachReplayTest : public BusTeacherFixture
{
protected:
    // Teaches four features, keeps them as BLOCK and loads them for Run mode; taught receives
    // the report lines of the teaching. Watchers on the bus are told the program's name.
    void TeachKeepAndLoad()
    {
        StartTeacher();
        dialogs.AnswerReferenceFrame(kContinueMachine);
        Send("MEASURE"); // the scratch program's header is sent to the machine synchronously

        const size_t teachFrom = monitor->events.size();
        for (const char *line : {"MeasureTasks.Measure Plane", "MeasureTasks.Measure Circle",
                                 "ConstructTasks.PointAgent", "RelationTasks.DistanceAgent"})
            ASSERT_TRUE(Teach(line)) << line << Diagnosis();
        EXPECT_EQ(controller->Commands().BusyCount(), 0); // PostDisable and PostEnable balanced
        const std::vector<Variant> procedures = Procedures();
        ASSERT_EQ(procedures.size(), 4u);
        const char *names[] = {"PLANE1", "CIRCLE2", "POINT3", "DISTANCE4"};
        for (size_t i = 0; i < 4; ++i)
            EXPECT_EQ(procedures[i].At(1).ToString(), names[i]);
        taught = ReportLines(teachFrom);
        ASSERT_GE(taught.size(), 4u);
        EXPECT_EQ(taught.front(), "F|PLANE1|2"); // report lines crossed as strings, in order
        EXPECT_TRUE(monitor->Of(9).empty()) << monitor->Of(9).front().data.At(2).ToString();

        QDBusConnection watcherBus
            = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("watcher"));
        PropertyChanges changes(watcherBus);
        dialogs.AnswerPartSelection(repository, "BLOCK");
        Send("SAVEAS");
        file = InformationFileOf(repository, "BLOCK");
        ASSERT_EQ(programs->byFile.count(file), 1u);
        dialogs.AnswerPartSelection(repository, "BLOCK");
        Send("RUN");
        ASSERT_TRUE(programs->runMode);
        // the program to run is the one in hand: watchers are told its name
        const std::pair<QString, QVariant> named {QStringLiteral("ProgramName"),
                                                  QStringLiteral("BLOCK")};
        EXPECT_TRUE(PumpUntil([&] {
            return std::find(changes.seen.begin(), changes.seen.end(), named) != changes.seen.end();
        }));
    }

    // One DEBUGRUN of the loaded program: it starts and ends, named after BLOCK's information
    // file, and reports what the teaching reported, line for line.
    void ReplayOnce(int round)
    {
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
        EXPECT_EQ(ReportLines(begin, RunEvent(1, run)), taught);
    }

    std::vector<std::string> taught;
    std::string file;
};

TEST_F(BusTeachReplayTest, EachReplayOfTheTaughtBatchesReportsWhatTheTeachingReported)
{
    ASSERT_NO_FATAL_FAILURE(TeachKeepAndLoad());
    for (int round = 1; round <= 2; ++round)
        ASSERT_NO_FATAL_FAILURE(ReplayOnce(round));
    EXPECT_FALSE(bus->RunOpen());
}

// A shop-floor system watches from outside (examples/watch_run.py): it sees the run's program,
// every report line and the verdict, then ends (--once).
TEST_F(BusTeachReplayTest, WatcherOnTheBusFollowsTheRunLineByLine)
{
    ASSERT_NO_FATAL_FAILURE(TeachKeepAndLoad());
    QProcess watcher;
    if (!StartWatcher(watcher))
        GTEST_SKIP() << "examples/watch_run.py cannot run here (python3-dbus or python3-gi "
                        "missing)";
    ASSERT_NO_FATAL_FAILURE(ReplayOnce(1));

    ASSERT_TRUE(PumpUntil([&] { return watcher.state() == QProcess::NotRunning; }));
    const QString output = QString::fromUtf8(watcher.readAllStandardOutput());
    QStringList expected {QStringLiteral("program: BLOCK")};
    int results = 0;
    int outside = 0;
    for (const std::string &line : taught) {
        expected << QStringLiteral("report: ") + QString::fromStdString(line);
        if (line.rfind("R|", 0) == 0) {
            ++results;
            outside += OutOfTolerance(line) ? 1 : 0;
        }
    }
    expected << QStringLiteral("verdict: %1 (%2 results, %3 out of tolerance)")
                    .arg(outside ? "FAIL" : "PASS")
                    .arg(results)
                    .arg(outside);
    // the watcher saw the run, line for line, then ended (--once)
    qsizetype at = 0;
    for (const QString &line : expected) {
        at = output.indexOf(line + QLatin1Char('\n'), at);
        ASSERT_GE(at, 0) << line.toStdString() << "\nin:\n" << output.toStdString();
    }
    EXPECT_EQ(watcher.exitCode(), outside ? 1 : 0);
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
    // The operator is told that the run's next step cannot go to the workstation: once or
    // twice, depending on whether the step or the host's vanishing is noticed first.
    const size_t asked = dialogs.Questions().size();
    for (int i = 0; i < 3; ++i)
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
    EXPECT_EQ(errors.back().data.At(0).ToLong(), kGeneralError);
    EXPECT_EQ(errors.back().data.At(1).ToString(), kSimHostBusName); // the error's source
    const std::string text = errors.back().data.At(2).ToString();
    EXPECT_NE(text.find("aborted"), std::string::npos) << text;

    const auto &questions = dialogs.Questions();
    ASSERT_GT(questions.size(), asked);
    EXPECT_LE(questions.size(), asked + 2);
    for (size_t i = asked; i < questions.size(); ++i)
        EXPECT_EQ(questions[i].kind, korvel::test::ScriptedOperatorDialogs::Kind::MessageBox);

    // the teacher goes on: its controller works, host calls fail at once with error 5000
    EXPECT_EQ(controller->GetState(), FormController::State::Ready);
    // its task agent was ended with the host
    EXPECT_TRUE(PumpUntil([&] { return !controller->AgentTeacher(); }, 5000));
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

#include "BusTeachRunTest.moc"
