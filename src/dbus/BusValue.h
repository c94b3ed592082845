#pragma once

#include "automation/NumberedError.h"
#include "automation/Variant.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <stdexcept>
#include <string>

namespace korvel::dbus {

// A dynamic value on the bus: the struct (nv) of its Visual Basic type number and its value
// (resources/dbus/README.md has the table).
struct BusValue
{
    Variant value;
};

// Visual Basic's type numbers used as the tag of a BusValue.
enum class BusTag : int16_t {
    Empty = 0,
    Null = 1,
    Integer = 2,
    Long = 3,
    Double = 5,
    String = 8,
    Object = 9,
    Boolean = 11,
    Array = 8204, // vbArray + vbVariant
};

// Raised for what came over the bus malformed or too large; the gate answers it with the D-Bus
// error it names (InvalidArgs, LimitsExceeded) instead of carrying out the call.
class BusArgumentError : public std::runtime_error
{
public:
    BusArgumentError(const char *errorName, const std::string &text);
    const char *ErrorName() const { return m_errorName; }

private:
    const char *m_errorName;
};

// Registers BusValue and its list with QtDBus; called by everything that exports or calls.
void RegisterBusTypes();

// The argument that carries the value. A non-empty object reference cannot cross: error 13.
QVariant ToBus(const Variant &value);
// The value of an argument of signature (nv) taken from a message, with its kind restored.
// Malformed values, texts over kMaxTextBytes, more than kMaxElements elements or nesting deeper
// than kMaxDepth raise BusArgumentError.
Variant FromBus(const QVariant &argument);

// A text argument; over kMaxTextBytes raises BusArgumentError.
std::string TextFrom(const QVariant &argument);
QString ToText(const std::string &text);

// The error reply that carries the numbered error: name kNumberedError, arguments (description,
// number, source).
QDBusMessage NumberedErrorReply(const QDBusMessage &call, const NumberedError &error);
// The numbered error an error reply stands for. A reply named kNumberedError gives back the
// error raised on the other side; any other error becomes error 5000 from `source` whose
// description tells the D-Bus error.
NumberedError ErrorFromReply(const QDBusMessage &reply, const std::string &source);

} // namespace korvel::dbus

Q_DECLARE_METATYPE(korvel::dbus::BusValue)

QDBusArgument &operator<<(QDBusArgument &argument, const korvel::dbus::BusValue &value);
const QDBusArgument &operator>>(const QDBusArgument &argument, korvel::dbus::BusValue &value);
