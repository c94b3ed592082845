#pragma once

#include "components/ReportResultLine.h"
#include "components/ReportSettings.h"
#include "components/ReportTexts.h"

#include <ctime>
#include <string>
#include <vector>

namespace korvel {

// Lays out the lines of the readable inspection report for a fixed-pitch font, at most
// kReportWidth characters wide where the values allow it.
class ReportFormatter
{
public:
    static constexpr size_t kReportWidth = 74;

    explicit ReportFormatter(const ReportTexts &texts)
        : m_texts(texts)
    {
    }

    // The header block of a run: title, program, serial number, operator, machine, date and
    // time, database values.
    std::vector<std::string> HeaderLines(const ReportSettings &settings,
                                         const std::tm &start) const;
    // The line that opens a feature block: its name and the name of its type.
    std::string FeatureLine(const std::string &feature, int16_t typeCode) const;
    // The column heading of the characteristic lines.
    std::string ColumnHeading() const;
    // One characteristic: one line, or two when its name does not fit its column.
    std::vector<std::string> CharacteristicLines(const ReportCharacteristic &result) const;
    // The end block: counts and the part's verdict. The verdict line is the one returned in
    // verdictIndex (it is highlighted when the part failed or the run was aborted).
    std::vector<std::string> EndLines(int characteristics, int outOfTolerance, int toleranced,
                                      bool aborted, size_t &verdictIndex) const;
    // The verdict text alone.
    std::string Verdict(int outOfTolerance, int toleranced, bool aborted) const;
    std::string RuleLine(char c) const { return std::string(kReportWidth, c); }

    // Date and time as the report writes them.
    static std::string FormatDate(const std::tm &time); // "2026-12-13"
    static std::string FormatTime(const std::tm &time); // "08:05:09"
    // The text of a feature type code (the names of the feature list); "" for -1.
    static std::string FeatureTypeName(int16_t typeCode);
    // Number of characters of UTF-8 text.
    static size_t TextWidth(const std::string &text);

private:
    const ReportTexts &m_texts;
};

} // namespace korvel
