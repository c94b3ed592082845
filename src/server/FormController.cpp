/*
 * Turns every host request into a text command: CommandPost handles a few words at once and queues
 * the rest. The QTimer, or a zero-delay wake, drains the queue through DispatchCommand and the
 * dispatcher's table. The first drain creates the window and starts the task agent, moving the
 * state from Created to Ready. TERMINATE, a failed restart or a missing agent ends the work by
 * terminating the Teacher, or by Unload when the Teacher is gone. Objects that may still be
 * running further up the stack are handed to ReleaseLater instead of being deleted directly, and
 * agent, session and run calls are forwarded to AgentHost and ProgramSession, which share the
 * queue.
 */
#include "server/FormController.h"
#include "server/HostCalls.h"

#include "automation/HostContext.h"
#include "automation/MonitorEvent.h"
#include "automation/NumberedError.h"
#include "server/LoopDialog.h"
#include "server/MainWindow.h"
#include "server/Teacher.h"
#include "server/TeacherAgent.h"
#include "server/TextCommand.h"
#include "services/CommonTexts.h"
#include "services/Contain.h"
#include "services/ErrorReport.h"
#include "services/OperatorDialogs.h"
#include "services/RegEntry.h"
#include "services/StringRes.h"

#include <QCoreApplication>

namespace korvel {

// AgentHost and ProgramSession get callbacks into this controller and a reference to m_queue. The
// header declares m_queue before m_agents and m_session, so the reference points at a constructed
// member. The session posts through CommandPostOwn, so its steps wait for a running task instead
// of being refused.
FormController::FormController()
    : m_agents(AgentHost::Links {[this] { return Context().get(); }, [this] { return Window(); },
                                 [this](const std::string &command) {
                                     CommandPost(command);
                                 }},
               m_queue)
    , m_session(ProgramSession::Links {[this] { return Context().get(); },
                                       [this] { return Window(); }, [this] { return CommonData(); },
                                       [this](const std::string &command) {
                                           CommandPostOwn(command);
                                       }},
                m_queue, m_agents)
{
    // The first tick comes 2000 ms after the timer starts; Tick then drops the interval to 100 ms.
    m_timer.setInterval(kFirstTickMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { Tick(); });
    AddCommands();
}

FormController::~FormController() = default;

void FormController::ReleaseLater(std::shared_ptr<void> object)
{
    if (!object)
        return;
    // Not while a host call waits for its answer: the code that made it still works on the
    // object further up the stack.
    RunWhenNoHostCall([held = std::move(object)]() mutable { held.reset(); });
}

MainWindow &FormController::RequiredWindow(const char *source) const
{
    // Throws instead of returning null, so callers can use the window directly; the error carries
    // the caller's source.
    if (!m_window)
        throw NumberedError(kGeneralError, source, "The teach window is not loaded.");
    return *m_window;
}

HostContext &FormController::Host(const char *source) const
{
    auto context = Context();
    if (!context)
        throw NumberedError(kGeneralError, source, "The controller has no host context.");
    return *context;
}

void FormController::SetClock(MillisecondClock clock)
{
    m_agents.SetClock(std::move(clock));
}

void FormController::SetProcessStarter(ProcessStarter starter)
{
    m_session.SetProcessStarter(std::move(starter));
}

// ---- Start and end

bool FormController::Initialize(const std::shared_ptr<Teacher> &teacher)
{
    // Only a weak reference is kept, so the controller never keeps the Teacher alive; Context and
    // CommonData return null once the Teacher is gone.
    m_teacher = teacher;
    // Clears a drain flag left set by an earlier drain; otherwise BeginDrain would refuse every
    // tick.
    m_queue.EndDrain();
    // Created makes the first drain call StartController.
    m_state = State::Created;
    try {
        RegEntry settings;
        settings.OpenKey("Korvel\\Settings");
        m_promptMonitorProgId = settings.GetString("PromptMonitor");
        m_session.PrepareScratch();
        // Started only after the settings and the scratch program are ready, so a throw before
        // this point leaves the timer stopped.
        m_timer.start();
        return true;
    } catch (const std::exception &error) {
        ShowErrorReport(error);
        // Dropping the Teacher on failure makes Context and CommonData return null.
        m_teacher.reset();
        return false;
    }
}

void FormController::Unload()
{
    // The flag makes every call after the first do nothing.
    if (m_unloaded)
        return;
    m_unloaded = true;
    m_state = State::Closed;
    m_timer.stop();
    // The loop dialog works on the window: it goes first.
    if (m_loopDialog) {
        // Contained keeps a failure here from stopping the rest of the unload.
        Contained("FormController.Unload", [&] { m_loopDialog->Terminate(); });
        // Ownership moves from the unique_ptr into a shared_ptr so that ReleaseLater can delete
        // the object at a later turn; m_loopDialog is null from here on.
        ReleaseLater(std::shared_ptr<LoopDialog>(m_loopDialog.release()));
    }
    if (m_window) {
        Contained("FormController.Unload", [&] { m_window->Unload(); });
        ReleaseLater(std::shared_ptr<MainWindow>(m_window.release()));
    }
    m_agents.Release();
    m_teacher.reset();
    m_session.Close();
}

// ---- Text commands

void FormController::CommandPost(const std::string &command)
{
    const std::string word = SplitTextCommand(command).word;
    try {
        // ABORTPROGRAM is the one immediate word without a return. A No answer queues nothing; a
        // Yes aborts now and then falls through to be queued.
        if (word == "ABORTPROGRAM") {
            if (Dialogs().MessageBox(GetResString(44009), kYesNo, GetResString(42178))
                != kResultYes)
                return;
            // Abort at once; the queued command then waits for the agent and restarts it.
            try {
                // This inner catch reports a failed abort but still lets the command be queued.
                Host("FormController.CommandPost").CommandAbortCurrent();
                if (m_window)
                    m_window->StopDebugging();
                m_queue.ClearUserTouch();
            } catch (const std::exception &error) {
                ShowErrorReport(error);
            }
        } else if (word == "ABORTCMD") {
            // ABORTCMD does the same abort without asking and queues nothing; a throw here reaches
            // the outer catch instead.
            Host("FormController.CommandPost").CommandAbortCurrent();
            if (m_window)
                m_window->StopDebugging();
            m_queue.ClearUserTouch();
            return;
        } else if (word == "USERTOUCH") {
            // Asks the operator; a Yes posts SHOWTOP, which is also handled here at once.
            ConfirmUserTouch();
            return;
        } else if (word == "SHOWTOP") {
            m_queue.ClearUserTouch();
            Host("FormController.CommandPost").AgentShowTop();
            return;
        } else if (word == "SHOWTEACHER") {
            if (m_window)
                m_window->ShowTeacher();
            return;
        } else if (word == "SENDBOTTOM") {
            if (m_window)
                m_window->SendToBottom();
            return;
        } else if (word == "SENDDOWN") {
            if (m_window)
                m_window->ActivateNextWindow();
            return;
        } else if (word == "SHOWSHELL") {
            if (auto teacher = m_teacher.lock())
                teacher->SignalShellShow();
            return;
        } else if (word == "SHOWPROMPT") {
            ShowPromptMonitor();
            return;
        } else if (m_queue.Refuses(word)) {
            Dialogs().MessageBox(GetResString(44011), kOkOnly, GetResString(kTextNoticeTitle));
            return;
        }
    } catch (const std::exception &error) {
        // An error from any immediate word leaves the command unqueued.
        ShowErrorReport(error);
        return;
    }
    // Reached for every non-immediate word and for a confirmed ABORTPROGRAM.
    m_queue.Push(command);
    Wake();
}

void FormController::CommandPostOwn(const std::string &command)
{
    // Own commands skip the immediate words and the busy check here; FrontWaits holds them at the
    // front of the queue instead.
    m_queue.PushOwn(command);
    Wake();
}

void FormController::Wake()
{
    // A queued command is carried out at the next pass of the event loop rather than at the
    // next tick, so that a tap and what it teaches do not wait for the timer twice. Only while
    // the timer runs: before the first tick the window does not exist yet.
    if (m_state != State::Ready || !m_timer.isActive() || m_wakePending)
        return;
    // At most one zero-delay tick is pending at a time; posts made before it runs are drained by
    // that same tick.
    m_wakePending = true;
    // A zero interval runs the lambda once control returns to the event loop; with this as the
    // context object, Qt drops the call if the controller is destroyed first.
    QTimer::singleShot(0, this, [this] {
        m_wakePending = false;
        Tick();
    });
}

void FormController::SignalError(int16_t number, const std::string &source,
                                 const std::string &description)
{
    // A failed host call is swallowed, including the throw from Host when there is no context.
    Contained("FormController.SignalError", [&] {
        Host("FormController.SignalError")
            .MonitorEventPost(
                ToId(MonitorEvent::Error),
                Variant::ArrayOf({Variant(number), Variant(source), Variant(description)}));
    });
}

std::shared_ptr<HostContext> FormController::Context() const
{
    auto teacher = m_teacher.lock();
    return teacher ? teacher->Context() : nullptr;
}

std::shared_ptr<CommonData> FormController::CommonData()
{
    auto teacher = m_teacher.lock();
    return teacher ? teacher->CommonData() : nullptr;
}

bool FormController::SetZeros()
{
    return m_window ? m_window->SetZeros() : false;
}

void FormController::MonitorMessagePost(int16_t id, const Variant &data)
{
    if (m_window)
        m_window->MonitorMessagePost(id, data);
}

// ---- Requests

void FormController::RequestEditPart(const std::string &informationFile)
{
    Contained("FormController.RequestEditPart", [&] {
        if (m_session.IsScratch(informationFile))
            CommandPost("NEW");
        else
            CommandPost("EDIT " + informationFile);
    });
}

void FormController::RequestMeasure()
{
    Contained("FormController.RequestMeasure", [&] { CommandPost("MEASURE"); });
}

void FormController::RequestRunMode()
{
    Contained("FormController.RequestRunMode", [&] { CommandPost("RUNMODE"); });
}

void FormController::RequestClosePart(bool terminate)
{
    Contained("FormController.RequestClosePart", [&] {
        // MEASURE is posted first, so the drain carries it out before it reaches TERMINATE.
        CommandPost("MEASURE");
        if (terminate)
            CommandPost("TERMINATE");
    });
}

void FormController::RequestCloseApp()
{
    Contained("FormController.RequestCloseApp", [&] {
        // SAVEPROMPT is queued ahead of TERMINATE, so it runs before the work ends.
        CommandPost("SAVEPROMPT");
        CommandPost("TERMINATE");
    });
}

void FormController::ShowTeacher()
{
    Contained("FormController.ShowTeacher", [&] { CommandPost("SHOWTEACHER"); });
}

// ---- Agent hosting, edit initialisation and runs: forwarded to the parts

void FormController::AgentInitialize(const std::shared_ptr<TeacherAgent> &agent)
{
    m_agents.Attach(agent);
}

void FormController::AgentTerminate()
{
    m_agents.Detach();
}

void FormController::AgentInterrupt(const std::string &taskLine)
{
    m_agents.Interrupt(taskLine);
}

void FormController::AgentAbort()
{
    m_agents.Abort();
}

void FormController::AgentDisable()
{
    m_agents.Disable();
}

void FormController::AgentEnable()
{
    m_agents.Enable();
}

void FormController::AgentSendCommand(const Variant &line)
{
    m_agents.Send(line);
}

void FormController::PumpMessages()
{
    // A short slice of real time: the interpreter measures its SLEEP with its own clock.
    PumpUntil([] { return false; }, 5, SteadyMillisecondClock());
}

void FormController::SetBusy(bool busy)
{
    m_queue.SetBusy(busy);
}

bool FormController::TestUserTouch()
{
    return m_queue.TestUserTouch();
}

void FormController::EditInit()
{
    m_session.EditInit();
}

void FormController::EditCheckZeros()
{
    m_session.EditCheckZeros();
}

void FormController::RunPartProgram(const std::string &informationFile)
{
    m_agents.RunPartProgram(informationFile);
}

void FormController::RunPartUtility(const std::string &progId)
{
    m_agents.RunPartUtility(progId);
}

void FormController::RunFixturePP(std::string &informationFile, bool &isAgent)
{
    m_session.RunFixturePP(informationFile, isAgent);
}

void FormController::SignalProgramStart()
{
    m_agents.SignalProgramStart();
}

void FormController::SignalProgramEnd()
{
    m_agents.SignalProgramEnd();
}

// ---- The queue

void FormController::Tick()
{
    // Holds a strong reference for the whole tick so the controller outlives any release made by a
    // handler; it is null when no shared_ptr owns the controller.
    auto self = weak_from_this().lock();
    m_timer.setInterval(kTickMs);
    // Work an earlier run left unsaved is offered once the start-up requests are done.
    if (m_queue.Empty() && m_state == State::Ready && m_session.HasLeftWork())
        m_queue.Push("RECOVER");
    // NOP makes an idle tick still enter the drain loop, where the task agent's presence is
    // checked; the dispatcher has no row for it, so nothing is done.
    if (m_queue.Empty())
        m_queue.Push("NOP");
    DrainQueue();
    // When the work ended here the controller may hold the last reference to itself; it must
    // not be destroyed inside its own timer's signal.
    if (self && self.use_count() == 1)
        ReleaseLater(std::move(self));
}

void FormController::DrainQueue()
{
    // Keeps the controller alive while handlers and endWork run.
    auto self = weak_from_this().lock();
    // Every exit that ends the work clears the drain flag first, then asks the Teacher to
    // terminate, or unloads directly when the Teacher is already gone.
    auto endWork = [this] {
        m_queue.EndDrain();
        if (auto teacher = m_teacher.lock())
            teacher->Terminate();
        else
            Unload();
    };
    if (m_state == State::Closed || m_unloaded)
        return;
    // Handlers below pump events, so later ticks arrive while this one is still at work.
    if (!m_queue.BeginDrain())
        return;
    try {
        // Only the first drain finds Created; if the window or the agent cannot start, the work
        // ends before any command runs.
        if (m_state == State::Created && !StartController()) {
            endWork();
            return;
        }
        std::string command;
        // The state check stops the loop once a command has unloaded or closed the controller.
        while (!m_queue.Empty() && m_state == State::Ready) {
            // Checked before every command, so a vanished task agent ends the work even with
            // commands still queued.
            if (!m_agents.Present()) {
                endWork();
                return;
            }
            // Breaking leaves the command queued; EndDrain below lets the next tick try again.
            if (m_queue.FrontWaits())
                break; // the server's own step waits for the task; a later tick goes on
            m_queue.Take(command);
            const TextCommand parts = SplitTextCommand(command);
            // False comes from TERMINATE or a failed agent restart; the rest of the queue is
            // discarded and the work ends.
            if (!DispatchCommand(parts.word, parts.argument)) {
                m_queue.Clear();
                m_state = State::Closed;
                endWork();
                return;
            }
        }
        m_queue.EndDrain();
    } catch (const std::exception &error) {
        // The error is reported and the drain flag is cleared so the next tick drains again; the
        // commands still queued stay queued.
        ShowErrorReport(error);
        m_queue.EndDrain();
    }
}

bool FormController::StartController()
{
    try {
        // The window is created only here, on the first drain; Wake does nothing until the state
        // is Ready.
        m_window = CreateMainWindow();
        if (!m_window || !m_window->Initialize(*this)) {
            Dialogs().MessageBox(GetResString(44003), kOkOnly | kInformation,
                                 GetResString(kTextNoticeTitle));
            // A window that was created but failed to initialise is deleted at a later loop turn.
            // m_window is null afterwards, as it is when creation returned null.
            ReleaseLater(std::shared_ptr<MainWindow>(m_window.release()));
            return false;
        }
        // When the agent fails to start, the window stays and DrainQueue ends the work.
        if (!m_agents.Start(weak_from_this().lock()))
            return false;
        m_session.SetCurrent("", "FormController.StartController");
        m_state = State::Ready;
        return true;
    } catch (const std::exception &error) {
        ShowErrorReport(error);
        return false;
    }
}

bool FormController::DispatchCommand(const std::string &word, const std::string &argument)
{
    constexpr const char *kSource = "FormController.DispatchCommand";
    // A refused command is dropped with a notice, but the drain goes on, hence true.
    if (m_queue.Refuses(word)) {
        Dialogs().MessageBox(GetResString(44011), kOkOnly, GetResString(kTextNoticeTitle));
        return true;
    }
    try {
        // The window hears of each word before it runs, TERMINATE included.
        if (m_window)
            m_window->CancelActiveCommand(word);
        // TERMINATE has no row; returning false makes DrainQueue clear the queue and end the work.
        if (word == "TERMINATE")
            return false;
        // A word without a row comes back as Unknown and does nothing.
        const CommandDispatcher::Outcome outcome = m_dispatcher.Dispatch(word, argument);
        // After an unload (the host ended the teacher during the command) nothing restarts.
        if (outcome == CommandDispatcher::Outcome::RestartCheck && !m_agents.Present()
            && !m_unloaded) {
            // For example, a row with the restart check ran and the task agent has since ended. A
            // new agent is started, the same information file is made current again, the window is
            // reset and the queued commands are dropped. A failed start ends the work.
            if (!m_agents.Start(weak_from_this().lock()))
                return false;
            m_session.SetCurrent(std::string(m_session.CurrentInformationFile()), kSource);
            RequiredWindow(kSource).CommandReset();
            m_queue.Clear();
        }
    } catch (const std::exception &error) {
        // A command cut short by the end of the teacher reports nothing more.
        if (!m_unloaded)
            ShowErrorReport(error);
    }
    return true;
}

void FormController::ShowPromptMonitor()
{
    // The prompt monitor never reports its own failures.
    Contained("FormController.ShowPromptMonitor", [&] {
        // With no prompt monitor configured, the word does nothing.
        if (m_promptMonitorProgId.empty())
            return;
        // The cached registry key belongs to one ProgID, so a changed setting forces a new search.
        if (m_promptMonitorProgId != m_promptMonitorCachedProgId) {
            m_promptMonitorCachedKey.clear();
            m_promptMonitorCachedProgId = m_promptMonitorProgId;
        }
        HostContext &host = Host("FormController.ShowPromptMonitor");
        // Searches the Monitors subkeys of the host's machine key for the first whose ProgID
        // matches and caches that key. A miss returns without posting and searches again on the
        // next call.
        if (m_promptMonitorCachedKey.empty()) {
            const std::string monitors = host.MachineKey() + "\\Monitors";
            RegEntry entry;
            entry.OpenKey(monitors);
            std::vector<std::string> subkeys;
            entry.Query(subkeys);
            for (const std::string &subkey : subkeys) {
                RegEntry monitor;
                monitor.OpenKey(monitors + "\\" + subkey);
                if (monitor.GetString("ProgID") == m_promptMonitorProgId) {
                    m_promptMonitorCachedKey = monitors + "\\" + subkey;
                    break;
                }
            }
            if (m_promptMonitorCachedKey.empty())
                return;
        }
        host.MonitorMessagePost(m_promptMonitorCachedKey, 1, Variant(""));
    });
}

void FormController::ConfirmUserTouch()
{
    // Yes posts SHOWTOP, which CommandPost handles at once; No does nothing.
    if (Dialogs().MessageBox(GetResString(44265), kYesNo, GetResString(42178)) == kResultYes)
        CommandPost("SHOWTOP");
}

} // namespace korvel
