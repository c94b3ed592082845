#include "server/FormController.h"

#include "automation/ComponentRegistry.h"
#include "automation/HostContext.h"
#include "automation/MonitorEvent.h"
#include "automation/NumberedError.h"
#include "automation/ProjectStore.h"
#include "automation/TextUtil.h"
#include "server/LoopDialog.h"
#include "server/MainWindow.h"
#include "server/ProgramInformation.h"
#include "server/ScratchFolder.h"
#include "server/Teacher.h"
#include "server/TeacherAgent.h"
#include "server/TextCommand.h"
#include "services/Contain.h"
#include "services/ErrorReport.h"
#include "services/FileUtil.h"
#include "services/OperatorDialogs.h"
#include "services/RegEntry.h"
#include "services/StringRes.h"
#include "services/Trace.h"

#include <QCoreApplication>
#include <QProcess>

namespace korvel {

namespace {

bool StartDetachedProcess(const std::string &program, const std::vector<std::string> &arguments)
{
    QStringList list;
    for (const std::string &argument : arguments)
        list << QString::fromStdString(argument);
    return QProcess::startDetached(QString::fromStdString(program), list);
}

} // namespace

FormController::FormController()
    : m_clock(SteadyMillisecondClock())
    , m_startProcess(StartDetachedProcess)
{
    m_timer.setInterval(kFirstTickMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { Tick(); });
}

FormController::~FormController() = default;

void FormController::ReleaseLater(std::shared_ptr<void> object)
{
    if (!object)
        return;
    if (auto *application = QCoreApplication::instance()) {
        QMetaObject::invokeMethod(
            application, [held = std::move(object)]() mutable { held.reset(); },
            Qt::QueuedConnection);
    }
}

MainWindow &FormController::Window(const char *source) const
{
    if (!m_window)
        throw NumberedError(kGeneralError, source, "The teach window is not loaded.");
    return *m_window;
}

TeacherAgent &FormController::Agent(const char *source) const
{
    if (!m_agent)
        throw NumberedError(kGeneralError, source, "The task agent is not running.");
    return *m_agent;
}

HostContext &FormController::Host(const char *source) const
{
    auto context = Context();
    if (!context)
        throw NumberedError(kGeneralError, source, "The controller has no host context.");
    return *context;
}

bool FormController::IsScratch(const std::string &informationFile) const
{
    return EqualsNoCase(informationFile, m_scratchInformationFile);
}

// ---- Start and end

bool FormController::Initialize(const std::shared_ptr<Teacher> &teacher)
{
    m_teacher = teacher;
    m_draining = false;
    m_state = State::Created;
    try {
        RegEntry settings;
        settings.OpenKey("Korvel\\Settings");
        m_scratchFolder = settings.GetString("QuickTeach");
        m_promptMonitorProgId = settings.GetString("PromptMonitor");
        RegEntry common;
        common.OpenKey("Common");
        m_repositoryRoot = common.GetString("RepositoryRoot");
        m_scratchInformationFile = CombinePath(m_scratchFolder, kInformationFileName);

        m_settings = ReadTeachSettings(Host("FormController.Initialize").UserKey());

        // Only a recognisable scratch folder is emptied; unsaved taught work is kept aside.
        const std::string recovered = ClearScratchFolder(m_scratchFolder, m_repositoryRoot);
        if (!recovered.empty())
            WriteTrace("The unsaved scratch program was kept in " + recovered);

        const std::string storeProgId = settings.GetString("PartProjectManagerProgID");
        m_projectStore = ComponentRegistry::Instance().CreateAs<ProjectStore>(storeProgId);
        m_projectStore->CreateProject(0, m_repositoryRoot, kScratchProgramName, true);

        WriteInformationValue(m_scratchInformationFile, "Part", "Name", kScratchProgramName);
        WriteInformationValue(m_scratchInformationFile, "Part", "Language", "VisualBasic");
        MarkScratchFolder(m_scratchFolder);

        m_timer.start();
        return true;
    } catch (const std::exception &error) {
        ShowErrorReport(error);
        m_teacher.reset();
        return false;
    }
}

void FormController::Unload()
{
    if (m_unloaded)
        return;
    m_unloaded = true;
    m_state = State::Closed;
    m_timer.stop();
    // The loop dialog works on the window: it goes first.
    if (m_loopDialog) {
        Contained("FormController.Unload", [&] { m_loopDialog->Terminate(); });
        ReleaseLater(std::shared_ptr<LoopDialog>(m_loopDialog.release()));
    }
    if (m_window) {
        Contained("FormController.Unload", [&] { m_window->Unload(); });
        ReleaseLater(std::shared_ptr<MainWindow>(m_window.release()));
    }
    if (auto agent = std::move(m_agent)) {
        Contained("FormController.Unload", [&] {
            bool abort = false;
            agent->SignalComplete(abort);
        });
    }
    m_teacher.reset();
    m_projectStore.reset();
}

// ---- Text commands

void FormController::CommandPost(const std::string &command)
{
    const std::string word = SplitTextCommand(command).word;
    try {
        if (word == "ABORTPROGRAM") {
            if (Dialogs().MessageBox(GetResString(44009), kYesNo, GetResString(42178))
                != kResultYes)
                return;
            // Abort at once; the queued command then waits for the agent and restarts it.
            try {
                Host("FormController.CommandPost").CommandAbortCurrent();
                if (m_window)
                    m_window->StopDebugging();
                m_userTouched = false;
            } catch (const std::exception &error) {
                ShowErrorReport(error);
            }
        } else if (word == "ABORTCMD") {
            Host("FormController.CommandPost").CommandAbortCurrent();
            if (m_window)
                m_window->StopDebugging();
            m_userTouched = false;
            return;
        } else if (word == "USERTOUCH") {
            ConfirmUserTouch();
            return;
        } else if (word == "SHOWTOP") {
            m_userTouched = false;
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
        } else if (m_busyCount > 0 && IsBusyRefused(word)) {
            Dialogs().MessageBox(GetResString(44011), kOkOnly, GetResString(42050));
            return;
        }
    } catch (const std::exception &error) {
        ShowErrorReport(error);
        return;
    }
    m_queue.emplace_back(TrimSpaces(command));
}

void FormController::SignalError(int16_t number, const std::string &source,
                                 const std::string &description)
{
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
        if (IsScratch(informationFile))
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
        CommandPost("MEASURE");
        if (terminate)
            CommandPost("TERMINATE");
    });
}

void FormController::RequestCloseApp()
{
    Contained("FormController.RequestCloseApp", [&] {
        CommandPost("SAVEPROMPT");
        CommandPost("TERMINATE");
    });
}

void FormController::ShowTeacher()
{
    Contained("FormController.ShowTeacher", [&] { CommandPost("SHOWTEACHER"); });
}

// ---- The queue

void FormController::Tick()
{
    auto self = weak_from_this().lock();
    m_timer.setInterval(kTickMs);
    if (m_queue.empty())
        m_queue.emplace_back("NOP");
    DrainQueue();
    // When the work ended here the controller may hold the last reference to itself; it must
    // not be destroyed inside its own timer's signal.
    if (self && self.use_count() == 1)
        ReleaseLater(std::move(self));
}

void FormController::DrainQueue()
{
    auto self = weak_from_this().lock();
    auto endWork = [this] {
        m_draining = false;
        if (auto teacher = m_teacher.lock())
            teacher->Terminate();
        else
            Unload();
    };
    if (m_state == State::Closed || m_unloaded)
        return;
    // Handlers below pump events, so later ticks arrive while this one is still at work.
    if (m_draining)
        return;
    m_draining = true;
    try {
        if (m_state == State::Created && !StartController()) {
            endWork();
            return;
        }
        while (!m_queue.empty() && m_state == State::Ready) {
            if (!m_agent) {
                endWork();
                return;
            }
            const std::string command = std::move(m_queue.front());
            m_queue.pop_front();
            const TextCommand parts = SplitTextCommand(command);
            if (!DispatchCommand(parts.word, parts.argument)) {
                m_queue.clear();
                m_state = State::Closed;
                endWork();
                return;
            }
        }
        m_draining = false;
    } catch (const std::exception &error) {
        ShowErrorReport(error);
        m_draining = false;
    }
}

bool FormController::StartController()
{
    try {
        m_window = CreateMainWindow();
        if (!m_window || !m_window->Initialize(*this)) {
            Dialogs().MessageBox(GetResString(44003), kOkOnly | kInformation, GetResString(42050));
            ReleaseLater(std::shared_ptr<MainWindow>(m_window.release()));
            return false;
        }
        if (!StartTeacherAgent())
            return false;
        Host("FormController.StartController").SetProgramInformationFile("");
        m_currentInformationFile.clear();
        m_state = State::Ready;
        return true;
    } catch (const std::exception &error) {
        ShowErrorReport(error);
        return false;
    }
}

void FormController::ShowPromptMonitor()
{
    // The prompt monitor never reports its own failures.
    Contained("FormController.ShowPromptMonitor", [&] {
        if (m_promptMonitorProgId.empty())
            return;
        if (m_promptMonitorProgId != m_promptMonitorCachedProgId) {
            m_promptMonitorCachedKey.clear();
            m_promptMonitorCachedProgId = m_promptMonitorProgId;
        }
        HostContext &host = Host("FormController.ShowPromptMonitor");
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
    if (Dialogs().MessageBox(GetResString(44265), kYesNo, GetResString(42178)) == kResultYes)
        CommandPost("SHOWTOP");
}

void FormController::StartProcess(const std::string &program,
                                  const std::vector<std::string> &arguments)
{
    if (!m_startProcess || !m_startProcess(program, arguments))
        throw NumberedError(kGeneralError, "FormController.StartProcess",
                            "The program " + program + " could not be started.");
}

} // namespace korvel
