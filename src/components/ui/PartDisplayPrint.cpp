/*
 * Prints the part display. It writes a title and time-stamp line, then sizes a bitmap to the page
 * space left below it at kPartPrintDpi, capped at kMaxPictureSide. It renders a copy of the scene
 * into that bitmap with paper colours, saves it as a temporary PNG, has the printer paint that
 * file under the title and ends the document. Working on a copy leaves the on-screen camera and
 * tool untouched.
 */
#include "components/ui/PartDisplayPrint.h"

#include "automation/NumberedError.h"
#include "components/ui/PartDisplayGraphics.h"
#include "services/Settings.h"
#include "services/StringRes.h"

#include <QDateTime>
#include <QDir>
#include <QFontDatabase>
#include <QFontInfo>
#include <QPainter>
#include <QTemporaryFile>

#include <algorithm>

namespace korvel {

namespace {

constexpr int32_t kTextTitle = 169004; // "Part graphic"
constexpr int32_t kTextNoPrinter = 169008; // "No printer is available"
constexpr double kTwipsPerInch = 1440.0;
constexpr const char *kSource = "PartViewLib.Graphics.PrintGraphic";
// Largest side of the printed picture in pixels, whatever the paper.
constexpr int kMaxPictureSide = 4000;

[[noreturn]] void NoPrinter()
{
    // An empty resource lookup falls back to the built-in English text.
    std::string text = GetResString(kTextNoPrinter);
    if (text.empty())
        text = "No printer is available";
    throw NumberedError(kGeneralError, kSource, text);
}

} // namespace

QImage RenderPartForPaper(const PartScene &scene, QSize size, bool wholePart,
                          const PartRenderOptions &texts)
{
    PartScene paper = scene;
    PartSceneCamera &camera = paper.Camera();
    // Read from the original scene, because the copy's viewport is replaced on the next line.
    const double screenWidth = scene.Camera().Width();
    const double screenHeight = scene.Camera().Height();
    camera.SetViewport(size.width(), size.height());
    if (wholePart) {
        paper.Fit();
    } else {
        // The same view, the screen's area enlarged to the sheet.
        const double factor = std::min(size.width() / screenWidth, size.height() / screenHeight);
        camera.ZoomAbout(factor, size.width() / 2.0, size.height() / 2.0);
    }
    paper.SetTool(SceneTool::None);
    // Fresh options carry only the empty and view-name texts, so no hint and no rubber band reach
    // paper.
    PartRenderOptions options;
    options.print = true;
    // Scales every pen width, font and offset in the renderer: at 200 dpi one 96-dpi screen pixel
    // becomes about 2.08 picture pixels.
    options.pixelScale = kPartPrintDpi / 96.0;
    options.emptyText = texts.emptyText;
    options.viewName = texts.viewName;
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    PartSceneRenderer::Paint(painter, paper, options);
    painter.end();
    return image;
}

void PrintPartGraphic(const PartDisplayGraphics &display, bool wholePart,
                      const std::shared_ptr<PrinterObject> &printer)
{
    if (!printer)
        NoPrinter();
    std::string title = GetResString(kTextTitle, display.Language());
    if (title.empty())
        title = "Part graphic";
    const std::string stamp
        = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm")).toStdString();
    // The family the system font resolves to (some platforms leave the requested one empty).
    printer->SetFontName(
        QFontInfo(QFontDatabase::systemFont(QFontDatabase::GeneralFont)).family().toStdString());
    printer->SetFontSize(12);
    printer->SetForeColor(0);
    printer->SetCurrentX(0);
    printer->SetCurrentY(0);
    printer->PrintLine(title + "    " + stamp);
    // Leaves 120 units below the title, a twelfth of an inch in the twips the conversions below
    // assume.
    const double top = printer->CurrentY() + 120;
    const double width = printer->ScaleWidth();
    const double height = printer->ScaleHeight() - top;
    // Written as negations so a NaN size is refused as well as zero or negative.
    if (!(width > 0) || !(height > 0))
        NoPrinter();
    // A 15000-twip side is 15000 / 1440 * 200 = 2083 pixels, under 4000, so scale is 1; a
    // 30000-twip side would be 4167 pixels, giving a scale of about 0.96.
    const double scale = std::min(
        1.0, kMaxPictureSide / (std::max(width, height) / kTwipsPerInch * kPartPrintDpi));
    // Never below one pixel per side, however small the page. Both sides come from the same width
    // and height that are painted below, so the picture keeps its proportions.
    const QSize pixels(
        std::max(1, static_cast<int>(width / kTwipsPerInch * kPartPrintDpi * scale)),
        std::max(1, static_cast<int>(height / kTwipsPerInch * kPartPrintDpi * scale)));
    const QImage image
        = RenderPartForPaper(display.Scene(), pixels, wholePart, display.RenderOptions());

    // QTemporaryFile removes the file when it goes out of scope, which is after EndDoc.
    QTemporaryFile file(QDir(QString::fromStdString(TempFolder()))
                            .filePath(QStringLiteral("korvel-part-XXXXXX.png")));
    // The steps short-circuit: the first failure stops the rest and reports the file's error text.
    if (!file.open() || !image.save(&file, "PNG") || !file.flush())
        throw NumberedError(kGeneralError, kSource, file.errorString().toStdString());
    printer->PaintPicture(file.fileName().toStdString(), 0, top, width, height);
    printer->EndDoc();
}

} // namespace korvel
