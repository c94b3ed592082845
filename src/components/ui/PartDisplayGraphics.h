#pragma once

#include "automation/Printer.h"
#include "components/PartDisplayGraphicsLogic.h"
#include "components/ui/PartSceneRenderer.h"

#include <QImage>
#include <QPointer>

#include <memory>

class QWidget;

namespace korvel {

class PartDisplayWidget;

// The part display control registered as "PartViewLib.Graphics": PartDisplayGraphicsLogic with
// a widget (created on first use, for the window to embed) that paints the scene and passes the
// mouse to the scene's interaction, and printing. PrintGraphic raises error 5000 when the print
// cannot be done.
class PartDisplayGraphics : public PartDisplayGraphicsLogic
{
public:
    PartDisplayGraphics() = default;
    ~PartDisplayGraphics() override;

    // True prints the whole part fitted to the page, false the view as it is on the screen.
    void PrintGraphic(bool value) override;

    // The widget that shows the display; made on first call. Its Qt parent owns it once the
    // window embeds it; otherwise this control deletes it.
    QWidget *Widget();

    // Printers to print on; without one the display prints through the system's printers
    // (QtPrinterSystem: a PDF file in the folder named by KORVEL_PRINT_TO_PDF when that is set).
    void SetPrinterSystem(std::shared_ptr<PrinterSystem> printers);

    // What the renderer needs besides the scene: the texts of the current state.
    PartRenderOptions RenderOptions() const;
    // The scene as the widget would show it at the camera's viewport size.
    QImage Render() const;

protected:
    void ViewChanged() override;
    void VisibilityChanged(bool visible) override;

private:
    std::shared_ptr<PrinterSystem> m_printers;
    QPointer<PartDisplayWidget> m_widget;
};

// Registers the part display under "PartViewLib.Graphics" in the component registry.
void RegisterPartDisplay();

} // namespace korvel
