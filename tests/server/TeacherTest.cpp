// The host-facing class, the process start-up and the component registration.
#include "ServerTestFakes.h"

#include "server/ServerStartup.h"
#include "services/OperatorDialogs.h"
#include "services/ScreenRes.h"

namespace korvel::test {
namespace {

using ::testing::ElementsAre;

class TeacherTest : public ServerFixture
{
};

// Answering No to the exit question leaves the host's TeacherExitRequest uncalled. The question is
// checked for its resource text, its title and Yes/No buttons.
TEST_F(TeacherTest, ExitRequestAnsweredNoCallsNothing)
{
    ASSERT_TRUE(CreateTeacher());
    EXPECT_CALL(*callback, TeacherExitRequest()).Times(0);
    dialogs.AnswerMessageBox(kResultNo);
    teacher->SignalExitRequest();
    ASSERT_EQ(dialogs.Questions().size(), 1u);
    EXPECT_EQ(dialogs.Questions()[0].text, GetResString(44225));
    EXPECT_EQ(dialogs.Questions()[0].title, GetResString(42178));
    EXPECT_EQ(dialogs.Questions()[0].style, kYesNo);
}

// Here the same request comes as the EXITREQUEST command. Answering Yes reaches the host exactly
// once.
TEST_F(TeacherTest, ExitRequestAnsweredYesTellsTheHost)
{
    StartTeacher();
    EXPECT_CALL(*callback, TeacherExitRequest()).Times(1);
    dialogs.AnswerMessageBox(kResultYes);
    Run({"EXITREQUEST"});
}

// SignalEditStart posts a bare event. SignalShellShow posts event 8 with a one-element array
// holding int16 4. SignalEditStop goes to the callback, and the teacher stays active and ready to
// close.
TEST_F(TeacherTest, SignalsReachTheHost)
{
    ASSERT_TRUE(CreateTeacher());
    teacher->SignalEditStart("Bracket");
    EXPECT_EQ(host->bareEventPosts, 1);
    teacher->SignalShellShow();
    ASSERT_EQ(host->events.size(), 1u);
    EXPECT_EQ(host->events[0].first, 8);
    EXPECT_EQ(host->events[0].second.ArraySize(), 1u);
    EXPECT_EQ(host->events[0].second.At(0), Variant(int16_t(4)));
    EXPECT_CALL(*callback, EditStop()).Times(1);
    teacher->SignalEditStop();
    EXPECT_TRUE(teacher->TeacherActive());
    EXPECT_TRUE(teacher->ReadyToClose());
    EXPECT_EQ(teacher->Context(), host);
    EXPECT_EQ(teacher->CommonData(), commonData);
}

TEST_F(TeacherTest, ShowAndMessagesGoThroughTheController)
{
    StartTeacher();
    teacher->TeacherShow(); // "SHOWTEACHER" acts at once
    EXPECT_TRUE(window->Called("ShowTeacher"));
    EXPECT_TRUE(controller->Commands().Pending().empty());
    teacher->MonitorMessagePost(3, Variant("x"));
    EXPECT_TRUE(window->Called("MonitorMessagePost 3"));
}

// A second Terminate must do nothing: the window is unloaded and the agent context gets a single
// completion. After this the controller has no agent teacher and Context is null, so later Measure
// and EditPart calls must return without touching anything.
TEST_F(TeacherTest, TerminateByTheHostUnloadsEverythingOnce)
{
    StartTeacher();
    EXPECT_CALL(*callback, TeacherComplete()).Times(1);
    teacher->Terminate();
    teacher->Terminate();
    EXPECT_TRUE(window->Called("Unload"));
    EXPECT_EQ(host->agentContext->completes.size(), 1u);
    EXPECT_EQ(controller->AgentTeacher(), nullptr);
    EXPECT_EQ(teacher->Context(), nullptr);
    // Requests after the end are ignored.
    teacher->Measure();
    teacher->EditPart("x");
}

// Removing the Korvel\Settings key makes creation fail. The host still gets TeacherComplete once,
// and no controller is built. AllowUnexpected lets the error dialogs pass.
TEST_F(TeacherTest, InitializeFailsWithoutSettings)
{
    {
        RegEntry root;
        root.OpenKey("Korvel");
        root.DeleteKey("Settings");
    }
    dialogs.AllowUnexpected(true);
    EXPECT_CALL(*callback, TeacherComplete()).Times(1);
    EXPECT_FALSE(CreateTeacher());
    EXPECT_EQ(teacher->Controller(), nullptr);
}

// The same failure comes when the common-data component is not registered.
TEST_F(TeacherTest, InitializeFailsWithoutCommonData)
{
    ComponentRegistry::Instance().Unregister(Teacher::kCommonDataProgId);
    dialogs.AllowUnexpected(true);
    EXPECT_CALL(*callback, TeacherComplete()).Times(1);
    EXPECT_FALSE(CreateTeacher());
    EXPECT_EQ(teacher->Controller(), nullptr);
}

// The ProgId lookup ignores letter case: "korvelteacher.teacher" still builds a Teacher. The agent
// is both a TeacherAgent and a TaskAgent.
TEST_F(TeacherTest, ComponentsAreCreatedByProgId)
{
    auto agent = ComponentRegistry::Instance().Create("KorvelTeacher.TeacherAgent");
    EXPECT_NE(std::dynamic_pointer_cast<TeacherAgent>(agent), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<TaskAgent>(agent), nullptr);
    auto created = ComponentRegistry::Instance().Create("korvelteacher.teacher");
    EXPECT_NE(std::dynamic_pointer_cast<Teacher>(created), nullptr);
}

class ServerStartupTest : public ::testing::Test
{
protected:
    // Clears the shared ScreenRes that StartServerProcess sets, so no later test sees this test's
    // screen metrics.
    void TearDown() override { ScreenRes::SetShared(nullptr); }
    TempRegistry registry;
};

// Both an absent and an empty DefaultLanguage give 1033.
TEST_F(ServerStartupTest, LanguageDefaultsTo1033)
{
    ServerStartupEnvironment environment;
    environment.screenWidthTwips = 1920 * 15;
    EXPECT_EQ(StartServerProcess(environment), 1033);
    {
        RegEntry settings;
        settings.CreateKey("Korvel\\Settings");
        settings.SetString("DefaultLanguage", "");
    }
    EXPECT_EQ(StartServerProcess(environment), 1033);
}

TEST_F(ServerStartupTest, ConfiguredLanguageScreenMetricsAndSizing)
{
    {
        RegEntry settings;
        settings.CreateKey("Korvel\\Settings");
        settings.SetString("DefaultLanguage", "1031");
    }
    bool sized = false;
    ServerStartupEnvironment environment;
    // 2560 × 15 = 38400 twips, above the 16-bit maximum of 32767, so StartServerProcess must take
    // the width without truncating it.
    environment.screenWidthTwips = 2560 * 15; // wider than a 16-bit integer holds
    environment.twipsPerPixel = 15;
    environment.enableDialogSizing = [&sized] {
        sized = true;
    };
    EXPECT_EQ(StartServerProcess(environment), 1031);
    EXPECT_TRUE(sized);
    ASSERT_NE(ScreenRes::Shared(), nullptr);
    EXPECT_FLOAT_EQ(ScreenRes::Shared()->XAspect(), 1.0f);
    EXPECT_FLOAT_EQ(ScreenRes::Shared()->YAspect(), 1.3f);
    EXPECT_EQ(ScreenRes::Shared()->TwipsPerPixel(), 15);
    // Resets the resource language so later tests read their strings in 1033.
    SetResLanguage(1033);
}

} // namespace
} // namespace korvel::test
