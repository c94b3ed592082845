// Runs of compiled programs and utilities, the launchers and the fixture program.
#include "server/FormController.h"

#include "automation/HostContext.h"
#include "automation/NumberedError.h"
#include "server/MainWindow.h"
#include "server/ProgramInformation.h"
#include "server/TeacherAgent.h"
#include "services/ErrorReport.h"
#include "services/FileUtil.h"
#include "services/OperatorDialogs.h"
#include "services/RegEntry.h"
#include "services/StringRes.h"

#include <QProcess>

namespace korvel {

namespace {

// The completion command recorded before a part program or utility is posted to the agent.
constexpr const char *kRunComplete = "RUNCOMPLETE";

bool EnclosedInAt(const std::string &text)
{
    // True only for two or more characters with '@' at both ends, so a lone "@" is refused.
    return text.size() >= 2 && text.front() == '@' && text.back() == '@';
}

} // namespace

void FormController::SignalProgramStart()
{
    // Stops any signalled program first, so a second start posts AG /STOP before its AG /START.
    SignalProgramEnd();
    PostToAgent("AG /START", false);
    m_programSignalled = true;
}

void FormController::SignalProgramEnd()
{
    // Posts AG /STOP only after a start was signalled, so a second end in a row posts nothing.
    if (!m_programSignalled)
        return;
    PostToAgent("AG /STOP", false);
    m_programSignalled = false;
}

void FormController::RunPartProgram(const std::string &informationFile)
{
    // An empty file starts nothing; otherwise Part/Name "Clamp" posts "AG Clamp.Agent".
    if (informationFile.empty())
        return;
    const std::string name = ReadPartName(informationFile);
    m_completionCommand = kRunComplete;
    PostToAgent("AG " + name + ".Agent", true);
}

void FormController::RunPartUtility(const std::string &progId)
{
    m_completionCommand = kRunComplete;
    PostToAgent("AG " + progId, true);
}

void FormController::RunFixturePP(std::string &informationFile, bool &isAgent)
{
    try {
        // A missing file shows a notice and returns before isAgent is touched, so isAgent keeps
        // the caller's value.
        if (!FileExists(informationFile)) {
            Dialogs().MessageBox(GetResString(44263), kOkOnly | kInformation, GetResString(42050));
            return;
        }
        isAgent = false;
        const std::string name = ReadPartName(informationFile);
        RegEntry entry;
        // A server registered as <name>.Agent marks the fixture as an agent; nothing is started
        // here.
        if (!entry.GetServer(name + ".Agent").empty()) {
            isAgent = true;
            return;
        }
        // E.g. "/fix/partinfo.ini" with Name "Clamp" gives "/fix/Clamp.exe".
        const std::string executable
            = InformationFolderWithSeparator(informationFile) + name + ".exe";
        if (FileExists(executable)) {
            // The process starts only when the part information dialog returns true.
            if (Dialogs().PartInformation(InformationFolder(informationFile), informationFile))
                StartProcess(executable, {});
            return;
        }
        Dialogs().MessageBox(GetResStringFormat(40124, executable), kOkOnly | kInformation,
                             GetResString(42050));
        // With neither an agent nor a program, the caller's string is cleared.
        informationFile.clear();
    } catch (const std::exception &error) {
        ShowErrorReport(error);
    }
}

void FormController::EstablishReferenceFrame16()
{
    const int16_t choice = Dialogs().ChooseReferenceFrame();
    MainWindow &window = Window("FormController.EstablishReferenceFrame16");
    switch (choice) {
    case kAlignPart:
        window.CommandCheckTip0();
        AgentSendCommand(Variant("PM @" + GetResString(44316) + "@"));
        window.CommandAutoDatum(true);
        break;
    case kUseFixture: {
        window.CommandCheckTip0();
        AgentSendCommand(Variant("PM @" + GetResString(44317) + "@"));
        RegEntry settings;
        settings.OpenKey("Korvel\\Settings");
        const std::string userAlign = settings.GetString("ProgID_UserAlign");
        bool post = true;
        // Only "@file@" values name a fixture program: "@/fix/partinfo.ini@" yields
        // "/fix/partinfo.ini", and TEACH is then posted only if that fixture is a registered
        // agent. Any other value is posted as TEACH at once.
        if (EnclosedInAt(userAlign)) {
            std::string informationFile = userAlign.substr(1, userAlign.size() - 2);
            bool isAgent = false;
            RunFixturePP(informationFile, isAgent);
            post = isAgent;
        }
        if (post)
            window.PostCommand("TEACH " + userAlign);
        break;
    }
    case kContinueMachine:
        window.CommandCheckTip0();
        AgentSendCommand(Variant("SR 16,@Machine Alignment@"));
        break;
    default:
        break;
    }
}

bool FormController::RunUtilityOrProgram(const std::string &text)
{
    try {
        // Only the first character decides: "@/p/partinfo.ini@" gives "/p/partinfo.ini", and a
        // lone "@" gives an empty file.
        const bool program = !text.empty() && text.front() == '@';
        // "@" + information file + "@": a part program; anything else a utility ProgID.
        m_currentInformationFile
            = program ? text.substr(1, text.size() >= 2 ? text.size() - 2 : 0) : std::string();
        Host("FormController.RunUtilityOrProgram")
            .SetProgramInformationFile(m_currentInformationFile);
        MainWindow &window = Window("FormController.RunUtilityOrProgram");
        // Utilities run under "!" + ProgID. A local copy is passed because CommandSetRun may clear
        // its argument.
        std::string runFile = program ? m_currentInformationFile : "!" + text;
        window.CommandSetRun(runFile, false);
        return true;
    } catch (const std::exception &error) {
        ShowErrorReport(error);
        return false;
    }
}

void FormController::LaunchUtility()
{
    const std::string entry = Dialogs().SelectUtility();
    if (!entry.empty())
        RunUtilityOrProgram(entry);
}

void FormController::LaunchApplication()
{
    try {
        const std::string entry = Dialogs().SelectApplication();
        if (entry.empty())
            return;
        // Entries starting with "@" are part programs and go to run mode instead of a process.
        if (entry.front() == '@') {
            RunUtilityOrProgram(entry);
            return;
        }
        // A command line: split into program and arguments, never given to a shell.
        const QStringList parts = QProcess::splitCommand(QString::fromStdString(entry));
        // An entry of only spaces splits into nothing and starts nothing.
        if (parts.isEmpty())
            return;
        std::vector<std::string> arguments;
        for (qsizetype i = 1; i < parts.size(); ++i)
            arguments.push_back(parts[i].toStdString());
        StartProcess(parts.front().toStdString(), arguments);
    } catch (const std::exception &error) {
        ShowErrorReport(error);
    }
}

} // namespace korvel
