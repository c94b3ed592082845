#pragma once

#include "monitors/ReportPageStore.h"
#include "monitors/ReportSurface.h"
#include "monitors/ui/DrawObject.h"
#include "monitors/ui/PictureCache.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

class QPainter;

namespace korvel {

class PrinterObject;

// The report page store: the inspection report as an ordered list of items (text lines,
// bitmaps, metafiles), indexed from 1, at most 32000 (the oldest go first). It paints the items
// from Top onto the report view and prints them page by page while the report grows, all at
// once, or as the view shows them. Pictures live in a small least-recently-used cache of slots
// keyed by item id. Lengths are twips.
//
// Invariants: item ids are unique among live items; a slot with a non-zero id and a loaded
// picture holds that item's picture; the printed position never exceeds the item count.
class ReportWriter final : public ReportPageStore
{
public:
    static constexpr int32_t kMaxItems = 32000;

    ReportWriter();
    ~ReportWriter() override;
    ReportWriter(const ReportWriter &) = delete;
    ReportWriter &operator=(const ReportWriter &) = delete;

    // Frees every cache slot and discards every item.
    void ClearDraw() override;
    // Discards items from the front until at most maxCount remain.
    void ClearDraw(int32_t maxCount);
    // Prints the next full page (or, at report end, all the rest) as one document; true when
    // something was printed.
    bool DrawPrinterPage(PrinterObject &printer, bool bReportEnd) override;
    // A bitmap; a trailing ",R", ",C" or ",L" (any case) chooses the alignment (default left).
    void AddBitmap(const std::string &file, bool deleteFile = false) override;
    void AddMetafile(const std::string &file, int32_t width, int32_t height,
                     bool deleteFile = false) override;
    void AddDisplayOnlyMetafile(const std::string &file, int32_t width, int32_t height,
                                bool deleteFile = false) override;
    void AddText(const std::string &text) override;
    void AddDisplayOnlyText(const std::string &text) override;
    int32_t Count() const { return static_cast<int32_t>(m_items.size()); }
    // Draws the items from Top onto the painter, stopping below the view.
    void Paint(QPainter &painter);
    // Prints every printable item not yet printed, breaking pages as needed.
    void DrawPrinterAll(PrinterObject &printer) override;
    // Prints what the view shows (display-only items included); the printed position stays.
    void DrawPrinterScreen(PrinterObject &printer) override;
    // The least recently used slot, given to the id with its picture emptied.
    PictureCache *GetCache(int32_t id);
    // Keeps the view and the scroll bar (either may be null) and sets the defaults.
    void Initialize(ReportSurface *view, ReportScrollBar *scrollBar);
    // Printed position := 0.
    void ResetPrinterPage() override;
    // Adds a free cache slot.
    void AddCachePicture();
    // Scrolls so that the last items fill the view.
    void PositionEnd() override;
    // Largest useful top index (1 for an empty store).
    int32_t ScrollMax();
    // Whether all items together are taller than the view.
    bool ScrollBarRequired();
    // The slot holding the id's picture, or nullptr.
    PictureCache *SearchCache(int32_t id);
    // Clears everything, drops the cache slots and releases the view.
    void Terminate() override;
    int32_t Top() const { return m_top; }
    // A value of 0 or less, or past the item count, is taken as 1.
    void SetTop(int32_t top);
    bool PrintGraphics() const { return m_printGraphics; }
    void SetPrintGraphics(bool print) { m_printGraphics = print; }
    // Takes the parent area's size, then lays out view and scroll bar.
    void ResizeParent(int32_t parentWidth, int32_t parentHeight);
    void Resize();
    // Scroll bar visibility, maximum and large step; failures ignored.
    void SetScroll() override;
    // Clears the view and paints it again.
    void RefreshReport() override;
    // Takes the scroll bar's value as Top and repaints.
    void ScrollChange();
    void ScrollGotFocus();

    // Layout of printed pages.
    int32_t nTopMargin = 0;
    int32_t nLeftMargin = 480;
    int32_t nRightMargin = 11260;
    std::string sPrinterFontName = "Courier New";
    int32_t nPrinterFontSize = 12;

    // Number of leading items already sent to the printer.
    int32_t PrintedPosition() const { return m_printed; }
    // Item at index 1 .. Count().
    const DrawObject &Item(int32_t index) const
    {
        return m_items.at(static_cast<size_t>(index - 1));
    }
    ReportSurface *View() const { return m_view; }
    // Twips per pixel of the view; 15 without a view.
    double TwipsPerPixel() const;
    // Picture files are only ever deleted inside this folder: the install folder's "Temp".
    const std::string &TemporaryFolder() const { return m_temporaryFolder; }
    void SetTemporaryFolder(const std::string &folder) override { m_temporaryFolder = folder; }
    // The id and use-stamp counters, for restoring a state (and for exercising their wrap).
    void SetIdCounter(int32_t counter) { m_idCounter = counter; }
    void SetStampCounter(int32_t counter) { m_stampCounter = counter; }
    size_t CacheSize() const { return m_cache.size(); }

private:
    int32_t NextItemId();
    void Append(DrawObject item);
    bool Printable(const DrawObject &item) const;
    // Sets the printer font; returns the page height.
    int32_t PreparePrinter(PrinterObject &printer);
    // Prints the item at y, first starting a new page when pageBreaks is set and it does not fit
    // (never a blank page before an item taller than the page). Returns the y below it.
    int32_t PrintItem(DrawObject &item, PrinterObject &printer, int32_t y, int32_t pageHeight,
                      bool pageBreaks);
    // Index (1-based) from which the remaining items fit into the view; 0 when not even the
    // last item fits.
    int32_t FittingTop();
    void DiscardFront();

    ReportSurface *m_view = nullptr;
    ReportScrollBar *m_scrollBar = nullptr;
    std::deque<DrawObject> m_items;
    std::vector<std::unique_ptr<PictureCache>> m_cache;
    int32_t m_top = 0;
    bool m_printGraphics = true;
    int32_t m_printed = 0;
    int32_t m_stampCounter = 0;
    int32_t m_idCounter = 0;
    bool m_scrollRequired = false;
    int32_t m_parentWidth = 0;
    int32_t m_parentHeight = 0;
    std::string m_temporaryFolder;
};

} // namespace korvel
