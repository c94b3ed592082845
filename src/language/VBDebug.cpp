/*
 * Runs a part program's interpreter for a debugger and keeps an editor list showing Main in step
 * with it. DebugStart or DebugClear creates the program and its VBMachine, Main's lines are copied
 * into the list, and DebugStep and DebugRun drive the machine through Tick, after which
 * ShowCurrentLine moves the current-line icon. Tick counts its nesting in m_tickDepth, and stops,
 * clears, restarts and program starts asked for while it runs are queued in m_afterTick and
 * carried out when the outermost tick ends. Teaching parses a record into a scratch procedure,
 * merges it into Main, tells the machine where opcodes moved and inserts the lines into the list.
 */
#include "language/VBDebug.h"

#include "automation/NumberedError.h"
#include "language/EditorList.h"
#include "language/ProgramTitle.h"
#include "language/VBBatch.h"
#include "language/VBMachine.h"
#include "language/VBPartProgram.h"
#include "language/VBScan.h"
#include "services/CommonTexts.h"
#include "services/OperatorDialogs.h"
#include "services/StringRes.h"

#include <cassert>

namespace korvel {

namespace {

// Prefixed to each taught statement so it reads as a line of Main's body, e.g. "Move 1" is parsed
// as "    Move 1".
constexpr const char *kIndent = "    ";

// The values of element 0 of a code record. Any other value, or kind 3 without a name, leaves the
// scratch procedure empty, so the list gets no new line.
enum CodeKind : int16_t { kProgramLines = 1, kControllerCommands = 2, kNewProcedure = 3 };

bool Parse(VBProcedure &procedure, const std::string &line, VBScan &scan, std::string &error)
{
    return procedure.ParseLine(line, scan, error);
}

// Words that begin a line of module structure rather than a statement.
bool IsStructureWord(const std::string &symbol)
{
    // Compared as whole symbols, exactly as written; EXIT is here because an Exit line taught into
    // Main could end it early.
    for (const char *word :
         {"FUNCTION", "PROPERTY", "PRIVATE", "PUBLIC", "FRIEND", "STATIC", "DECLARE", "EXIT"})
        if (symbol == word)
            return true;
    return false;
}

// Taught text is one line of a module: a line break in it would split the saved line.
bool HoldsLineBreak(const std::string &text)
{
    return text.find_first_of("\r\n") != std::string::npos;
}

// A taught program line that would change the module's structure: the saved program would end
// Main early or no longer load. False with nothing in error for a statement.
bool RefusedProgramLine(const std::string &line, VBScan &scan, std::string &error)
{
    if (HoldsLineBreak(line)) {
        error = "Taught code cannot hold a line break: " + line;
        return true;
    }
    scan.Source(line);
    // Only the first token decides. Sub, End, Attribute and Option have tokens of their own; the
    // other structure words arrive as an identifier or a reserved word, so their symbol text is
    // compared instead.
    const VBToken first = scan.GetToken();
    bool structure = first == VBToken::Sub || first == VBToken::End || first == VBToken::Attribute
        || first == VBToken::Option;
    if (!structure && (first == VBToken::Identifier || first == VBToken::Reserved))
        structure = IsStructureWord(scan.Symbol());
    if (!structure)
        return false;
    error = "Taught code cannot hold the structure line \"" + line
        + "\": only statements can be inserted.";
    return true;
}

// The name of a taught procedure is one plain identifier.
bool RefusedProcedureName(const std::string &name, VBScan &scan, std::string &error)
{
    bool refused = HoldsLineBreak(name);
    if (!refused) {
        scan.Source(name);
        // Accepted only when the whole name is one identifier: "Probe1" passes, "Probe 1" fails
        // because a second token comes before the end of line, and "Function" fails as a structure
        // word.
        const VBToken first = scan.GetToken();
        refused = first != VBToken::Identifier || IsStructureWord(scan.Symbol())
            || scan.GetToken() != VBToken::EndOfLine;
    }
    if (refused)
        error = "\"" + name + "\" cannot name a taught procedure.";
    return refused;
}

} // namespace

VBDebug::VBDebug() = default;

VBDebug::~VBDebug()
{
    // The owner releases the debugger only after the tick that uses it (ReleaseLater).
    assert(m_tickDepth == 0);
    // Queued actions are dropped without being run; with the depth at 0 the Terminate below then
    // releases everything at once.
    m_afterTick.clear();
    Terminate();
}

void VBDebug::Initialize(EditorList *lv1)
{
    m_list = lv1;
    ResetView();
}

void VBDebug::Terminate()
{
    // The view goes now; the machine and the program stay until the running tick ends.
    m_list = nullptr;
    m_marked = 0;
    if (DeferDuringTick([this] { Terminate(); }))
        return;
    if (m_program)
        m_program->Terminate();
    m_program.reset();
    ReleaseMachine();
    m_main.reset();
    if (m_scanner)
        m_scanner->Terminate();
    m_scanner.reset();
}

void VBDebug::BlockOnMove()
{
    if (m_machine)
        m_machine->bBlockOnMove = true;
}

bool VBDebug::Save(const std::string &sPif)
{
    // On failure the reason from SaveProject is shown here, so callers need only the result.
    if (!m_program)
        return true;
    std::string error;
    if (m_program->SaveProject(sPif, error))
        return true;
    Dialogs().MessageBox(error, kOkOnly, ProgramTitle());
    return false;
}

void VBDebug::ResetView()
{
    m_marked = 0;
    if (m_list)
        m_list->Clear();
    m_main.reset();
}

void VBDebug::ClearMark()
{
    // The marked line may have left the list after an edit, so its icon is reset only while it is
    // still in range; the mark is forgotten either way.
    if (m_marked > 0 && m_list && m_marked <= m_list->Count())
        m_list->SetIcon(m_marked, EditorList::kLineIcon);
    m_marked = 0;
}

void VBDebug::ShowCurrentLine(bool select)
{
    ClearMark();
    // Nothing is marked while the machine stands in another procedure, since opcode lines there
    // are not Main's and would point at the wrong list items.
    if (!m_machine || !m_main || m_machine->CurrentProcedure() != m_main)
        return;
    const int32_t ip = m_machine->CurrentIP();
    if (ip < 1 || ip > m_main->OpcodeCount())
        return;
    // An opcode's line number serves as the list index because the list holds Main's lines in
    // order, one item each.
    m_marked = m_main->Opcode(ip).nLine;
    if (!m_list || m_marked > m_list->Count())
        return;
    m_list->SetIcon(m_marked, EditorList::kCurrentLineIcon);
    if (select)
        m_list->Select(m_marked);
}

void VBDebug::ReleaseMachine()
{
    if (m_machine)
        m_machine->Terminate();
    m_machine.reset();
}

bool VBDebug::DeferDuringTick(std::function<void()> action)
{
    if (m_tickDepth == 0)
        return false;
    m_afterTick.push_back(std::move(action));
    return true;
}

// Runs with the depth back at 0, so each deferred method, called again, finds no tick and does its
// work.
bool VBDebug::RunDeferred()
{
    if (m_afterTick.empty())
        return false;
    // Actions run in the order they were asked for; one may ask for more.
    while (!m_afterTick.empty()) {
        std::vector<std::function<void()>> actions;
        // Swapping the batch out keeps iteration off a vector that an action could append to; the
        // outer loop then takes any new batch.
        actions.swap(m_afterTick);
        for (auto &action : actions)
            action();
    }
    return true;
}

bool VBDebug::Tick()
{
    // A count rather than a flag: a tick may let the interface run and start a nested step or run,
    // and only the outermost tick's end runs the queue.
    ++m_tickDepth;
    bool result = false;
    try {
        // The machine is not checked here: DebugStep and DebugRun check it before ticking, and a
        // stop asked for during the tick cannot release it until the tick returns.
        result = m_machine->ClockTick();
    } catch (...) {
        // The queue still runs at the outermost level before rethrowing, so a stop asked for
        // during a failing tick is not lost.
        if (--m_tickDepth == 0)
            RunDeferred();
        throw;
    }
    // After queued actions ran, the machine or program may have been replaced, so false ends the
    // caller's loop instead of ticking on.
    if (--m_tickDepth == 0 && RunDeferred())
        return false;
    return result;
}

void VBDebug::DebugStop()
{
    if (DeferDuringTick([this] { DebugStop(); }))
        return;
    // The agent and the scanner are kept, so DebugClear can afterwards build a new machine for the
    // same agent.
    ResetView();
    ReleaseMachine();
    if (m_program)
        m_program->Terminate();
    m_program.reset();
}

VBScan &VBDebug::Scanner()
{
    // Created on first use and kept; it is stored only after Initialize returns, so a throw there
    // leaves m_scanner empty.
    if (!m_scanner) {
        auto scanner = std::make_unique<VBScan>();
        scanner->Initialize();
        m_scanner = std::move(scanner);
    }
    return *m_scanner;
}

void VBDebug::DebugClear()
{
    if (DeferDuringTick([this] { DebugClear(); }))
        return;
    ResetView();
    // An existing program object is reused with its library emptied, so a machine kept below still
    // points at a live library.
    if (!m_program)
        m_program = std::make_shared<VBPartProgram>();
    m_program->Library().Clear();
    VBScan &scan = Scanner();

    // The header line is added as text and only the body lines are parsed; a parse failure here is
    // raised as a NumberedError.
    auto main = std::make_shared<VBProcedure>();
    main->SetName("MAIN");
    main->LineAdd("Sub Main()");
    std::string error;
    for (const char *line : {"    Startup", "    Shutdown", "End Sub"})
        if (!Parse(*main, line, scan, error))
            throw NumberedError(kGeneralError, "VBDebug.DebugClear", error);
    m_program->Library().Add(main);

    // An existing machine is kept; a new one gets the agent of the last program start, or none.
    if (!m_machine) {
        m_machine = std::make_unique<VBMachine>();
        m_machine->Initialize(&m_program->Library(), m_agent);
        m_machine->SetCallDepthLimit(ConfiguredCallDepthLimit());
    }
    DebugStartMain();
}

bool VBDebug::DebugStart(const std::string &sPif, MachineAgent *objAgent)
{
    // The program is read at once (that touches nothing in use); it replaces the one in hand
    // when no tick runs.
    auto program = std::make_shared<VBPartProgram>();
    // Loading runs even during a tick; the queued lambda holds its own reference to the program,
    // keeping it alive until the start. When deferred, the result says whether loading worked, not
    // whether the start did.
    bool loaded = false;
    try {
        std::string error;
        loaded = program->LoadProject(sPif, error);
        // A program in another language has been refused with its own box already.
        if (!loaded && !error.empty())
            Dialogs().MessageBox(error, kInformation | kOkOnly, GetResString(kTextNoticeTitle));
    } catch (const NumberedError &error) {
        Dialogs().MessageBox(error.Description(), kInformation, "Error at " + error.Source());
    } catch (const std::exception &error) {
        Dialogs().MessageBox(error.what(), kInformation, "Error at VBDebug.DebugStart");
    }
    if (DeferDuringTick(
            [this, program, objAgent, loaded] { StartProgram(program, objAgent, loaded); }))
        return loaded;
    return StartProgram(std::move(program), objAgent, loaded);
}

bool VBDebug::StartProgram(std::shared_ptr<VBPartProgram> program, MachineAgent *objAgent,
                           bool loaded)
{
    try {
        // A program that failed to load still replaces the one in hand and leaves no machine, so a
        // failed start also ends the previous session.
        ResetView();
        ReleaseMachine();
        m_program = std::move(program);
        m_agent = objAgent;
        if (!loaded)
            return false;
        m_machine = std::make_unique<VBMachine>();
        m_machine->Initialize(&m_program->Library(), objAgent);
        m_machine->SetCallDepthLimit(ConfiguredCallDepthLimit());
        DebugStartMain();
        return true;
    } catch (const NumberedError &error) {
        Dialogs().MessageBox(error.Description(), kInformation, "Error at " + error.Source());
    } catch (const std::exception &error) {
        Dialogs().MessageBox(error.what(), kInformation, "Error at VBDebug.DebugStart");
    }
    return false;
}

void VBDebug::DebugStartMain()
{
    if (DeferDuringTick([this] { DebugStartMain(); }))
        return;
    if (!m_program || !m_machine)
        return;
    // Item raises when the library holds no MAIN.
    m_main = m_program->Library().Item("MAIN");
    m_marked = 0;
    if (m_list) {
        m_list->Clear();
        // Line i goes to list position i, so opcode line numbers can later be used as list
        // indexes.
        for (int32_t line = 1; line <= m_main->LineCount(); ++line)
            m_list->Insert(line, m_main->LineSource(line), EditorList::kLineIcon);
    }
    m_machine->Start(m_main->Name());
    ShowCurrentLine(true);
}

bool VBDebug::DebugStep()
{
    if (!m_machine || !m_machine->IsRunning())
        return false;
    const int32_t start = CurrentLine();
    // A step that starts inside a support procedure (a loop there ended the last step) ends
    // on whatever line of Main execution comes back to: its line numbers are not Main's.
    const bool startedInMain = m_machine->CurrentProcedure() == m_main;
    bool result = false;
    for (;;) {
        if (!Tick())
            break;
        if (m_machine->CurrentProcedure() == m_main && (!startedInMain || CurrentLine() > start)) {
            result = true;
            break;
        }
    }
    ShowCurrentLine(true);
    return result;
}

void VBDebug::DebugRun()
{
    if (!m_machine)
        return;
    // Ends when a tick returns false, including after a queued action ran at the end of a tick.
    while (Tick()) { }
    ShowCurrentLine(true);
}

bool VBDebug::IsRunning() const
{
    return m_machine && m_machine->IsRunning();
}

int32_t VBDebug::CurrentLine() const
{
    // Unlike the mark, this reports the line in whatever procedure is current, not only in Main.
    if (!m_machine)
        return -1;
    const VBProcedureRef &procedure = m_machine->CurrentProcedure();
    const int32_t ip = m_machine->CurrentIP();
    if (!procedure || ip < 1 || ip > procedure->OpcodeCount())
        return -1;
    return procedure->Opcode(ip).nLine;
}

bool VBDebug::TeachCode(const Variant &vCode, std::string &sError)
{
    return InsertCodeAt(vCode, -1, true, sError);
}

bool VBDebug::InsertCode(const Variant &vCode, std::string &sError)
{
    // Without a list, or with nothing selected, -1 inserts where the machine stands.
    const int32_t selected = m_list ? m_list->SelectedIndex() : 0;
    return InsertCodeAt(vCode, selected > 0 ? selected : -1, false, sError);
}

bool VBDebug::StoppedInMain(std::string &sError) const
{
    if (!m_machine) {
        sError = "No machine currently running";
        return false;
    }
    if (!m_main || m_machine->CurrentProcedure() != m_main) {
        sError = "Not currently debugging the main procedure.";
        return false;
    }
    return true;
}

bool VBDebug::InsertCodeAt(const Variant &vCode, int32_t nLine, bool select, std::string &sError)
{
    // Teaching needs the machine standing in Main, since only Main's line numbers index the list.
    if (!StoppedInMain(sError))
        return false;
    try {
        // pos is the opcode index where new opcodes go: the first opcode of the chosen line, or
        // the current IP. That opcode's source line becomes the list position of the first
        // inserted line.
        const int32_t pos = nLine > 0 ? m_main->FindFirstOpcode(nLine) : m_machine->CurrentIP();
        const int32_t line = m_main->Opcode(pos).nLine;

        VBScan &scan = Scanner();
        // Every text is parsed here before Main is touched, so a refused or unparsable text
        // returns false with Main, the library and the list unchanged.
        VBProcedure inserted;
        VBProcedureRef procedure;
        const int16_t kind = vCode.At(0).ToInteger();
        const size_t size = vCode.ArraySize();
        if (kind == kProgramLines) {
            for (size_t i = 1; i < size; ++i) {
                const std::string line = vCode.At(i).ToString();
                if (RefusedProgramLine(line, scan, sError)
                    || !Parse(inserted, kIndent + line, scan, sError))
                    return false;
            }
        } else if (kind == kControllerCommands) {
            for (size_t i = 1; i < size; ++i) {
                if (HoldsLineBreak(vCode.At(i).ToString())) {
                    sError = "Taught code cannot hold a line break: " + vCode.At(i).ToString();
                    return false;
                }
                const std::string text
                    = std::string(kIndent) + "TQString \"" + vCode.At(i).ToString() + "\"";
                if (!Parse(inserted, text, scan, sError))
                    return false;
            }
        } else if (kind == kNewProcedure && size > 1) {
            const std::string name = vCode.At(1).ToString();
            // The name is parsed into the scratch procedure as a statement: that is the call
            // inserted into Main, while the procedure itself is built separately.
            if (RefusedProcedureName(name, scan, sError)
                || !Parse(inserted, kIndent + name, scan, sError))
                return false;
            procedure = std::make_shared<VBProcedure>();
            // E.g. name "Probe1" with commands A and B gives: Sub Probe1(), AddCommand "A",
            // AddCommand "B", SendCommands, End Sub.
            procedure->LineAdd("Sub " + name + "()");
            for (size_t i = 2; i < size; ++i) {
                if (HoldsLineBreak(vCode.At(i).ToString())) {
                    sError = "Taught code cannot hold a line break: " + vCode.At(i).ToString();
                    return false;
                }
                const std::string text
                    = std::string(kIndent) + "AddCommand \"" + vCode.At(i).ToString() + "\"";
                if (!Parse(*procedure, text, scan, sError))
                    return false;
            }
            if (!Parse(*procedure, std::string(kIndent) + "SendCommands", scan, sError)
                || !Parse(*procedure, "End Sub", scan, sError))
                return false;
            procedure->SetName(UpperAscii(name));
        }

        // Main gets the opcodes first, the procedure it calls joins the library, and only then is
        // the machine told that inserted.OpcodeCount() opcodes appeared at pos.
        m_main->Merge(inserted, pos);
        // Add ignores a name already in the library, so teaching an existing name keeps the old
        // procedure while Main still gets the call.
        if (procedure)
            m_program->Library().Add(procedure);
        m_machine->OpcodesInserted(*m_main, pos, inserted.OpcodeCount());

        ClearMark();
        if (m_list)
            for (int32_t i = 1; i <= inserted.LineCount(); ++i)
                m_list->Insert(line + i - 1, inserted.LineSource(i), EditorList::kLineIcon);
        ShowCurrentLine(select);
        sError.clear();
        return true;
    } catch (const NumberedError &error) {
        // Only a NumberedError becomes sError; other exceptions reach the caller.
        sError = error.Description();
    }
    return false;
}

bool VBDebug::RemoveCode(std::string &sSource, std::string &sError)
{
    if (!StoppedInMain(sError))
        return false;
    const int32_t selected = m_list ? m_list->SelectedIndex() : 0;
    // A positive selection implies a list, so m_list is dereferenced below only in that case.
    if (selected <= 0) {
        sError = "There is no code currently selected.";
        return false;
    }
    try {
        ClearMark();
        int32_t first = -1, last = -1;
        m_main->LineRemove(selected, sSource, first, last);
        m_list->Remove(selected);
        // When LineRemove leaves first at -1, no opcodes went with the line and the machine is not
        // told.
        if (first != -1)
            m_machine->OpcodesRemoved(*m_main, first, last);
        ShowCurrentLine(false);
        sError.clear();
        return true;
    } catch (const NumberedError &error) {
        sError = error.Description();
    }
    return false;
}

void VBDebug::SetSkipBlock(const std::string &sName)
{
    // Without a machine the request has no effect.
    if (m_machine)
        m_machine->EnableBlock(sName);
}

} // namespace korvel
