#pragma once

#include "automation/PartDisplay.h"
#include "components/PartScene.h"
#include "components/PartSceneInteraction.h"

#include <cstdint>
#include <string>

namespace korvel {

// The part display control without its widget: every dispatch member of the contract but
// printing acts on a widget-independent scene, and the mouse input of the widget goes to the
// scene's interaction. PartDisplayGraphics (components/ui) adds the widget, the rendering and
// printing. Members raise error 5 for arguments they cannot draw (numbers that are not finite,
// a view or palette number out of range) and error 5000 when an export cannot be done.
class PartDisplayGraphicsLogic : public PartDisplay
{
public:
    // The ProgID the control is registered under; the source of its errors.
    static constexpr const char *kProgId = "PartViewLib.Graphics";

    PartDisplayGraphicsLogic();
    ~PartDisplayGraphicsLogic() override = default;
    PartDisplayGraphicsLogic(const PartDisplayGraphicsLogic &) = delete;
    PartDisplayGraphicsLogic &operator=(const PartDisplayGraphicsLogic &) = delete;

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
    void SetVisible(bool visible) override;
    bool Visible() override;
    void SetEventSink(PartDisplayEvents *sink) override;

    // Applies one geometry record (kind, then the elements of monitor event 17) as the handler
    // would: features, probe and touch markers. False for a kind that draws nothing.
    bool ApplyGeometryRecord(const Variant &record);

    PartScene &Scene() { return m_scene; }
    const PartScene &Scene() const { return m_scene; }
    PartSceneInteraction &Interaction() { return m_interaction; }
    const PartSceneInteraction &Interaction() const { return m_interaction; }
    // The language id the display's texts are in (1033 until a resource library is named).
    int32_t Language() const { return m_language; }

    // The texts of the current state in the display's language: the hint while a tool waits
    // ("" otherwise), the text shown when there is nothing to draw, the standard view's name
    // ("" for a view of its own).
    std::string HintText() const;
    std::string EmptyText() const;
    std::string ViewNameText() const;

    // Mouse input from the widget (pixels in the widget).
    void MousePress(double x, double y);
    void MouseMove(double x, double y);
    void MouseRelease(double x, double y);
    void MouseWheel(double angleDelta, double x, double y);
    // Two fingers moved apart (factor above 1) or together, about (x, y); ends any drag.
    void Pinch(double factor, double x, double y);
    // The widget's size changed.
    void Resized(int width, int height);

protected:
    // The scene or its view changed: the widget showing it is drawn again.
    virtual void ViewChanged() { }
    // SetVisible changed the visibility.
    virtual void VisibilityChanged(bool visible) { (void)visible; }

private:
    void GeometryChanged();
    void Raise(PartDisplayEvent event);
    void AddFeature(SceneFeature feature);
    void AddTouch(Vec3 position);
    void Export(int format, const std::string &file);

    PartScene m_scene;
    PartSceneInteraction m_interaction {m_scene};
    PartDisplayEvents *m_sink = nullptr;
    bool m_visible = true;
    int32_t m_language = 1033;
};

} // namespace korvel
