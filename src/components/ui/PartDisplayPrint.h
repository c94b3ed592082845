#pragma once

#include "automation/Printer.h"
#include "components/PartScene.h"
#include "components/ui/PartSceneRenderer.h"

#include <QImage>
#include <QSize>

#include <memory>

namespace korvel {

class PartDisplayGraphics;

// Resolution of the picture printed for the part graphic, in dots per inch.
constexpr double kPartPrintDpi = 200.0;

// The scene drawn for paper into an image of the given size: white background, paper colours.
// wholePart fits everything onto the sheet; otherwise the sheet shows what the screen shows,
// enlarged to the sheet.
QImage RenderPartForPaper(const PartScene &scene, QSize size, bool wholePart,
                          const PartRenderOptions &texts);

// Prints the part graphic on the printer: a title line with date and time, then the picture
// filling the rest of the page, then ends the document. Error 5000 when there is no printer;
// the printer's own errors pass through. The picture goes through a temporary PNG file, which
// is removed afterwards.
void PrintPartGraphic(const PartDisplayGraphics &display, bool wholePart,
                      const std::shared_ptr<PrinterObject> &printer);

} // namespace korvel
