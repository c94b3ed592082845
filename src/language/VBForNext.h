#pragma once

#include "automation/Variant.h"
#include "language/VBStorage.h"

#include <cstdint>
#include <memory>

namespace korvel {

class VBProcedure;

// One active FOR loop of a running part program.
class VBForNext
{
public:
    // Index of the loop body's first opcode (the opcode after the FOR call).
    int32_t IP = 0;
    // The loop variable.
    std::shared_ptr<VBStorage> Counter;
    // End, start and step, each a 16-bit integer.
    Variant EndCount;
    Variant StartCount;
    Variant StepBy;
    // The procedure whose opcodes IP counts; code merged into it or removed from it moves IP.
    std::weak_ptr<VBProcedure> Procedure;
};

} // namespace korvel
