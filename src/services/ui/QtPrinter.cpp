/*
 * Prints on top of QPrinter and QPainter, measuring in twips, with a PDF-folder mode read from the
 * environment. QtPrinterSystem lists printers, keeps the chosen name and caches one
 * QtPrinterObject. It rebuilds that object when the printer or the PDF folder changes. The printer
 * object keeps a font, a colour and a current position, and Document opens its painter lazily on
 * the first PrintLine, PaintPicture or NewPage. EndDoc closes the painter, records any PDF file
 * and calls the document-written callback.
 */
#include "services/ui/QtPrinter.h"

#include "automation/NumberedError.h"
#include "services/Contain.h"
#include "services/StringRes.h"

#include <QColor>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImageReader>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace korvel {

namespace {

constexpr double kTwipsPerInch = 1440.0;

QColor ColorOf(int32_t rgb)
{
    // Red sits in the low byte: 0x0000FF gives pure red, 0xFF0000 pure blue.
    return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

} // namespace

QtPrinterObject::QtPrinterObject(const std::string &printerName, const std::string &pdfFolder)
    : m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
    , m_pdfFolder(pdfFolder)
{
    // A PDF folder wins over a printer name; an empty name leaves QPrinter on its default printer.
    if (!m_pdfFolder.empty()) {
        m_printer->setOutputFormat(QPrinter::PdfFormat);
    } else if (!printerName.empty()) {
        m_printer->setPrinterName(QString::fromStdString(printerName));
    }
    m_font.setFamily(QStringLiteral("Courier New"));
    m_font.setPointSizeF(12);
}

QtPrinterObject::~QtPrinterObject()
{
    // An open document is sent rather than lost.
    Contained("QtPrinterObject.~QtPrinterObject", [&] { EndDoc(); });
}

double QtPrinterObject::DeviceUnitsPerTwip() const
{
    // At 600 dpi this is 600 / 1440 ≈ 0.4167; twip positions are multiplied by it, and measured
    // lengths are divided by it.
    return m_printer->resolution() / kTwipsPerInch;
}

void QtPrinterObject::SetFontName(const std::string &name)
{
    m_font.setFamily(QString::fromStdString(name));
    // With no document open the font is only stored; Document applies it when the painter starts.
    if (m_painter)
        m_painter->setFont(m_font);
}

std::string QtPrinterObject::FontName()
{
    return m_font.family().toStdString();
}

void QtPrinterObject::SetFontSize(double points)
{
    // A size of zero or less is ignored.
    if (points > 0)
        m_font.setPointSizeF(points);
    if (m_painter)
        m_painter->setFont(m_font);
}

double QtPrinterObject::FontSize()
{
    return m_font.pointSizeF();
}

double QtPrinterObject::ScaleHeight()
{
    // The printable area in inches times 1440: an 8-inch-high page rectangle gives 11520 twips.
    return m_printer->pageRect(QPrinter::Inch).height() * kTwipsPerInch;
}

double QtPrinterObject::ScaleWidth()
{
    return m_printer->pageRect(QPrinter::Inch).width() * kTwipsPerInch;
}

double QtPrinterObject::TextHeight(const std::string &text)
{
    const QFontMetricsF metrics(m_font, m_printer.get());
    // Lines are counted by newline characters: text without one is a single line, and two newlines
    // make three lines, each the font's full height.
    const int lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
    return lines * metrics.height() / DeviceUnitsPerTwip();
}

double QtPrinterObject::TextWidth(const std::string &text)
{
    const QFontMetricsF metrics(m_font, m_printer.get());
    return metrics.horizontalAdvance(QString::fromStdString(text)) / DeviceUnitsPerTwip();
}

void QtPrinterObject::SetForeColor(int32_t rgb)
{
    m_foreColor = rgb;
    // With no document open, Document sets the pen from m_foreColor later.
    if (m_painter)
        m_painter->setPen(ColorOf(rgb));
}

std::string QtPrinterObject::UniquePdfName() const
{
    const std::string stamp
        = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")).toStdString();
    // Names look like folder/report-yyyyMMdd-HHmmss-pid-0001.pdf; the counter separates documents
    // started in the same second by the same process.
    const std::string base = m_pdfFolder + "/report-" + stamp + "-"
        + std::to_string(QCoreApplication::applicationPid());
    // The counter rises from 1 until no file has that name; a failed existence check counts as no
    // file.
    for (int counter = 1;; ++counter) {
        char number[16];
        std::snprintf(number, sizeof number, "%04d", counter);
        const std::string candidate = base + "-" + number + ".pdf";
        std::error_code error;
        if (!std::filesystem::exists(candidate, error))
            return candidate;
    }
}

QPainter &QtPrinterObject::Document()
{
    if (m_painter)
        return *m_painter;
    // The output file must be named before begin opens the device.
    if (!m_pdfFolder.empty()) {
        m_currentFile = UniquePdfName();
        m_printer->setOutputFileName(QString::fromStdString(m_currentFile));
    }
    auto painter = std::make_unique<QPainter>();
    // The painter is kept only after begin succeeds, so a failed open leaves no document and the
    // next output tries again.
    if (!painter->begin(m_printer.get())) {
        std::string description;
        if (!m_pdfFolder.empty())
            description = GetResStringFormat(44962, m_currentFile);
        else if (DeviceName().empty())
            description = GetResString(44960);
        else
            description = GetResStringFormat(44961, DeviceName());
        m_currentFile.clear();
        throw NumberedError(kGeneralError, "Printer", description);
    }
    m_painter = std::move(painter);
    // A new painter starts with its own default font and pen, so the stored ones are applied here.
    m_painter->setFont(m_font);
    m_painter->setPen(ColorOf(m_foreColor));
    return *m_painter;
}

void QtPrinterObject::PrintLine(const std::string &text)
{
    QPainter &painter = Document();
    const double scale = DeviceUnitsPerTwip();
    const QFontMetricsF metrics(m_font, m_printer.get());
    // drawText takes the baseline, so adding the ascent turns CurrentY, the top of the line, into
    // a baseline.
    painter.drawText(QPointF(m_currentX * scale, m_currentY * scale + metrics.ascent()),
                     QString::fromStdString(text));
    // Like a line feed: the next line starts at the left edge, one text height lower.
    m_currentX = 0;
    m_currentY += TextHeight(text);
}

void QtPrinterObject::PaintPicture(const std::string &pictureFile, double x, double y, double width,
                                   double height)
{
    QImageReader reader(QString::fromStdString(pictureFile));
    const QSize natural = reader.size();
    const double scale = DeviceUnitsPerTwip();
    // Its own size: pixels at 96 per inch.
    if (width <= 0 && natural.isValid())
        width = natural.width() * 15.0;
    if (height <= 0 && natural.isValid())
        height = natural.height() * 15.0;
    // A 200 × 100 pixel picture with no size given becomes 3000 × 1500 twips; at 0.4167 units per
    // twip it is read scaled to 1250 × 625.
    if (width > 0 && height > 0)
        reader.setScaledSize(QSize(std::max(1, static_cast<int>(width * scale)),
                                   std::max(1, static_cast<int>(height * scale))));
    // The picture is read before Document, so an unreadable file raises without opening a
    // document.
    const QImage image = reader.read();
    if (image.isNull())
        throw NumberedError(kGeneralError, "Printer", GetResStringFormat(44963, pictureFile));
    QPainter &painter = Document();
    painter.drawImage(QRectF(x * scale, y * scale, width * scale, height * scale), image);
}

void QtPrinterObject::NewPage()
{
    // Opens the document first, so newPage acts on a started painter.
    if (!m_painter) {
        Document();
    }
    m_printer->newPage();
    m_currentX = 0;
    m_currentY = 0;
}

void QtPrinterObject::EndDoc()
{
    if (!m_painter)
        return;
    // end completes the job: the pages go to the printer, or the PDF file is finished.
    m_painter->end();
    m_painter.reset();
    // Copied because m_currentFile is cleared before the callback runs.
    const std::string written = m_currentFile;
    if (!written.empty())
        m_writtenFiles.push_back(written);
    m_currentFile.clear();
    m_currentX = 0;
    m_currentY = 0;
    // The callback runs last, once the object is ready for a new document, and only for PDF
    // output, the only case with a file name.
    if (!written.empty() && m_documentWritten)
        m_documentWritten(written);
}

std::string QtPrinterObject::DeviceName()
{
    if (!m_pdfFolder.empty())
        return QtPrinterSystem::kPdfPrinterName;
    return m_printer->printerName().toStdString();
}

QtPrinterSystem::QtPrinterSystem()
{
    // Otherwise the system default, which is "" when none is set.
    if (!PdfFolder().empty())
        m_current = kPdfPrinterName;
    else
        m_current = QPrinterInfo::defaultPrinterName().toStdString();
}

std::string QtPrinterSystem::PdfFolder()
{
    // Read on every call, so setting or clearing the variable switches modes without a new printer
    // system.
    const char *folder = std::getenv("KORVEL_PRINT_TO_PDF");
    return folder ? std::string(folder) : std::string();
}

std::vector<std::string> QtPrinterSystem::InstalledPrinters()
{
    if (!PdfFolder().empty())
        return {kPdfPrinterName};
    std::vector<std::string> names;
    for (const QString &name : QPrinterInfo::availablePrinterNames())
        names.push_back(name.toStdString());
    return names;
}

std::string QtPrinterSystem::CurrentPrinter()
{
    if (!PdfFolder().empty())
        return kPdfPrinterName;
    return m_current;
}

bool QtPrinterSystem::SetCurrentPrinter(const std::string &deviceName)
{
    const auto installed = InstalledPrinters();
    // Only a listed name is accepted; in PDF mode that is kPdfPrinterName alone.
    if (std::find(installed.begin(), installed.end(), deviceName) == installed.end())
        return false;
    // A new name drops the cached object so the next Printer() builds one for that device; the
    // same name keeps it, along with any open document.
    if (deviceName != m_current) {
        m_current = deviceName;
        m_printer.reset();
    }
    return true;
}

std::shared_ptr<PrinterObject> QtPrinterSystem::Printer()
{
    const std::string folder = PdfFolder();
    // The printer object follows the environment: a test may point it at another folder.
    if (m_printer && m_printer->PdfOutputFolder() != folder)
        m_printer.reset();
    // A real printer gets the chosen name, while PDF mode passes "". A caller still holding the
    // old object keeps it alive.
    if (!m_printer)
        m_printer = std::make_shared<QtPrinterObject>(folder.empty() ? m_current : "", folder);
    return m_printer;
}

} // namespace korvel
