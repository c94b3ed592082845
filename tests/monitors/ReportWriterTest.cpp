/*
 * Checks ReportWriter through the fakes for the view, scroll bar and printer, and once more on
 * real Qt widgets. Each fixture test starts from a writer bound to a 9000 by 2400 twip surface
 * with 240-twip lines and a fake scroll bar, four picture cache slots and a temporary folder. It
 * then adds text, bitmap and metafile items and checks the stored items, the pages FakePrinter
 * records, pixels painted into a QImage, and which files remain on disk. Items are indexed from 1
 * to Count. PrintedPosition carries over between print calls, so tests that print twice either
 * call ResetPrinterPage or clear the recorded documents.
 */
#include "monitors/ui/ReportWriter.h"
#include "monitors/ui/QtReportSurface.h"

#include "ReportTestFakes.h"
#include "support/TempDir.h"

#include <QColor>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace korvel;
using korvel::test::FakePrinter;
using korvel::test::FakeScrollBar;
using korvel::test::FakeSurface;
using korvel::test::TempDir;

namespace {

class ReportWriterTest : public ::testing::Test
{
protected:
    // The Temp folder is both the writer's temporary folder and the place where
    // ReportWriterDeleteTest creates the files that may be deleted.
    void SetUp() override
    {
        writer.Initialize(&surface, &scrollBar);
        for (int i = 0; i < 4; ++i)
            writer.AddCachePicture();
        writer.SetTemporaryFolder(temp.Path() + "/Temp");
        std::filesystem::create_directories(temp.Path() + "/Temp");
    }

    void AddLines(int count, const std::string &prefix = "line ")
    {
        // Text is numbered from 1, so in an empty writer item k holds prefix + k; several tests
        // rely on this match.
        for (int i = 1; i <= count; ++i)
            writer.AddText(prefix + std::to_string(i));
    }

    // A solid picture file of the given pixel size.
    std::string WriteBitmap(const std::string &name, int width, int height, QColor color)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(color);
        const std::string path = temp.File(name);
        // A failed save shows up here, not later as a puzzling error item.
        EXPECT_TRUE(image.save(QString::fromStdString(path), "PNG"));
        return path;
    }

    QImage PaintView()
    {
        // Surface sizes are in twips and the fake gives 15 twips per pixel, so the view becomes a
        // 600 by 160 pixel image in which each 240-twip line is 16 pixels high.
        QImage image(surface.width / 15, surface.height / 15, QImage::Format_RGB32);
        // The white background lets the empty-store test expect every pixel to stay white.
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setPen(Qt::black);
        writer.Paint(painter);
        painter.end();
        return image;
    }

    TempDir temp;
    FakeSurface surface;
    FakeScrollBar scrollBar;
    FakePrinter printer;
    ReportWriter writer;
};

int CountPixels(const QImage &image, QRgb color, QRect area = {})
{
    // The default QRect is null and means the whole image; the loops include bottom() and right(),
    // so QRect(0, 0, w, 16) covers rows 0 to 15.
    if (area.isNull())
        area = image.rect();
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += image.pixel(x, y) == color;
    return count;
}

TEST_F(ReportWriterTest, BitmapSuffixChoosesTheAlignment)
{
    struct Row
    {
        const char *argument;
        const char *file;
        int16_t alignment;
    };
    // After the last comma, one letter C, R or L in either case picks the alignment and is cut
    // from the file name; with no comma, or any other suffix, the whole argument is the file and
    // alignment is left. ",R" yields an empty file name, aligned right.
    const Row rows[] = {
        {"pic.bmp,C", "pic.bmp", DrawObject::kCentred},
        {"pic.bmp,c", "pic.bmp", DrawObject::kCentred},
        {"pic.bmp,r", "pic.bmp", DrawObject::kRight},
        {"pic.bmp,L", "pic.bmp", DrawObject::kLeft},
        {"pic.bmp", "pic.bmp", DrawObject::kLeft},
        {"a,x", "a,x", DrawObject::kLeft},
        {",R", "", DrawObject::kRight},
        {"C", "C", DrawObject::kLeft},
    };
    for (const Row &row : rows) {
        writer.AddBitmap(row.argument);
        // Item(Count()) is the item just added.
        const DrawObject &item = writer.Item(writer.Count());
        EXPECT_EQ(item.sText, row.file) << row.argument;
        EXPECT_EQ(item.nRtCntrLft, row.alignment) << row.argument;
        EXPECT_EQ(item.nType, DrawObject::kBitmap);
        // Height stays 0 because only painting or printing measures an item.
        EXPECT_EQ(item.nHeight, 0);
        EXPECT_FALSE(item.bDelete);
    }
}

TEST_F(ReportWriterTest, HighlightMarkIsRemovedExceptWhenAlone)
{
    // A leading "/H" marks the line as highlighted and is removed, unless nothing follows it; "/H"
    // later in a line is plain text.
    writer.AddText("/HOut of tolerance");
    writer.AddText("/H");
    writer.AddText("plain /H");
    EXPECT_EQ(writer.Item(1).sText, "Out of tolerance");
    EXPECT_TRUE(writer.Item(1).bHighlight);
    EXPECT_EQ(writer.Item(2).sText, "/H");
    EXPECT_TRUE(writer.Item(2).bHighlight);
    EXPECT_EQ(writer.Item(3).sText, "plain /H");
    EXPECT_FALSE(writer.Item(3).bHighlight);

    // A fore color other than the highlight color makes it visible whether the writer restores the
    // printer's color after a highlighted line.
    printer.SetForeColor(0x123456);
    writer.DrawPrinterAll(printer);
    ASSERT_EQ(printer.documents.size(), 1u);
    const auto &page = printer.documents[0][0];
    ASSERT_EQ(page.size(), 3u);
    // 0x0000FF is the color the writer prints highlighted lines with.
    EXPECT_EQ(page[0].color, 0x0000FF);
    EXPECT_EQ(page[1].color, 0x0000FF);
    EXPECT_EQ(page[2].color, 0x123456); // restored after each red line
    // Printed lines start 480 twips from the left, and each line sits one 240-twip line below the
    // previous one.
    EXPECT_EQ(page[0].x, 480);
    EXPECT_EQ(page[1].y, 240);
}

TEST_F(ReportWriterTest, HighlightedTextIsPaintedRed)
{
    writer.AddText("plain plain plain");
    writer.AddText("/HRED RED RED RED");
    const QImage image = PaintView();
    const QRgb red = QColor(Qt::red).rgb();
    EXPECT_EQ(CountPixels(image, red, QRect(0, 0, image.width(), 16)), 0);
    EXPECT_GT(CountPixels(image, red, QRect(0, 16, image.width(), 16)), 10);
}

TEST_F(ReportWriterTest, IdsRunUpwardAndWrapToOne)
{
    AddLines(3);
    EXPECT_EQ(writer.Item(1).lID, 1);
    EXPECT_EQ(writer.Item(3).lID, 3);
    // The next ids are this value plus one and plus two, then the id wraps to 1, so the wrap comes
    // well below the int32 maximum.
    writer.SetIdCounter(0x7FFFFFEF);
    writer.AddText("a");
    writer.AddText("b");
    writer.AddText("c");
    EXPECT_EQ(writer.Item(4).lID, 0x7FFFFFF0);
    EXPECT_EQ(writer.Item(5).lID, 0x7FFFFFF1);
    EXPECT_EQ(writer.Item(6).lID, 1);
}

TEST_F(ReportWriterTest, TheCapDropsTheOldestAndKeepsThePrintedPosition)
{
    // kMaxItems is 32000; printing them all moves PrintedPosition to the last item.
    AddLines(ReportWriter::kMaxItems);
    EXPECT_EQ(writer.Count(), 32000);
    writer.DrawPrinterAll(printer);
    EXPECT_EQ(writer.PrintedPosition(), 32000);

    writer.AddText("line 32001");
    EXPECT_EQ(writer.Count(), 32000);
    EXPECT_EQ(writer.Item(1).sText, "line 2");
    EXPECT_EQ(writer.Item(32000).sText, "line 32001");
    EXPECT_EQ(writer.PrintedPosition(), 31999);

    // Only the new line is printed next.
    printer.documents.clear();
    writer.DrawPrinterAll(printer);
    EXPECT_EQ(printer.AllTexts(), (std::vector<std::string> {"line 32001"}));

    writer.ClearDraw(10);
    EXPECT_EQ(writer.Count(), 10);
    EXPECT_EQ(writer.Item(1).sText, "line 31992");
    EXPECT_EQ(writer.PrintedPosition(), 10);
    writer.ClearDraw(0);
    EXPECT_EQ(writer.PrintedPosition(), 0);
}

TEST_F(ReportWriterTest, AfterAFullClearPrintingStartsAtTheFirstItem)
{
    AddLines(5, "old ");
    writer.DrawPrinterAll(printer);
    // Without an argument ClearDraw removes every item and PrintedPosition goes back to 0.
    writer.ClearDraw();
    EXPECT_EQ(writer.Count(), 0);
    EXPECT_EQ(writer.PrintedPosition(), 0);
    AddLines(3, "new ");
    printer.documents.clear();
    // With the report-end flag the remaining items are printed even though they do not fill a
    // page, and the call returns true.
    EXPECT_TRUE(writer.DrawPrinterPage(printer, true));
    EXPECT_EQ(printer.AllTexts(), (std::vector<std::string> {"new 1", "new 2", "new 3"}));
}

TEST_F(ReportWriterTest, PagePrintingTakesOnlyFullPages)
{
    // Ten lines of 240 twips fill a page of 2400 exactly.
    AddLines(9);
    // Nine lines are 2160 twips, short of a full page, so nothing is printed and no document is
    // opened.
    EXPECT_FALSE(writer.DrawPrinterPage(printer, false));
    EXPECT_TRUE(printer.documents.empty());
    writer.AddText("line 10");
    EXPECT_TRUE(writer.DrawPrinterPage(printer, false));
    ASSERT_EQ(printer.documents.size(), 1u);
    ASSERT_EQ(printer.documents[0].size(), 1u);
    EXPECT_EQ(printer.documents[0][0].size(), 10u);
    EXPECT_EQ(writer.PrintedPosition(), 10);
    // DrawPrinterPage sets the printer font itself.
    EXPECT_EQ(printer.fontName, "Courier New");
    EXPECT_EQ(printer.fontSize, 12);

    EXPECT_FALSE(writer.DrawPrinterPage(printer, false));
    // Eleven new lines fill one page with "more 1" to "more 10", and "more 11" waits for the next
    // page.
    AddLines(11, "more ");
    EXPECT_TRUE(writer.DrawPrinterPage(printer, false));
    EXPECT_EQ(printer.documents[1][0].size(), 10u);
    EXPECT_EQ(printer.documents[1][0].back().text, "more 10");
    EXPECT_FALSE(writer.DrawPrinterPage(printer, false));

    // The report end prints the rest; then there is nothing left and only the document ends.
    EXPECT_TRUE(writer.DrawPrinterPage(printer, true));
    EXPECT_EQ(printer.documents[2][0].size(), 1u);
    // With nothing left to print, the report-end call returns false and still ends the document
    // once; a later call without the flag does nothing.
    const int ends = printer.endDocCalls;
    EXPECT_FALSE(writer.DrawPrinterPage(printer, true));
    EXPECT_EQ(printer.endDocCalls, ends + 1);
    EXPECT_FALSE(writer.DrawPrinterPage(printer, false));
    EXPECT_EQ(printer.endDocCalls, ends + 1);
}

TEST_F(ReportWriterTest, AnOverfullPageEndsBeforeTheItemThatDoesNotFit)
{
    printer.lineHeight = 700; // three lines (2100) fit in 2400, four do not
    AddLines(5);
    EXPECT_TRUE(writer.DrawPrinterPage(printer, false));
    EXPECT_EQ(printer.documents[0][0].size(), 3u);
    EXPECT_EQ(writer.PrintedPosition(), 3);
    EXPECT_FALSE(writer.DrawPrinterPage(printer, false));

    // An item taller than the page is still taken, alone, as the first of its page.
    printer.lineHeight = 5000;
    writer.AddText("tall");
    // This second writer has no scroll bar; Initialize accepts nullptr for it. A 5000-twip item is
    // printed alone on its page, and the second item waits.
    ReportWriter tall;
    tall.Initialize(&surface, nullptr);
    tall.AddText("tall 1");
    tall.AddText("tall 2");
    FakePrinter paper;
    paper.lineHeight = 5000;
    EXPECT_TRUE(tall.DrawPrinterPage(paper, false));
    EXPECT_EQ(paper.AllTexts(), (std::vector<std::string> {"tall 1"}));
}

TEST_F(ReportWriterTest, WholeReportPrintingBreaksPages)
{
    // DrawPrinterAll moves an item to a new page when it would reach the bottom edge: nine lines
    // end at 2160, and a tenth would end at 2400. Pages therefore hold 9, 9 and 7 lines, whereas
    // DrawPrinterPage fits ten.
    AddLines(25);
    writer.DrawPrinterAll(printer);
    ASSERT_EQ(printer.documents.size(), 1u);
    const auto &pages = printer.documents[0];
    ASSERT_EQ(pages.size(), 3u);
    // An item is moved to the next page when it would reach the page's bottom edge.
    EXPECT_EQ(pages[0].size(), 9u);
    EXPECT_EQ(pages[1].size(), 9u);
    EXPECT_EQ(pages[2].size(), 7u);
    EXPECT_EQ(pages[1][0].text, "line 10");
    EXPECT_EQ(pages[1][0].y, 0);
    EXPECT_EQ(writer.PrintedPosition(), 25);

    // Nothing new: an empty document is not opened.
    printer.documents.clear();
    writer.DrawPrinterAll(printer);
    EXPECT_TRUE(printer.documents.empty());
}

TEST_F(ReportWriterTest, ATallFirstItemDoesNotLeaveABlankPage)
{
    // Each 3000-twip line is taller than the 2400-twip page, so each one gets its own page, and
    // the first line is not pushed onto a second page.
    printer.lineHeight = 3000;
    AddLines(2);
    writer.DrawPrinterAll(printer);
    ASSERT_EQ(printer.documents.size(), 1u);
    ASSERT_EQ(printer.documents[0].size(), 2u);
    EXPECT_EQ(printer.documents[0][0].size(), 1u);
    EXPECT_EQ(printer.documents[0][1].size(), 1u);
}

TEST_F(ReportWriterTest, DisplayOnlyItemsAreShownButNotPrintedWithTheReport)
{
    writer.AddText("first");
    writer.AddDisplayOnlyText("screen only");
    writer.AddText("second");
    const std::string svg
        = temp.Write("shape.svg",
                     "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='20'>"
                     "<rect width='40' height='20' fill='blue'/></svg>");
    // The SVG is a solid blue 40 by 20 rectangle, so its painted pixels can be counted.
    writer.AddDisplayOnlyMetafile(svg, 0, 0);

    writer.DrawPrinterAll(printer);
    EXPECT_EQ(printer.AllTexts(), (std::vector<std::string> {"first", "second"}));

    // Without this reset the page printout would find nothing new after DrawPrinterAll.
    writer.ResetPrinterPage();
    printer.documents.clear();
    EXPECT_TRUE(writer.DrawPrinterPage(printer, true));
    EXPECT_EQ(printer.AllTexts(), (std::vector<std::string> {"first", "second"}));

    printer.documents.clear();
    // The view printout also includes display-only items, in item order; FakePrinter records
    // pictures as "picture:" plus the file.
    writer.DrawPrinterScreen(printer);
    EXPECT_EQ(printer.AllTexts(),
              (std::vector<std::string> {"first", "screen only", "second", "picture:" + svg}));
    // The value 4 shows the report printouts also moved PrintedPosition past the display-only
    // items.
    EXPECT_EQ(writer.PrintedPosition(), 4); // unchanged by the view printout

    const QImage image = PaintView();
    EXPECT_GT(CountPixels(image, QColor(Qt::blue).rgb()), 100); // the metafile is on screen
}

TEST_F(ReportWriterTest, PicturesAreNotPrintedWithoutPrintGraphics)
{
    const std::string bitmap = WriteBitmap("a.png", 10, 10, Qt::green);
    writer.AddText("text");
    writer.AddBitmap(bitmap);
    writer.SetPrintGraphics(false);
    writer.DrawPrinterAll(printer);
    EXPECT_EQ(printer.AllTexts(), (std::vector<std::string> {"text"}));
    writer.SetPrintGraphics(true);
    // The reset is needed, or the second DrawPrinterAll would see nothing new.
    writer.ResetPrinterPage();
    printer.documents.clear();
    writer.DrawPrinterAll(printer);
    EXPECT_EQ(printer.AllTexts(), (std::vector<std::string> {"text", "picture:" + bitmap}));
}

TEST_F(ReportWriterTest, TopIsKeptWithinTheItems)
{
    AddLines(5);
    // SetTop(3) comes first, so the check proves that an out-of-range top of 0, below 1 or past
    // Count is set to 1 instead of being left alone or clamped to the nearest item.
    for (int top : {0, -4, 6, 1000}) {
        writer.SetTop(3);
        writer.SetTop(top);
        EXPECT_EQ(writer.Top(), 1) << top;
    }
    writer.SetTop(5);
    EXPECT_EQ(writer.Top(), 5);
}

TEST_F(ReportWriterTest, AnEmptyStoreDrawsNothing)
{
    // With no items, ScrollMax is 1, painting leaves Top at 0 and draws nothing, and the view
    // printout opens no document.
    EXPECT_EQ(writer.ScrollMax(), 1);
    const QImage image = PaintView();
    EXPECT_EQ(writer.Top(), 0);
    EXPECT_EQ(CountPixels(image, QColor(Qt::white).rgb()), image.width() * image.height());
    writer.DrawPrinterScreen(printer);
    EXPECT_TRUE(printer.documents.empty());
}

TEST_F(ReportWriterTest, PaintingStopsBelowTheView)
{
    // Painting a non-empty store moves Top from 0 to 1.
    AddLines(40);
    PaintView();
    EXPECT_EQ(writer.Top(), 1);
    // The view is 2400 high: items at y = 0 .. 2400 are drawn, the rest is never measured.
    EXPECT_EQ(writer.Item(11).nHeight, 240);
    // Item 11 starts at y = 10 × 240 = 2400, which still counts as inside the view; item 12 starts
    // at 2640 and is never measured.
    EXPECT_EQ(writer.Item(12).nHeight, 0);
    EXPECT_EQ(writer.Item(40).nHeight, 0);
}

TEST_F(ReportWriterTest, ScrollingToTheEndShowsTheLastItems)
{
    AddLines(30);
    EXPECT_EQ(writer.ScrollMax(), 21);
    writer.PositionEnd();
    EXPECT_EQ(writer.Top(), 21);
    EXPECT_EQ(scrollBar.value, 21);

    writer.SetScroll();
    EXPECT_TRUE(scrollBar.visible);
    EXPECT_EQ(scrollBar.maximum, 21);
    EXPECT_EQ(scrollBar.largeChange, 16);

    // ScrollChange copies the bar's value into Top and refreshes the surface once.
    scrollBar.value = 7;
    const int before = surface.refreshes;
    writer.ScrollChange();
    EXPECT_EQ(writer.Top(), 7);
    EXPECT_EQ(surface.refreshes, before + 1);

    // When not even the last item fits, the top stays and ScrollMax is the count.
    surface.height = 100;
    writer.SetTop(4);
    writer.PositionEnd();
    EXPECT_EQ(writer.Top(), 4);
    EXPECT_EQ(writer.ScrollMax(), 30);
}

TEST_F(ReportWriterTest, LargeStepFollowsTheItemCount)
{
    // Each pair is an item count and the large step expected after SetScroll; with a single item
    // the preset 7 remains, so SetScroll does not set a step in that case.
    const std::pair<int, int> rows[] = {{1, 7}, {3, 2}, {5, 2}, {7, 4}, {15, 8}, {16, 16}};
    for (const auto &[count, step] : rows) {
        writer.ClearDraw();
        scrollBar.largeChange = 7;
        AddLines(count);
        writer.SetScroll();
        EXPECT_EQ(scrollBar.largeChange, step) << count;
    }
}

TEST_F(ReportWriterTest, LayoutMakesRoomForTheScrollBar)
{
    // ResizeParent leaves 60 twips less each way for the surface, which gives exactly the fake's
    // default 9000 by 2400.
    writer.ResizeParent(9060, 2460);
    EXPECT_EQ(surface.width, 9000);
    EXPECT_EQ(surface.height, 2400);
    EXPECT_FALSE(scrollBar.visible);
    AddLines(20);
    writer.SetScroll();
    EXPECT_TRUE(scrollBar.visible);
    // A visible bar narrows the surface by its 255-twip width, sits at the surface's new right
    // edge and takes the surface's full height.
    EXPECT_EQ(surface.width, 9000 - 255);
    EXPECT_EQ(scrollBar.left, 9000 - 255);
    EXPECT_EQ(scrollBar.height, 2400);
    writer.ClearDraw();
    writer.SetScroll();
    EXPECT_FALSE(scrollBar.visible);
    EXPECT_EQ(surface.width, 9000);
}

TEST_F(ReportWriterTest, BitmapsTakeTheirOwnSizeAndAlignment)
{
    const std::string green = WriteBitmap("g.png", 20, 10, Qt::green);
    writer.AddBitmap(green + ",R");
    writer.AddBitmap(green);
    const QImage image = PaintView();
    // 20 by 10 pixels at 15 twips per pixel give 300 by 150 twips.
    EXPECT_EQ(writer.Item(1).nHeight, 150);
    EXPECT_EQ(writer.Item(1).nWidth, 300);
    const QRgb g = QColor(Qt::green).rgb();
    // Right: x = 7900 - 300 twips = 506.7 px; left: x = 0; second row at y = 10 px.
    EXPECT_EQ(CountPixels(image, g, QRect(507, 0, 20, 10)), 200);
    EXPECT_EQ(CountPixels(image, g, QRect(0, 10, 20, 10)), 200);
    EXPECT_EQ(CountPixels(image, g, QRect(0, 0, 20, 10)), 0);
}

TEST_F(ReportWriterTest, PicturesThatDoNotLoadBecomeRedErrorLines)
{
    // A file that does not load becomes an error line: the bitmap takes one 240-twip line height,
    // while the metafile takes 2400 twips both on screen and in print (nPHeight).
    writer.AddBitmap(temp.File("missing.png"));
    writer.AddMetafile(temp.File("missing.emf"), 0, 0);
    PaintView();
    EXPECT_EQ(writer.Item(1).nHeight, 240);
    EXPECT_EQ(writer.Item(2).nHeight, 2400);
    writer.DrawPrinterAll(printer);
    const auto texts = printer.AllTexts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "Invalid bitmap file specified - " + temp.File("missing.png"));
    EXPECT_EQ(texts[1], "Invalid metafile file specified - " + temp.File("missing.emf"));
    EXPECT_EQ(printer.documents[0][0][0].color, 0x0000FF);
    EXPECT_EQ(writer.Item(2).nPHeight, 2400);
}

TEST_F(ReportWriterTest, TheCacheReusesTheLeastRecentlyUsedSlot)
{
    // A writer that is never initialized has just the two slots added here; filling each with a 1
    // by 1 image makes SearchCache treat them as loaded.
    ReportWriter small;
    small.AddCachePicture();
    small.AddCachePicture();
    PictureCache *a = small.GetCache(1);
    a->pic = QImage(1, 1, QImage::Format_RGB32);
    PictureCache *b = small.GetCache(2);
    b->pic = QImage(1, 1, QImage::Format_RGB32);
    EXPECT_NE(a, b);
    EXPECT_EQ(small.SearchCache(1), a); // touches slot 1: slot 2 is now the oldest
    // Slot 2 holds the oldest stamp, so it is reused for id 3 and its picture is cleared.
    PictureCache *c = small.GetCache(3);
    EXPECT_EQ(c, b);
    EXPECT_EQ(c->lID, 3);
    EXPECT_FALSE(c->Loaded());
    EXPECT_EQ(small.SearchCache(2), nullptr);
    // A slot whose picture is not loaded is freed when found.
    EXPECT_EQ(small.SearchCache(3), nullptr);
    EXPECT_EQ(c->lID, 0);

    // At the end of the stamps every slot starts again and the first is taken.
    small.SetStampCounter(0x7FFFFFF1);
    PictureCache *d = small.GetCache(4);
    EXPECT_EQ(d, a);
    EXPECT_EQ(d->lTouch, 1);
    EXPECT_EQ(c->lTouch, 0);
}

TEST_F(ReportWriterTest, DiscardedItemsFreeTheirCacheSlots)
{
    const std::string green = WriteBitmap("g.png", 4, 4, Qt::green);
    writer.AddBitmap(green);
    writer.AddText("text");
    // Painting loads the bitmap into a cache slot under the item's id.
    PaintView();
    const int32_t id = writer.Item(1).lID;
    ASSERT_NE(writer.SearchCache(id), nullptr);
    // Keeping only the newest item drops the bitmap, and its cache slot is freed with it.
    writer.ClearDraw(1);
    EXPECT_EQ(writer.SearchCache(id), nullptr);
}

class ReportWriterDeleteTest : public ReportWriterTest
{
protected:
    // The text is not a valid picture, which does not matter here because these tests never paint.
    std::string Make(const std::string &name) { return temp.Write(name, "picture"); }
};

TEST_F(ReportWriterDeleteTest, OnlyFilesInsideTheTemporaryFolderAreDeleted)
{
    namespace fs = std::filesystem;
    const std::string inside = Make("Temp/graph1.emf");
    const std::string outside = Make("keep/graph2.emf");
    const std::string escaping = Make("graph3.emf");
    const std::string target = Make("keep/target.emf");
    const std::string link = temp.File("Temp/link.emf");
    fs::create_symlink(target, link);
    fs::create_directories(temp.File("Temp/sub"));
    fs::create_directory_symlink(temp.File("keep"), temp.File("Temp/sub/out"));
    const std::string throughLinkedFolder = temp.File("Temp/sub/out/graph2.emf");
    const std::string notDeleted = Make("Temp/bitmap.bmp");

    // The trailing true marks each file for deletion when its item goes. Only the plain file
    // directly inside Temp is deleted; a path that leaves Temp through "..", a symlink to an
    // outside file, and a file reached through a linked folder are all kept.
    writer.AddMetafile(inside, 0, 0, true);
    writer.AddMetafile(outside, 0, 0, true);
    writer.AddMetafile(temp.File("Temp/../graph3.emf"), 0, 0, true);
    writer.AddDisplayOnlyMetafile(link, 0, 0, true);
    writer.AddMetafile(throughLinkedFolder, 0, 0, true);
    // A bitmap added with false is not marked, so it stays even though it lies inside Temp.
    writer.AddBitmap(notDeleted, false);
    writer.AddText(Make("Temp/text.txt")); // a text item is never a file to delete
    writer.ClearDraw();

    EXPECT_FALSE(fs::exists(inside));
    EXPECT_TRUE(fs::exists(outside));
    EXPECT_TRUE(fs::exists(escaping));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_TRUE(fs::exists(target));
    EXPECT_TRUE(fs::exists(notDeleted));
    EXPECT_TRUE(fs::exists(temp.File("Temp/text.txt")));
}

TEST_F(ReportWriterDeleteTest, TheCapAndTheWriterItselfDeleteTheirTemporaryPictures)
{
    namespace fs = std::filesystem;
    const std::string first = Make("Temp/first.emf");
    writer.AddMetafile(first, 0, 0, true);
    // Item 1 plus 31999 lines make 32000 items, so the next line drops item 1 and deletes its
    // file.
    AddLines(ReportWriter::kMaxItems - 1);
    EXPECT_TRUE(fs::exists(first));
    writer.AddText("one more");
    EXPECT_FALSE(fs::exists(first));

    const std::string last = Make("Temp/last.emf");
    {
        // Destroying a writer deletes its marked files, even a writer that was never initialized.
        ReportWriter other;
        other.SetTemporaryFolder(temp.Path() + "/Temp");
        other.AddBitmap(last, true);
    }
    EXPECT_FALSE(fs::exists(last));
}

TEST_F(ReportWriterDeleteTest, NothingIsDeletedWithoutATemporaryFolder)
{
    const std::string inside = Make("Temp/graph1.emf");
    // An empty temporary folder turns deletion off, even for a file inside the old folder.
    writer.SetTemporaryFolder("");
    writer.AddMetafile(inside, 0, 0, true);
    writer.ClearDraw();
    EXPECT_TRUE(std::filesystem::exists(inside));
}

TEST_F(ReportWriterTest, PrintingTheViewStartsAtTopAndStopsBelowTheView)
{
    AddLines(40);
    writer.SetTop(5);
    writer.DrawPrinterScreen(printer);
    const auto texts = printer.AllTexts();
    // Lines 5 .. 15: the sum of screen heights printed so far stays within 2400.
    ASSERT_EQ(texts.size(), 11u);
    EXPECT_EQ(texts.front(), "line 5");
    EXPECT_EQ(texts.back(), "line 15");
    // The view printout leaves PrintedPosition alone; no report printing has happened.
    EXPECT_EQ(writer.PrintedPosition(), 0);
}

TEST_F(ReportWriterTest, TerminateReleasesEverything)
{
    AddLines(3);
    // Terminate drops every item and every cache slot and detaches the view.
    writer.Terminate();
    EXPECT_EQ(writer.Count(), 0);
    EXPECT_EQ(writer.CacheSize(), 0u);
    EXPECT_EQ(writer.View(), nullptr);
}

} // namespace

namespace {

// The report picture as the teach window hosts it: its paint event runs the writer's Paint.
class ReportPicture : public QWidget
{
public:
    // Paint is skipped until the test sets the writer.
    ReportWriter *writer = nullptr;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        painter.setPen(Qt::black);
        if (writer)
            writer->Paint(painter);
    }
};

TEST(ReportWriterOnWidgetsTest, ThePictureShowsTheLastLinesWithAScrollBar)
{
    TempDir temp;
    QWidget parent;
    parent.resize(640, 300);
    ReportPicture picture;
    picture.setParent(&parent);
    QFont font("DejaVu Sans Mono");
    font.setPointSize(11);
    picture.setFont(font);
    QScrollBar bar(Qt::Vertical, &parent);
    QtReportSurface surface(&picture);
    QtReportScrollBar scroll(&bar);
    ReportWriter writer;
    writer.Initialize(&surface, &scroll);
    for (int i = 0; i < 4; ++i)
        writer.AddCachePicture();
    picture.writer = &writer;
    // The bar starts hidden, so it can only show if SetScroll makes it visible.
    bar.setVisible(false);
    // ResizeParent takes twips, so the parent's pixel size is multiplied by the surface's twips
    // per pixel.
    writer.ResizeParent(surface.TwipsPerPixel() * 640, surface.TwipsPerPixel() * 300);

    QImage logo(120, 40, QImage::Format_RGB32);
    logo.fill(QColor(30, 90, 200));
    const std::string logoFile = temp.File("logo.png");
    ASSERT_TRUE(logo.save(QString::fromStdString(logoFile)));
    writer.AddBitmap(logoFile + ",C");
    writer.AddText("Part program: HOUSING-7          Operator: Jane");
    // Every fifth line is highlighted, six in all, and these give the red pixels checked below.
    for (int i = 1; i <= 30; ++i) {
        const bool bad = i % 5 == 0;
        writer.AddText(std::string(bad ? "/H" : "") + "CIRCLE" + std::to_string(i)
                       + "   D   nominal 10.000   measured " + (bad ? "10.031  OUT" : "10.002"));
    }
    writer.SetScroll();
    writer.PositionEnd();
    parent.show();
    const QImage shot = parent.grab().toImage();
    // When KORVEL_SHOTS names a folder, the screenshot is saved there.
    if (const char *folder = std::getenv("KORVEL_SHOTS"))
        shot.save(QString(folder) + "/report-view.png");

    EXPECT_TRUE(bar.isVisible());
    EXPECT_EQ(bar.maximum(), writer.ScrollMax());
    EXPECT_EQ(bar.value(), writer.Top());
    EXPECT_GT(writer.Top(), 1); // scrolled to the end
    // The picture loses the resize margin and the bar's width, so it ends up narrower than the
    // parent.
    EXPECT_LT(picture.width(), 640 - 4);
    EXPECT_GT(CountPixels(shot, QColor(Qt::red).rgb()), 20);
}

} // namespace
