#pragma once

#include "automation/Variant.h"
#include "language/VBBatch.h"
#include "language/VBForNext.h"
#include "language/VBLibrary.h"
#include "language/VBStorage.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace korvel {

class MachineAgent;
struct KeywordInfo;

// Nesting of procedure calls a machine allows unless configured otherwise.
inline constexpr int32_t kDefaultCallDepthLimit = 2000;
// Largest call depth limit accepted from the configuration.
inline constexpr int32_t kMaxCallDepthLimit = 100000;
// The call depth limit configured as "CallDepthLimit" of "Korvel\Settings"; the default when
// the value is missing or not a number from 1 to kMaxCallDepthLimit.
int32_t ConfiguredCallDepthLimit();

// The interpreter of part programs: executes the opcodes of the loaded library one per
// ClockTick, with one value stack (arguments and call frames), a flat set of variables and
// the active FOR loops. A call is a built-in keyword (looked up without regard to case, and
// taking precedence over procedures) or a procedure of the library. Keywords become controller
// commands that are collected in the pending batch and sent through the agent.
class VBMachine
{
public:
    VBMachine();
    ~VBMachine();
    VBMachine(const VBMachine &) = delete;
    VBMachine &operator=(const VBMachine &) = delete;

    // Set by the debugger while a program is taught: a lone move is sent with "WM XI0".
    bool bBlockOnMove = false;

    // Binds the machine to a library and the agent that receives the command batches (neither
    // is owned; both must outlive the machine or be released with Terminate). Resets all state.
    void Initialize(VBLibrary *library, MachineAgent *objAg);
    // Releases the library, the value stack and the agent.
    void Terminate();

    bool IsRunning() const { return m_running; }
    const VBProcedureRef &CurrentProcedure() const { return m_current; }
    int32_t CurrentIP() const { return m_ip; }
    // Clamped to 1 .. OpcodeCount of the current procedure.
    void SetCurrentIP(int32_t ip);
    // CurrentIP += n, but not beyond OpcodeCount.
    void AdvanceIP(int32_t n);

    // count opcodes were merged into procedure before position pos. Every position the machine
    // keeps in that procedure moves with the code it names: CurrentIP when at or after pos (the
    // machine stays on the same instruction, the new code goes before it), loop bodies and
    // return positions of call frames when after pos (code merged at the top of a loop body
    // or right after a call belongs to what runs there).
    void OpcodesInserted(const VBProcedure &procedure, int32_t pos, int32_t count);
    // The opcodes first..last of procedure were removed: a kept position inside them moves to
    // first (the code that followed), a later one moves up by their number.
    void OpcodesRemoved(const VBProcedure &procedure, int32_t first, int32_t last);

    // The deepest nesting of procedure calls; a call beyond it raises error 28 ("Out of stack
    // space") naming the procedure, so that a run-away recursion cannot exhaust memory.
    int32_t CallDepthLimit() const { return m_callDepthLimit; }
    void SetCallDepthLimit(int32_t limit);
    // Procedure calls now active (call frames on the value stack).
    int32_t CallDepth() const { return m_callDepth; }

    // Where the last error raised by ClockTick happened: the procedure and the position of the
    // opcode that failed (nullptr and 0 before any error, or when that cannot be told).
    const VBProcedureRef &ErrorProcedure() const { return m_errorProcedure; }
    int32_t ErrorIP() const { return m_errorIP; }
    // Diagnostic: shows the first opcode of a line of the current procedure in a message box.
    void FindFirstOpcode(int32_t nLine);

    // Starts the named procedure of the library (its error when it is missing). Error 5000
    // ("VBMachine.Start") during a tick. Keeps the stack, variables, loops and pending commands.
    void Start(const std::string &sName);
    // Executes one opcode. False when nothing was executed (stopped, no procedure, or already
    // inside a tick), when the tick stopped the machine, and after every NEXT. Errors raised by
    // the opcode are raised again; CurrentIP has then moved past it.
    bool ClockTick();

    // Removes and returns the top of the value stack; error 9 when it is empty.
    Variant StackPop();
    // Opcode 3: back to the caller, or the end of the run after the outermost procedure.
    void ProcessReturn();
    // Opcode 1: a keyword, or a call of a library procedure.
    void ProcessCall(const std::string &sName, int16_t nInputCount);

    // Queues "~E " + nErr + "," + sFcs.
    void DisplayFcsError(const std::string &sFcs, int16_t nErr);
    // Blocks of this name are skipped in this run (filled after Start).
    void EnableBlock(const std::string &sBlock);
    bool IsBlockEnabled(const std::string &sBlock) const;

    // Inspection, for the debugger, tools and tests.
    const VBBatch &Batch() const { return m_batch; }
    size_t StackSize() const { return m_stack.size(); }
    const Variant &ResultRegister() const { return m_result; }
    const Variant &LastCallValue() const { return m_lastCall; }
    // The variable of that name, nullptr when there is none.
    std::shared_ptr<VBStorage> Variable(const std::string &name) const;
    // The active loop on that variable, nullptr when there is none.
    std::shared_ptr<VBForNext> Loop(const std::string &name) const;
    // Called with the procedure and opcode position before each opcode is executed.
    using TraceHook = std::function<void(const VBProcedure &, int32_t ip)>;
    void SetTraceHook(TraceHook hook) { m_trace = std::move(hook); }

private:
    // A call frame on the value stack: the caller, where it goes on, its result register.
    struct Frame;

    // A stack entry: a value of its own, or a literal of the procedure being executed. Literals
    // are only borrowed between the pushes of a statement and its call, which takes them off
    // before it can let the user interface run (and code be merged); an error that leaves them
    // on the stack makes them values of their own.
    struct Slot
    {
        const Variant *borrowed = nullptr;
        Variant value;
        const Variant &Get() const { return borrowed ? *borrowed : value; }
    };
    void Push(Variant value) { m_stack.push_back(Slot {nullptr, std::move(value)}); }
    // The frame's procedure when the slot holds a call frame, otherwise nullptr.
    static const VBProcedure *FrameProcedure(const Slot &slot);
    // Replaces the return position of the call frame in slot.
    static void SetFrameIP(Slot &slot, int32_t ip);
    void PushLiteral(const Variant &value) { m_stack.push_back(Slot {&value, Variant()}); }
    Slot PopSlot();
    void OwnBorrowedValues();
    void Discard(int32_t count);
    void ExecuteKeyword(const KeywordInfo &keyword);
    void DimVariable();
    void ForLoop();
    void NextLoop();
    void Declare(const std::string &name);
    void AddCommand(std::string text);
    void SendCommands();
    void Park(const std::string &argument);
    void Sleep(const Variant &seconds);
    MachineAgent &Agent(const char *source) const;

    VBLibrary *m_library = nullptr;
    MachineAgent *m_agent = nullptr;
    std::vector<Slot> m_stack;
    VBProcedureRef m_current;
    int32_t m_ip = 0;
    Variant m_result;
    Variant m_lastCall;
    bool m_running = false;
    bool m_inTick = false;
    int32_t m_callDepth = 0;
    int32_t m_callDepthLimit = kDefaultCallDepthLimit;
    VBProcedureRef m_errorProcedure;
    int32_t m_errorIP = 0;
    VBBatch m_batch;
    std::unordered_map<std::string, std::shared_ptr<VBStorage>> m_variables; // by upper name
    std::unordered_map<std::string, std::shared_ptr<VBForNext>> m_loops; // by upper name
    TraceHook m_trace;
};

} // namespace korvel
