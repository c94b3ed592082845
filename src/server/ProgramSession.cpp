/*
 * Handles the part program in hand. It prepares and tracks a scratch program folder, opens
 * programs for edit, measure or run, and saves them, asking first when they have changed. It also
 * offers teach work left by an earlier run, and starts fixture programs, utilities and outside
 * applications. The window, the host context and the common data are reached only through the
 * Links callbacks, and a missing one raises a NumberedError; machine commands go through
 * AgentHost. PrepareScratch fills the scratch paths, settings and project store that IsScratch,
 * SaveProgramAs and the mode starts rely on. Many entry points catch exceptions and show them in
 * the error report box.
 */
#include "server/ProgramSession.h"

#include "automation/ComponentRegistry.h"
#include "automation/HostContext.h"
#include "automation/NumberedError.h"
#include "automation/ProjectStore.h"
#include "automation/TextUtil.h"
#include "server/AgentHost.h"
#include "server/CommandQueue.h"
#include "server/MainWindow.h"
#include "server/ProgramInformation.h"
#include "server/ScratchFolder.h"
#include "server/TeachJournal.h"
#include "services/CommandLine.h"
#include "services/CommonTexts.h"
#include "services/Contain.h"
#include "services/ErrorReport.h"
#include "services/FileUtil.h"
#include "services/OperatorDialogs.h"
#include "services/RegEntry.h"
#include "services/StringRes.h"
#include "services/Trace.h"

#include <QProcess>

#include <filesystem>

namespace korvel {

namespace {

// Resource text shown after a save failed and the queued end of the work was dropped.
constexpr int32_t kTextCloseStoppedUnsaved = 44980;

// Restores the normal pointer when the operation ends, however it ends.
class WaitPointer
{
public:
    explicit WaitPointer(MainWindow &window)
        : m_window(window)
    {
        m_window.SetWaitPointer(true);
    }
    ~WaitPointer()
    {
        // Goes through Contained because it runs in a destructor, possibly while an exception from
        // the operation is unwinding.
        Contained("ProgramSession.~WaitPointer", [&] { m_window.SetWaitPointer(false); });
    }

private:
    // Held by reference: each WaitPointer lives inside a scope that already holds the window.
    MainWindow &m_window;
};

// A program name names one folder inside the chosen folder, nothing else.
void CheckProgramName(const std::string &name)
{
    // Refuses "", ".", "..", any "/" and an embedded NUL. So "Clamp" passes, but "a/b" or ".."
    // cannot lead the target outside one folder below the chosen one.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos
        || name.find('\0') != std::string::npos)
        throw NumberedError(kGeneralError, "FormController.SaveProgramAs",
                            "\"" + name + "\" cannot name a part program.");
}

// A machine property that is "true"; Null counts as not true.
bool PropertyIsTrue(const Variant &value)
{
    return !value.IsNull() && value.ToBoolean();
}

bool EnclosedInAt(const std::string &text)
{
    return text.size() >= 2 && text.front() == '@' && text.back() == '@';
}

bool StartDetachedProcess(const std::string &program, const std::vector<std::string> &arguments)
{
    QStringList list;
    for (const std::string &argument : arguments)
        list << QString::fromStdString(argument);
    // False when the program cannot be started; a started program runs on independently of this
    // process.
    return QProcess::startDetached(QString::fromStdString(program), list);
}
} // namespace

ProgramSession::ProgramSession(Links links, CommandQueue &queue, AgentHost &agents)
    : m_links(std::move(links))
    , m_queue(queue)
    , m_agents(agents)
    , m_startProcess(StartDetachedProcess)
{
}

ProgramSession::~ProgramSession() = default;

MainWindow &ProgramSession::Window(const char *source) const
{
    // The link is a callback asked afresh on each call, so a window that has gone raises a
    // NumberedError naming source instead of being used.
    MainWindow *window = m_links.window ? m_links.window() : nullptr;
    if (!window)
        throw NumberedError(kGeneralError, source, "The teach window is not loaded.");
    return *window;
}

HostContext &ProgramSession::Host(const char *source) const
{
    HostContext *host = m_links.host ? m_links.host() : nullptr;
    if (!host)
        throw NumberedError(kGeneralError, source, "The controller has no host context.");
    return *host;
}

bool ProgramSession::IsScratch(const std::string &informationFile) const
{
    // Compared without regard to letter case, so a path that differs from the scratch file only in
    // case still counts as scratch.
    return EqualsNoCase(informationFile, m_scratchInformationFile);
}

void ProgramSession::PrepareScratch()
{
    // The order matters: the scratch paths and settings are read and the folder is cleared. Left
    // journals are then collected, and last the project store is created and the scratch
    // information written into the cleared folder.
    RegEntry settings;
    settings.OpenKey("Korvel\\Settings");
    m_scratchFolder = settings.GetString("QuickTeach");
    RegEntry common;
    common.OpenKey("Common");
    m_repositoryRoot = common.GetString("RepositoryRoot");
    m_scratchInformationFile = CombinePath(m_scratchFolder, kInformationFileName);

    // Throws when no host context is linked, so PrepareScratch needs one.
    m_settings = ReadTeachSettings(Host("FormController.Initialize").UserKey());

    // Only a recognisable scratch folder is emptied; unsaved taught work is kept aside.
    const std::string recovered = ClearScratchFolder(m_scratchFolder, m_repositoryRoot);
    if (!recovered.empty())
        WriteTrace("The unsaved scratch program was kept in " + recovered);
    // Kept in m_leftWork until OfferLeftWork presents them.
    m_leftWork = FindLeftJournals(TeachJournalFolder(m_repositoryRoot));

    const std::string storeProgId = settings.GetString("PartProjectManagerProgID");
    m_projectStore = ComponentRegistry::Instance().CreateAs<ProjectStore>(storeProgId);
    m_projectStore->CreateProject(0, m_repositoryRoot, kScratchProgramName, true);

    // Written key by key, so any other keys of the file stay as they are.
    WriteInformationValue(m_scratchInformationFile, "Part", "Name", kScratchProgramName);
    WriteInformationValue(m_scratchInformationFile, "Part", "Language", "VisualBasic");
    // Marked only after both keys were written, since a failed write throws first.
    MarkScratchFolder(m_scratchFolder);
}

void ProgramSession::Close()
{
    // Without a store, SaveProgramAs refuses new programs with a NumberedError; overwriting an
    // existing one still works.
    m_projectStore.reset();
}

void ProgramSession::SetCurrent(const std::string &informationFile, const char *source)
{
    // Host first: when no host is linked, the throw leaves m_currentInformationFile unchanged.
    Host(source).SetProgramInformationFile(informationFile);
    m_currentInformationFile = informationFile;
}

void ProgramSession::StartProcess(const std::string &program,
                                  const std::vector<std::string> &arguments)
{
    // A missing starter and a failed start raise the same NumberedError.
    if (!m_startProcess || !m_startProcess(program, arguments))
        throw NumberedError(kGeneralError, "FormController.StartProcess",
                            "The program " + program + " could not be started.");
}

bool ProgramSession::PromptSaveChanges()
{
    // True lets the caller go on: nothing changed, the operator chose No, or the save succeeded.
    // Cancel and a failed save give false.
    MainWindow &window = Window("FormController.PromptSaveChanges");
    if (!window.PartChanged())
        return true;
    // With the end of the work queued a Cancel would only skip this command, not the end.
    const int16_t buttons = m_queue.HoldsTerminate() ? kYesNo : kYesNoCancel;
    const int16_t answer = Dialogs().MessageBox(GetResString(44007), buttons, GetResString(42178));
    if (answer == kResultNo) {
        // The operator threw the changes away: nothing is left to journal.
        window.PartChangedClear();
        return true;
    }
    if (answer != kResultYes)
        return false;
    const std::string current = window.CurrentPif();
    // The scratch program has no place of its own, so it is saved through SaveProgramAs, which
    // asks for a name and folder.
    const bool saved = IsScratch(current) ? SaveProgramAs() : window.CommandSave(current);
    if (!saved && m_queue.HoldsTerminate()) {
        // The operator wanted the work kept, and it has not been saved (the reason has been
        // shown): the end of the work queued behind this prompt would throw it away.
        m_queue.DropTerminate();
        Dialogs().MessageBox(GetResString(kTextCloseStoppedUnsaved), kOkOnly | kExclamation,
                             GetResString(42178));
    }
    return saved;
}

void ProgramSession::OfferLeftWork()
{
    // The list is swapped out first, so the work is offered at most once even if this is called
    // again.
    if (m_leftWork.empty())
        return;
    std::vector<TeachJournalEntry> left;
    left.swap(m_leftWork);
    // Keeping an entry aside writes its new place to the trace.
    auto keepAside = [this](const TeachJournalEntry &entry) {
        Contained("FormController.OfferLeftWork", [&] {
            WriteTrace("Unsaved teach work was kept in "
                       + KeepJournalAside(entry, m_repositoryRoot));
        });
    };
    // Only one program can be in the editor: the newest work is offered, older work is kept.
    for (size_t i = 1; i < left.size(); ++i)
        keepAside(left[i]);
    // The first entry is offered; the loop above kept all the others aside.
    const TeachJournalEntry &work = left.front();
    if (work.program.empty() && work.mainText.empty()) {
        keepAside(work); // not readable as a program: kept as it is
        return;
    }
    const int16_t answer
        = Dialogs().MessageBox(GetResStringFormat(44910, work.program, work.written),
                               kYesNo | kQuestion, GetResString(42178));
    if (answer != kResultYes) {
        keepAside(work);
        return;
    }
    // The restore replaces the program in hand: its unsaved changes are asked about first (a
    // scripted start may have taught something already). Cancel keeps the left work aside.
    if (Window("FormController.OfferLeftWork").PartChanged() && !PromptSaveChanges()) {
        keepAside(work);
        return;
    }
    try {
        // Restored into the scratch folder; when that throws, the work is kept aside and the error
        // text is shown.
        RestoreJournal(work, m_scratchFolder);
    } catch (const std::exception &error) {
        keepAside(work);
        Dialogs().MessageBox(GetResStringFormat(44911, error.what()), kOkOnly | kExclamation,
                             GetResString(42178));
        return;
    }
    // Opened without initialising, since EditInit would clear the editor and with it the restored
    // work. It is then marked changed, so that closing asks to save it.
    if (OpenForEdit(m_scratchInformationFile, false)) {
        Window("FormController.OfferLeftWork").SetCheckAutoDatum(true);
        Window("FormController.OfferLeftWork").SignalPartChanged();
    }
    // The restored work is in the scratch folder and, as a changed program, in this run's own
    // journal from the next change on; the left journal has served.
    RemoveLeftJournal(work);
}

bool ProgramSession::OpenForEdit(const std::string &informationFile, bool initialise)
{
    try {
        MainWindow &window = Window("FormController.OpenForEdit");
        // The normal pointer returns when the function leaves, also through the catch below,
        // because the WaitPointer ends first.
        WaitPointer wait(window);
        // A scratch file is rewritten to its three lines before the window opens it.
        const bool scratch = IsScratch(informationFile);
        if (scratch)
            WriteScratchInformationFile(informationFile, kScratchProgramName);
        Host("FormController.OpenForEdit").SetProgramInformationFile(informationFile);
        m_currentInformationFile = informationFile;
        window.CommandSetProgram(informationFile);
        EditCheckZeros();
        // Only a scratch program opened with initialise gets the header lines of EditInit; other
        // programs keep their text.
        if (scratch && initialise)
            EditInit();
        SendDisplayMode();
        return true;
    } catch (const std::exception &error) {
        ShowErrorReport(error);
        return false;
    }
}

bool ProgramSession::StartMeasureMode()
{
    try {
        MainWindow &window = Window("FormController.StartMeasureMode");
        {
            // Scoped so that the normal pointer is back before CheckReferenceFrame16, which may
            // wait on the reference frame dialog.
            WaitPointer wait(window);
            Host("FormController.StartMeasureMode")
                .SetProgramInformationFile(m_scratchInformationFile);
            m_currentInformationFile = m_scratchInformationFile;
            WriteScratchInformationFile(m_scratchInformationFile, kScratchProgramName);
            window.CommandSetMeasure();
            window.SetCheckAutoDatum(true);
            EditCheckZeros();
            EditInit();
            SendDisplayMode();
        }
        // Outside the pointer scope; a throw here (no common data) is shown by the catch below.
        CheckReferenceFrame16();
        return true;
    } catch (const std::exception &error) {
        ShowErrorReport(error);
        return false;
    }
}

bool ProgramSession::StartRunMode(const std::string &informationFile)
{
    try {
        Host("FormController.StartRunMode").SetProgramInformationFile(informationFile);
        m_currentInformationFile = informationFile;
        // A copy, because CommandSetRun may clear its argument.
        std::string file = informationFile;
        Window("FormController.StartRunMode").CommandSetRun(file, false);
        EditCheckZeros();
        return true;
    } catch (const std::exception &error) {
        ShowErrorReport(error);
        return false;
    }
}

bool ProgramSession::SaveProgram()
{
    MainWindow &window = Window("FormController.SaveProgram");
    const std::string current = window.CurrentPif();
    // The scratch program always goes through SaveProgramAs, changed or not; an unchanged named
    // program returns false without writing.
    if (IsScratch(current))
        return SaveProgramAs();
    if (!window.PartChanged())
        return false;
    return window.CommandSave(current);
}

bool ProgramSession::SaveProgramAs()
{
    try {
        MainWindow &window = Window("FormController.SaveProgramAs");
        PartSelectionOptions options;
        options.validateName = true;
        const PartSelection selection = Dialogs().SelectPart(options);
        // Cancel or an empty name returns false with nothing created.
        if (!selection.chosen || selection.name.empty())
            return false;
        CheckProgramName(selection.name);
        const std::string target = InformationFileOf(selection.folder, selection.name);
        // An existing target is overwritten only after a Yes; a new one first gets its project
        // from the store.
        if (FileExists(target)) {
            if (Dialogs().MessageBox(GetResStringFormat(44008, selection.name), kYesNo,
                                     GetResString(42178))
                != kResultYes)
                return false;
        } else {
            if (!m_projectStore)
                throw NumberedError(kGeneralError, "FormController.SaveProgramAs",
                                    "The part-program project store is not available.");
            m_projectStore->CreateProject(0, selection.folder, selection.name, std::nullopt);
        }
        // The settings of the program in hand (report settings and keys of other programs)
        // travel with it.
        std::string source = window.CurrentPif();
        if (source.empty())
            source = m_currentInformationFile;
        // Skipped when source is target, so a file is never copied onto itself. E.g. scratch
        // "/qt/partinfo.ini" saved as Clamp in "/parts" is copied to "/parts/Clamp/partinfo.ini",
        // which then gets Name=Clamp.
        if (!source.empty() && source != target)
            CopyInformationFile(source, target);
        WriteInformationValue(target, "Part", "Name", selection.name);
        WriteInformationValue(target, "Part", "Language", "VisualBasic");
        // The host learns the new file before the window saves under it.
        Host("FormController.SaveProgramAs").SetProgramInformationFile(target);
        // A failing save has been reported by the window.
        return window.CommandSave(target);
    } catch (const std::exception &error) {
        ShowErrorReport(error);
        return false;
    }
}

std::string ProgramSession::SelectProgramToOpen()
{
    PartSelectionOptions options;
    options.mustExist = true;
    // Opening also needs the program's source, which running does not; both selections give "" on
    // cancel.
    options.sourceRequired = true;
    const PartSelection selection = Dialogs().SelectPart(options);
    if (!selection.chosen || selection.name.empty())
        return {};
    return InformationFileOf(selection.folder, selection.name);
}

std::string ProgramSession::SelectProgramToRun()
{
    PartSelectionOptions options;
    options.mustExist = true;
    const PartSelection selection = Dialogs().SelectPart(options);
    if (!selection.chosen || selection.name.empty())
        return {};
    return InformationFileOf(selection.folder, selection.name);
}

void ProgramSession::PostHeaderLine(const std::string &command, const std::string &line)
{
    // Without agents nothing is written, not even the editor line. The command, if any, is posted
    // before the line is inserted as the record of 1 and the line.
    if (!m_agents.Present())
        return;
    if (!command.empty())
        m_agents.Post(command, false);
    Window("FormController.PostHeaderLine")
        .CommandInstruction(Variant::ArrayOf({Variant(int16_t(1)), Variant(line)}));
}

void ProgramSession::EditInit()
{
    try {
        MainWindow &window = Window("FormController.EditInit");
        // Clears the editor and calls CommandRun before any header line is inserted.
        window.CommandClear();
        window.CommandRun();

        HostContext &host = Host("FormController.EditInit");
        const bool dcc = PropertyIsTrue(host.MachineProperty("DCCAVAILABLE"));
        const bool rotaryTable = PropertyIsTrue(host.MachineProperty("ROTARYTABLEAVAILABLE"));
        const Variant suppressIL = host.MachineProperty("SuppressIL");
        // Unlike PropertyIsTrue, the IL line needs SuppressIL present and false: Null adds no
        // line, and neither does true.
        if (!suppressIL.IsNull() && !suppressIL.ToBoolean())
            PostHeaderLine("", "TQString \"IL\"");

        // Read again on each init, so settings changed since PrepareScratch apply.
        m_settings = ReadTeachSettings(host.UserKey());
        for (const HeaderLine &header : SettingsHeaderLines(m_settings))
            PostHeaderLine(header.command, header.line);
        // Kept for SendDisplayMode, which sends it after each open for edit and each measure
        // start.
        m_displayModeCommand = DisplayModeCommand(m_settings);

        if (dcc) {
            // The defaults of 4 linear and 3 rotary decimals stand without common data and replace
            // a 0 from it. E.g. S6A(1)=0 and S6A(2)=5 give 4 and 5.
            int linearDecimals = 4;
            int rotaryDecimals = 3;
            if (auto common = m_links.commonData ? m_links.commonData() : nullptr) {
                linearDecimals = common->S6A(1);
                rotaryDecimals = common->S6A(2);
                if (linearDecimals == 0)
                    linearDecimals = 4;
                if (rotaryDecimals == 0)
                    rotaryDecimals = 3;
            }
            for (const HeaderLine &header :
                 MotionHeaderLines(m_settings, linearDecimals, rotaryDecimals, rotaryTable))
                PostHeaderLine(header.command, header.line);
        }
        // Cleared last, so the inserted header lines do not count as unsaved changes.
        window.PartChangedClear();
    } catch (const std::exception &error) {
        ShowErrorReport(error);
    }
}

void ProgramSession::EditCheckZeros()
{
    // Fetched once, so the end can tell whether the same window is still linked.
    MainWindow *window = m_links.window ? m_links.window() : nullptr;
    bool waiting = false;
    try {
        // SetZeros is true once after the readout first showed SET, so the question is asked at
        // most once for it.
        if (!window || !window->SetZeros())
            return;
        if (Dialogs().MessageBox(GetResString(44270), kYesNo, GetResString(42178)) != kResultYes)
            return;
        if (window) {
            window->SetWaitPointer(true);
            waiting = true;
        }
        // Sent only after a Yes. The wait pointer was set first and is reset below even when a
        // command throws.
        m_agents.Send(Variant("OW @" + GetResString(44277) + "@"));
        m_agents.Send(Variant("ZZ"));
    } catch (const std::exception &error) {
        ShowErrorReport(error);
    }
    // The window may have gone while the commands were waiting.
    if (waiting && m_links.window && m_links.window() == window) {
        Contained("FormController.EditCheckZeros", [&] { window->SetWaitPointer(false); });
    }
}

void ProgramSession::SendDisplayMode()
{
    // Nothing is sent without agents or while no display mode command has been chosen.
    if (m_agents.Present() && !m_displayModeCommand.empty())
        m_agents.Send(Variant(m_displayModeCommand));
}

void ProgramSession::CheckReferenceFrame16()
{
    // RT 16 goes out before common data is checked. When s7 is 0, the reference frame dialog
    // follows with a second RT 16; any other value leads to TIP0 (when a poster is linked) and RR
    // 16.
    m_agents.Send(Variant("RT 16"));
    auto common = m_links.commonData ? m_links.commonData() : nullptr;
    if (!common)
        throw NumberedError(kGeneralError, "FormController.CheckReferenceFrame16",
                            "The common data object is not available.");
    if (common->s7() == 0) {
        EstablishReferenceFrame16();
        m_agents.Send(Variant("RT 16"));
        return;
    }
    if (m_links.commandPost)
        m_links.commandPost("TIP0");
    m_agents.Send(Variant("RR 16"));
}

void ProgramSession::RunFixturePP(std::string &informationFile, bool &isAgent)
{
    // An existing file has three outcomes: a registered <name>.Agent sets isAgent; a <name>.exe
    // beside the file starts after the part information dialog returns true; with neither, a
    // notice is shown and informationFile is cleared. A missing file shows a notice and leaves
    // isAgent as the caller set it.
    try {
        if (!FileExists(informationFile)) {
            Dialogs().MessageBox(GetResString(44263), kOkOnly | kInformation,
                                 GetResString(kTextNoticeTitle));
            return;
        }
        isAgent = false;
        const std::string name = ReadPartName(informationFile);
        RegEntry entry;
        if (!entry.GetServer(name + ".Agent").empty()) {
            isAgent = true;
            return;
        }
        const std::string executable
            = InformationFolderWithSeparator(informationFile) + name + ".exe";
        if (FileExists(executable)) {
            if (Dialogs().PartInformation(InformationFolder(informationFile), informationFile))
                StartProcess(executable, {});
            return;
        }
        Dialogs().MessageBox(GetResStringFormat(40124, executable), kOkOnly | kInformation,
                             GetResString(kTextNoticeTitle));
        informationFile.clear();
    } catch (const std::exception &error) {
        ShowErrorReport(error);
    }
}

void ProgramSession::EstablishReferenceFrame16()
{
    const int16_t choice = Dialogs().ChooseReferenceFrame();
    MainWindow &window = Window("FormController.EstablishReferenceFrame16");
    // Any choice other than the three cases does nothing further.
    switch (choice) {
    case kAlignPart:
        window.CommandCheckTip0();
        m_agents.Send(Variant("PM @" + GetResString(44316) + "@"));
        window.CommandAutoDatum(true);
        break;
    case kUseFixture: {
        window.CommandCheckTip0();
        m_agents.Send(Variant("PM @" + GetResString(44317) + "@"));
        RegEntry settings;
        settings.OpenKey("Korvel\\Settings");
        const std::string userAlign = settings.GetString("ProgID_UserAlign");
        bool post = true;
        // Only "@file@" values name a fixture program, and TEACH is then posted only when that
        // fixture is a registered agent. Any other value, such as a ProgID, is posted as "TEACH "
        // + value at once.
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
        m_agents.Send(Variant("SR 16,@Machine Alignment@"));
        break;
    default:
        break;
    }
}

bool ProgramSession::RunUtilityOrProgram(const std::string &text)
{
    try {
        const bool program = !text.empty() && text.front() == '@';
        // "@" + information file + "@": a part program; anything else a utility ProgID.
        m_currentInformationFile
            = program ? text.substr(1, text.size() >= 2 ? text.size() - 2 : 0) : std::string();
        Host("FormController.RunUtilityOrProgram")
            .SetProgramInformationFile(m_currentInformationFile);
        MainWindow &window = Window("FormController.RunUtilityOrProgram");
        // Utilities run as "!" + ProgID. A local copy is passed since CommandSetRun may clear its
        // argument.
        std::string runFile = program ? m_currentInformationFile : "!" + text;
        window.CommandSetRun(runFile, false);
        return true;
    } catch (const std::exception &error) {
        ShowErrorReport(error);
        return false;
    }
}

void ProgramSession::LaunchUtility()
{
    const std::string entry = Dialogs().SelectUtility();
    if (!entry.empty())
        RunUtilityOrProgram(entry);
}

void ProgramSession::LaunchApplication()
{
    try {
        const std::string entry = Dialogs().SelectApplication();
        if (entry.empty())
            return;
        // Entries starting with "@" are part programs, run through run mode rather than as a
        // process.
        if (entry.front() == '@') {
            RunUtilityOrProgram(entry);
            return;
        }
        // A command line: split into program and arguments, never given to a shell. A line that
        // cannot be split (an open quotation mark) is refused rather than started wrongly.
        std::optional<std::vector<std::string>> parts = SplitCommandLine(entry);
        if (!parts || parts->empty()) {
            Dialogs().MessageBox(GetResStringFormat(40620, entry), kOkOnly | kExclamation,
                                 GetResString(kTextNoticeTitle));
            return;
        }
        // Copied before the erase, which destroys the first element; what remains are the
        // arguments.
        const std::string program = parts->front();
        parts->erase(parts->begin());
        StartProcess(program, *parts);
    } catch (const std::exception &error) {
        ShowErrorReport(error);
    }
}

} // namespace korvel
