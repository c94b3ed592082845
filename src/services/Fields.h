#pragma once

#include <cstdint>
#include <string>

namespace korvel {

// Fields of "|"-separated setting values ("65280|255") and small number helpers. None of them
// raises: a field that is missing, empty or does not convert gives the caller's default.

// Field n (0-based) of text; the default when the text has fewer fields, the field is empty or
// n is negative.
std::string BarField(const std::string &text, int16_t n, const std::string &defaultValue);
// Field n as a 16-bit integer with Visual Basic's conversion (blanks allowed, "&H" prefixes,
// halves rounded to even); the default when it is empty, not a number or out of range.
int16_t BarFieldInteger(const std::string &text, int16_t n, int16_t defaultValue);
// Likewise as a 32-bit integer.
int32_t BarFieldLong(const std::string &text, int16_t n, int32_t defaultValue);
// True when field n (or, when it is empty, the default's text "True"/"False") reads "TRUE" in
// any letter case; false for every other text.
bool BarFieldBoolean(const std::string &text, int16_t n, bool defaultValue);

// The number format "0." followed by n zeros ("0.000" for 3, "0." for 0 or less).
std::string DecimalFormat(int16_t decimals);

// The text up to its first NUL character, or the whole text.
std::string StripNull(const std::string &text);

} // namespace korvel
