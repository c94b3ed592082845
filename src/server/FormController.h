#pragma once

#include "automation/Variant.h"
#include "language/MachineAgent.h"
#include "server/AgentHost.h"
#include "server/CommandDispatcher.h"
#include "server/CommandQueue.h"
#include "server/ProgramSession.h"
#include "server/Pump.h"

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <string>

namespace korvel {

class CommonData;
class HostContext;
class LoopDialog;
class MainWindow;
class Teacher;
class TeacherAgent;

// The invisible controller of the teach server. Every request becomes a text command: a few act
// at once in CommandPost, the others wait in the command queue that the timer drains one command
// at a time through the dispatcher's table. The controller is a thin front over the parts it
// owns: the command queue with the busy rule, the dispatcher, the program session and the agent
// host. As MachineAgent it is the road of the interpreter's command batches to the host.
class FormController : public QObject,
                       public MachineAgent,
                       public std::enable_shared_from_this<FormController>
{
    Q_OBJECT

public:
    enum class State { Created, Ready, Closed };

    static constexpr int64_t kOtherAgentsTimeoutMs = AgentHost::kOtherAgentsTimeoutMs;
    static constexpr int64_t kAgentStartTimeoutMs = AgentHost::kAgentStartTimeoutMs;
    static constexpr int kFirstTickMs = 2000;
    static constexpr int kTickMs = 100;
    static constexpr const char *kAgentProgId = AgentHost::kAgentProgId;

    using ProcessStarter = ProgramSession::ProcessStarter;

    FormController();
    ~FormController() override;

    // ---- Start and end
    // Reads the settings, empties the scratch program and starts the timer (2000 ms to the first
    // tick). False, after the error report box, when a setting or the project store fails.
    bool Initialize(const std::shared_ptr<Teacher> &teacher);
    // Unloads the controller, ignoring every error: the window, the task agent (told that it is
    // complete), the Teacher and the project store are released; the timer stops.
    void Unload();
    // One timer tick: 100 ms from now on, "NOP" into an empty queue, then the queue is drained.
    void Tick();
    State GetState() const { return m_state; }

    // ---- Text commands
    // Acts on an immediate command or queues the command (blanks around it removed).
    void CommandPost(const std::string &command);
    // Queues a step the server takes itself (a check's controller line, say): it waits while a
    // task runs instead of being refused by the busy rule.
    void CommandPostOwn(const std::string &command);
    // Posts monitor event 9 (number, source, description) to the host, ignoring every error.
    void SignalError(int16_t number, const std::string &source, const std::string &description);
    std::shared_ptr<HostContext> Context() const;
    std::shared_ptr<korvel::CommonData> CommonData() override;
    std::shared_ptr<TeacherAgent> AgentTeacher() const { return m_agents.Agent(); }
    LoopDialog *LoopForm() const { return m_loopDialog.get(); }
    MainWindow *Window() const { return m_window.get(); }
    // The window's SetZeros; false without a window.
    bool SetZeros();
    // Passed to the window, which hands it to its monitor.
    void MonitorMessagePost(int16_t id, const Variant &data);

    // ---- Requests of the host (each only posts commands; errors are ignored)
    void RequestEditPart(const std::string &informationFile);
    void RequestMeasure();
    void RequestRunMode();
    void RequestClosePart(bool terminate);
    void RequestCloseApp();
    void ShowTeacher();

    // ---- Agent hosting
    void AgentInitialize(const std::shared_ptr<TeacherAgent> &agent);
    void AgentTerminate();
    void AgentInterrupt(const std::string &taskLine);
    // Stops every agent and waits (pumping) until the task agent is gone or 10000 ms passed.
    void AgentAbort();
    void AgentDisable();
    void AgentEnable();
    // Sends a controller command or a batch and waits until the host has carried it out.
    void AgentSendCommand(const Variant &line) override;
    // Lets events (timer ticks, host calls) run while the interpreter sleeps.
    void PumpMessages() override;
    bool AgentBusy() const { return m_queue.Busy(); }
    void SetBusy(bool busy);
    // True (once) when posting is disabled and the operator has not been asked yet.
    bool TestUserTouch();

    // ---- Edit initialisation
    void EditInit();
    void EditCheckZeros();

    // ---- Runs
    void RunPartProgram(const std::string &informationFile);
    void RunPartUtility(const std::string &progId);
    // Runs a fixture program: isAgent true when it is a compiled task to be posted; the file
    // is cleared when the program exists in no runnable form.
    void RunFixturePP(std::string &informationFile, bool &isAgent);
    void SignalProgramStart();
    void SignalProgramEnd();

    // ---- The parts it owns
    CommandQueue &Commands() { return m_queue; }
    const CommandQueue &Commands() const { return m_queue; }
    // The vocabulary: a new command word is one more row (see FormControllerCommands.cpp).
    CommandDispatcher &Dispatcher() { return m_dispatcher; }
    ProgramSession &Session() { return m_session; }
    const ProgramSession &Session() const { return m_session; }
    AgentHost &Agents() { return m_agents; }
    const AgentHost &Agents() const { return m_agents; }
    // The timer that drains the queue; hosts that drive Tick themselves stop it.
    const QTimer &Timer() const { return m_timer; }
    void StopTimer() { m_timer.stop(); }
    // The clock of the waits (tests let time pass without waiting).
    void SetClock(MillisecondClock clock);
    void SetProcessStarter(ProcessStarter starter);

private:
    void DrainQueue();
    // Drains the queue at the next pass of the event loop (see CommandPost).
    void Wake();
    // Creates and initialises the window and starts the task agent; false when either fails.
    bool StartController();
    // Carries out one command; false ends the server's work.
    bool DispatchCommand(const std::string &word, const std::string &argument);
    // Fills the dispatcher's table (FormControllerCommands.cpp).
    void AddCommands();
    void ShowPromptMonitor();
    void ConfirmUserTouch();
    MainWindow &RequiredWindow(const char *source) const;
    HostContext &Host(const char *source) const;
    // Releases an object at the next turn of the event loop, so that nothing is destroyed
    // while one of its own members is still running.
    static void ReleaseLater(std::shared_ptr<void> object);

    std::weak_ptr<Teacher> m_teacher;
    State m_state = State::Created;
    bool m_unloaded = false;
    std::string m_promptMonitorProgId;
    std::string m_promptMonitorCachedKey;
    std::string m_promptMonitorCachedProgId;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<LoopDialog> m_loopDialog;
    QTimer m_timer;
    bool m_wakePending = false;
    CommandQueue m_queue;
    CommandDispatcher m_dispatcher;
    AgentHost m_agents;
    ProgramSession m_session;
};

} // namespace korvel
