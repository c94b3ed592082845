#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace korvel {

// The values a run's header lines ("!V XX value") give the report engine.
struct ReportSettings
{
    std::string tempFolder; // GT, kept from run to run
    std::string machine; // MN
    std::string library; // LN
    std::string serialNumber; // PI
    std::string program; // PG
    std::string user; // UN
    bool graphics = false; // GG
    int16_t printMode = 0; // GM: 1 prints the report while it grows
    std::string printer; // GP
    int16_t reportStatus = 1; // RS: 1 normal, 2 exception by part, 3 exception by feature
    std::string reportFolder; // RF
    int16_t logStatus = 0; // LS: 0 none, 1 normal, 2 exception by part
    bool logFull = false; // LM
    std::string logFolder; // LF
    int16_t csvStatus = 0; // CS: 0 none, 1 normal
    int32_t csvMaxRecord = 0; // CM: 0 no limit
    std::string csvFile; // CF
    std::array<std::string, 10> databaseLabels; // DL i
    std::array<std::string, 10> databaseValues; // DV i

    // Takes one "!V XX value" line; false when the line is not one. Unknown codes and numbers
    // that do not convert leave the settings as they are.
    bool Apply(const std::string &line);
    // The defaults of a new run; the temporary folder stays.
    void ResetRun();
    // True when report status 2 or 3 asks for an exception report.
    bool IsExceptionReport() const { return reportStatus == 2 || reportStatus == 3; }
};

} // namespace korvel
