/*
 * Reads fields of '|'-separated text by zero-based index, giving a default for a field that is
 * missing or empty, and converts fields through Variant to 16-bit or 32-bit integers or to
 * booleans. Two small text helpers build a decimal format pattern and cut text at its first NUL.
 */
#include "services/Fields.h"
#include "automation/TextUtil.h"

#include "automation/NumberedError.h"
#include "automation/Variant.h"

#include <strings.h>

namespace korvel {

namespace {

// Field n of text without a default: "" when it is missing.
std::string FieldText(const std::string &text, int16_t n)
{
    // A negative index gives "". For "a|b|c", n = 1 skips one bar and returns "b"; n = 2 returns
    // "c", which has no bar after it; n = 3 runs out of bars and returns "".
    if (n < 0)
        return {};
    size_t begin = 0;
    for (int16_t i = 0; i < n; ++i) {
        const size_t bar = text.find('|', begin);
        if (bar == std::string::npos)
            return {};
        begin = bar + 1;
    }
    const size_t end = text.find('|', begin);
    return text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

// Field n converted with convert; the default when it is empty or does not convert.
template<typename T>
T ConvertedField(const std::string &text, int16_t n, T defaultValue, T (Variant::*convert)() const)
{
    // An empty field and a field whose conversion throws NumberedError both fall back to the
    // default; other exceptions pass through.
    const std::string field = FieldText(text, n);
    if (field.empty())
        return defaultValue;
    try {
        return (Variant(field).*convert)();
    } catch (const NumberedError &) {
        return defaultValue;
    }
}

} // namespace

std::string BarField(const std::string &text, int16_t n, const std::string &defaultValue)
{
    std::string field = FieldText(text, n);
    return field.empty() ? defaultValue : field;
}

int16_t BarFieldInteger(const std::string &text, int16_t n, int16_t defaultValue)
{
    return ConvertedField(text, n, defaultValue, &Variant::ToInteger);
}

int32_t BarFieldLong(const std::string &text, int16_t n, int32_t defaultValue)
{
    return ConvertedField(text, n, defaultValue, &Variant::ToLong);
}

bool BarFieldBoolean(const std::string &text, int16_t n, bool defaultValue)
{
    // A missing field takes the default's text, so the comparison returns the default; a present
    // field that is not TRUE, such as "yes", is false whatever the default.
    const std::string field = BarField(text, n, defaultValue ? "True" : "False");
    return EqualsNoCase(field, "TRUE");
}

std::string DecimalFormat(int16_t decimals)
{
    // 2 gives "0.00"; 0 or a negative count gives "0.".
    return "0." + std::string(decimals > 0 ? static_cast<size_t>(decimals) : 0, '0');
}

std::string StripNull(const std::string &text)
{
    // Without a NUL, find returns npos and the whole text comes back; "ab\0cd" gives "ab".
    return text.substr(0, text.find('\0'));
}

} // namespace korvel
