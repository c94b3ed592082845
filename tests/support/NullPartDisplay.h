/*
 * Gives tests a PartDisplay whose every call is accepted and ignored, so code that draws, zooms,
 * exports or switches modes can run with no window behind it. A fake derives from it and overrides
 * only the calls its test checks. Visible() is the one member with a return value; every other
 * member returns nothing and keeps no state.
 */
#pragma once

#include "automation/PartDisplay.h"

namespace korvel::test {

// A part display that does nothing and is always visible. Fakes override the members their test
// is about.
class NullPartDisplay : public PartDisplay
{
public:
    void SetFirstColor(int32_t) override { }
    void SetSecondColor(int32_t) override { }
    void ProbePosition(double, double, double) override { }
    void TouchPoint(double, double, double) override { }
    void ClearProbeMarkers() override { }
    // The Variant arguments of the draw calls come by reference but are never written, so a caller
    // that expects one filled in gets its own value back.
    void DrawPoint(double, double, double, Variant &) override { }
    void DrawLine(double, double, double, Variant &, double, double, double) override { }
    void DrawPlane(double, double, double, Variant &, double, double, double) override { }
    void DrawCircle(double, double, double, Variant &, double, double, double, double) override { }
    void DrawSphere(double, double, double, Variant &, double) override { }
    void DrawCylinder(double, double, double, Variant &, double, double, double, double) override {
    }
    void DrawCone(double, double, double, Variant &, double, double, double, double) override { }
    void DrawEllipse(double, double, double, Variant &, double, double, double, double, double,
                     double, double, double) override
    {
    }
    void DrawSlot(double, double, double, Variant &, double, double, double, double, double, double,
                  double) override
    {
    }
    void RemoveFeature(Variant &) override { }
    void SetItemList(int32_t, const Variant &) override { }
    void ClearDisplay() override { }
    void SetResourceLibrary(const std::string &) override { }
    void SetEditMode(bool) override { }
    void TranslateMode() override { }
    void RotateMode() override { }
    void PickRotationCenter() override { }
    void AutoScale() override { }
    void ZoomIn() override { }
    void ZoomOut() override { }
    void ZoomWindow() override { }
    void ZoomSlide() override { }
    // Like the view, zoom and mode calls around it, the transformation is discarded; nothing keeps
    // it for a later question.
    void SetTransformation(const std::array<double, 12> &) override { }
    void SetView(int32_t) override { }
    void ExportIges(const std::string &) override { }
    void ExportDxf(const std::string &) override { }
    void ExportSmd(const std::string &) override { }
    void DrawOutline(double, double, double, Variant &, double, double, double,
                     const std::array<double, 5> &) override
    {
    }
    void SetShade(bool) override { }
    // The flag is taken by reference but never written, so it keeps whatever the caller stored in
    // it.
    void SetIconFlag(bool &) override { }
    void CancelMode() override { }
    void PrintGraphic(bool) override { }
    void SetVisible(bool) override { }
    // Stays true even after SetVisible(false), since that call keeps nothing; a test that needs
    // the two to agree overrides both.
    bool Visible() override { return true; }
    // The sink is not kept, so no display event ever reaches the code under test through this
    // object.
    void SetEventSink(PartDisplayEvents *) override { }
};

} // namespace korvel::test
