/*
 * Report items know their screen and paper sizes and draw themselves on a QPainter view or a
 * PrinterObject. Initialize sets the fields. CalculateHeight and CalculatePrinterHeight fill
 * nHeight and nPHeight, and for bitmaps also nWidth and nPWidth. Draw and DrawPrinter then place
 * the item in twips, the latter against the store's margins. Every picture path goes through
 * LoadCachedPicture, which reads a file into the ReportWriter's cache slot for lID only once.
 * Terminate deletes flagged picture files, but only after IsFileInsideFolder confirms that a plain
 * file lies in the temporary folder.
 */
#include "monitors/ui/DrawObject.h"

#include "automation/Printer.h"
#include "monitors/ui/ReportWriter.h"

#include <QColor>
#include <QFontMetricsF>
#include <QImageReader>
#include <QPainter>

#include <cmath>
#include <filesystem>
#include <system_error>

namespace korvel {

namespace {

constexpr int32_t kRed = 0x0000FF; // RGB value as the printer takes it
// Metafiles reserve this many text lines for their height, whatever their picture's size.
constexpr int kMetafileLines = 10;
constexpr double kDefaultLineHeight = 240; // 12 points, when there is no view to measure with

double ViewTextHeight(ReportWriter &store, const std::string &text)
{
    // Without a view, every text line counts as kDefaultLineHeight.
    if (ReportSurface *view = store.View())
        return view->TextHeight(text);
    return kDefaultLineHeight;
}

int32_t Rounded(double value)
{
    // lround rounds halves away from zero: 2.5 becomes 3.
    return static_cast<int32_t>(std::lround(value));
}

// Draws one line of text with its top at (x, y) twips.
void DrawTextLine(QPainter &painter, double twipsPerPixel, double x, double y,
                  const std::string &text, bool red)
{
    const QPen previous = painter.pen();
    if (red)
        painter.setPen(QColor(Qt::red));
    const QFontMetricsF metrics(painter.font());
    // Twips are divided into pixels, and the ascent makes y the top: y = 1500 at 15 twips per
    // pixel puts the top at 100 px.
    painter.drawText(QPointF(x / twipsPerPixel, y / twipsPerPixel + metrics.ascent()),
                     QString::fromStdString(text));
    if (red)
        painter.setPen(previous);
}

// Prints one red line at the text position (x, y).
void PrintRedLine(PrinterObject &printer, double x, double y, const std::string &text)
{
    // The previous fore colour is restored so later prints keep their colour.
    const int32_t previous = printer.ForeColor();
    printer.SetCurrentX(x);
    printer.SetCurrentY(y);
    printer.SetForeColor(kRed);
    printer.PrintLine(text);
    printer.SetForeColor(previous);
}

std::string PictureError(int16_t type, bool onPaper, const std::string &path)
{
    if (type == DrawObject::kBitmap)
        return "Invalid bitmap file specified - " + path;
    // Only the metafile message differs between screen and paper.
    return std::string(onPaper ? "Invalid metafile file specified" : "Invalid metafile specified")
        + " - " + path;
}

// The size fitting (width, height) into (boxWidth, boxHeight), keeping its proportions; a box
// length of 0 or less does not limit.
QSizeF FitInto(QSizeF size, double boxWidth, double boxHeight)
{
    // Height limits first, then the scaled width is checked: 400 × 300 into 200 × 150 scales by
    // 0.5 to 200 × 150; into 100 × 0 the height is unlimited and the width scales by 0.25 to 100 ×
    // 75.
    double scale = 1.0;
    if (boxHeight > 0 && size.height() > boxHeight)
        scale = boxHeight / size.height();
    if (boxWidth > 0 && size.width() * scale > boxWidth)
        scale = boxWidth / size.width();
    return size * scale;
}

} // namespace

void DrawObject::Initialize(int16_t type, int32_t height, int32_t width, const std::string &text,
                            int32_t id)
{
    nType = type;
    nHeight = height;
    nWidth = width;
    sText = text;
    lID = id;
    nPHeight = 0;
    nPWidth = 0;
    bDelete = false;
    bDisplayOnly = false;
    nRtCntrLft = kLeft;
    bHighlight = false;
    if (type == kText) {
        // compare on a shorter text compares only what exists, so "/" alone is no match; the exact
        // text "/H" is highlighted and kept as "/H".
        if (sText.compare(0, 2, "/H") == 0) {
            bHighlight = true;
            if (sText.size() > 2)
                sText.erase(0, 2);
        }
    } else if (type == kBitmap) {
        // For bitmaps, the height argument is the alignment: kRight -1, kCentred 0, kLeft 1.
        nRtCntrLft = static_cast<int16_t>(height);
        nHeight = 0;
    }
}

void DrawObject::Terminate(const std::string &temporaryFolder)
{
    if (!bDelete || (nType != kBitmap && nType != kMetafile))
        return;
    // The error_code overload of remove does not throw; a failed deletion is ignored.
    if (!IsFileInsideFolder(sText, temporaryFolder))
        return;
    std::error_code error;
    std::filesystem::remove(sText, error);
}

PictureCache *DrawObject::LoadCachedPicture(ReportWriter &store)
{
    PictureCache *slot = store.SearchCache(lID);
    // The file is read only when no slot existed yet; an existing slot whose picture failed to
    // load is not read again and still yields nullptr.
    if (!slot) {
        slot = store.GetCache(lID);
        if (!slot)
            return nullptr;
        const QString file = QString::fromStdString(sText);
        QImageReader reader(file);
        if (nType == kMetafile) {
            // A metafile is drawn at the size it was added with; without one it is fitted into
            // its lines of the view.
            const double twipsPerPixel = store.TwipsPerPixel();
            const QSize natural = reader.size();
            QSizeF size;
            // Explicit twip sizes convert directly: 1500 × 750 at 15 twips per pixel reads at 100
            // × 50 px. Otherwise the natural size is fitted into the view width and nHeight, where
            // 0 sets no limit.
            if (nWidth > 0 && nHeight > 0) {
                size = QSizeF(nWidth / twipsPerPixel, nHeight / twipsPerPixel);
            } else if (natural.isValid()) {
                const int viewWidth = store.View() ? store.View()->Width() : 0;
                size = FitInto(QSizeF(natural), viewWidth / twipsPerPixel, nHeight / twipsPerPixel);
            }
            // Below 1 × 1 no scaled size is set, and the picture is read at its natural size.
            if (size.width() >= 1 && size.height() >= 1)
                reader.setScaledSize(size.toSize());
        }
        slot->pic = reader.read();
    }
    if (slot->Loaded())
        return slot;
    return nullptr;
}

void DrawObject::CalculateHeight(ReportWriter &store)
{
    double height = 0;
    switch (nType) {
    case kText:
        height = ViewTextHeight(store, sText);
        break;
    case kBitmap:
        if (PictureCache *slot = LoadCachedPicture(store)) {
            const double twipsPerPixel = store.TwipsPerPixel();
            // Pixels times twips per pixel: 200 × 100 px at 15 gives 3000 × 1500 twips. A picture
            // that won't load takes one text line of its path.
            nWidth = Rounded(slot->pic.width() * twipsPerPixel);
            height = slot->pic.height() * twipsPerPixel;
        } else {
            height = ViewTextHeight(store, sText);
        }
        break;
    default:
        height = kMetafileLines * ViewTextHeight(store, sText);
        break;
    }
    nHeight = Rounded(height);
}

void DrawObject::CalculatePrinterHeight(PrinterObject &printer, ReportWriter &store)
{
    double height = 0;
    switch (nType) {
    case kText:
        height = printer.TextHeight(sText);
        break;
    case kBitmap:
        if (PictureCache *slot = LoadCachedPicture(store)) {
            const double twipsPerPixel = store.TwipsPerPixel();
            nPWidth = Rounded(slot->pic.width() * twipsPerPixel);
            height = slot->pic.height() * twipsPerPixel;
        } else {
            height = printer.TextHeight(sText);
        }
        break;
    default:
        height = kMetafileLines * printer.TextHeight(sText);
        break;
    }
    nPHeight = Rounded(height);
}

void DrawObject::Draw(ReportWriter &store, QPainter &painter, int y)
{
    const double twipsPerPixel = store.TwipsPerPixel();
    if (nType == kText) {
        DrawTextLine(painter, twipsPerPixel, 0, y, sText, bHighlight);
        return;
    }
    PictureCache *slot = LoadCachedPicture(store);
    // An unloadable picture is shown as a red error line instead.
    if (!slot) {
        DrawTextLine(painter, twipsPerPixel, 0, y, PictureError(nType, false, sText), true);
        return;
    }
    double x = 0;
    if (nType == kBitmap) {
        const double width = slot->pic.width() * twipsPerPixel;
        // Right alignment ends the picture at 7900 twips, and centred splits the leftover: a width
        // of 3000 gives x 4900 or 2450.
        if (nRtCntrLft == kRight)
            x = 7900 - width;
        else if (nRtCntrLft == kCentred)
            x = (7900 - width) / 2;
    }
    painter.drawImage(QPointF(x / twipsPerPixel, y / twipsPerPixel), slot->pic);
}

void DrawObject::PaperPictureSize(ReportWriter &store, double &width, double &height)
{
    if (nType == kBitmap) {
        // Bitmaps reuse the sizes CalculatePrinterHeight stored; if it never ran they are 0, and
        // DrawPrinter prints the error line.
        width = nPWidth;
        height = nPHeight;
        return;
    }
    width = height = 0;
    // The metafile's natural size is read from the file on each call and fitted into the margin
    // width and nPHeight.
    const QSize natural = QImageReader(QString::fromStdString(sText)).size();
    if (!natural.isValid())
        return;
    const double twipsPerPixel = store.TwipsPerPixel();
    const QSizeF size = FitInto(QSizeF(natural) * twipsPerPixel,
                                store.nRightMargin - store.nLeftMargin, nPHeight);
    width = size.width();
    height = size.height();
}

void DrawObject::DrawPrinter(ReportWriter &store, PrinterObject &printer, int y)
{
    // y counts from the top margin.
    const double top = y + store.nTopMargin;
    if (nType == kText) {
        printer.SetCurrentX(store.nLeftMargin);
        printer.SetCurrentY(top);
        if (bHighlight) {
            const int32_t previous = printer.ForeColor();
            printer.SetForeColor(kRed);
            printer.PrintLine(sText);
            printer.SetForeColor(previous);
        } else {
            printer.PrintLine(sText);
        }
        return;
    }
    double width = 0;
    double height = 0;
    if (LoadCachedPicture(store))
        PaperPictureSize(store, width, height);
    // A failed load leaves the size at 0, so it is printed as an error line.
    if (width <= 0 || height <= 0) {
        PrintRedLine(printer, store.nLeftMargin, top, PictureError(nType, true, sText));
        return;
    }
    double x = store.nLeftMargin;
    if (nType == kBitmap) {
        // With margins 1440 and 10800 and width 3000, right alignment gives x 7800 and centred
        // gives x 4620.
        if (nRtCntrLft == kRight)
            x = store.nRightMargin - width;
        else if (nRtCntrLft == kCentred)
            x = (store.nLeftMargin + store.nRightMargin - width) / 2;
    }
    printer.PaintPicture(sText, x, top, width, height);
}

bool IsFileInsideFolder(const std::string &path, const std::string &folder)
{
    namespace fs = std::filesystem;
    if (path.empty() || folder.empty())
        return false;
    std::error_code error;
    const fs::path file(path);
    // symlink_status does not follow links, so links, missing paths and non-regular files all
    // return false.
    if (fs::symlink_status(file, error).type() != fs::file_type::regular || error)
        return false;
    // canonical resolves links and ".." in both folders, so the component comparison below sees
    // real paths.
    const fs::path parent = fs::canonical(fs::absolute(file, error).parent_path(), error);
    if (error)
        return false;
    const fs::path root = fs::canonical(folder, error);
    if (error)
        return false;
    // Every component of the root must start the file's folder.
    auto p = parent.begin();
    // Whole components are compared, so a file in "/tmp/report" is not inside "/tmp/rep"; the
    // file's own folder equal to the root counts as inside.
    for (auto r = root.begin(); r != root.end(); ++r, ++p) {
        if (p == parent.end() || *p != *r)
            return false;
    }
    return true;
}

} // namespace korvel
