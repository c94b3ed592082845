#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace korvel {

// One characteristic of a result line with its evaluation against its tolerances. Numbers are
// kept as the texts that came in; the deviation and the amount past a tolerance are computed
// and written with as many decimals as the texts carry. Tolerances are signed offsets from the
// nominal: the value is in tolerance when lower <= measured - nominal <= upper.
struct ReportCharacteristic
{
    std::string feature;
    std::string name;
    std::string nominal;
    std::string measured;
    std::string lower;
    std::string upper;

    bool hasDeviation = false; // nominal and measured are numbers
    bool toleranced = false; // has a deviation and at least one tolerance that is a number
    bool outOfTolerance = false;
    int decimals = 0;

    double Deviation() const { return m_deviation; } // 0 without a deviation
    std::string DeviationText() const; // "" without a deviation
    std::string ExceedText() const; // signed amount past the tolerance; "" when in tolerance

    // Fills the computed fields from the texts.
    void Evaluate();

private:
    double m_deviation = 0;
    double m_exceed = 0;
};

// A result line of the simulated workstation: "F|name|type code", "R|name|characteristic|
// nominal|measured|lower|upper" or "T|text". Anything else is free text.
struct ReportResultLine
{
    enum class Kind { Feature, Result, Text, Other };

    Kind kind = Kind::Other;
    std::string feature; // Feature, Result
    int16_t typeCode = -1; // Feature: -1 when missing or not a number
    std::string text; // Text: the text; Other: the whole line
    ReportCharacteristic result; // Result, evaluated

    static ReportResultLine Parse(const std::string &line);
};

// The value with that many decimals; never "-0.000".
std::string FormatReportNumber(double value, int decimals, bool withSign = false);

} // namespace korvel
