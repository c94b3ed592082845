/*
 * Turns the pipe-separated lines of the simulated workstation into ReportResultLine values, and
 * evaluates result lines against their tolerances. Parse splits the line into trimmed fields and
 * fills in the characteristic. Evaluate then reads the number texts through ParseFixedNumber,
 * which also gives the count of decimals of each text. DeviationText and ExceedText write the
 * computed values back through FormatReportNumber, using the decimals of the nominal and measured
 * texts.
 */
#include "components/ReportResultLine.h"

#include "automation/TextUtil.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

namespace korvel {

namespace {

// Every bar splits the line, and empty fields are kept. "a||b" gives "a", "", "b", a line without
// a bar gives one field, and a trailing bar gives a trailing empty field.
std::vector<std::string> SplitFields(const std::string &line)
{
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        const size_t bar = line.find('|', start);
        fields.push_back(
            line.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos)
            break;
        start = bar + 1;
    }
    return fields;
}

// An index past the last field gives "", so a short result line leaves its missing columns empty
// rather than failing.
std::string Field(const std::vector<std::string> &fields, size_t index)
{
    return index < fields.size() ? std::string(TrimBlanks(fields[index])) : std::string();
}

// Rounds half away from zero at that many decimals. For example, Round(0.12345, 3) = 0.123 and
// Round(0.0305, 2) = 0.03.
double Round(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

} // namespace

std::string FormatReportNumber(double value, int decimals, bool withSign)
{
    // Decimals outside 0..12 are clamped, and rounding happens before printing. Example: -0.0004
    // at 3 decimals rounds to -0.0.
    decimals = std::clamp(decimals, 0, 12);
    value = Round(value, decimals);
    // -0.0 compares equal to 0, and assigning 0 replaces it with +0, so the output is "0.000"
    // rather than "-0.000".
    if (value == 0)
        value = 0; // no negative zero
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, withSign ? "%+.*f" : "%.*f", decimals, value);
    return buffer;
}

void ReportCharacteristic::Evaluate()
{
    // Every computed field is cleared first. A characteristic whose texts stopped being numbers
    // therefore loses its earlier evaluation.
    hasDeviation = toleranced = outOfTolerance = false;
    m_deviation = m_exceed = 0;
    int nominalDecimals = 0, measuredDecimals = 0, lowerDecimals = 0, upperDecimals = 0;
    const auto nominalValue = ParseFixedNumber(nominal, &nominalDecimals);
    const auto measuredValue = ParseFixedNumber(measured, &measuredDecimals);
    const auto lowerValue = ParseFixedNumber(lower, &lowerDecimals);
    const auto upperValue = ParseFixedNumber(upper, &upperDecimals);
    // Display decimals come only from the nominal and measured texts. The tolerance decimals are
    // used only for the comparison below.
    decimals = std::max(nominalDecimals, measuredDecimals);
    if (!nominalValue || !measuredValue)
        return;
    // toleranced is only ever set past this point, so it implies hasDeviation.
    hasDeviation = true;
    // Compare at the precision of the texts, so that a value on the limit is in tolerance.
    const int precision = std::max({decimals, lowerDecimals, upperDecimals});
    // Example: nominal "10.00", measured "10.05" and upper "0.05" give a precision of 2. The
    // deviation then rounds to exactly 0.05, the slack is 1e-11, and the value on the limit stays
    // in tolerance.
    m_deviation = Round(*measuredValue - *nominalValue, precision);
    toleranced = lowerValue || upperValue;
    const double slack = 1e-9 * std::pow(10.0, -precision);
    // The upper limit is tested first, so when both limits are broken (lower above upper) the
    // amount is measured from the upper one. Example: a deviation of 0.08 against upper 0.05 gives
    // an exceed of 0.03, shown as "+0.03".
    if (upperValue && m_deviation > *upperValue + slack) {
        outOfTolerance = true;
        m_exceed = Round(m_deviation - *upperValue, precision);
    } else if (lowerValue && m_deviation < *lowerValue - slack) {
        outOfTolerance = true;
        m_exceed = Round(m_deviation - *lowerValue, precision);
    }
}

std::string ReportCharacteristic::DeviationText() const
{
    return hasDeviation ? FormatReportNumber(m_deviation, decimals) : std::string();
}

std::string ReportCharacteristic::ExceedText() const
{
    return outOfTolerance ? FormatReportNumber(m_exceed, decimals, true) : std::string();
}

// The kind letter must be followed by a bar and is case-sensitive, so "f|x" and "F" alone are
// Other. Those lines keep their full text as free text.
ReportResultLine ReportResultLine::Parse(const std::string &line)
{
    ReportResultLine parsed;
    if (line.size() >= 2 && line[1] == '|') {
        const std::vector<std::string> fields = SplitFields(line);
        switch (line[0]) {
        case 'F': {
            parsed.kind = Kind::Feature;
            parsed.feature = Field(fields, 1);
            int code = 0;
            const std::string text = Field(fields, 2);
            // The trimmed type field must convert whole and fit int16_t. "abc", "12x" and "40000"
            // all leave typeCode at -1.
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), code);
            if (error == std::errc() && end == text.data() + text.size() && code >= -32768
                && code <= 32767)
                parsed.typeCode = static_cast<int16_t>(code);
            return parsed;
        }
        case 'R':
            parsed.kind = Kind::Result;
            parsed.feature = Field(fields, 1);
            // The feature name is copied into the characteristic, so a result still knows its
            // feature after it leaves the line.
            parsed.result.feature = parsed.feature;
            parsed.result.name = Field(fields, 2);
            parsed.result.nominal = Field(fields, 3);
            parsed.result.measured = Field(fields, 4);
            parsed.result.lower = Field(fields, 5);
            parsed.result.upper = Field(fields, 6);
            parsed.result.Evaluate();
            return parsed;
        case 'T':
            parsed.kind = Kind::Text;
            // The text after "T|" is kept untrimmed and may itself contain bars.
            parsed.text = line.substr(2);
            return parsed;
        default:
            break;
        }
    }
    parsed.kind = Kind::Other;
    parsed.text = line;
    return parsed;
}

} // namespace korvel
