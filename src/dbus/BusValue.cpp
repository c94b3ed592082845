/*
 * Converts the program's Variant to and from the D-Bus struct (nv): a 16-bit tag taken from the
 * variant's type, plus a D-Bus variant that holds the payload. On the sending side, ToBus runs
 * CheckSendable and then wraps the value in a BusValue, which operator<< writes out, packing
 * arrays recursively as a(nv). On the receiving side, FromBus hands the argument to Decode and
 * DecodeInner. These check the signature, whether the tag matches the payload type, the length of
 * texts, the nesting depth and an element allowance for the whole call, and they raise
 * BusArgumentError on any failure. There are also helpers for text arguments and for error replies
 * that carry a NumberedError.
 */
#include "dbus/BusValue.h"

#include "dbus/BusNames.h"

#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QList>

namespace korvel::dbus {

namespace {

// Decode compares every incoming struct against this signature, and DecodeInner compares arrays
// against the next one.
const char *kValueSignature = "(nv)";
const char *kArraySignature = "a(nv)";

// What is left of one call's allowance while a value is read.
struct Budget
{
    // One Budget is passed by reference through the whole recursion, so the cap counts the
    // elements of all nested arrays together. For example, an outer array of 2 elements, each an
    // array of 3, uses 2 + 3 + 3 = 8.
    size_t elements = kMaxElements;
};

// Any type value outside the listed cases falls through and is tagged Empty.
int16_t TagOf(const Variant &value)
{
    switch (value.GetType()) {
    case Variant::Type::Empty:
        return int16_t(BusTag::Empty);
    case Variant::Type::Null:
        return int16_t(BusTag::Null);
    case Variant::Type::Integer:
        return int16_t(BusTag::Integer);
    case Variant::Type::Long:
        return int16_t(BusTag::Long);
    case Variant::Type::Double:
        return int16_t(BusTag::Double);
    case Variant::Type::String:
        return int16_t(BusTag::String);
    case Variant::Type::Boolean:
        return int16_t(BusTag::Boolean);
    case Variant::Type::Object:
        return int16_t(BusTag::Object);
    case Variant::Type::Array:
        return int16_t(BusTag::Array);
    }
    return int16_t(BusTag::Empty);
}

// Objects cannot travel inside a dynamic value: only Nothing does.
void CheckSendable(const Variant &value, int depth)
{
    // Depth starts at 0 for the top value and grows by one for each array level.
    if (depth > kMaxDepth)
        throw NumberedError(kGeneralError, "BusValue", "The value is nested too deeply.");
    // An object holding a reference is refused with TypeMismatch. An empty reference (Nothing)
    // passes and is later sent as the path "/".
    if (value.IsObject() && value.ToObject())
        throw NumberedError::Vb(VbError::TypeMismatch, "BusValue");
    if (value.IsArray())
        for (const Variant &element : value.Elements())
            CheckSendable(element, depth + 1);
}

// Because this is [[noreturn]], DecodeInner can end on a call to it without a return statement.
[[noreturn]] void Malformed(const std::string &text)
{
    throw BusArgumentError(kInvalidArgs, text);
}

// The limit counts UTF-8 bytes, not characters, so a character that encodes to two bytes counts
// twice.
std::string BoundedText(const QString &text)
{
    QByteArray utf8 = text.toUtf8();
    if (size_t(utf8.size()) > kMaxTextBytes)
        throw BusArgumentError(kLimitsExceeded,
                               "A text of " + std::to_string(utf8.size())
                                   + " bytes is longer than the " + std::to_string(kMaxTextBytes)
                                   + " bytes allowed.");
    return std::string(utf8.constData(), size_t(utf8.size()));
}

// Declared ahead because DecodeInner and Decode call each other for every array element.
Variant Decode(const QDBusArgument &argument, int depth, Budget &budget);

Variant DecodeInner(int16_t tag, const QVariant &inner, int depth, Budget &budget)
{
    const int type = inner.metaType().id();
    auto expect = [&](int wanted, const char *kind) {
        if (type != wanted)
            Malformed(std::string("A value tagged ") + std::to_string(tag) + " must hold " + kind
                      + ".");
    };
    // The cast accepts any int16. A number with no matching enumerator leaves the switch and
    // reaches the unknown-tag error at the end.
    switch (BusTag(tag)) {
    // Empty and Null are both sent with an empty text as payload, so only the payload's type is
    // checked here and its content is ignored.
    case BusTag::Empty:
        expect(QMetaType::QString, "a text");
        return Variant();
    case BusTag::Null:
        expect(QMetaType::QString, "a text");
        return Variant::Null();
    case BusTag::Integer:
        // Integer travels as a 16-bit n and Long as a 32-bit i, so an i sent under the Integer tag
        // is refused.
        expect(QMetaType::Short, "a 16-bit integer (n)");
        return Variant(int16_t(inner.value<short>()));
    case BusTag::Long:
        expect(QMetaType::Int, "a 32-bit integer (i)");
        return Variant(int32_t(inner.toInt()));
    case BusTag::Double:
        expect(QMetaType::Double, "a double (d)");
        return Variant(inner.toDouble());
    case BusTag::String:
        expect(QMetaType::QString, "a text (s)");
        return Variant(BoundedText(inner.toString()));
    case BusTag::Boolean:
        expect(QMetaType::Bool, "a boolean (b)");
        return Variant(inner.toBool());
    case BusTag::Object:
        // The only object accepted is the path "/", and it becomes an empty ObjectRef.
        if (type != qMetaTypeId<QDBusObjectPath>() || inner.value<QDBusObjectPath>().path() != "/")
            Malformed("Only Nothing (the path \"/\") crosses as an object value.");
        return Variant(ObjectRef());
    case BusTag::Array: {
        // A nested a(nv) inside the variant arrives from QtDBus still marshalled, as a
        // QDBusArgument.
        if (type != qMetaTypeId<QDBusArgument>())
            Malformed("An array value must hold a(nv).");
        const QDBusArgument array = inner.value<QDBusArgument>();
        if (array.currentSignature() != QLatin1String(kArraySignature))
            Malformed("An array value must hold a(nv), not "
                      + array.currentSignature().toStdString() + ".");
        // Checked before any element is read. The top value is depth 0, so an array found at depth
        // kMaxDepth is refused.
        if (depth >= kMaxDepth)
            throw BusArgumentError(kLimitsExceeded,
                                   "Arrays are nested deeper than " + std::to_string(kMaxDepth)
                                       + ".");
        VariantArray elements;
        array.beginArray();
        // The reader of the array is released also when an element is refused.
        struct EndArray
        {
            const QDBusArgument &array;
            ~EndArray() { array.endArray(); }
        } end {array};
        while (!array.atEnd()) {
            // The allowance is checked before each element, so the element that would exceed
            // kMaxElements is refused before it is read.
            if (budget.elements == 0)
                throw BusArgumentError(kLimitsExceeded,
                                       "More than " + std::to_string(kMaxElements)
                                           + " array elements in one call.");
            --budget.elements;
            elements.push_back(Decode(array, depth + 1, budget));
        }
        return Variant(std::move(elements));
    }
    }
    Malformed("Unknown value tag " + std::to_string(tag) + ".");
}

Variant Decode(const QDBusArgument &argument, int depth, Budget &budget)
{
    if (argument.currentSignature() != QLatin1String(kValueSignature))
        Malformed("A dynamic value must be (nv), not " + argument.currentSignature().toStdString()
                  + ".");
    short tag = 0;
    QDBusVariant inner;
    // The tag is read before the payload, in the same order as operator<< writes them.
    argument.beginStructure();
    argument >> tag >> inner;
    argument.endStructure();
    return DecodeInner(tag, inner.variant(), depth, budget);
}

} // namespace

// Only the pointer to the name is kept, so the name must outlive the error. The callers shown pass
// named constants.
BusArgumentError::BusArgumentError(const char *errorName, const std::string &text)
    : std::runtime_error(text)
    , m_errorName(errorName)
{
}

void RegisterBusTypes()
{
    // A function-local static is initialised only once, even under concurrent calls, so repeated
    // calls register the types once.
    static const bool registered = [] {
        qDBusRegisterMetaType<BusValue>();
        qDBusRegisterMetaType<QList<BusValue>>();
        return true;
    }();
    (void)registered;
}

QVariant ToBus(const Variant &value)
{
    RegisterBusTypes();
    CheckSendable(value, 0);
    return QVariant::fromValue(BusValue {value});
}

Variant FromBus(const QVariant &argument)
{
    // QtDBus delivers a struct taken from a message as a QDBusArgument. Any other type here means
    // the sender did not use (nv).
    if (argument.metaType().id() != qMetaTypeId<QDBusArgument>())
        Malformed("A dynamic value must be (nv).");
    // Each call to FromBus starts with a full allowance of kMaxElements.
    Budget budget;
    return Decode(argument.value<QDBusArgument>(), 0, budget);
}

std::string TextFrom(const QVariant &argument)
{
    if (argument.metaType().id() != QMetaType::QString)
        Malformed("A text (s) was expected.");
    return BoundedText(argument.toString());
}

QString ToText(const std::string &text)
{
    // The explicit length keeps any embedded NUL bytes in the text.
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QDBusMessage NumberedErrorReply(const QDBusMessage &call, const NumberedError &error)
{
    // Without a message text of its own the reply carries its arguments as they are; the first,
    // the description, is what tools show as the error's message.
    QDBusMessage reply = call.createErrorReply(QLatin1String(kNumberedError), QString());
    // The order is description, number, source, and ErrorFromReply reads the arguments back in
    // that same order.
    reply.setArguments({ToText(error.Description()), int(error.Number()), ToText(error.Source())});
    return reply;
}

NumberedError ErrorFromReply(const QDBusMessage &reply, const std::string &source)
{
    const QList<QVariant> arguments = reply.arguments();
    // A reply is only taken as numbered when it has exactly three arguments and the number is an
    // int. Anything else falls to the generic error.
    if (reply.errorName() == QLatin1String(kNumberedError) && arguments.size() == 3
        && arguments[1].metaType().id() == QMetaType::Int) {
        auto text = [](const QVariant &value) {
            // A long remote text is cut to kMaxTextBytes bytes rather than refused, so a usable
            // error can still be built from it.
            QByteArray utf8 = value.toString().toUtf8().left(qsizetype(kMaxTextBytes));
            return std::string(utf8.constData(), size_t(utf8.size()));
        };
        // NumberedError is given (number, source, description), which are arguments 1, 2 and 0 of
        // the reply.
        return NumberedError(arguments[1].toInt(), text(arguments[2]), text(arguments[0]));
    }
    return NumberedError(kGeneralError, source,
                         "The call over the session bus failed: " + reply.errorName().toStdString()
                             + ": " + reply.errorMessage().toStdString());
}

} // namespace korvel::dbus

using korvel::Variant;
using korvel::dbus::BusTag;
using korvel::dbus::BusValue;

// Writes a value as (nv). Array elements are wrapped as BusValue again, so the registered type
// marshals each one through this same operator, giving a(nv) at every level.
QDBusArgument &operator<<(QDBusArgument &argument, const BusValue &value)
{
    const Variant &v = value.value;
    QVariant inner;
    switch (v.GetType()) {
    case Variant::Type::Empty:
    case Variant::Type::Null:
        inner = QString();
        break;
    case Variant::Type::Integer:
        // Integer is narrowed to short so that it is marshalled as n, matching what DecodeInner
        // expects.
        inner = QVariant::fromValue(short(v.ToInteger()));
        break;
    case Variant::Type::Long:
        inner = int(v.ToLong());
        break;
    case Variant::Type::Double:
        inner = v.ToDouble();
        break;
    case Variant::Type::String:
        inner = korvel::dbus::ToText(v.ToString());
        break;
    case Variant::Type::Boolean:
        inner = v.ToBoolean();
        break;
    case Variant::Type::Object:
        // ToBus has refused every object but Nothing.
        inner = QVariant::fromValue(QDBusObjectPath(QStringLiteral("/")));
        break;
    case Variant::Type::Array: {
        QList<BusValue> elements;
        elements.reserve(qsizetype(v.ArraySize()));
        for (const Variant &element : v.Elements())
            elements.append(BusValue {element});
        inner = QVariant::fromValue(elements);
        break;
    }
    }
    argument.beginStructure();
    // The tag comes from TagOf, so Empty and Null, which share an empty-text payload, still differ
    // on the bus.
    argument << short(korvel::dbus::TagOf(v)) << QDBusVariant(inner);
    argument.endStructure();
    return argument;
}

// QtDBus's extraction operator cannot report failure. Any error is therefore swallowed and the
// value becomes Empty, with its own fresh budget.
const QDBusArgument &operator>>(const QDBusArgument &argument, BusValue &value)
{
    // Only for QtDBus's own use; the gate reads values with FromBus, which checks them.
    korvel::dbus::Budget budget;
    try {
        value.value = korvel::dbus::Decode(argument, 0, budget);
    } catch (const std::exception &) {
        value.value = Variant();
    }
    return argument;
}
