// The text-command vocabulary: one row per command word. A new word is one more Add call.
#include "server/FormController.h"

#include "automation/NumberedError.h"
#include "automation/PartDisplay.h"
#include "server/LoopDialog.h"
#include "server/MainWindow.h"
#include "server/Teacher.h"
#include "server/TextCommand.h"
#include "services/Help.h"
#include "services/OperatorDialogs.h"
#include "services/StringRes.h"

namespace korvel {

namespace {

// Every NumberedError raised by these handlers, and every window lookup they make, carries this
// source name.
constexpr const char *kSource = "FormController.DispatchCommand";
// Named value for the last argument of Add, given only to DEBUGSTEP, DEBUGSTEPNEXT, TQB and
// ABORTPROGRAM below.
constexpr bool kRestartCheck = true;

} // namespace

// Fills m_dispatcher with one handler per command word, and each handler receives the argument
// text of its command, which many of them ignore. The handlers capture lookup lambdas rather than
// objects. The window and part display are therefore found when a command runs, not when the table
// is built, and a window that is created or replaced later is still reached.
void FormController::AddCommands()
{
    CommandDispatcher &table = m_dispatcher;
    // Resolves the window through RequiredWindow on every call, so no handler keeps a window
    // reference from one command to the next.
    auto window = [this]() -> MainWindow & {
        return RequiredWindow(kSource);
    };
    auto display = [this]() -> PartDisplay & {
        // The part display comes from the window. A window without one makes the handler throw a
        // NumberedError instead of dereferencing null.
        PartDisplay *control = RequiredWindow(kSource).PartDisplayControl();
        if (!control)
            throw NumberedError(kGeneralError, kSource, "The part display is not available.");
        return *control;
    };
    // A word that only calls one member of the window.
    auto windowCommand = [&table, window](const char *word, void (MainWindow::*member)(),
                                          bool restartCheck = false) {
        // The argument text is dropped and the member pointer is called on the window found at run
        // time, e.g. "PRINTREPORT" calls CommandPrintReport on it.
        table.Add(
            word, [window, member](const std::string &) { (window().*member)(); }, restartCheck);
    };
    // Used by SAVE and SAVEAS. The help tip from resource 44013 is set only when the save reported
    // true; a false result leaves the tips as they were.
    auto helpTipOnSuccess = [window](bool done) {
        if (done)
            window().SetHelpTips(GetResString(44013));
    };

    // ---- The window, the report and the editor
    windowCommand("PRINTREPORT", &MainWindow::CommandPrintReport);
    windowCommand("CMDCLEARREPORT", &MainWindow::CommandClearReport);
    windowCommand("PRINTGRAPHIC", &MainWindow::CommandPrintGraphic);
    windowCommand("DEBUGCUT", &MainWindow::CommandDebugCut);
    windowCommand("DEBUGCOPY", &MainWindow::CommandDebugCopy);
    windowCommand("DEBUGPASTE", &MainWindow::CommandDebugPaste);
    windowCommand("DEBUGMODIFY", &MainWindow::CommandDebugModify);
    windowCommand("DEBUGPRINT", &MainWindow::CommandDebugPrint);
    // Each word from EditorCommandWords gets its own row. The handler passes that same word
    // together with the argument to CommandEditor, so the editor receives both.
    for (std::string_view word : EditorCommandWords()) {
        table.Add(std::string(word), [window, word](const std::string &argument) {
            window().CommandEditor(std::string(word), argument);
        });
    }
    // The stepping words carry kRestartCheck, as do TQB and ABORTPROGRAM further down.
    windowCommand("DEBUGSTEP", &MainWindow::CommandStep, kRestartCheck);
    windowCommand("DEBUGSTEPNEXT", &MainWindow::CommandStepContinue, kRestartCheck);
    windowCommand("DEBUGRUN", &MainWindow::CommandRun);
    windowCommand("REPEAT", &MainWindow::CommandRepeat);
    windowCommand("TIP0", &MainWindow::CommandCheckTip0);
    windowCommand("OFFLINETEACH", &MainWindow::CommandCheckOfflineTeach);
    // The whole argument line is handed on unchanged.
    table.Add("OFFLINEINSTRUCT",
              [window](const std::string &line) { window().CommandOfflineInstruction(line); });
    // Runs the auto-datum command with false, then clears the check flag and the pending
    // auto-datum flag, in that order.
    table.Add("AUTODATUM", [window](const std::string &) {
        MainWindow &w = window();
        w.CommandAutoDatum(false);
        w.SetCheckAutoDatum(false);
        w.SetAutoDatum(false);
    });
    // Leave the finished run: Run mode with nothing loaded.
    table.Add("RUNCOMPLETE", [window](const std::string &) {
        // A named empty string is passed, so no program is loaded for the finished run.
        std::string nothing;
        window().CommandSetRun(nothing, false);
    });
    table.Add("CLEAR_MP_ERROR", [window](const std::string &) { window().ClearError(true); });

    // ---- The part graphic
    windowCommand("PARTEXPORT", &MainWindow::CommandExportCADData);
    windowCommand("PARTZOOMWINDOW", &MainWindow::ToggleZoomWindow);
    windowCommand("PARTSETVIEW", &MainWindow::TabCommandSetView);
    windowCommand("PARTVIEWBACK", &MainWindow::TabCommandSetPart);
    windowCommand("PARTROTCENTER", &MainWindow::ToggleRotateCenterWindow);
    windowCommand("PARTICON", &MainWindow::TogglePartIcon);
    windowCommand("PARTMOREBTN", &MainWindow::TogglePartButtons);
    // The four zoom words act on the display only and leave the window's buttons alone.
    table.Add("PARTZOOMSLIDE", [display](const std::string &) { display().ZoomSlide(); });
    table.Add("PARTZOOMIN", [display](const std::string &) { display().ZoomIn(); });
    table.Add("PARTZOOMOUT", [display](const std::string &) { display().ZoomOut(); });
    table.Add("PARTAUTOSCALE", [display](const std::string &) { display().AutoScale(); });
    // Registers PARTVIEW1 through PARTVIEW8. For view 3 the word is "PARTVIEW3": the display gets
    // SetView(3), and then the window's TabCommandSetPart runs. Any other number after PARTVIEW
    // has no row and does nothing.
    for (int view = 1; view <= 8; ++view) {
        table.Add("PARTVIEW" + std::to_string(view), [window, display, view](const std::string &) {
            display().SetView(view);
            window().TabCommandSetPart();
        });
    }
    // Each of these four words puts the opposite-mode button on the window before switching the
    // display. Rotation offers a translate button, translation a rotate button, shade a wireframe
    // button and wireframe a shade button.
    table.Add("PARTROTATION", [window, display](const std::string &) {
        window().AddTranslateButton();
        display().RotateMode();
    });
    table.Add("TRANSLATION", [window, display](const std::string &) {
        window().AddRotateButton();
        display().TranslateMode();
    });
    table.Add("PARTSHADE", [window, display](const std::string &) {
        window().AddWireFrameButton();
        display().SetShade(true);
    });
    table.Add("PARTWIREFRAME", [window, display](const std::string &) {
        window().AddShadeButton();
        display().SetShade(false);
    });

    // ---- The task agent
    table.Add("RESETMEASURE", [this](const std::string &) { m_agents.SignalProgramStart(); });
    table.Add(
        "TQB",
        [this](const std::string &command) {
            // A running agent is required; without one the handler throws instead of sending. The
            // text the handler receives is sent as a single Variant.
            const std::shared_ptr<TeacherAgent> agent = m_agents.Agent();
            if (!agent)
                throw NumberedError(kGeneralError, kSource, "The task agent is not running.");
            m_agents.Send(Variant(command));
        },
        kRestartCheck);
    // Taught lines reach the agents with the "AG " prefix, so an argument "X1" is posted as "AG
    // X1".
    table.Add("TEACH", [this](const std::string &line) { m_agents.Post("AG " + line, true); });
    table.Add("TEACHAUTODATUM", [this, window](const std::string &line) {
        MainWindow &w = window();
        // A pending auto datum goes first. Its command is posted as "AG …" and the flag is
        // cleared, so it is sent once and ahead of the taught line.
        if (w.AutoDatum()) {
            m_agents.Post("AG " + w.GetAutoDatumCommand(), true);
            w.SetAutoDatum(false);
        }
        m_agents.Post("AG " + line, true);
    });
    table.Add("INSTRUCTIONS", [this](const std::string &) { m_agents.DrainInstructions(); });
    // Unlike TEACH, the text is posted with no prefix and with false as the second argument.
    table.Add("SETWORKPLANE",
              [this](const std::string &command) { m_agents.Post(command, false); });
    table.Add(
        "ABORTPROGRAM", [this](const std::string &) { m_agents.Abort(); }, kRestartCheck);
    table.Add("INTERRUPT", [this](const std::string &line) { m_agents.Interrupt(line); });
    table.Add("DELETEFEATURE", [this, window](const std::string &) {
        std::string feature;
        // Nothing is posted when no feature is selected. A selected feature "F1" is posted as "DF
        // F1".
        if (window().SelectedFeature(feature))
            m_agents.Post("DF " + feature, true);
    });
    table.Add("SHOWFEATUREDETAIL", [this, window](const std::string &line) {
        std::string feature;
        // The selected feature name is appended after a space, so the text "SHOW" with feature
        // "F1" interrupts with "SHOW F1". Without a selection nothing is sent.
        if (window().SelectedFeature(feature))
            m_agents.Interrupt(line + " " + feature);
    });

    // ---- The program in hand
    table.Add("NEW", [this, window](const std::string &) {
        // The program-changing words ask about unsaved changes first. A false result (Cancel, or a
        // save that failed) leaves the program in hand untouched.
        if (m_session.PromptSaveChanges()) {
            // A new program is edited in the scratch information file with the auto-datum check
            // turned on, while OPEN below turns that check off.
            m_session.OpenForEdit(m_session.ScratchInformationFile());
            window().SetCheckAutoDatum(true);
        }
    });
    table.Add("EDIT", [this](const std::string &file) {
        if (m_session.PromptSaveChanges())
            m_session.OpenForEdit(file);
    });
    table.Add("MEASURE", [this](const std::string &) {
        if (m_session.PromptSaveChanges())
            m_session.StartMeasureMode();
    });
    // Offers the left-over work without any prompt about unsaved changes.
    table.Add("RECOVER", [this](const std::string &) { m_session.OfferLeftWork(); });
    // The result is ignored here; only the prompt and any save it makes matter.
    table.Add("SAVEPROMPT", [this](const std::string &) { m_session.PromptSaveChanges(); });
    table.Add("RUN", [this](const std::string &) {
        if (m_session.PromptSaveChanges()) {
            // An empty choice means the selection was cancelled or gave no name, and then run mode
            // is not started.
            const std::string chosen = m_session.SelectProgramToRun();
            if (!chosen.empty())
                m_session.StartRunMode(chosen);
        }
    });
    // Enters run mode with an empty information file instead of asking for a program.
    table.Add("RUNMODE", [this](const std::string &) {
        if (m_session.PromptSaveChanges())
            m_session.StartRunMode("");
    });
    table.Add("OPEN", [this, window](const std::string &) {
        if (m_session.PromptSaveChanges()) {
            const std::string chosen = m_session.SelectProgramToOpen();
            if (!chosen.empty()) {
                m_session.OpenForEdit(chosen);
                window().SetCheckAutoDatum(false);
            }
        }
    });
    table.Add("SAVEAS", [this, helpTipOnSuccess](const std::string &) {
        // SaveProgramAs returns true only when the window's save succeeded.
        helpTipOnSuccess(m_session.SaveProgramAs());
    });
    table.Add("SAVE", [this, helpTipOnSuccess](const std::string &) {
        // SaveProgram returns false for an unchanged program that is not the scratch program, so
        // no tip appears in that case.
        helpTipOnSuccess(m_session.SaveProgram());
    });
    table.Add("RUNAPPLICATIONS", [this](const std::string &) { m_session.LaunchApplication(); });
    table.Add("RUNUTILITIES", [this](const std::string &) { m_session.LaunchUtility(); });
    table.Add("NOREF16", [this](const std::string &) { m_session.EstablishReferenceFrame16(); });

    // ---- The loop dialog
    table.Add("FORNEXT", [this, window](const std::string &) {
        MainWindow &w = window();
        if (m_loopDialog) {
            // A second loop dialog replaces the first.
            m_loopDialog->Terminate();
            // The old dialog is terminated and destroyed before the new one is created, so at most
            // one loop dialog exists at a time.
            m_loopDialog.reset();
        }
        // CreateLoopDialog can return an empty pointer, and then nothing is initialised or shown.
        // Initialize receives the window and this controller before Show.
        m_loopDialog = w.CreateLoopDialog();
        if (m_loopDialog) {
            m_loopDialog->Initialize(w, *this);
            m_loopDialog->Show();
        }
    });
    table.Add("KILLFORNEXT", [this](const std::string &) {
        if (m_loopDialog) {
            m_loopDialog->Terminate();
            // After Terminate, ownership moves out of m_loopDialog into a shared_ptr handed to
            // ReleaseLater. m_loopDialog is empty at once, while the object's destruction is left
            // to ReleaseLater.
            ReleaseLater(std::shared_ptr<LoopDialog>(m_loopDialog.release()));
        }
    });

    // ---- The teacher, help and the About window
    table.Add("GEN_ERROR", [this](const std::string &) {
        // Raises error 9999 on purpose, with the fixed long source and description texts below.
        SignalError(9999,
                    "[Intentionally Generated Error with a Long Source that will wrap into "
                    "three lines",
                    "Error Description: Software Generated Error with an Extra Long "
                    "Description that will also wrap into three lines]");
    });
    table.Add("EXITREQUEST", [this](const std::string &) {
        // m_teacher is weak; once the teacher no longer exists the request is dropped without a
        // message.
        if (auto teacher = m_teacher.lock())
            teacher->SignalExitRequest();
    });
    // These four words touch no controller state and look up no window.
    table.Add("ABOUT", [](const std::string &) { Dialogs().ShowAbout(); });
    table.Add("HELPCONTENTS", [](const std::string &) { ShowHelpContents(); });
    table.Add("HELPSEARCH", [](const std::string &) { ShowHelpSearch(); });
    table.Add("HELPHOWTO", [](const std::string &) { ShowHelpOnHelp(); });
    // "TERMINATE" ends the work before the table is asked; any word without a row, "NOP"
    // included, does nothing.
}

} // namespace korvel
