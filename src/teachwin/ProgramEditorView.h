#pragma once

#include "teachwin/EditorDialogs.h"
#include "teachwin/EditorView.h"
#include "teachwin/ProgramEditor.h"

#include <QPointer>

namespace korvel {

class EditorListView;
class EditorModel;
class FormLoop;

// The program editor of the "edit" tab: lvEditor over the editor model, the editing commands
// of ProgramEditor with the clipboard, the modify and loop dialogs, breakpoints, undo, find and
// the pre-run check.
class ProgramEditorView : public EditorView, public EditorHost
{
public:
    ProgramEditorView(FormMain &window, QWidget *host);
    ~ProgramEditorView() override;

    QWidget *Widget() override;
    EditorList &List() override { return m_editor.List(); }

    void CommandDebugCut() override { m_editor.CommandDebugCut(); }
    void CommandDebugCopy() override { m_editor.CommandDebugCopy(); }
    void CommandDebugPaste() override { m_editor.CommandDebugPaste(); }
    void CommandDebugModify() override { m_editor.CommandDebugModify(); }
    void CommandDebugPrint() override { m_editor.CommandDebugPrint(); }
    void CommandRepeat() override { }
    void RemoveDebugProcedure(const std::string &name) override;
    std::unique_ptr<LoopDialog> CreateLoopDialog() override;
    void InsertForNext(int16_t l1, int16_t l2, int16_t l3, const std::string &sDimStmt,
                       const std::string &sForStmt, const std::string &sNextStmt) override;
    std::string NextLoopVar(int16_t &iPos) override { return m_editor.NextLoopVar(iPos); }
    void CommandEditor(const std::string &word, const std::string &argument) override;
    void RecordOperation(const std::function<void()> &change) override;
    bool StopBefore(int32_t line) override { return m_editor.StopBefore(line); }
    bool ConfirmRun() override;
    void ProgramReplaced() override;

    // The warnings of the program check for the program in hand.
    std::vector<RunWarning> Warnings() const;
    ProgramEditor &Editor() { return m_editor; }
    EditorModel &Model() const { return *m_model; }
    EditorListView *ListView() const { return m_view; }

    // ---- EditorHost
    VBDebug *Debug() override;
    void SignalPartChanged() override;
    bool ProgramRunning() override;
    std::string ClipboardText(bool &isText) override;
    void SetClipboardText(const std::string &text) override;
    std::string ShowModify(const std::string &line) override;
    std::shared_ptr<PrinterObject> Printer() override;

private:
    void LineTapped(int line, bool iconArea);
    void Find(bool forward);

    FormMain &m_window;
    EditorModel *m_model;
    EditorListView *m_view;
    ProgramEditor m_editor;
    QPointer<FormLoop> m_loop;
    std::shared_ptr<class PrinterSystem> m_printers;
};

// Installs ProgramEditorView as the editor of every teach window made from now on.
void InstallProgramEditor();

} // namespace korvel
