/*
 * Holds the report as items indexed from 1. It paints the part that fits the view from m_top
 * onwards and prints items all at once, a page at a time from m_printed, or as shown on screen.
 * New items push out the oldest once kMaxItems is reached. Trimming frees their cache slots and
 * temporary files, and shifts m_printed and m_top so they keep pointing at the same items.
 * Pictures are kept in PictureCache slots that are reused by use stamp. Initialize attaches the
 * view and scroll bar and resets margins, font and counters; Terminate detaches them.
 */
#include "monitors/ui/ReportWriter.h"

#include "automation/Printer.h"
#include "automation/TextUtil.h"
#include "automation/Variant.h"
#include "services/Contain.h"
#include "services/Settings.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace korvel {

namespace {

// Counter limits just below the int32_t maximum, so the increments never overflow.
constexpr int32_t kIdWrap = 0x7FFFFFF0;
constexpr int32_t kStampWrap = 0x7FFFFFF1;
// Twips taken off the parent's width and height when sizing the view.
constexpr int32_t kLayoutBorder = 60;
// The scroll bar's single step, in items, since its values are item indices.
constexpr int32_t kSmallStep = 3;
// Used when no view is attached or the view reports no positive scale.
constexpr int32_t kDefaultTwipsPerPixel = 15;

} // namespace

// Temporary pictures go under the install folder; with no install folder the path stays empty.
ReportWriter::ReportWriter()
{
    const std::string install = InstallDirectory();
    if (!install.empty())
        m_temporaryFolder = install + "/Temp";
}

ReportWriter::~ReportWriter()
{
    // Discarded items still delete their temporary pictures.
    for (DrawObject &item : m_items)
        item.Terminate(m_temporaryFolder);
}

double ReportWriter::TwipsPerPixel() const
{
    if (m_view) {
        const double twipsPerPixel = m_view->TwipsPerPixel();
        if (twipsPerPixel > 0)
            return twipsPerPixel;
    }
    return kDefaultTwipsPerPixel;
}

// After passing kIdWrap the counter restarts at 0, so the next id is 1 again. An id is never 0,
// the value that marks a free cache slot.
int32_t ReportWriter::NextItemId()
{
    if (m_idCounter > kIdWrap)
        m_idCounter = 0;
    return ++m_idCounter;
}

void ReportWriter::Append(DrawObject item)
{
    m_items.push_back(std::move(item));
}

// Needs at least one item. It frees any cache slot holding this item's picture, so a later item
// with the same id cannot pick it up, then lets the item remove its temporary file.
void ReportWriter::DiscardFront()
{
    DrawObject &item = m_items.front();
    for (auto &slot : m_cache) {
        if (slot->lID == item.lID)
            slot->Free();
    }
    item.Terminate(m_temporaryFolder);
    m_items.pop_front();
}

// Frees every cache slot, removes all items with their temporary pictures, and resets the printed
// position and the top to 0.
void ReportWriter::ClearDraw()
{
    for (auto &slot : m_cache)
        slot->Free();
    for (DrawObject &item : m_items)
        item.Terminate(m_temporaryFolder);
    m_items.clear();
    m_printed = 0;
    m_top = 0;
}

// Example: with 10 items, m_printed 4 and m_top 6, ClearDraw(7) discards 3, so m_printed becomes 1
// and m_top 3. If the top item itself was discarded, m_top clamps to 1.
void ReportWriter::ClearDraw(int32_t maxCount)
{
    const int32_t before = Count();
    while (Count() > std::max(maxCount, 0))
        DiscardFront();
    const int32_t discarded = before - Count();
    // The printed position and the view keep pointing at the same items.
    m_printed = std::max(m_printed - discarded, 0);
    if (m_top > 0)
        m_top = std::max(m_top - discarded, Count() > 0 ? 1 : 0);
}

void ReportWriter::AddText(const std::string &text)
{
    // Keeps at most kMaxItems: the oldest are dropped down to kMaxItems - 1 before the new item is
    // added.
    if (Count() > kMaxItems - 1)
        ClearDraw(kMaxItems - 1);
    DrawObject item;
    item.Initialize(DrawObject::kText, 0, 0, text, NextItemId());
    Append(std::move(item));
}

void ReportWriter::AddDisplayOnlyText(const std::string &text)
{
    if (Count() > kMaxItems - 1)
        ClearDraw(kMaxItems - 1);
    DrawObject item;
    item.Initialize(DrawObject::kText, 0, 0, text, NextItemId());
    item.bDisplayOnly = true;
    Append(std::move(item));
}

void ReportWriter::AddBitmap(const std::string &file, bool deleteFile)
{
    if (Count() > kMaxItems - 1)
        ClearDraw(kMaxItems - 1);
    std::string path = file;
    int16_t alignment = DrawObject::kLeft;
    // A trailing ",R", ",C" or ",L" in any case sets the alignment and is removed from the path.
    // For example, "a.bmp,c" opens "a.bmp" centred. Any other ending stays in the name, and the
    // picture aligns left.
    if (path.size() >= 2) {
        const std::string suffix = path.substr(path.size() - 2);
        bool known = true;
        if (EqualsNoCase(suffix, ",R"))
            alignment = DrawObject::kRight;
        else if (EqualsNoCase(suffix, ",C"))
            alignment = DrawObject::kCentred;
        else if (EqualsNoCase(suffix, ",L"))
            alignment = DrawObject::kLeft;
        else
            known = false;
        if (known)
            path.erase(path.size() - 2);
    }
    DrawObject item;
    item.Initialize(DrawObject::kBitmap, alignment, 0, path, NextItemId());
    item.bDelete = deleteFile;
    Append(std::move(item));
}

void ReportWriter::AddMetafile(const std::string &file, int32_t width, int32_t height,
                               bool deleteFile)
{
    if (Count() > kMaxItems - 1)
        ClearDraw(kMaxItems - 1);
    DrawObject item;
    // Initialize receives the height before the width, the reverse of this method's parameter
    // order.
    item.Initialize(DrawObject::kMetafile, height, width, file, NextItemId());
    item.bDelete = deleteFile;
    Append(std::move(item));
}

void ReportWriter::AddDisplayOnlyMetafile(const std::string &file, int32_t width, int32_t height,
                                          bool deleteFile)
{
    // AddMetafile trims and then appends, so the new item is the last one.
    AddMetafile(file, width, height, deleteFile);
    m_items.back().bDisplayOnly = true;
}

bool ReportWriter::Printable(const DrawObject &item) const
{
    // Display-only items are never printed, and pictures are printed only while m_printGraphics is
    // set.
    return !item.bDisplayOnly && (item.nType == DrawObject::kText || m_printGraphics);
}

// Applies the printer font when one is named, and returns the usable height: the printer's scale
// height less the top margin taken twice. For example, 15000 with a margin of 500 gives 14000.
int32_t ReportWriter::PreparePrinter(PrinterObject &printer)
{
    if (!sPrinterFontName.empty()) {
        printer.SetFontName(sPrinterFontName);
        printer.SetFontSize(nPrinterFontSize);
    }
    return static_cast<int32_t>(std::lround(printer.ScaleHeight() - 2.0 * nTopMargin));
}

// A top of 0 is taken as the first item. The loop stops once y passes the view height, so only
// visible items get their height measured. Items whose height is still zero or less after
// measuring are skipped.
void ReportWriter::Paint(QPainter &painter)
{
    if (m_top == 0) {
        if (m_items.empty())
            return;
        m_top = 1;
    }
    const int32_t viewHeight = m_view ? m_view->Height() : 0;
    int32_t y = 0;
    for (int32_t index = m_top; index <= Count() && y <= viewHeight; ++index) {
        DrawObject &item = m_items[static_cast<size_t>(index - 1)];
        if (item.nHeight == 0)
            item.CalculateHeight(*this);
        if (item.nHeight > 0) {
            item.Draw(*this, painter, y);
            y += item.nHeight;
        }
    }
}

// Starts a new page before an item that would reach the page end, unless it is first on the page,
// so an oversized item still prints instead of producing empty pages. Items with no printer height
// take no space.
int32_t ReportWriter::PrintItem(DrawObject &item, PrinterObject &printer, int32_t y,
                                int32_t pageHeight, bool pageBreaks)
{
    if (item.nPHeight == 0)
        item.CalculatePrinterHeight(printer, *this);
    if (pageBreaks && y > 0 && y + item.nPHeight >= pageHeight) {
        printer.NewPage();
        y = 0;
    }
    if (item.nPHeight <= 0)
        return y;
    item.DrawPrinter(*this, printer, y);
    return y + item.nPHeight;
}

// Prints every printable item after m_printed as one document with page breaks, then marks all
// items as printed.
void ReportWriter::DrawPrinterAll(PrinterObject &printer)
{
    const int32_t pageHeight = PreparePrinter(printer);
    if (m_items.empty())
        return;
    int32_t y = 0;
    for (int32_t index = m_printed + 1; index <= Count(); ++index) {
        DrawObject &item = m_items[static_cast<size_t>(index - 1)];
        if (Printable(item))
            y = PrintItem(item, printer, y, pageHeight, true);
    }
    printer.EndDoc();
    m_printed = Count();
}

// Prints one page of unprinted items. Without bReportEnd, it adds printer heights until the page
// is exactly full or overflows. If the items so far do not fill a page, nothing is printed and
// false is returned, leaving them for a later call. With bReportEnd, all remaining items print
// with page breaks.
bool ReportWriter::DrawPrinterPage(PrinterObject &printer, bool bReportEnd)
{
    if (m_printed >= Count()) {
        if (bReportEnd)
            printer.EndDoc();
        return false;
    }
    const int32_t pageHeight = PreparePrinter(printer);
    int32_t last = 0;
    if (bReportEnd) {
        last = Count();
    } else {
        int64_t sum = 0;
        int32_t previous = 0; // last printable item taken so far
        for (int32_t index = m_printed + 1; index <= Count(); ++index) {
            DrawObject &item = m_items[static_cast<size_t>(index - 1)];
            if (!Printable(item))
                continue;
            if (item.nPHeight == 0)
                item.CalculatePrinterHeight(printer, *this);
            sum += item.nPHeight;
            if (sum == pageHeight) {
                last = index;
                break;
            }
            if (sum > pageHeight) {
                // Example: page 1000 with heights 400, 400 and 300 reaches 1100 at the third item,
                // so the page ends at the second. A single item taller than the page is printed
                // alone.
                last = previous > 0 ? previous : index;
                break;
            }
            previous = index;
        }
        if (last == 0)
            return false;
    }
    int32_t y = 0;
    for (int32_t index = m_printed + 1; index <= last; ++index) {
        DrawObject &item = m_items[static_cast<size_t>(index - 1)];
        if (Printable(item))
            y = PrintItem(item, printer, y, pageHeight, bReportEnd);
    }
    printer.EndDoc();
    m_printed = last;
    return true;
}

// Prints what the view shows from m_top: screen heights are counted against the view height, and
// printer heights place items on the page. Display-only items are included, pictures only while
// m_printGraphics is set, and m_printed is left unchanged.
void ReportWriter::DrawPrinterScreen(PrinterObject &printer)
{
    if (m_top == 0) {
        if (m_items.empty())
            return;
        m_top = 1;
    }
    const int32_t pageHeight = PreparePrinter(printer);
    const int32_t viewHeight = m_view ? m_view->Height() : 0;
    int32_t y = 0;
    int32_t shown = 0;
    for (int32_t index = m_top; index <= Count() && shown <= viewHeight; ++index) {
        DrawObject &item = m_items[static_cast<size_t>(index - 1)];
        if (item.nType != DrawObject::kText && !m_printGraphics)
            continue;
        if (item.nHeight == 0)
            item.CalculateHeight(*this);
        y = PrintItem(item, printer, y, pageHeight, true);
        if (item.nPHeight > 0)
            shown += item.nHeight;
    }
    printer.EndDoc();
}

// Creates the first slot on demand, then takes the slot with the smallest stamp: a free one (stamp
// 0) or the least recently used. Its picture is cleared for the caller to load. At kStampWrap all
// stamps reset and the first slot is reused, so stamp order stays meaningful.
PictureCache *ReportWriter::GetCache(int32_t id)
{
    if (m_cache.empty())
        AddCachePicture();
    PictureCache *chosen = nullptr;
    if (m_stampCounter < kStampWrap) {
        for (auto &slot : m_cache) {
            if (!chosen || slot->lTouch < chosen->lTouch)
                chosen = slot.get();
        }
        ++m_stampCounter;
    } else {
        for (auto &slot : m_cache)
            slot->lTouch = 0;
        m_stampCounter = 1;
        chosen = m_cache.front().get();
    }
    chosen->lTouch = m_stampCounter;
    chosen->lID = id;
    chosen->pic = QImage();
    return chosen;
}

// Returns the slot holding the id's loaded picture and refreshes its stamp. A slot claimed for the
// id but never loaded is freed on the way, so the caller loads the picture again.
PictureCache *ReportWriter::SearchCache(int32_t id)
{
    for (auto &slot : m_cache) {
        if (slot->lID != id)
            continue;
        if (slot->Loaded()) {
            if (m_stampCounter < kStampWrap)
                ++m_stampCounter;
            slot->lTouch = m_stampCounter;
            return slot.get();
        }
        slot->Free();
    }
    return nullptr;
}

// Resets margins in twips, the printer font and all counters, and clears the scroll flag. Items
// and cache slots already held are kept.
void ReportWriter::Initialize(ReportSurface *view, ReportScrollBar *scrollBar)
{
    m_view = view;
    m_scrollBar = scrollBar;
    if (m_scrollBar) {
        Contained("ReportWriter.Initialize", [&] { m_scrollBar->SetSmallChange(kSmallStep); });
    }
    m_top = 0;
    nTopMargin = 0;
    nLeftMargin = 480;
    nRightMargin = 11260;
    sPrinterFontName = "Courier New";
    nPrinterFontSize = 12;
    m_printGraphics = true;
    m_printed = 0;
    m_stampCounter = 0;
    m_idCounter = 0;
    m_scrollRequired = false;
}

// The next page print starts from the first item again.
void ReportWriter::ResetPrinterPage()
{
    m_printed = 0;
}

void ReportWriter::AddCachePicture()
{
    m_cache.push_back(std::make_unique<PictureCache>());
}

// Walks back from the last item while the items' total height still fits the view, and returns the
// first index of that run, or 0 when even the last item does not fit. Example: with view 3000 and
// 10 items of heights 800, 1500 and 1200 at the end, the last two fit (2700), so it returns 9.
int32_t ReportWriter::FittingTop()
{
    int64_t remaining = m_view ? m_view->Height() : 0;
    int32_t top = 0;
    for (int32_t index = Count(); index >= 1; --index) {
        DrawObject &item = m_items[static_cast<size_t>(index - 1)];
        if (item.nHeight == 0)
            item.CalculateHeight(*this);
        if (item.nHeight > remaining)
            break;
        remaining -= item.nHeight;
        top = index;
    }
    return top;
}

// The maximum is the top that shows the newest items; if even the last item is taller than the
// view, it is the last item itself.
int32_t ReportWriter::ScrollMax()
{
    if (m_items.empty())
        return 1;
    const int32_t top = FittingTop();
    return top == 0 ? Count() : top;
}

// Scrolls so the newest items fill the view; m_top stays as it is when nothing fits.
void ReportWriter::PositionEnd()
{
    const int32_t top = FittingTop();
    if (top > 0)
        m_top = top;
    if (m_scrollBar) {
        Contained("ReportWriter.PositionEnd", [&] { m_scrollBar->SetValue(m_top); });
    }
}

// Stops measuring once the running height exceeds the view, so a long report is not measured in
// full. Resize reads the stored result.
bool ReportWriter::ScrollBarRequired()
{
    const int64_t viewHeight = m_view ? m_view->Height() : 0;
    int64_t sum = 0;
    m_scrollRequired = false;
    for (DrawObject &item : m_items) {
        if (item.nHeight == 0)
            item.CalculateHeight(*this);
        sum += item.nHeight;
        if (sum > viewHeight) {
            m_scrollRequired = true;
            break;
        }
    }
    return m_scrollRequired;
}

void ReportWriter::Terminate()
{
    ClearDraw();
    m_cache.clear();
    m_view = nullptr;
    m_scrollBar = nullptr;
}

// A top of 0 or less, or past the last item, falls back to the first item.
void ReportWriter::SetTop(int32_t top)
{
    m_top = (top <= 0 || top > Count()) ? 1 : top;
}

void ReportWriter::ResizeParent(int32_t parentWidth, int32_t parentHeight)
{
    m_parentWidth = parentWidth;
    m_parentHeight = parentHeight;
    Resize();
}

// Works in twips. The scroll bar's width is taken from the view only when the last
// ScrollBarRequired call needed the bar. A parent smaller than the border skips the move entirely.
void ReportWriter::Resize()
{
    Contained("ReportWriter.Resize", [&] {
        int32_t width = m_parentWidth - kLayoutBorder;
        const int32_t height = m_parentHeight - kLayoutBorder;
        const int32_t barWidth = m_scrollBar ? m_scrollBar->Width() : 0;
        if (m_scrollRequired)
            width -= barWidth;
        if (width < 0 || height < 0)
            return;
        if (m_view)
            m_view->Move(0, 0, width, height);
        if (m_scrollBar)
            m_scrollBar->Move(width, 0, barWidth, height);
    });
}

// Shows or hides the bar as needed, resizing after a change so the view gives up or takes back its
// width. It then sets the maximum and the page step.
void ReportWriter::SetScroll()
{
    Contained("ReportWriter.SetScroll", [&] {
        if (!m_scrollBar)
            return;
        const bool required = ScrollBarRequired();
        if (required && !m_scrollBar->IsVisible()) {
            m_scrollBar->SetVisible(true);
            Resize();
        } else if (!required && m_scrollBar->IsVisible()) {
            m_scrollBar->SetVisible(false);
            Resize();
        }
        m_scrollBar->SetMaximum(ScrollMax());
        // The page step is half the item count, rounded, and 16 beyond 15 items: 10 items give 5,
        // 20 give 16. A step under 1 leaves the previous page step.
        const int32_t step = Count() > 15 ? 16 : static_cast<int32_t>(RoundHalfEven(Count() / 2.0));
        if (step >= 1)
            m_scrollBar->SetLargeChange(step);
    });
}

void ReportWriter::RefreshReport()
{
    if (m_view)
        m_view->Refresh();
}

// Takes the scroll bar value as the new top item and repaints.
void ReportWriter::ScrollChange()
{
    if (m_scrollBar)
        SetTop(m_scrollBar->Value());
    RefreshReport();
}

// Focus given to the scroll bar is handed on to the view.
void ReportWriter::ScrollGotFocus()
{
    if (m_view)
        m_view->SetFocus();
}

} // namespace korvel
