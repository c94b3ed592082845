/*
 * Applies the "!V XX value" header lines of a run to ReportSettings. Apply checks the fixed
 * prefix, takes the two-letter code case-insensitively, and hands the value to the field for that
 * code. Numbers, flags and indexed database entries go through the helpers above it. A value a
 * helper rejects leaves the field as it was. ResetRun starts each run from the defaults while
 * keeping the temporary folder.
 */
#include "components/ReportSettings.h"

#include "automation/TextUtil.h"
#include "automation/Variant.h"

#include <cmath>
#include <limits>

namespace korvel {

namespace {

// A whole number within the range of T, or false.
template<typename T>
bool ParseWhole(const std::string &text, T &result)
{
    // A blank, non-numeric or non-finite text fails. Otherwise the value is rounded half to even,
    // then checked against T: "2.5" gives 2, while "40000" fails for int16_t.
    double value = 0;
    if (TrimBlanks(text).empty() || !ParseVbNumber(text, value) || !std::isfinite(value))
        return false;
    value = RoundHalfEven(value);
    if (value < std::numeric_limits<T>::min() || value > std::numeric_limits<T>::max())
        return false;
    result = static_cast<T>(value);
    return true;
}

// "1", "-1" and "true" mean true; "0" and "false" mean false. The words are case-insensitive.
// Anything else, for example "yes", is rejected and the flag keeps its value.
bool ParseFlag(const std::string &text, bool &result)
{
    const std::string_view trimmed = TrimBlanks(text);
    if (trimmed == "1" || EqualsNoCase(trimmed, "true") || trimmed == "-1") {
        result = true;
        return true;
    }
    if (trimmed == "0" || EqualsNoCase(trimmed, "false")) {
        result = false;
        return true;
    }
    return false;
}

// "DL 3 label": the index and the text after it.
bool ParseIndexed(const std::string &value, size_t &index, std::string &text)
{
    // Only one digit is taken, so the index is 0..9 and always fits the ten-element arrays. "3
    // label" gives 3 and "label", "3" alone gives 3 and "", and "12 x" fails because the second
    // character is not a blank.
    if (value.size() < 1 || value[0] < '0' || value[0] > '9')
        return false;
    if (value.size() > 1 && value[1] != ' ')
        return false;
    index = static_cast<size_t>(value[0] - '0');
    text = value.size() > 2 ? value.substr(2) : std::string();
    return true;
}

} // namespace

bool ReportSettings::Apply(const std::string &line)
{
    // "!V", a blank, two letters, a blank, the value.
    if (line.size() < 5 || line[0] != '!' || FoldAscii(line[1]) != 'v' || line[2] != ' ')
        return false;
    // Example: "!v Pg Part7" gives the code "pg" and the value "Part7".
    const std::string code = FoldCase(line.substr(3, 2));
    // The code must be exactly two letters. A sixth character that is not a blank ("!V PGX ...")
    // rejects the line.
    if (line.size() > 5 && line[5] != ' ')
        return false;
    // A line of exactly five characters gives an empty value, so "!V PG" clears the program. Text
    // values other than the folders keep their blanks: "!V PG  x" stores " x".
    const std::string value = line.size() > 6 ? line.substr(6) : std::string();

    if (code == "gt")
        tempFolder = std::string(TrimBlanks(value));
    else if (code == "mn")
        machine = value;
    else if (code == "ln")
        library = value;
    else if (code == "pi")
        serialNumber = value;
    else if (code == "pg")
        program = value;
    else if (code == "un")
        user = value;
    else if (code == "gg")
        ParseFlag(value, graphics);
    else if (code == "gm")
        ParseWhole(value, printMode);
    else if (code == "gp")
        printer = value;
    else if (code == "rs")
        ParseWhole(value, reportStatus);
    else if (code == "rf")
        reportFolder = std::string(TrimBlanks(value));
    else if (code == "ls")
        ParseWhole(value, logStatus);
    else if (code == "lm")
        ParseFlag(value, logFull);
    else if (code == "lf")
        logFolder = std::string(TrimBlanks(value));
    else if (code == "cs")
        ParseWhole(value, csvStatus);
    else if (code == "cm")
        ParseWhole(value, csvMaxRecord);
    else if (code == "cf")
        csvFile = std::string(TrimBlanks(value));
    else if (code == "dl" || code == "dv") {
        size_t index = 0;
        std::string text;
        if (ParseIndexed(value, index, text))
            (code == "dl" ? databaseLabels : databaseValues)[index] = text;
    }
    // Any line with a valid prefix counts as taken, even with an unknown code or a value that did
    // not convert.
    return true;
}

void ReportSettings::ResetRun()
{
    // Copying everything else from a fresh object resets every field to its default in one step,
    // except the temporary folder.
    ReportSettings defaults;
    defaults.tempFolder = tempFolder;
    *this = defaults;
}

} // namespace korvel
