// FormMain: the commands the controller calls back, program stepping and the report commands.
#include "teachwin/FormMain.h"
#include "teachwin/TabStrip.h"

#include "automation/HostContext.h"
#include "automation/NumberedError.h"
#include "components/ui/PartDisplayGraphics.h"
#include "language/VBDebug.h"
#include "monitors/ui/FormExportCAD.h"
#include "monitors/ui/ReportHandler.h"
#include "monitors/ui/ReportWriter.h"
#include "server/FormController.h"
#include "server/LoopDialog.h"
#include "services/CommonTexts.h"
#include "services/ErrorReport.h"
#include "services/OperatorDialogs.h"
#include "services/RegEntry.h"
#include "services/StringRes.h"
#include "teachwin/CommandBar.h"
#include "teachwin/EditorView.h"
#include "teachwin/ProgramEditor.h"

#include <QApplication>
#include <QDir>

#include <filesystem>

namespace korvel {

namespace {

// Each command member reports its own errors and returns.
template<typename Action>
void Reported(const char *source, Action &&action)
{
    // Runs one command body and keeps its errors from reaching the caller: a NumberedError is
    // shown as it is, and any other std::exception is shown as a NumberedError numbered 5000 under
    // the given source name. An exception not derived from std::exception is not caught here.
    try {
        action();
    } catch (const NumberedError &error) {
        ShowErrorReport(error);
    } catch (const std::exception &error) {
        ShowErrorReport(NumberedError(5000, source, error.what()));
    }
}

} // namespace

// ---- Catalogue members

void FormMain::GetMeasureWizard()
{
    // Each call reads the measure wizard again, so the two auto datum commands below use the
    // setting as it stands when they run, not as it stood when the window opened.
    m_measureWizard = ReadMeasureWizard();
}

bool FormMain::AutoDatum()
{
    // Stays false unless TakeAutoDatum returns normally. The user's setting is handed over as a
    // reader rather than a value, so the read under UserKey() happens only if TakeAutoDatum calls
    // it.
    bool result = false;
    Reported("FormMain.AutoDatum", [&] {
        result = m_autoDatumState.TakeAutoDatum([&] { return ReadUserAutoDatum(UserKey()); });
    });
    return result;
}

std::string FormMain::GetAutoDatumCommand()
{
    // Stays empty when reading the wizard or building the task line throws.
    std::string line;
    Reported("FormMain.GetAutoDatumCommand", [&] {
        GetMeasureWizard();
        line = AutoDatumTaskLine(m_measureWizard);
    });
    return line;
}

void FormMain::CommandAutoDatum(bool setRefFrame16)
{
    Reported("FormMain.CommandAutoDatum", [&] {
        GetMeasureWizard();
        // The command line is built from the current mode (as its integer value), the freshly read
        // wizard and the reference frame flag, then goes to the controller as a posted text
        // command.
        PostCommand(AutoDatumCommandLine(static_cast<int>(m_mode), m_measureWizard, setRefFrame16));
    });
}

void FormMain::CommandCheckTip0()
{
    // The check gets this window as its TeachCheckHost and asks its questions through
    // Tip0CalibratedByHandler, OnLine, UserKey and ControllerPost below.
    Reported("FormMain.CommandCheckTip0", [&] { CheckTip0(*this); });
}

void FormMain::CommandCheckOfflineTeach()
{
    Reported("FormMain.CommandCheckOfflineTeach", [&] { CheckOfflineTeach(*this); });
}

bool FormMain::Tip0CalibratedByHandler()
{
    // Without a tip handler the tip counts as not calibrated.
    return m_tipHandler && m_tipHandler->Tip0Calibrated();
}

bool FormMain::OnLine()
{
    // Without common data the window counts as off line.
    return m_commonData && m_commonData->MpOnLine();
}

std::string FormMain::UserKey()
{
    // Empty when there is no controller or the controller has no host context.
    if (m_controller)
        if (std::shared_ptr<HostContext> context = m_controller->Context())
            return context->UserKey();
    return {};
}

void FormMain::ControllerPost(const std::string &command)
{
    // Without a controller the command is dropped without notice.
    if (m_controller)
        m_controller->CommandPostOwn(command);
}

void FormMain::CancelActiveCommand(const std::string &commandWord)
{
    // m_partTab keeps the part graphic tab's state; it gets this window as the strip whose buttons
    // it unlatches, and the part display it cancels the command on.
    Reported("FormMain.CancelActiveCommand",
             [&] { m_partTab.CancelActiveCommand(commandWord, *this, PartDisplayControl()); });
}

// ---- Part graphic tab

void FormMain::AddRotateButton()
{
    // The part tab adds the button through this window as its PartGraphicStrip; the adders below
    // work the same way.
    Reported("FormMain.AddRotateButton", [&] { m_partTab.AddRotateButton(*this); });
}

void FormMain::AddTranslateButton()
{
    Reported("FormMain.AddTranslateButton", [&] { m_partTab.AddTranslateButton(*this); });
}

void FormMain::AddShadeButton()
{
    Reported("FormMain.AddShadeButton", [&] { m_partTab.AddShadeButton(*this); });
}

void FormMain::AddWireFrameButton()
{
    Reported("FormMain.AddWireFrameButton", [&] { m_partTab.AddWireFrameButton(*this); });
}

void FormMain::TogglePartButtons()
{
    Reported("FormMain.TogglePartButtons", [&] { m_partTab.TogglePartButtons(*this); });
}

void FormMain::ToggleRotateCenterWindow()
{
    Reported("FormMain.ToggleRotateCenterWindow",
             [&] { m_partTab.ToggleRotateCenterWindow(*this, PartDisplayControl()); });
}

void FormMain::ToggleZoomWindow()
{
    Reported("FormMain.ToggleZoomWindow",
             [&] { m_partTab.ToggleZoomWindow(*this, PartDisplayControl()); });
}

void FormMain::TogglePartIcon()
{
    Reported("FormMain.TogglePartIcon", [&] { m_partTab.TogglePartIcon(PartDisplayControl()); });
}

void FormMain::PartDisplayEventRaised(PartDisplayEvent event)
{
    // Only a picked rotation centre and a finished zoom window are passed on; any other event is
    // ignored.
    Reported("FormMain.PartDisplayEvent", [&] {
        if (event == PartDisplayEvent::RotationCenterPicked)
            m_partTab.RotationCentrePicked(*this);
        else if (event == PartDisplayEvent::ZoomWindowDone)
            m_partTab.ZoomWindowDone(*this);
    });
}

void FormMain::CommandExportCADData()
{
    // Handles its own errors instead of using Reported, so that error 32755 can be left unshown.
    try {
        // "My Designs" beside the part programs: in the repository root's folder.
        RegEntry common;
        common.OpenKey("Common");
        // An unset root falls back to the home folder: a root of "/data/repo" gives "/data/repo/My
        // Designs", an empty one gives "<home>/My Designs".
        std::string root = common.GetString("RepositoryRoot");
        if (root.empty())
            root = QDir::homePath().toStdString();
        const std::filesystem::path folder = std::filesystem::path(root) / "My Designs";
        // A folder that cannot be created is not an error here; the dialog is opened on the path
        // anyway.
        std::error_code ignored;
        std::filesystem::create_directories(folder, ignored);
        FormExportCAD dialog(this);
        dialog.Invoke(QString::fromStdString(folder.string()));
        // Nothing is exported unless the operator chose an export in the dialog.
        if (!dialog.ExportSelected())
            return;
        const std::string file = dialog.ExportFile().toStdString();
        PartDisplay *display = PartDisplayControl();
        if (!display)
            return;
        // Any export type other than IGES, DXF or SMD writes nothing.
        switch (dialog.ExportType()) {
        case FormExportCAD::kIges:
            display->ExportIges(file);
            break;
        case FormExportCAD::kDxf:
            display->ExportDxf(file);
            break;
        case FormExportCAD::kSmd:
            display->ExportSmd(file);
            break;
        default:
            break;
        }
    } catch (const NumberedError &error) {
        if (error.Number() != 32755) // the operator cancelled a file dialog
            ShowErrorReport(error);
    } catch (const std::exception &error) {
        ShowErrorReport(NumberedError(5000, "FormMain.CommandExportCADData", error.what()));
    }
}

// ---- Stepping and running

void FormMain::StopDebugging()
{
    // In Run mode the flag is left as it is, so the run that mode started goes on.
    if (m_mode != OperatingMode::Run)
        m_runOn = false;
}

void FormMain::CommandStepContinue()
{
    // Any step taken after a Clear ends the after-clear state, so a later CommandRun does a full
    // continuous run.
    m_startAfterClear = false;
    Reported("FormMain.CommandStepContinue", [&] {
        VBDebug *debug = m_debug.get();
        if (!debug)
            return;
        // A program that is not yet running is only started at its main procedure, with the
        // controller told first; this call takes no step.
        if (!debug->IsRunning()) {
            if (m_controller)
                m_controller->SignalProgramStart();
            debug->DebugStartMain();
            return;
        }
        bool stepped = false;
        // A step that throws ends a continuous run before the error goes on to be reported.
        try {
            stepped = debug->DebugStep();
        } catch (...) {
            // A run-time error of the program ends a continuous run where it stands.
            m_runOn = false;
            throw;
        }
        if (!stepped)
            QApplication::beep();
        // The step let the user interface work: another program or mode may be in hand now.
        if (m_debug.get() != debug)
            return;
        if (debug->IsRunning()) {
            // A continuous run has no loop here: each further step arrives as a posted
            // DEBUGSTEPNEXT command, and it stops at the first marked line the editor says to stop
            // before.
            if (m_runOn && m_editor && m_editor->StopBefore(debug->MarkedLine()))
                m_runOn = false; // a breakpoint or the run-to line: stop before it
            if (m_runOn)
                PostCommand("DEBUGSTEPNEXT");
            return;
        }
        // The program has ended; in Run mode the window returns to Run with no file and no repeat.
        m_runOn = false;
        if (m_mode == OperatingMode::Run) {
            std::string nothing;
            CommandSetRun(nothing, false);
        }
    });
}

void FormMain::CommandStep()
{
    // Takes one step, then unlatches the tab button whose caption is resource string 44182.
    CommandStepContinue();
    if (CustomCommand *button = FindTabButton(GetResString(44182)))
        button->SetButtonState(false);
}

void FormMain::CommandRun()
{
    // Set only when a continuous run begins. The first step is taken after Reported returns,
    // through CommandStep, which then chains further steps with DEBUGSTEPNEXT.
    bool start = false;
    Reported("FormMain.CommandRun", [&] {
        const bool afterClear = m_startAfterClear;
        m_startAfterClear = false;
        // Run works as a toggle: pressing it during a continuous run only clears the flag, and the
        // run stops after the step in progress.
        if (m_runOn) {
            m_runOn = false; // a second run stops after the current step
            return;
        }
        if (!m_debug)
            return;
        if (afterClear) {
            // Edit initialisation empties the program and starts it so that the header lines
            // go in before the Shutdown call: the program steps over Startup and stands there,
            // ready for teaching. A continuous run would execute Shutdown and end it.
            if (!m_debug->IsRunning())
                m_debug->DebugStartMain();
            // Exactly one step is taken after a Clear, and m_runOn stays false.
            m_debug->BlockOnMove();
            if (!m_debug->DebugStep())
                QApplication::beep();
            return;
        }
        // The operator sees what the program check finds before a continuous run.
        if (m_mode == OperatingMode::Program && m_editor && !m_editor->ConfirmRun())
            return;
        if (!m_debug)
            return;
        if (!m_debug->IsRunning()) {
            if (m_controller)
                m_controller->SignalProgramStart();
            m_debug->DebugStartMain();
        }
        // The first step is taken by CommandStep after Reported has returned, which then keeps the
        // run going.
        m_debug->BlockOnMove();
        m_runOn = true;
        start = true;
    });
    if (start && m_debug)
        CommandStep();
}

void FormMain::CommandClear()
{
    Reported("FormMain.CommandClear", [&] {
        // Stops any continuous run, tells the editor its program was replaced and empties the
        // debugger. The flag is set only when a debugger exists, so the next CommandRun takes the
        // single step path.
        m_runOn = false;
        if (m_editor)
            m_editor->ProgramReplaced();
        if (m_debug)
            m_debug->DebugClear();
        m_startAfterClear = m_debug != nullptr;
    });
}

void FormMain::CommandInstruction(const Variant &record)
{
    Reported("FormMain.CommandInstruction", [&] {
        if (!m_debug)
            return;
        std::string error;
        bool taught = false;
        // With an editor, teaching happens inside the editor's RecordOperation, so the editor sees
        // the change; without one, the code is taught directly.
        auto teach = [&] {
            taught = m_debug->TeachCode(record, error);
        };
        if (m_editor)
            m_editor->RecordOperation(teach);
        else
            teach();
        // Success marks the program as changed, which leads to journalling; on failure the
        // debugger's error text is shown in an information box.
        if (taught)
            SetPartChanged(true);
        else
            Dialogs().MessageBox(error, kOkOnly | kInformation, GetResString(44203));
    });
}

void FormMain::CommandOfflineInstruction(const std::string &line)
{
    // Wraps the line as a two element record, the 16 bit number 1 followed by the text, and
    // teaches it as any other instruction.
    CommandInstruction(Variant::ArrayOf({Variant(int16_t(1)), Variant(line)}));
}

// ---- Report and print

void FormMain::CommandClearReport()
{
    Reported("FormMain.CommandClearReport", [&] {
        // In Measure mode, clearing the report posts MEASURE and nothing else. In other modes the
        // drawn report is emptied and refreshed, and the auto datum check is armed again.
        if (m_mode == OperatingMode::Measure) {
            PostCommand("MEASURE");
            return;
        }
        if (m_reportWriter) {
            m_reportWriter->ClearDraw();
            m_reportWriter->RefreshReport();
        }
        SetCheckAutoDatum(true);
    });
}

void FormMain::CommandPrintReport()
{
    Reported("FormMain.CommandPrintReport", [&] {
        // Yes prints the whole report, No prints only the screen, and Cancel prints nothing. The
        // question is asked even when there is no report handler.
        const int16_t answer = Dialogs().MessageBox(GetResString(44199), kYesNoCancel | kQuestion,
                                                    GetResString(44200));
        if (!m_reportHandler)
            return;
        if (answer == kResultYes)
            m_reportHandler->PrintAll();
        else if (answer == kResultNo)
            m_reportHandler->PrintScreen();
    });
}

void FormMain::CommandPrintGraphic()
{
    Reported("FormMain.CommandPrintGraphic", [&] {
        // Same question as the report print: Yes calls PrintGraphic(true), No calls
        // PrintGraphic(false), Cancel prints nothing.
        const int16_t answer = Dialogs().MessageBox(GetResString(44199), kYesNoCancel | kQuestion,
                                                    GetResString(44200));
        PartDisplay *display = PartDisplayControl();
        if (!display)
            return;
        if (answer == kResultYes)
            display->PrintGraphic(true);
        else if (answer == kResultNo)
            display->PrintGraphic(false);
    });
}

// ---- Editing commands of the editor view

void FormMain::CommandRepeat()
{
    Reported("FormMain.CommandRepeat", [&] {
        // Repeating needs an earlier run file; without one only a notice is shown.
        if (m_lastRunFile.empty()) {
            Dialogs().MessageBox(GetResString(44201), kOkOnly | kInformation,
                                 GetResString(kTextNoticeTitle));
            return;
        }
        if (Dialogs().MessageBox(GetResStringFormat(44202, m_lastRunName), kYesNo | kQuestion,
                                 GetResString(42178))
            != kResultYes)
            return;
        // Copied because CommandSetRun takes the file by non-const reference, which keeps
        // m_lastRunFile out of its reach.
        std::string file = m_lastRunFile;
        CommandSetRun(file, true);
    });
}

void FormMain::CommandDebugCut()
{
    Reported("FormMain.CommandDebugCut", [&] {
        // Each editing command here does nothing when there is no editor view.
        if (m_editor)
            m_editor->CommandDebugCut();
    });
}

void FormMain::CommandDebugCopy()
{
    Reported("FormMain.CommandDebugCopy", [&] {
        if (m_editor)
            m_editor->CommandDebugCopy();
    });
}

void FormMain::CommandDebugModify()
{
    Reported("FormMain.CommandDebugModify", [&] {
        if (m_editor)
            m_editor->CommandDebugModify();
    });
}

void FormMain::CommandDebugPaste()
{
    Reported("FormMain.CommandDebugPaste", [&] {
        if (m_editor)
            m_editor->CommandDebugPaste();
    });
}

void FormMain::CommandDebugPrint()
{
    Reported("FormMain.CommandDebugPrint", [&] {
        if (m_editor)
            m_editor->CommandDebugPrint();
    });
}

void FormMain::RemoveDebugProcedure(const std::string &name)
{
    Reported("FormMain.RemoveDebugProcedure", [&] {
        if (m_editor)
            m_editor->RemoveDebugProcedure(name);
    });
}

void FormMain::InsertForNext(int16_t l1, int16_t l2, int16_t l3, const std::string &sDimStmt,
                             const std::string &sForStmt, const std::string &sNextStmt)
{
    Reported("FormMain.InsertForNext", [&] {
        if (m_editor)
            m_editor->InsertForNext(l1, l2, l3, sDimStmt, sForStmt, sNextStmt);
    });
}

std::string FormMain::NextLoopVar(int16_t &iPos)
{
    // Empty when there is no editor; iPos is passed through for the editor to update.
    std::string variable;
    Reported("FormMain.NextLoopVar", [&] {
        if (m_editor)
            variable = m_editor->NextLoopVar(iPos);
    });
    return variable;
}

std::string FormMain::EditorLineText(int32_t line) const
{
    if (!m_editor)
        return {};
    // The editor's list is read as a ProgramEditor first and then as plain EditorLines; a list of
    // any other kind gives an empty text.
    if (auto *editor = dynamic_cast<ProgramEditor *>(&m_editor->List()))
        return editor->Lines().Text(line);
    if (auto *lines = dynamic_cast<EditorLines *>(&m_editor->List()))
        return lines->Text(line);
    return {};
}

void FormMain::CommandEditor(const std::string &word, const std::string &argument)
{
    Reported("FormMain.CommandEditor", [&] {
        if (word == "DEBUGMORE") {
            // Cycles the edit page 1, 2, up to kEditPages, then back to 1 (page 3 gives 3 % 3 + 1
            // = 1). The strip is rebuilt only if the edit tab is showing; otherwise the new page
            // applies the next time that tab is opened.
            m_editPage = m_editPage % kEditPages + 1; // the third page turns back to the first
            if (m_tabStrip->SelectedKey() == "edit")
                TabCommandSetEdit();
            return;
        }
        if (m_editor)
            m_editor->CommandEditor(word, argument);
    });
}

std::unique_ptr<LoopDialog> FormMain::CreateLoopDialog()
{
    // Stays null when there is no editor or creating the dialog throws.
    std::unique_ptr<LoopDialog> dialog;
    Reported("FormMain.CreateLoopDialog", [&] {
        if (m_editor)
            dialog = m_editor->CreateLoopDialog();
    });
    return dialog;
}

} // namespace korvel
