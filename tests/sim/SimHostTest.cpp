/*
 * Tests for SimHost as seen through its HostContext. Monitor events and messages are queued and
 * delivered only when the event loop runs, in posting order. Agents are created and initialised
 * later from the event loop. Commands posted by an agent run on the simulated controller and
 * complete after the events they raise. Task lines are bracketed by PostDisable and PostEnable and
 * leave their records in the instruction accumulator. The fixture builds one host per test; tests
 * that need other options call TearDown and then Make.
 */
#include "SimTestSupport.h"

#include "automation/ComponentRegistry.h"
#include "services/StringRes.h"
#include "sim/SimCommonData.h"
#include "sim/SimComponents.h"
#include "sim/SimHost.h"
#include "sim/SimTeacherCallback.h"
#include "support/Raised.h"
#include "support/TempDir.h"
#include "support/TraceCapture.h"

#include <gtest/gtest.h>

using namespace korvel;
using namespace korvel::sim;
using namespace korvel::sim::test;
using korvel::test::ErrorNumberOf;
using korvel::test::TempDir;
using korvel::test::TempRegistry;

namespace {

// Each test gets a fresh host, a RecordingAgent registered as "Test.Agent" and a RecordingMonitor
// attached for a fixed list of event ids.
class SimHostTest : public ::testing::Test
{
protected:
    // Sets the resource folder and language 1033, then builds a host with default options.
    void SetUp() override
    {
        SetProgramFolder(KORVEL_BIN_DIR);
        SetResLanguage(1033);
        Make(SimHost::Options());
    }
    // Tests that rebuild the host call this themselves before Make, so in those tests it runs
    // twice: once explicitly and once from the framework.
    void TearDown() override
    {
        // The agent factory and the sim components are unregistered before the host is destroyed,
        // so no registry entry still refers to this host while it is torn down.
        ComponentRegistry::Instance().Unregister("Test.Agent");
        UnregisterSimComponents();
        host.reset();
        // Runs the event loop for a while so that work the old host queued is drained before the
        // next test builds its host.
        Settle(50);
    }

    // Builds a host and registers the sim components against it. The agent factory always returns
    // the same RecordingAgent, so the test inspects the very object the host starts. The main
    // monitor is then attached.
    void Make(SimHost::Options options)
    {
        host = std::make_unique<SimHost>(options);
        context = host->Context();
        RegisterSimComponents(*host);
        agent = std::make_shared<RecordingAgent>();
        // The lambda captures its own copy of the pointer, so the factory does not depend on the
        // fixture member.
        auto shared = agent;
        ComponentRegistry::Instance().Register("Test.Agent", [shared] { return shared; });
        monitor = std::make_shared<RecordingMonitor>();
        VariantArray ids;
        // Ids 3 and 8 are not in this list, so a post for id 8 (as in
        // OnlyTheIdsAMonitorAskedForReachIt) never reaches this monitor.
        for (int id : {2, 11, 12, 4, 15, 6, 9, 10, 7, 13, 14, 16, 17, 18, 19, 20, 21, 1, 5})
            ids.emplace_back(int16_t(id));
        ids.resize(22);
        context->MonitorAttach(monitor, Variant(ids));
    }

    // Starts the recording agent as the host's first agent.
    void StartAgent()
    {
        // AgentStart only queues the creation (AgentStartCreatesAndInitialisesThroughTheEventLoop
        // shows the context still null right after it), so the event loop is pumped until
        // Initialize has handed the agent its context.
        context->AgentStart("Test.Agent");
        ASSERT_TRUE(PumpUntil([&] { return agent->context != nullptr; }));
    }

    // Needs StartAgent first, because agent->context is null until then. The returned id is what
    // Completed looks for. With acknowledge false, no completion is ever recorded for the post.
    int32_t Post(const Variant &line, bool acknowledge = true)
    {
        return agent->context->CommandPost(line, acknowledge, false);
    }

    // Linear search over every completion id the agent has received so far.
    bool Completed(int32_t id)
    {
        return std::find(agent->completed.begin(), agent->completed.end(), id)
            != agent->completed.end();
    }

    // Declared first, so it is destroyed last, after the monitor, agent, context and host members.
    TempRegistry registry;
    std::unique_ptr<SimHost> host;
    // Held as a shared_ptr and can outlive the host. ContextOutlivingTheHostRaises shows calls
    // made through it then raise error 5000.
    std::shared_ptr<HostContext> context;
    std::shared_ptr<RecordingAgent> agent;
    std::shared_ptr<RecordingMonitor> monitor;
};

} // namespace

// Three posts queue without delivering anything. One Settle then delivers them in posting order:
// 11 "T|one", then 9, then 11 "T|two".
TEST_F(SimHostTest, EventsArriveAfterThePostingCallInOrder)
{
    context->MonitorEventPost(11, Variant::ArrayOf({Variant("T|one")}));
    context->MonitorEventPost(9, Variant::ArrayOf({Variant(7), Variant("s"), Variant("d")}));
    context->MonitorEventPost(11, Variant::ArrayOf({Variant("T|two")}));
    EXPECT_TRUE(monitor->events.empty()); // not inside the posting call
    Settle();
    ASSERT_EQ(monitor->events.size(), 3u);
    EXPECT_EQ(monitor->events[0].data.At(0).ToString(), "T|one");
    EXPECT_EQ(monitor->events[1].id, 9);
    EXPECT_EQ(monitor->events[2].data.At(0).ToString(), "T|two");
}

// The second monitor asks only for id 4, plus an empty entry. Id 4 reaches both monitors, and id 8
// reaches neither. After the detach, the second monitor's count stays at 1 while the main
// monitor's count rises to 2.
TEST_F(SimHostTest, OnlyTheIdsAMonitorAskedForReachIt)
{
    auto second = std::make_shared<RecordingMonitor>();
    context->MonitorAttach(second, Variant::ArrayOf({Variant(int16_t(4)), Variant()}));
    context->MonitorEventPost(4, Variant("a1"));
    context->MonitorEventPost(8, Variant::ArrayOf({Variant(int16_t(4))})); // nobody attached for 8
    Settle();
    EXPECT_EQ(second->events.size(), 1u);
    EXPECT_EQ(monitor->events.size(), 1u);
    context->MonitorDetach(second);
    context->MonitorEventPost(4, Variant("a2"));
    Settle();
    EXPECT_EQ(second->events.size(), 1u);
    EXPECT_EQ(monitor->events.size(), 2u);
}

// An event posted from inside a handler joins the back of the queue: 11 is delivered, then 12,
// which was already queued, then the reposted 9.
TEST_F(SimHostTest, EventPostedDuringDeliveryComesAfterTheOthers)
{
    bool reposted = false;
    monitor->onEvent = [&](int16_t id, const Variant &) {
        if (id == 11 && !reposted) {
            reposted = true;
            context->MonitorEventPost(9, Variant::ArrayOf({Variant(1), Variant(""), Variant("")}));
        }
    };
    context->MonitorEventPost(11, Variant::ArrayOf({Variant("T|a")}));
    context->MonitorEventPost(12, Variant::ArrayOf({Variant("t")}));
    Settle();
    ASSERT_EQ(monitor->events.size(), 3u);
    EXPECT_EQ(monitor->events[1].id, 12);
    EXPECT_EQ(monitor->events[2].id, 9);
}

// Same expected order (11, 12, 9) even though the handler runs the event loop itself while 11 is
// being delivered.
TEST_F(SimHostTest, MonitorPumpingInsideAnEventDoesNotReorderEvents)
{
    bool pumped = false;
    monitor->onEvent = [&](int16_t id, const Variant &) {
        if (id == 11 && !pumped) {
            pumped = true;
            context->MonitorEventPost(9, Variant::ArrayOf({Variant(1), Variant(""), Variant("")}));
            Settle(20); // a handler that waits for the machine pumps events
        }
    };
    context->MonitorEventPost(11, Variant::ArrayOf({Variant("T|a")}));
    context->MonitorEventPost(12, Variant::ArrayOf({Variant("t")}));
    Settle();
    ASSERT_EQ(monitor->events.size(), 3u);
    EXPECT_EQ(monitor->events[1].id, 12);
    EXPECT_EQ(monitor->events[2].id, 9);
}

// The throwing monitor is attached and the recording monitor is re-attached after it, both for id
// 11 only. The NumberedError from the first monitor is caught and traced, and delivery still goes
// on to the second.
TEST_F(SimHostTest, FailingMonitorDoesNotStopTheBroadcast)
{
    class Throwing : public MonitorObject
    {
    public:
        void ProcessEvent(int16_t, const Variant &) override
        {
            throw NumberedError(5000, "x", "y");
        }
        void ProcessMessage(int16_t, const Variant &) override { }
    };
    korvel::test::TraceCapture trace;
    auto first = std::make_shared<Throwing>();
    context->MonitorDetach(monitor);
    context->MonitorAttach(first, Variant::ArrayOf({Variant(int16_t(11))}));
    context->MonitorAttach(monitor, Variant::ArrayOf({Variant(int16_t(11))}));
    context->MonitorEventPost(11, Variant::ArrayOf({Variant("T|x")}));
    Settle();
    EXPECT_EQ(monitor->events.size(), 1u);
    // Exactly one trace line, carrying the error number and both strings given to NumberedError.
    EXPECT_EQ(trace.Lines(), std::vector<std::string> {"SimHost.FlushEvents: error 5000 (x): y"});
}

// A post with no arguments queues nothing, so the host reports Idle after the loop runs.
TEST_F(SimHostTest, ArgumentlessPostDeliversNothing)
{
    context->MonitorEventPost();
    Settle();
    EXPECT_TRUE(monitor->events.empty());
    EXPECT_TRUE(host->Idle()) << "nothing is left queued";
}

// Messages go only to the monitor registered under the key, and the key match ignores case. A
// message for a key with no registered monitor is dropped. Event monitors get no messages. As with
// events, nothing arrives before the loop runs.
TEST_F(SimHostTest, MessagePostReachesTheMonitorOfThatKey)
{
    auto prompt = std::make_shared<RecordingMonitor>();
    host->RegisterMonitor("Korvel\\Machine\\Monitors\\Prompt", prompt);
    context->MonitorMessagePost("korvel\\machine\\monitors\\PROMPT", 1, Variant(""));
    context->MonitorMessagePost("Korvel\\Machine\\Monitors\\Other", 1, Variant(""));
    EXPECT_TRUE(prompt->messages.empty());
    Settle();
    ASSERT_EQ(prompt->messages.size(), 1u);
    EXPECT_EQ(prompt->messages[0].id, 1);
    EXPECT_TRUE(monitor->messages.empty());
}

TEST_F(SimHostTest, MachinePropertiesHaveTheDocumentedDefaults)
{
    struct Row
    {
        const char *name;
        Variant value;
    };
    // Property names are matched without regard to case: both spellings of DCCAvailable give the
    // same value.
    const Row rows[] = {
        {"DCCAVAILABLE", Variant(true)},    {"DCCAvailable", Variant(true)},
        {"PH10Available", Variant(true)},   {"ROTARYTABLEAVAILABLE", Variant(false)},
        {"SuppressIL", Variant(false)},     {"Tip0Calibrated", Variant(false)},
        {"Version", Variant(int32_t(104))},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(context->MachineProperty(row.name), row.value);
    }
    // An unknown name gives an empty Variant rather than raising. A lowercase name passed to
    // SetMachineProperty overrides the default stored under the uppercase spelling.
    EXPECT_TRUE(context->MachineProperty("NoSuchProperty").IsEmpty());
    host->SetMachineProperty("dccavailable", Variant(false));
    EXPECT_EQ(context->MachineProperty("DCCAVAILABLE"), Variant(false));
}

// Tip0Calibrated is false by default (see the table above) and becomes true once the controller
// has executed this CF line, so its value depends on controller state and is not fixed.
TEST_F(SimHostTest, Tip0CalibratedFollowsTheController)
{
    host->Controller().Execute("CF FX,  19.05");
    EXPECT_EQ(context->MachineProperty("Tip0Calibrated"), Variant(true));
}

// Default identity values of the host, and the two that Options can override. The process and
// handle values must be non-zero because they are passed to CommonData::Initialize (see
// CommonDataComponentIsBoundToTheController).
TEST_F(SimHostTest, IdentityMembersAnswer)
{
    EXPECT_EQ(context->UserKey(), "Korvel\\User");
    EXPECT_EQ(context->MachineKey(), "Korvel\\Machine");
    EXPECT_EQ(context->Language(), 1033);
    EXPECT_EQ(context->Name(), "Virtual CMM");
    EXPECT_NE(context->CommonDataProcess(), 0);
    EXPECT_NE(context->CommonDataHandle(), 0);
    context->SetProgramInformationFile("/parts/A/partinfo.ini");
    EXPECT_EQ(host->ProgramInformationFile(), "/parts/A/partinfo.ini");

    SimHost::Options options;
    options.language = 1031;
    options.userKey = "Korvel\\Users\\Anna";
    SimHost other(options);
    EXPECT_EQ(other.Context()->Language(), 1031);
    EXPECT_EQ(other.Context()->UserKey(), "Korvel\\Users\\Anna");
}

// The accumulator is a first-in first-out store that removes each record as it is read. Two
// records are added. Reads return "Metric" at index 1, then "IN", then a null Variant once the
// store is empty.
TEST_F(SimHostTest, InstructionStoreGivesRecordsInOrderThenNull)
{
    EXPECT_TRUE(context->InstructionAccumulator().IsNull());
    host->AddInstruction(Variant::ArrayOf({Variant(int16_t(1)), Variant("Metric")}));
    host->AddInstruction(Variant::ArrayOf({Variant(int16_t(2)), Variant("IN")}));
    EXPECT_EQ(context->InstructionAccumulator().At(1).ToString(), "Metric");
    EXPECT_EQ(context->InstructionAccumulator().At(1).ToString(), "IN");
    EXPECT_TRUE(context->InstructionAccumulator().IsNull());
}

// The registered context server returns the host's context only for the Offline key, matched
// without regard to case, and null for any other key.
TEST_F(SimHostTest, ContextServerAnswersTheOfflineContextOnly)
{
    auto server = ComponentRegistry::Instance().CreateAs<ContextServer>("MachineHost.Application");
    EXPECT_EQ(server->GetContext("Korvel\\Offline"), context);
    EXPECT_EQ(server->GetContext("korvel\\offline"), context);
    EXPECT_EQ(server->GetContext("Korvel\\Online"), nullptr);
}

// A CommonData made through the registry and initialised with the context's process and handle
// values sees the host's controller, as shown by IN being reflected in Inches. MpOnLine is true
// without any setup.
TEST_F(SimHostTest, CommonDataComponentIsBoundToTheController)
{
    auto data = ComponentRegistry::Instance().CreateAs<CommonData>("TqbCoreData.TqbCoreData");
    data->Initialize(context->CommonDataProcess(), context->CommonDataHandle());
    host->Controller().Execute("IN");
    EXPECT_TRUE(data->Inches());
    EXPECT_TRUE(data->MpOnLine());
}

// AgentCount goes up at once, but Initialize runs only when the loop is pumped. An unknown
// component name raises error 429 and leaves the count unchanged.
TEST_F(SimHostTest, AgentStartCreatesAndInitialisesThroughTheEventLoop)
{
    context->AgentStart("Test.Agent");
    EXPECT_EQ(context->AgentCount(), 1);
    EXPECT_EQ(agent->context, nullptr); // not inside AgentStart
    PumpUntil([&] { return agent->context != nullptr; });
    ASSERT_NE(agent->context, nullptr);
    EXPECT_EQ(agent->calls.front(), "Initialize");
    EXPECT_EQ(ErrorNumberOf([&] { context->AgentStart("No.Such"); }), 429);
    EXPECT_EQ(context->AgentCount(), 1);
}

// An acknowledged post returns a positive id, and the completion arrives only after the loop runs.
// Each post gets its own id.
TEST_F(SimHostTest, AcknowledgedCommandCompletesAfterExecution)
{
    StartAgent();
    int32_t id = Post(Variant("TU 0.1,0.2,0.3"));
    EXPECT_GT(id, 0);
    EXPECT_FALSE(Completed(id));
    PumpUntil([&] { return Completed(id); });
    EXPECT_TRUE(Completed(id));
    // Posted with the last argument true, the command still completes and is executed: the three
    // TU values read back through the host's common-data object.
    int32_t bare = agent->context->CommandPost(Variant("TU"), true, true);
    PumpUntil([&] { return Completed(bare); });
    auto data = host->CommonDataObject();
    EXPECT_DOUBLE_EQ(data->s7(), 0.1);
    EXPECT_DOUBLE_EQ(data->S8(), 0.2);
    EXPECT_DOUBLE_EQ(data->S10(), 0.3);
    EXPECT_NE(bare, id);
}

// An unacknowledged post is executed on the controller, but no completion is ever sent to the
// agent.
TEST_F(SimHostTest, UnacknowledgedCommandIsExecutedWithoutCompletion)
{
    StartAgent();
    Post(Variant("IN"), false);
    PumpUntil([&] { return host->Idle(); });
    EXPECT_TRUE(host->Controller().Inches());
    EXPECT_TRUE(agent->completed.empty());
}

// An array is one batch: its three lines run in order, each one lands in the transcript, and the
// agent gets one completion for the whole batch.
TEST_F(SimHostTest, BatchRunsInOrderWithOneCompletion)
{
    StartAgent();
    int32_t id = Post(Variant::ArrayOf({Variant("SD 10"), Variant("AM 1,2,3"), Variant("WM XI0")}));
    PumpUntil([&] { return Completed(id); });
    const auto &transcript = host->Controller().Transcript();
    ASSERT_EQ(transcript.size(), 3u);
    EXPECT_EQ(transcript[1], "AM 1,2,3");
    EXPECT_EQ(agent->completed.size(), 1u);
    // the readout followed the move
    ASSERT_FALSE(monitor->Of(4).empty());
}

// eventsAtCompletion records the number of events plus 1 at the first pump in which the completion
// is seen. A value of at least 2 means at least one event, the id 9 error event from "~E", was
// delivered before the completion was noticed. With no events delivered by then, the value would
// be 1.
TEST_F(SimHostTest, CompletionComesAfterTheEventsOfTheBatch)
{
    StartAgent();
    size_t eventsAtCompletion = 0;
    int32_t id = Post(Variant("~E -14,BB X"));
    PumpUntil([&] {
        if (Completed(id) && eventsAtCompletion == 0)
            eventsAtCompletion = monitor->events.size() + 1;
        return Completed(id);
    });
    EXPECT_EQ(monitor->Of(9).size(), 1u);
    EXPECT_EQ(monitor->Of(9)[0].data.At(0).ToLong(), -14);
    EXPECT_GE(eventsAtCompletion, 2u);
}

// ME is queued first and unacknowledged. The priority post still runs ahead of it, so BZ is first
// of the two transcript lines.
TEST_F(SimHostTest, PriorityCommandRunsAheadOfQueuedOnes)
{
    StartAgent();
    Post(Variant("ME"), false);
    context->CommandPostPriority("BZ 1,3");
    PumpUntil([&] { return host->Idle(); });
    const auto &transcript = host->Controller().Transcript();
    ASSERT_EQ(transcript.size(), 2u);
    EXPECT_EQ(transcript[0], "BZ 1,3");
}

// Event 2 with 0 carries the part name read from partinfo.ini and the file's path. The stop gives
// event 2 with 1. The stop was posted unacknowledged, so it never completes. Event 17 carries 13
// elements, the first being 99.
TEST_F(SimHostTest, ProgramStartAndEndAreAnnounced)
{
    TempDir dir;
    std::string info = dir.Write("Bracket/partinfo.ini", "[Part]\r\nName=Bracket\r\n");
    StartAgent();
    context->SetProgramInformationFile(info);
    int32_t start = Post(Variant("AG /START"));
    int32_t stop = Post(Variant("AG /STOP"), false);
    PumpUntil([&] { return Completed(start) && monitor->Of(2).size() == 2; });
    auto events = monitor->Of(2);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].data.At(0).ToLong(), 0);
    EXPECT_EQ(events[0].data.At(1).ToString(), "Bracket");
    EXPECT_EQ(events[0].data.At(2).ToString(), info);
    EXPECT_EQ(events[1].data.At(0).ToLong(), 1);
    EXPECT_FALSE(Completed(stop));
    // the part's outline box follows the start
    auto outline = monitor->Of(17);
    ASSERT_EQ(outline.size(), 1u);
    EXPECT_EQ(outline[0].data.At(0).ToLong(), 99);
    EXPECT_EQ(outline[0].data.ArraySize(), 13u);
    EXPECT_LT(outline[0].data.At(1).ToDouble(), outline[0].data.At(5).ToDouble());
}

TEST_F(SimHostTest, TaskIsBracketedAndLeavesItsProcedure)
{
    StartAgent();
    // A task line starts a task agent and completes once the task ends. The calls check below
    // shows the agent being disabled for the length of the task.
    int32_t id = Post(Variant("AG MeasureTasks.Measure Circle"));
    PumpUntil([&] { return Completed(id); });
    ASSERT_TRUE(Completed(id));
    // PostDisable before the task, PostEnable and then the completion after it
    std::vector<std::string> expected
        = {"Initialize", "PostDisable", "PostEnable", "CommandComplete " + std::to_string(id)};
    EXPECT_EQ(agent->calls, expected);
    // The task leaves one procedure record: kind 3, name CIRCLE1, last line starting "MF
    // CIRCLE1,5,". It is the only record, since the next read is null.
    Variant record = context->InstructionAccumulator();
    ASSERT_TRUE(record.IsArray());
    EXPECT_EQ(record.At(0).ToLong(), 3);
    EXPECT_EQ(record.At(1).ToString(), "CIRCLE1");
    std::string last = record.At(record.ArraySize() - 1).ToString();
    EXPECT_EQ(last.rfind("MF CIRCLE1,5,", 0), 0u) << last;
    EXPECT_TRUE(context->InstructionAccumulator().IsNull());
    ASSERT_EQ(monitor->Of(5).size(), 1u);
    EXPECT_EQ(monitor->Of(5)[0].data.At(1).ToString(), "CIRCLE1");
    ASSERT_EQ(monitor->Of(17).size(), 1u);
    EXPECT_EQ(monitor->Of(17)[0].data.At(4).ToString(), "CIRCLE1");
    auto lines = monitor->ReportLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "F|CIRCLE1|5");
    // Only the recording agent is left once the task agent has ended.
    EXPECT_EQ(context->AgentCount(), 1);
}

// An interrupt starts a second agent at once (count 2) and needs no acknowledged command, so
// nothing is completed. With /NOCODE no record is stored, though event 5 still reports the
// measurement.
TEST_F(SimHostTest, InterruptWithNoCodeMeasuresWithoutRecords)
{
    StartAgent();
    std::string line = "MeasureTasks.Measure Point /MEASUREONLY /ACTUALSONLY /NOCODE";
    context->AgentInterrupt(line);
    EXPECT_EQ(context->AgentCount(), 2);
    PumpUntil([&] { return context->AgentCount() == 1 && host->Idle(); });
    EXPECT_TRUE(context->InstructionAccumulator().IsNull());
    EXPECT_EQ(monitor->Of(5).size(), 1u);
    EXPECT_TRUE(agent->completed.empty());
    auto lines = monitor->ReportLines();
    ASSERT_GE(lines.size(), 2u);
    // The second report line ends in two empty fields.
    EXPECT_EQ(lines[1].substr(lines[1].size() - 2), "||"); // actual values only
}

TEST_F(SimHostTest, UnknownTaskComponentIsReportedAndCompleted)
{
    StartAgent();
    int32_t id = Post(Variant("AG Bracket.Agent"));
    PumpUntil([&] { return Completed(id); });
    EXPECT_TRUE(Completed(id));
    ASSERT_EQ(monitor->Of(9).size(), 1u);
    EXPECT_NE(monitor->Of(9)[0].data.At(2).ToString().find("Bracket.Agent"), std::string::npos);
}

// Interactive pacing with no auto-complete keeps the task waiting, so both agents are alive when
// AgentAbort runs. The count drops to 0 at once, but Terminate reaches the recording agent only
// through the event loop. The aborted task leaves no record and no event 5.
TEST_F(SimHostTest, AgentAbortTerminatesEveryAgent)
{
    SimHost::Options options;
    options.pacing = SimHost::Pacing::Interactive;
    options.taskAutoCompleteMs = 0; // the task waits for the operator
    TearDown();
    Make(options);
    StartAgent();
    Post(Variant("AG MeasureTasks.Measure Plane"));
    PumpUntil([&] { return host->TaskWaiting(); });
    EXPECT_EQ(context->AgentCount(), 2);
    context->AgentAbort();
    EXPECT_EQ(context->AgentCount(), 0);
    PumpUntil([&] {
        return std::find(agent->calls.begin(), agent->calls.end(), "Terminate")
            != agent->calls.end();
    });
    EXPECT_NE(std::find(agent->calls.begin(), agent->calls.end(), "Terminate"), agent->calls.end());
    EXPECT_TRUE(context->InstructionAccumulator().IsNull());
    EXPECT_TRUE(monitor->Of(5).empty());
}

// StopChildren ends only the task agent, leaving the count at 1, yet the line that started the
// task is still completed, without a record.
TEST_F(SimHostTest, StopChildrenEndsTasksButCompletesTheirLine)
{
    SimHost::Options options;
    options.pacing = SimHost::Pacing::Interactive;
    options.taskAutoCompleteMs = 0;
    TearDown();
    Make(options);
    StartAgent();
    int32_t id = Post(Variant("AG MeasureTasks.Measure Plane"));
    PumpUntil([&] { return host->TaskWaiting(); });
    agent->context->StopChildren();
    EXPECT_EQ(context->AgentCount(), 1);
    PumpUntil([&] { return Completed(id); });
    EXPECT_TRUE(Completed(id));
    EXPECT_TRUE(context->InstructionAccumulator().IsNull());
}

// An effectively infinite speed and a 5 ms readout tick make each move end at its first tick. The
// task then waits until CompleteTask or CancelTask is called.
TEST_F(SimHostTest, InteractiveTaskWaitsForTheOperator)
{
    SimHost::Options options;
    options.pacing = SimHost::Pacing::Interactive;
    options.taskAutoCompleteMs = 0;
    options.speed = 1e9; // moves end at the first readout tick
    options.readoutIntervalMs = 5;
    TearDown();
    Make(options);
    StartAgent();
    int32_t id = Post(Variant("AG MachineTasks.Agent TEMPCOMP"));
    PumpUntil([&] { return host->TaskWaiting(); });
    EXPECT_FALSE(Completed(id));
    host->CompleteTask();
    PumpUntil([&] { return Completed(id); });
    EXPECT_TRUE(Completed(id));
    EXPECT_EQ(monitor->Of(12).size(), 1u);

    // A cancelled task completes its line but raises no event 12. It stores one record whose
    // element 1 is "IT".
    int32_t cancelled = Post(Variant("AG MachineTasks.Agent TEMPCOMP"));
    PumpUntil([&] { return host->TaskWaiting(); });
    host->CancelTask();
    PumpUntil([&] { return Completed(cancelled); });
    EXPECT_EQ(monitor->Of(12).size(), 1u); // nothing was done
    Variant record = context->InstructionAccumulator();
    ASSERT_TRUE(record.IsArray());
    EXPECT_EQ(record.At(1).ToString(), "IT");
    EXPECT_TRUE(context->InstructionAccumulator().IsNull());
}

// OW stops the batch after its own line: 200 ms later the transcript still holds one entry and the
// id is not completed. ConfirmOperator resumes the batch with ZZ.
TEST_F(SimHostTest, OperatorWaitHoldsTheCommandUntilConfirmed)
{
    SimHost::Options options;
    options.pacing = SimHost::Pacing::Interactive;
    TearDown();
    Make(options);
    StartAgent();
    int32_t id = agent->context->CommandPost(
        Variant::ArrayOf({Variant("OW @Clear the table@"), Variant("ZZ")}), true, true);
    PumpUntil([&] { return host->WaitingForOperator(); });
    Settle(200);
    EXPECT_FALSE(Completed(id));
    EXPECT_EQ(host->Controller().Transcript().size(), 1u);
    host->ConfirmOperator();
    PumpUntil([&] { return Completed(id); });
    EXPECT_EQ(host->Controller().Transcript().back(), "ZZ");
}

// Aborting the waiting command still completes its id. IN never runs, so the controller stays out
// of inch units.
TEST_F(SimHostTest, AbortCurrentAbandonsTheWaitingCommand)
{
    SimHost::Options options;
    options.pacing = SimHost::Pacing::Interactive;
    TearDown();
    Make(options);
    StartAgent();
    int32_t id = agent->context->CommandPost(
        Variant::ArrayOf({Variant("OW @Wait@"), Variant("IN")}), true, true);
    PumpUntil([&] { return host->WaitingForOperator(); });
    context->CommandAbortCurrent();
    PumpUntil([&] { return Completed(id); });
    EXPECT_TRUE(Completed(id)); // the sender is not left waiting
    EXPECT_FALSE(host->Controller().Inches()); // the rest of the batch was dropped
}

// AgentComplete removes the agent at once. Its context then raises error 5000 on any further post.
TEST_F(SimHostTest, AgentCompleteEndsTheAgent)
{
    StartAgent();
    bool abort = false;
    agent->context->AgentComplete(abort);
    EXPECT_EQ(context->AgentCount(), 0);
    EXPECT_EQ(ErrorNumberOf([&] { agent->context->CommandPost(Variant("IN"), false, false); }),
              5000);
}

// Each callback method increments its counter. TeacherComplete also runs the onTeacherComplete
// hook once.
TEST_F(SimHostTest, CallbackCountsAndRunsItsHooks)
{
    SimTeacherCallback callback;
    int completes = 0;
    callback.onTeacherComplete = [&] {
        ++completes;
    };
    callback.TeacherComplete();
    callback.EditStop();
    callback.TeacherExitRequest();
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(callback.teacherCompletes, 1);
    EXPECT_EQ(callback.editStops, 1);
    EXPECT_EQ(callback.exitRequests, 1);
}

// Once the host is gone, a kept context raises 5000. Make rebuilds a host so the framework's own
// TearDown finds the usual state.
TEST_F(SimHostTest, ContextOutlivingTheHostRaises)
{
    std::shared_ptr<HostContext> kept = context;
    TearDown();
    EXPECT_EQ(ErrorNumberOf([&] { kept->AgentCount(); }), 5000);
    Make(SimHost::Options());
}

// At 100 mm/s a 100 mm move takes one second, which at 40 ms per readout is 25 steps. The test
// demands at least 20. StepMotion advances the motion by hand instead of waiting for real time.
TEST_F(SimHostTest, InteractiveMoveSendsOnlyChangedDigitsWhileMoving)
{
    SimHost::Options options;
    options.pacing = SimHost::Pacing::Interactive;
    options.speed = 100; // mm/s
    options.readoutIntervalMs = 40;
    TearDown();
    Make(options);
    StartAgent();
    int32_t id = agent->context->CommandPost(Variant("AM 100,0,0"), true, true);
    PumpUntil([&] { return host->Moving(); }, 200);
    ASSERT_TRUE(host->Moving());
    int steps = 0;
    // The 1000-step cap ends the loop even if the motion never stops.
    while (host->Moving() && steps < 1000) {
        host->StepMotion();
        ++steps;
    }
    EXPECT_GE(steps, 20); // one second at 40 ms a step
    PumpUntil([&] { return Completed(id); });
    ASSERT_TRUE(Completed(id));
    auto readouts = monitor->Of(4);
    ASSERT_GE(readouts.size(), 20u);
    // after the first whole text only the changed X digits travel
    for (size_t i = 1; i < readouts.size(); ++i) {
        std::string text = readouts[i].data.ToString();
        EXPECT_EQ(text[0], 'a') << text;
        EXPECT_LE(text.size(), 10u) << text;
    }
    EXPECT_NEAR(host->Controller().Position().x, 100, 1e-9);
}

// A stop with no open run announces nothing and leaves RunOpen false.
TEST_F(SimHostTest, RunEndWithoutStartIsNotAnnounced)
{
    StartAgent();
    Post(Variant("AG /STOP"), false);
    PumpUntil([&] { return host->Idle(); });
    EXPECT_TRUE(monitor->Of(2).empty());
    EXPECT_FALSE(host->RunOpen());
}

// Aborting the agents while a run is open sends the closing event 2 with 2 as its first element
// and closes the run.
TEST_F(SimHostTest, AbortDuringARunAnnouncesTheAbort)
{
    StartAgent();
    Post(Variant("AG /START"), false);
    PumpUntil([&] { return host->RunOpen(); });
    context->AgentAbort();
    PumpUntil([&] { return monitor->Of(2).size() == 2; });
    auto events = monitor->Of(2);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].data.At(0).ToLong(), 2);
    EXPECT_FALSE(host->RunOpen());
}

// The alignment task and the circle task each get their own PostDisable, PostEnable and
// completion, in posting order, and the second task starts only after the first has completed.
TEST_F(SimHostTest, RecordingTasksRunOneAfterTheOther)
{
    StartAgent();
    // what an automatic datum followed by a teach posts
    int32_t align = Post(Variant("AG RefFrameTasks.Agent /MEASURE=MeasureTasks.Measure"));
    int32_t circle = Post(Variant("AG MeasureTasks.Measure Circle"));
    PumpUntil([&] { return Completed(align) && Completed(circle); });
    ASSERT_TRUE(Completed(circle));
    // each task is bracketed on its own, in posting order
    std::vector<std::string> expected = {"Initialize",
                                         "PostDisable",
                                         "PostEnable",
                                         "CommandComplete " + std::to_string(align),
                                         "PostDisable",
                                         "PostEnable",
                                         "CommandComplete " + std::to_string(circle)};
    EXPECT_EQ(agent->calls, expected);
    // the circle was planned after the alignment: it is numbered after it and measured in the
    // part's coordinates
    std::vector<std::string> names = host->Controller().FeatureNames();
    ASSERT_EQ(names.size(), 4u);
    EXPECT_EQ(names.back(), "CIRCLE4");
    Vec3 circleAt
        = host->Controller().ToCurrent(host->Controller().FindFeature("CIRCLE4")->position);
    EXPECT_NEAR(circleAt.x, 55, 0.1);
    EXPECT_NEAR(circleAt.y, 75, 0.1);
}

// With zerosUnset, the readout text after a move contains "TES". After ZZ, ZerosSet is true and
// that marker is gone. The readout then contains "000.1" for an X of 1.000.
TEST_F(SimHostTest, UnsetZerosShowSetUntilZz)
{
    SimHost::Options options;
    options.zerosUnset = true;
    TearDown();
    Make(options);
    StartAgent();
    int32_t move = Post(Variant("AM 1,2,3"));
    PumpUntil([&] { return Completed(move); });
    ASSERT_FALSE(monitor->Of(4).empty());
    EXPECT_NE(monitor->Of(4).back().data.ToString().find("TES"), std::string::npos); // reversed
    int32_t zero = Post(Variant("ZZ"));
    PumpUntil([&] { return Completed(zero); });
    EXPECT_TRUE(host->Controller().ZerosSet());
    std::string last = monitor->Of(4).back().data.ToString();
    EXPECT_EQ(last.find("TES"), std::string::npos) << last;
    EXPECT_NE(last.find("000.1"), std::string::npos) << last; // X reads 1.000, reversed
}
