#pragma once

#include "automation/Variant.h"

#include <array>
#include <cstdint>
#include <string>

namespace korvel {

// Dispatch ids of the part display ("PartViewLib.Graphics"); one row per member of PartDisplay.
enum class PartDisplayId : int32_t {
    FirstColor = 2,
    SecondColor = 3,
    ProbePosition = 6,
    TouchPoint = 7,
    ClearProbeMarkers = 8,
    DrawPoint = 9,
    DrawLine = 10,
    DrawPlane = 11,
    DrawCircle = 12,
    DrawSphere = 13,
    DrawCylinder = 14,
    DrawCone = 15,
    DrawEllipse = 16,
    DrawSlot = 17,
    RemoveFeature = 18,
    SetItemList = 19,
    ClearDisplay = 20,
    SetResourceLibrary = 21,
    SetEditMode = 23,
    TranslateMode = 24,
    RotateMode = 25,
    PickRotationCenter = 26,
    AutoScale = 27,
    ZoomIn = 28,
    ZoomOut = 29,
    ZoomWindow = 30,
    ZoomSlide = 31,
    SetTransformation = 33,
    SetView = 35,
    ExportIges = 36,
    ExportDxf = 37,
    ExportSmd = 38,
    DrawOutline = 39,
    SetShade = 42,
    SetIconFlag = 43,
    CancelMode = 44,
    PrintGraphic = 45,
};

// Events the part display raises to its owner.
enum class PartDisplayEvent : int32_t {
    RotationCenterPicked = 9,
    ZoomWindowDone = 11,
};

class PartDisplayEvents
{
public:
    virtual ~PartDisplayEvents() = default;
    virtual void PartDisplayEventRaised(PartDisplayEvent event) = 0;
};

// The part display control. Positions and sizes are reals; the label of a feature is passed
// unconverted and by reference.
class PartDisplay : public virtual AutomationObject
{
public:
    // Palette numbers: 1 red, 2 green, 3 blue, 4 magenta, 5 cyan, 6 white, 7 yellow.
    virtual void SetFirstColor(int32_t palette) = 0; // 2
    virtual void SetSecondColor(int32_t palette) = 0; // 3
    virtual void ProbePosition(double x, double y, double z) = 0; // 6
    virtual void TouchPoint(double x, double y, double z) = 0; // 7
    virtual void ClearProbeMarkers() = 0; // 8
    virtual void DrawPoint(double x, double y, double z, Variant &label) = 0; // 9
    virtual void DrawLine(double x, double y, double z, Variant &label, double i, double j,
                          double k)
        = 0; // 10
    virtual void DrawPlane(double x, double y, double z, Variant &label, double i, double j,
                           double k)
        = 0; // 11
    virtual void DrawCircle(double x, double y, double z, Variant &label, double i, double j,
                            double k, double diameter)
        = 0; // 12
    virtual void DrawSphere(double x, double y, double z, Variant &label, double diameter)
        = 0; // 13
    virtual void DrawCylinder(double x, double y, double z, Variant &label, double i, double j,
                              double k, double diameter)
        = 0; // 14
    virtual void DrawCone(double x, double y, double z, Variant &label, double i, double j,
                          double k, double angle)
        = 0; // 15
    virtual void DrawEllipse(double x, double y, double z, Variant &label, double i, double j,
                             double k, double major, double minor, double u, double v,
                             double w)
        = 0; // 16
    virtual void DrawSlot(double x, double y, double z, Variant &label, double i, double j,
                          double k, double u, double v, double w, double width)
        = 0; // 17
    virtual void RemoveFeature(Variant &name) = 0; // 18
    virtual void SetItemList(int32_t count, const Variant &items) = 0; // 19
    virtual void ClearDisplay() = 0; // 20
    virtual void SetResourceLibrary(const std::string &libraryName) = 0; // 21
    virtual void SetEditMode(bool value) = 0; // 23
    virtual void TranslateMode() = 0; // 24
    virtual void RotateMode() = 0; // 25
    virtual void PickRotationCenter() = 0; // 26, raises event 9
    virtual void AutoScale() = 0; // 27
    virtual void ZoomIn() = 0; // 28
    virtual void ZoomOut() = 0; // 29
    virtual void ZoomWindow() = 0; // 30, raises event 11
    virtual void ZoomSlide() = 0; // 31
    // Translation x, y, z, then the nine cells of the rotation matrix row by row.
    virtual void SetTransformation(const std::array<double, 12> &transformation) = 0; // 33
    // View direction 1 to 8.
    virtual void SetView(int32_t view) = 0; // 35
    virtual void ExportIges(const std::string &file) = 0; // 36
    virtual void ExportDxf(const std::string &file) = 0; // 37
    virtual void ExportSmd(const std::string &file) = 0; // 38
    // The part's outline box: minimum corner, label, maximum corner, five reserved values.
    virtual void DrawOutline(double x1, double y1, double z1, Variant &label, double x2, double y2,
                             double z2, const std::array<double, 5> &reserved)
        = 0; // 39
    virtual void SetShade(bool shade) = 0; // 42
    virtual void SetIconFlag(bool &showIcons) = 0; // 43
    // Cancels a pending rotation-centre pick or zoom window.
    virtual void CancelMode() = 0; // 44
    virtual void PrintGraphic(bool value) = 0; // 45
    virtual void SetVisible(bool visible) = 0; // "Visible"
    virtual bool Visible() = 0;

    virtual void SetEventSink(PartDisplayEvents *sink) = 0;
};

// The table of dispatch ids in member order, for tools that list or call them by number.
struct PartDisplayMember
{
    PartDisplayId id;
    const char *name;
};
extern const std::array<PartDisplayMember, 37> kPartDisplayMembers;

} // namespace korvel
