#pragma once

#include "automation/Variant.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QWidget;

namespace korvel {

class EditorList;
class FormMain;
class LoopDialog;

// The program editor of the "edit" tab (lvEditor) as the teach window sees it. The window
// places Widget() in its editor host, hands List() to every debugger it creates, reads the
// selection from List() for the teaching rule of PostCommand, and forwards the editing
// commands below (catching and reporting their errors). Install a richer view with
// SetEditorViewFactory before the window is made; the default is PlainEditorView.
class EditorView
{
public:
    virtual ~EditorView() = default;

    virtual QWidget *Widget() = 0;
    virtual EditorList &List() = 0;

    virtual void CommandDebugCut() = 0;
    virtual void CommandDebugCopy() = 0;
    virtual void CommandDebugPaste() = 0;
    virtual void CommandDebugModify() = 0;
    virtual void CommandDebugPrint() = 0;
    virtual void CommandRepeat() = 0;
    virtual void RemoveDebugProcedure(const std::string &name) = 0;
    virtual std::unique_ptr<LoopDialog> CreateLoopDialog() = 0;

    // ---- Beyond the list's own commands; the plain view offers none of them.
    // The loop lines of the loop wizard and its next free loop variable.
    virtual void InsertForNext(int16_t, int16_t, int16_t, const std::string &, const std::string &,
                               const std::string &)
    {
    }
    virtual std::string NextLoopVar(int16_t &iPos)
    {
        iPos = 0;
        return "I";
    }
    // Breakpoints, run to here, undo and redo, find, the check list (EditorCommandWord).
    virtual void CommandEditor(const std::string &word, const std::string &argument)
    {
        (void)word;
        (void)argument;
    }
    // Runs the change as one operation that undo takes back (a taught insertion).
    virtual void RecordOperation(const std::function<void()> &change) { change(); }
    // True when a continuous run is to stop before executing that line of Main.
    virtual bool StopBefore(int32_t line)
    {
        (void)line;
        return false;
    }
    // Before a continuous run: true to run (the operator has seen the check's warnings).
    virtual bool ConfirmRun() { return true; }
    // Another program (or none) is in hand: operations and breakpoints are forgotten.
    virtual void ProgramReplaced() { }
};

// Makes the editor view of a window; `host` is the editor host (picEditHost) to parent to.
using EditorViewFactory
    = std::function<std::unique_ptr<EditorView>(FormMain &window, QWidget *host)>;
// nullptr restores the default (PlainEditorView).
void SetEditorViewFactory(EditorViewFactory factory);
std::unique_ptr<EditorView> CreateEditorView(FormMain &window, QWidget *host);

} // namespace korvel
