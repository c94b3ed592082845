/*
 * Keeps an undo and redo history of the edits the debugger makes to the program lines. Edits run
 * between Begin and End, which Recorded wraps, are captured as the insertions and removals the
 * debugger writes back through Insert and Remove. Each capture also holds the procedures that
 * appeared in or vanished from the library between Begin and End. Undo replays an operation's
 * steps in reverse through the debugger and redo replays them forward, each moving the operation
 * to the other stack; a failed replay drops the whole history. The file also holds the list's cut,
 * copy, paste, modify, print, loop-insertion, breakpoint, run-to and find commands, all working on
 * the selected one-based line.
 */
#include "teachwin/ProgramEditor.h"

#include "automation/Printer.h"
#include "automation/TextUtil.h"
#include "automation/Variant.h"
#include "language/VBDebug.h"
#include "language/VBPartProgram.h"
#include "language/VBProcedure.h"
#include "language/VBScan.h"
#include "services/CommonTexts.h"
#include "services/OperatorDialogs.h"
#include "services/StringRes.h"
#include "teachwin/EditorRules.h"
#include "teachwin/EditorTexts.h"

#include <algorithm>

namespace korvel {

namespace {

// The lines follow a leading int16 1, so {"A", "B"} becomes [1, "A", "B"].
Variant ProgramLines(const std::vector<std::string> &lines)
{
    VariantArray elements;
    elements.reserve(lines.size() + 1);
    elements.emplace_back(int16_t(1));
    for (const std::string &line : lines)
        elements.emplace_back(line);
    return Variant(std::move(elements));
}

// A line of Main as the debugger takes it back: without the four blanks it indents with.
std::string Unindented(const std::string &line)
{
    // Only one leading run of four blanks is removed: "        X = 1" becomes "    X = 1".
    return line.starts_with("    ") ? line.substr(4) : line;
}

bool HoldsText(const std::string &line, const std::string &upperText)
{
    // The caller passes upperText already in upper case, so the match ignores ASCII case.
    return UpperAscii(line).find(upperText) != std::string::npos;
}

} // namespace

ProgramEditor::ProgramEditor(EditorHost &host, EditorLines &lines)
    : m_host(host)
    , m_lines(lines)
{
}

// ---- The list the debugger writes to

void ProgramEditor::Clear()
{
    // A refill of Main (a restart) keeps the operations: the lines are the same ones.
    m_lines.Clear();
}

void ProgramEditor::Insert(int32_t index, const std::string &text, int16_t icon)
{
    // Only a line put before others moves them: a line added after the last one (as a refill
    // after a restart adds every line) leaves the run-to target where it is.
    const bool shifts = index <= m_lines.Count();
    m_lines.Insert(index, text, icon);
    if (shifts && m_runTarget >= index)
        ++m_runTarget;
    // Steps are only recorded inside an operation, and never while Replay is re-applying steps
    // itself.
    if (m_depth > 0 && !m_replaying)
        m_current.steps.push_back({true, index, text, false});
}

void ProgramEditor::Remove(int32_t index)
{
    // The text and breakpoint are read before the removal, so that undo can put the line back as
    // it was.
    const std::string text = m_lines.Text(index);
    const bool breakpoint = m_lines.Breakpoint(index);
    m_lines.Remove(index);
    if (m_runTarget == index)
        m_runTarget = 0;
    else if (m_runTarget > index)
        --m_runTarget;
    if (m_depth > 0 && !m_replaying)
        m_current.steps.push_back({false, index, text, breakpoint});
}

// ---- Operations

void ProgramEditor::Begin()
{
    // A nested Begin only raises the depth; only the outermost one starts a fresh operation and
    // takes the snapshot of procedures that End compares against.
    if (m_depth++ > 0)
        return;
    m_current = {};
    m_before.clear();
    if (VBDebug *debug = m_host.Debug())
        if (VBPartProgram *program = debug->PartProgram())
            m_before = program->Library().Procedures();
}

void ProgramEditor::End()
{
    // Only the End that matches the outermost Begin closes the operation.
    if (--m_depth > 0)
        return;
    std::vector<VBProcedureRef> after;
    if (VBDebug *debug = m_host.Debug())
        if (VBPartProgram *program = debug->PartProgram())
            after = program->Library().Procedures();
    // Procedures are matched with == on their references, so a procedure replaced by another one
    // of the same name counts as both removed and added.
    auto missingFrom = [](const std::vector<VBProcedureRef> &list, const VBProcedureRef &p) {
        return std::find(list.begin(), list.end(), p) == list.end();
    };
    for (const VBProcedureRef &procedure : after)
        if (missingFrom(m_before, procedure))
            m_current.added.push_back(procedure);
    for (const VBProcedureRef &procedure : m_before)
        if (missingFrom(after, procedure))
            m_current.removed.push_back(procedure);
    m_before.clear();
    // An operation that changed nothing is not kept, so it leaves the redo stack intact; a kept
    // one clears redo, because redo no longer follows from the current program.
    if (m_current.steps.empty() && m_current.added.empty() && m_current.removed.empty())
        return;
    m_undo.push_back(std::move(m_current));
    m_redo.clear();
}

void ProgramEditor::ForgetHistory()
{
    m_undo.clear();
    m_redo.clear();
    // The run target is cleared as well, since its line number may no longer point to the same
    // line.
    m_runTarget = 0;
}

bool ProgramEditor::Refused()
{
    // Without a debugger the request is refused silently; while the program runs, the operator is
    // told why.
    if (!m_host.Debug())
        return true;
    if (m_host.ProgramRunning()) {
        Dialogs().MessageBox(GetResString(kTextUndoWhileRunning), kOkOnly | kInformation,
                             GetResString(kTextNoticeTitle));
        return true;
    }
    return false;
}

bool ProgramEditor::Undo()
{
    if (m_undo.empty() || Refused())
        return false;
    return Replay(true);
}

bool ProgramEditor::Redo()
{
    if (m_redo.empty() || Refused())
        return false;
    return Replay(false);
}

bool ProgramEditor::Replay(bool undo)
{
    std::vector<Operation> &from = undo ? m_undo : m_redo;
    std::vector<Operation> &to = undo ? m_redo : m_undo;
    // The operation is taken off its stack before replaying; if the replay fails, it is lost
    // together with the rest of the history.
    Operation operation = std::move(from.back());
    from.pop_back();
    VBDebug &debug = *m_host.Debug();
    std::string error;
    bool done = true;
    m_replaying = true;
    // Raising the depth makes any Begin and End reached during the replay count as nested, so they
    // neither take a snapshot nor push an operation.
    ++m_depth;
    if (undo) {
        // Undo walks the steps backwards and inverts each one: an insertion is removed, and a
        // removal is put back with its text and breakpoint; the walk stops at the first failure.
        for (auto step = operation.steps.rbegin(); done && step != operation.steps.rend(); ++step)
            done = step->insert ? RemoveLine(step->line, error)
                                : PlaceLine(step->line, step->text, step->breakpoint, error);
    } else {
        for (auto step = operation.steps.begin(); done && step != operation.steps.end(); ++step)
            done = step->insert ? PlaceLine(step->line, step->text, step->breakpoint, error)
                                : RemoveLine(step->line, error);
    }
    if (done && debug.PartProgram()) {
        VBLibrary &library = debug.PartProgram()->Library();
        // Undo takes out the procedures the operation added and restores the ones it removed, and
        // redo does the reverse. A procedure is only taken out if the library still holds that
        // same object under its name.
        const auto &out = undo ? operation.added : operation.removed;
        const auto &in = undo ? operation.removed : operation.added;
        for (const VBProcedureRef &procedure : out)
            if (library.GetSub(procedure->Name()) == procedure)
                library.Remove(procedure->Name());
        for (const VBProcedureRef &procedure : in)
            library.Add(procedure);
    }
    --m_depth;
    m_replaying = false;
    if (!done) {
        // The program no longer matches the operations kept: they are forgotten.
        ForgetHistory();
        Dialogs().MessageBox(error, kOkOnly | kInformation, GetResString(kTextNoticeTitle));
        return false;
    }
    to.push_back(std::move(operation));
    m_host.SignalPartChanged();
    return true;
}

bool ProgramEditor::RemoveLine(int32_t line, std::string &error)
{
    VBDebug &debug = *m_host.Debug();
    // A step whose line no longer exists means the program has drifted from the history, which is
    // reported as lost.
    if (line < 1 || line > Count()) {
        error = GetResString(kTextUndoLost);
        return false;
    }
    // The debugger removes the selected line, so the selection is moved there first.
    m_lines.Select(line);
    std::string source;
    return debug.RemoveCode(source, error);
}

bool ProgramEditor::InsertBefore(int32_t line, const std::vector<std::string> &texts,
                                 std::string &error)
{
    m_lines.Select(line);
    return m_host.Debug()->InsertCode(ProgramLines(texts), error);
}

bool ProgramEditor::PlaceLine(int32_t line, const std::string &text, bool breakpoint,
                              std::string &error)
{
    VBDebug &debug = *m_host.Debug();
    const VBProcedureRef &main = debug.Main();
    if (!main || line < 2 || line > Count()) {
        error = GetResString(kTextUndoLost);
        return false;
    }
    // The debugger inserts before the first line at or after the selected one that has code.
    const int32_t position = main->FindFirstOpcode(line);
    const int32_t target
        = position >= 1 && position <= main->OpcodeCount() ? main->Opcode(position).nLine : line;
    std::vector<std::string> texts {Unindented(text)};
    std::vector<bool> breakpoints {breakpoint};
    for (int32_t moved = line; moved < target; ++moved) {
        texts.push_back(Unindented(m_lines.Text(line)));
        breakpoints.push_back(m_lines.Breakpoint(line));
        if (!RemoveLine(line, error))
            return false;
    }
    if (!InsertBefore(line, texts, error))
        return false;
    // Reinserted lines lose their breakpoints, so each is set again from the recorded flags.
    for (size_t i = 0; i < breakpoints.size(); ++i)
        m_lines.SetBreakpoint(line + static_cast<int32_t>(i), breakpoints[i]);
    return true;
}

// ---- The list's commands

void ProgramEditor::CommandDebugCut()
{
    VBDebug *debug = m_host.Debug();
    if (!debug)
        return;
    const int32_t p = m_lines.SelectedIndex();
    if (p <= 0)
        return;
    std::string text = TrimLine(m_lines.Text(p));
    // A structural line is not removed, and the clipboard gets empty text instead.
    if (IsStructuralLine(text)) {
        text.clear();
    } else {
        std::string source;
        std::string error;
        bool removed = false;
        Recorded([&] { removed = debug->RemoveCode(source, error); });
        if (!removed) {
            Dialogs().MessageBox(error, kOkOnly, GetResString(kTextNoticeTitle));
            return;
        }
    }
    m_host.SignalPartChanged();
    m_host.SetClipboardText(text);
    // Cutting the last line selects the new last line.
    m_lines.Select(std::min(p, Count()));
}

void ProgramEditor::CommandDebugCopy()
{
    if (!m_host.Debug())
        return;
    const int32_t p = m_lines.SelectedIndex();
    if (p <= 0)
        return;
    const std::string text = TrimLine(m_lines.Text(p));
    m_host.SetClipboardText(IsStructuralLine(text) ? std::string() : text);
}

void ProgramEditor::CommandDebugPaste()
{
    VBDebug *debug = m_host.Debug();
    if (!debug)
        return;
    const int32_t p = m_lines.SelectedIndex();
    // Nothing is pasted onto a protected line or without a selection.
    if (p <= 0 || IsPasteProtectedLine(m_lines.Text(p)))
        return;
    bool isText = false;
    const std::string clipboard = m_host.ClipboardText(isText);
    if (!isText)
        return;
    const std::vector<std::string> lines = SplitPastedText(clipboard);
    if (lines.empty())
        return;
    std::string error;
    bool inserted = false;
    Recorded([&] { inserted = debug->InsertCode(ProgramLines(lines), error); });
    if (inserted)
        m_host.SignalPartChanged();
    else
        Dialogs().MessageBox(error, kOkOnly | kInformation, GetResString(kTextNoticeTitle));
}

void ProgramEditor::CommandDebugModify()
{
    VBDebug *debug = m_host.Debug();
    if (!debug)
        return;
    const int32_t p = m_lines.SelectedIndex();
    if (p <= 0)
        return;
    const std::string old = m_lines.Text(p);
    bool moveOn = true;
    Recorded([&] {
        // The insertion and the removal run inside one Recorded call, so a modify is undone as a
        // single operation; an unchanged text records nothing.
        const std::string changed = m_host.ShowModify(old);
        if (changed == old || !m_host.Debug())
            return;
        // The changed line is inserted before line p + 1, just after the old one, and the old line
        // is then removed, so the new text ends up at p.
        m_lines.Select(p + 1);
        std::string error;
        if (!debug->InsertCode(ProgramLines({TrimLine(changed)}), error)) {
            Dialogs().MessageBox(error, kOkOnly | kInformation, GetResString(kTextNoticeTitle));
            moveOn = false;
            m_lines.Select(p);
            return;
        }
        m_host.SignalPartChanged();
        m_lines.Select(p);
        std::string source;
        if (!debug->RemoveCode(source, error)) {
            Dialogs().MessageBox(error, kOkOnly, GetResString(kTextNoticeTitle));
            moveOn = false;
            m_lines.Select(p);
        }
    });
    // After a successful modify the next line is selected, so lines can be changed one after
    // another.
    if (moveOn)
        m_lines.Select(std::min(p + 1, Count()));
}

void ProgramEditor::CommandDebugPrint()
{
    VBDebug *debug = m_host.Debug();
    if (!debug || !debug->PartProgram())
        return;
    const int16_t answer
        = Dialogs().MessageBox(GetResString(44266), kYesNoCancel, GetResString(kTextNoticeTitle));
    // Cancel or closing the box stops; No prints with the flag set, Yes without it.
    if (answer != kResultYes && answer != kResultNo)
        return;
    std::shared_ptr<PrinterObject> printer = m_host.Printer();
    if (printer)
        debug->PartProgram()->PrintProject(answer == kResultNo, *printer);
}

void ProgramEditor::InsertForNext(int16_t l1, int16_t l2, int16_t l3, const std::string &sDimStmt,
                                  const std::string &sForStmt, const std::string &sNextStmt)
{
    VBDebug *debug = m_host.Debug();
    if (!debug)
        return;
    Recorded([&] {
        // Each insertion is tried on its own: a failure shows its message and the remaining
        // insertions still go ahead.
        for (const LineInsertion &insertion :
             LoopInsertions(l1, l2, l3, sDimStmt, sForStmt, sNextStmt)) {
            m_lines.Select(insertion.line);
            std::string error;
            if (debug->InsertCode(ProgramLines({insertion.text}), error))
                m_host.SignalPartChanged();
            else
                Dialogs().MessageBox(error, kOkOnly | kInformation, GetResString(kTextNoticeTitle));
        }
    });
}

std::string ProgramEditor::NextLoopVar(int16_t &iPos)
{
    VBScan scanner;
    scanner.Initialize();
    int32_t startup = 0;
    const std::string variable = NextLoopVariable(
        Count(), [this](int32_t line) { return m_lines.Text(line); }, scanner, startup);
    scanner.Terminate();
    // Without a Startup call the declaration goes after the procedure's first line.
    iPos = static_cast<int16_t>(std::clamp(startup > 0 ? startup : 2, 0, 32767));
    return variable;
}

// ---- Breakpoints, run target and find

void ProgramEditor::ToggleBreakpoint()
{
    const int32_t p = m_lines.SelectedIndex();
    if (p > 0)
        m_lines.SetBreakpoint(p, !m_lines.Breakpoint(p));
}

bool ProgramEditor::StopBefore(int32_t line)
{
    if (line <= 0 || line > Count())
        return false;
    // The run target stops execution only once: reaching it clears it; other lines stop only on a
    // breakpoint.
    if (line == m_runTarget) {
        m_runTarget = 0;
        return true;
    }
    return m_lines.Breakpoint(line);
}

bool ProgramEditor::Find(const std::string &text, bool forward)
{
    // A search text that is empty after trimming returns false without showing a message.
    const std::string wanted = UpperAscii(TrimSpaces(text));
    if (wanted.empty())
        return false;
    // The text is remembered as typed, before trimming.
    m_lastFind = text;
    const int32_t count = Count();
    const int32_t start = m_lines.SelectedIndex();
    for (int32_t i = 1; i <= count; ++i) {
        int32_t line = forward ? start + i : start - i;
        line = ((line - 1) % count + count) % count + 1;
        if (HoldsText(m_lines.Text(line), wanted)) {
            m_lines.Select(line);
            return true;
        }
    }
    Dialogs().MessageBox(GetResStringFormat(kTextNotFound, text), kOkOnly | kInformation,
                         GetResString(kTextFindTitle));
    return false;
}

} // namespace korvel
