// The controller's queue, immediate commands, busy rules, states and dispatcher.
#include "ServerTestFakes.h"

#include "services/CommonTexts.h"
#include "services/OperatorDialogs.h"

namespace korvel::test {
namespace {

using ::testing::ElementsAre;

// The shared server fixture serves these tests unchanged.
class FormControllerQueueTest : public ServerFixture
{
};

// Until the first tick the controller stays Created and posted commands only queue. That tick
// initialises the window, starts the agent with an empty program file, switches the timer to
// kTickMs, and drains the waiting PRINTREPORT in the same tick.
TEST_F(FormControllerQueueTest, CommandPostedBeforeTheFirstTickWaitsForStartController)
{
    ASSERT_TRUE(CreateTeacher());
    EXPECT_EQ(controller->Timer().interval(), FormController::kFirstTickMs);
    controller->CommandPost("PRINTREPORT");
    Settle(5);
    EXPECT_EQ(window->windowsCreated, 0);
    EXPECT_EQ(controller->GetState(), FormController::State::Created);
    EXPECT_THAT(controller->Commands().Pending(), ElementsAre("PRINTREPORT"));

    controller->Tick();
    EXPECT_EQ(controller->Timer().interval(), FormController::kTickMs);
    EXPECT_EQ(controller->GetState(), FormController::State::Ready);
    EXPECT_THAT(window->calls, ElementsAre("Initialize", "CommandPrintReport"));
    EXPECT_THAT(host->calls, ElementsAre("AgentStart KorvelTeacher.TeacherAgent"));
    EXPECT_THAT(host->programFiles, ElementsAre(""));
    EXPECT_TRUE(controller->Commands().Pending().empty());
}

// Initializing the teacher alone starts the controller's timer, with the 2000 ms first interval.
TEST_F(FormControllerQueueTest, TimerStartsWithTheFirstTickAfter2000Ms)
{
    teacher = std::make_shared<Teacher>();
    ASSERT_TRUE(teacher->Initialize(host, callback));
    controller = teacher->Controller();
    EXPECT_TRUE(controller->Timer().isActive());
    EXPECT_EQ(controller->Timer().interval(), 2000);
}

// TERMINATE runs only after the commands posted before it, and drops every command behind it. It
// unloads the window, stops the timer, reports the agent complete with false, and detaches the
// controller from the teacher. The test's own pointer keeps the controller alive, and it then
// ignores posts and ticks.
TEST_F(FormControllerQueueTest, TerminateRunsAfterTheCommandsBeforeItAndDropsTheRest)
{
    StartTeacher();
    EXPECT_CALL(*callback, TeacherComplete()).Times(1);
    Run({"PRINTREPORT", "TERMINATE", "CMDCLEARREPORT"});
    EXPECT_TRUE(window->Called("CommandPrintReport"));
    EXPECT_FALSE(window->Called("CommandClearReport"));
    EXPECT_TRUE(window->Called("Unload"));
    EXPECT_EQ(controller->GetState(), FormController::State::Closed);
    EXPECT_TRUE(controller->Commands().Pending().empty());
    EXPECT_FALSE(controller->Timer().isActive());
    // The host learns that the server's agent is complete.
    ASSERT_EQ(host->agentContext->completes.size(), 1u);
    EXPECT_FALSE(host->agentContext->completes[0]);
    EXPECT_EQ(teacher->Controller(), nullptr);
    // Later ticks and posts do nothing.
    controller->CommandPost("CMDCLEARREPORT");
    controller->Tick();
    EXPECT_FALSE(window->Called("CommandClearReport"));
}

// ABORTPROGRAM asks its yes/no question as soon as it is posted. A No answer queues nothing and
// sends nothing beyond the agent start.
TEST_F(FormControllerQueueTest, AbortProgramAnsweredNoIsNeitherActedOnNorQueued)
{
    StartTeacher();
    dialogs.AnswerMessageBox(kResultNo);
    controller->CommandPost("ABORTPROGRAM");
    EXPECT_TRUE(controller->Commands().Pending().empty());
    EXPECT_TRUE(host->calls.size() == 1); // only the agent start
    ASSERT_EQ(dialogs.Questions().size(), 1u);
    EXPECT_EQ(dialogs.Questions()[0].text, GetResString(44009));
    EXPECT_EQ(dialogs.Questions()[0].title, GetResString(42178));
    EXPECT_EQ(dialogs.Questions()[0].style, kYesNo);
}

// A Yes answer aborts the current command at once and stops debugging, but the agent restart waits
// in the queue as ABORTPROGRAM. At the next tick the old agent is aborted and a new one is started
// with the session's current information file. The window is reset and the state returns to Ready.
TEST_F(FormControllerQueueTest, AbortProgramAnsweredYesAbortsAtOnceAndRestartsTheAgentLater)
{
    StartTeacher();
    window->currentPif.clear();
    dialogs.AnswerMessageBox(kResultYes);
    controller->CommandPost("ABORTPROGRAM");
    EXPECT_THAT(host->calls,
                ElementsAre("AgentStart KorvelTeacher.TeacherAgent", "CommandAbortCurrent"));
    EXPECT_TRUE(window->Called("StopDebugging"));
    EXPECT_THAT(controller->Commands().Pending(), ElementsAre("ABORTPROGRAM"));

    // The restart clears the queue, so this PRINTREPORT never reaches the window.
    controller->CommandPost("PRINTREPORT"); // queued behind: cleared by the restart
    const auto firstAgent = host->agent;
    controller->Tick();
    EXPECT_THAT(host->calls,
                ElementsAre("AgentStart KorvelTeacher.TeacherAgent", "CommandAbortCurrent",
                            "AgentAbort", "AgentStart KorvelTeacher.TeacherAgent"));
    EXPECT_NE(host->agent, firstAgent);
    EXPECT_EQ(controller->AgentTeacher(), host->agent);
    EXPECT_TRUE(window->Called("CommandReset"));
    EXPECT_FALSE(window->Called("CommandPrintReport"));
    EXPECT_EQ(host->programFiles.back(), controller->Session().CurrentInformationFile());
    EXPECT_EQ(controller->GetState(), FormController::State::Ready);
}

// While the task has posting disabled, a refused word such as SAVE shows notice 44011 in an OK box
// and is not queued. SHOWTOP acts at once, and PRINTREPORT, which is not on the refused list,
// still runs.
TEST_F(FormControllerQueueTest, BusyRefusesSaveButCarriesOutPrintReportAndShowTop)
{
    StartTeacher();
    host->agent->PostDisable();
    EXPECT_TRUE(controller->AgentBusy());
    EXPECT_TRUE(window->Called("PostDisable"));

    dialogs.AnswerMessageBox(kResultOk);
    controller->CommandPost("SAVE");
    EXPECT_TRUE(controller->Commands().Pending().empty());
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_EQ(BoxTexts()[0], GetResString(44011));
    EXPECT_EQ(dialogs.Questions()[0].title, GetResString(kTextNoticeTitle));
    EXPECT_EQ(dialogs.Questions()[0].style, kOkOnly);

    controller->CommandPost("SHOWTOP");
    EXPECT_EQ(host->calls.back(), "AgentShowTop");
    Run({"PRINTREPORT"});
    EXPECT_TRUE(window->Called("CommandPrintReport"));

    host->agent->PostEnable();
    EXPECT_FALSE(controller->AgentBusy());
    EXPECT_TRUE(window->Called("PostEnable"));
}

// The busy rule is checked again at dispatch. A TEACH queued while idle is refused once the task
// has started before the tick: it gets the same notice, sends nothing, and leaves the queue.
TEST_F(FormControllerQueueTest, CommandQueuedBeforeTheTaskStartedIsRefusedAtDispatch)
{
    StartTeacher();
    controller->CommandPost("TEACH MachineTasks.Agent PARK");
    host->agent->PostDisable();
    dialogs.AnswerMessageBox(kResultOk);
    controller->Tick();
    EXPECT_THAT(BoxTexts(), ElementsAre(GetResString(44011)));
    EXPECT_TRUE(host->Lines().empty());
    EXPECT_TRUE(controller->Commands().Pending().empty());
}

// A line posted with CommandPostOwn is not refused while busy. Instead, the ticks leave it, and
// everything behind it, waiting in the queue. Once posting is enabled, both run in posting order,
// and the host receives "ME" for "TQB ME".
TEST_F(FormControllerQueueTest, TheServersOwnStepWaitsForTheTaskInsteadOfBeingRefused)
{
    StartTeacher();
    host->agent->PostDisable();
    // A check's controller line (the tip check's units, say), and a tap queued behind it.
    controller->CommandPostOwn("TQB ME");
    controller->Commands().Push("PRINTREPORT");
    controller->Tick();
    controller->Tick();
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_TRUE(host->Lines().empty());
    EXPECT_EQ(controller->Commands().Pending().size(), 2u); // in order, behind the task

    host->agent->PostEnable();
    controller->Tick();
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_THAT(host->Lines(), ElementsAre("ME"));
    EXPECT_TRUE(window->Called("CommandPrintReport"));
    EXPECT_TRUE(controller->Commands().Pending().empty());
}

// Everything after "EDIT " is taken as one path, inner blanks included. The host is told that path
// after the empty file of the start.
TEST_F(FormControllerQueueTest, EditPathWithBlanksIsOneArgument)
{
    StartTeacher();
    const std::string path = dir.Path() + "/my parts/big part/partinfo.ini";
    Run({"EDIT " + path});
    EXPECT_TRUE(window->Called("CommandSetProgram " + path));
    EXPECT_THAT(host->programFiles, ElementsAre("", path));
}

// When idle and not draining, a posted SHOWTOP is trimmed and queued instead of acted on. The
// lower-case "showtop" is a distinct entry, and the tick empties the queue of both.
TEST_F(FormControllerQueueTest, WordsCompareExactly)
{
    StartTeacher();
    controller->CommandPost("  SHOWTOP");
    EXPECT_THAT(controller->Commands().Pending(), ElementsAre("SHOWTOP"));
    controller->CommandPost("showtop");
    EXPECT_THAT(controller->Commands().Pending(), ElementsAre("SHOWTOP", "showtop"));
    controller->Tick();
    // Neither reaches the host: the queued "SHOWTOP" is not a dispatcher word.
    EXPECT_THAT(host->calls, ElementsAre("AgentStart KorvelTeacher.TeacherAgent"));
    EXPECT_TRUE(controller->Commands().Pending().empty());
}

// Terminating the agent only drops the controller's reference to it: the state stays Ready until
// the next tick ends the work.
TEST_F(FormControllerQueueTest, AgentGoneWithAnEmptyQueueEndsTheWorkAtTheNextTick)
{
    StartTeacher();
    host->agent->Terminate();
    EXPECT_EQ(controller->AgentTeacher(), nullptr);
    EXPECT_EQ(controller->GetState(), FormController::State::Ready);
    EXPECT_CALL(*callback, TeacherComplete()).Times(1);
    controller->Tick(); // appends "NOP", finds the agent gone
    EXPECT_EQ(teacher->Controller(), nullptr);
    EXPECT_TRUE(window->Called("Unload"));
}

// When the window cannot initialise, the first tick shows 44003 in an informational OK box, never
// starts the agent, and ends the work.
TEST_F(FormControllerQueueTest, WindowThatCannotInitialiseEndsTheWork)
{
    window->initializeResult = false;
    ASSERT_TRUE(CreateTeacher());
    dialogs.AnswerMessageBox(kResultOk);
    EXPECT_CALL(*callback, TeacherComplete()).Times(1);
    controller->Tick();
    ASSERT_EQ(dialogs.Questions().size(), 1u);
    EXPECT_EQ(dialogs.Questions()[0].text, GetResString(44003));
    EXPECT_EQ(dialogs.Questions()[0].style, kOkOnly | kInformation);
    EXPECT_EQ(host->agentStarts, 0);
    EXPECT_EQ(teacher->Controller(), nullptr);
}

// With Completion::Never, "TQB SD 10" waits until CommandComplete is called. The zero-delay timer
// runs inside the drain's event pumping. There, the nested tick is ignored because a drain is
// already running, SHOWTOP acts at once, and PRINTREPORT is queued behind CMDCLEARREPORT before
// the host completes the waiting command.
TEST_F(FormControllerQueueTest, ImmediateCommandsActWhileAQueuedCommandWaits)
{
    StartTeacher();
    host->agentContext->completion = Completion::Never;
    // While "TQB" waits for the host: a tick (ignored, draining), an immediate command and a
    // posted one; then the host completes.
    host->agentContext->onPost = [this](const std::string &line) {
        if (line != "SD 10")
            return;
        QTimer::singleShot(0, [this] {
            controller->Tick();
            controller->CommandPost("SHOWTOP");
            controller->CommandPost("PRINTREPORT");
            EXPECT_TRUE(controller->Commands().Draining());
            EXPECT_FALSE(window->Called("CommandPrintReport"));
            host->agent->CommandComplete(host->agentContext->lastId);
        });
    };
    Run({"TQB SD 10", "CMDCLEARREPORT"});
    EXPECT_EQ(host->calls.back(), "AgentShowTop");
    // Strictly in posting order after the waiting command.
    EXPECT_THAT(window->CallsStartingWith("CommandClearReport"), ElementsAre("CommandClearReport"));
    // Comparing the iterators checks the window's call order: the clear posted first must run
    // before the print posted during the wait.
    auto clear = std::find(window->calls.begin(), window->calls.end(), "CommandClearReport");
    auto print = std::find(window->calls.begin(), window->calls.end(), "CommandPrintReport");
    ASSERT_NE(print, window->calls.end());
    EXPECT_LT(clear, print);
    EXPECT_FALSE(controller->Commands().Draining());
}

// With every post failing, the error box is built from 44226, the line as sent to the host ("AG
// ..." for TEACH), and the failure text. The next queued command still runs, and no completion is
// left awaited.
TEST_F(FormControllerQueueTest, ErrorInACommandIsReportedAndTheNextCommandRuns)
{
    StartTeacher();
    host->agentContext->failPosts = true;
    dialogs.AllowUnexpected(true);
    Run({"TEACH MachineTasks.Agent PARK", "PRINTREPORT"});
    EXPECT_THAT(
        BoxTexts(),
        ElementsAre(GetResStringFormat(44226, "AG MachineTasks.Agent PARK", "the host is gone")));
    EXPECT_TRUE(window->Called("CommandPrintReport"));
    EXPECT_FALSE(host->agent->AwaitingCompletion());
}

// Each row pairs a dispatcher word with the exact window calls it must produce. An empty list
// means the word does nothing visible.
struct WindowWordRow
{
    const char *word;
    std::vector<std::string> calls;
};

TEST_F(FormControllerQueueTest, WindowAndPartDisplayWords)
{
    // PARTVIEW1 and PARTVIEW8 select a view and a part tab, while PARTVIEW9 produces nothing.
    // RUNCOMPLETE sets run mode with an empty file name, and OFFLINEINSTRUCT passes the rest of
    // its text on whole.
    const std::vector<WindowWordRow> rows = {
        {"PRINTREPORT", {"CommandPrintReport"}},
        {"CMDCLEARREPORT", {"CommandClearReport"}},
        {"PRINTGRAPHIC", {"CommandPrintGraphic"}},
        {"PARTEXPORT", {"CommandExportCADData"}},
        {"PARTZOOMSLIDE", {"display:31"}},
        {"PARTZOOMIN", {"display:28"}},
        {"PARTZOOMOUT", {"display:29"}},
        {"PARTAUTOSCALE", {"display:27"}},
        {"PARTZOOMWINDOW", {"ToggleZoomWindow"}},
        {"PARTSETVIEW", {"TabCommandSetView"}},
        {"PARTVIEW1", {"display:35 1", "TabCommandSetPart"}},
        {"PARTVIEW8", {"display:35 8", "TabCommandSetPart"}},
        {"PARTVIEW9", {}},
        {"PARTVIEWBACK", {"TabCommandSetPart"}},
        {"PARTROTATION", {"AddTranslateButton", "display:25"}},
        {"TRANSLATION", {"AddRotateButton", "display:24"}},
        {"PARTROTCENTER", {"ToggleRotateCenterWindow"}},
        {"PARTICON", {"TogglePartIcon"}},
        {"PARTSHADE", {"AddWireFrameButton", "display:42 true"}},
        {"PARTWIREFRAME", {"AddShadeButton", "display:42 false"}},
        {"PARTMOREBTN", {"TogglePartButtons"}},
        {"DEBUGCUT", {"CommandDebugCut"}},
        {"DEBUGCOPY", {"CommandDebugCopy"}},
        {"DEBUGPASTE", {"CommandDebugPaste"}},
        {"DEBUGMODIFY", {"CommandDebugModify"}},
        {"DEBUGPRINT", {"CommandDebugPrint"}},
        {"DEBUGSTEP", {"CommandStep"}},
        {"DEBUGSTEPNEXT", {"CommandStepContinue"}},
        {"DEBUGRUN", {"CommandRun"}},
        {"AUTODATUM", {"CommandAutoDatum false", "SetCheckAutoDatum false", "SetAutoDatum false"}},
        {"RUNCOMPLETE", {"CommandSetRun "}},
        {"OFFLINEINSTRUCT Move 1, 2, 3", {"CommandOfflineInstruction Move 1, 2, 3"}},
        {"REPEAT", {"CommandRepeat"}},
        {"CLEAR_MP_ERROR", {"ClearError true"}},
        {"TIP0", {"CommandCheckTip0"}},
        {"OFFLINETEACH", {"CommandCheckOfflineTeach"}},
        {"NOP", {}},
        {"UNKNOWNWORD", {}},
    };
    StartTeacher();
    for (const WindowWordRow &row : rows) {
        // The calls are cleared per row, so each row compares only what its own word produced.
        window->calls.clear();
        Run({row.word});
        EXPECT_EQ(window->calls, row.calls) << row.word;
    }
}

// GEN_ERROR raises host event 9 with a three-element array: the number 9999, a description
// starting "[Intentionally Generated Error", and a third text ending "three lines]".
TEST_F(FormControllerQueueTest, GeneratedErrorGoesToTheHostAsEvent9)
{
    StartTeacher();
    Run({"GEN_ERROR"});
    ASSERT_EQ(host->events.size(), 1u);
    EXPECT_EQ(host->events[0].first, 9);
    const Variant &data = host->events[0].second;
    ASSERT_EQ(data.ArraySize(), 3u);
    EXPECT_EQ(data.At(0).ToLong(), 9999);
    EXPECT_EQ(data.At(1).ToString().rfind("[Intentionally Generated Error", 0), 0u);
    EXPECT_EQ(data.At(2).ToString().substr(data.At(2).ToString().size() - 12), "three lines]");
}

// SHOWPROMPT reads the wanted ProgID from the settings and scans the monitor keys for one whose
// ProgID matches, here B rather than A. It sends the host "<key>|1|". The key it finds is
// remembered, so the second SHOWPROMPT still sends a message after the monitor keys are deleted.
TEST_F(FormControllerQueueTest, PromptMonitorIsFoundByItsProgIdAndCached)
{
    {
        RegEntry settings;
        settings.OpenKey("Korvel\\Settings");
        settings.SetString("PromptMonitor", "Prompts.Monitor");
        RegEntry monitor;
        monitor.CreateKey("Machines\\Cmm\\Monitors\\A");
        monitor.SetString("ProgID", "Other.Monitor");
        monitor.CreateKey("Machines\\Cmm\\Monitors\\B");
        monitor.SetString("ProgID", "Prompts.Monitor");
    }
    StartTeacher();
    controller->CommandPost("SHOWPROMPT");
    EXPECT_THAT(host->messages, ElementsAre("Machines\\Cmm\\Monitors\\B|1|"));
    {
        RegEntry monitors;
        monitors.OpenKey("Machines\\Cmm");
        monitors.DeleteKey("Monitors");
    }
    controller->CommandPost("SHOWPROMPT"); // the cached key is used again
    EXPECT_EQ(host->messages.size(), 2u);
    EXPECT_TRUE(controller->Commands().Pending().empty());
}

// With no monitor key carrying the wanted ProgID, SHOWPROMPT sends nothing and shows no dialog.
TEST_F(FormControllerQueueTest, UnregisteredPromptMonitorDoesNothing)
{
    {
        RegEntry settings;
        settings.OpenKey("Korvel\\Settings");
        settings.SetString("PromptMonitor", "Prompts.Monitor");
    }
    StartTeacher();
    controller->CommandPost("SHOWPROMPT");
    EXPECT_TRUE(host->messages.empty());
    EXPECT_TRUE(dialogs.Questions().empty());
}

// The window-order words act when posted and are not queued. SHOWSHELL raises host event 8 with 4
// as its first element.
TEST_F(FormControllerQueueTest, WindowOrderCommandsActAtOnce)
{
    StartTeacher();
    window->calls.clear();
    controller->CommandPost("SHOWTEACHER");
    controller->CommandPost("SENDBOTTOM");
    controller->CommandPost("SENDDOWN");
    EXPECT_THAT(window->calls, ElementsAre("ShowTeacher", "SendToBottom", "ActivateNextWindow"));
    controller->CommandPost("SHOWSHELL");
    ASSERT_EQ(host->events.size(), 1u);
    EXPECT_EQ(host->events[0].first, 8);
    EXPECT_EQ(host->events[0].second.At(0).ToLong(), 4);
    EXPECT_TRUE(controller->Commands().Pending().empty());
}

// USERTOUCH asks 44265. A Yes answer brings the agent to the front through SHOWTOP, which also
// re-arms the touch test. Enabling posting ends the task, and the test is false again.
TEST_F(FormControllerQueueTest, UserTouchOffersToBringTheTaskToTheFrontOnce)
{
    StartTeacher();
    EXPECT_FALSE(controller->TestUserTouch()); // posting is enabled
    host->agent->PostDisable();
    EXPECT_TRUE(controller->TestUserTouch());
    EXPECT_FALSE(controller->TestUserTouch());
    dialogs.AnswerMessageBox(kResultYes);
    controller->CommandPost("USERTOUCH");
    EXPECT_EQ(dialogs.Questions().back().text, GetResString(44265));
    EXPECT_EQ(host->calls.back(), "AgentShowTop");
    // SHOWTOP cleared the touch: the next touch asks again.
    EXPECT_TRUE(controller->TestUserTouch());
    host->agent->PostEnable();
    EXPECT_FALSE(controller->TestUserTouch());
}

// FORNEXT creates, initialises and shows the loop form. KILLFORNEXT terminates it and releases the
// controller's reference.
TEST_F(FormControllerQueueTest, LoopDialogIsShownAndKilled)
{
    StartTeacher();
    Run({"FORNEXT"});
    EXPECT_NE(controller->LoopForm(), nullptr);
    EXPECT_THAT(window->CallsStartingWith("Loop."), ElementsAre("Loop.Initialize", "Loop.Show"));
    Run({"KILLFORNEXT"});
    EXPECT_EQ(controller->LoopForm(), nullptr);
    EXPECT_EQ(window->CallsStartingWith("Loop.").back(), "Loop.Terminate");
}

// Without a selected feature, both feature words are dropped without sending anything. With
// CIRCLE1 selected, "DF CIRCLE1" is posted with acknowledgement, and the interrupt carries the
// feature name after its own arguments.
TEST_F(FormControllerQueueTest, FeatureCommandsNeedASelectedFeature)
{
    StartTeacher();
    Run({"DELETEFEATURE", "SHOWFEATUREDETAIL SupportTasks.Agent FEATUREDATA"});
    EXPECT_TRUE(host->Lines().empty());
    window->selectedFeature = "CIRCLE1";
    Run({"DELETEFEATURE", "SHOWFEATUREDETAIL SupportTasks.Agent FEATUREDATA"});
    EXPECT_THAT(host->Lines(), ElementsAre("DF CIRCLE1"));
    EXPECT_TRUE(host->agentContext->posted[0].acknowledge);
    EXPECT_EQ(host->calls.back(), "AgentInterrupt SupportTasks.Agent FEATUREDATA CIRCLE1");
}

// Requests made before any tick are only queued. The scratch information file in upper case still
// maps to NEW, any other path to EDIT, ClosePart to MEASURE, CloseTeacher to SAVEPROMPT and
// TERMINATE, and RequestClosePart(true) to MEASURE and TERMINATE.
TEST_F(FormControllerQueueTest, RequestsPostTheirCommands)
{
    ASSERT_TRUE(CreateTeacher());
    std::string upper = scratchInfo;
    for (char &c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    teacher->EditPart(upper);
    teacher->EditPart("/parts/a b/partinfo.ini");
    teacher->ClosePart();
    teacher->CloseTeacher();
    teacher->Measure();
    teacher->RunMode();
    controller->RequestClosePart(true);
    EXPECT_THAT(controller->Commands().Pending(),
                ElementsAre("NEW", "EDIT /parts/a b/partinfo.ini", "MEASURE", "SAVEPROMPT",
                            "TERMINATE", "MEASURE", "RUNMODE", "MEASURE", "TERMINATE"));
}

// ABOUT shows nothing of its own: it goes through the operator dialogs as one About question.
TEST_F(FormControllerQueueTest, HelpAndAboutGoThroughTheDialogSeam)
{
    StartTeacher();
    Run({"ABOUT"});
    ASSERT_EQ(dialogs.Questions().size(), 1u);
    EXPECT_EQ(dialogs.Questions()[0].kind, ScriptedOperatorDialogs::Kind::About);
}

} // namespace
} // namespace korvel::test
