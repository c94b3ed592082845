// The client of the machine link against the server on a loopback port, and against scripted
// servers that stand in for a misbehaving machine controller.
#include "machine/ipp/IppMachine.h"
#include "machine/VirtualMachine.h"
#include "machine/ipp/IppCodec.h"
#include "machine/ipp/IppSocket.h"
#include "machine/ipp/IppTcpServer.h"

#include "LongMoveMachine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <thread>

using namespace korvel::ipp;
using korvel::machine::MachineError;
using korvel::machine::MachineErrorKind;
using korvel::machine::Vec3;
using korvel::machine::VirtualMachine;

namespace {

// Builds server options with four tools named "0" to "3", all three strings of each equal to its
// digit. Tests select "1" or "2" from these, and "Bleep" fails because it is not among them.
IppServerOptions Tools()
{
    IppServerOptions options;
    for (char tip = '0'; tip <= '3'; ++tip)
        options.tools.push_back({std::string(1, tip), std::string(1, tip), std::string(1, tip)});
    return options;
}

// korvel-ippserver's serving in this process, on a free loopback port.
template<class MachineType>
class ServedMachineOf
{
public:
    // Port 0 lets the system pick a free port. Passing a known port lets a test start a new server
    // where a destroyed one listened. The seed goes to the machine, so a VirtualMachine built with
    // the same seed in the test gives the same touches. A failed Listen throws before any serve
    // thread exists, so the destructor has nothing to join.
    explicit ServedMachineOf(uint16_t port = 0, uint64_t seed = 3)
        : m_machine({}, seed)
        , m_server(m_machine, Tools())
    {
        std::string error;
        if (!m_server.Listen({"127.0.0.1", port}, &error))
            throw std::runtime_error(error);
        // The lambda captures this, so the object must stay where it was built while the thread
        // runs.
        m_thread = std::thread([this] { m_server.Serve(); });
    }
    ~ServedMachineOf() { Stop(); }
    // Stop ends Serve and then joins its thread. The joinable check makes a second call harmless,
    // as when a test calls Stop and the destructor calls it again. Because the destructor calls
    // Stop, the thread is gone before the server and machine are destroyed.
    void Stop()
    {
        m_server.Stop();
        if (m_thread.joinable())
            m_thread.join();
    }
    uint16_t Port() const { return m_server.Port(); }
    MachineType &Machine() { return m_machine; }

private:
    // The machine is declared before the server so it is constructed first and can be handed to
    // the server's constructor.
    MachineType m_machine;
    IppTcpServer m_server;
    std::thread m_thread;
};

using ServedMachine = ServedMachineOf<VirtualMachine>;

// A server that answers each command line with what the script returns (lines without CR LF).
class ScriptedServer
{
public:
    using Script = std::function<std::vector<std::string>(const std::string &command)>;
    // Listens on a system-chosen loopback port and starts Run on its own thread. One client is
    // served at a time.
    explicit ScriptedServer(Script script)
        : m_script(std::move(script))
    {
        std::string error;
        m_listen = ListenTcp({"127.0.0.1", 0}, &error);
        m_thread = std::thread([this] { Run(); });
    }
    // Run checks m_stop between bounded waits, so the join ends soon after. The listening socket
    // is closed only after the join, so Run never polls a closed descriptor.
    ~ScriptedServer()
    {
        m_stop = true;
        m_thread.join();
        CloseSocket(m_listen);
    }
    uint16_t Port() const { return LocalPort(m_listen); }
    // Appends CR LF and writes while holding m_mutex. This keeps lines from the script on Run's
    // thread and from the test thread from interleaving, and keeps m_client from being replaced
    // mid-write. With no client connected the line is dropped.
    void Send(const std::string &line)
    {
        std::lock_guard lock(m_mutex);
        if (m_client >= 0)
            SendAll(m_client, line + "\r\n");
    }

private:
    // While no client is connected, waits up to 50 ms for one and accepts it. Once connected,
    // reads bytes; a negative result closes the client and returns to accepting. The framer lives
    // across iterations, so a line split over two reads is joined before it reaches the script.
    // The script's answers are sent in the order it returns them.
    void Run()
    {
        LineFramer framer;
        while (!m_stop) {
            if (m_client < 0) {
                std::string ignored;
                pollfd p {m_listen, POLLIN, 0};
                if (poll(&p, 1, 50) > 0) {
                    std::lock_guard lock(m_mutex);
                    m_client = accept(m_listen, nullptr, nullptr);
                }
                continue;
            }
            std::string bytes;
            const int got = ReceiveSome(m_client, bytes, 50);
            if (got < 0) {
                std::lock_guard lock(m_mutex);
                CloseSocket(m_client);
                m_client = -1;
                continue;
            }
            framer.Feed(bytes);
            while (auto line = framer.Next())
                for (const std::string &answer : m_script(line->text))
                    Send(answer);
        }
        // Closes the last client under the mutex so a Send from another thread cannot write while
        // it closes.
        std::lock_guard lock(m_mutex);
        CloseSocket(m_client);
    }

    Script m_script;
    int m_listen = -1;
    std::mutex m_mutex;
    // Written by Run and read by Send on other threads, hence guarded by m_mutex.
    int m_client = -1;
    // Atomic because the destructor's thread sets it while Run reads it.
    std::atomic<bool> m_stop {false};
    std::thread m_thread;
};

// Answers every command as a well-behaved machine that is homed and has no data to give.
std::vector<std::string> Polite(const std::string &command)
{
    // The tag is the line's first five characters, so "00007 GoTo(X(1))" gives "00007". It is
    // answered with the acknowledgement "&" and the completion "%" and no data lines.
    const std::string tag = command.substr(0, 5);
    return {tag + " &", tag + " %"};
}

// The link's thread may call these while the test reads the vectors, so every push and every read
// takes the mutex. Tests read back() as the latest report.
struct Recorder : korvel::machine::MachineListener
{
    void MachinePosition(Vec3 position) override
    {
        std::lock_guard lock(mutex);
        positions.push_back(position);
    }
    void MachineFailed(const MachineError &error) override
    {
        std::lock_guard lock(mutex);
        errors.push_back(error);
    }
    std::mutex mutex;
    std::vector<Vec3> positions;
    std::vector<MachineError> errors;
};

// The default 5000 ms command timeout is shortened by tests that expect a stalled or refused call
// to fail quickly.
IppMachineOptions At(uint16_t port, int timeoutMs = 5000)
{
    IppMachineOptions options;
    options.address = {"127.0.0.1", port};
    options.commandTimeoutMs = timeoutMs;
    options.connectTimeoutMs = 2000;
    return options;
}

// The local VirtualMachine uses seed 3, the same as ServedMachine's default. With the same tip and
// probing distances, each touch must therefore give the same centre on both sides.
TEST(IppMachineTest, TouchesEqualThoseOfTheMachineInProcess)
{
    ServedMachine served;
    IppMachine machine(At(served.Port()));
    std::string error;
    ASSERT_TRUE(machine.Connect(&error)) << error;
    EXPECT_EQ(machine.MachineClass(), "CartCMM");
    EXPECT_EQ(machine.DmeVersion(), "1.4");
    ASSERT_TRUE(machine.SelectTip("2"));

    VirtualMachine local({}, 3);
    ASSERT_TRUE(local.SelectTip("2"));
    EXPECT_EQ(machine.Tip().name, "2");
    EXPECT_EQ(machine.Tip().radius, local.Tip().radius);

    machine.SetProbingDistances(4, 5);
    local.SetProbingDistances(4, 5);
    // The probing distances set on the client reach the served machine, read back from it
    // directly.
    EXPECT_EQ(served.Machine().ApproachDistance(), 4);
    const Vec3 targets[] = {{300, 250, -400}, {320, 260, -400}, {260, 300, -400}};
    for (const Vec3 &target : targets) {
        const auto remote = machine.Touch(target, {0, 0, -1});
        const auto expected = local.Touch(target, {0, 0, -1});
        ASSERT_TRUE(remote.touched) << remote.error.text;
        ASSERT_TRUE(expected.touched);
        // The numbers cross the link with the protocol's 16 digits: equal but for the last bit.
        EXPECT_DOUBLE_EQ(remote.centre.x, expected.centre.x);
        EXPECT_DOUBLE_EQ(remote.centre.y, expected.centre.y);
        EXPECT_DOUBLE_EQ(remote.centre.z, expected.centre.z);
        EXPECT_EQ(remote.approach.z, -1);
    }
    // After MoveTo returns, both the served machine and the client's own Position show the target.
    ASSERT_TRUE(machine.MoveTo({10, 20, 30}));
    EXPECT_EQ(served.Machine().Position().x, 10);
    EXPECT_EQ(machine.Position().z, 30);
}

// The first call connects on its own. The out-of-volume move fails with kind OutOfVolume, and its
// text carries the protocol number 1008. The touch at the origin finds no surface. The calls that
// follow still succeed, so neither error holds later commands.
TEST(IppMachineTest, AMachineErrorFailsTheCallAndIsClearedForTheNext)
{
    ServedMachine served;
    IppMachine machine(At(served.Port()));
    Recorder recorder;
    machine.SetListener(&recorder);
    EXPECT_FALSE(machine.MoveTo({100000, 0, 0}));
    {
        std::lock_guard lock(recorder.mutex);
        ASSERT_FALSE(recorder.errors.empty());
        EXPECT_EQ(recorder.errors.back().kind, MachineErrorKind::OutOfVolume);
        EXPECT_NE(recorder.errors.back().text.find("1008"), std::string::npos);
    }
    const auto miss = machine.Touch({0, 0, 0}, {0, 0, -1});
    EXPECT_FALSE(miss.touched);
    EXPECT_EQ(miss.error.kind, MachineErrorKind::NoSurface);
    EXPECT_TRUE(machine.MoveTo({5, 5, 5}));
    EXPECT_FALSE(machine.SelectTip("Bleep"));
    EXPECT_TRUE(machine.SelectTip("1"));
}

// The position report arrives on the link's thread after MoveTo returns. The loop waits at most
// 100 × 20 ms for a report with z equal to 3, then checks x of the latest one.
TEST(IppMachineTest, ThePositionReadoutFollowsMoves)
{
    ServedMachine served;
    IppMachine machine(At(served.Port()));
    Recorder recorder;
    machine.SetListener(&recorder);
    ASSERT_TRUE(machine.MoveTo({1, 2, 3}));
    // The daemon's report comes on the link's thread; wait for it a bounded while.
    for (int i = 0; i < 100; ++i) {
        {
            std::lock_guard lock(recorder.mutex);
            if (!recorder.positions.empty() && recorder.positions.back().z == 3)
                break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::lock_guard lock(recorder.mutex);
    ASSERT_FALSE(recorder.positions.empty());
    EXPECT_EQ(recorder.positions.back().x, 1);
}

TEST(IppMachineTest, AbortSendsAbortEAndClearsTheMachineForTheNextCommand)
{
    // LongMoveMachine keeps the move running long enough for Abort to arrive from another thread.
    ServedMachineOf<korvel::ipp::test::LongMoveMachine> served;
    IppMachine machine(At(served.Port()));
    ASSERT_TRUE(machine.Connect());
    std::atomic<bool> moved {true};
    std::thread driver([&] { moved = machine.MoveTo({50, 0, 0}); });
    // If the move never started, the machine's own Abort releases the driver thread. This lets the
    // join return before the assertion on moving fails.
    const bool moving = served.Machine().WaitUntilMoving();
    machine.Abort(); // as the window's Abort does, from another thread
    if (!moving)
        served.Machine().Abort();
    driver.join();
    ASSERT_TRUE(moving);
    EXPECT_FALSE(moved);
    // The machine was cleared: the next command is served (the long move now ends at once).
    EXPECT_TRUE(machine.MoveTo({60, 0, 0}));
    EXPECT_EQ(served.Machine().Position().x, 60);
}

// Resetting the pointer stops and destroys the first server while the client still believes it is
// connected. The second server reuses the saved port, so the next call can reconnect without new
// options.
TEST(IppMachineTest, AServerKilledMidRunIsALinkErrorAndTheNextCallReconnects)
{
    uint16_t port;
    auto served = std::make_unique<ServedMachine>();
    port = served->Port();
    IppMachine machine(At(port));
    ASSERT_TRUE(machine.MoveTo({1, 1, 1}));
    served.reset();
    Recorder recorder;
    machine.SetListener(&recorder);
    EXPECT_FALSE(machine.MoveTo({2, 2, 2}));
    {
        std::lock_guard lock(recorder.mutex);
        ASSERT_FALSE(recorder.errors.empty());
        EXPECT_EQ(recorder.errors.back().kind, MachineErrorKind::Link);
    }
    EXPECT_FALSE(machine.IsConnected());
    ServedMachine again(port);
    EXPECT_TRUE(machine.MoveTo({3, 3, 3}));
    EXPECT_EQ(again.Machine().Position().x, 3);
}

TEST(IppMachineTest, ASlowServerTimesOutClearly)
{
    std::atomic<bool> silent {false};
    // GoTo is acknowledged but never completed. With the 300 ms command timeout, MoveTo must
    // return well within the 5 s bound and report a Link error saying the server did not answer.
    ScriptedServer server([&](const std::string &command) -> std::vector<std::string> {
        if (command.find(" GoTo(") != std::string::npos) {
            silent = true;
            return {command.substr(0, 5) + " &"}; // and never completes
        }
        return Polite(command);
    });
    IppMachine machine(At(server.Port(), 300));
    Recorder recorder;
    machine.SetListener(&recorder);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(machine.MoveTo({1, 1, 1}));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    std::lock_guard lock(recorder.mutex);
    ASSERT_FALSE(recorder.errors.empty());
    EXPECT_EQ(recorder.errors.back().kind, MachineErrorKind::Link);
    EXPECT_NE(recorder.errors.back().text.find("did not answer"), std::string::npos)
        << recorder.errors.back().text;
}

TEST(IppMachineTest, GarbageFromTheServerEndsTheConnection)
{
    // PtMeas is acknowledged and then followed by a line starting with a control byte. The client
    // must end the connection and report a Link error containing "not understood".
    ScriptedServer server([](const std::string &command) -> std::vector<std::string> {
        if (command.find(" PtMeas(") != std::string::npos)
            return {command.substr(0, 5) + " &", "\x01garbage"};
        return Polite(command);
    });
    IppMachine machine(At(server.Port(), 2000));
    const auto touch = machine.Touch({1, 1, 1}, {0, 0, -1});
    EXPECT_FALSE(touch.touched);
    EXPECT_EQ(touch.error.kind, MachineErrorKind::Link);
    EXPECT_NE(touch.error.text.find("not understood"), std::string::npos);
}

TEST(IppMachineTest, AnEmergencyStopReachesTheListenerAtOnce)
{
    ScriptedServer server(Polite);
    IppMachine machine(At(server.Port()));
    Recorder recorder;
    machine.SetListener(&recorder);
    std::mutex alarmMutex;
    std::vector<MachineError> alarms;
    machine.SetAlarmHandler([&](const MachineError &error) {
        std::lock_guard lock(alarmMutex);
        alarms.push_back(error);
    });
    ASSERT_TRUE(machine.Connect());
    // An unsolicited error line under tag E0000 arrives while no call runs. The loop gives the
    // listener up to 100 × 10 ms to hear it.
    server.Send("E0000 ! Error(3, 0500, \"Panel\", \"Emergency stop\")");
    bool seen = false;
    for (int i = 0; i < 100 && !seen; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::lock_guard lock(recorder.mutex);
        seen = !recorder.errors.empty();
    }
    ASSERT_TRUE(seen);
    {
        std::lock_guard lock(recorder.mutex);
        EXPECT_NE(recorder.errors.back().text.find("Emergency stop"), std::string::npos);
        EXPECT_EQ(recorder.errors.back().kind, MachineErrorKind::EmergencyStop);
    }
    std::lock_guard lock(alarmMutex);
    // Exactly one alarm must be delivered for the single line sent.
    ASSERT_EQ(alarms.size(), 1u) << "the alarm handler hears it while no call runs";
    EXPECT_EQ(alarms[0].kind, MachineErrorKind::EmergencyStop);
}

// The controller replaces the machine's listener around each of its calls, while the link's
// thread reports what comes by itself: once SetListener has returned, the listener it replaced
// hears nothing more (it may be gone).
TEST(IppMachineTest, AListenerReplacedWhileTheLinkReportsIsNotCalledAfterwards)
{
    ScriptedServer server(Polite);
    IppMachine machine(At(server.Port()));
    ASSERT_TRUE(machine.Connect());
    // heard counts every call. heardAfterRetiring counts calls that arrive once the test has
    // marked the listener retired.
    struct Retiring : korvel::machine::MachineListener
    {
        std::atomic<bool> retired {false};
        std::atomic<int> heard {0}, heardAfterRetiring {0};
        void MachineFailed(const MachineError &) override
        {
            ++heard;
            if (retired) // a real listener could be destroyed by now
                ++heardAfterRetiring;
        }
    };
    std::atomic<bool> flooding {true};
    // Floods emergency-stop lines so the link's thread is reporting while listeners are swapped.
    std::thread flood([&] {
        while (flooding)
            server.Send("E0000 ! Error(3, 0500, \"Panel\", \"Emergency stop\")");
    });
    // Every listener is kept alive to the end, so a late call is counted rather than reaching
    // freed memory.
    std::vector<std::unique_ptr<Retiring>> listeners;
    int heard = 0;
    // Runs at least 2000 swaps and keeps going until 50 reports were heard. The cap past 200000
    // iterations ends the loop if the link reports nothing, after which the check on heard fails.
    for (int i = 0; i < 2000 || heard < 50; ++i) {
        listeners.push_back(std::make_unique<Retiring>());
        machine.SetListener(listeners.back().get());
        std::this_thread::yield();
        machine.SetListener(nullptr);
        // Marked retired only after SetListener(nullptr) returns, so any call counted from now on
        // is one the contract forbids.
        listeners.back()->retired = true;
        heard += listeners.back()->heard;
        if (i > 200000)
            break;
    }
    flooding = false;
    flood.join();
    EXPECT_GE(heard, 50) << "the link reported while listeners came and went";
    int late = 0;
    for (const auto &listener : listeners)
        late += listener->heardAfterRetiring;
    EXPECT_EQ(late, 0);
}

TEST(IppMachineTest, ASecondClientIsRefusedAndTheFirstGoesOn)
{
    ServedMachine served;
    IppMachine first(At(served.Port()));
    ASSERT_TRUE(first.Connect());
    // The shorter 1000 ms timeout keeps the refused attempt from delaying the test.
    IppMachine second(At(served.Port(), 1000));
    std::string error;
    EXPECT_FALSE(second.Connect(&error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(first.MoveTo({7, 7, 7}));
}

TEST(IppMachineTest, AClientThatVanishesLeavesTheServerReadyAtOnce)
{
    ServedMachine served;
    {
        std::string error;
        const int fd = ConnectTcp({"127.0.0.1", served.Port()}, 1000, &error);
        ASSERT_GE(fd, 0) << error;
        // StartSession and GoTo are sent, then the socket closes without EndSession.
        ASSERT_TRUE(SendAll(fd, "00001 StartSession()\r\n00002 GoTo(X(1))\r\n"));
        CloseSocket(fd); // gone without EndSession
    }
    IppMachine next(At(served.Port()));
    std::string error;
    bool connected = false;
    // The server notices the closed socket within its poll interval.
    for (int i = 0; i < 20 && !connected; ++i) {
        connected = next.Connect(&error);
        if (!connected)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(connected) << error;
    EXPECT_TRUE(next.MoveTo({2, 2, 2}));
}

} // namespace
