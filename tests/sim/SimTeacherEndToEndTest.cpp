// The simulated workstation hosting the real teach server: its controller, its task agent and
// the protocol between them, with a recording teach window.
#ifdef KORVEL_SIM_WITH_SERVER
#include "SimTeacherFixture.h"

namespace korvel::sim::test {
namespace {

using SimTeacherEndToEndTest = SimTeacherFixture;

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
    EXPECT_EQ(controller->Commands().BusyCount(), 0); // PostDisable and PostEnable balanced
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
