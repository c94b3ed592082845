#pragma once

#include "monitors/ReportHandlerLogic.h"

#include <QAbstractButton>
#include <QPointer>

#include <memory>

namespace korvel {

class QtPrinterObject;

// The report handler of the teach window: ReportHandlerLogic with its deferred step queued as a
// click of the main window's hidden "Report Interrupt" button (whose click handler calls
// ReportInterrupt), printing on the system's printers (QtPrinterSystem) unless others are given,
// and the wait cursor while it prints.
class ReportHandler : public ReportHandlerLogic
{
public:
    explicit ReportHandler(std::shared_ptr<PrinterSystem> printers = nullptr);

    // Keeps the button, then as ReportHandlerLogic::Initialize. The interrupt button must stay
    // enabled (it may be hidden): a disabled button drops its queued clicks.
    bool Initialize(std::shared_ptr<HostContext> context, std::shared_ptr<ReportPageStore> store,
                    QAbstractButton *interruptButton);
    // Queues one deferred ReportInterrupt (a click of the interrupt button).
    void PostInterrupt() override;

protected:
    std::shared_ptr<PrinterSystem> DefaultPrinters() override;
    void ReleaseInterrupt() override;
    void ShowBusy(bool busy) override;
    // A PDF printer into the folder; each finished file is told in the status line.
    std::shared_ptr<PrinterObject> PdfPrinter(const std::string &folder) override;

private:
    std::shared_ptr<QtPrinterObject> m_pdfPrinter;
    QPointer<QAbstractButton> m_interruptButton;
    bool m_busyCursor = false;
};

} // namespace korvel
