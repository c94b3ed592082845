#pragma once

#include "automation/ReportEngine.h"
#include "components/ReportFormatter.h"
#include "components/ReportResultLine.h"
#include "components/ReportSettings.h"
#include "components/ReportTexts.h"

#include <ctime>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace korvel {

// The report engine: turns report input lines into the lines of a readable inspection report
// for the report handler, and writes the report, log and CSV files of a run.
//
// Input: "!V XX value" header values, "!I" (a new report: header values follow), "!S" (header
// complete: the run starts), "!T" (the run ended), "!A" (the run was aborted), result lines
// ("F|...", "R|...", "T|..."), other text (shown as it is) and temperature compensation texts.
// Output: "!I" clear, "!C" continuous printing, "~I" text ("/H" first when out of tolerance),
// "!R" text for the screen only, "!G " + picture file (the deviation chart of a feature when
// the run asks for graphics), "!T" end of the report; log notices "!LO"/"!LC"/"!LE" each
// followed by its text; error messages of a seven-character number and a description.
class TqbReportEngine : public ReportEngine
{
public:
    static constexpr const char *kProgId = "TQBReports.TQBReport";
    // The local time a run starts at; the real clock unless a test sets another.
    using Clock = std::function<std::tm()>;

    TqbReportEngine();

    void SetClock(Clock clock) { m_clock = std::move(clock); }

    Variant Initialize(int32_t &commonDataHandle, int32_t &commonDataProcess) override;
    void SetLanguageResource(int32_t &libraryHandle) override;
    void PostTQB(const std::string &line) override;
    void PostTempComp(const std::string &text) override;
    void TimeSlice() override;
    std::string LogEvent() override;
    std::string ReportMessage() override;
    std::string ErrorMessage() override;
    void Terminate() override;

    // The settings of the current (or last) run.
    const ReportSettings &Settings() const { return m_settings; }

private:
    struct Input
    {
        bool temperature;
        std::string text;
    };
    // One entry of a run, kept for the log file: a characteristic, or a note when not.
    struct RunEntry
    {
        bool isResult;
        ReportCharacteristic result;
        int16_t typeCode;
        std::string note;
    };
    struct FeatureBlock
    {
        bool open = false;
        std::string name;
        int16_t typeCode = -1;
        bool headingShown = false;
        bool anyOutOfTolerance = false;
        std::vector<std::pair<std::string, bool>> pending; // (text, highlighted)
        std::vector<ReportCharacteristic> charted; // shown, for the report graphic
    };

    void Process(const Input &input);
    void BeginReport();
    void OpenRun();
    void StartRun();
    void EndRun(bool aborted);
    void AddFeature(const std::string &name, int16_t typeCode);
    void AddResult(const ReportCharacteristic &result);
    void AddNote(const std::string &text);
    void CloseFeature();
    void ShowFeatureHeading();
    void ShowGraphic();
    // Falls back to the system's temporary folder without one; reports one it cannot write.
    void CheckChartFolder();
    void Show(const std::string &text, bool highlight = false);
    int16_t ShownStatus() const;

    void WriteFiles(bool aborted);
    void WriteReportFile();
    void WriteLogFile(bool aborted);
    void WriteCsvFile(bool aborted);
    std::vector<std::string> LogLines(bool aborted) const;
    void PostError(int32_t number, const std::string &description);
    void PostLog(const std::string &code, const std::string &text);

    ReportTexts m_texts;
    ReportFormatter m_formatter {m_texts};
    Clock m_clock;
    bool m_terminated = false;

    std::deque<Input> m_input;
    std::deque<std::string> m_reportOut;
    std::deque<std::string> m_logOut;
    std::deque<std::string> m_errorOut;

    ReportSettings m_settings;
    bool m_runOpen = false; // between "!I" (or "!S") and "!T" / "!A"
    bool m_headerShown = false; // "!S" has been taken
    bool m_graphicFailed = false; // one message per run is enough
    std::string m_unwritableChartFolder; // already reported when named
    std::tm m_start {};
    FeatureBlock m_feature;
    int m_characteristics = 0;
    int m_toleranced = 0;
    int m_outOfTolerance = 0;
    std::vector<RunEntry> m_entries;
    std::vector<std::string> m_reportLines; // the report as shown, for the report file
};

// Registers the report engine under "TQBReports.TQBReport" in the component registry.
void RegisterReportEngine();

} // namespace korvel
