// The simulated workstation hosting the real teach server: its controller, its task agent and
// the protocol between them, with a recording teach window.
#ifdef KORVEL_SIM_WITH_SERVER
#include "SimTestSupport.h"

#include "server/ServerTestFakes.h"
#include "sim/SimComponents.h"
#include "sim/SimHost.h"
#include "sim/SimTeacherCallback.h"

namespace korvel::sim::test {
namespace {

using korvel::test::FakeProjectStore;
using korvel::test::FakeWindow;
using korvel::test::WindowState;

class SimTeacherEndToEndTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetProgramFolder(KORVEL_BIN_DIR);
        SetResLanguage(1033);
        std::string repository = dir.Path() + "/repo";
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
        auto state = window;
        SetMainWindowFactory([state] { return std::make_unique<FakeWindow>(state); });
        monitor = std::make_shared<RecordingMonitor>();
        host.Context()->MonitorAttach(
            monitor, Variant::ArrayOf({Variant(int16_t(5)), Variant(int16_t(11))}));
        dialogs.AllowUnexpected(true);
    }

    void TearDown() override
    {
        if (teacher)
            teacher->Terminate();
        teacher.reset();
        Pump({}, 50);
        SetMainWindowFactory(nullptr);
        UnregisterSimComponents();
        ComponentRegistry::Instance().Unregister("Test.ProjectStore");
    }

    bool Queued(const std::string &command)
    {
        auto queue = controller->Queue();
        return std::find(queue.begin(), queue.end(), command) != queue.end();
    }

    korvel::test::TempRegistry registry;
    korvel::test::TempDir dir;
    korvel::test::ScriptedOperatorDialogs dialogs;
    SimHost host;
    std::shared_ptr<WindowState> window;
    std::shared_ptr<RecordingMonitor> monitor;
    std::shared_ptr<SimTeacherCallback> callback = std::make_shared<SimTeacherCallback>();
    std::shared_ptr<Teacher> teacher;
    std::shared_ptr<FormController> controller;
};

TEST_F(SimTeacherEndToEndTest, TaughtCircleComesBackAsItsProcedure)
{
    teacher = std::make_shared<Teacher>();
    ASSERT_TRUE(teacher->Initialize(host.Context(), callback));
    controller = teacher->Controller();
    controller->StopTimer();
    controller->Tick(); // the window, and the task agent started through the host
    ASSERT_EQ(controller->GetState(), FormController::State::Ready);
    EXPECT_EQ(host.AgentCount(), 1);

    controller->CommandPost("TQB IN");
    controller->Tick(); // a synchronous send: executed before the tick returns
    EXPECT_TRUE(host.Controller().Inches());
    controller->CommandPost("TQB ME");
    controller->Tick();

    controller->CommandPost("TEACH MeasureTasks.Measure Circle");
    controller->Tick();
    ASSERT_TRUE(Pump([&] { return Queued("INSTRUCTIONS"); }));
    EXPECT_EQ(controller->BusyCount(), 0); // PostDisable and PostEnable balanced
    controller->Tick();
    ASSERT_EQ(window->instructions.size(), 1u);
    const Variant &record = window->instructions[0];
    EXPECT_EQ(record.At(0).ToLong(), 3);
    EXPECT_EQ(record.At(1).ToString(), "CIRCLE1");
    ASSERT_EQ(monitor->Of(5).size(), 1u);
    EXPECT_EQ(monitor->ReportLines().front(), "F|CIRCLE1|5");

    teacher->Terminate();
    teacher.reset();
    Pump({}, 50);
    EXPECT_EQ(callback->teacherCompletes, 1);
    EXPECT_EQ(host.AgentCount(), 0); // the agent told the host it was done
}

} // namespace
} // namespace korvel::sim::test
#endif // KORVEL_SIM_WITH_SERVER
