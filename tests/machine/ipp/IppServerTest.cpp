/*
 * Tests the protocol server directly, without sockets. Commands go in through Receive, and queued
 * work runs each time RunNext is called, until it returns false. Every answer line goes to a
 * callback, which the fixture collects under a mutex. Most tests use Talk, which clears the lines
 * and drains the queue after each command, so answers arrive in a fixed order and are checked by
 * index. The abort tests instead queue commands before running them, or run a move on a worker
 * thread over LongMoveMachine so an event command can arrive mid-move.
 */
#include "machine/ipp/IppServer.h"

#include "LongMoveMachine.h"
#include "machine/VirtualMachine.h"
#include "machine/ipp/IppCodec.h"
#include "machine/ipp/IppErrors.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace korvel::ipp;
using korvel::machine::Vec3;
using korvel::machine::VirtualMachine;

namespace {

// A server over a virtual machine whose answers the test reads line by line.
class ServerFixture : public ::testing::Test
{
protected:
    // The machine, mutex and line vector are declared before m_server, so they exist when the
    // server is constructed with them and may call back.
    ServerFixture()
        : m_server(m_machine, Options(), [this](const std::string &line) { Collect(line); })
    {
    }

    // With only tools "0" and "1", ChangeTool("Bleep") finds no tool. The tests below expect
    // ChangeTool(3) to be refused as a bad argument.
    static IppServerOptions Options()
    {
        IppServerOptions options;
        options.tools = {{"0", "0", "0"}, {"1", "1", "1"}};
        return options;
    }

    void Collect(const std::string &line)
    {
        std::lock_guard lock(m_mutex);
        m_lines.push_back(line);
        m_changed.notify_all();
    }

    // Sends the lines and executes what they queued; returns what the server answered.
    std::vector<std::string> Talk(std::initializer_list<std::string> commands)
    {
        {
            // Only the answers to this call's commands are returned.
            std::lock_guard lock(m_mutex);
            m_lines.clear();
        }
        for (const std::string &command : commands) {
            m_server.Receive(command);
            // Draining the queue after each command makes it complete before the next one is
            // received, so answers of different commands never interleave.
            while (m_server.RunNext()) { }
        }
        std::lock_guard lock(m_mutex);
        return m_lines;
    }

    std::vector<std::string> Lines()
    {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }

    VirtualMachine m_machine {{}, 7};
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_lines;
    IppServer m_server;
};

// Returns -1 for unparseable lines and non-error lines, so no protocol number can match them.
int ErrorNumber(const std::string &line)
{
    const auto response = ParseResponseLine(line);
    return response && response->kind == ResponseKind::Error ? response->error.number : -1;
}

TEST_F(ServerFixture, ASessionAnswersInOrder)
{
    EXPECT_EQ(
        Talk({"00001 StartSession()", "00002 GetDMEVersion()", "00003 IsHomed()"}),
        (std::vector<std::string> {"00001 &", "00001 %", "00002 &", "00002 # DMEVersion(\"1.4\")",
                                   "00002 %", "00003 &", "00003 # IsHomed(1)", "00003 %"}));
}

// Before StartSession, Get(X()) gives three lines: the acknowledgement, the IllegalCommand error
// and the completion. The second batch gives 2 + 2 + 3 = 7 lines; index 5 is the error of the
// second StartSession, sent inside a session.
TEST_F(ServerFixture, OnlyStartAndEndOutsideASession)
{
    auto lines = Talk({"00001 Get(X())"});
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(ErrorNumber(lines[1]), int(IppError::IllegalCommand));
    lines = Talk({"00001 EndSession()", "00002 StartSession()", "00003 StartSession()"});
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(ErrorNumber(lines[5]), int(IppError::ProtocolError));
}

struct BadLine
{
    const char *line;
    const char *firstAnswer; // the first answer line's tag and kind
    int error;
};

TEST_F(ServerFixture, BadLinesGetTheProtocolsErrors)
{
    Talk({"00001 StartSession()"});
    // A tag that cannot be read is answered under E0000. "000012" is answered under its first five
    // characters. The cases expecting a "!" as the first answer fail before any acknowledgement,
    // while those expecting "&" are acknowledged first and then fail.
    const BadLine cases[] = {
        {"hello", "E0000 !", int(IppError::IllegalTag)},
        {"00000 Home()", "E0000 !", int(IppError::IllegalTag)},
        {"000012 Home()", "00001 !", int(IppError::NoSpaceAtPos6)},
        {"00002 Ho\x7fme()", "00002 !", int(IppError::IllegalCharacter)},
        {"E0003 Home()", "E0003 !", int(IppError::IllegalTag)},
        {"00004 AbortE()", "00004 !", int(IppError::IllegalTag)},
        {"00005 GoTo(X(1,)", "00005 &", int(IppError::IncorrectArguments)},
        {"00006 Fly()", "00006 &", int(IppError::UnsupportedCommand)},
        {"00007 ChangeTool(3)", "00007 &", int(IppError::BadArgument)},
        {"00008 ChangeTool(\"Bleep\")", "00008 &", int(IppError::ToolNotFound)},
        {"00009 OnPtMeasReport(X(), X())", "00009 &", int(IppError::BadProperty)},
        {"00010 Get(R())", "00010 &", int(IppError::BadProperty)},
        {"00011 SetCsyTransformation(PartCsy, 0, 0, 0, 180.1, 0, 0)", "00011 &",
         int(IppError::ThetaOutOfRange)},
        {"00012 StopDaemon(E1111)", "00012 &", int(IppError::DaemonDoesNotExist)},
    };
    for (const BadLine &c : cases) {
        SCOPED_TRACE(c.line);
        // ClearAllErrors follows every case, so one case's error state does not hold the next.
        const auto lines = Talk({c.line, "00099 ClearAllErrors()"});
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines[0].substr(0, 7), c.firstAnswer);
        bool found = false;
        for (const std::string &line : lines)
            found = found || ErrorNumber(line) == c.error;
        EXPECT_TRUE(found);
        // The clearing always completes: the server is never stuck.
        EXPECT_EQ(lines.back(), "00099 %");
    }
}

TEST_F(ServerFixture, AnErrorHoldsEverythingUntilClearAllErrors)
{
    Talk({"00001 StartSession()"});
    // The answers arrive in threes: GoTo's error at index 1, Get's UseClearAllErrorsToContinue at
    // index 4, and the event command's data at index 7. The event command is still answered while
    // the error holds the session.
    auto lines = Talk({"00002 GoTo(X(100000))", "00003 Get(X())", "E0004 GetErrStatusE()"});
    EXPECT_EQ(ErrorNumber(lines[1]), int(IppError::TargetPositionOutOfMachineVolume));
    EXPECT_EQ(ErrorNumber(lines[4]), int(IppError::UseClearAllErrorsToContinue));
    EXPECT_EQ(lines[7], "E0004 # ErrStatus(1)");
    // ClearAllErrors gives two lines, so Get's data line is at index 3.
    lines = Talk({"00005 ClearAllErrors()", "00006 Get(X())"});
    EXPECT_EQ(lines[3].substr(0, 9), "00006 # X");
}

TEST_F(ServerFixture, PtMeasReportsTheTouchOfTheVirtualMachine)
{
    Talk({"00001 StartSession()", "00002 ChangeTool(\"1\")",
          "00003 OnPtMeasReport(X(), Y(), Z(), IJK(), ER())"});
    // The same touch on a machine of the same seed, in process.
    VirtualMachine reference({}, 7);
    ASSERT_TRUE(reference.SelectTip("1"));
    const Vec3 target {300, 250, -400};
    const auto expected = reference.Touch(target, {0, 0, -1});
    ASSERT_TRUE(expected.touched);

    const auto lines = Talk({"00004 PtMeas(X(300), Y(250), Z(-400), IJK(0, 0, 1))"});
    ASSERT_EQ(lines.size(), 3u);
    const auto data = ParseResponseLine(lines[1]);
    ASSERT_TRUE(data && data->kind == ResponseKind::Data) << lines[1];
    // The five values follow OnPtMeasReport's order: X, Y, Z, IJK and ER, the last read as the tip
    // radius.
    ASSERT_EQ(data->data.size(), 5u);
    EXPECT_EQ(data->data[0].args[0].number, expected.centre.x);
    EXPECT_EQ(data->data[1].args[0].number, expected.centre.y);
    EXPECT_EQ(data->data[2].args[0].number, expected.centre.z);
    EXPECT_EQ(data->data[3].Numbers(), (std::vector<double> {0, 0, 1}));
    EXPECT_EQ(data->data[4].args[0].number, reference.Tip().radius);

    // Nothing under the probe: no touch, an error of severity 2.
    const auto miss = Talk({"00005 PtMeas(X(0), Y(0), Z(0), IJK(0, 0, 1))"});
    // With nothing under the probe the touch fails with NoTouch.
    EXPECT_EQ(ErrorNumber(miss[1]), int(IppError::NoTouch));
}

TEST_F(ServerFixture, ScansReturnPointsOnTheVirtualPart)
{
    Talk({"00001 StartSession()", "00002 ChangeTool(\"1\")"});
    const auto lines = Talk({"00003 ScanOnLine(260, 250, -400, 300, 250, -400, 0, 0, 1, 4)"});
    ASSERT_GE(lines.size(), 3u);
    size_t points = 0;
    // Points may be spread over several data lines, so they are counted across all of them.
    for (const std::string &line : lines) {
        const auto response = ParseResponseLine(line);
        ASSERT_TRUE(response) << line;
        if (response->kind != ResponseKind::Data)
            continue;
        ASSERT_EQ(response->data.size() % 4, 0u); // X, Y, Z, Q per point
        for (size_t i = 0; i < response->data.size(); i += 4, ++points)
            // The top face stands near z = -400; the ball's centre one radius above it.
            EXPECT_NEAR(response->data[i + 2].number, -399, 0.1);
    }
    EXPECT_EQ(points, 11u);
    EXPECT_EQ(lines.back(), "00003 %");
}

TEST_F(ServerFixture, PropertiesSetAreReadBackAndReachTheMachine)
{
    Talk({"00001 StartSession()", "00002 ChangeTool(\"1\")"});
    // Both properties are set in one line and read back in one line, with Approach read through
    // its Act() form.
    auto lines = Talk({"00003 SetProp(Tool.GoToPar.Speed(120), Tool.PtMeasPar.Approach(4))",
                       "00004 GetProp(Tool.GoToPar.Speed(), Tool.PtMeasPar.Approach.Act())"});
    EXPECT_EQ(lines[3], "00004 # Tool.GoToPar.Speed(120), Tool.PtMeasPar.Approach.Act(4)");
    EXPECT_EQ(m_machine.Speed(), 120);
    EXPECT_EQ(m_machine.ApproachDistance(), 4);
    // The out-of-range speed is refused and leaves the earlier 120 in place.
    lines = Talk({"00005 SetProp(Tool.GoToPar.Speed(100000))"});
    EXPECT_EQ(ErrorNumber(lines[1]), int(IppError::ArgumentOutOfRange));
    EXPECT_EQ(m_machine.Speed(), 120);
}

TEST_F(ServerFixture, AbortDropsPendingCommandsAndWaitsForClearAllErrors)
{
    Talk({"00001 StartSession()"});
    {
        std::lock_guard lock(m_mutex);
        m_lines.clear();
    }
    // All three lines are queued before anything runs, so the abort finds both moves still
    // pending.
    m_server.Receive("00002 GoTo(X(10))");
    m_server.Receive("00003 GoTo(X(20))");
    m_server.Receive("E0004 AbortE()");
    // Each queued command is acknowledged on receipt. The abort then fails both moves with error
    // 0006 and completes each before completing itself, leaving nothing to run.
    EXPECT_FALSE(m_server.RunNext());
    EXPECT_EQ(
        Lines(),
        (std::vector<std::string> {"00002 &", "00003 &", "E0004 &",
                                   "00002 ! Error(2, 0006, \"GoTo\", \"Transaction aborted (Use "
                                   "ClearAllErrors to Continue)\")",
                                   "00002 %",
                                   "00003 ! Error(2, 0006, \"GoTo\", \"Transaction aborted (Use "
                                   "ClearAllErrors to Continue)\")",
                                   "00003 %", "E0004 %"}));
    auto lines = Talk({"00005 Get(X())"});
    EXPECT_EQ(ErrorNumber(lines[1]), int(IppError::UseClearAllErrorsToContinue));
    lines = Talk({"00006 ClearAllErrors()", "00007 GoTo(X(30))"});
    EXPECT_EQ(lines.back(), "00007 %");
    EXPECT_EQ(m_machine.Position().x, 30);
}

// Uses its own server, since the fixture's VirtualMachine cannot hold a move open.
TEST(IppServerAbortTest, AbortStopsTheRunningMoveAndCompletesAfterIt)
{
    korvel::ipp::test::LongMoveMachine machine({}, 1);
    std::mutex mutex;
    std::vector<std::string> lines;
    IppServerOptions options;
    options.tools = {{"0", "0", "0"}};
    IppServer server(machine, options, [&](const std::string &line) {
        std::lock_guard lock(mutex);
        lines.push_back(line);
    });
    server.Receive("00001 StartSession()");
    server.RunNext();
    server.Receive("00002 GoTo(X(10))");
    std::thread worker([&] { server.RunNext(); });
    const bool moving = machine.WaitUntilMoving();
    // The abort arrives while the worker is inside the move.
    server.Receive("E0003 AbortE()");
    if (!moving)
        machine.Abort(); // let the worker end whatever happened
    worker.join();
    ASSERT_TRUE(moving);
    std::lock_guard lock(mutex);
    // The seven lines are StartSession's two, GoTo's acknowledgement, the abort's acknowledgement,
    // GoTo's abort error and completion, and the abort's completion.
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[3], "E0003 &");
    EXPECT_EQ(ErrorNumber(lines[4]), int(IppError::TransactionAborted));
    EXPECT_EQ(lines[5], "00002 %");
    EXPECT_EQ(lines[6], "E0003 %");
}

TEST_F(ServerFixture, AMoveDaemonReportsAtMostTenTimesASecond)
{
    Talk({"00001 StartSession()"});
    const auto started = std::chrono::steady_clock::now();
    Talk({"E0002 OnMoveReportE(Time(0.1), Dis(0.001), X(), Y(), Z())"});
    // The tags cycle through "00010" to "00089", so 200 moves reuse five-digit tags.
    for (int i = 0; i < 200; ++i)
        m_server.Receive("000" + std::to_string(10 + i % 80) + " GoTo(X(" + std::to_string(i)
                         + "))");
    while (m_server.RunNext()) { }
    const double seconds
        = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    size_t reports = 0;
    for (const std::string &line : Lines())
        reports += line.rfind("E0002 # X(", 0) == 0;
    EXPECT_GE(reports, 1u);
    // The bound allows one report per tenth of a second plus two. After 0.35 s, for example, it is
    // 1 + 3 + 1 = 5.
    EXPECT_LE(reports, 1 + static_cast<size_t>(seconds * 10) + 1);
    // Once StopDaemon completes, a later move produces no E0002 data line.
    const auto stopped = Talk({"00003 StopDaemon(E0002)", "00004 GoTo(X(5))"});
    for (const std::string &line : stopped)
        EXPECT_NE(line.substr(0, 7), "E0002 #");
}

} // namespace
