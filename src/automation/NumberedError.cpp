/*
 * Turns Visual Basic error numbers into their standard texts and builds the exception that carries
 * a number, a source and a description; Vb joins the two so a caller names only the VbError and
 * the source.
 */
#include "automation/NumberedError.h"

namespace korvel {

std::string VbErrorText(int32_t number)
{
    // The number is cast to VbError and matched; a number with no case, such as 5000
    // (kGeneralError), leaves the switch and gets "".
    switch (static_cast<VbError>(number)) {
    case VbError::InvalidProcedureCall:
        return "Invalid procedure call or argument";
    case VbError::Overflow:
        return "Overflow";
    case VbError::SubscriptOutOfRange:
        return "Subscript out of range";
    case VbError::DivisionByZero:
        return "Division by zero";
    case VbError::TypeMismatch:
        return "Type mismatch";
    case VbError::FileNotFound:
        return "File not found";
    case VbError::InvalidUseOfNull:
        return "Invalid use of Null";
    case VbError::CannotCreateObject:
        return "ActiveX component can't create object";
    case VbError::ObjectDoesNotSupport:
        return "Object doesn't support this property or method";
    case VbError::KeyAlreadyAssociated:
        return "This key is already associated with an element of this collection";
    }
    return {};
}

// The base is built from a copy of description before description is moved into m_description, so
// what() and Description() give the same text.
NumberedError::NumberedError(int32_t number, std::string source, std::string description)
    : std::runtime_error(description)
    , m_number(number)
    , m_source(std::move(source))
    , m_description(std::move(description))
{
}

NumberedError NumberedError::Vb(VbError error, std::string source)
{
    const auto number = static_cast<int32_t>(error);
    return NumberedError(number, std::move(source), VbErrorText(number));
}

} // namespace korvel
