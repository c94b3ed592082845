/*
 * Connects the part display logic to Qt. It creates the widget on first request, passes visibility
 * and view changes to that widget while it exists, renders the scene into an image and prints
 * through a printer system. The printer system is built on first print unless SetPrinterSystem
 * supplied one. The widget is held in a QPointer, which turns null once an embedding Qt parent
 * deletes it, so every later use checks it first.
 */
#include "components/ui/PartDisplayGraphics.h"

#include "automation/ComponentRegistry.h"
#include "components/ui/PartDisplayPrint.h"
#include "components/ui/PartDisplayWidget.h"
#include "services/ui/QtPrinter.h"

#include <QPainter>

namespace korvel {

PartDisplayGraphics::~PartDisplayGraphics()
{
    // data() is null when no widget was made or its Qt parent already deleted it, and deleting
    // null does nothing.
    delete m_widget.data();
}

void PartDisplayGraphics::PrintGraphic(bool value)
{
    // Built only on the first print when none was set; later prints reuse the same system.
    if (!m_printers)
        m_printers = std::make_shared<QtPrinterSystem>();
    PrintPartGraphic(*this, value, m_printers->Printer());
}

void PartDisplayGraphics::VisibilityChanged(bool visible)
{
    // Before the first Widget call there is nothing to change; Widget applies Visible() itself
    // when it creates one.
    if (m_widget)
        m_widget->setVisible(visible);
}

QWidget *PartDisplayGraphics::Widget()
{
    if (!m_widget) {
        m_widget = new PartDisplayWidget(*this);
        // Not shown here: a widget without a parent would open as a window of its own. It shows
        // with the window that embeds it, unless the display was hidden.
        if (!Visible())
            m_widget->hide();
    }
    return m_widget;
}

void PartDisplayGraphics::SetPrinterSystem(std::shared_ptr<PrinterSystem> printers)
{
    m_printers = std::move(printers);
}

PartRenderOptions PartDisplayGraphics::RenderOptions() const
{
    PartRenderOptions options;
    options.hint = QString::fromStdString(HintText());
    options.emptyText = QString::fromStdString(EmptyText());
    options.viewName = QString::fromStdString(ViewNameText());
    options.band = Interaction().Band();
    return options;
}

QImage PartDisplayGraphics::Render() const
{
    const PartSceneCamera &camera = Scene().Camera();
    // Sized to the camera viewport, which is the rectangle the renderer fills with the background
    // colour.
    QImage image(camera.Width(), camera.Height(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    PartSceneRenderer::Paint(painter, Scene(), RenderOptions());
    // Ends painting on the image before it is returned by value.
    painter.end();
    return image;
}

void PartDisplayGraphics::ViewChanged()
{
    // update() only schedules a repaint, so several view changes before the next event-loop turn
    // produce one paint.
    if (m_widget)
        m_widget->update();
}

void RegisterPartDisplay()
{
    // Each request from the registry gets a new control of its own.
    ComponentRegistry::Instance().Register(PartDisplayGraphics::kProgId, [] {
        return std::static_pointer_cast<AutomationObject>(std::make_shared<PartDisplayGraphics>());
    });
}

} // namespace korvel
