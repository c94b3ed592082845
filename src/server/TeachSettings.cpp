/*
 * Reads the operator's teach settings from a configuration key and turns them into header lines,
 * each a controller command paired with the program line that reproduces it. Numbers held as text
 * are read with Visual Basic Val rules by LeadingNumber. FormatSetting writes them with fixed
 * decimals, optional inch conversion and "." as the decimal point whatever the locale.
 * SettingsHeaderLines picks fixed commands from the text settings, and MotionHeaderLines formats
 * the motion values through FormatSetting.
 */
#include "server/TeachSettings.h"

#include "services/RegEntry.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace korvel {

namespace {

// The number at the start of the text as Visual Basic's Val reads it: blanks, tabs and line
// feeds are passed over anywhere, then an optional sign, digits, "." and digits, and an
// optional exponent. 0 when the text does not begin with a number.
double LeadingNumber(const std::string &text)
{
    // Whitespace goes first, so " 1 2.5" reads as 12.5.
    std::string compact;
    for (char c : text) {
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            compact += c;
    }
    size_t i = 0;
    std::string number;
    // A sign, then the integer and fraction digits: "-.5x" collects "-.5" and gives -0.5.
    if (i < compact.size() && (compact[i] == '+' || compact[i] == '-'))
        number += compact[i++];
    bool digits = false;
    while (i < compact.size() && std::isdigit(static_cast<unsigned char>(compact[i]))) {
        number += compact[i++];
        digits = true;
    }
    if (i < compact.size() && compact[i] == '.') {
        number += compact[i++];
        while (i < compact.size() && std::isdigit(static_cast<unsigned char>(compact[i]))) {
            number += compact[i++];
            digits = true;
        }
    }
    // Text with no digit before any exponent, such as "abc", "-" or ".", reads as 0.
    if (!digits)
        return 0;
    // "D" is accepted as an exponent letter like "E": "1.5D2" becomes "1.5e2", which is 150. An
    // exponent without digits, as in "3e", is dropped and the value stays 3.
    if (i < compact.size()
        && (compact[i] == 'E' || compact[i] == 'e' || compact[i] == 'D' || compact[i] == 'd')) {
        std::string exponent = "e";
        size_t j = i + 1;
        if (j < compact.size() && (compact[j] == '+' || compact[j] == '-'))
            exponent += compact[j++];
        bool exponentDigits = false;
        while (j < compact.size() && std::isdigit(static_cast<unsigned char>(compact[j]))) {
            exponent += compact[j++];
            exponentDigits = true;
        }
        if (exponentDigits)
            number += exponent;
    }
    // from_chars reads "." whatever the locale says.
    double value = 0;
    const char *first = number.data();
    // from_chars does not accept a leading '+', so it is skipped here.
    if (*first == '+')
        ++first;
    const auto result = std::from_chars(first, number.data() + number.size(), value);
    // An out-of-range value such as "1e999" fails from_chars and reads as 0.
    if (result.ec != std::errc() || !std::isfinite(value))
        return 0;
    return value;
}

std::string Quoted(const std::string &text)
{
    return "\"" + text + "\"";
}

} // namespace

TeachSettings ReadTeachSettings(const std::string &userKey)
{
    TeachSettings settings;
    RegEntry entry;
    // A missing key gives every text setting "" and remeasure false.
    if (!entry.TestKey(userKey))
        return settings;
    entry.OpenKey(userKey);
    settings.units = entry.GetString("Units");
    settings.toleranceMode = entry.GetString("ToleranceMode");
    settings.remeasure = entry.GetBoolean("Remeasure");
    settings.truePosition = entry.GetString("TruePosition");
    settings.defaultProbeFile = entry.GetString("DefaultProbeFile");
    settings.displayMode = entry.GetString("DisplayMode");
    settings.probeSpeed = entry.GetString("ProbeSpeed");
    settings.tableSpeed = entry.GetString("TableSpeed");
    settings.overDrive = entry.GetString("OverDrive");
    settings.touchSpeed = entry.GetString("TouchSpeed");
    settings.backoff = entry.GetString("Backoff");
    settings.clearance = entry.GetString("Clearance");
    settings.altitude = entry.GetString("Altitude");
    settings.moveToleranceX = entry.GetString("MoveToleranceX");
    settings.moveToleranceY = entry.GetString("MoveToleranceY");
    settings.moveToleranceZ = entry.GetString("MoveToleranceZ");
    settings.touchToleranceX = entry.GetString("TouchToleranceX");
    settings.touchToleranceY = entry.GetString("TouchToleranceY");
    settings.touchToleranceZ = entry.GetString("TouchToleranceZ");
    return settings;
}

std::string FormatSetting(const std::string &value, int decimals, bool inch)
{
    // Negative decimals count as 0.
    if (decimals < 0)
        decimals = 0;
    // Trace for "10" with 4 decimals in inch: 10 / 25.4 = 0.3937007…, times 10000 rounds to 3937.
    // That text is padded to "03937" and the point is inserted, giving "0.3937".
    double number = LeadingNumber(value);
    if (inch)
        number /= 25.4;
    // Rounded half away from zero on the decimal digits, as the format pattern "0.00..." does;
    // written by hand so that the decimal point is "." whatever the locale says.
    const double scale = std::pow(10.0, decimals);
    double rounded = std::round(number * scale);
    // Decimals so large that the scale overflows give an infinite or NaN product; it is taken as 0
    // and written as zeros.
    if (!std::isfinite(rounded))
        rounded = 0;
    // A value that rounds to minus zero, such as "-0.004" with 2 decimals, is not negative here,
    // so it is written "0.00" without a sign.
    const bool negative = rounded < 0;
    const double magnitude = std::fabs(rounded);
    // The largest finite double has 309 integer digits, which fits in 400 characters.
    char digits[400];
    std::snprintf(digits, sizeof digits, "%.0f", magnitude);
    std::string text = digits;
    if (text.size() < static_cast<size_t>(decimals) + 1)
        text.insert(0, static_cast<size_t>(decimals) + 1 - text.size(), '0');
    // The point goes before the last decimals digits. With decimals 0 it lands at the end: "12"
    // gives "12.".
    text.insert(text.size() - static_cast<size_t>(decimals), ".");
    return (negative ? "-" : "") + text;
}

std::vector<HeaderLine> SettingsHeaderLines(const TeachSettings &settings)
{
    std::vector<HeaderLine> lines;
    // Each pair is chosen by an exact, case-sensitive match; any other value, "" included, takes
    // the second pair.
    lines.push_back(settings.Inch() ? HeaderLine {"IN", "Inch"} : HeaderLine {"ME", "Metric"});
    lines.push_back(settings.remeasure ? HeaderLine {"R1", "RemeasureOn"}
                                       : HeaderLine {"R0", "RemeasureOff"});
    lines.push_back(settings.toleranceMode == "Limit" ? HeaderLine {"LM", "Limit"}
                                                      : HeaderLine {"BL", "Bilateral"});
    lines.push_back(settings.truePosition == "RFS" ? HeaderLine {"RS", "Rfs"}
                                                   : HeaderLine {"MM", "Mmc"});
    lines.push_back(settings.displayMode == "Polar" ? HeaderLine {"PF", "Polar"}
                                                    : HeaderLine {"RD", "Cartesian"});
    const std::string probeFile
        = settings.defaultProbeFile.empty() ? "PRBSTRG" : settings.defaultProbeFile;
    lines.push_back({"FP @" + probeFile + "@", "Tipfile " + Quoted("@" + probeFile + "@")});
    return lines;
}

std::string DisplayModeCommand(const TeachSettings &settings)
{
    return settings.displayMode == "Polar" ? "PF" : "RD";
}

std::vector<HeaderLine> MotionHeaderLines(const TeachSettings &settings, int linearDecimals,
                                          int rotaryDecimals, bool rotaryTable)
{
    const bool inch = settings.Inch();
    // Linear values use linearDecimals and the inch conversion. Probe speed "50" with 2 metric
    // decimals gives command "SD 50.00" and line Speed "50.00".
    auto f = [&](const std::string &value) {
        return FormatSetting(value, linearDecimals, inch);
    };
    auto line = [](const std::string &code, const std::string &word, const std::string &value) {
        return HeaderLine {code + " " + value, word + " " + Quoted(value)};
    };
    std::vector<HeaderLine> lines;
    lines.push_back(line("SD", "Speed", f(settings.probeSpeed)));
    if (rotaryTable)
        lines.push_back(
            line("SW", "TableSpeed", FormatSetting(settings.tableSpeed, rotaryDecimals, false)));
    lines.push_back(line("OD", "OverDrive", f(settings.overDrive)));
    lines.push_back(line("AL", "Altitude", f(settings.altitude)));
    lines.push_back(line("BO", "Backoff", f(settings.backoff)));
    lines.push_back(line("CL", "Clearance", f(settings.clearance)));
    lines.push_back(line("TD", "TouchSpeed", f(settings.touchSpeed)));
    // The three axes are joined by commas in one line, e.g. "TU 0.10,0.10,0.10".
    lines.push_back(line("TU", "MoveTolerance",
                         f(settings.moveToleranceX) + "," + f(settings.moveToleranceY) + ","
                             + f(settings.moveToleranceZ)));
    lines.push_back(line("TV", "TouchTolerance",
                         f(settings.touchToleranceX) + "," + f(settings.touchToleranceY) + ","
                             + f(settings.touchToleranceZ)));
    return lines;
}

} // namespace korvel
