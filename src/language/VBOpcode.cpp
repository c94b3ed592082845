/*
 * Names operation codes for display; a code outside the six-entry table becomes "OP" plus its
 * number.
 */
#include "language/VBOpcode.h"

namespace korvel {

const char *const kOpNames[kOpCount] = {"PUSH", "CALL", "DISCARD", "RETURN", "POPRESULT", "NOCALL"};

std::string OpName(VBOp op)
{
    const auto code = static_cast<int16_t>(op);
    if (code >= 0 && code < kOpCount)
        return kOpNames[code];
    return "OP" + std::to_string(code);
}

} // namespace korvel
