#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace korvel {

// The report engine's operator texts (block 105000), looked up in the text table the report
// handler hands over with SetLanguageResource; without one, in the current language.
class ReportTexts
{
public:
    // The handle of a loaded text table (FindResLibrary); 0 uses the current language.
    void SetLibrary(int32_t handle) { m_library = handle; }

    // The text of the id.
    std::string ResText(int32_t id) const;
    // The text with "%i%" replaced by arguments[i].
    std::string ResTextFormat(int32_t id, const std::vector<std::string> &arguments) const;

private:
    int32_t m_library = 0;
};

// Ids of the engine's texts.
enum ReportTextId : int32_t {
    kTextTitle = 105001,
    kTextProgram = 105002,
    kTextLibrary = 105003,
    kTextSerialNumber = 105004,
    kTextOperator = 105005,
    kTextMachine = 105006,
    kTextDate = 105007,
    kTextTime = 105008,
    kTextCharacteristic = 105009,
    kTextNominal = 105010,
    kTextMeasured = 105011,
    kTextDeviation = 105012,
    kTextLowerTolerance = 105013,
    kTextUpperTolerance = 105014,
    kTextExceed = 105015,
    kTextPartInTolerance = 105016,
    kTextPartOutOfTolerance = 105017,
    kTextAborted = 105018,
    kTextNoTolerances = 105019,
    kTextCounts = 105020,
    kTextReportFileWritten = 105021,
    kTextReportFileFailed = 105022,
    kTextLogFileFailed = 105023,
    kTextCsvFileFailed = 105024,
    kTextCsvFileForeign = 105025,
    kTextNoLogFolder = 105026,
    kTextNoCsvFolder = 105027,
    kTextFeature = 105028,
    kTextResult = 105029,
    kTextExceptionByPart = 105030,
    kTextExceptionByFeature = 105031,
    kTextCsvFileWritten = 105032,
    kTextGraphicFailed = 105033,
    kTextChartFolderUnwritable = 105034,
};

} // namespace korvel
