// The dispatcher: the one place that knows the whole text-command vocabulary.
#include "server/FormController.h"

#include "automation/HostContext.h"
#include "automation/NumberedError.h"
#include "automation/PartDisplay.h"
#include "server/LoopDialog.h"
#include "server/MainWindow.h"
#include "server/Teacher.h"
#include "server/TeacherAgent.h"
#include "server/TextCommand.h"
#include "services/ErrorReport.h"
#include "services/Help.h"
#include "services/OperatorDialogs.h"
#include "services/StringRes.h"

namespace korvel {

namespace {

// Source name for every window, agent and host lookup made in this file.
constexpr const char *kSource = "FormController.DispatchCommand";

// Words after which the controller looks whether its task agent still exists.
bool NeedsRestartCheck(const std::string &word)
{
    // Exact, case-sensitive comparison, so "debugstep" does not match. This list matches the words
    // registered with kRestartCheck.
    return word == "DEBUGSTEP" || word == "DEBUGSTEPNEXT" || word == "TQB"
        || word == "ABORTPROGRAM";
}

} // namespace

// Returns false only for TERMINATE or when the agent could not be restarted. Every handled,
// unknown, refused or failed command gives true. Steps run in this order: the busy refusal,
// cancelling the window's active command, TERMINATE, the part-display words, the window table, the
// remaining chain, and finally the agent restart check.
bool FormController::DispatchCommand(const std::string &word, const std::string &argument)
{
    // While m_busyCount is above zero, words picked by IsBusyRefused get a message box and are
    // skipped, yet still return true as handled.
    if (m_busyCount > 0 && IsBusyRefused(word)) {
        Dialogs().MessageBox(GetResString(44011), kOkOnly, GetResString(42050));
        return true;
    }
    try {
        // The window's active command is cancelled for every word, TERMINATE included, before any
        // handler runs.
        if (m_window)
            m_window->CancelActiveCommand(word);

        // Returning here skips both the handlers and the restart check, so no agent is restarted
        // on the way out.
        if (word == "TERMINATE")
            return false;
        // Part-display words are tried before the window table, and the first helper that returns
        // true ends the search.
        if (DispatchPartDisplayCommand(word) || DispatchWindowCommand(word)) {
            // done
        } else if (word == "RESETMEASURE") {
            SignalProgramStart();
        } else if (word == "TQB") {
            // Agent throws when there is no task agent, and the error is reported by the catch
            // below.
            Agent(kSource).CommandSend(Variant(argument));
        } else if (word == "OFFLINEINSTRUCT") {
            Window(kSource).CommandOfflineInstruction(argument);
        } else if (word == "TEACH") {
            // An argument "X1" is posted as "AG X1".
            PostToAgent("AG " + argument, true);
        } else if (word == "TEACHAUTODATUM") {
            MainWindow &window = Window(kSource);
            // A pending auto datum is posted first and its flag cleared, so it precedes the taught
            // line and goes out once.
            if (window.AutoDatum()) {
                PostToAgent("AG " + window.GetAutoDatumCommand(), true);
                window.SetAutoDatum(false);
            }
            PostToAgent("AG " + argument, true);
        } else if (word == "INSTRUCTIONS") {
            DrainInstructions();
        } else if (word == "GEN_ERROR") {
            SignalError(9999,
                        "[Intentionally Generated Error with a Long Source that will wrap into "
                        "three lines",
                        "Error Description: Software Generated Error with an Extra Long "
                        "Description that will also wrap into three lines]");
        } else if (word == "SETWORKPLANE") {
            // Posted without a prefix and with false, unlike the "AG " lines.
            PostToAgent(argument, false);
        } else if (word == "NEW") {
            if (PromptSaveChanges()) {
                // NEW edits the scratch information file with the auto-datum check on; OPEN
                // further down turns that check off.
                OpenForEdit(m_scratchInformationFile);
                Window(kSource).SetCheckAutoDatum(true);
            }
        } else if (word == "EDIT") {
            if (PromptSaveChanges())
                OpenForEdit(argument);
        } else if (word == "MEASURE") {
            if (PromptSaveChanges())
                StartMeasureMode();
        } else if (word == "SAVEPROMPT") {
            // The answer is not used; the prompt and any save it makes are the whole effect.
            PromptSaveChanges();
        } else if (word == "RUN") {
            if (PromptSaveChanges()) {
                const std::string chosen = SelectProgramToRun();
                // An empty choice, meaning cancelled or no name, starts nothing.
                if (!chosen.empty())
                    StartRunMode(chosen);
            }
        } else if (word == "REPEAT") {
            Window(kSource).CommandRepeat();
        } else if (word == "RUNMODE") {
            if (PromptSaveChanges())
                StartRunMode("");
        } else if (word == "RUNAPPLICATIONS") {
            LaunchApplication();
        } else if (word == "RUNUTILITIES") {
            LaunchUtility();
        } else if (word == "OPEN") {
            if (PromptSaveChanges()) {
                const std::string chosen = SelectProgramToOpen();
                if (!chosen.empty()) {
                    OpenForEdit(chosen);
                    Window(kSource).SetCheckAutoDatum(false);
                }
            }
        } else if (word == "SAVEAS") {
            // The help tip is set only when the save returned true.
            if (SaveProgramAs())
                Window(kSource).SetHelpTips(GetResString(44013));
        } else if (word == "SAVE") {
            if (SaveProgram())
                Window(kSource).SetHelpTips(GetResString(44013));
        } else if (word == "ABORTPROGRAM") {
            AgentAbort();
        } else if (word == "INTERRUPT") {
            AgentInterrupt(argument);
        } else if (word == "EXITREQUEST") {
            // m_teacher is weak, so once the teacher no longer exists the request is dropped.
            if (auto teacher = m_teacher.lock())
                teacher->SignalExitRequest();
        } else if (word == "ABOUT") {
            Dialogs().ShowAbout();
        } else if (word == "NOREF16") {
            EstablishReferenceFrame16();
        } else if (word == "HELPCONTENTS") {
            ShowHelpContents();
        } else if (word == "HELPSEARCH") {
            ShowHelpSearch();
        } else if (word == "HELPHOWTO") {
            ShowHelpOnHelp();
        } else if (word == "FORNEXT") {
            MainWindow &window = Window(kSource);
            if (m_loopDialog) {
                // A second loop dialog replaces the first.
                m_loopDialog->Terminate();
                // The old dialog is terminated and destroyed before CreateLoopDialog runs, so at
                // most one exists.
                m_loopDialog.reset();
            }
            // An empty result leaves m_loopDialog empty, and nothing is initialised or shown.
            m_loopDialog = window.CreateLoopDialog();
            if (m_loopDialog) {
                m_loopDialog->Initialize(window, *this);
                m_loopDialog->Show();
            }
        } else if (word == "KILLFORNEXT") {
            if (m_loopDialog) {
                m_loopDialog->Terminate();
                // Ownership leaves m_loopDialog for a shared_ptr given to ReleaseLater, which then
                // decides when the terminated dialog is destroyed.
                ReleaseLater(std::shared_ptr<LoopDialog>(m_loopDialog.release()));
            }
        } else if (IsEditorCommand(word)) {
            Window(kSource).CommandEditor(word, argument);
        } else if (word == "DELETEFEATURE") {
            std::string feature;
            // Without a selected feature nothing is posted; feature "F1" gives "DF F1".
            if (Window(kSource).SelectedFeature(feature))
                PostToAgent("DF " + feature, true);
        } else if (word == "SHOWFEATUREDETAIL") {
            std::string feature;
            if (Window(kSource).SelectedFeature(feature))
                AgentInterrupt(argument + " " + feature);
        }
        // Any other word, "NOP" included, does nothing.

        // After an unload (the host ended the teacher during the command) nothing restarts.
        if (NeedsRestartCheck(word) && !m_agent && !m_unloaded) {
            if (!StartTeacherAgent())
                return false;
            Host(kSource).SetProgramInformationFile(m_currentInformationFile);
            Window(kSource).CommandReset();
            ClearQueue();
        }
    } catch (const std::exception &error) {
        // A command cut short by the end of the teacher reports nothing more.
        if (!m_unloaded)
            ShowErrorReport(error);
    }
    return true;
}

// Runs a word that maps to a window member and returns true when it handled the word. A false
// return lets DispatchCommand keep looking.
bool FormController::DispatchWindowCommand(const std::string &word)
{
    using Member = void (MainWindow::*)();
    // Static, so the 20 rows are built once. The lookup is a linear scan with exact string
    // comparison, and the first matching row wins.
    static const std::pair<const char *, Member> kTable[] = {
        {"PRINTREPORT", &MainWindow::CommandPrintReport},
        {"CMDCLEARREPORT", &MainWindow::CommandClearReport},
        {"PRINTGRAPHIC", &MainWindow::CommandPrintGraphic},
        {"PARTEXPORT", &MainWindow::CommandExportCADData},
        {"PARTZOOMWINDOW", &MainWindow::ToggleZoomWindow},
        {"PARTSETVIEW", &MainWindow::TabCommandSetView},
        {"PARTVIEWBACK", &MainWindow::TabCommandSetPart},
        {"PARTROTCENTER", &MainWindow::ToggleRotateCenterWindow},
        {"PARTICON", &MainWindow::TogglePartIcon},
        {"PARTMOREBTN", &MainWindow::TogglePartButtons},
        {"DEBUGCUT", &MainWindow::CommandDebugCut},
        {"DEBUGCOPY", &MainWindow::CommandDebugCopy},
        {"DEBUGPASTE", &MainWindow::CommandDebugPaste},
        {"DEBUGMODIFY", &MainWindow::CommandDebugModify},
        {"DEBUGPRINT", &MainWindow::CommandDebugPrint},
        {"DEBUGSTEP", &MainWindow::CommandStep},
        {"DEBUGSTEPNEXT", &MainWindow::CommandStepContinue},
        {"DEBUGRUN", &MainWindow::CommandRun},
        {"TIP0", &MainWindow::CommandCheckTip0},
        {"OFFLINETEACH", &MainWindow::CommandCheckOfflineTeach},
    };
    for (const auto &[name, member] : kTable) {
        if (word == name) {
            (Window(kSource).*member)();
            return true;
        }
    }
    // Runs the auto-datum command with false, then clears the check flag and the pending flag.
    if (word == "AUTODATUM") {
        MainWindow &window = Window(kSource);
        window.CommandAutoDatum(false);
        window.SetCheckAutoDatum(false);
        window.SetAutoDatum(false);
        return true;
    }
    if (word == "RUNCOMPLETE") {
        // Leave the finished run: Run mode with nothing loaded.
        std::string nothing;
        // A local empty string is passed, so no program is loaded for the finished run.
        Window(kSource).CommandSetRun(nothing, false);
        return true;
    }
    if (word == "CLEAR_MP_ERROR") {
        Window(kSource).ClearError(true);
        return true;
    }
    return false;
}

// Returns false for any word outside the part-display set without looking up the window. The
// display and the window are looked up only for a matching word.
bool FormController::DispatchPartDisplayCommand(const std::string &word)
{
    // Resolves the display on each use through the window. A window without a part display throws
    // a NumberedError instead of dereferencing null.
    auto display = [this]() -> PartDisplay & {
        PartDisplay *control = Window(kSource).PartDisplayControl();
        if (!control)
            throw NumberedError(kGeneralError, kSource, "The part display is not available.");
        return *control;
    };
    if (word == "PARTZOOMSLIDE") {
        display().ZoomSlide();
    } else if (word == "PARTZOOMIN") {
        display().ZoomIn();
    } else if (word == "PARTZOOMOUT") {
        display().ZoomOut();
    } else if (word == "PARTAUTOSCALE") {
        display().AutoScale();
    } else if (word.size() == 9 && word.starts_with("PARTVIEW") && word[8] >= '1'
               && word[8] <= '8') {
        display().SetView(word[8] - '0');
        Window(kSource).TabCommandSetPart();
    } else if (word == "PARTROTATION") {
        // Each of these four words puts the opposite-mode button on the window before switching
        // the display.
        Window(kSource).AddTranslateButton();
        display().RotateMode();
    } else if (word == "TRANSLATION") {
        Window(kSource).AddRotateButton();
        display().TranslateMode();
    } else if (word == "PARTSHADE") {
        Window(kSource).AddWireFrameButton();
        display().SetShade(true);
    } else if (word == "PARTWIREFRAME") {
        Window(kSource).AddShadeButton();
        display().SetShade(false);
    } else {
        return false;
    }
    return true;
}

} // namespace korvel
