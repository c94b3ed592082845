/*
 * Reads and writes the report, log and CSV settings in a part program's information file. Every
 * "Report" value read goes through BeforeBar, which keeps only the text before the first "|".
 * Numbers are parsed strictly and then range-checked against the dialog's choices. Writing holds a
 * FolderLock across load, edit and save.
 */
#include "repository/PartInfoSettings.h"

#include "automation/TextUtil.h"
#include "services/AtomicFile.h"
#include "services/IniFile.h"

#include <charconv>
#include <tuple>

namespace korvel {

namespace {

std::string_view BeforeBar(std::string_view value)
{
    const size_t bar = value.find('|');
    // For example, " 2 | normal" gives "2".
    return TrimBlanks(bar == std::string_view::npos ? value : value.substr(0, bar));
}

int16_t Choice(const IniDocument &document, const char *key, int16_t defaultValue, int16_t lowest,
               int16_t highest)
{
    const int16_t value
        = ReadInformationNumber(document.Value("Report", key).value_or(""), defaultValue);
    // An out-of-range number falls back instead of being clamped. For example, ReportStatus "5"
    // reads as 1, not 3.
    return value < lowest || value > highest ? defaultValue : value;
}

std::string FolderValue(const IniDocument &document, const char *key)
{
    const std::string value = document.Value("Report", key).value_or("");
    // A value holding any ".", such as "C:\out\r.txt", reads as "".
    return value.find('.') == std::string::npos ? value : std::string();
}

} // namespace

std::string OneLineValue(std::string_view value)
{
    std::string line;
    bool lineBreak = false;
    for (char c : value) {
        if (c == '\r' || c == '\n') {
            lineBreak = true;
            continue;
        }
        // Breaks before the first character and after the last are dropped. A run of breaks
        // between text gives one blank, so "a\r\n\r\nb" becomes "a b".
        if (lineBreak && !line.empty())
            line += ' ';
        lineBreak = false;
        line += c;
    }
    return line;
}

int16_t ReadInformationNumber(const std::string &value, int16_t defaultValue)
{
    std::string_view text = BeforeBar(value);
    // One leading "+" is accepted, so "+3" reads as 3. A lone "+" leaves nothing and gives the
    // default.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    int16_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // Trailing characters ("3x") and values outside int16_t ("40000", out of range) both give the
    // default.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return defaultValue;
    return number;
}

bool ReadLogMode(const std::string &value)
{
    const std::string text = FoldCase(BeforeBar(value));
    // Any other text, "yes" or "2" for instance, means full logging.
    return !(text.empty() || text == "0" || text == "no" || text == "false");
}

bool CsvComplete(int16_t csvStatus, const std::string &csvFile)
{
    // Only status 1 needs a file, and a file name of blanks alone counts as none.
    return csvStatus != 1 || !TrimBlanks(csvFile).empty();
}

PartInfoSettings PartInfoSettings::Read(const std::string &informationFile)
{
    PartInfoSettings settings;
    IniDocument document;
    // A file that does not load leaves every field at its default.
    if (document.Load(informationFile) != IniDocument::LoadResult::Loaded)
        return settings;
    settings.name = document.Value("Part", "Name").value_or("");
    settings.reportStatus = Choice(document, "ReportStatus", 1, 1, 3);
    settings.printMode = Choice(document, "PrintMode", 1, 0, 1);
    settings.reportFile = FolderValue(document, "ReportFile");
    settings.logStatus = Choice(document, "LogStatus", 0, 0, 2);
    // A missing value reads as an empty one: Partial.
    settings.logMode = ReadLogMode(document.Value("Report", "LogMode").value_or(""));
    settings.logFile = FolderValue(document, "LogFile");
    settings.csvStatus = Choice(document, "CSVStatus", 0, 0, 1);
    settings.csvFile = document.Value("Report", "CSVFile").value_or("");
    return settings;
}

bool PartInfoSettings::Write(const std::string &informationFile, std::string *error) const
{
    const std::tuple<const char *, const char *, std::string> values[] = {
        {"Report", "Graphics", "true"},
        {"Report", "ReportStatus", std::to_string(reportStatus)},
        {"Report", "PrintMode", std::to_string(printMode)},
        {"Report", "ReportFile", OneLineValue(reportFile)},
        {"Report", "LogStatus", std::to_string(logStatus)},
        {"Report", "LogMode", logMode ? "true" : "false"},
        {"Report", "LogFile", OneLineValue(logFile)},
        {"Report", "CSVStatus", std::to_string(csvStatus)},
        {"Report", "CSVFile", OneLineValue(csvFile)},
        {"Part", "LibraryName", ""},
        {"Part", "SerialNumber", OneLineValue(serialNumber)},
    };
    // All values in one replace of the file: it holds all of them or none.
    const FolderLock lock(informationFile);
    IniDocument document;
    // Any load result other than Unreadable continues.
    if (document.Load(informationFile, error) == IniDocument::LoadResult::Unreadable)
        return false;
    for (const auto &[section, key, value] : values) {
        // A failing SetValue returns before Save, so nothing set so far reaches the file.
        if (!document.SetValue(section, key, value, error))
            return false;
    }
    return document.Save(informationFile, error);
}

} // namespace korvel
