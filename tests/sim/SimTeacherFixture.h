#pragma once
// The real teach server (Teacher, TeacherAgent, FormController) hosted by the simulated
// workstation in immediate pacing, with a recording teach window that keeps what it saves and
// runs a loaded program the way the interpreter does: its procedures go to the machine as
// command batches through the controller, bracketed by the program start and end.
#ifdef KORVEL_SIM_WITH_SERVER
#include "SimTestSupport.h"

#include "server/ServerTestFakes.h"
#include "sim/SimComponents.h"
#include "sim/SimHost.h"
#include "sim/SimTeacherCallback.h"

#include <map>

namespace korvel::sim::test {

using korvel::test::FakeProjectStore;
using korvel::test::FakeWindow;
using korvel::test::WindowState;

// Programs saved by the teach window, by information file: the records it held.
struct SavedPrograms
{
    std::map<std::string, std::vector<Variant>> byFile;
    std::vector<Variant> loaded; // the program of Run mode
    bool runMode = false;
    int runs = 0;
    bool stopped = false; // the operator stopped the run (StopDebugging)
};

// The fake window with a program memory: CommandSave keeps the taught records, CommandSetRun
// loads them, CommandRun (in Run mode) executes every procedure through the controller.
class RunningWindow : public FakeWindow
{
public:
    RunningWindow(std::shared_ptr<WindowState> state, std::shared_ptr<SavedPrograms> programs)
        : FakeWindow(state)
        , m_state(std::move(state))
        , m_programs(std::move(programs))
    {
    }

    bool CommandSave(const std::string &partPif) override
    {
        const bool saved = FakeWindow::CommandSave(partPif);
        if (saved)
            m_programs->byFile[partPif] = m_state->instructions;
        return saved;
    }
    void CommandSetMeasure() override
    {
        FakeWindow::CommandSetMeasure();
        m_programs->runMode = false;
    }
    void CommandSetRun(std::string &partPif, bool repeat) override
    {
        FakeWindow::CommandSetRun(partPif, repeat);
        auto found = m_programs->byFile.find(partPif);
        m_programs->loaded
            = found == m_programs->byFile.end() ? std::vector<Variant> {} : found->second;
        m_programs->runMode = true;
    }
    void CommandRun() override
    {
        FakeWindow::CommandRun();
        FormController *controller = m_state->controller;
        if (!m_programs->runMode || !controller)
            return;
        ++m_programs->runs;
        m_programs->stopped = false;
        controller->SignalProgramStart();
        for (const Variant &record : m_programs->loaded) {
            if (m_programs->stopped)
                return; // the interpreter stops where it is; the abort ends the run
            if (record.At(0).ToLong() != 3)
                continue;
            VariantArray batch;
            for (size_t i = 2; i < record.ArraySize(); ++i)
                batch.push_back(record.At(i));
            controller->AgentSendCommand(Variant(std::move(batch)));
        }
        controller->SignalProgramEnd();
    }

    void StopDebugging() override
    {
        FakeWindow::StopDebugging();
        m_programs->stopped = true;
    }

private:
    std::shared_ptr<WindowState> m_state;
    std::shared_ptr<SavedPrograms> m_programs;
};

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
        RegEntry settings;
        settings.CreateKey("Korvel\\Settings");
        settings.SetString("QuickTeach", repository + "/QuickTeach");
        settings.SetString("PartProjectManagerProgID", "Test.ProjectStore");
        RegEntry common;
        common.CreateKey("Common");
        common.SetString("RepositoryRoot", repository);
        RegEntry user;
        user.CreateKey("Korvel\\User");
        user.SetString("Units", "Metric");

        auto store = std::make_shared<FakeProjectStore>();
        ComponentRegistry::Instance().Register("Test.ProjectStore", [store] { return store; });
        RegisterServerComponents();
        RegisterSimComponents(host);
        window = std::make_shared<WindowState>();
        programs = std::make_shared<SavedPrograms>();
        auto state = window;
        auto saved = programs;
        SetMainWindowFactory(
            [state, saved] { return std::make_unique<RunningWindow>(state, saved); });
        monitor = std::make_shared<RecordingMonitor>();
        host.Context()->MonitorAttach(
            monitor,
            Variant::ArrayOf({Variant(int16_t(2)), Variant(int16_t(5)), Variant(int16_t(9)),
                              Variant(int16_t(11)), Variant(int16_t(17))}));
    }

    void TearDown() override
    {
        if (teacher)
            teacher->Terminate();
        teacher.reset();
        controller.reset();
        Pump({}, 50);
        SetMainWindowFactory(nullptr);
        UnregisterSimComponents();
        ComponentRegistry::Instance().Unregister("Test.ProjectStore");
    }

    // Starts the Teacher and runs its first tick: window, task agent, state Ready.
    void StartTeacher()
    {
        teacher = std::make_shared<Teacher>();
        ASSERT_TRUE(teacher->Initialize(host.Context(), callback));
        controller = teacher->Controller();
        controller->StopTimer();
        controller->Tick();
        ASSERT_EQ(controller->GetState(), FormController::State::Ready);
        ASSERT_TRUE(controller->AgentTeacher());
    }

    // Posts one text command and lets the controller dispatch it.
    void Send(const std::string &command)
    {
        controller->CommandPost(command);
        controller->Tick();
    }

    bool Queued(const std::string &command) const
    {
        auto queue = controller->Commands().Pending();
        return std::find(queue.begin(), queue.end(), command) != queue.end();
    }

    // Teaches one task line the way the teach window does ("TEACH <line>") and collects the
    // records it leaves; false when the completion never came.
    bool Teach(const std::string &taskLine)
    {
        Send("TEACH " + taskLine);
        if (!Pump([&] { return Queued("INSTRUCTIONS"); }))
            return false;
        controller->Tick();
        return Pump([&] { return host.Idle(); });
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
    std::shared_ptr<SavedPrograms> programs;
    std::shared_ptr<RecordingMonitor> monitor;
    std::shared_ptr<SimTeacherCallback> callback = std::make_shared<SimTeacherCallback>();
    std::shared_ptr<Teacher> teacher;
    std::shared_ptr<FormController> controller;
};

} // namespace korvel::sim::test
#endif // KORVEL_SIM_WITH_SERVER
