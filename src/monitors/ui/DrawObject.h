#pragma once

#include <cstdint>
#include <string>

class QPainter;

namespace korvel {

class PictureCache;
class PrinterObject;
class ReportWriter;

// One report item: a text line, a bitmap or a metafile. It knows its height on screen and on
// paper (computed once per medium and kept) and draws itself. Pictures are not held here: they
// come from the page store's picture cache, keyed by lID. Lengths are twips.
class DrawObject
{
public:
    enum Type : int16_t { kText = 0, kBitmap = 1, kMetafile = 2 };
    enum Alignment : int16_t { kRight = -1, kCentred = 0, kLeft = 1 };

    int16_t nType = kText;
    int32_t nHeight = 0; // on screen; 0 until computed
    int32_t nWidth = 0; // on screen (bitmaps: when measured; metafiles: as added)
    std::string sText; // the text line, or the picture's file path
    int32_t lID = 0;
    int32_t nPHeight = 0; // on paper; 0 until computed
    int32_t nPWidth = 0;
    bool bDelete = false; // delete the picture file when the item is discarded
    bool bDisplayOnly = false; // never printed by whole-report or page printing
    int16_t nRtCntrLft = kLeft;
    bool bHighlight = false; // text shown in red

    // Screen height of the item, from the store's view.
    void CalculateHeight(ReportWriter &store);
    // Paper height of the item on the printer.
    void CalculatePrinterHeight(PrinterObject &printer, ReportWriter &store);
    // Draws the item on the view at y.
    void Draw(ReportWriter &store, QPainter &painter, int y);
    // Prints the item at y of the current page.
    void DrawPrinter(ReportWriter &store, PrinterObject &printer, int y);
    // Sets the fields: for text a leading "/H" highlights the line (and is removed unless the text
    // is just "/H"); for a bitmap, height carries the alignment and the screen height starts at 0.
    void Initialize(int16_t type, int32_t height, int32_t width, const std::string &text,
                    int32_t id);
    // Deletes the item's picture file when it asked for that, but only a plain file inside the
    // report's temporary folder (never through a symbolic link or outside it). Errors ignored.
    void Terminate(const std::string &temporaryFolder);

private:
    // The cache slot holding this item's picture, loaded if needed; nullptr when it won't load.
    PictureCache *LoadCachedPicture(ReportWriter &store);
    // The picture's width and height on paper, fitted into its paper height for metafiles.
    void PaperPictureSize(ReportWriter &store, double &width, double &height);
};

// True when path names a plain file (not a link) whose folder lies inside folder.
bool IsFileInsideFolder(const std::string &path, const std::string &folder);

} // namespace korvel
