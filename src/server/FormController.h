#pragma once

#include "automation/Variant.h"
#include "language/MachineAgent.h"
#include "server/Pump.h"
#include "server/TeachSettings.h"

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace korvel {

class CommonData;
class HostContext;
class LoopDialog;
class MainWindow;
class ProjectStore;
class Teacher;
class TeacherAgent;

// The invisible controller of the teach server. Every request becomes a text command: a few act
// at once in CommandPost, the others wait in a queue that the timer drains one command at a
// time through DispatchCommand. It also keeps the part program in hand, hosts the server's task
// agent, writes the header of new programs and starts runs. As MachineAgent it is the road of
// the interpreter's command batches to the host.
class FormController : public QObject,
                       public MachineAgent,
                       public std::enable_shared_from_this<FormController>
{
    Q_OBJECT

public:
    enum class State { Created, Ready, Closed };

    // Waits of the agent hosting, in milliseconds.
    static constexpr int64_t kOtherAgentsTimeoutMs = 30000;
    static constexpr int64_t kAgentStartTimeoutMs = 10000;
    static constexpr int kFirstTickMs = 2000;
    static constexpr int kTickMs = 100;
    static constexpr const char *kAgentProgId = "KorvelTeacher.TeacherAgent";

    // Starts a program as a new process (never through a shell); false when it cannot start.
    using ProcessStarter = std::function<bool(const std::string &program,
                                              const std::vector<std::string> &arguments)>;

    FormController();
    ~FormController() override;

    // ---- Start and end
    // Reads the settings, empties the scratch program and starts the timer (2000 ms to the first
    // tick). False, after the error report box, when a setting or the project store fails.
    bool Initialize(const std::shared_ptr<Teacher> &teacher);
    // Unloads the controller, ignoring every error: the window, the task agent (told that it is
    // complete), the Teacher and the project store are released; the timer stops.
    void Unload();

    // ---- Text commands
    // Acts on an immediate command or queues the command (blanks around it removed).
    void CommandPost(const std::string &command);
    // Posts monitor event 9 (number, source, description) to the host, ignoring every error.
    void SignalError(int16_t number, const std::string &source, const std::string &description);
    std::shared_ptr<HostContext> Context() const;
    std::shared_ptr<korvel::CommonData> CommonData() override;
    std::shared_ptr<TeacherAgent> AgentTeacher() const { return m_agent; }
    LoopDialog *LoopForm() const { return m_loopDialog.get(); }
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
    bool AgentBusy() const { return m_busyCount > 0; }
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

    // ---- The queue and its dispatcher (public for the window and for tests)
    // One timer tick: 100 ms from now on, "NOP" into an empty queue, then DrainQueue.
    void Tick();
    void DrainQueue();
    // Creates and initialises the window and starts the task agent; false when either fails.
    bool StartController();
    // Carries out one command; false ends the server's work.
    bool DispatchCommand(const std::string &word, const std::string &argument);
    void ClearQueue() { m_queue.clear(); }
    void ShowPromptMonitor();
    void ConfirmUserTouch();

    // ---- Part programs (public for tests)
    bool PromptSaveChanges();
    bool OpenForEdit(const std::string &informationFile);
    bool StartMeasureMode();
    bool StartRunMode(const std::string &informationFile);
    bool SaveProgram();
    bool SaveProgramAs();
    std::string SelectProgramToOpen();
    std::string SelectProgramToRun();
    bool QueueHoldsTerminate() const;

    // ---- Agent hosting internals (public for tests)
    bool StartTeacherAgent();
    void DrainInstructions();
    void RemoveTaughtProcedure(const std::string &name);

    // ---- Edit initialisation internals
    void PostHeaderLine(const std::string &command, const std::string &line);
    void SendDisplayMode();
    void CheckReferenceFrame16();

    // ---- Runs internals
    void EstablishReferenceFrame16();
    void LaunchUtility();
    void LaunchApplication();
    bool RunUtilityOrProgram(const std::string &text);

    // ---- State, for the window and tests
    State GetState() const { return m_state; }
    bool Draining() const { return m_draining; }
    const std::deque<std::string> &Queue() const { return m_queue; }
    MainWindow *Window() const { return m_window.get(); }
    const std::string &ScratchInformationFile() const { return m_scratchInformationFile; }
    const std::string &CurrentInformationFile() const { return m_currentInformationFile; }
    const std::string &DisplayModeCommandText() const { return m_displayModeCommand; }
    const std::string &CompletionCommand() const { return m_completionCommand; }
    bool ProgramSignalled() const { return m_programSignalled; }
    int16_t BusyCount() const { return m_busyCount; }
    int TimerInterval() const { return m_timer.interval(); }
    bool TimerActive() const { return m_timer.isActive(); }
    // Stops the timer (tests drive Tick themselves).
    void StopTimer() { m_timer.stop(); }
    // The clock of the waits (tests let time pass without waiting).
    void SetClock(MillisecondClock clock) { m_clock = std::move(clock); }
    void SetProcessStarter(ProcessStarter starter) { m_startProcess = std::move(starter); }

private:
    MainWindow &Window(const char *source) const;
    TeacherAgent &Agent(const char *source) const;
    HostContext &Host(const char *source) const;
    void PostToAgent(const std::string &line, bool acknowledge);
    bool IsScratch(const std::string &informationFile) const;
    void RestartCheck();
    bool DispatchWindowCommand(const std::string &word);
    bool DispatchPartDisplayCommand(const std::string &word);
    void StartProcess(const std::string &program, const std::vector<std::string> &arguments);
    // Releases an object at the next turn of the event loop, so that nothing is destroyed
    // while one of its own members is still running.
    static void ReleaseLater(std::shared_ptr<void> object);

    std::weak_ptr<Teacher> m_teacher;
    State m_state = State::Created;
    bool m_draining = false;
    bool m_unloaded = false;
    std::deque<std::string> m_queue;
    int16_t m_busyCount = 0;
    bool m_postingDisabled = false;
    bool m_userTouched = false;
    bool m_programSignalled = false;
    std::string m_completionCommand;
    std::string m_promptMonitorProgId;
    std::string m_promptMonitorCachedKey;
    std::string m_promptMonitorCachedProgId;
    std::unique_ptr<MainWindow> m_window;
    std::shared_ptr<TeacherAgent> m_agent;
    std::unique_ptr<LoopDialog> m_loopDialog;
    std::shared_ptr<ProjectStore> m_projectStore;
    std::string m_scratchInformationFile;
    std::string m_scratchFolder;
    std::string m_repositoryRoot;
    std::string m_currentInformationFile;
    TeachSettings m_settings;
    std::string m_displayModeCommand;
    QTimer m_timer;
    MillisecondClock m_clock;
    ProcessStarter m_startProcess;
};

} // namespace korvel
