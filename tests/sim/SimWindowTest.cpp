/*
 * Drives the simulated workstation's window through a recording task agent. The fixture builds an
 * interactively paced SimHost, registers the sim components and a RecordingAgent under
 * "Test.Agent", opens a SimWindow and starts the agent, then pumps until the agent holds its
 * context. Tests post commands through that context or click the window's buttons with QTest. They
 * then pump until the host or agent reaches a state and check the window's lists, texts and
 * buttons. Two tests build a SimWorkstation directly to see when it creates a window and what it
 * registers while it lives.
 */
#include "SimTestSupport.h"

#include "automation/ComponentRegistry.h"
#include "services/StringRes.h"
#include "sim/SimComponents.h"
#include "sim/SimHost.h"
#include "sim/SimTeacherCallback.h"
#include "sim/ui/SimWindow.h"
#include "sim/ui/SimWorkstation.h"
#include "support/TempDir.h"
#include "support/qt/ModalHelpers.h"

#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace korvel;
using namespace korvel::sim;
using namespace korvel::sim::test;

namespace {

class SimWindowTest : public ::testing::Test
{
protected:
    // Test.Agent must be registered before AgentStart looks it up. The factory lambda hands out
    // the same shared instance, so the fixture keeps a handle on the agent the host drives.
    void SetUp() override
    {
        SetProgramFolder(KORVEL_BIN_DIR);
        SetResLanguage(1033);
        SimHost::Options options;
        options.pacing = SimHost::Pacing::Interactive;
        options.taskAutoCompleteMs = 0;
        options.speed = 1e9;
        options.readoutIntervalMs = 5;
        host = std::make_unique<SimHost>(options);
        RegisterSimComponents(*host);
        agent = std::make_shared<RecordingAgent>();
        auto shared = agent;
        ComponentRegistry::Instance().Register("Test.Agent", [shared] { return shared; });
        window = std::make_unique<SimWindow>(*host);
        host->Context()->AgentStart("Test.Agent");
        // Every test dereferences agent->context, so SetUp waits until Initialize has stored it.
        PumpUntil([&] { return agent->context != nullptr; });
    }
    void TearDown() override
    {
        // The teardown runs in reverse order: the window, which was built on the host, goes first;
        // the two registrations are removed next; and the host goes last.
        window.reset();
        ComponentRegistry::Instance().Unregister("Test.Agent");
        UnregisterSimComponents();
        host.reset();
    }
    void Shot(const char *name) { korvel::test::SaveShot(window.get(), QString::fromLatin1(name)); }

    // The members are declared in this order so that the registry is constructed first and
    // destroyed last, after TearDown has already released the window and the host.
    korvel::test::TempRegistry registry;
    std::unique_ptr<SimHost> host;
    std::shared_ptr<RecordingAgent> agent;
    std::unique_ptr<SimWindow> window;
};

} // namespace

TEST_F(SimWindowTest, ShellShownShowsTheWindow)
{
    EXPECT_FALSE(window->isVisible());
    // The window reacts inside the post itself, so visibility is checked with no pumping.
    host->Context()->MonitorEventPost(8, Variant::ArrayOf({Variant(int16_t(4))}));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "Virtual CMM");
}

TEST_F(SimWindowTest, AgentShowTopShowsTheWindow)
{
    EXPECT_FALSE(window->isVisible());
    host->Context()->AgentShowTop();
    EXPECT_TRUE(window->isVisible());
}

TEST_F(SimWindowTest, TaskShowsWithCompleteAndCancel)
{
    // The returned id is the one that must later show up in agent->completed once the task ends.
    int32_t id
        = agent->context->CommandPost(Variant("AG MeasureTasks.Measure Circle"), true, false);
    PumpUntil([&] { return host->TaskWaiting(); });
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->TaskTitle(), "Measure CIRCLE1");
    EXPECT_TRUE(window->CompleteButton()->isEnabled());
    EXPECT_TRUE(window->CancelButton()->isEnabled());
    Shot("sim-window-task");
    QTest::mouseClick(window->CompleteButton(), Qt::LeftButton);
    // Complete is disabled at once on the click, before the task has finished. The pump then waits
    // until the host completes this very id on the agent.
    EXPECT_FALSE(window->CompleteButton()->isEnabled());
    PumpUntil([&] {
        return std::find(agent->completed.begin(), agent->completed.end(), id)
            != agent->completed.end();
    });
    // After completion the transcript holds more than three lines, and the newest is the circle's
    // feature command.
    EXPECT_GT(window->Transcript()->count(), 3);
    EXPECT_TRUE(window->Transcript()
                    ->item(window->Transcript()->count() - 1)
                    ->text()
                    .startsWith("MF CIRCLE1,5,"));
    EXPECT_EQ(window->TaskTitle(), "No task running");
    EXPECT_TRUE(window->PositionText().contains("mm"));
    // the circle's eight touches, where the probe met the bore: its first one on the -Y side,
    // about one tip radius inside the wall at 275 - 6 mm, at the section 3 mm deep
    ASSERT_EQ(window->TouchedPoints()->count(), 8);
    EXPECT_TRUE(window->TouchedPoints()->item(0)->text().contains("Y   269.98"))
        << window->TouchedPoints()->item(0)->text().toStdString();
    EXPECT_TRUE(window->TouchedPoints()->item(0)->text().contains("Z  -403.0000"))
        << window->TouchedPoints()->item(0)->text().toStdString();
    Shot("sim-window-after");
}

TEST_F(SimWindowTest, JogButtonsMoveTheProbe)
{
    QTest::mouseClick(window->JogButton(1), Qt::LeftButton); // X+
    QTest::mouseClick(window->JogButton(4), Qt::LeftButton); // Z-
    Vec3 p = host->Controller().MachinePosition();
    // One click moves exactly one kJogStep along its axis, so these exact equalities also require
    // the probe to start at zero in X and Z.
    EXPECT_DOUBLE_EQ(p.x, SimWindow::kJogStep);
    EXPECT_DOUBLE_EQ(p.z, -SimWindow::kJogStep);
    EXPECT_TRUE(window->PositionText().contains("10.000"));
    Shot("sim-window-jog");
}

TEST_F(SimWindowTest, AbortCommandCancelsTheWaitingTask)
{
    int32_t id = agent->context->CommandPost(Variant("AG MeasureTasks.Measure Plane"), true, false);
    PumpUntil([&] { return host->TaskWaiting(); });
    // An abort from the host context still completes the agent's command, with the same id. The
    // task leaves no waiting state and no accumulated instructions.
    host->Context()->CommandAbortCurrent();
    PumpUntil([&] { return !agent->completed.empty(); });
    ASSERT_EQ(agent->completed.size(), 1u);
    EXPECT_EQ(agent->completed[0], id);
    EXPECT_FALSE(host->TaskWaiting());
    EXPECT_TRUE(host->Context()->InstructionAccumulator().IsNull());
}

TEST_F(SimWindowTest, CancelLeavesNothing)
{
    agent->context->CommandPost(Variant("AG MeasureTasks.Measure Plane"), true, false);
    PumpUntil([&] { return host->TaskWaiting(); });
    QTest::mouseClick(window->CancelButton(), Qt::LeftButton);
    PumpUntil([&] { return !agent->completed.empty(); });
    // After Cancel the transcript is empty: the cancelled task sent nothing to the controller.
    EXPECT_EQ(window->Transcript()->count(), 0);
    EXPECT_TRUE(host->Context()->InstructionAccumulator().IsNull());
}

TEST_F(SimWindowTest, OperatorWaitIsConfirmedWithContinue)
{
    int32_t id = agent->context->CommandPost(
        Variant::ArrayOf({Variant("OW @Clear the measuring volume@"), Variant("ZZ")}), true, true);
    PumpUntil([&] { return host->WaitingForOperator(); });
    EXPECT_EQ(window->PromptText(), "Clear the measuring volume");
    EXPECT_TRUE(window->ContinueButton()->isEnabled());
    Shot("sim-window-wait");
    QTest::mouseClick(window->ContinueButton(), Qt::LeftButton);
    PumpUntil([&] { return !agent->completed.empty(); });
    ASSERT_EQ(agent->completed.size(), 1u);
    EXPECT_EQ(agent->completed[0], id);
    EXPECT_FALSE(window->ContinueButton()->isEnabled());
}

TEST_F(SimWindowTest, TranscriptKeepsALimitedNumberOfLines)
{
    VariantArray batch;
    // Posting kTranscriptLines + 20 lines drops the oldest 20. With a limit of 100, for example,
    // SD 0 to SD 119 are posted and SD 20 to SD 119 remain, so the first item is "SD 20".
    for (int i = 0; i < SimWindow::kTranscriptLines + 20; ++i)
        batch.emplace_back("SD " + std::to_string(i));
    agent->context->CommandPost(Variant(batch), true, false);
    PumpUntil([&] { return !agent->completed.empty(); });
    EXPECT_EQ(window->Transcript()->count(), SimWindow::kTranscriptLines);
    EXPECT_EQ(window->Transcript()->item(0)->text(), "SD 20");
}

TEST(SimWorkstationTest, PromptMonitorMessageShowsTheWindow)
{
    // This test has no fixture, so it keeps its own TempRegistry for the lifetime of the
    // workstation.
    korvel::test::TempRegistry registry;
    SimHostOptions options;
    options.pacing = SimPacing::Interactive;
    SimWorkstation workstation(options);
    ASSERT_NE(workstation.Window(), nullptr);
    EXPECT_FALSE(workstation.Window()->isVisible());
    EXPECT_EQ(workstation.PromptMonitorKey(), "Korvel\\Machine\\Monitors\\VirtualCMM");
    // Unlike the direct monitor event in ShellShownShowsTheWindow, this message shows the window
    // only after pumping.
    workstation.Context()->MonitorMessagePost(workstation.PromptMonitorKey(), 1, Variant(""));
    PumpUntil([&] { return workstation.Window()->isVisible(); });
    EXPECT_TRUE(workstation.Window()->isVisible());
    EXPECT_TRUE(ComponentRegistry::Instance().IsRegistered("MeasureTasks.Measure"));
    EXPECT_EQ(workstation.Callback()->teacherCompletes, 0);
}

TEST(SimWorkstationTest, ImmediatePacingHasNoWindow)
{
    korvel::test::TempRegistry registry;
    {
        // The default options give no window. MachineHost.Application is registered only while the
        // workstation lives, hence the inner scope and the check after it.
        SimWorkstation workstation;
        EXPECT_EQ(workstation.Window(), nullptr);
        EXPECT_TRUE(ComponentRegistry::Instance().IsRegistered("MachineHost.Application"));
    }
    EXPECT_FALSE(ComponentRegistry::Instance().IsRegistered("MachineHost.Application"));
}
