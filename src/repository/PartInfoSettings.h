#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace korvel {

// The report, log and CSV settings of a part program as the information dialog edits them,
// with the rules for reading them from and writing them to its information file.
struct PartInfoSettings
{
    std::string name; // Part/Name
    std::string serialNumber; // never read: the box starts empty
    int16_t reportStatus = 1; // 1 normal, 2 exception by part, 3 exception by feature
    int16_t printMode = 1; // 1 print the report
    std::string reportFile; // a folder; a value holding "." is taken as ""
    int16_t logStatus = 0; // 0 none, 1 normal, 2 exception by part
    bool logMode = false; // true full, false partial (also when the file has no value)
    std::string logFile; // a folder; a value holding "." is taken as ""
    int16_t csvStatus = 0; // 0 none, 1 normal
    std::string csvFile;

    // The settings of an information file; a missing file, key or unreadable value keeps the
    // default. Numbers outside the choices offered keep the default too.
    static PartInfoSettings Read(const std::string &informationFile);
    // Writes Report/Graphics "true", the report, log and CSV values, Part/LibraryName "" and
    // Part/SerialNumber, in that order, in one replace of the file (line breaks in the
    // one-line values are taken out). False (and the reason in error) when the file could not
    // be written; it then holds none of the new values.
    bool Write(const std::string &informationFile, std::string *error = nullptr) const;
};

// A value that must stay on one line: line breaks removed, a break between words becomes
// one blank.
std::string OneLineValue(std::string_view value);

// A number of the information file: the text before the first "|", blanks removed; the
// default when that is empty or not a whole number.
int16_t ReadInformationNumber(const std::string &value, int16_t defaultValue);
// The log mode of the information dialog: true unless the text before the first "|",
// lower-cased and trimmed, is empty, "0", "no" or "false".
bool ReadLogMode(const std::string &value);

// The CSV rule: OK may be pressed, and the CSV page left, unless CSV output is Normal and
// no file is named.
bool CsvComplete(int16_t csvStatus, const std::string &csvFile);

} // namespace korvel
