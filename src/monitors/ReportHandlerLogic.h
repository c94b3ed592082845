#pragma once

#include "automation/HostContext.h"
#include "automation/Printer.h"
#include "automation/ReportEngine.h"
#include "monitors/MonitorHandlers.h"
#include "monitors/ReportPageStore.h"
#include "results/ReportResults.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace korvel {

// Sits between the monitor and the report engine ("TQBReports.TQBReport"): feeds the engine the
// report events, writes the report header at every start, and in a deferred step (one per
// PostInterrupt) drains the engine's output into the report page store, turns log notices into
// monitor events 14 and engine errors into error events 9, and prints pages while the report
// asks for continuous printing. ReportHandler (monitors/ui) queues the deferred step as a click
// of the main window's hidden "Report Interrupt" button and prints on the system's printers.
class ReportHandlerLogic : public ReportEvents
{
public:
    static constexpr const char *kEngineProgId = "TQBReports.TQBReport";

    // Printing goes to the printers of the given system; null means DefaultPrinters().
    explicit ReportHandlerLogic(std::shared_ptr<PrinterSystem> printers = nullptr);
    ~ReportHandlerLogic() override;

    // The deferred step: engine time slice, log notices, report output, engine errors, each
    // guarded so that a failure in one does not stop the next.
    void ReportInterrupt();
    // Starts the engine and queues a first deferred step; false (everything released) when the
    // engine cannot be started.
    bool Initialize(std::shared_ptr<HostContext> context, std::shared_ptr<ReportPageStore> store);
    // Prints the whole report from its first item; failures become error events.
    void PrintAll();
    // Prints what the report view shows; failures become error events.
    void PrintScreen();
    // Ends the engine and releases everything; failures ignored.
    void Terminate();
    // Queues one deferred ReportInterrupt; without a queue nothing happens.
    virtual void PostInterrupt() { }
    void ProcessAgentEvent(const Variant &data) override;
    void ProcessReportEvent(const Variant &data) override;
    void ProcessTempCompEvent(const Variant &data) override;

    bool ContinuousPrinting() const { return m_continuousPrinting; }
    // Where the handler tells the operator what it did (the window's status line).
    void SetStatusLine(std::function<void(const std::string &)> statusLine)
    {
        m_statusLine = std::move(statusLine);
    }
    // The folder a report is printed to as PDF when no printer is installed: the report file's
    // folder of the last start, else the program's folder ("" when neither is known).
    const std::string &PdfFallbackFolder() const { return m_pdfFolder; }
    // The program information file named by the last start event ("" before the first).
    const std::string &ProgramInformationFile() const { return m_infoFile; }
    // The report graphics flag of the last start.
    bool ReportGraphics() const { return m_reportGraphics; }
    const std::string &UserName() const { return m_userName; }

protected:
    // The printers used when none were given; null when there are none.
    virtual std::shared_ptr<PrinterSystem> DefaultPrinters() { return nullptr; }
    // Drops the queue of deferred steps (at Terminate and when the engine cannot start).
    virtual void ReleaseInterrupt() { }
    // Shows that a print is under way (true) and that it ended (false).
    virtual void ShowBusy(bool busy) { (void)busy; }
    // A printer that writes PDF files into the folder, used when no printer is installed; null
    // when there is none. Each finished file is told with TellPrintedTo.
    virtual std::shared_ptr<PrinterObject> PdfPrinter(const std::string &folder)
    {
        (void)folder;
        return nullptr;
    }
    // Tells the operator in the status line that the report went to the PDF file.
    void TellPrintedTo(const std::string &pdfFile);

private:
    // ShowBusy for as long as the scope lives.
    class BusyScope
    {
    public:
        explicit BusyScope(ReportHandlerLogic &handler)
            : m_handler(handler)
        {
            m_handler.ShowBusy(true);
        }
        ~BusyScope() { m_handler.ShowBusy(false); }
        BusyScope(const BusyScope &) = delete;
        BusyScope &operator=(const BusyScope &) = delete;

    private:
        ReportHandlerLogic &m_handler;
    };

    // The printers in use; NumberedError when there are none.
    PrinterSystem &Printers();
    void SelectReportPrinter();
    void PostReportHeader(const std::string &programName, const std::string &infoFile);
    void PostDatabaseLines();
    void DrainLogEvents();
    void DrainReportMessages();
    void DrainErrorMessages();
    void DispatchReportLine(const std::string &line, std::shared_ptr<PrinterObject> &printer);
    void PostErrorEvent(int32_t number, const std::string &source, const std::string &description);
    // Posts one input line to the engine, ignoring failure.
    void Post(const std::string &line);
    std::shared_ptr<PrinterObject> Printer();
    // True when no printer is installed and a PDF printer stands in for one.
    bool PrintsToPdf();
    void ReleaseAll();

    std::shared_ptr<PrinterSystem> m_printers;
    std::shared_ptr<HostContext> m_context;
    std::shared_ptr<ReportPageStore> m_store;
    std::shared_ptr<ReportEngine> m_engine;
    std::string m_contextName;
    std::string m_userName;
    std::string m_infoFile;
    bool m_reportGraphics = false;
    bool m_continuousPrinting = false;
    std::string m_pdfFolder;
    std::function<void(const std::string &)> m_statusLine;
    // Every line the engine gets also goes to the results database of runs.
    results::ReportResults m_results;
};

// The error number at the start of an engine error message (its first seven characters).
int32_t EngineErrorNumber(const std::string &message);

} // namespace korvel
