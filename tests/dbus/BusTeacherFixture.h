#pragma once
// The real teach server (Teacher, TeacherAgent, FormController) in the test's process with the
// simulated workstation in its own process (korvel-simhost), the two joined by the session bus
// only. The teach window is the recording window of the simulated workstation's tests, which
// keeps what it saves and runs a loaded program through the controller.

#include "BusRunningWindow.h"
#include "BusTestSupport.h"
#include "sim/SimTeacherFixture.h"
#include "support/TeachSettings.h"

#include "dbus/BusPeer.h"
#include "dbus/TeacherBus.h"
#include "server/ProgramInformation.h"

namespace korvel::dbus::test {

using korvel::sim::test::RecordingMonitor;
using korvel::test::FakeProjectStore;
using korvel::test::WindowState;
using korvel::test::WriteTeachSettings;

class BusTeacherFixture : public ::testing::Test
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

        ASSERT_TRUE(host.StartWaiting());
        std::string error;
        bus = TeacherBus::Connect(QLatin1String(kSimHostBusName), error);
        ASSERT_TRUE(bus) << error;
        bus->RegisterHostComponents();

        window = std::make_shared<WindowState>();
        programs = std::make_shared<SavedPrograms>();
        auto state = window;
        auto saved = programs;
        SetMainWindowFactory(
            [state, saved] { return std::make_unique<RunningWindow>(state, saved); });
        teacher = std::make_shared<Teacher>();
        ASSERT_TRUE(bus->ExportTeacher(teacher, nullptr, error)) << error;
        monitor = std::make_shared<RecordingMonitor>();
        bus->Context()->MonitorAttach(
            monitor,
            Variant::ArrayOf({Variant(int16_t(2)), Variant(int16_t(5)), Variant(int16_t(9)),
                              Variant(int16_t(11)), Variant(int16_t(17))}));
    }

    void TearDown() override
    {
        driver.Stop();
        SetMainWindowFactory(nullptr);
        if (bus)
            bus->UnregisterHostComponents();
        bus.reset();
        ComponentRegistry::Instance().Unregister("Test.ProjectStore");
        host.Stop();
    }

    // Initialises the Teacher with the host's objects and runs its first tick: the window, the
    // task agent started by the host over the bus, state Ready.
    void StartTeacher()
    {
        ASSERT_NO_FATAL_FAILURE(driver.Start(bus->Context(), bus->Callback(), {}, teacher));
        ASSERT_TRUE(controller->AgentTeacher());
    }

    void Send(const std::string &command) { driver.Send(command); }

    bool Queued(const std::string &command) const { return driver.Queued(command); }

    // Teaches a task line as the teach window does and collects the procedure it leaves. The
    // host's completion may come while the teach line is still being posted (the wait for the
    // post's answer lets it in); the tick then collects the records at once.
    bool Teach(const std::string &taskLine)
    {
        const size_t before = Procedures().size();
        Send("TEACH " + taskLine);
        if (!PumpUntil([&] { return Procedures().size() > before || Queued("INSTRUCTIONS"); }))
            return false;
        if (Queued("INSTRUCTIONS"))
            controller->Tick();
        return Procedures().size() == before + 1;
    }

    // What went wrong, for a failure message: the errors shown and the operator's questions.
    std::string Diagnosis() const
    {
        std::string text;
        for (const auto &event : monitor->Of(9))
            text += "\nerror " + event.data.At(0).ToString() + " (" + event.data.At(1).ToString()
                + "): " + event.data.At(2).ToString();
        for (const auto &question : dialogs.Questions())
            text += "\nquestion: " + question.text;
        text += "\nwindow:";
        for (const std::string &call : window->calls)
            text += " [" + call + "]";
        if (auto agent = controller->AgentTeacher())
            text += "\nagent awaiting " + std::to_string(agent->AwaitingCompletion()) + " sync "
                + std::to_string(agent->SynchronousSend()) + " busy "
                + std::to_string(controller->Commands().BusyCount());
        text += "\nqueue:";
        for (const std::string &command : controller->Commands().Pending())
            text += " [" + command + "]";
        return text;
    }

    std::vector<Variant> Procedures() const
    {
        std::vector<Variant> found;
        for (const Variant &record : window->instructions)
            if (record.At(0).ToLong() == 3)
                found.push_back(record);
        return found;
    }

    // The run events (id 2) from index `from` on, as "2 KIND".
    std::vector<std::string> RunKinds(size_t from) const
    {
        std::vector<std::string> kinds;
        for (size_t i = from; i < monitor->events.size(); ++i)
            if (monitor->events[i].id == 2)
                kinds.push_back("2 " + monitor->events[i].data.At(0).ToString());
        return kinds;
    }

    // The report lines (id 11) from index `from` on, up to `to` (exclusive, npos = all).
    std::vector<std::string> ReportLines(size_t from, size_t to = std::string::npos) const
    {
        std::vector<std::string> lines;
        for (size_t i = from; i < monitor->events.size() && i < to; ++i)
            if (monitor->events[i].id == 11)
                lines.push_back(monitor->events[i].data.At(0).ToString());
        return lines;
    }

    // The index of the first run event of that kind at or after `from`; npos when none.
    size_t RunEvent(int kind, size_t from) const
    {
        for (size_t i = from; i < monitor->events.size(); ++i)
            if (monitor->events[i].id == 2 && monitor->events[i].data.At(0).ToLong() == kind)
                return i;
        return std::string::npos;
    }

    korvel::test::TempRegistry registry;
    korvel::test::TempDir dir;
    korvel::test::ScriptedOperatorDialogs dialogs;
    std::string repository;
    SimHostProgram host;
    std::shared_ptr<TeacherBus> bus;
    std::shared_ptr<WindowState> window;
    std::shared_ptr<SavedPrograms> programs;
    std::shared_ptr<RecordingMonitor> monitor;
    korvel::test::TeacherDriver driver;
    std::shared_ptr<Teacher> &teacher = driver.teacher;
    std::shared_ptr<FormController> &controller = driver.controller;
};

} // namespace korvel::dbus::test
