/*
 * Implements a Visual Basic style variant whose conversions follow that language's rules and throw
 * its error numbers as NumberedError from source "Variant". GetType reads the index of the held
 * alternative, so the alternatives must stay in the order of Type and of the names in TypeName.
 * ParseVbNumber and FormatVbDouble hold the text rules the conversions share, and RoundHalfEven
 * gives the rounding ToInteger and ToLong apply before their range checks.
 */
#include "automation/Variant.h"
#include "automation/TextUtil.h"

#include "automation/NumberedError.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace korvel {

namespace {

[[noreturn]] void Raise(VbError error)
{
    throw NumberedError::Vb(error, "Variant");
}

} // namespace

// Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4, and -2.5 (floor -3, fraction 0.5, fmod
// -1) gives -2; other fractions round to the nearer whole.
double RoundHalfEven(double value)
{
    double whole = std::floor(value);
    double fraction = value - whole;
    if (fraction > 0.5)
        return whole + 1;
    if (fraction < 0.5)
        return whole;
    return std::fmod(whole, 2.0) == 0 ? whole : whole + 1;
}

bool ParseVbNumber(const std::string &text, double &result)
{
    const std::string t(TrimBlanks(text));
    if (t.empty())
        return false;
    if (EqualsNoCase(t, "True")) {
        result = -1;
        return true;
    }
    if (EqualsNoCase(t, "False")) {
        result = 0;
        return true;
    }
    if (t[0] == '&' && t.size() > 2) {
        int base = 0;
        const char prefix = static_cast<char>(std::toupper(static_cast<unsigned char>(t[1])));
        if (prefix == 'H')
            base = 16;
        else if (prefix == 'O')
            base = 8;
        if (base == 0)
            return false;
        std::string digits = t.substr(2);
        if (!digits.empty() && digits.back() == '&') // long type suffix
            digits.pop_back();
        // More than 11 digits is refused before conversion; shorter texts that still exceed 32
        // bits are refused below.
        if (digits.empty() || digits.size() > 11)
            return false;
        char *end = nullptr;
        unsigned long long v = std::strtoull(digits.c_str(), &end, base);
        // strtoull would accept a sign, so digits that begin with one are refused after the call;
        // then "&HFFFF" becomes -1 as a 16-bit value, while "&H0FFFF" (five digits) stays 65535.
        if (*end != '\0' || digits[0] == '-' || digits[0] == '+')
            return false;
        // Hex literals of up to four digits are 16-bit, longer ones 32-bit, both signed.
        if (base == 16 && digits.size() <= 4)
            result = static_cast<int16_t>(static_cast<uint16_t>(v));
        else if (v <= 0xFFFFFFFFull)
            result = static_cast<int32_t>(static_cast<uint32_t>(v));
        else
            return false;
        return true;
    }
    // sign, digits, optional ".", digits, optional exponent (E or D)
    size_t i = 0;
    // The text is copied into normal in a form strtod reads, so only this grammar passes; strtod
    // alone would also take hex floats, infinity and nan.
    std::string normal;
    if (t[i] == '+' || t[i] == '-')
        normal += t[i++];
    size_t mantissaDigits = 0;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) {
        normal += t[i++];
        ++mantissaDigits;
    }
    if (i < t.size() && t[i] == '.') {
        normal += t[i++];
        while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) {
            normal += t[i++];
            ++mantissaDigits;
        }
    }
    // At least one mantissa digit is needed, so "5." and ".5" parse but "." and "-" do not.
    if (mantissaDigits == 0)
        return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E' || t[i] == 'd' || t[i] == 'D')) {
        // A D exponent is rewritten as e: "1.5D3" becomes "1.5e3", which is 1500.
        normal += 'e';
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-'))
            normal += t[i++];
        size_t expDigits = 0;
        while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) {
            normal += t[i++];
            ++expDigits;
        }
        if (expDigits == 0)
            return false;
    }
    // Anything left over, such as "12abc" or an inner space, rejects the whole text.
    if (i != t.size())
        return false;
    char *end = nullptr;
    double v = std::strtod(normal.c_str(), &end);
    // Overflowing input such as "1E999" gives infinity and is refused rather than stored.
    if (!std::isfinite(v))
        return false;
    result = v;
    return true;
}

std::string FormatVbDouble(double value)
{
    if (value == 0)
        return "0";
    char buffer[64];
    // %.15G keeps 15 significant digits and uses an upper-case exponent for large or small
    // magnitudes: 1/3 gives "0.333333333333333", 1e20 gives "1E+20".
    std::snprintf(buffer, sizeof buffer, "%.15G", value);
    std::string text = buffer;
    const size_t e = text.find('E');
    if (e == std::string::npos)
        return text;
    // Visual Basic writes at least two exponent digits and no leading zeros beyond that.
    std::string mantissa = text.substr(0, e);
    char sign = text[e + 1];
    std::string digits = text.substr(e + 2);
    // A three-digit exponent such as "1E+020" is cut to "1E+20", while "1E+100" keeps its three
    // digits.
    while (digits.size() > 2 && digits[0] == '0')
        digits.erase(0, 1);
    return mantissa + "E" + sign + digits;
}

Variant::Variant(VariantArray elements)
    : m_value(std::make_shared<VariantArray>(std::move(elements)))
{
}

Variant Variant::Null()
{
    Variant v;
    v.m_value = NullTag {};
    return v;
}

Variant Variant::MakeArray(size_t count)
{
    return Variant(VariantArray(count));
}

Variant Variant::ArrayOf(std::initializer_list<Variant> elements)
{
    return Variant(VariantArray(elements));
}

Variant::Type Variant::GetType() const
{
    return static_cast<Type>(m_value.index());
}

bool Variant::IsNumeric() const
{
    // Empty counts as numeric because it converts to 0, and a string counts when ParseVbNumber
    // accepts it; Null, objects and arrays do not.
    switch (GetType()) {
    case Type::Integer:
    case Type::Long:
    case Type::Double:
    case Type::Boolean:
    case Type::Empty:
        return true;
    case Type::String: {
        double ignored;
        return ParseVbNumber(std::get<std::string>(m_value), ignored);
    }
    default:
        return false;
    }
}

double Variant::ToDouble() const
{
    switch (GetType()) {
    case Type::Empty:
        return 0;
    case Type::Null:
        // Raise never returns, so this case does not fall through to Integer.
        Raise(VbError::InvalidUseOfNull);
    case Type::Integer:
        return std::get<int16_t>(m_value);
    case Type::Long:
        return std::get<int32_t>(m_value);
    case Type::Double:
        return std::get<double>(m_value);
    case Type::Boolean:
        return std::get<BoolBox>(m_value).value ? -1 : 0;
    case Type::String: {
        double result;
        if (!ParseVbNumber(std::get<std::string>(m_value), result))
            Raise(VbError::TypeMismatch);
        return result;
    }
    case Type::Object:
    case Type::Array:
        break;
    }
    Raise(VbError::TypeMismatch);
}

int16_t Variant::ToInteger() const
{
    // Rounding comes before the range check, so 32767.4 gives 32767 but 32767.5 rounds to 32768
    // and overflows, while 2.5 gives 2.
    const double rounded = RoundHalfEven(ToDouble());
    if (rounded < -32768.0 || rounded > 32767.0)
        Raise(VbError::Overflow);
    return static_cast<int16_t>(rounded);
}

int32_t Variant::ToLong() const
{
    const double rounded = RoundHalfEven(ToDouble());
    if (rounded < -2147483648.0 || rounded > 2147483647.0)
        Raise(VbError::Overflow);
    return static_cast<int32_t>(rounded);
}

bool Variant::ToBoolean() const
{
    if (GetType() == Type::Boolean)
        return std::get<BoolBox>(m_value).value;
    return ToDouble() != 0;
}

std::string Variant::ToString() const
{
    switch (GetType()) {
    case Type::Empty:
        return {};
    case Type::Null:
        Raise(VbError::InvalidUseOfNull);
    case Type::Integer:
        return std::to_string(std::get<int16_t>(m_value));
    case Type::Long:
        return std::to_string(std::get<int32_t>(m_value));
    case Type::Double:
        return FormatVbDouble(std::get<double>(m_value));
    case Type::String:
        return std::get<std::string>(m_value);
    case Type::Boolean:
        return std::get<BoolBox>(m_value).value ? "True" : "False";
    case Type::Object:
    case Type::Array:
        break;
    }
    Raise(VbError::TypeMismatch);
}

std::string Variant::StrForm() const
{
    switch (GetType()) {
    case Type::Integer:
    case Type::Long:
    case Type::Double: {
        std::string text = ToString();
        // As in Visual Basic's Str, a number that is not negative gets a leading space in place of
        // a sign: 5 gives " 5", -5 gives "-5".
        return ToDouble() < 0 ? text : " " + text;
    }
    case Type::Boolean:
    case Type::Empty:
        // Booleans and Empty are formatted as their numbers, so True gives "-1" and Empty gives "
        // 0".
        return Variant(ToDouble()).StrForm();
    case Type::String: {
        double v;
        // A string must hold a number; "1.50" is reformatted as " 1.5".
        if (!ParseVbNumber(std::get<std::string>(m_value), v))
            Raise(VbError::TypeMismatch);
        return Variant(v).StrForm();
    }
    default:
        return ToString();
    }
}

ObjectRef Variant::ToObject() const
{
    if (GetType() != Type::Object)
        Raise(VbError::TypeMismatch);
    return std::get<ObjectRef>(m_value);
}

const VariantArray &Variant::Elements() const
{
    if (GetType() != Type::Array)
        Raise(VbError::TypeMismatch);
    return *std::get<ArrayRef>(m_value);
}

size_t Variant::ArraySize() const
{
    return Elements().size();
}

const Variant &Variant::At(size_t index) const
{
    const VariantArray &elements = Elements();
    if (index >= elements.size())
        Raise(VbError::SubscriptOutOfRange);
    return elements[index];
}

Variant &Variant::At(size_t index)
{
    return const_cast<Variant &>(static_cast<const Variant &>(*this).At(index));
}

bool Variant::operator==(const Variant &other) const
{
    // Compares the held alternatives, so values of different types never match: Integer 1 and Long
    // 1 are unequal.
    return m_value == other.m_value;
}

std::string Variant::TypeName() const
{
    static const char *const names[] = {"Empty",  "Null",    "Integer", "Long",     "Double",
                                        "String", "Boolean", "Object",  "Variant()"};
    // An object Variant with an empty reference is named "Nothing"; the rest take the name at the
    // index of the held alternative.
    if (GetType() == Type::Object && !std::get<ObjectRef>(m_value))
        return "Nothing";
    return names[m_value.index()];
}

} // namespace korvel
