#pragma once

// One compiled instruction of a part-program procedure.
//
// What the interpreter may rely on: the five public fields below and nothing else.
//   nLine   - 1-based source line of the owning VBProcedure that produced the opcode
//             (line 1 is the "Sub Name()" declaration, which has no opcodes);
//   nOpcode - the operation (VBOp, numbered as stored);
//   vData   - the value pushed by VBOp::Push: the literal's text, an identifier's upper-case
//             Symbol or a number's text, always a String; for the step of a FOR the
//             16-bit Integer 1 when no STEP was written;
//   sName   - upper-case name called by VBOp::Call and VBOp::CommentedCall;
//   nCount  - number of values pushed for that call (always 4 for "FOR").
// Opcodes of one line are contiguous and a procedure keeps them in ascending nLine order.
// The parser never emits VBOp::Discard or VBOp::PopResult.

#include "automation/Variant.h"

#include <cstdint>
#include <string>

namespace korvel {

// ORDER OP: kOpNames lists the names in this order; keep both in step.
enum class VBOp : int16_t {
    Push = 0, // push vData on the value stack
    Call = 1, // call sName with nCount arguments
    Discard = 2, // pop one value and drop it
    Return = 3, // return from the procedure ("End Sub")
    PopResult = 4, // pop one value into the result register
    CommentedCall = 5, // a commented-out call: drop its nCount arguments, call nothing
};
inline constexpr int kOpCount = 6;
extern const char *const kOpNames[kOpCount]; // "PUSH", "CALL", "DISCARD", "RETURN", ...

// Name of an operation code; "OP" + number for codes outside the table.
std::string OpName(VBOp op);

class VBOpcode
{
public:
    int32_t nLine = 0;
    VBOp nOpcode = VBOp::Push;
    int16_t nCount = 0; // stored beside the other small fields: 80 bytes an opcode, not 88
    Variant vData;
    std::string sName;

    // Copies all five fields from another opcode.
    void Copy(const VBOpcode &objSrc) { *this = objSrc; }
};

} // namespace korvel
