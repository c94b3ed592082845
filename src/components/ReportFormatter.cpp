/*
 * Lays out the plain-text report as fixed-width lines: a framed header block, feature lines, a
 * column heading, characteristic rows and a closing block with counts and the verdict. Widths are
 * counted in UTF-8 characters by TextWidth, each character taking one column. Labels come from
 * m_texts by text id, while feature type names come from GetResString. Lines are returned without
 * line ends and with trailing blanks trimmed from most of them.
 */
#include "components/ReportFormatter.h"

#include "services/StringRes.h"

#include <algorithm>
#include <cstdio>

namespace korvel {

namespace {

// Column plan: a 2-blank indent, a 14-wide name column, five 10-wide number columns and an 8-wide
// exceed column.
constexpr size_t kIndent = 2;
constexpr size_t kNameWidth = 14;
constexpr size_t kNumberWidth = 10;
constexpr size_t kExceedWidth = 8;

std::string Blanks(size_t count)
{
    return std::string(count, ' ');
}

// The text right-aligned in width, with at least one blank before it.
void AppendRight(std::string &line, const std::string &text, size_t width)
{
    const size_t used = ReportFormatter::TextWidth(text);
    // At least one blank is kept, so an overlong value does not touch its neighbour: a
    // 12-character value in a width of 10 gets one blank and pushes the later columns right.
    line += Blanks(used < width ? width - used : 1);
    line += text;
}

void AppendLeft(std::string &line, const std::string &text, size_t width)
{
    // Text at or over the width gets no padding. The following AppendRight still adds a blank
    // before the next column.
    line += text;
    const size_t used = ReportFormatter::TextWidth(text);
    if (used < width)
        line += Blanks(width - used);
}

void TrimRight(std::string &line)
{
    // Drops blanks left by empty trailing cells or empty values.
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
}

} // namespace

size_t ReportFormatter::TextWidth(const std::string &text)
{
    size_t count = 0;
    // Continuation bytes (10xxxxxx) are skipped, so "°C" (3 bytes) is 2 wide.
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80)
            ++count;
    return count;
}

std::string ReportFormatter::FormatDate(const std::tm &time)
{
    char buffer[80];
    // tm_year counts from 1900 and tm_mon from 0, hence the offsets.
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", time.tm_year + 1900, time.tm_mon + 1,
                  time.tm_mday);
    return buffer;
}

std::string ReportFormatter::FormatTime(const std::tm &time)
{
    char buffer[80];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", time.tm_hour, time.tm_min, time.tm_sec);
    return buffer;
}

std::string ReportFormatter::FeatureTypeName(int16_t typeCode)
{
    // The type names of the feature list, one text per type code.
    static const int32_t kNames[]
        = {40036, 40037, 40038, 40039, 40040, 40041, 40042, 40043, 40044, 40045,
           40046, 40047, 40048, 40049, 40050, 40051, 40052, 40053, 40054, 40055,
           40056, 40132, 40057, 40133, 40134, 40135, 40136, 40137, 40138};
    // -1 means no type, and FeatureLine then leaves out the parenthesis. Any other code outside 0
    // to 28 gets one shared fallback text.
    if (typeCode == -1)
        return {};
    if (typeCode < 0 || typeCode > 28)
        return GetResString(40035);
    // The table has 29 entries, one for each code from 0 to 28, indexed by the code itself.
    return GetResString(kNames[typeCode]);
}

std::vector<std::string> ReportFormatter::HeaderLines(const ReportSettings &settings,
                                                      const std::tm &start) const
{
    std::vector<std::pair<std::string, std::string>> rows;
    rows.emplace_back(m_texts.ResText(kTextProgram), settings.program);
    // The library and machine rows appear only when they have a value.
    if (!settings.library.empty())
        rows.emplace_back(m_texts.ResText(kTextLibrary), settings.library);
    rows.emplace_back(m_texts.ResText(kTextSerialNumber), settings.serialNumber);
    rows.emplace_back(m_texts.ResText(kTextOperator), settings.user);
    if (!settings.machine.empty())
        rows.emplace_back(m_texts.ResText(kTextMachine), settings.machine);
    rows.emplace_back(m_texts.ResText(kTextDate), FormatDate(start));
    rows.emplace_back(m_texts.ResText(kTextTime), FormatTime(start));
    // Labels and values are paired by index, so databaseValues must be at least as long as
    // databaseLabels. Rows with an empty label are skipped.
    for (size_t i = 0; i < settings.databaseLabels.size(); ++i)
        if (!settings.databaseLabels[i].empty())
            rows.emplace_back(settings.databaseLabels[i], settings.databaseValues[i]);

    // labelWidth is the widest label plus its colon. Padding to labelWidth + 2 starts every value
    // two blanks after the longest label's colon: with a 13-wide longest label, the values start
    // in column 16 past the indent.
    size_t labelWidth = 0;
    for (const auto &row : rows)
        labelWidth = std::max(labelWidth, TextWidth(row.first) + 1);

    std::vector<std::string> lines;
    lines.push_back(RuleLine('='));
    lines.push_back(Blanks(kIndent) + m_texts.ResText(kTextTitle));
    lines.push_back(RuleLine('='));
    for (const auto &[label, value] : rows) {
        std::string line = Blanks(kIndent);
        AppendLeft(line, label + ":", labelWidth + 2);
        line += value;
        // Trimming matters when a value is empty: the line would otherwise end in padding.
        TrimRight(line);
        lines.push_back(line);
    }
    lines.push_back(RuleLine('-'));
    return lines;
}

std::string ReportFormatter::FeatureLine(const std::string &feature, int16_t typeCode) const
{
    std::string line = m_texts.ResText(kTextFeature) + ": " + feature;
    const std::string type = FeatureTypeName(typeCode);
    if (!type.empty())
        line += "   (" + type + ")";
    return line;
}

std::string ReportFormatter::ColumnHeading() const
{
    std::string line = Blanks(kIndent);
    AppendLeft(line, m_texts.ResText(kTextCharacteristic), kNameWidth);
    AppendRight(line, m_texts.ResText(kTextNominal), kNumberWidth);
    AppendRight(line, m_texts.ResText(kTextMeasured), kNumberWidth);
    AppendRight(line, m_texts.ResText(kTextDeviation), kNumberWidth);
    AppendRight(line, m_texts.ResText(kTextLowerTolerance), kNumberWidth);
    AppendRight(line, m_texts.ResText(kTextUpperTolerance), kNumberWidth);
    AppendRight(line, m_texts.ResText(kTextExceed), kExceedWidth);
    return line;
}

std::vector<std::string>
ReportFormatter::CharacteristicLines(const ReportCharacteristic &result) const
{
    std::vector<std::string> lines;
    std::string line = Blanks(kIndent);
    // A name of 14 characters or more gets a line of its own. The values then follow on the next
    // line, under a blank name column.
    if (TextWidth(result.name) >= kNameWidth) {
        lines.push_back(line + result.name);
        line += Blanks(kNameWidth);
    } else {
        AppendLeft(line, result.name, kNameWidth);
    }
    // An empty cell stays blank; the columns after it keep their places.
    AppendRight(line, result.nominal, kNumberWidth);
    AppendRight(line, result.measured, kNumberWidth);
    AppendRight(line, result.DeviationText(), kNumberWidth);
    AppendRight(line, result.lower, kNumberWidth);
    AppendRight(line, result.upper, kNumberWidth);
    AppendRight(line, result.ExceedText(), kExceedWidth);
    TrimRight(line);
    lines.push_back(line);
    return lines;
}

std::string ReportFormatter::Verdict(int outOfTolerance, int toleranced, bool aborted) const
{
    // Precedence: an abort beats out-of-tolerance, which beats having no tolerances. In tolerance
    // is the remaining case.
    if (aborted)
        return m_texts.ResText(kTextAborted);
    if (outOfTolerance > 0)
        return m_texts.ResText(kTextPartOutOfTolerance);
    if (toleranced == 0)
        return m_texts.ResText(kTextNoTolerances);
    return m_texts.ResText(kTextPartInTolerance);
}

std::vector<std::string> ReportFormatter::EndLines(int characteristics, int outOfTolerance,
                                                   int toleranced, bool aborted,
                                                   size_t &verdictIndex) const
{
    std::vector<std::string> lines;
    lines.push_back(RuleLine('-'));
    lines.push_back(
        Blanks(kIndent)
        + m_texts.ResTextFormat(kTextCounts,
                                {std::to_string(characteristics), std::to_string(outOfTolerance)}));
    // The verdict is the third line (index 2), and verdictIndex hands that position back to the
    // caller.
    verdictIndex = lines.size();
    lines.push_back(Blanks(kIndent) + m_texts.ResText(kTextResult) + ": "
                    + Verdict(outOfTolerance, toleranced, aborted));
    lines.push_back(RuleLine('='));
    return lines;
}

} // namespace korvel
