/*
 * Implements the part-program interpreter: after Initialize binds a library and an agent, Start
 * picks a procedure and each ClockTick executes one opcode at CurrentIP. Arguments and call frames
 * share one value stack; a frame is a three-element array of caller, return position and saved
 * result register, pushed by ProcessCall and popped by ProcessReturn. Keywords turn their popped
 * arguments into controller commands queued in the batch and sent through the agent, while DIM,
 * FOR and NEXT work on variables and loops keyed by upper-case name. OpcodesInserted and
 * OpcodesRemoved keep every stored position pointing at the same code when a procedure is edited
 * during a run.
 */
#include "language/VBMachine.h"

#include "automation/NumberedError.h"
#include "automation/TextUtil.h"
#include "language/MachineAgent.h"
#include "language/ProgramTitle.h"
#include "language/VBCommands.h"
#include "services/Contain.h"
#include "services/OperatorDialogs.h"
#include "services/RegEntry.h"
#include "services/StringRes.h"

#include <algorithm>
#include <charconv>

namespace korvel {

namespace {

// Error number raised when the library, the agent or its common data is missing.
constexpr int32_t kObjectNotSet = 91;
// Resource string identifiers of message texts.
constexpr int32_t kTextFirstOpcode = 44384;
constexpr int32_t kTextStartDuringTick = 44385;
// Elements of a call frame array: caller procedure, return position, saved result register.
constexpr size_t kFrameSize = 3;
// Error number raised when a call would go beyond the call depth limit.
constexpr int32_t kOutOfStackSpace = 28;

} // namespace

// The whole trimmed text must be a decimal number in range: "  250 " gives 250, while "250x", "0",
// "-5" or a missing key give kDefaultCallDepthLimit.
int32_t ConfiguredCallDepthLimit()
{
    std::string text;
    // An unreadable store leaves the default.
    ContainedNumbered("ConfiguredCallDepthLimit", [&] {
        RegEntry settings;
        // Only an existing key is opened; otherwise text stays empty and the default is returned
        // below.
        if (settings.TestKey("Korvel\\Settings")) {
            settings.OpenKey("Korvel\\Settings");
            text = std::string(TrimSpaces(settings.GetString("CallDepthLimit")));
        }
    });
    int32_t limit = 0;
    // end is checked as well as error, so a valid prefix followed by other characters is refused.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), limit);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || limit < 1
        || limit > kMaxCallDepthLimit)
        return kDefaultCallDepthLimit;
    return limit;
}

VBMachine::VBMachine() = default;
VBMachine::~VBMachine() = default;

// Keeps the call depth limit and the trace hook; everything else, including the batch, variables
// and loops, starts over.
void VBMachine::Initialize(VBLibrary *library, MachineAgent *objAg)
{
    m_library = library;
    m_agent = objAg;
    m_running = false;
    m_inTick = false;
    m_stack.clear();
    m_callDepth = 0;
    m_current.reset();
    m_ip = 0;
    m_result = Variant();
    m_lastCall = Variant();
    m_errorProcedure.reset();
    m_errorIP = 0;
    m_batch = VBBatch();
    bBlockOnMove = false;
    m_variables.clear();
    m_loops.clear();
}

// Leaves the batch, variables, loops and result register untouched; Start raises error 91 until
// Initialize binds a library again.
void VBMachine::Terminate()
{
    m_library = nullptr;
    m_agent = nullptr;
    m_stack.clear();
    m_callDepth = 0;
    m_current.reset();
    m_errorProcedure.reset();
    m_running = false;
}

// The lower clamp comes first, so with no current procedure, or an empty one, the position ends at
// 0. With 10 opcodes, -3 becomes 1 and 15 becomes 10.
void VBMachine::SetCurrentIP(int32_t ip)
{
    if (ip <= 0)
        ip = 1;
    const int32_t count = m_current ? m_current->OpcodeCount() : 0;
    if (ip > count)
        ip = count;
    m_ip = ip;
}

// Only the upper bound is enforced; a negative n can take the position below 1.
void VBMachine::AdvanceIP(int32_t n)
{
    m_ip += n;
    const int32_t count = m_current ? m_current->OpcodeCount() : 0;
    if (m_ip > count)
        m_ip = count;
}

// A frame is recognised by its shape: an owned three-element array whose first element is a
// procedure object. Borrowed literals are never frames.
const VBProcedure *VBMachine::FrameProcedure(const Slot &slot)
{
    if (slot.borrowed || !slot.value.IsArray() || slot.value.ArraySize() != kFrameSize
        || !slot.value.At(0).IsObject())
        return nullptr;
    return dynamic_cast<const VBProcedure *>(slot.value.At(0).ToObject().get());
}

void VBMachine::SetFrameIP(Slot &slot, int32_t ip)
{
    // A new array: the frame's array may be shared with a copy taken of the stack value.
    slot.value = Variant::ArrayOf({slot.value.At(0), Variant(ip), slot.value.At(2)});
}

// Worked case, 2 opcodes inserted at pos 5: CurrentIP 5 becomes 7, a loop start or frame return
// position of 5 stays 5, and 6 becomes 8.
void VBMachine::OpcodesInserted(const VBProcedure &procedure, int32_t pos, int32_t count)
{
    if (count <= 0)
        return;
    // AdvanceIP clamps to the procedure's present OpcodeCount, so the merged opcodes must already
    // be in the procedure when this is called.
    if (m_current.get() == &procedure && m_ip >= pos)
        AdvanceIP(count);
    // A loop whose procedure is gone gives a null pointer from lock() and is left alone.
    for (auto &[name, loop] : m_loops)
        if (loop->IP > pos && loop->Procedure.lock().get() == &procedure)
            loop->IP += count;
    for (Slot &slot : m_stack)
        if (FrameProcedure(slot) == &procedure) {
            const int32_t ip = slot.value.At(1).ToLong();
            if (ip > pos)
                SetFrameIP(slot, ip + count);
        }
}

// Worked case, opcodes 4..6 removed: positions 4, 5 and 6 become 4, 8 becomes 5, and 3 stays 3.
void VBMachine::OpcodesRemoved(const VBProcedure &procedure, int32_t first, int32_t last)
{
    if (first < 1 || last < first)
        return;
    const auto moved = [&](int32_t ip) {
        if (ip >= first && ip <= last)
            return first;
        return ip > last ? ip - (last - first + 1) : ip;
    };
    // SetCurrentIP also clamps to the shortened opcode count.
    if (m_current.get() == &procedure && m_ip >= first)
        SetCurrentIP(moved(m_ip));
    for (auto &[name, loop] : m_loops)
        if (loop->Procedure.lock().get() == &procedure)
            loop->IP = moved(loop->IP);
    for (Slot &slot : m_stack)
        if (FrameProcedure(slot) == &procedure) {
            const int32_t ip = slot.value.At(1).ToLong();
            // Only frames whose position changes are rewritten, as SetFrameIP builds a new array
            // each time.
            if (moved(ip) != ip)
                SetFrameIP(slot, moved(ip));
        }
}

void VBMachine::SetCallDepthLimit(int32_t limit)
{
    // Unlike the configured value, an out-of-range limit is clamped rather than replaced by the
    // default: 0 becomes 1 and 200000 becomes 100000.
    m_callDepthLimit = std::clamp(limit, int32_t(1), kMaxCallDepthLimit);
}

void VBMachine::FindFirstOpcode(int32_t nLine)
{
    if (!m_current)
        return;
    const std::string text
        = GetResString(kTextFirstOpcode) + std::to_string(m_current->FindFirstOpcode(nLine));
    Dialogs().MessageBox(text, kOkOnly, ProgramTitle());
}

// The tick check comes before any state change, so a Start reached while a keyword lets the user
// interface run is refused. A missing procedure raises from Item after the blocks were reset,
// leaving the current procedure and position as they were. Call depth and stack are not reset.
void VBMachine::Start(const std::string &sName)
{
    if (m_inTick)
        throw NumberedError(kGeneralError, "VBMachine.Start", GetResString(kTextStartDuringTick));
    m_batch.ResetBlocks();
    if (!m_library)
        throw NumberedError(kObjectNotSet, "VBMachine.Start",
                            "Object variable or With block variable not set");
    m_current = m_library->Item(sName);
    m_ip = 1;
    m_result = Variant();
    m_running = true;
}

bool VBMachine::ClockTick()
{
    // m_inTick refuses a nested tick, which can arise while Sleep or a command send pumps
    // messages.
    if (m_inTick || !m_current || !m_running)
        return false;
    m_inTick = true;
    bool result = false;
    try {
        const int32_t ip = m_ip;
        // Nothing of op is read once it has started to execute: a keyword lets the user
        // interface run, and taught code may be merged into the procedure meanwhile.
        const auto &opcodes = m_current->Opcodes();
        // In-range positions index the vector directly; any other position goes through Opcode,
        // which raises.
        const VBOpcode &op = ip >= 1 && ip <= static_cast<int32_t>(opcodes.size())
            ? opcodes[static_cast<size_t>(ip - 1)]
            : m_current->Opcode(ip); // raises the list's error
        if (m_trace)
            m_trace(*m_current, ip);
        // Advanced before executing, so a call frame saves the opcode after the call, and NEXT's
        // jump can overwrite the position.
        m_ip = ip + 1;
        // Taken before the switch, because op is not read once execution has started.
        const bool isNext = op.sName.size() == 4 && op.sName == "NEXT";
        switch (op.nOpcode) {
        case VBOp::Push:
            PushLiteral(op.vData);
            break;
        case VBOp::Call:
            ProcessCall(op.sName, op.nCount);
            break;
        case VBOp::Discard:
            StackPop();
            break;
        case VBOp::Return:
            ProcessReturn();
            break;
        case VBOp::PopResult:
            m_result = StackPop();
            break;
        case VBOp::CommentedCall:
            for (int16_t i = 0; i < op.nCount; ++i)
                StackPop();
            break;
        }
        // A stopping opcode steps the position back by one, so after Shutdown CurrentIP names the
        // Shutdown call again.
        if (m_running) {
            result = !isNext;
        } else {
            m_ip -= 1;
            result = false;
        }
    } catch (...) {
        // Borrowed literals point into the procedure's opcodes, which may change before the error
        // is handled; copying them keeps the stack entries valid.
        OwnBorrowedValues();
        // CurrentIP has moved past the failing opcode; a failing call or return has not
        // changed the current procedure.
        m_errorProcedure = m_current;
        m_errorIP = m_current ? m_ip - 1 : 0;
        m_inTick = false;
        throw;
    }
    m_inTick = false;
    return result;
}

Variant VBMachine::StackPop()
{
    Slot top = PopSlot();
    // A borrowed literal is copied out; an owned value is moved.
    return top.borrowed ? *top.borrowed : std::move(top.value);
}

VBMachine::Slot VBMachine::PopSlot()
{
    if (m_stack.empty())
        throw NumberedError::Vb(VbError::SubscriptOutOfRange, "VBMachine.StackPop");
    Slot top = std::move(m_stack.back());
    m_stack.pop_back();
    return top;
}

void VBMachine::OwnBorrowedValues()
{
    for (Slot &slot : m_stack)
        if (slot.borrowed) {
            slot.value = *slot.borrowed;
            slot.borrowed = nullptr;
        }
}

// Stops quietly at an empty stack, unlike PopSlot.
void VBMachine::Discard(int32_t count)
{
    while (count-- > 0 && !m_stack.empty())
        m_stack.pop_back();
}

void VBMachine::ProcessReturn()
{
    // The returning procedure's result register becomes LastCallValue before the caller's register
    // is restored.
    m_lastCall = m_result;
    // An empty stack means the outermost procedure returned: the run ends.
    if (m_stack.empty()) {
        m_current.reset();
        m_ip = 0;
        m_result = Variant();
        m_running = false;
        return;
    }
    // Anything other than a frame on top of the stack raises a type mismatch, so values left
    // behind by the procedure break the return.
    const Variant frame = StackPop();
    if (m_callDepth > 0)
        --m_callDepth;
    std::shared_ptr<VBProcedure> caller;
    if (frame.IsArray() && frame.ArraySize() == kFrameSize && frame.At(0).IsObject())
        caller = std::dynamic_pointer_cast<VBProcedure>(frame.At(0).ToObject());
    if (!caller)
        throw NumberedError::Vb(VbError::TypeMismatch, "VBMachine.ProcessReturn");
    m_current = std::move(caller);
    // The saved position already names the opcode after the call.
    m_ip = frame.At(1).ToLong();
    m_result = frame.At(2);
}

void VBMachine::ProcessCall(const std::string &sName, int16_t nInputCount)
{
    // Keywords are looked up first, so a procedure with a keyword's name is never called.
    const KeywordInfo *keyword = FindKeyword(sName);
    if (!keyword) {
        if (!m_library)
            throw NumberedError(kObjectNotSet, "VBMachine.ProcessCall",
                                "Object variable or With block variable not set");
        VBProcedureRef procedure = m_library->GetSub(sName);
        if (!procedure) {
            // The arguments are dropped before Item raises, so a missing procedure leaves the
            // stack balanced.
            Discard(nInputCount);
            procedure = m_library->Item(sName); // raises the library's error
        }
        // Procedures take no arguments: values pushed for them would otherwise stay on the
        // stack and be taken for the caller's frame at its return.
        Discard(nInputCount);
        // With the default limit of 2000 and 2000 calls active, the next call fails with "...
        // called 2001 levels deep (at most 2000)".
        if (m_callDepth >= m_callDepthLimit)
            throw NumberedError(kOutOfStackSpace, "VBMachine.ProcessCall",
                                "Out of stack space: " + procedure->Name() + " called "
                                    + std::to_string(m_callDepth + 1) + " levels deep (at most "
                                    + std::to_string(m_callDepthLimit) + ")");
        ++m_callDepth;
        // The caller's result register is saved in the frame, and the callee starts with an empty
        // one.
        Push(Variant::ArrayOf({Variant(ObjectRef(m_current)), Variant(m_ip), m_result}));
        m_current = std::move(procedure);
        m_ip = 1;
        m_result = Variant();
        return;
    }
    // The argument count must match exactly.
    if (keyword->argCount != nInputCount) {
        // Drop the pushed arguments so that the stack stays balanced for the statements after.
        Discard(nInputCount);
        throw NumberedError(kGeneralError, "VBMachine.Execute",
                            "Invalid argument count for '" + sName + "'.");
    }
    switch (keyword->keyword) {
    case Keyword::Dim:
        DimVariable();
        break;
    case Keyword::For:
        ForLoop();
        break;
    case Keyword::Next:
        NextLoop();
        break;
    default:
        ExecuteKeyword(*keyword);
        // After a keyword, LastCallValue no longer holds the last procedure's result; DIM, FOR and
        // NEXT leave it as it is.
        if (!m_lastCall.IsEmpty())
            m_lastCall = Variant();
        break;
    }
}

void VBMachine::ExecuteKeyword(const KeywordInfo &keyword)
{
    // The last argument pushed is on top, so the second is popped before the first; a keyword
    // without arguments reads empty Variants.
    Slot firstSlot, secondSlot;
    if (keyword.argCount == 2)
        secondSlot = PopSlot();
    if (keyword.argCount >= 1)
        firstSlot = PopSlot();
    const Variant &first = firstSlot.Get();
    const Variant &second = secondSlot.Get();

    // The three formed kinds build one command from the first argument and send it at once; only
    // Own keywords reach the switch below.
    switch (keyword.form) {
    case KeywordForm::Fixed:
    case KeywordForm::Prefix:
    case KeywordForm::BareOrPrefix:
        AddCommand(FormedCommand(keyword, first.ToString()));
        SendCommands();
        return;
    case KeywordForm::Own:
        break;
    }

    switch (keyword.keyword) {
    case Keyword::SendCommands:
        SendCommands();
        break;
    case Keyword::Shutdown:
        // Only stops the run; ClockTick then steps CurrentIP back onto this call.
        m_running = false;
        break;
    case Keyword::Startup:
        break;
    case Keyword::AddCommand:
        AddCommand(first.ToString());
        break;
    case Keyword::TQString:
        AddCommand(first.ToString());
        SendCommands();
        break;
    case Keyword::OpWait:
        AddCommand(OpWaitCommand(first.ToString()));
        SendCommands();
        break;
    // Both commands go out in one send.
    case Keyword::ReadPosition:
        AddCommand("IM");
        AddCommand("SF " + first.ToString());
        SendCommands();
        break;
    case Keyword::Park:
        Park(first.ToString());
        break;
    case Keyword::AbortPartPg:
        AddCommand(AbortCommand(first.ToInteger()));
        SendCommands();
        break;
    case Keyword::Sleep:
        Sleep(first);
        break;
    case Keyword::WrtCrt:
        AddCommand(WriteTextCommand("~1", first.ToString(), second.ToInteger()));
        SendCommands();
        break;
    case Keyword::WrtRpt:
        AddCommand(WriteTextCommand("~7", first.ToString(), second.ToInteger()));
        SendCommands();
        break;
    default:
        break;
    }
}

// A name already declared keeps its value; a new variable starts as the 16-bit Integer 0. Callers
// pass upper-case names.
void VBMachine::Declare(const std::string &name)
{
    if (m_variables.count(name))
        return;
    auto storage = std::make_shared<VBStorage>();
    storage->SetName(name);
    storage->SetValue(Variant(int16_t(0)));
    m_variables.emplace(name, std::move(storage));
}

void VBMachine::DimVariable()
{
    // DIM reports nothing.
    ContainedNumbered("VBMachine.DimVariable",
                      [&] { Declare(UpperAscii(PopSlot().Get().ToString())); });
}

// The arguments were pushed as name, start, end, step and come off in reverse. Start, end and step
// are stored as integers.
void VBMachine::ForLoop()
{
    // FOR reports nothing and registers no loop.
    ContainedNumbered("VBMachine.ForLoop", [&] {
        const Variant step = StackPop();
        const Variant end = StackPop();
        const Variant start = StackPop();
        const std::string name = UpperAscii(StackPop().ToString());
        Declare(name);
        auto loop = std::make_shared<VBForNext>();
        loop->Counter = m_variables.at(name);
        loop->StartCount = Variant(start.ToInteger());
        loop->Counter->SetValue(loop->StartCount);
        loop->EndCount = Variant(end.ToInteger());
        loop->StepBy = Variant(step.ToInteger());
        // CurrentIP already names the opcode after the FOR, so this is the first opcode of the
        // loop body.
        loop->IP = m_ip;
        loop->Procedure = m_current;
        // A loop already active on this variable stays; its variable has been reset all the same.
        m_loops.emplace(name, std::move(loop));
    });
}

// Worked case, end 10, step 1: a counter of 9 becomes 10 and the body runs again; 10 becomes 11,
// and the loop and its variable are removed. A name with no active loop does nothing, and
// execution continues after the NEXT.
void VBMachine::NextLoop()
{
    // NEXT reports nothing.
    ContainedNumbered("VBMachine.NextLoop", [&] {
        const std::string name = UpperAscii(PopSlot().Get().ToString());
        const auto found = m_loops.find(name);
        if (found == m_loops.end())
            return;
        const std::shared_ptr<VBForNext> loop = found->second;
        const int32_t value
            = int32_t(loop->Counter->Value().ToInteger()) + int32_t(loop->StepBy.ToInteger());
        // A value beyond the 16-bit range cannot go on counting: the loop is over.
        const bool inRange = value >= INT16_MIN && value <= INT16_MAX;
        // A counter of 32767 with step 1 gives 32768: the counter keeps 32767 and the loop ends.
        if (inRange)
            loop->Counter->SetValue(Variant(int16_t(value)));
        if (inRange && value <= loop->EndCount.ToInteger()) {
            SetCurrentIP(loop->IP);
            return;
        }
        // The counter variable goes with the loop, so Variable returns nullptr for it afterwards.
        m_variables.erase(name);
        m_loops.erase(found);
    });
}

void VBMachine::AddCommand(std::string text)
{
    // Each queued command carries the bBlockOnMove setting current when it was added.
    m_batch.AddCommand(std::move(text), bBlockOnMove);
}

void VBMachine::SendCommands()
{
    // With nothing pending no agent is needed, so a missing agent raises nothing here.
    if (m_batch.Pending().empty())
        return;
    m_batch.SendCommands(Agent("VBMachine.SendCommands"));
}

MachineAgent &VBMachine::Agent(const char *source) const
{
    if (!m_agent)
        throw NumberedError(kObjectNotSet, source,
                            "Object variable or With block variable not set");
    return *m_agent;
}

// The first TU is sent alone before the common data is read; the three values read then go back in
// the last TU, after PK and WM XI0 of the same batch.
void VBMachine::Park(const std::string &argument)
{
    AddCommand("TU");
    SendCommands();
    const auto data = Agent("VBMachine.Park").CommonData();
    if (!data)
        throw NumberedError(kObjectNotSet, "VBMachine.Park",
                            "Object variable or With block variable not set");
    const double x = data->s7();
    const double y = data->S8();
    const double z = data->S10();
    const bool inches = data->Inches();
    AddCommand(inches ? "TU 0.04,0.04,0.04" : "TU 1,1,1");
    AddCommand("PK " + argument);
    AddCommand("WM XI0");
    AddCommand("TU " + ShortestDecimal(x) + "," + ShortestDecimal(y) + "," + ShortestDecimal(z));
    SendCommands();
}

void VBMachine::Sleep(const Variant &seconds)
{
    // The seconds are taken as an integer and turned into agent ticks of milliseconds: 2 waits
    // 2000. Zero or a negative value returns at once.
    const int32_t wait = int32_t(seconds.ToInteger()) * 1000;
    MachineAgent &agent = Agent("VBMachine.Sleep");
    const int64_t deadline = agent.TickCount() + wait;
    // Messages are pumped while waiting, so the user interface runs (and code may be merged)
    // during a Sleep.
    while (agent.TickCount() < deadline)
        agent.PumpMessages();
}

void VBMachine::DisplayFcsError(const std::string &sFcs, int16_t nErr)
{
    m_batch.DisplayFcsError(sFcs, nErr);
}

void VBMachine::EnableBlock(const std::string &sBlock)
{
    m_batch.EnableBlock(sBlock);
}

bool VBMachine::IsBlockEnabled(const std::string &sBlock) const
{
    return m_batch.IsBlockEnabled(sBlock);
}

// Names are upper-cased first, so the lookup ignores ASCII case.
std::shared_ptr<VBStorage> VBMachine::Variable(const std::string &name) const
{
    const auto found = m_variables.find(UpperAscii(name));
    return found == m_variables.end() ? nullptr : found->second;
}

std::shared_ptr<VBForNext> VBMachine::Loop(const std::string &name) const
{
    const auto found = m_loops.find(UpperAscii(name));
    return found == m_loops.end() ? nullptr : found->second;
}

} // namespace korvel
