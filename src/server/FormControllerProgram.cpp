// The part program in hand: edit, measure, run, save, save as, choose.
#include "server/FormController.h"

#include "automation/HostContext.h"
#include "automation/NumberedError.h"
#include "automation/ProjectStore.h"
#include "automation/TextUtil.h"
#include "server/MainWindow.h"
#include "server/ProgramInformation.h"
#include "server/TextCommand.h"
#include "services/Contain.h"
#include "services/ErrorReport.h"
#include "services/FileUtil.h"
#include "services/OperatorDialogs.h"
#include "services/StringRes.h"

namespace korvel {

namespace {

// Resource id of the text shown when a queued TERMINATE is removed because the save failed.
constexpr int32_t kTextCloseStoppedUnsaved = 44980;

// Restores the normal pointer when the operation ends, however it ends.
class WaitPointer
{
public:
    // Sets the wait pointer on construction. The destructor resets it on every way out of the
    // scope, return or throw.
    explicit WaitPointer(MainWindow &window)
        : m_window(window)
    {
        m_window.SetWaitPointer(true);
    }
    ~WaitPointer()
    {
        // The reset runs inside Contained under its own source name.
        Contained("FormController.~WaitPointer", [&] { m_window.SetWaitPointer(false); });
    }

private:
    MainWindow &m_window;
};

// A program name names one folder inside the chosen folder, nothing else.
void CheckProgramName(const std::string &name)
{
    // Rejects an empty name, "." and "..", and any name containing '/' or a NUL, e.g. "a/b". The
    // throw is reported by SaveProgramAs, which then returns false.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos
        || name.find('\0') != std::string::npos)
        throw NumberedError(kGeneralError, "FormController.SaveProgramAs",
                            "\"" + name + "\" cannot name a part program.");
}

} // namespace

// Matches by substring over the whole queued text, so a command containing TERMINATE anywhere
// counts.
bool FormController::QueueHoldsTerminate() const
{
    for (const std::string &command : m_queue) {
        if (command.find("TERMINATE") != std::string::npos)
            return true;
    }
    return false;
}

// Returns true to let the caller go on when there are no unsaved changes, when the answer is No
// and the changes are discarded, or when a save succeeds. Cancel, any other answer, or a failed
// save give false.
bool FormController::PromptSaveChanges()
{
    MainWindow &window = Window("FormController.PromptSaveChanges");
    if (!window.PartChanged())
        return true;
    // With the end of the work queued a Cancel would only skip this command, not the end.
    const int16_t buttons = QueueHoldsTerminate() ? kYesNo : kYesNoCancel;
    const int16_t answer = Dialogs().MessageBox(GetResString(44007), buttons, GetResString(42178));
    if (answer == kResultNo)
        return true;
    if (answer != kResultYes)
        return false;
    const std::string current = window.CurrentPif();
    // The scratch program has no place of its own, so it goes through Save As; any other program
    // is saved to its current information file.
    const bool saved = IsScratch(current) ? SaveProgramAs() : window.CommandSave(current);
    if (!saved && QueueHoldsTerminate()) {
        // The operator wanted the work kept, and it has not been saved (the reason has been
        // shown): the end of the work queued behind this prompt would throw it away.
        std::erase_if(m_queue, [](const std::string &command) {
            return SplitTextCommand(command).word == "TERMINATE";
        });
        Dialogs().MessageBox(GetResString(kTextCloseStoppedUnsaved), kOkOnly | kExclamation,
                             GetResString(42178));
    }
    // A false result here stops the calling command from replacing the unsaved program.
    return saved;
}

// The steps run in this order: rewrite a scratch file, set the host, set m_currentInformationFile
// and the window program, check zeros, run EditInit only for scratch, and send the display mode.
// The wait pointer covers every step. Errors are reported and give false.
bool FormController::OpenForEdit(const std::string &informationFile)
{
    try {
        MainWindow &window = Window("FormController.OpenForEdit");
        WaitPointer wait(window);
        const bool scratch = IsScratch(informationFile);
        // A scratch file is rewritten with the scratch program name before the host or the window
        // sees it.
        if (scratch)
            WriteScratchInformationFile(informationFile, kScratchProgramName);
        Host("FormController.OpenForEdit").SetProgramInformationFile(informationFile);
        m_currentInformationFile = informationFile;
        window.CommandSetProgram(informationFile);
        // EditCheckZeros reports its own errors, so a failure there does not end this method.
        EditCheckZeros();
        if (scratch)
            EditInit();
        SendDisplayMode();
        return true;
    } catch (const std::exception &error) {
        ShowErrorReport(error);
        return false;
    }
}

// Always works on the scratch information file. The steps match a scratch OpenForEdit, except that
// the window enters measure mode with the auto-datum check on, and CheckReferenceFrame16 runs
// last.
bool FormController::StartMeasureMode()
{
    try {
        MainWindow &window = Window("FormController.StartMeasureMode");
        {
            // The inner scope ends the wait pointer before CheckReferenceFrame16 runs, so that
            // check runs with the normal pointer.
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
        // A throw from here is reported and returns false, with measure mode already set up.
        CheckReferenceFrame16();
        return true;
    } catch (const std::exception &error) {
        ShowErrorReport(error);
        return false;
    }
}

// Runs neither EditInit nor the display mode. An empty file, as RUNMODE passes, goes unchanged to
// both the host and the window.
bool FormController::StartRunMode(const std::string &informationFile)
{
    try {
        Host("FormController.StartRunMode").SetProgramInformationFile(informationFile);
        m_currentInformationFile = informationFile;
        // The window receives a local copy; the argument itself is never passed to it.
        std::string file = informationFile;
        Window("FormController.StartRunMode").CommandSetRun(file, false);
        EditCheckZeros();
        return true;
    } catch (const std::exception &error) {
        ShowErrorReport(error);
        return false;
    }
}

// The scratch program goes through SaveProgramAs. An unchanged program returns false without
// saving; otherwise the window's save result is returned.
bool FormController::SaveProgram()
{
    MainWindow &window = Window("FormController.SaveProgram");
    const std::string current = window.CurrentPif();
    if (IsScratch(current))
        return SaveProgramAs();
    if (!window.PartChanged())
        return false;
    return window.CommandSave(current);
}

bool FormController::SaveProgramAs()
{
    try {
        MainWindow &window = Window("FormController.SaveProgramAs");
        PartSelectionOptions options;
        options.validateName = true;
        const PartSelection selection = Dialogs().SelectPart(options);
        // A cancelled selection or an empty name returns false before anything is written.
        if (!selection.chosen || selection.name.empty())
            return false;
        CheckProgramName(selection.name);
        const std::string target = InformationFileOf(selection.folder, selection.name);
        // An existing file must be confirmed before it is overwritten. A new name first gets a
        // project from the store, and without a store the save fails.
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
        // The source falls back to m_currentInformationFile when the window has no current file.
        // Copying is skipped when there is no source or it is the target itself.
        if (source.empty())
            source = m_currentInformationFile;
        if (!source.empty() && source != target)
            CopyInformationFile(source, target);
        // Name and Language are written after the copy, so they replace any copied values.
        WriteInformationValue(target, "Part", "Name", selection.name);
        WriteInformationValue(target, "Part", "Language", "VisualBasic");
        // The host is pointed at the new file before the window saves to it.
        Host("FormController.SaveProgramAs").SetProgramInformationFile(target);
        // A failing save has been reported by the window.
        return window.CommandSave(target);
    } catch (const std::exception &error) {
        ShowErrorReport(error);
        return false;
    }
}

std::string FormController::SelectProgramToOpen()
{
    PartSelectionOptions options;
    // Opening needs an existing program with its source; the run selection below requires only
    // existence.
    options.mustExist = true;
    options.sourceRequired = true;
    const PartSelection selection = Dialogs().SelectPart(options);
    // A cancelled selection or an empty name yields an empty string, which the callers treat as
    // "nothing chosen".
    if (!selection.chosen || selection.name.empty())
        return {};
    return InformationFileOf(selection.folder, selection.name);
}

std::string FormController::SelectProgramToRun()
{
    PartSelectionOptions options;
    options.mustExist = true;
    // The only difference from SelectProgramToOpen is that source is not required.
    const PartSelection selection = Dialogs().SelectPart(options);
    if (!selection.chosen || selection.name.empty())
        return {};
    return InformationFileOf(selection.folder, selection.name);
}

} // namespace korvel
