#pragma once

#include "automation/Variant.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace korvel {

class FormController;
class LoopDialog;
class PartDisplay;

// The teach window as the controller sees it: every member the controller calls. The teach
// window implements it; tests use a fake. Members that fail report through the error report box
// themselves unless noted; the controller catches anything they raise.
class MainWindow
{
public:
    virtual ~MainWindow() = default;

    // --- Life time
    // Builds the handlers and the monitor; false when a display object cannot be made.
    virtual bool Initialize(FormController &controller) = 0;
    // Detaches the monitor and ends the handlers; the controller releases the window afterwards.
    virtual void Unload() = 0;

    // --- Window order and pointer
    // Shows the window and brings it to the front (topmost and at once not topmost again).
    virtual void ShowTeacher() = 0;
    // Puts the window at the bottom of the window order.
    virtual void SendToBottom() = 0;
    // Brings the next window of another program in the window order to the foreground.
    virtual void ActivateNextWindow() = 0;
    // The hourglass pointer while the controller works (true) or the normal pointer (false).
    virtual void SetWaitPointer(bool wait) = 0;

    // --- Operating modes and the program in hand
    virtual void CommandSetMeasure() = 0;
    virtual void CommandSetProgram(const std::string &partPif) = 0;
    // Enters Run mode; partPif may be cleared (nothing to run).
    virtual void CommandSetRun(std::string &partPif, bool repeat) = 0;
    virtual void CommandReset() = 0;
    // Saves the program's modules with partPif as information file. False when they could not
    // be written (VBDebug::Save has shown the reason; the part stays changed and partPif does not
    // become current): the save prompt then keeps the work open.
    virtual bool CommandSave(const std::string &partPif) = 0;
    // The loaded program differs from its saved state (false without a debugger).
    virtual bool PartChanged() = 0;
    virtual void PartChangedClear() = 0;
    // The loaded program has changes that are not saved (as after an edit).
    virtual void SignalPartChanged() = 0;
    // The information file of the loaded program ("" when none).
    virtual std::string CurrentPif() = 0;
    // Hands a command to the controller as a window button would.
    virtual void PostCommand(const std::string &command) = 0;
    // The controller disables and enables posting around a running task.
    virtual void PostDisable() = 0;
    virtual void PostEnable() = 0;
    // True exactly once after the position readout first showed "SET".
    virtual bool SetZeros() = 0;
    // Passes the message to the monitor's ProcessMessage.
    virtual void MonitorMessagePost(int16_t id, const Variant &data) = 0;

    // --- Program, report and editor commands
    virtual void StopDebugging() = 0;
    virtual void CommandClearReport() = 0;
    virtual void CommandPrintReport() = 0;
    virtual void CommandPrintGraphic() = 0;
    virtual void CommandStepContinue() = 0;
    virtual void CommandStep() = 0;
    virtual void CommandRun() = 0;
    virtual void CommandRepeat() = 0;
    // Inserts an instruction record through the debugger; nothing without a program open.
    virtual void CommandInstruction(const Variant &record) = 0;
    virtual void CommandOfflineInstruction(const std::string &line) = 0;
    virtual void CommandDebugCut() = 0;
    virtual void CommandDebugCopy() = 0;
    virtual void CommandDebugModify() = 0;
    virtual void CommandDebugPaste() = 0;
    virtual void CommandDebugPrint() = 0;
    virtual void CommandClear() = 0;
    // Removes the named procedure from the loaded program's library so that a taught definition
    // replaces it; nothing without a debugger or without such a procedure.
    virtual void RemoveDebugProcedure(const std::string &name) = 0;
    // A new loop dialog (not yet initialised or shown).
    virtual std::unique_ptr<LoopDialog> CreateLoopDialog() = 0;
    // The editor's commands of IsEditorCommand (breakpoints, run to here, undo, find, ...).
    virtual void CommandEditor(const std::string &word, const std::string &argument)
    {
        (void)word;
        (void)argument;
    }

    // --- Teach command catalogue
    virtual void CommandCheckOfflineTeach() = 0;
    virtual void CommandCheckTip0() = 0;
    virtual void CommandAutoDatum(bool setRefFrame16) = 0;
    virtual std::string GetAutoDatumCommand() = 0;
    virtual bool CheckAutoDatum() = 0;
    virtual void SetCheckAutoDatum(bool value) = 0;
    virtual bool AutoDatum() = 0;
    virtual void SetAutoDatum(bool value) = 0;
    virtual void CancelActiveCommand(const std::string &commandWord) = 0;

    // --- Part graphic tab
    virtual void CommandExportCADData() = 0;
    virtual void TabCommandSetPart() = 0;
    virtual void TabCommandSetView() = 0;
    virtual void AddRotateButton() = 0;
    virtual void AddTranslateButton() = 0;
    virtual void AddShadeButton() = 0;
    virtual void AddWireFrameButton() = 0;
    virtual void TogglePartButtons() = 0;
    virtual void ToggleRotateCenterWindow() = 0;
    virtual void ToggleZoomWindow() = 0;
    virtual void TogglePartIcon() = 0;
    // The part display control; nullptr when the window has none.
    virtual PartDisplay *PartDisplayControl() = 0;
    // The text of the selected item of the feature list; false when nothing is selected.
    virtual bool SelectedFeature(std::string &text) = 0;

    // --- Status and error panels
    virtual void ClearError(bool beep) = 0;
    // Shows a help tip in the status bar.
    virtual void SetHelpTips(const std::string &message) = 0;
};

// Creates the teach window; the program installs it before the first Teacher starts (tests
// install a fake). Without one the controller cannot start.
using MainWindowFactory = std::function<std::unique_ptr<MainWindow>()>;
void SetMainWindowFactory(MainWindowFactory factory);
// A new window from the installed factory; nullptr when none is installed.
std::unique_ptr<MainWindow> CreateMainWindow();

} // namespace korvel
