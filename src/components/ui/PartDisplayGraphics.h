#pragma once

#include "automation/PartDisplay.h"
#include "automation/Printer.h"
#include "components/PartScene.h"
#include "components/PartSceneInteraction.h"
#include "components/ui/PartSceneRenderer.h"

#include <QImage>
#include <QPointer>

#include <memory>

class QWidget;

namespace korvel {

class PartDisplayWidget;

// The part display control registered as "PartViewLib.Graphics": every dispatch member of the
// contract acts on a widget-independent scene; a widget (created on first use, for the window
// to embed) paints it and passes the mouse to the scene's interaction. Members raise error 5
// for arguments they cannot draw (numbers that are not finite, a view or palette number out of
// range) and error 5000 when an export or a print cannot be done.
class PartDisplayGraphics : public PartDisplay
{
public:
    static constexpr const char *kProgId = "PartViewLib.Graphics";

    PartDisplayGraphics();
    ~PartDisplayGraphics() override;
    PartDisplayGraphics(const PartDisplayGraphics &) = delete;
    PartDisplayGraphics &operator=(const PartDisplayGraphics &) = delete;

    void SetFirstColor(int32_t palette) override;
    void SetSecondColor(int32_t palette) override;
    void ProbePosition(double x, double y, double z) override;
    void TouchPoint(double x, double y, double z) override;
    void ClearProbeMarkers() override;
    void DrawPoint(double x, double y, double z, Variant &label) override;
    void DrawLine(double x, double y, double z, Variant &label, double i, double j,
                  double k) override;
    void DrawPlane(double x, double y, double z, Variant &label, double i, double j,
                   double k) override;
    void DrawCircle(double x, double y, double z, Variant &label, double i, double j, double k,
                    double diameter) override;
    void DrawSphere(double x, double y, double z, Variant &label, double diameter) override;
    void DrawCylinder(double x, double y, double z, Variant &label, double i, double j, double k,
                      double diameter) override;
    void DrawCone(double x, double y, double z, Variant &label, double i, double j, double k,
                  double angle) override;
    void DrawEllipse(double x, double y, double z, Variant &label, double i, double j, double k,
                     double major, double minor, double u, double v, double w) override;
    void DrawSlot(double x, double y, double z, Variant &label, double i, double j, double k,
                  double u, double v, double w, double width) override;
    void RemoveFeature(Variant &name) override;
    // Items that are arrays are geometry records laid out as monitor event 17 (kind first);
    // other items are texts shown as a list at the top left. The list replaces the last one.
    void SetItemList(int32_t count, const Variant &items) override;
    void ClearDisplay() override;
    // The language of the display's own texts: the three-letter code the name begins with.
    void SetResourceLibrary(const std::string &libraryName) override;
    // With edit mode on, a tap selects the nearest feature and shows its label.
    void SetEditMode(bool value) override;
    void TranslateMode() override;
    void RotateMode() override;
    void PickRotationCenter() override;
    void AutoScale() override;
    void ZoomIn() override;
    void ZoomOut() override;
    void ZoomWindow() override;
    // A vertical drag then zooms.
    void ZoomSlide() override;
    void SetTransformation(const std::array<double, 12> &transformation) override;
    void SetView(int32_t view) override;
    void ExportIges(const std::string &file) override;
    void ExportDxf(const std::string &file) override;
    void ExportSmd(const std::string &file) override;
    void DrawOutline(double x1, double y1, double z1, Variant &label, double x2, double y2,
                     double z2, const std::array<double, 5> &reserved) override;
    void SetShade(bool shade) override;
    // Gives back the state now shown.
    void SetIconFlag(bool &showIcons) override;
    void CancelMode() override;
    // True prints the whole part fitted to the page, false the view as it is on the screen.
    void PrintGraphic(bool value) override;
    void SetVisible(bool visible) override;
    bool Visible() override;
    void SetEventSink(PartDisplayEvents *sink) override;

    // Applies one geometry record (kind, then the elements of monitor event 17) as the handler
    // would: features, probe and touch markers. False for a kind that draws nothing.
    bool ApplyGeometryRecord(const Variant &record);

    // The widget that shows the display; made on first call. Its Qt parent owns it once the
    // window embeds it; otherwise this control deletes it.
    QWidget *Widget();

    // Printers to print on; without one the display prints through the system's printers
    // (QtPrinterSystem: a PDF file in the folder named by KORVEL_PRINT_TO_PDF when that is set).
    void SetPrinterSystem(std::shared_ptr<PrinterSystem> printers);

    PartScene &Scene() { return m_scene; }
    const PartScene &Scene() const { return m_scene; }
    PartSceneInteraction &Interaction() { return m_interaction; }
    // The language id the display's texts are in (1033 until a resource library is named).
    int32_t Language() const { return m_language; }

    // What the renderer needs besides the scene: the texts of the current state.
    PartRenderOptions RenderOptions() const;
    // The scene as the widget would show it at the camera's viewport size.
    QImage Render() const;

    // Mouse input from the widget (pixels in the widget).
    void MousePress(double x, double y);
    void MouseMove(double x, double y);
    void MouseRelease(double x, double y);
    void MouseWheel(double angleDelta, double x, double y);
    // Two fingers moved apart (factor above 1) or together, about (x, y); ends any drag.
    void Pinch(double factor, double x, double y);
    // The widget's size changed.
    void Resized(int width, int height);

private:
    void GeometryChanged();
    void ViewChanged();
    void Raise(PartDisplayEvent event);
    void AddFeature(SceneFeature feature);
    void AddTouch(Vec3 position);
    void Export(int format, const std::string &file);

    PartScene m_scene;
    PartSceneInteraction m_interaction {m_scene};
    PartDisplayEvents *m_sink = nullptr;
    std::shared_ptr<PrinterSystem> m_printers;
    QPointer<PartDisplayWidget> m_widget;
    bool m_visible = true;
    int32_t m_language = 1033;
};

// Registers the part display under "PartViewLib.Graphics" in the component registry.
void RegisterPartDisplay();

} // namespace korvel
