#pragma once

#include <cstdint>
#include <string>

namespace korvel {

class PrinterObject;

// The report page store as the report handler feeds it: the inspection report as an ordered
// list of items (text lines, bitmaps, metafiles) that is shown on the report view and printed
// page by page. ReportWriter (monitors/ui) keeps the items and paints them.
class ReportPageStore
{
public:
    virtual ~ReportPageStore() = default;

    // Frees every cache slot and discards every item.
    virtual void ClearDraw() = 0;
    // Prints the next full page (or, at report end, all the rest) as one document; true when
    // something was printed.
    virtual bool DrawPrinterPage(PrinterObject &printer, bool bReportEnd) = 0;
    // A bitmap; a trailing ",R", ",C" or ",L" (any case) chooses the alignment (default left).
    virtual void AddBitmap(const std::string &file, bool deleteFile = false) = 0;
    virtual void AddMetafile(const std::string &file, int32_t width, int32_t height,
                             bool deleteFile = false)
        = 0;
    virtual void AddDisplayOnlyMetafile(const std::string &file, int32_t width, int32_t height,
                                        bool deleteFile = false)
        = 0;
    virtual void AddText(const std::string &text) = 0;
    virtual void AddDisplayOnlyText(const std::string &text) = 0;
    // Prints every printable item not yet printed, breaking pages as needed.
    virtual void DrawPrinterAll(PrinterObject &printer) = 0;
    // Prints what the view shows (display-only items included); the printed position stays.
    virtual void DrawPrinterScreen(PrinterObject &printer) = 0;
    // Printed position := 0.
    virtual void ResetPrinterPage() = 0;
    // Scrolls so that the last items fill the view.
    virtual void PositionEnd() = 0;
    // Scroll bar visibility, maximum and large step; failures ignored.
    virtual void SetScroll() = 0;
    // Clears the view and paints it again.
    virtual void RefreshReport() = 0;
    // Clears everything, drops the cache slots and releases the view.
    virtual void Terminate() = 0;
    // Picture files are only ever deleted inside this folder: the install folder's "Temp".
    virtual void SetTemporaryFolder(const std::string &folder) = 0;
};

} // namespace korvel
