/*
 * Supplies the Qt side of ReportHandlerLogic. The deferred step is posted as a click on a button
 * held through a QPointer, and printing defaults to QtPrinterSystem. A PDF printer is kept per
 * output folder, and a wait cursor marks the busy periods.
 */
#include "monitors/ui/ReportHandler.h"

#include "services/ui/FormHelpers.h"
#include "services/ui/QtPrinter.h"

#include <QGuiApplication>

namespace korvel {

ReportHandler::ReportHandler(std::shared_ptr<PrinterSystem> printers)
    : ReportHandlerLogic(std::move(printers))
{
}

bool ReportHandler::Initialize(std::shared_ptr<HostContext> context,
                               std::shared_ptr<ReportPageStore> store,
                               QAbstractButton *interruptButton)
{
    m_interruptButton = interruptButton;
    return ReportHandlerLogic::Initialize(std::move(context), std::move(store));
}

void ReportHandler::PostInterrupt()
{
    if (m_interruptButton)
        PostClick(m_interruptButton);
}

std::shared_ptr<PrinterSystem> ReportHandler::DefaultPrinters()
{
    return std::make_shared<QtPrinterSystem>();
}

std::shared_ptr<PrinterObject> ReportHandler::PdfPrinter(const std::string &folder)
{
    // A new PDF printer is made only when the folder changes, so consecutive prints into one
    // folder reuse it. Written files are passed to TellPrintedTo.
    if (!m_pdfPrinter || m_pdfPrinter->PdfOutputFolder() != folder) {
        m_pdfPrinter = std::make_shared<QtPrinterObject>("", folder);
        m_pdfPrinter->SetDocumentWritten([this](const std::string &file) { TellPrintedTo(file); });
    }
    return m_pdfPrinter;
}

void ReportHandler::ReleaseInterrupt()
{
    m_interruptButton = nullptr;
}

// m_busyCursor keeps set and restore paired. Override cursors stack, so repeated busy calls would
// otherwise need as many restores.
void ReportHandler::ShowBusy(bool busy)
{
    // The wait cursor while a print runs.
    if (busy && qGuiApp && !m_busyCursor) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        m_busyCursor = true;
    } else if (!busy && m_busyCursor) {
        QGuiApplication::restoreOverrideCursor();
        m_busyCursor = false;
    }
}

} // namespace korvel
