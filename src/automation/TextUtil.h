#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvel {

// Small text helpers shared by every library. Case folding is ASCII only, as identifiers,
// keys and names compare in this system.

char FoldAscii(char c);
// The text in lower case (ASCII letters only).
std::string FoldCase(std::string_view text);
// The text in upper case (ASCII letters only; other bytes, UTF-8 included, stay as they are,
// whatever the C locale).
std::string UpperAscii(std::string_view text);
// One character in upper case, ASCII letters only (inline: scanners call it per character).
inline char UpperAscii(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
// UpperAscii in place.
inline void MakeUpperAscii(std::string &text)
{
    for (char &c : text)
        c = UpperAscii(c);
}
bool EqualsNoCase(std::string_view a, std::string_view b);
bool EndsWithNoCase(std::string_view text, std::string_view suffix);

// Without leading and trailing spaces (Visual Basic's Trim).
std::string_view TrimSpaces(std::string_view text);
// Without leading and trailing blanks: spaces, tabs, vertical tabs and form feeds.
std::string_view TrimBlanks(std::string_view text);

// The non-empty parts of the text between separators ("a\\\\b\\" gives "a", "b").
std::vector<std::string> SplitNonEmpty(std::string_view text, char separator);

// The number a fixed-point text holds ("+1.5", " -0.020 "), with the decimals it is written
// with; nothing for any other text.
std::optional<double> ParseFixedNumber(const std::string &text, int *decimals = nullptr);

} // namespace korvel
