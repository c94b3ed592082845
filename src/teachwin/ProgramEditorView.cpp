/*
 * Connects ProgramEditor to the Qt window. As its EditorHost, it answers with the main window's
 * debugger, run state, clipboard, modify dialog and printer. It also builds the editor model and
 * the list view over it, and routes the window's editor command words to the editor. While a loop
 * dialog made here is open, line taps feed that dialog instead of toggling breakpoints. Undo
 * history and breakpoints are dropped whenever the program is replaced.
 */
#include "teachwin/ProgramEditorView.h"

#include "automation/TextUtil.h"
#include "language/ProgramCheck.h"
#include "language/VBDebug.h"
#include "language/VBPartProgram.h"
#include "services/CommonTexts.h"
#include "services/OperatorDialogs.h"
#include "services/StringRes.h"
#include "services/ui/QtPrinter.h"
#include "teachwin/EditorListView.h"
#include "teachwin/EditorModel.h"
#include "teachwin/EditorTexts.h"
#include "teachwin/FormLoop.h"
#include "teachwin/FormMain.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

namespace korvel {

// m_editor is built after m_model because it is declared after it; moving that member above
// m_model would give the editor a null model.
ProgramEditorView::ProgramEditorView(FormMain &window, QWidget *host)
    : m_window(window)
    , m_model(new EditorModel(host))
    , m_view(new EditorListView(host))
    , m_editor(*this, *m_model)
{
    m_view->SetEditorModel(m_model);
    m_view->SetTapHandler([this](int line, bool iconArea) { LineTapped(line, iconArea); });
}

ProgramEditorView::~ProgramEditorView()
{
    // m_loop is a QPointer, so it is null once the dialog has been deleted; an open loop dialog is
    // terminated with the view.
    if (m_loop)
        m_loop->Terminate();
}

QWidget *ProgramEditorView::Widget()
{
    return m_view;
}

void ProgramEditorView::LineTapped(int line, bool iconArea)
{
    if (m_loop) {
        m_loop->LineSelected(static_cast<int16_t>(std::min(line, 32767)), m_model->Text(line));
        m_loop->raise();
        m_loop->activateWindow();
        return;
    }
    // Outside the icon area a tap only selects; it does not toggle a breakpoint.
    if (iconArea)
        m_window.PostCommand("DEBUGBREAK");
}

void ProgramEditorView::RemoveDebugProcedure(const std::string &name)
{
    VBDebug *debug = Debug();
    if (!debug || !debug->PartProgram())
        return;
    VBLibrary &library = debug->PartProgram()->Library();
    // The removal is recorded as one operation so Undo brings the procedure back; an unknown name
    // records nothing.
    if (library.GetSub(name))
        m_editor.Recorded([&] { library.Remove(name); });
}

std::unique_ptr<LoopDialog> ProgramEditorView::CreateLoopDialog()
{
    auto dialog = std::make_unique<FormLoop>(&m_window);
    // Ownership goes to the caller; m_loop only observes and clears itself when the dialog is
    // deleted.
    m_loop = dialog.get();
    return dialog;
}

void ProgramEditorView::InsertForNext(int16_t l1, int16_t l2, int16_t l3,
                                      const std::string &sDimStmt, const std::string &sForStmt,
                                      const std::string &sNextStmt)
{
    m_editor.InsertForNext(l1, l2, l3, sDimStmt, sForStmt, sNextStmt);
}

void ProgramEditorView::RecordOperation(const std::function<void()> &change)
{
    m_editor.Recorded(change);
}

void ProgramEditorView::ProgramReplaced()
{
    // Both the history and the breakpoints refer to lines of the old program, so both are dropped.
    m_editor.ForgetHistory();
    m_model->ForgetBreakpoints();
}

void ProgramEditorView::Find(bool forward)
{
    std::string text = m_editor.LastFind();
    // A backward search reuses the last text without asking unless there is none; a forward search
    // always prompts, prefilled with it. Text of only spaces cancels.
    if (forward || text.empty()) {
        text = Dialogs().Keyboard(GetResString(kTextFindPrompt), text, -1, ConfiguredLanguage());
        if (TrimSpaces(text).empty())
            return;
    }
    m_editor.Find(text, forward);
}

void ProgramEditorView::CommandEditor(const std::string &word, const std::string &)
{
    if (!Debug())
        return;
    if (word == "DEBUGBREAK") {
        m_editor.ToggleBreakpoint();
    } else if (word == "DEBUGRUNTO") {
        const int32_t line = m_model->SelectedIndex();
        // A selection at index 0 or below is refused with a notice and sets no target.
        if (line <= 0) {
            Dialogs().MessageBox(GetResString(kTextSelectTarget), kOkOnly | kInformation,
                                 GetResString(kTextNoticeTitle));
            return;
        }
        m_editor.SetRunTarget(line);
        // A run is started only when none is going; a run already going meets the new target
        // through StopBefore.
        if (!m_window.RunOn())
            m_window.CommandRun();
    } else if (word == "DEBUGUNDO") {
        m_editor.Undo();
    } else if (word == "DEBUGREDO") {
        m_editor.Redo();
    } else if (word == "DEBUGFIND") {
        Find(true);
    } else if (word == "DEBUGFINDPREV") {
        Find(false);
    } else if (word == "DEBUGCHECK") {
        // This check only shows the warnings (false: no run to confirm); picking one selects its
        // line.
        ShowRunCheck(&m_window, Warnings(), false, [this](int32_t line) { m_model->Select(line); });
    }
}

std::vector<RunWarning> ProgramEditorView::Warnings() const
{
    std::vector<RunWarning> warnings;
    // Debug() is a non-const EditorHost method, hence the cast.
    VBDebug *debug = const_cast<ProgramEditorView *>(this)->Debug();
    if (!debug || !debug->PartProgram())
        return warnings;
    const VBProcedureRef &main = debug->Main();
    for (const ProgramWarning &warning : ProgramCheck().Check(debug->PartProgram()->Library())) {
        RunWarning shown;
        shown.text = FormatProgramWarning(warning);
        // Only warnings in MAIN (any letter case) get a line, and only while the debugger has a
        // main procedure.
        if (main && UpperAscii(warning.procedure) == "MAIN") {
            const int32_t line
                = warning.file.empty() ? warning.line : warning.line - main->ModuleLine() + 1;
            if (line >= 1 && line <= m_model->Count())
                shown.line = line;
        }
        warnings.push_back(std::move(shown));
    }
    return warnings;
}

bool ProgramEditorView::ConfirmRun()
{
    const std::vector<RunWarning> warnings = Warnings();
    // With no warnings the run goes ahead without a dialog; otherwise the operator's answer
    // decides.
    if (warnings.empty())
        return true;
    return ShowRunCheck(&m_window, warnings, true, [this](int32_t line) { m_model->Select(line); });
}

// ---- EditorHost

VBDebug *ProgramEditorView::Debug()
{
    return m_window.DebugObj();
}

void ProgramEditorView::SignalPartChanged()
{
    m_window.SignalPartChanged();
}

bool ProgramEditorView::ProgramRunning()
{
    VBDebug *debug = Debug();
    // A step counts as running while the debugger is inside a tick, even with the window's run
    // flag off.
    return m_window.RunOn() || (debug && debug->InTick());
}

std::string ProgramEditorView::ClipboardText(bool &isText)
{
    const QMimeData *data = QApplication::clipboard()->mimeData();
    // Null mime data or non-text content gives isText false and an empty string.
    isText = data && data->hasText();
    return isText ? data->text().toStdString() : std::string();
}

void ProgramEditorView::SetClipboardText(const std::string &text)
{
    QApplication::clipboard()->setText(QString::fromStdString(text));
}

std::string ProgramEditorView::ShowModify(const std::string &line)
{
    return ShowModifyDialog(m_window, line);
}

std::shared_ptr<PrinterObject> ProgramEditorView::Printer()
{
    // The printer system is made on first use and kept for later listings.
    if (!m_printers)
        m_printers = std::make_shared<QtPrinterSystem>();
    return m_printers->Printer();
}

void InstallProgramEditor()
{
    // Windows made before this call keep their previous editor view.
    SetEditorViewFactory([](FormMain &window, QWidget *host) -> std::unique_ptr<EditorView> {
        return std::make_unique<ProgramEditorView>(window, host);
    });
}

} // namespace korvel
