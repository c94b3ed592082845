#pragma once

#include "automation/Variant.h"

#include <cstdint>
#include <string>

namespace korvel {

// The token scanner component ("DIDizi.Scanner") that VBScan wraps.
class ScannerComponent : public virtual AutomationObject
{
public:
    // One line without terminator; puts the read position at its start and clears ErrorMsg.
    virtual void SetSource(const std::string &text) = 0;
    // Skips blanks and returns the next token's code; 6 at the end of the text, again and again.
    virtual int32_t GetToken() = 0;
    // The last identifier read, in upper case.
    virtual std::string Symbol() = 0;
    // The last string literal read, without its quotes.
    virtual std::string Literal() = 0;
    // The last number read, as written.
    virtual std::string Number() = 0;
    // The current read position (opaque).
    virtual int32_t Position() = 0;
    // Moves back to position; severity 2 also makes message the current error message.
    virtual void PositionWithError(int32_t &position, int16_t &severity, std::string &message) = 0;
    // The message of the latest severity-2 PositionWithError since SetSource, or "".
    virtual std::string ErrorMsg() = 0;
    virtual void SetComplexLiterals(bool value) = 0;
};

} // namespace korvel
