#pragma once

#include "automation/Variant.h"
#include "language/VBLibrary.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace korvel {

class EditorList;
class MachineAgent;
class VBMachine;
class VBPartProgram;
class VBScan;

// The debugger of the program in hand: loads it, runs its interpreter on Main line by line,
// keeps the editor list (one item per line of Main, icon 2 on the line where the program
// stands) in step, and inserts taught code before that line, or removes the selected one.
//
// A code record is an array: element 0 the kind (1 program lines, 2 controller commands that
// become TQString lines, 3 a procedure name and its controller commands), then texts without
// indentation. Program lines are statements: a line that would change the structure of the
// module (Sub, End Sub, Function, ...) or hold a line break is refused, and nothing is inserted.
//
// A tick of the machine may let the user interface run (a batch waits for the controller, SLEEP
// waits). A stop, restart or new program asked for meanwhile takes effect when the tick ends,
// so that the machine and the program outlive the tick that uses them.
class VBDebug
{
public:
    VBDebug();
    ~VBDebug();
    VBDebug(const VBDebug &) = delete;
    VBDebug &operator=(const VBDebug &) = delete;

    // Keeps the list (not owned; may be null for a debugger without a view) and empties it.
    void Initialize(EditorList *lv1);
    // Releases the list, the program, the machine, Main and the scanner.
    void Terminate();

    // Teaching: a lone move is sent with "WM XI0" (see VBMachine::bBlockOnMove).
    void BlockOnMove();
    // Saves both module files. False when they could not be written: the reason has been shown
    // in a message box and the old files are unchanged. True without a program (nothing to save).
    bool Save(const std::string &sPif);
    VBPartProgram *PartProgram() const { return m_program.get(); }
    VBMachine *Machine() const { return m_machine.get(); }

    // Empties the list and releases the machine and the program.
    void DebugStop();
    // Replaces the program by an empty Main ("Startup", "Shutdown") and starts it.
    void DebugClear();
    // Loads the program of the information file and starts Main; the agent receives the
    // command batches. A program that cannot be loaded is reported in a message box (false).
    bool DebugStart(const std::string &sPif, MachineAgent *objAgent);
    // (Re)starts Main and refills the list.
    void DebugStartMain();
    // Runs ticks until the program stands on a later line of Main (true), or until a tick
    // returns false: the machine stopped, a loop went round, or a tick was already running.
    // Errors of the program are raised to the caller.
    bool DebugStep();
    // Runs ticks until one returns false.
    void DebugRun();
    // True while a tick of the machine runs (from DebugStep or DebugRun).
    bool InTick() const { return m_tickDepth > 0; }

    bool IsRunning() const;
    // The line of the opcode where the machine stands in its current procedure; -1 when that
    // cannot be determined.
    int32_t CurrentLine() const;

    // Inserts the record before the line where the program stands and selects that line.
    bool TeachCode(const Variant &vCode, std::string &sError);
    // Removes the selected line of Main; sSource receives its text.
    bool RemoveCode(std::string &sSource, std::string &sError);
    // Inserts the record before the selected line (or where the program stands).
    bool InsertCode(const Variant &vCode, std::string &sError);
    // Blocks of that name are skipped in this run.
    void SetSkipBlock(const std::string &sName);

    // The line of the list that carries icon 2; 0 when none.
    int32_t MarkedLine() const { return m_marked; }
    const VBProcedureRef &Main() const { return m_main; }

private:
    // One tick of the machine. Stops and restarts asked for during it are carried out when it
    // ends (also when it raises); the result is then false, so that the caller's loop ends.
    bool Tick();
    // During a tick: keeps the action for the end of the tick and returns true. Otherwise false.
    bool DeferDuringTick(std::function<void()> action);
    // Carries out the actions kept during a tick; true when there were any.
    bool RunDeferred();
    // Makes program the program in hand (the old machine released) and starts it when loaded.
    bool StartProgram(std::shared_ptr<VBPartProgram> program, MachineAgent *objAgent, bool loaded);
    void ReleaseMachine();
    // True when a machine runs and stands in Main, where code can be inserted and removed;
    // otherwise false with the reason in sError.
    bool StoppedInMain(std::string &sError) const;
    void ResetView();
    void ShowCurrentLine(bool select);
    bool InsertCodeAt(const Variant &vCode, int32_t nLine, bool select, std::string &sError);
    void ClearMark();
    VBScan &Scanner();

    EditorList *m_list = nullptr;
    int32_t m_marked = 0;
    VBProcedureRef m_main;
    std::unique_ptr<VBMachine> m_machine;
    std::shared_ptr<VBPartProgram> m_program;
    std::unique_ptr<VBScan> m_scanner;
    MachineAgent *m_agent = nullptr;
    int32_t m_tickDepth = 0;
    std::vector<std::function<void()>> m_afterTick;
};

} // namespace korvel
