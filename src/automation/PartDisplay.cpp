#include "automation/PartDisplay.h"

namespace korvel {

// ORDER PartDisplayId: keep this table in the order of the enum.
const std::array<PartDisplayMember, 37> kPartDisplayMembers = {{
    {PartDisplayId::FirstColor, "FirstColor"},
    {PartDisplayId::SecondColor, "SecondColor"},
    {PartDisplayId::ProbePosition, "ProbePosition"},
    {PartDisplayId::TouchPoint, "TouchPoint"},
    {PartDisplayId::ClearProbeMarkers, "ClearProbeMarkers"},
    {PartDisplayId::DrawPoint, "DrawPoint"},
    {PartDisplayId::DrawLine, "DrawLine"},
    {PartDisplayId::DrawPlane, "DrawPlane"},
    {PartDisplayId::DrawCircle, "DrawCircle"},
    {PartDisplayId::DrawSphere, "DrawSphere"},
    {PartDisplayId::DrawCylinder, "DrawCylinder"},
    {PartDisplayId::DrawCone, "DrawCone"},
    {PartDisplayId::DrawEllipse, "DrawEllipse"},
    {PartDisplayId::DrawSlot, "DrawSlot"},
    {PartDisplayId::RemoveFeature, "RemoveFeature"},
    {PartDisplayId::SetItemList, "SetItemList"},
    {PartDisplayId::ClearDisplay, "ClearDisplay"},
    {PartDisplayId::SetResourceLibrary, "SetResourceLibrary"},
    {PartDisplayId::SetEditMode, "SetEditMode"},
    {PartDisplayId::TranslateMode, "TranslateMode"},
    {PartDisplayId::RotateMode, "RotateMode"},
    {PartDisplayId::PickRotationCenter, "PickRotationCenter"},
    {PartDisplayId::AutoScale, "AutoScale"},
    {PartDisplayId::ZoomIn, "ZoomIn"},
    {PartDisplayId::ZoomOut, "ZoomOut"},
    {PartDisplayId::ZoomWindow, "ZoomWindow"},
    {PartDisplayId::ZoomSlide, "ZoomSlide"},
    {PartDisplayId::SetTransformation, "SetTransformation"},
    {PartDisplayId::SetView, "SetView"},
    {PartDisplayId::ExportIges, "ExportIges"},
    {PartDisplayId::ExportDxf, "ExportDxf"},
    {PartDisplayId::ExportSmd, "ExportSmd"},
    {PartDisplayId::DrawOutline, "DrawOutline"},
    {PartDisplayId::SetShade, "SetShade"},
    {PartDisplayId::SetIconFlag, "SetIconFlag"},
    {PartDisplayId::CancelMode, "CancelMode"},
    {PartDisplayId::PrintGraphic, "PrintGraphic"},
}};

} // namespace korvel
