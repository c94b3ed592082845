#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace korvel {

// Visual Basic's run-time error numbers that the system raises.
enum class VbError : int32_t {
    InvalidProcedureCall = 5,
    Overflow = 6,
    SubscriptOutOfRange = 9,
    DivisionByZero = 11,
    TypeMismatch = 13,
    FileNotFound = 53,
    InvalidUseOfNull = 94,
    CannotCreateObject = 429,
    ObjectDoesNotSupport = 438,
    KeyAlreadyAssociated = 457,
};

// The system's own error numbers.
enum SystemError : int32_t {
    kGeneralError = 5000, // most failures
    kKeyOpenError = 5001, // a configuration key cannot be opened
    kValueSetError = 5002, // a configuration value cannot be set
};

// The text Visual Basic gives an error number; "" for numbers it does not know.
std::string VbErrorText(int32_t number);

// The one exception type: a 32-bit number, a source and a description.
class NumberedError : public std::runtime_error
{
public:
    NumberedError(int32_t number, std::string source, std::string description);

    // A Visual Basic error with its standard text.
    static NumberedError Vb(VbError error, std::string source);

    int32_t Number() const { return m_number; }
    const std::string &Source() const { return m_source; }
    const std::string &Description() const { return m_description; }

private:
    int32_t m_number;
    std::string m_source;
    std::string m_description;
};

} // namespace korvel
