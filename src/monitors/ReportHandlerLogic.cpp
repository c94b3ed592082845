/*
 * Drives an external report engine: report, agent and temp-component events are posted to it as
 * text lines, with each posted line also handed to the results record. A deferred step then pulls
 * back the engine's log notices, report output and error messages. Initialize creates and starts
 * the engine, sends its temporary files and the page store to one folder, and queues the first
 * deferred step; Terminate and ReleaseAll take it all down again. Report output lines are
 * dispatched by their two-character prefix into the page store, which shows them and prints them
 * page by page or all at once. Failures are mostly swallowed by Contained blocks or turned into
 * error monitor events posted through the host context.
 */
#include "monitors/ReportHandlerLogic.h"

#include "automation/ComponentRegistry.h"
#include "automation/MonitorEvent.h"
#include "automation/NumberedError.h"
#include "automation/TextUtil.h"
#include "services/Contain.h"
#include "services/Fields.h"
#include "services/Help.h"
#include "services/IniFile.h"
#include "services/RegEntry.h"
#include "services/Settings.h"
#include "services/StringRes.h"
#include "services/Trace.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cctype>
#include <exception>

namespace korvel {

namespace {

// Looked up with FindResLibrary at start; the library found becomes the engine's language
// resource.
constexpr int32_t kReportTextBlock = 105000;
// Error events carry number, source and description; log events carry a kind and a text.
constexpr int16_t kErrorEvent = ToId(MonitorEvent::Error);
constexpr int16_t kLogEvent = ToId(MonitorEvent::ReportLog);

// The upper-cased first `length` characters, or all of a shorter line; e.g. "!g pic.wmf" with 2
// gives "!G".
std::string UpperPrefix(const std::string &line, size_t length)
{
    return UpperAscii(std::string_view(line).substr(0, length));
}

// Unlike substr, a line no longer than `from` gives "" instead of throwing; e.g. Rest("!G!R", 5)
// is "".
std::string Rest(const std::string &line, size_t from)
{
    return line.size() > from ? line.substr(from) : std::string();
}

// A NumberedError gives its own description; any other exception gives its what() text.
std::string DescriptionOf(const std::exception &error)
{
    if (auto numbered = dynamic_cast<const NumberedError *>(&error))
        return numbered->Description();
    return error.what();
}

} // namespace

// Only the first seven characters are read; e.g. "  -42  Bad probe" gives head "  -42  ", two
// blanks skipped, '-' noted, digits 42, result -42. Reading stops at the first non-digit ("12a"
// gives 12), and no digits give 0. Seven characters cannot overflow the 64-bit sum.
int32_t EngineErrorNumber(const std::string &message)
{
    // The number is read as Val reads it: blanks, an optional sign, then digits.
    const std::string head = message.substr(0, 7);
    size_t i = 0;
    while (i < head.size() && (head[i] == ' ' || head[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < head.size() && (head[i] == '-' || head[i] == '+')) {
        negative = head[i] == '-';
        ++i;
    }
    int64_t number = 0;
    for (; i < head.size() && std::isdigit(static_cast<unsigned char>(head[i])); ++i)
        number = number * 10 + (head[i] - '0');
    return static_cast<int32_t>(negative ? -number : number);
}

ReportHandlerLogic::ReportHandlerLogic(std::shared_ptr<PrinterSystem> printers)
    : m_printers(std::move(printers))
{
}

ReportHandlerLogic::~ReportHandlerLogic() = default;

void ReportHandlerLogic::Post(const std::string &line)
{
    // The results record takes the line before the engine sees it, so it is kept even without an
    // engine or when the engine throws.
    m_results.Take(line);
    if (!Contained("ReportHandler.Post", [&] {
            if (m_engine)
                m_engine->PostTQB(line);
        }))
        WriteTrace("ReportHandler.Post: the report engine refused \"" + line + "\"");
}

// The default printer system is created on first use and then kept. This throws when there is
// none, so every caller sits inside a try or a Contained.
PrinterSystem &ReportHandlerLogic::Printers()
{
    if (!m_printers)
        m_printers = DefaultPrinters();
    if (!m_printers)
        throw NumberedError(kGeneralError, "ReportHandler", GetResString(44960));
    return *m_printers;
}

// The order is: a PDF printer when none is installed and a PDF folder is known, then the system's
// printer; a null printer throws.
std::shared_ptr<PrinterObject> ReportHandlerLogic::Printer()
{
    PrinterSystem &printers = Printers();
    // Without any printer the report becomes a PDF file beside the report file: a workstation
    // without a printer is not an error at the end of every run.
    if (printers.InstalledPrinters().empty() && !m_pdfFolder.empty())
        if (auto pdf = PdfPrinter(m_pdfFolder))
            return pdf;
    auto printer = printers.Printer();
    if (!printer)
        throw NumberedError(kGeneralError, "ReportHandler", GetResString(44960));
    return printer;
}

bool ReportHandlerLogic::PrintsToPdf()
{
    bool toPdf = false;
    // Any failure in Printers(), such as there being no printer system, counts as not printing to
    // PDF.
    Contained("ReportHandler.PrintsToPdf",
              [&] { toPdf = !m_pdfFolder.empty() && Printers().InstalledPrinters().empty(); });
    return toPdf;
}

void ReportHandlerLogic::TellPrintedTo(const std::string &pdfFile)
{
    WriteTrace("The report was printed to " + pdfFile);
    // Without a status line the file name only goes to the trace.
    if (m_statusLine)
        m_statusLine(GetResStringFormat(44965, pdfFile));
}

// The queue and the context go first; the engine is dropped even when its Terminate throws.
void ReportHandlerLogic::ReleaseAll()
{
    ReleaseInterrupt();
    m_context.reset();
    if (m_engine) {
        Contained("ReportHandler.ReleaseAll", [&] { m_engine->Terminate(); });
        m_engine.reset();
    }
}

bool ReportHandlerLogic::Initialize(std::shared_ptr<HostContext> context,
                                    std::shared_ptr<ReportPageStore> store)
{
    // Store and context are kept before anything can fail, so the store stays attached after a
    // failed start.
    m_store = std::move(store);
    m_context = std::move(context);
    bool started = false;
    const bool completed = Contained("ReportHandler.Initialize", [&] {
        // Without a context everything is released and false is returned.
        if (!m_context) {
            ReleaseAll();
            return;
        }
        int32_t handle = m_context->CommonDataHandle();
        int32_t process = m_context->CommonDataProcess();
        int32_t library = FindResLibrary(kReportTextBlock);
        SelectHelpFile(m_context->Language(), "DV");

        m_engine = ComponentRegistry::Instance().CreateAs<ReportEngine>(kEngineProgId);
        bool ready = false;
        // The inner guard turns an exception from the engine's Initialize into "not ready" instead
        // of leaving the outer block. Only a numeric -1 counts as started.
        Contained("ReportHandler.Initialize", [&] {
            const Variant result = m_engine->Initialize(handle, process);
            ready = result.IsNumeric() && result.ToLong() == -1;
        });
        // Released here by hand; the outer block still completes, so ReleaseAll is not run a
        // second time, and started stays false.
        if (!ready) {
            m_engine.reset();
            ReleaseInterrupt();
            m_context.reset();
            return;
        }
        m_engine->SetLanguageResource(library);

        // The engine's temporary files go to the install folder's "Temp"; the page store
        // deletes discarded pictures only there.
        // Without an install folder the system's temporary folder takes the charts: a report
        // without its charts would say nothing about why they are missing.
        const std::string install = InstallDirectory();
        // E.g. install "C:/Prog" gives "C:/Prog/Temp/"; no install folder gives the system
        // temporary path plus "/".
        const std::string temporary
            = install.empty() ? QDir::tempPath().toStdString() + "/" : install + "/Temp/";
        if (m_store)
            m_store->SetTemporaryFolder(temporary);
        // The engine gets the same folder as the store, so its files land where the store may
        // delete them.
        m_engine->PostTQB("!V GT " + temporary);

        m_contextName = m_context->Name();
        const std::string userKey = m_context->UserKey();
        RegEntry user;
        // A user without settings has no name; that does not keep the report from working.
        if (!userKey.empty() && user.TestKey(userKey)) {
            user.OpenKey(userKey);
            m_userName = user.GetString("Name");
        }
        // The first deferred step is queued only once every step has succeeded.
        PostInterrupt();
        started = true;
    });
    // An exception escaping the outer block releases everything.
    if (!completed)
        ReleaseAll();
    return started;
}

void ReportHandlerLogic::ProcessAgentEvent(const Variant &data)
{
    // Kind 0 starts a report: the printer is chosen, then "!I", the header lines and "!S" are
    // posted. Kinds 1 and 2 send "!T" and "!A". Unknown kinds post nothing and queue no step.
    const int16_t kind = data.At(0).ToInteger();
    switch (kind) {
    case 0:
        SelectReportPrinter();
        Post("!I");
        PostReportHeader(data.At(1).ToString(), data.At(2).ToString());
        Post("!S");
        break;
    case 1:
        Post("!T");
        break;
    case 2:
        Post("!A");
        break;
    default:
        return;
    }
    PostInterrupt();
}

void ReportHandlerLogic::ProcessReportEvent(const Variant &data)
{
    const std::string line = data.At(0).ToString();
    // Lines starting "UK" in any case are neither forwarded nor recorded, and they queue no
    // deferred step.
    if (UpperPrefix(line, 2) == "UK")
        return;
    // A line the engine refuses must not keep the deferred step from draining what it has.
    Post(line);
    PostInterrupt();
}

void ReportHandlerLogic::ProcessTempCompEvent(const Variant &data)
{
    // Temp-comp data goes through its own engine call rather than Post, so the results record
    // never sees it. The step is queued even when there is no engine or it fails.
    Contained("ReportHandler.ProcessTempCompEvent", [&] {
        if (m_engine)
            m_engine->PostTempComp(data.At(0).ToString());
    });
    PostInterrupt();
}

void ReportHandlerLogic::SelectReportPrinter()
{
    Contained("ReportHandler.SelectReportPrinter", [&] {
        // The name stored under Reports\DefaultPrinter becomes current only when it is among the
        // installed printers; an empty or unknown name leaves the current printer alone.
        RegEntry reports;
        reports.CreateKey("Reports");
        const std::string wanted = reports.GetString("DefaultPrinter");
        if (wanted.empty())
            return;
        PrinterSystem &printers = Printers();
        const auto installed = printers.InstalledPrinters();
        if (std::find(installed.begin(), installed.end(), wanted) != installed.end())
            printers.SetCurrentPrinter(wanted);
    });
}

void ReportHandlerLogic::PostReportHeader(const std::string &programName,
                                          const std::string &infoFile)
{
    // The info file, graphics flag and PDF folder are kept for the printing and log steps that
    // follow this start.
    m_infoFile = infoFile;
    m_reportGraphics = false;

    IniDocument info;
    if (!infoFile.empty())
        info.Load(infoFile);
    // A missing or empty key keeps the default.
    auto text = [&](const char *section, const char *key, const std::string &fallback) {
        const auto value = info.Value(section, key);
        return value && !value->empty() ? *value : fallback;
    };
    // The value is read with BarFieldInteger at index 0 and the given fallback, then sent as
    // decimal text.
    auto integer = [&](const char *key, int16_t fallback) {
        return std::to_string(BarFieldInteger(text("Report", key, ""), 0, fallback));
    };
    auto flag = [&](const char *key) {
        return std::string(BarFieldBoolean(text("Report", key, ""), 0, false) ? "1" : "0");
    };

    std::string currentPrinter;
    std::vector<std::string> installed;
    // When printer lookup fails, both values stay empty, and so does the printer sent in the
    // header.
    Contained("ReportHandler.PostReportHeader", [&] {
        PrinterSystem &printers = Printers();
        currentPrinter = printers.CurrentPrinter();
        installed = printers.InstalledPrinters();
    });
    std::string printer = text("Report", "DefaultPrinter", "");
    // E.g. the INI names "Lab" but only "Office" is installed, so the current printer's name is
    // sent instead.
    if (std::find(installed.begin(), installed.end(), printer) == installed.end())
        printer = currentPrinter;

    m_reportGraphics = BarFieldBoolean(text("Report", "Graphics", ""), 0, false);
    // Beside the report file: its folder when that exists (a value naming a file gives the
    // file's folder), else the program's own folder.
    m_pdfFolder.clear();
    // E.g. ReportFile "D:/rep" that is a folder gives D:/rep, and "D:/rep/out.txt" in an existing
    // D:/rep also gives D:/rep. With no ReportFile the info file's folder is used, and with
    // neither the folder stays empty, which turns off the PDF fallback.
    const QFileInfo reportFile(QString::fromStdString(text("Report", "ReportFile", "")));
    if (!reportFile.filePath().isEmpty() && reportFile.isDir())
        m_pdfFolder = reportFile.absoluteFilePath().toStdString();
    else if (!reportFile.filePath().isEmpty() && reportFile.absoluteDir().exists())
        m_pdfFolder = reportFile.absolutePath().toStdString();
    else if (!infoFile.empty())
        m_pdfFolder = QFileInfo(QString::fromStdString(infoFile)).absolutePath().toStdString();

    Post("!V MN " + m_contextName);
    Post("!V LN " + text("Part", "LibraryName", ""));
    Post("!V PI " + text("Part", "SerialNumber", ""));
    // The program name from the event is used only when the INI has no Part Name.
    Post("!V PG " + text("Part", "Name", programName));
    Post("!V UN " + m_userName);
    Post("!V GG " + flag("Graphics"));
    Post("!V GM " + integer("PrintMode", 0));
    Post("!V GP " + printer);
    Post("!V RS " + integer("ReportStatus", 1));
    Post("!V RF " + text("Report", "ReportFile", ""));
    Post("!V LS " + integer("LogStatus", 0));
    Post("!V LM " + flag("LogMode"));
    Post("!V LF " + text("Report", "LogFile", ""));
    Post("!V CS " + integer("CSVStatus", 0));
    // CSVMaxRecord is read as a long rather than a 16-bit integer.
    Post("!V CM " + std::to_string(BarFieldLong(text("Report", "CSVMaxRecord", ""), 0, 0)));
    Post("!V CF " + text("Report", "CSVFile", ""));
    // A failure while reading the database settings leaves the header lines already posted in
    // place.
    Contained("ReportHandler.PostReportHeader", [&] { PostDatabaseLines(); });
}

void ReportHandlerLogic::PostDatabaseLines()
{
    // Labels come from DBLabel0 to DBLabel9 under the machine key. Each non-empty label is sent as
    // "!V DL i label", and its index is kept so that a value can be paired with it.
    std::string labels[10];
    const std::string machineKey = m_context ? m_context->MachineKey() : std::string();
    if (!machineKey.empty()) {
        RegEntry machine;
        machine.CreateKey(machineKey + "\\DatabaseLabels");
        // Without a machine key every label stays empty, so no DV lines follow either.
        for (int i = 0; i < 10; ++i) {
            labels[i] = machine.GetString("DBLabel" + std::to_string(i));
            if (!labels[i].empty())
                Post("!V DL " + std::to_string(i) + " " + labels[i]);
        }
    }
    const std::string userKey = m_context ? m_context->UserKey() : std::string();
    if (userKey.empty())
        return;
    RegEntry relations;
    relations.CreateKey(userKey + "\\DatabaseRelations");
    for (int i = 0; i < 10; ++i) {
        if (labels[i].empty())
            continue;
        // The user's DatabaseRelations value under the label's name is used, unless the info
        // file's Report section has a non-empty key of the same name; e.g. label "Batch" with a
        // registry value "7" and an INI value "9" sends "!V DV i 9".
        std::string value = relations.GetString(labels[i]);
        if (!m_infoFile.empty()) {
            const std::string own = ReadIniString(m_infoFile, "Report", labels[i]);
            if (!own.empty())
                value = own;
        }
        if (!value.empty())
            Post("!V DV " + std::to_string(i) + " " + value);
    }
}

void ReportHandlerLogic::ReportInterrupt()
{
    // The feature boundary is marked even when there is no engine.
    m_results.FeatureBoundary();
    if (!m_engine)
        return;
    // Each part has its own guard, so e.g. a failing time slice still lets all three drains run.
    Contained("ReportHandler.ReportInterrupt.TimeSlice", [&] { m_engine->TimeSlice(); });
    Contained("ReportHandler.ReportInterrupt.DrainLogEvents", [&] { DrainLogEvents(); });
    Contained("ReportHandler.ReportInterrupt.DrainReportMessages", [&] { DrainReportMessages(); });
    Contained("ReportHandler.ReportInterrupt.DrainErrorMessages", [&] { DrainErrorMessages(); });
}

void ReportHandlerLogic::DrainLogEvents()
{
    // Notices come as pairs, a code and then a text. An empty code ends the drain, an empty text
    // skips the pair, and unknown codes are dropped. Kinds are 0 for "!LO", 1 for "!LC" and 2 for
    // "!LE".
    for (;;) {
        const std::string code = m_engine->LogEvent();
        if (code.empty())
            return;
        const std::string text = m_engine->LogEvent();
        if (text.empty())
            continue;
        int16_t kind = -1;
        if (code == "!LO") {
            kind = 0;
        } else if (code == "!LC") {
            kind = 1;
            // A "!LC" text is also saved as LatestLog in the info file.
            if (!m_infoFile.empty())
                WriteIniString(m_infoFile, "Report", "LatestLog", text);
        } else if (code == "!LE") {
            kind = 2;
        }
        if (kind < 0)
            continue;
        Contained("ReportHandler.DrainLogEvents", [&] {
            if (m_context)
                m_context->MonitorEventPost(kLogEvent,
                                            Variant::ArrayOf({Variant(kind), Variant(text)}));
        });
    }
}

void ReportHandlerLogic::DispatchReportLine(const std::string &line,
                                            std::shared_ptr<PrinterObject> &printerRef)
{
    // The caller checks m_store first, so the store is dereferenced here without a test.
    ReportPageStore &store = *m_store;
    // The printer is looked up only by the lines that print.
    auto printerOf = [&]() -> PrinterObject & {
        if (!printerRef)
            printerRef = Printer();
        return *printerRef;
    };
    const std::string head = UpperPrefix(line, 2);
    if (head == "!I") {
        store.ClearDraw();
        m_continuousPrinting = false;
    } else if (head == "!T") {
        if (m_continuousPrinting) {
            store.DrawPrinterPage(printerOf(), true);
            m_continuousPrinting = false;
        }
    } else if (head == "!N") {
        store.ClearDraw();
        if (m_continuousPrinting) {
            store.DrawPrinterPage(printerOf(), true);
            m_continuousPrinting = false;
        }
    } else if (head == "!C") {
        // Page by page only on paper; a PDF file takes the whole report at its end.
        m_continuousPrinting = true;
    } else if (head == "!P") {
        if (m_continuousPrinting)
            store.DrawPrinterPage(printerOf(), true);
        else
            store.DrawPrinterAll(printerOf());
    } else if (head == "!G") {
        // The metafile name starts after the prefix and one separator; e.g. "!G!R a.wmf" gives
        // "a.wmf" from character 5, and "!G a.wmf" gives it from character 3.
        if (line.compare(0, 4, "!G!R") == 0)
            store.AddDisplayOnlyMetafile(Rest(line, 5), 0, 0, true);
        else
            store.AddMetafile(Rest(line, 3), 0, 0, true);
    } else if (head == "~B") {
        store.AddBitmap(Rest(line, 2), false);
    } else if (head == "!R") {
        store.AddDisplayOnlyText(Rest(line, 2));
    } else if (head == "~F") {
        store.DrawPrinterAll(printerOf());
    } else if (head == "~I") {
        store.AddText(Rest(line, 2));
    } else {
        // A line with no known prefix becomes report text as it stands.
        store.AddText(line);
    }
}

void ReportHandlerLogic::DrainReportMessages()
{
    try {
        bool any = false;
        std::shared_ptr<PrinterObject> printer;
        for (;;) {
            const std::string line = m_engine->ReportMessage();
            if (line.empty())
                break;
            any = true;
            if (!m_store)
                continue;
            // Without a store the lines are still taken from the engine, so they do not pile up,
            // but they are discarded.
            DispatchReportLine(line, printer);
        }
        if (!any || !m_store)
            return;
        // The view is scrolled and repainted once per drain, and only when a line arrived.
        m_store->SetScroll();
        m_store->PositionEnd();
        m_store->RefreshReport();
        // While printing continuously to paper, full pages are printed until DrawPrinterPage
        // reports nothing left. To PDF, only the "!P", "!T" and "~F" lines print.
        if (m_continuousPrinting && !PrintsToPdf()) {
            if (!printer)
                printer = Printer();
            while (m_store->DrawPrinterPage(*printer, false)) { }
        }
    } catch (const std::exception &error) {
        // One error event per drain; lines not yet read stay with the engine for the next step.
        PostErrorEvent(kGeneralError, "ReportMonitor.Notify", DescriptionOf(error));
    } catch (...) {
        PostErrorEvent(kGeneralError, "ReportMonitor.Notify", GetResString(44964));
    }
}

void ReportHandlerLogic::DrainErrorMessages()
{
    for (;;) {
        const std::string message = m_engine->ErrorMessage();
        if (message.empty())
            return;
        // E.g. "  -42  Bad probe" posts number -42 and description "Bad probe", taken from the
        // eighth character on.
        PostErrorEvent(EngineErrorNumber(message), "TestTeacherReportMonitor", Rest(message, 7));
    }
}

void ReportHandlerLogic::PostErrorEvent(int32_t number, const std::string &source,
                                        const std::string &description)
{
    // Without a context the event is dropped, and posting failures are ignored.
    Contained("ReportHandler.PostErrorEvent", [&] {
        if (m_context) {
            m_context->MonitorEventPost(
                kErrorEvent,
                Variant::ArrayOf({Variant(number), Variant(source), Variant(description)}));
        }
    });
}

void ReportHandlerLogic::PrintAll()
{
    // The scope ends the busy display when this method returns, also after a caught failure.
    const BusyScope busy(*this);
    try {
        if (!m_store)
            return;
        auto printer = Printer();
        // The printed position is reset, so printing starts at the report's first item.
        m_store->ResetPrinterPage();
        m_store->DrawPrinterAll(*printer);
    } catch (const std::exception &error) {
        PostErrorEvent(kGeneralError, "ReportMonitor.Print", DescriptionOf(error));
    } catch (...) {
        PostErrorEvent(kGeneralError, "ReportMonitor.Print", GetResString(44964));
    }
}

void ReportHandlerLogic::PrintScreen()
{
    const BusyScope busy(*this);
    try {
        if (!m_store)
            return;
        auto printer = Printer();
        // The printed position is left as it was, so page printing later carries on where it
        // stopped.
        m_store->DrawPrinterScreen(*printer);
    } catch (const std::exception &error) {
        PostErrorEvent(kGeneralError, "ReportMonitor.PrintScreen", DescriptionOf(error));
    } catch (...) {
        PostErrorEvent(kGeneralError, "ReportMonitor.PrintScreen", GetResString(44964));
    }
}

void ReportHandlerLogic::Terminate()
{
    // The queue is dropped first, then the store is terminated with failures ignored and released
    // before ReleaseAll ends the engine.
    ReleaseInterrupt();
    Contained("ReportHandler.Terminate", [&] {
        if (m_store)
            m_store->Terminate();
    });
    m_store.reset();
    ReleaseAll();
}

} // namespace korvel
