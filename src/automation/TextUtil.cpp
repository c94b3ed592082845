/*
 * Compares, trims, splits and parses ASCII text; the trims return views into the caller's text, so
 * that text must outlive the result, while the other helpers return new strings.
 */
#include "automation/TextUtil.h"

#include <charconv>
#include <cmath>

namespace korvel {

char FoldAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string FoldCase(std::string_view text)
{
    std::string folded(text);
    for (char &c : folded)
        c = FoldAscii(c);
    return folded;
}

std::string UpperAscii(std::string_view text)
{
    std::string upper(text);
    MakeUpperAscii(upper);
    return upper;
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    // Folding maps each byte to one byte, so texts of different lengths can never match.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldAscii(a[i]) != FoldAscii(b[i]))
            return false;
    return true;
}

bool EndsWithNoCase(std::string_view text, std::string_view suffix)
{
    // The size check keeps the subtraction from wrapping when suffix is longer than text.
    return text.size() >= suffix.size()
        && EqualsNoCase(text.substr(text.size() - suffix.size()), suffix);
}

namespace {

template<typename IsTrimmed>
std::string_view TrimIf(std::string_view text, IsTrimmed isTrimmed)
{
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && isTrimmed(text[begin]))
        ++begin;
    // end stops at begin, so a text made only of trimmed characters gives an empty view.
    while (end > begin && isTrimmed(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

} // namespace

std::string_view TrimSpaces(std::string_view text)
{
    return TrimIf(text, [](char c) { return c == ' '; });
}

std::string_view TrimBlanks(std::string_view text)
{
    return TrimIf(text, [](char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; });
}

std::vector<std::string> SplitNonEmpty(std::string_view text, char separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    // The <= lets the empty part after a trailing separator be reached and dropped: "a,,b," gives
    // "a" and "b", and an empty text gives no parts.
    while (start <= text.size()) {
        size_t end = text.find(separator, start);
        if (end == std::string_view::npos)
            end = text.size();
        if (end > start)
            parts.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

std::optional<double> ParseFixedNumber(const std::string &text, int *decimals)
{
    std::string_view digits = TrimBlanks(text);
    // from_chars takes no leading '+', so one is removed here, and the check below rejects a
    // second one, as in "++1".
    if (!digits.empty() && digits[0] == '+')
        digits.remove_prefix(1);
    if (digits.empty() || digits[0] == '+')
        return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value,
                                              std::chars_format::fixed);
    if (error != std::errc() || end != digits.data() + digits.size() || !std::isfinite(value))
        return std::nullopt;
    if (decimals) {
        // Decimals are the digits after the point as written: " -0.020 " trims to "-0.020", with
        // the point at 2, giving 6 - 2 - 1 = 3.
        const size_t point = digits.find('.');
        *decimals = point == std::string_view::npos ? 0 : int(digits.size() - point - 1);
    }
    return value;
}

} // namespace korvel
