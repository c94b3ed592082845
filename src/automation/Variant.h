#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace korvel {

// Base of every object that travels inside a Variant (host context, components, ...).
class AutomationObject
{
public:
    virtual ~AutomationObject() = default;
};
using ObjectRef = std::shared_ptr<AutomationObject>;

class Variant;
using VariantArray = std::vector<Variant>;

// The dynamic value: Empty, Null, Integer (16-bit), Long (32-bit), Double, String, Boolean,
// Object or a zero-based Array. Copies of an array Variant share the elements.
// Conversions follow Visual Basic and raise NumberedError 6, 13 or 94 where it would.
class Variant
{
public:
    enum class Type { Empty, Null, Integer, Long, Double, String, Boolean, Object, Array };

    Variant() = default;
    Variant(int16_t value)
        : m_value(value)
    {
    }
    Variant(int32_t value)
        : m_value(value)
    {
    }
    Variant(double value)
        : m_value(value)
    {
    }
    Variant(bool value)
        : m_value(BoolBox {value})
    {
    }
    Variant(std::string value)
        : m_value(std::move(value))
    {
    }
    Variant(const char *value)
        : m_value(std::string(value))
    {
    }
    Variant(ObjectRef value)
        : m_value(std::move(value))
    {
    }
    Variant(VariantArray elements);

    static Variant Null();
    // An array of count Empty elements.
    static Variant MakeArray(size_t count);
    // An array holding the given elements.
    static Variant ArrayOf(std::initializer_list<Variant> elements);

    Type GetType() const;
    bool IsEmpty() const { return GetType() == Type::Empty; }
    bool IsNull() const { return GetType() == Type::Null; }
    bool IsArray() const { return GetType() == Type::Array; }
    bool IsObject() const { return GetType() == Type::Object; }
    bool IsString() const { return GetType() == Type::String; }
    // True for Integer, Long, Double and Boolean, and for a String that converts to a number.
    bool IsNumeric() const;

    int16_t ToInteger() const; // CInt: round half to even, error 6 out of range
    int32_t ToLong() const; // CLng
    double ToDouble() const; // CDbl
    bool ToBoolean() const; // CBool
    std::string ToString() const; // CStr: numbers without leading blank, True / False
    std::string StrForm() const; // Str: numbers with a leading blank when not negative
    ObjectRef ToObject() const; // the object, nullptr for Nothing; error 13 for other types

    // Array access; error 13 when this is no array, error 9 for an index out of range.
    size_t ArraySize() const;
    const Variant &At(size_t index) const;
    Variant &At(size_t index);
    const VariantArray &Elements() const;

    // Same type and same value (arrays and objects: the same instance).
    bool operator==(const Variant &other) const;
    bool operator!=(const Variant &other) const { return !(*this == other); }

    // Visual Basic's text of a type, as TypeName gives it ("Integer", "String", ...).
    std::string TypeName() const;

private:
    struct NullTag
    {
        bool operator==(const NullTag &) const = default;
    };
    struct BoolBox
    {
        bool value;
        bool operator==(const BoolBox &) const = default;
    };
    using ArrayRef = std::shared_ptr<VariantArray>;
    std::variant<std::monostate, NullTag, int16_t, int32_t, double, std::string, BoolBox, ObjectRef,
                 ArrayRef>
        m_value;
};

// Text to number with Visual Basic's rules ("&H" and "&O" prefixes, blanks around the number,
// "." as decimal separator, True and False). False when the text is not a number.
bool ParseVbNumber(const std::string &text, double &result);

// A Double as Visual Basic prints it: up to 15 significant digits, "1E+20", "1.5E-07".
std::string FormatVbDouble(double value);

// Round half to even, as CInt and CLng do.
double RoundHalfEven(double value);

} // namespace korvel
