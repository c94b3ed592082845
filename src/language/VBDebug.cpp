#include "language/VBDebug.h"

#include "automation/NumberedError.h"
#include "language/EditorList.h"
#include "language/ProgramTitle.h"
#include "language/VBBatch.h"
#include "language/VBMachine.h"
#include "language/VBPartProgram.h"
#include "language/VBScan.h"
#include "services/OperatorDialogs.h"
#include "services/StringRes.h"

namespace korvel {

namespace {

constexpr int32_t kTitleNotice = 42050;
constexpr const char *kIndent = "    ";

enum CodeKind : int16_t { kProgramLines = 1, kControllerCommands = 2, kNewProcedure = 3 };

bool Parse(VBProcedure &procedure, const std::string &line, VBScan &scan, std::string &error)
{
    return procedure.ParseLine(line, scan, error);
}

} // namespace

VBDebug::VBDebug() = default;

VBDebug::~VBDebug()
{
    Terminate();
}

void VBDebug::Initialize(EditorList *lv1)
{
    m_list = lv1;
    ResetView();
}

void VBDebug::Terminate()
{
    m_list = nullptr;
    m_marked = 0;
    if (m_program)
        m_program->Terminate();
    m_program.reset();
    if (m_machine)
        m_machine->Terminate();
    m_machine.reset();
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

void VBDebug::Save(const std::string &sPif)
{
    if (!m_program)
        return;
    std::string error;
    if (!m_program->SaveProject(sPif, error))
        Dialogs().MessageBox(error, kOkOnly, ProgramTitle());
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
    if (m_marked > 0 && m_list && m_marked <= m_list->Count())
        m_list->SetIcon(m_marked, EditorList::kLineIcon);
    m_marked = 0;
}

void VBDebug::ShowCurrentLine(bool select)
{
    ClearMark();
    if (!m_machine || !m_main || m_machine->CurrentProcedure() != m_main)
        return;
    const int32_t ip = m_machine->CurrentIP();
    if (ip < 1 || ip > m_main->OpcodeCount())
        return;
    m_marked = m_main->Opcode(ip).nLine;
    if (!m_list || m_marked > m_list->Count())
        return;
    m_list->SetIcon(m_marked, EditorList::kCurrentLineIcon);
    if (select)
        m_list->Select(m_marked);
}

void VBDebug::DebugStop()
{
    ResetView();
    if (m_machine)
        m_machine->Terminate();
    m_machine.reset();
    if (m_program)
        m_program->Terminate();
    m_program.reset();
}

VBScan &VBDebug::Scanner()
{
    if (!m_scanner) {
        auto scanner = std::make_unique<VBScan>();
        scanner->Initialize();
        m_scanner = std::move(scanner);
    }
    return *m_scanner;
}

void VBDebug::DebugClear()
{
    ResetView();
    if (!m_program)
        m_program = std::make_unique<VBPartProgram>();
    m_program->Library().Clear();
    VBScan &scan = Scanner();

    auto main = std::make_shared<VBProcedure>();
    main->SetName("MAIN");
    main->LineAdd("Sub Main()");
    std::string error;
    for (const char *line : {"    Startup", "    Shutdown", "End Sub"})
        if (!Parse(*main, line, scan, error))
            throw NumberedError(kGeneralError, "VBDebug.DebugClear", error);
    m_program->Library().Add(main);

    if (!m_machine) {
        m_machine = std::make_unique<VBMachine>();
        m_machine->Initialize(&m_program->Library(), m_agent);
    }
    DebugStartMain();
}

bool VBDebug::DebugStart(const std::string &sPif, MachineAgent *objAgent)
{
    try {
        ResetView();
        if (m_machine)
            m_machine->Terminate();
        m_machine.reset();
        m_program = std::make_unique<VBPartProgram>();
        m_agent = objAgent;
        std::string error;
        if (!m_program->LoadProject(sPif, error)) {
            // A program in another language has been refused with its own box already.
            if (!error.empty())
                Dialogs().MessageBox(error, kInformation | kOkOnly, GetResString(kTitleNotice));
            return false;
        }
        m_machine = std::make_unique<VBMachine>();
        m_machine->Initialize(&m_program->Library(), objAgent);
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
    if (!m_program || !m_machine)
        return;
    m_main = m_program->Library().Item("MAIN");
    m_marked = 0;
    if (m_list) {
        m_list->Clear();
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
        if (!m_machine->ClockTick())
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
    while (m_machine->ClockTick()) { }
    ShowCurrentLine(true);
}

bool VBDebug::IsRunning() const
{
    return m_machine && m_machine->IsRunning();
}

int32_t VBDebug::CurrentLine() const
{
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
    if (!StoppedInMain(sError))
        return false;
    try {
        const int32_t pos = nLine > 0 ? m_main->FindFirstOpcode(nLine) : m_machine->CurrentIP();
        const int32_t line = m_main->Opcode(pos).nLine;

        VBScan &scan = Scanner();
        VBProcedure inserted;
        VBProcedureRef procedure;
        const int16_t kind = vCode.At(0).ToInteger();
        const size_t size = vCode.ArraySize();
        if (kind == kProgramLines) {
            for (size_t i = 1; i < size; ++i)
                if (!Parse(inserted, kIndent + vCode.At(i).ToString(), scan, sError))
                    return false;
        } else if (kind == kControllerCommands) {
            for (size_t i = 1; i < size; ++i) {
                const std::string text
                    = std::string(kIndent) + "TQString \"" + vCode.At(i).ToString() + "\"";
                if (!Parse(inserted, text, scan, sError))
                    return false;
            }
        } else if (kind == kNewProcedure && size > 1) {
            const std::string name = vCode.At(1).ToString();
            if (!Parse(inserted, kIndent + name, scan, sError))
                return false;
            procedure = std::make_shared<VBProcedure>();
            procedure->LineAdd("Sub " + name + "()");
            for (size_t i = 2; i < size; ++i) {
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

        m_main->Merge(inserted, pos);
        if (procedure)
            m_program->Library().Add(procedure);
        if (m_machine->CurrentIP() >= pos)
            m_machine->AdvanceIP(inserted.OpcodeCount());

        ClearMark();
        if (m_list)
            for (int32_t i = 1; i <= inserted.LineCount(); ++i)
                m_list->Insert(line + i - 1, inserted.LineSource(i), EditorList::kLineIcon);
        ShowCurrentLine(select);
        sError.clear();
        return true;
    } catch (const NumberedError &error) {
        sError = error.Description();
    }
    return false;
}

bool VBDebug::RemoveCode(std::string &sSource, std::string &sError)
{
    if (!StoppedInMain(sError))
        return false;
    const int32_t selected = m_list ? m_list->SelectedIndex() : 0;
    if (selected <= 0) {
        sError = "There is no code currently selected.";
        return false;
    }
    try {
        ClearMark();
        int32_t first = -1, last = -1;
        m_main->LineRemove(selected, sSource, first, last);
        m_list->Remove(selected);
        if (first != -1) {
            const int32_t ip = m_machine->CurrentIP();
            if (ip >= first && ip <= last)
                m_machine->SetCurrentIP(first);
            else if (ip > last)
                m_machine->SetCurrentIP(ip - (last - first + 1));
        }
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
    if (m_machine)
        m_machine->EnableBlock(sName);
}

} // namespace korvel
