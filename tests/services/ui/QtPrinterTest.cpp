/*
 * Exercises QtPrinterSystem and its printer objects, with output written as PDF files into a
 * temporary folder named by the KORVEL_PRINT_TO_PDF environment variable. Each test sets that
 * variable through PdfFolder, builds the system, prints through the printer interface, and checks
 * the files written, their page counts via pdfinfo, measurements in twips, picture painting and
 * the NumberedError raised when output or a picture cannot be used.
 */
#include "services/ui/QtPrinter.h"

#include "automation/NumberedError.h"
#include "support/PdfInfo.h"
#include "support/TempDir.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

using namespace korvel;
using korvel::test::HavePdfInfo;
using korvel::test::PdfPages;
using korvel::test::TempDir;

namespace {

// Points KORVEL_PRINT_TO_PDF at a folder for the life of the object.
class PdfFolder
{
public:
    // Remembers any value already set so the destructor can put it back; the last setenv argument
    // of 1 overwrites it.
    explicit PdfFolder(const std::string &folder)
    {
        const char *previous = std::getenv("KORVEL_PRINT_TO_PDF");
        m_had = previous != nullptr;
        if (m_had)
            m_previous = previous;
        setenv("KORVEL_PRINT_TO_PDF", folder.c_str(), 1);
    }
    // Restores the earlier value, or removes the variable if there was none, so the next test sees
    // the environment as it was.
    ~PdfFolder()
    {
        if (m_had)
            setenv("KORVEL_PRINT_TO_PDF", m_previous.c_str(), 1);
        else
            unsetenv("KORVEL_PRINT_TO_PDF");
    }

private:
    bool m_had = false;
    std::string m_previous;
};

// Collects the full paths of .pdf files directly in the folder, not in subfolders.
std::set<std::string> PdfFiles(const std::string &folder)
{
    std::set<std::string> files;
    for (const auto &entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() == ".pdf")
            files.insert(entry.path().string());
    }
    return files;
}

TEST(QtPrinterTest, EachDocumentBecomesOnePdfWithItsPages)
{
    // PdfPages relies on pdfinfo, so without it the test is skipped rather than failed.
    if (!HavePdfInfo())
        GTEST_SKIP() << "pdfinfo (poppler-utils) is not installed";
    TempDir folder;
    PdfFolder pdf(folder.Path());
    QtPrinterSystem system;
    // The PDF printer is the only installed printer and is current from the start.
    EXPECT_EQ(system.CurrentPrinter(), QtPrinterSystem::kPdfPrinterName);
    EXPECT_EQ(system.InstalledPrinters(), (std::vector<std::string> {"Korvel PDF"}));
    auto printer = system.Printer();
    EXPECT_EQ(printer->DeviceName(), "Korvel PDF");

    printer->SetFontName("Courier New");
    printer->SetFontSize(12);
    printer->PrintLine("Page one");
    printer->NewPage();
    printer->PrintLine("Page two");
    // Two NewPage calls give the first document three pages.
    printer->NewPage();
    printer->SetForeColor(0x0000FF);
    printer->PrintLine("Page three in red");
    printer->EndDoc();

    // After EndDoc, this PrintLine starts a second document, which becomes a second file.
    printer->PrintLine("Second document");
    printer->EndDoc();
    printer->EndDoc(); // nothing open: no empty file

    const auto files = PdfFiles(folder.Path());
    ASSERT_EQ(files.size(), 2u);
    // WrittenFiles belongs to the concrete QtPrinterObject, so the printer is cast down to read
    // it.
    auto *qtPrinter = dynamic_cast<QtPrinterObject *>(printer.get());
    ASSERT_NE(qtPrinter, nullptr);
    ASSERT_EQ(qtPrinter->WrittenFiles().size(), 2u);
    EXPECT_EQ(PdfPages(qtPrinter->WrittenFiles()[0]), 3);
    EXPECT_EQ(PdfPages(qtPrinter->WrittenFiles()[1]), 1);
    EXPECT_NE(qtPrinter->WrittenFiles()[0], qtPrinter->WrittenFiles()[1]);
}

TEST(QtPrinterTest, MeasuresInTwips)
{
    TempDir folder;
    PdfFolder pdf(folder.Path());
    QtPrinterSystem system;
    auto printer = system.Printer();
    printer->SetFontName("Courier New");
    printer->SetFontSize(12);
    EXPECT_EQ(printer->FontSize(), 12);
    // A page is several inches high; a 12 point line is about a sixth of an inch.
    EXPECT_GT(printer->ScaleHeight(), 10 * 1440);
    EXPECT_LT(printer->ScaleHeight(), 17 * 1440);
    // A 12 point line is 240 twips (12 × 20), and the bounds of 200 to 400 leave room for line
    // spacing.
    EXPECT_GT(printer->TextHeight("Xg"), 200);
    EXPECT_LT(printer->TextHeight("Xg"), 400);
    EXPECT_GT(printer->TextWidth("XXXX"), printer->TextWidth("X"));

    printer->SetCurrentX(480);
    printer->SetCurrentY(1000);
    printer->PrintLine("moves down");
    // PrintLine returns to x 0 and moves down by the height of the printed text from y 1000.
    EXPECT_EQ(printer->CurrentX(), 0);
    EXPECT_NEAR(printer->CurrentY(), 1000 + printer->TextHeight("moves down"), 0.01);
    printer->EndDoc();
}

TEST(QtPrinterTest, PicturesArePaintedAndBadPicturesRaise)
{
    TempDir folder;
    PdfFolder pdf(folder.Path());
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(Qt::blue);
    const std::string picture = folder.File("pic.png");
    ASSERT_TRUE(image.save(QString::fromStdString(picture)));
    QtPrinterSystem system;
    auto printer = system.Printer();
    EXPECT_NO_THROW(printer->PaintPicture(picture, 480, 0));
    // An explicit width and height of 1440 × 960 twips is one inch by two thirds of an inch.
    EXPECT_NO_THROW(printer->PaintPicture(picture, 480, 600, 1440, 960));
    try {
        printer->PaintPicture(folder.File("missing.png"), 0, 0);
        ADD_FAILURE() << "no error raised";
    } catch (const NumberedError &error) {
        EXPECT_EQ(error.Number(), 5000);
    }
    printer->EndDoc();
    // The failed picture did not end the document, so EndDoc still writes one file.
    EXPECT_EQ(PdfFiles(folder.Path()).size(), 1u);
}

TEST(QtPrinterTest, AnUnwritableFolderRaisesInsteadOfPrintingNothing)
{
    PdfFolder pdf("/nonexistent/korvel/pdf");
    QtPrinterSystem system;
    auto printer = system.Printer();
    try {
        // The folder does not exist, so the first output raises error 5000 instead of being lost.
        printer->PrintLine("lost?");
        ADD_FAILURE() << "no error raised";
    } catch (const NumberedError &error) {
        EXPECT_EQ(error.Number(), 5000);
    }
}

TEST(QtPrinterTest, OnlyInstalledPrintersCanBecomeCurrent)
{
    TempDir folder;
    PdfFolder pdf(folder.Path());
    QtPrinterSystem system;
    // An unknown name returns false and leaves the current printer unchanged.
    EXPECT_FALSE(system.SetCurrentPrinter("No Such Printer"));
    EXPECT_EQ(system.CurrentPrinter(), "Korvel PDF");
    EXPECT_TRUE(system.SetCurrentPrinter("Korvel PDF"));
}

} // namespace
