// Printing the part graphic through the printer contract: the title line, the picture on the
// rest of the page, the whole part or the operator's view, and the system printer writing PDF.
#include "PixelCount.h"
#include "components/ui/PartDisplayGraphics.h"
#include "components/ui/PartSceneRenderer.h"
#include "support/TempDir.h"

#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace korvel {
namespace {

using test::CountColor;

// Each test starts from a display resized to 400 by 300 pixels, so the camera and every rendered
// picture have a fixed size before anything is drawn.
class PartDisplayPrintTest : public testing::Test
{
protected:
    void SetUp() override { display.Resized(400, 300); }

    // Wraps the name in a Variant label so one call adds one named point feature to the display.
    void Point(const std::string &name, double x, double y, double z)
    {
        Variant label(name);
        display.DrawPoint(x, y, z, label);
    }

    PartDisplayGraphics display;
};

// ---- printing -------------------------------------------------------------------------------

// Records what the display prints; keeps a copy of the picture.
class RecordingPrinter : public PrinterObject
{
public:
    void SetFontName(const std::string &name) override { font = name; }
    std::string FontName() override { return font; }
    void SetFontSize(double points) override { size = points; }
    double FontSize() override { return size; }
    // The page is 15000 units wide and 10000 high; the placement checks below compare against
    // these two numbers.
    double ScaleHeight() override { return 10000; }
    double ScaleWidth() override { return 15000; }
    // Every text line is 300 units tall, and PrintLine moves y down by the same 300, so a one-line
    // title ends at y = 300.
    double TextHeight(const std::string &) override { return 300; }
    // Width grows by 100 units per character.
    double TextWidth(const std::string &text) override { return 100.0 * text.size(); }
    void SetCurrentX(double value) override { x = value; }
    void SetCurrentY(double value) override { y = value; }
    double CurrentX() override { return x; }
    double CurrentY() override { return y; }
    void SetForeColor(int32_t) override { }
    int32_t ForeColor() override { return 0; }
    // Keeps each printed line in order and advances the current y, as a printer writing successive
    // lines would.
    void PrintLine(const std::string &text) override
    {
        lines.push_back(text);
        y += 300;
    }
    void PaintPicture(const std::string &file, double px, double py, double w, double h) override
    {
        // The display hands over only a file name, so the image is read from that file while it is
        // painted.
        picture = QImage(QString::fromStdString(file));
        // Stored as x, y, width, height; the tests read index 1 as the top, 2 as the width and 3
        // as the height.
        placed = {px, py, w, h};
    }
    void NewPage() override { ++pages; }
    void EndDoc() override { ++ended; }
    std::string DeviceName() override { return "recorder"; }

    std::string font;
    double size = 10;
    double x = 0;
    double y = 0;
    std::vector<std::string> lines;
    QImage picture;
    std::array<double, 4> placed {};
    int pages = 0;
    int ended = 0;
};

class RecordingPrinters : public PrinterSystem
{
public:
    // Only the one recording printer exists; asking for any other name reports failure.
    std::vector<std::string> InstalledPrinters() override { return {"recorder"}; }
    std::string CurrentPrinter() override { return "recorder"; }
    bool SetCurrentPrinter(const std::string &name) override { return name == "recorder"; }
    // Every call hands back the same RecordingPrinter, so the test can inspect what the display
    // printed on it.
    std::shared_ptr<PrinterObject> Printer() override { return printer; }
    std::shared_ptr<RecordingPrinter> printer = std::make_shared<RecordingPrinter>();
};

TEST_F(PartDisplayPrintTest, PrintingPutsTitleAndPictureOnThePage)
{
    auto printers = std::make_shared<RecordingPrinters>();
    display.SetPrinterSystem(printers);
    Variant label("C1");
    display.DrawCircle(0, 0, 0, label, 0, 0, 1, 40);
    // true prints the whole part; the zoom test below shows that false keeps the operator's view.
    display.PrintGraphic(true);
    const RecordingPrinter &printer = *printers->printer;
    ASSERT_EQ(printer.lines.size(), 1u);
    // rfind with start 0 can only match at the front, so this checks that the title begins with
    // the text.
    EXPECT_EQ(printer.lines[0].rfind("Part graphic", 0), 0u);
    EXPECT_FALSE(printer.font.empty());
    // The title is printed at 12 points, not at the recorder's default of 10.
    EXPECT_EQ(printer.size, 12);
    EXPECT_EQ(printer.ended, 1);
    ASSERT_FALSE(printer.picture.isNull());
    // Below the title, the rest of the page.
    EXPECT_GE(printer.placed[1], 300);
    // The picture spans the full page width.
    EXPECT_EQ(printer.placed[2], 15000);
    // Top plus height reaches the page bottom: for example, a top of 300 gives a height of 9700.
    EXPECT_NEAR(printer.placed[1] + printer.placed[3], 10000, 1e-9);
    // Paper: white background, dark red for the newest feature.
    EXPECT_EQ(printer.picture.pixelColor(2, 2), QColor(Qt::white));
    // Palette colour 1 with the paper flag set is the dark red of the newest feature; the circle
    // must cover more than 200 pixels of it.
    EXPECT_GT(CountColor(printer.picture, PartSceneRenderer::PaletteColor(1, true)), 200);
    // The image's aspect ratio matches the box it is placed in, within 0.01, so it is not
    // stretched: for example, 15000 / 9700 is about 1.546.
    EXPECT_NEAR(double(printer.picture.width()) / printer.picture.height(),
                printer.placed[2] / printer.placed[3], 0.01);
    // When the variable names a folder, the printed picture is saved there for a person to look
    // at.
    if (const char *shots = std::getenv("KORVEL_SHOTS"))
        printer.picture.save(QString::fromLocal8Bit(shots) + "/part-display-print.png");
}

TEST_F(PartDisplayPrintTest, PrintingTheScreenViewKeepsTheOperatorsZoom)
{
    auto printers = std::make_shared<RecordingPrinters>();
    display.SetPrinterSystem(printers);
    Point("A", 0, 0, 0);
    Variant label("FAR");
    display.DrawCircle(500, 0, 0, label, 0, 0, 1, 40);
    // Zoom onto A so that the circle is off the screen.
    const ScreenPoint a = display.Scene().Camera().Project({0, 0, 0});
    // Starts the zoom-window tool and drags a 20 by 20 pixel box centred on A, which pushes the
    // circle 500 units away off the screen.
    display.ZoomWindow();
    display.MousePress(a.x - 10, a.y - 10);
    display.MouseMove(a.x + 10, a.y + 10);
    display.MouseRelease(a.x + 10, a.y + 10);
    const QColor red = PartSceneRenderer::PaletteColor(1, true);
    display.PrintGraphic(false);
    // The screen view holds no red pixels (tolerance 30), because the circle lies outside the
    // zoomed box.
    EXPECT_EQ(CountColor(printers->printer->picture, red, 30), 0);
    display.PrintGraphic(true);
    EXPECT_GT(CountColor(printers->printer->picture, red, 30), 50);
}

TEST_F(PartDisplayPrintTest, DefaultPrinterWritesAPdfWhereTheTestsAsk)
{
    test::TempDir folder;
    // No printer system is set here, so the default one is used; the variable points it at the
    // temporary folder, and the final 1 overwrites any earlier value.
    setenv("KORVEL_PRINT_TO_PDF", folder.Path().c_str(), 1);
    Point("A", 0, 0, 0);
    display.PrintGraphic(true);
    // Removed straight after printing so that later tests print normally.
    unsetenv("KORVEL_PRINT_TO_PDF");
    std::vector<std::filesystem::path> pdfs;
    for (const auto &entry : std::filesystem::directory_iterator(folder.Path()))
        pdfs.push_back(entry.path());
    // Exactly one file, the PDF, must appear in the folder.
    ASSERT_EQ(pdfs.size(), 1u);
    QFile pdf(QString::fromStdString(pdfs[0].string()));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    // Every PDF file starts with these five bytes.
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
    EXPECT_GT(pdf.size(), 2000);
}

} // namespace
} // namespace korvel
