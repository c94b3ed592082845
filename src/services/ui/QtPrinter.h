#pragma once

#include "automation/Printer.h"

#include <QFont>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QPainter;
class QPrinter;

namespace korvel {

// The printer object on a QPrinter. Lengths are twips; colours RGB values with red in the low
// byte. The first output opens a document, EndDoc sends it (or, when printing to PDF, closes
// its file). When the environment variable KORVEL_PRINT_TO_PDF names a folder, every document
// becomes one PDF file there with a name no other document has.
class QtPrinterObject : public PrinterObject
{
public:
    // printerName "" = the system's default printer; pdfFolder "" = a real printer.
    QtPrinterObject(const std::string &printerName, const std::string &pdfFolder);
    ~QtPrinterObject() override;

    void SetFontName(const std::string &name) override;
    std::string FontName() override;
    void SetFontSize(double points) override;
    double FontSize() override;
    double ScaleHeight() override;
    double ScaleWidth() override;
    double TextHeight(const std::string &text) override;
    double TextWidth(const std::string &text) override;
    void SetCurrentX(double x) override { m_currentX = x; }
    void SetCurrentY(double y) override { m_currentY = y; }
    double CurrentX() override { return m_currentX; }
    double CurrentY() override { return m_currentY; }
    void SetForeColor(int32_t rgb) override;
    int32_t ForeColor() override { return m_foreColor; }
    // Raises 5000 when the document cannot be opened (no printer, PDF folder not writable).
    void PrintLine(const std::string &text) override;
    // Raises 5000 when the picture cannot be read.
    void PaintPicture(const std::string &pictureFile, double x, double y, double width = 0,
                      double height = 0) override;
    void NewPage() override;
    void EndDoc() override;
    std::string DeviceName() override;

    // The folder PDF files go to ("" for a real printer).
    const std::string &PdfOutputFolder() const { return m_pdfFolder; }
    // The PDF files written so far, in order.
    const std::vector<std::string> &WrittenFiles() const { return m_writtenFiles; }
    // Called with the file's path each time a PDF document is finished.
    void SetDocumentWritten(std::function<void(const std::string &)> written)
    {
        m_documentWritten = std::move(written);
    }

private:
    QPainter &Document();
    double DeviceUnitsPerTwip() const;
    std::string UniquePdfName() const;

    std::unique_ptr<QPrinter> m_printer;
    std::unique_ptr<QPainter> m_painter;
    std::string m_pdfFolder;
    QFont m_font;
    double m_currentX = 0;
    double m_currentY = 0;
    int32_t m_foreColor = 0;
    std::string m_currentFile;
    std::vector<std::string> m_writtenFiles;
    std::function<void(const std::string &)> m_documentWritten;
};

// The system's printers through Qt; with KORVEL_PRINT_TO_PDF set, one printer that writes PDF
// files into that folder.
class QtPrinterSystem : public PrinterSystem
{
public:
    static constexpr const char *kPdfPrinterName = "Korvel PDF";

    QtPrinterSystem();

    std::vector<std::string> InstalledPrinters() override;
    std::string CurrentPrinter() override;
    bool SetCurrentPrinter(const std::string &deviceName) override;
    std::shared_ptr<PrinterObject> Printer() override;

    // The folder named by KORVEL_PRINT_TO_PDF, "" when not set.
    static std::string PdfFolder();

private:
    std::string m_current;
    std::shared_ptr<QtPrinterObject> m_printer;
};

} // namespace korvel
