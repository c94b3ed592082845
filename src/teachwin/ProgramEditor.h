#pragma once

#include "language/EditorList.h"
#include "language/VBLibrary.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace korvel {

class PrinterObject;
class VBDebug;

// The editor list as the editor shows it: texts, icons, the selection and breakpoints, which
// follow their lines through insertions and removals.
class EditorLines : public EditorList
{
public:
    virtual std::string Text(int32_t index) const = 0;
    virtual bool Breakpoint(int32_t index) const = 0;
    virtual void SetBreakpoint(int32_t index, bool on) = 0;
};

// What the editor needs from its window.
class EditorHost
{
public:
    virtual ~EditorHost() = default;
    // The debugger of the program in hand; nullptr outside Program mode and interpreted runs.
    virtual VBDebug *Debug() = 0;
    virtual void SignalPartChanged() = 0;
    // True while a continuous run goes or a step is being executed.
    virtual bool ProgramRunning() = 0;
    // The clipboard's plain text; isText false when it holds no text.
    virtual std::string ClipboardText(bool &isText) = 0;
    virtual void SetClipboardText(const std::string &text) = 0;
    // The modify dialog for the line: the resulting line (the line unchanged when cancelled).
    virtual std::string ShowModify(const std::string &line) = 0;
    // The printer the program listing goes to.
    virtual std::shared_ptr<PrinterObject> Printer() = 0;
};

// The editing commands of the program editor over the debugger, without widgets. The debugger
// is given List(), which passes every change on to the editor's lines and keeps, per operation,
// what changed, so that an operation is undone and redone as a whole through the debugger's own
// insertion and removal (the program, the library and the list stay in step).
class ProgramEditor : public EditorList
{
public:
    ProgramEditor(EditorHost &host, EditorLines &lines);

    // The list the debugger is given.
    EditorList &List() { return *this; }
    EditorLines &Lines() { return m_lines; }

    // ---- The editing commands; each does nothing without a debugger.
    void CommandDebugCut();
    void CommandDebugCopy();
    void CommandDebugPaste();
    void CommandDebugModify();
    void CommandDebugPrint();
    // The three loop lines (Next after l2, For before l1, Dim before l3); each failure is shown
    // and the next insertion still tried.
    void InsertForNext(int16_t l1, int16_t l2, int16_t l3, const std::string &sDimStmt,
                       const std::string &sForStmt, const std::string &sNextStmt);
    // The next free loop variable; iPos receives the line of the Startup call.
    std::string NextLoopVar(int16_t &iPos);

    // ---- Beyond the list's own commands
    // Runs the action as one operation that Undo takes back (a taught insertion, ...).
    template<typename Action>
    void Recorded(Action &&action)
    {
        Begin();
        try {
            action();
        } catch (...) {
            End();
            throw;
        }
        End();
    }
    bool CanUndo() const { return !m_undo.empty(); }
    bool CanRedo() const { return !m_redo.empty(); }
    // Takes back the last operation, or does it again; refused with a message while the program
    // runs. False when there was nothing to do or it was refused or failed.
    bool Undo();
    bool Redo();
    // Forgets every operation (a new program is in hand).
    void ForgetHistory();
    // Toggles the breakpoint of the selected line.
    void ToggleBreakpoint();
    // Selects the next (or previous) line holding the text, ignoring letter case, going round
    // at the ends; false (and a message) when no line holds it.
    bool Find(const std::string &text, bool forward);
    const std::string &LastFind() const { return m_lastFind; }
    // Where a continuous run should stop before executing: a breakpoint line, or the run-to
    // target (forgotten once reached).
    bool StopBefore(int32_t line);
    // Sets the line a continuous run stops at (0: none). It follows its line like a breakpoint.
    void SetRunTarget(int32_t line) { m_runTarget = line; }
    int32_t RunTarget() const { return m_runTarget; }

    // ---- EditorList (what the debugger calls)
    int32_t Count() const override { return m_lines.Count(); }
    void Clear() override;
    void Insert(int32_t index, const std::string &text, int16_t icon) override;
    void Remove(int32_t index) override;
    void SetIcon(int32_t index, int16_t icon) override { m_lines.SetIcon(index, icon); }
    int32_t SelectedIndex() const override { return m_lines.SelectedIndex(); }
    void Select(int32_t index) override { m_lines.Select(index); }

private:
    // One change of the list as the debugger made it.
    struct Step
    {
        bool insert = false;
        int32_t line = 0;
        std::string text;
        bool breakpoint = false;
    };
    struct Operation
    {
        std::vector<Step> steps;
        std::vector<VBProcedureRef> added; // procedures the operation put into the library
        std::vector<VBProcedureRef> removed; // procedures it took out
    };

    void Begin();
    void End();
    bool Replay(bool undo);
    // Removes line `line` through the debugger; false with the reason in error.
    bool RemoveLine(int32_t line, std::string &error);
    // Puts text at line `line` exactly (the debugger inserts before the next line with code:
    // the lines without code in between are moved behind it).
    bool PlaceLine(int32_t line, const std::string &text, bool breakpoint, std::string &error);
    bool InsertBefore(int32_t line, const std::vector<std::string> &texts, std::string &error);
    bool Refused();

    EditorHost &m_host;
    EditorLines &m_lines;
    int m_depth = 0;
    bool m_replaying = false;
    Operation m_current;
    std::vector<VBProcedureRef> m_before;
    std::vector<Operation> m_undo;
    std::vector<Operation> m_redo;
    std::string m_lastFind;
    int32_t m_runTarget = 0;
};

} // namespace korvel
