/*
 * Turns a stream of workstation lines into a readable inspection report, report-reader messages,
 * log events, error messages and files. Callers post lines into one input queue, and TimeSlice
 * drains it through Process. Process sends "!V" lines to the settings and "!I", "!S", "!T" and
 * "!A" to the run steps. Other lines become features, characteristics or notes. Output waits in
 * three queues read one item per call. While a run is open, shown lines and entries are recorded,
 * and when it ends they go to the report, log and CSV files. The report status decides what is
 * shown: 2 shows only out-of-tolerance characteristics, 3 holds feature blocks back, and any other
 * status shows everything.
 */
#include "components/TqbReportEngine.h"

#include "automation/ComponentRegistry.h"
#include "automation/NumberedError.h"
#include "automation/TextUtil.h"
#include "components/ReportFiles.h"
#include "components/ReportGraphic.h"
#include "services/Contain.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <unistd.h>

namespace korvel {

namespace {

// Every file line ends with CR LF.
const char *const kLineEnd = "\r\n";

// The columns of the CSV file; a file that begins with another header is not ours.
const std::vector<std::string> kCsvColumns
    = {"Program",         "Serial number",   "Operator", "Date",     "Time",
       "Feature",         "Characteristic",  "Nominal",  "Measured", "Deviation",
       "Lower tolerance", "Upper tolerance", "Exceed",   "Status"};

// localtime_r fills a local tm without sharing static storage. This is the default run clock kept
// in m_clock.
std::tm LocalNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    return local;
}

// The first two characters in upper case; a one-character line "!" gives "!".
std::string UpperPrefix(const std::string &line)
{
    return UpperAscii(std::string_view(line).substr(0, 2));
}

// The lines of a text that may hold line breaks.
std::vector<std::string> SplitLines(const std::string &text)
{
    // A CR LF pair counts as one break. "a\r\nb" gives "a" and "b", "a\n" gives "a" and "", and an
    // empty text gives one empty line.
    std::vector<std::string> lines;
    std::string current;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            lines.push_back(current);
            current.clear();
        } else {
            current += text[i];
        }
    }
    lines.push_back(current);
    return lines;
}

// A folder that already ends in a slash gets no second one: "/data" and "/data/" both give
// "/data/x.csv". An empty folder gives "/x.csv".
std::string JoinPath(const std::string &folder, const std::string &name)
{
    if (!folder.empty() && folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

} // namespace

TqbReportEngine::TqbReportEngine()
    : m_clock(LocalNow)
{
}

Variant TqbReportEngine::Initialize(int32_t &commonDataHandle, int32_t &commonDataProcess)
{
    // The engine keeps no link to the controller's status block; the handles are accepted as
    // they come.
    (void)commonDataHandle;
    (void)commonDataProcess;
    // Clearing the flag lets the engine take input again after Terminate.
    m_terminated = false;
    return Variant(true);
}

void TqbReportEngine::SetLanguageResource(int32_t &libraryHandle)
{
    m_texts.SetLibrary(libraryHandle);
}

void TqbReportEngine::PostTQB(const std::string &line)
{
    // After Terminate, posted lines are dropped until Initialize is called again.
    if (!m_terminated)
        m_input.push_back({false, line});
}

void TqbReportEngine::PostTempComp(const std::string &text)
{
    if (!m_terminated)
        m_input.push_back({true, text});
}

void TqbReportEngine::TimeSlice()
{
    // Inputs run first in, first out. Each is removed before it is processed, so one that throws
    // is not retried. Its error becomes an error message and the inputs after it still run.
    while (!m_input.empty()) {
        const Input input = std::move(m_input.front());
        m_input.pop_front();
        try {
            Process(input);
        } catch (const NumberedError &error) {
            PostError(error.Number(), error.Description());
        } catch (const std::exception &error) {
            PostError(kGeneralError, error.what());
        }
    }
}

std::string TqbReportEngine::LogEvent()
{
    // An empty string means the queue is empty, so PostLog never queues an empty text.
    if (m_logOut.empty())
        return {};
    std::string line = std::move(m_logOut.front());
    m_logOut.pop_front();
    return line;
}

std::string TqbReportEngine::ReportMessage()
{
    if (m_reportOut.empty())
        return {};
    std::string line = std::move(m_reportOut.front());
    m_reportOut.pop_front();
    return line;
}

std::string TqbReportEngine::ErrorMessage()
{
    if (m_errorOut.empty())
        return {};
    std::string line = std::move(m_errorOut.front());
    m_errorOut.pop_front();
    return line;
}

void TqbReportEngine::Terminate()
{
    // A run still open keeps what it measured: its files are written as for an abort.
    Contained("TqbReportEngine.Terminate", [&] {
        // Pending input is processed before the final end, so lines posted just before Terminate
        // still count in the run's files.
        TimeSlice();
        if (m_runOpen)
            EndRun(true);
    });
    // The queues are cleared after the end of the run, so the messages that end produced, "!T"
    // included, are never read.
    m_input.clear();
    m_reportOut.clear();
    m_logOut.clear();
    m_errorOut.clear();
    m_terminated = true;
}

void TqbReportEngine::Process(const Input &input)
{
    // Temperature texts skip parsing and always become notes, even when they begin with "!" or
    // "R|".
    if (input.temperature) {
        AddNote(input.text);
        return;
    }
    const std::string &line = input.text;
    if (!line.empty() && line[0] == '!') {
        const std::string code = UpperPrefix(line);
        if (code == "!V") {
            m_settings.Apply(line);
            // "!V GT" is followed at once by a check of the chart folder, so a folder that cannot
            // be written is reported when it is set.
            if (line.size() >= 5 && FoldAscii(line[3]) == 'g' && FoldAscii(line[4]) == 't')
                CheckChartFolder();
        } else if (code == "!I")
            BeginReport();
        else if (code == "!S")
            StartRun();
        else if (code == "!T")
            EndRun(false);
        else if (code == "!A")
            EndRun(true);
        // Other control lines are not the engine's; they are dropped.
        return;
    }
    const ReportResultLine parsed = ReportResultLine::Parse(line);
    switch (parsed.kind) {
    case ReportResultLine::Kind::Feature:
        AddFeature(parsed.feature, parsed.typeCode);
        break;
    case ReportResultLine::Kind::Result:
        AddResult(parsed.result);
        break;
    case ReportResultLine::Kind::Text:
    case ReportResultLine::Kind::Other:
        AddNote(parsed.text);
        break;
    }
}

void TqbReportEngine::BeginReport()
{
    // The open run is ended before the settings reset; its files are then written with the values
    // it ran under.
    if (m_runOpen)
        EndRun(true); // a run that never ended keeps its results
    m_settings.ResetRun();
    OpenRun();
    m_reportOut.push_back("!I");
}

void TqbReportEngine::OpenRun()
{
    m_runOpen = true;
    m_headerShown = false;
    m_graphicFailed = false;
    // The start time is provisional; StartRun takes it again when the header is shown.
    m_start = m_clock();
    m_feature = {};
    m_characteristics = m_toleranced = m_outOfTolerance = 0;
    m_entries.clear();
    m_reportLines.clear();
}

void TqbReportEngine::StartRun()
{
    // There are three cases. With no run open, a run is opened with the settings already given.
    // With a run whose header is shown, a repeated "!S" is ignored. With a run opened by "!I" and
    // not yet started, the run goes on to show its header.
    if (!m_runOpen)
        OpenRun(); // a start without "!I": the values already given stand
    else if (m_headerShown)
        return; // the run has started already
    // A feature opened before the start is flushed first, so its lines come before the header.
    CloseFeature();
    m_start = m_clock();
    // Print mode 1 asks the reader to clear with "!C" before the header.
    if (m_settings.printMode == 1)
        m_reportOut.push_back("!C");
    for (const std::string &line : m_formatter.HeaderLines(m_settings, m_start))
        Show(line);
    if (m_settings.reportStatus == 2)
        Show("  " + m_texts.ResText(kTextExceptionByPart));
    else if (m_settings.reportStatus == 3)
        Show("  " + m_texts.ResText(kTextExceptionByFeature));
    m_headerShown = true;
}

void TqbReportEngine::EndRun(bool aborted)
{
    // Without an open run, only "!T" is passed on: no end block and no files.
    if (!m_runOpen) {
        m_reportOut.push_back("!T");
        return;
    }
    CloseFeature();
    size_t verdict = 0;
    const auto lines
        = m_formatter.EndLines(m_characteristics, m_outOfTolerance, m_toleranced, aborted, verdict);
    // The verdict line is highlighted only for an aborted run or a run with at least one
    // characteristic out of tolerance.
    const bool failed = aborted || m_outOfTolerance > 0;
    for (size_t i = 0; i < lines.size(); ++i)
        Show(lines[i], failed && i == verdict);
    // The run is closed before the files are written. The "!R" messages of the files therefore
    // follow the end block and come before "!T".
    m_runOpen = false;
    WriteFiles(aborted);
    m_reportOut.push_back("!T");
}

int16_t TqbReportEngine::ShownStatus() const
{
    // Outside a run, status 1 applies, so lines that arrive without a run are all shown. A report
    // status other than 2 or 3, for example 0, also acts as 1.
    if (!m_runOpen)
        return 1;
    const int16_t status = m_settings.reportStatus;
    return status == 2 || status == 3 ? status : 1;
}

void TqbReportEngine::AddFeature(const std::string &name, int16_t typeCode)
{
    // Closing the previous feature first shows its held-back block and its chart before the new
    // feature begins.
    CloseFeature();
    m_feature.open = true;
    m_feature.name = name;
    m_feature.typeCode = typeCode;
    // With status 2 or 3 the heading waits for the feature's first shown result, so a feature with
    // no results shows nothing.
    if (ShownStatus() == 1)
        ShowFeatureHeading();
}

void TqbReportEngine::ShowFeatureHeading()
{
    m_feature.headingShown = true;
    const std::string lines[] = {"", m_formatter.FeatureLine(m_feature.name, m_feature.typeCode),
                                 m_formatter.ColumnHeading()};
    for (const std::string &line : lines) {
        // In a report by feature, the heading is held with the block and shown only if the block
        // is.
        if (ShownStatus() == 3)
            m_feature.pending.emplace_back(line, false);
        else
            Show(line);
    }
}

void TqbReportEngine::AddResult(const ReportCharacteristic &result)
{
    // A result naming another feature, or arriving with none open, opens that feature with type
    // -1. A result with an empty feature name stays in the current feature.
    if (!m_feature.open || (!result.feature.empty() && result.feature != m_feature.name))
        AddFeature(result.feature, -1);
    // Counts and file entries are kept only during a run. Results outside one are shown but not
    // written anywhere.
    if (m_runOpen) {
        ++m_characteristics;
        if (result.toleranced)
            ++m_toleranced;
        if (result.outOfTolerance)
            ++m_outOfTolerance;
        m_entries.push_back({true, result, m_feature.typeCode, {}});
    }
    const bool out = result.outOfTolerance;
    if (out)
        m_feature.anyOutOfTolerance = true;
    const auto lines = m_formatter.CharacteristicLines(result);
    switch (ShownStatus()) {
    case 2:
        if (!out)
            return;
        if (!m_feature.headingShown)
            ShowFeatureHeading();
        for (const std::string &line : lines)
            Show(line, true);
        break;
    case 3:
        if (!m_feature.headingShown)
            ShowFeatureHeading();
        // Held lines keep their own highlight flag for when CloseFeature releases the block.
        for (const std::string &line : lines)
            m_feature.pending.emplace_back(line, out);
        break;
    default:
        if (!m_feature.headingShown)
            ShowFeatureHeading();
        for (const std::string &line : lines)
            Show(line, out);
        break;
    }
    m_feature.charted.push_back(result);
}

void TqbReportEngine::AddNote(const std::string &text)
{
    // In a report by feature the note must not overtake the feature block held back before it.
    if (ShownStatus() == 3)
        CloseFeature();
    // Each line of a multi-line note is shown and recorded as a separate entry.
    for (const std::string &line : SplitLines(text)) {
        Show(line);
        if (m_runOpen)
            m_entries.push_back({false, {}, -1, line});
    }
}

void TqbReportEngine::CloseFeature()
{
    // A feature is shown when its heading was shown. A held-back block overrides that: only a
    // block with a result out of tolerance counts as shown.
    bool shown = m_feature.headingShown;
    if (!m_feature.pending.empty()) {
        // A block held back (report by feature) is shown only when something is out.
        shown = m_feature.anyOutOfTolerance;
        if (shown)
            for (const auto &[text, highlight] : m_feature.pending)
                Show(text, highlight);
    }
    // A chart is drawn only for a feature that was shown, during a run with graphics on.
    if (shown && m_runOpen && m_settings.graphics)
        ShowGraphic();
    // Resetting the feature clears its name, its held lines and its charted results, so
    // CloseFeature can be called again harmlessly.
    m_feature = {};
}

void TqbReportEngine::ShowGraphic()
{
    const std::string svg = DeviationChartSvg(m_feature.name, m_feature.charted);
    if (svg.empty())
        return;
    // Pictures go to the temporary folder, where the page store deletes them when discarded.
    if (m_settings.tempFolder.empty())
        CheckChartFolder();
    const std::string &folder = m_settings.tempFolder;
    std::string path, error;
    // The file name starts with the process id, so engines in different processes do not share a
    // chart name.
    if (WriteNewReportFile(folder, "ReportGraphic_" + std::to_string(::getpid()), ".svg", svg, path,
                           &error)) {
        m_reportOut.push_back("!G " + path);
        return;
    }
    // A failed chart is reported once per run, and not at all when CheckChartFolder already
    // reported that folder. m_graphicFailed is cleared only by OpenRun.
    if (!m_graphicFailed && m_unwritableChartFolder != folder)
        PostError(kGeneralError, m_texts.ResTextFormat(kTextGraphicFailed, {folder, error}));
    m_graphicFailed = true;
}

void TqbReportEngine::CheckChartFolder()
{
    // Without a folder the charts go to the system's temporary folder; a folder that cannot
    // take them is told at once rather than at the first chart.
    if (m_settings.tempFolder.empty()) {
        std::error_code ignored;
        // The error code is ignored. An empty result falls back to "/tmp".
        m_settings.tempFolder = std::filesystem::temp_directory_path(ignored).string();
        if (m_settings.tempFolder.empty())
            m_settings.tempFolder = "/tmp";
    }
    const std::string &folder = m_settings.tempFolder;
    std::string error;
    if (!EnsureFolder(folder, &error)) {
        // EnsureFolder said why.
    } else if (::access(folder.c_str(), W_OK | X_OK) != 0) {
        error = std::strerror(errno);
    } else {
        // A usable folder forgets any earlier failure, so a later failure there is reported again.
        m_unwritableChartFolder.clear();
        return;
    }
    PostError(kGeneralError, m_texts.ResTextFormat(kTextChartFolderUnwritable, {folder, error}));
    // Told once: the charts of the runs that follow fail without saying it again.
    m_unwritableChartFolder = folder;
}

void TqbReportEngine::Show(const std::string &text, bool highlight)
{
    // A text that begins with the highlight mark itself must not turn red.
    const bool looksHighlighted = text.size() >= 2 && text[0] == '/' && FoldAscii(text[1]) == 'h';
    m_reportOut.push_back("~I" + std::string(highlight ? "/H" : "")
                          + (!highlight && looksHighlighted ? " " : "") + text);
    // The report file records the bare text, without the "~I" or "/H" marks.
    if (m_runOpen)
        m_reportLines.push_back(text);
}

void TqbReportEngine::WriteFiles(bool aborted)
{
    // Each file on its own: one that fails does not keep the others from being written.
    const auto guarded = [this](auto &&work) {
        try {
            work();
        } catch (const NumberedError &error) {
            PostError(error.Number(), error.Description());
        } catch (const std::exception &error) {
            PostError(kGeneralError, error.what());
        }
    };
    // The order is the report file, the log file and then the CSV file.
    guarded([&] { WriteReportFile(); });
    guarded([&] { WriteLogFile(aborted); });
    guarded([&] { WriteCsvFile(aborted); });
}

void TqbReportEngine::WriteReportFile()
{
    const std::string &folder = m_settings.reportFolder;
    // Without a report folder, no report file is written and nothing is said about it.
    if (folder.empty())
        return;
    std::string contents;
    for (const std::string &line : m_reportLines)
        contents += line + kLineEnd;
    std::string path, error;
    if (WriteNewReportFile(folder, DatedBaseName(m_settings.program, m_start), ".txt", contents,
                           path, &error))
        m_reportOut.push_back("!R" + m_texts.ResTextFormat(kTextReportFileWritten, {path}));
    else
        PostError(kGeneralError, m_texts.ResTextFormat(kTextReportFileFailed, {folder, error}));
}

std::vector<std::string> TqbReportEngine::LogLines(bool aborted) const
{
    // A full log holds every characteristic and note; a partial one only what is out of
    // tolerance.
    std::vector<std::string> lines = m_formatter.HeaderLines(m_settings, m_start);
    // lastFeature points into m_entries, which does not change while this loop runs.
    const std::string *lastFeature = nullptr;
    for (const RunEntry &entry : m_entries) {
        if (!entry.isResult) {
            if (m_settings.logFull) {
                lines.push_back(entry.note);
                // In a full log, a note ends the current feature block, so the next characteristic
                // repeats the feature heading.
                lastFeature = nullptr;
            }
            continue;
        }
        if (!m_settings.logFull && !entry.result.outOfTolerance)
            continue;
        if (!lastFeature || *lastFeature != entry.result.feature) {
            lines.push_back("");
            lines.push_back(m_formatter.FeatureLine(entry.result.feature, entry.typeCode));
            lines.push_back(m_formatter.ColumnHeading());
            lastFeature = &entry.result.feature;
        }
        for (const std::string &line : m_formatter.CharacteristicLines(entry.result))
            lines.push_back(line);
    }
    // The log has no highlighting, so the verdict index is not used.
    size_t verdict = 0;
    for (const std::string &line :
         m_formatter.EndLines(m_characteristics, m_outOfTolerance, m_toleranced, aborted, verdict))
        lines.push_back(line);
    return lines;
}

void TqbReportEngine::WriteLogFile(bool aborted)
{
    const int16_t status = m_settings.logStatus;
    // Any log status other than 1 or 2 writes no log.
    if (status != 1 && status != 2)
        return;
    // Exception by part: a log only for a part out of tolerance.
    if (status == 2 && m_outOfTolerance == 0)
        return;
    const std::string &folder = m_settings.logFolder;
    // With no log folder, the failure goes out both as a "!LE" log event and as an error message.
    if (folder.empty()) {
        const std::string message = m_texts.ResText(kTextNoLogFolder);
        PostLog("!LE", message);
        PostError(kGeneralError, message);
        return;
    }
    // "!LO" names the folder before the write, and "!LC" or "!LE" then gives the outcome.
    PostLog("!LO", folder);
    std::string contents;
    for (const std::string &line : LogLines(aborted))
        contents += line + kLineEnd;
    std::string path, error;
    if (WriteNewReportFile(folder, DatedBaseName(m_settings.program, m_start), ".log", contents,
                           path, &error)) {
        PostLog("!LC", path);
    } else {
        const std::string message = m_texts.ResTextFormat(kTextLogFileFailed, {folder, error});
        PostLog("!LE", message);
        PostError(kGeneralError, message);
    }
}

void TqbReportEngine::WriteCsvFile(bool aborted)
{
    (void)aborted;
    // A CSV status other than 1, or a run without characteristics, appends nothing.
    if (m_settings.csvStatus != 1 || m_characteristics == 0)
        return;
    // The CSV file named in the settings: a full path is taken as it is; a bare name, or none
    // (then the program's name), lies in the report folder.
    const std::string &configured = m_settings.csvFile;
    std::string path;
    if (!configured.empty() && configured[0] == '/') {
        path = configured;
    } else {
        std::string name;
        if (configured.empty()) {
            name = SafeFileName(m_settings.program, "Report") + ".csv";
        } else {
            // Only the last part after a slash or backslash is kept. "sub\\out.csv" and
            // "sub/out.csv" both give "out.csv" in the report folder.
            const size_t slash = configured.find_last_of("/\\");
            name = SafeFileName(slash == std::string::npos ? configured
                                                           : configured.substr(slash + 1),
                                "Report.csv");
        }
        // A relative or missing CSV name needs the report folder; without one, no CSV is written.
        if (m_settings.reportFolder.empty()) {
            PostError(kGeneralError, m_texts.ResTextFormat(kTextNoCsvFolder, {name}));
            return;
        }
        path = JoinPath(m_settings.reportFolder, name);
    }

    // Every record of the run is stamped with the run's start date and time, not the time of its
    // measurement.
    const std::string date = ReportFormatter::FormatDate(m_start);
    const std::string time = ReportFormatter::FormatTime(m_start);
    std::vector<std::string> records;
    for (const RunEntry &entry : m_entries) {
        if (!entry.isResult)
            continue;
        const ReportCharacteristic &r = entry.result;
        // The status column is empty for a characteristic without a tolerance, and otherwise "OUT"
        // or "OK".
        const std::string status = !r.toleranced ? "" : r.outOfTolerance ? "OUT" : "OK";
        records.push_back(CsvRecord({m_settings.program, m_settings.serialNumber, m_settings.user,
                                     date, time, r.feature, r.name, r.nominal, r.measured,
                                     r.DeviationText(), r.lower, r.upper, r.ExceedText(), status}));
    }
    std::string error;
    switch (
        AppendCsvRecords(path, CsvRecord(kCsvColumns), records, m_settings.csvMaxRecord, &error)) {
    case CsvAppend::Written:
        m_reportOut.push_back("!R" + m_texts.ResTextFormat(kTextCsvFileWritten, {path}));
        break;
    // The existing file does not begin with the engine's column header, and the records are not
    // appended to it.
    case CsvAppend::Foreign:
        PostError(kGeneralError, m_texts.ResTextFormat(kTextCsvFileForeign, {path}));
        break;
    case CsvAppend::Failed:
        PostError(kGeneralError, m_texts.ResTextFormat(kTextCsvFileFailed, {path, error}));
        break;
    }
}

void TqbReportEngine::PostError(int32_t number, const std::string &description)
{
    // The number fills the first seven characters; the description follows.
    std::string message = std::to_string(number);
    if (message.size() < 7)
        message.append(7 - message.size(), ' ');
    m_errorOut.push_back(message + description);
}

void TqbReportEngine::PostLog(const std::string &code, const std::string &text)
{
    m_logOut.push_back(code);
    // The code and the text are queued as two separate events. An empty text becomes " " so the
    // reader does not take it for an empty queue.
    m_logOut.push_back(text.empty() ? std::string(" ") : text);
}

void RegisterReportEngine()
{
    // Each object created under the engine's program id is a new engine with its own queues and
    // run state.
    ComponentRegistry::Instance().Register(TqbReportEngine::kProgId, [] {
        return std::static_pointer_cast<AutomationObject>(std::make_shared<TqbReportEngine>());
    });
}

} // namespace korvel
