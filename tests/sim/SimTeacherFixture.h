#pragma once
// The real teach server (Teacher, TeacherAgent, FormController) hosted by the simulated
// workstation in immediate pacing, with a recording teach window, for the agent protocol's
// edge cases. The operator's journeys through the real window are in tests/e2e.
#ifdef KORVEL_SIM_WITH_SERVER
#include "SimTestSupport.h"
#include "support/TeachSettings.h"

#include "server/ServerTestFakes.h"
#include "sim/SimComponents.h"
#include "sim/SimHost.h"
#include "sim/SimTeacherCallback.h"

namespace korvel::sim::test {

using korvel::test::FakeProjectStore;
using korvel::test::FakeWindow;
using korvel::test::WindowState;
using korvel::test::WriteTeachSettings;

// Catches a wait that would never end: after `rounds` turns of the event loop it runs the
// rescue (which must end the wait) and remembers that it had to. Counts turns, not time.
class HangGuard
{
public:
    HangGuard(int rounds, std::function<void()> rescue)
        : m_rounds(rounds)
        , m_rescue(std::move(rescue))
    {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (++m_count < m_rounds)
                return;
            m_timer.stop();
            tripped = true;
            m_rescue();
        });
        m_timer.start();
    }
    void Stop() { m_timer.stop(); }
    bool tripped = false;

private:
    int m_rounds;
    int m_count = 0;
    std::function<void()> m_rescue;
    QTimer m_timer;
};

class SimTeacherFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetProgramFolder(KORVEL_BIN_DIR);
        SetResLanguage(1033);
        repository = dir.Path() + "/repo";
        std::filesystem::create_directories(repository);
        WriteTeachSettings(repository, "Test.ProjectStore");

        auto store = std::make_shared<FakeProjectStore>();
        ComponentRegistry::Instance().Register("Test.ProjectStore", [store] { return store; });
        RegisterServerComponents();
        RegisterSimComponents(host);
        window = std::make_shared<WindowState>();
        auto state = window;
        SetMainWindowFactory([state] { return std::make_unique<FakeWindow>(state); });
        monitor = std::make_shared<RecordingMonitor>();
        host.Context()->MonitorAttach(
            monitor,
            Variant::ArrayOf({Variant(int16_t(2)), Variant(int16_t(5)), Variant(int16_t(9)),
                              Variant(int16_t(11)), Variant(int16_t(17))}));
    }

    void TearDown() override
    {
        driver.Stop();
        SetMainWindowFactory(nullptr);
        UnregisterSimComponents();
        ComponentRegistry::Instance().Unregister("Test.ProjectStore");
    }

    // Starts the Teacher and runs its first tick: window, task agent, state Ready.
    void StartTeacher()
    {
        ASSERT_NO_FATAL_FAILURE(driver.Start(host.Context(), callback));
        ASSERT_TRUE(controller->AgentTeacher());
    }

    // Posts one text command and lets the controller dispatch it.
    void Send(const std::string &command) { driver.Send(command); }

    bool Queued(const std::string &command) const { return driver.Queued(command); }

    // Teaches one task line the way the teach window does ("TEACH <line>") and collects the
    // records it leaves; false when the completion never came.
    bool Teach(const std::string &taskLine)
    {
        Send("TEACH " + taskLine);
        if (!PumpUntil([&] { return Queued("INSTRUCTIONS"); }))
            return false;
        controller->Tick();
        return PumpUntil([&] { return host.Idle(); });
    }

    // The taught procedures (kind 3 records) of the window, in order.
    std::vector<Variant> Procedures() const
    {
        std::vector<Variant> found;
        for (const Variant &record : window->instructions)
            if (record.At(0).ToLong() == 3)
                found.push_back(record);
        return found;
    }

    // Monitor events from index `from` on, compactly: "5 NAME", "17 LABEL", "11 F|NAME|5",
    // "2 0", "9 NUMBER".
    std::vector<std::string> Trace(size_t from = 0) const
    {
        std::vector<std::string> trace;
        for (size_t i = from; i < monitor->events.size(); ++i) {
            const RecordingMonitor::Event &event = monitor->events[i];
            std::string text = std::to_string(event.id);
            if (event.id == 5 || event.id == 2 || event.id == 9)
                text += " " + event.data.At(event.id == 5 ? 1 : 0).ToString();
            if (event.id == 17 && event.data.ArraySize() > 4)
                text += " " + event.data.At(4).ToString();
            if (event.id == 11)
                text += " " + event.data.At(0).ToString();
            trace.push_back(text);
        }
        return trace;
    }

    korvel::test::TempRegistry registry;
    korvel::test::TempDir dir;
    korvel::test::ScriptedOperatorDialogs dialogs;
    std::string repository;
    SimHost host;
    std::shared_ptr<WindowState> window;
    std::shared_ptr<RecordingMonitor> monitor;
    std::shared_ptr<SimTeacherCallback> callback = std::make_shared<SimTeacherCallback>();
    korvel::test::TeacherDriver driver;
    std::shared_ptr<Teacher> &teacher = driver.teacher;
    std::shared_ptr<FormController> &controller = driver.controller;
};

} // namespace korvel::sim::test
#endif // KORVEL_SIM_WITH_SERVER
