/*
 * Implements the part display's dispatch contract on a PartScene. Each Draw member checks that its
 * numbers are finite, builds a SceneFeature and adds it; geometry records become features or
 * markers; view commands change the scene's camera, tool or drag mode. Geometry changes go through
 * GeometryChanged, which refits under auto-fit before calling ViewChanged, while view-only changes
 * call ViewChanged alone for the widget subclass to redraw. Mouse input goes to
 * PartSceneInteraction, and an event it returns on release reaches the sink if one is set. The
 * texts come from the resource strings in the language chosen by SetResourceLibrary.
 */
#include "components/PartDisplayGraphicsLogic.h"

#include "automation/GeometryRecord.h"
#include "automation/NumberedError.h"
#include "automation/TextUtil.h"
#include "components/CadExport.h"
#include "services/Contain.h"
#include "services/StringRes.h"

#include <cmath>
#include <optional>

namespace korvel {

namespace {

// The factor of ZoomIn; ZoomOut uses its inverse, so one of each gives back the same scale.
constexpr double kZoomStep = 1.25;

// Texts of the display (block 169000).
constexpr int32_t kTextPickCentre = 169001;
constexpr int32_t kTextZoomWindow = 169002;
constexpr int32_t kTextNoFeatures = 169003;
constexpr int32_t kTextZoomSlide = 169006;
// Captions of the standard views, "Top" to "Isometric 2".
constexpr int32_t kTextFirstView = 44348;

// Raises the invalid-procedure-call error with kProgId and the member as its source, e.g.
// PartViewLib.Graphics.DrawPoint.
[[noreturn]] void InvalidArgument(const char *member)
{
    throw NumberedError(static_cast<int32_t>(VbError::InvalidProcedureCall),
                        std::string(PartDisplayGraphicsLogic::kProgId) + "." + member,
                        VbErrorText(static_cast<int32_t>(VbError::InvalidProcedureCall)));
}

// Stops at the first NaN or infinity. The Draw members call it before touching the scene, so a
// failed call leaves the display as it was.
void RequireFinite(const char *member, std::initializer_list<double> values)
{
    for (double value : values) {
        if (!std::isfinite(value))
            InvalidArgument(member);
    }
}

// Empty, Null, arrays and objects give an empty label; any other variant gives its text.
std::string LabelText(const Variant &label)
{
    if (label.IsEmpty() || label.IsNull() || label.IsArray() || label.IsObject())
        return {};
    return label.ToString();
}

Vec3 ToVec(const GeometryVector &v)
{
    return {v.x, v.y, v.z};
}

// The feature a geometry record draws; nothing for marker kinds, kinds that draw nothing and
// values that are not finite. Error 9 or 13 for a record that is too short or not numeric.
std::optional<SceneFeature> FeatureFromRecord(const Variant &record)
{
    // A non-array or an empty array is no record; At(0) below needs at least one element.
    if (!record.IsArray() || record.ArraySize() == 0)
        return std::nullopt;
    // Kinds that draw no feature are turned away before the record is decoded.
    switch (FeatureKindOf(record.At(0).ToLong()).layout) {
    case GeometryLayout::None:
    case GeometryLayout::ProbeMarker:
    case GeometryLayout::TouchMarker:
    case GeometryLayout::ClearMarkers:
        return std::nullopt;
    default:
        break;
    }
    const GeometryRecord g = GeometryRecord::Decode(record);
    SceneFeature feature;
    feature.label = LabelText(g.label);
    switch (g.Layout()) {
    case GeometryLayout::Point:
        feature.kind = SceneFeatureKind::Point;
        break;
    case GeometryLayout::Plane:
        feature.kind = SceneFeatureKind::Plane;
        feature.direction = ToVec(g.direction);
        break;
    case GeometryLayout::Line:
        feature.kind = SceneFeatureKind::Line;
        feature.direction = ToVec(g.direction);
        break;
    case GeometryLayout::Circle:
        feature.kind = SceneFeatureKind::Circle;
        feature.direction = ToVec(g.direction);
        feature.size = g.size;
        break;
    case GeometryLayout::Cylinder:
        feature.kind = SceneFeatureKind::Cylinder;
        feature.direction = ToVec(g.direction);
        feature.size = g.size;
        break;
    case GeometryLayout::Cone:
        feature.kind = SceneFeatureKind::Cone;
        feature.direction = ToVec(g.direction);
        feature.size = g.size;
        break;
    case GeometryLayout::Sphere:
        feature.kind = SceneFeatureKind::Sphere;
        feature.size = g.size;
        break;
    case GeometryLayout::Ellipse:
        feature.kind = SceneFeatureKind::Ellipse;
        feature.direction = ToVec(g.direction);
        feature.size = g.size;
        feature.size2 = g.size2;
        feature.second = ToVec(g.second);
        break;
    case GeometryLayout::Slot:
    case GeometryLayout::SlotSkip9:
        feature.kind = SceneFeatureKind::Slot;
        feature.direction = ToVec(g.direction);
        feature.second = ToVec(g.second);
        feature.size = g.size;
        break;
    // An outline keeps its corners sorted per component: the low corner in position, the high one
    // in direction. So (5,0,2) and (1,3,2) give (1,0,2) and (5,3,2). It returns here so the
    // position assignment below does not overwrite the low corner.
    case GeometryLayout::Outline: {
        feature.kind = SceneFeatureKind::Outline;
        const Vec3 a = ToVec(g.position);
        const Vec3 b = ToVec(g.direction);
        feature.direction = {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
        feature.position = {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
        return IsFinite(feature.position) && IsFinite(feature.direction)
            ? std::optional<SceneFeature>(std::move(feature))
            : std::nullopt;
    }
    // Listed again only so the switch names every layout; these kinds have already returned above.
    case GeometryLayout::None:
    case GeometryLayout::ProbeMarker:
    case GeometryLayout::TouchMarker:
    case GeometryLayout::ClearMarkers:
        return std::nullopt;
    }
    // Every layout except outline takes its position here, after the switch.
    feature.position = ToVec(g.position);
    // A non-finite value drops the feature instead of raising an error.
    if (!IsFinite(feature.position) || !IsFinite(feature.direction) || !IsFinite(feature.second)
        || !std::isfinite(feature.size) || !std::isfinite(feature.size2))
        return std::nullopt;
    return feature;
}

// ENU maps straight to 1033. Any other code maps to the first id from 1025 to 7200 whose
// LanguageCode matches it, ignoring case. An unknown code also gives 1033.
int32_t LanguageOfCode(const std::string &code)
{
    if (EqualsNoCase(code, "ENU"))
        return 1033;
    for (int32_t id = 1025; id <= 7200; ++id) {
        if (EqualsNoCase(LanguageCode(id), code))
            return id;
    }
    return 1033;
}

} // namespace

// The scene is fitted once at construction, before any feature exists.
PartDisplayGraphicsLogic::PartDisplayGraphicsLogic()
{
    m_scene.Fit();
}

// Stores the flag and tells the subclass, even when the value did not change.
void PartDisplayGraphicsLogic::SetVisible(bool visible)
{
    m_visible = visible;
    VisibilityChanged(visible);
}

// A hint only while a tool waits or, with no tool, while slide-zoom dragging is set; empty
// otherwise.
std::string PartDisplayGraphicsLogic::HintText() const
{
    switch (m_scene.Tool()) {
    case SceneTool::PickRotationCenter:
        return GetResString(kTextPickCentre, m_language);
    case SceneTool::ZoomWindow:
        return GetResString(kTextZoomWindow, m_language);
    case SceneTool::None:
        if (m_scene.Drag() == DragMode::ZoomSlide)
            return GetResString(kTextZoomSlide, m_language);
        break;
    }
    return {};
}

std::string PartDisplayGraphicsLogic::EmptyText() const
{
    return GetResString(kTextNoFeatures, m_language);
}

// Views 1 to 8 map to captions two ids apart: view 3 reads 44348 + 2 * 2 = 44352; other views give
// an empty name.
std::string PartDisplayGraphicsLogic::ViewNameText() const
{
    if (m_scene.View() >= 1 && m_scene.View() <= 8)
        return GetResString(kTextFirstView + 2 * (m_scene.View() - 1), m_language);
    return {};
}

// Only palettes 1 to 7; out of range raises error 5 before the scene changes.
void PartDisplayGraphicsLogic::SetFirstColor(int32_t palette)
{
    if (palette < 1 || palette > 7)
        InvalidArgument("FirstColor");
    m_scene.SetFirstColor(palette);
    ViewChanged();
}

void PartDisplayGraphicsLogic::SetSecondColor(int32_t palette)
{
    if (palette < 1 || palette > 7)
        InvalidArgument("SecondColor");
    m_scene.SetSecondColor(palette);
    ViewChanged();
}

// Moves the probe marker; the view is only redrawn, with no refit.
void PartDisplayGraphicsLogic::ProbePosition(double x, double y, double z)
{
    RequireFinite("ProbePosition", {x, y, z});
    m_scene.SetProbePosition({x, y, z});
    ViewChanged();
}

// Adds the touch through AddTouch, which refits only when the touch falls outside the view.
void PartDisplayGraphicsLogic::TouchPoint(double x, double y, double z)
{
    RequireFinite("TouchPoint", {x, y, z});
    AddTouch({x, y, z});
    ViewChanged();
}

// Clearing markers counts as a geometry change, so an auto-fit view refits without them.
void PartDisplayGraphicsLogic::ClearProbeMarkers()
{
    m_scene.ClearProbeMarkers();
    GeometryChanged();
}

// The shared end of every Draw member: add, then refit under auto-fit and redraw.
void PartDisplayGraphicsLogic::AddFeature(SceneFeature feature)
{
    m_scene.AddFeature(std::move(feature));
    GeometryChanged();
}

void PartDisplayGraphicsLogic::DrawPoint(double x, double y, double z, Variant &label)
{
    RequireFinite("DrawPoint", {x, y, z});
    // Fields in order: kind, label, position, direction, second, size, size2; a point uses only
    // position.
    AddFeature({SceneFeatureKind::Point, LabelText(label), {x, y, z}, {}, {}, 0, 0});
}

void PartDisplayGraphicsLogic::DrawLine(double x, double y, double z, Variant &label, double i,
                                        double j, double k)
{
    RequireFinite("DrawLine", {x, y, z, i, j, k});
    AddFeature({SceneFeatureKind::Line, LabelText(label), {x, y, z}, {i, j, k}, {}, 0, 0});
}

void PartDisplayGraphicsLogic::DrawPlane(double x, double y, double z, Variant &label, double i,
                                         double j, double k)
{
    RequireFinite("DrawPlane", {x, y, z, i, j, k});
    AddFeature({SceneFeatureKind::Plane, LabelText(label), {x, y, z}, {i, j, k}, {}, 0, 0});
}

void PartDisplayGraphicsLogic::DrawCircle(double x, double y, double z, Variant &label, double i,
                                          double j, double k, double diameter)
{
    RequireFinite("DrawCircle", {x, y, z, i, j, k, diameter});
    AddFeature({SceneFeatureKind::Circle, LabelText(label), {x, y, z}, {i, j, k}, {}, diameter, 0});
}

void PartDisplayGraphicsLogic::DrawSphere(double x, double y, double z, Variant &label,
                                          double diameter)
{
    RequireFinite("DrawSphere", {x, y, z, diameter});
    AddFeature({SceneFeatureKind::Sphere, LabelText(label), {x, y, z}, {}, {}, diameter, 0});
}

void PartDisplayGraphicsLogic::DrawCylinder(double x, double y, double z, Variant &label, double i,
                                            double j, double k, double diameter)
{
    RequireFinite("DrawCylinder", {x, y, z, i, j, k, diameter});
    AddFeature(
        {SceneFeatureKind::Cylinder, LabelText(label), {x, y, z}, {i, j, k}, {}, diameter, 0});
}

void PartDisplayGraphicsLogic::DrawCone(double x, double y, double z, Variant &label, double i,
                                        double j, double k, double angle)
{
    RequireFinite("DrawCone", {x, y, z, i, j, k, angle});
    // The cone's angle goes into size, the field the other kinds use for a diameter.
    AddFeature({SceneFeatureKind::Cone, LabelText(label), {x, y, z}, {i, j, k}, {}, angle, 0});
}

void PartDisplayGraphicsLogic::DrawEllipse(double x, double y, double z, Variant &label, double i,
                                           double j, double k, double major, double minor, double u,
                                           double v, double w)
{
    RequireFinite("DrawEllipse", {x, y, z, i, j, k, major, minor, u, v, w});
    // major goes into size, minor into size2 and (u, v, w) into second.
    AddFeature({SceneFeatureKind::Ellipse,
                LabelText(label),
                {x, y, z},
                {i, j, k},
                {u, v, w},
                major,
                minor});
}

void PartDisplayGraphicsLogic::DrawSlot(double x, double y, double z, Variant &label, double i,
                                        double j, double k, double u, double v, double w,
                                        double width)
{
    RequireFinite("DrawSlot", {x, y, z, i, j, k, u, v, w, width});
    AddFeature(
        {SceneFeatureKind::Slot, LabelText(label), {x, y, z}, {i, j, k}, {u, v, w}, width, 0});
}

// The reserved numbers are ignored. The corners are sorted per component as FeatureFromRecord
// does, so position holds the low corner and direction the high one.
void PartDisplayGraphicsLogic::DrawOutline(double x1, double y1, double z1, Variant &label,
                                           double x2, double y2, double z2,
                                           const std::array<double, 5> &)
{
    RequireFinite("DrawOutline", {x1, y1, z1, x2, y2, z2});
    const Vec3 low {std::min(x1, x2), std::min(y1, y2), std::min(z1, z2)};
    const Vec3 high {std::max(x1, x2), std::max(y1, y2), std::max(z1, z2)};
    AddFeature({SceneFeatureKind::Outline, LabelText(label), low, high, {}, 0, 0});
}

// Removes by label text; it refits and redraws only when the scene reports that something was
// removed.
void PartDisplayGraphicsLogic::RemoveFeature(Variant &name)
{
    if (m_scene.RemoveFeature(LabelText(name)))
        GeometryChanged();
}

// Probe and touch records decode only their position, which must be finite. They then move the
// probe or add a touch and redraw. Clear-markers refits, and any other kind goes through
// FeatureFromRecord.
bool PartDisplayGraphicsLogic::ApplyGeometryRecord(const Variant &record)
{
    const GeometryLayout layout = FeatureKindOf(record.At(0).ToLong()).layout;
    if (layout == GeometryLayout::ProbeMarker || layout == GeometryLayout::TouchMarker) {
        const Vec3 position = ToVec(GeometryRecord::Decode(record).position);
        if (!IsFinite(position))
            return false;
        if (layout == GeometryLayout::ProbeMarker)
            m_scene.SetProbePosition(position);
        else
            AddTouch(position);
        ViewChanged();
        return true;
    }
    if (layout == GeometryLayout::ClearMarkers) {
        m_scene.ClearProbeMarkers();
        GeometryChanged();
        return true;
    }
    std::optional<SceneFeature> feature = FeatureFromRecord(record);
    if (!feature)
        return false;
    m_scene.AddFeature(std::move(*feature));
    GeometryChanged();
    return true;
}

// The count is checked before the scene changes: a negative count raises error 5, and a positive
// count beyond the array raises error 9. Errors from single records are contained, and the scene's
// lists are replaced in one call at the end.
void PartDisplayGraphicsLogic::SetItemList(int32_t count, const Variant &items)
{
    if (count < 0)
        InvalidArgument("SetItemList");
    if (count > 0 && (!items.IsArray() || items.ArraySize() < static_cast<size_t>(count)))
        throw NumberedError::Vb(VbError::SubscriptOutOfRange,
                                std::string(kProgId) + ".SetItemList");
    std::vector<std::string> texts;
    std::vector<SceneFeature> features;
    for (int32_t i = 0; i < count; ++i) {
        const Variant &item = items.At(static_cast<size_t>(i));
        if (item.IsArray()) {
            // A record that is too short or not numeric draws nothing; the rest still do.
            ContainedNumbered("PartDisplayGraphics.SetItemList", [&] {
                // A record that gives a feature joins the new list; a non-empty one that gives
                // none is handed to ApplyGeometryRecord, which applies marker kinds to the scene
                // at once.
                if (std::optional<SceneFeature> feature = FeatureFromRecord(item))
                    features.push_back(std::move(*feature));
                else if (item.ArraySize() > 0)
                    ApplyGeometryRecord(item);
            });
        } else if (!item.IsEmpty() && !item.IsNull() && !item.IsObject()) {
            // Other scalars are shown as text; Empty, Null and objects are skipped.
            texts.push_back(item.ToString());
        }
    }
    m_scene.SetItemList(std::move(texts), std::move(features));
    GeometryChanged();
}

// Aborts any interaction first, then empties the scene and returns to auto-fit with no picked
// centre.
void PartDisplayGraphicsLogic::ClearDisplay()
{
    m_interaction.Abort();
    m_scene.Clear();
    m_scene.SetAutoFit(true);
    m_scene.SetCentrePicked(false);
    GeometryChanged();
}

void PartDisplayGraphicsLogic::SetResourceLibrary(const std::string &libraryName)
{
    // Only the first three characters after trimming blanks are matched; a shorter name is matched
    // whole.
    const std::string_view name = TrimBlanks(libraryName);
    m_language = LanguageOfCode(std::string(name.substr(0, 3)));
    ViewChanged();
}

// Leaving edit mode clears the selection, so no selected label stays shown.
void PartDisplayGraphicsLogic::SetEditMode(bool value)
{
    m_scene.SetEditMode(value);
    if (!value)
        m_scene.SetSelected({});
    ViewChanged();
}

void PartDisplayGraphicsLogic::TranslateMode()
{
    m_scene.SetDrag(DragMode::Translate);
    ViewChanged();
}

void PartDisplayGraphicsLogic::RotateMode()
{
    m_scene.SetDrag(DragMode::Rotate);
    ViewChanged();
}

void PartDisplayGraphicsLogic::ZoomSlide()
{
    m_scene.SetDrag(DragMode::ZoomSlide);
    ViewChanged();
}

// Aborts a running interaction before arming the tool, so a drag already started does not finish
// under the new tool.
void PartDisplayGraphicsLogic::PickRotationCenter()
{
    m_interaction.Abort();
    m_scene.SetTool(SceneTool::PickRotationCenter);
    ViewChanged();
}

void PartDisplayGraphicsLogic::ZoomWindow()
{
    m_interaction.Abort();
    m_scene.SetTool(SceneTool::ZoomWindow);
    ViewChanged();
}

void PartDisplayGraphicsLogic::CancelMode()
{
    m_interaction.Abort();
    m_scene.SetTool(SceneTool::None);
    ViewChanged();
}

// Turns auto-fit back on, so later geometry changes refit too.
void PartDisplayGraphicsLogic::AutoScale()
{
    m_scene.SetAutoFit(true);
    m_scene.Fit();
    ViewChanged();
}

// Zooms about the viewport centre and turns auto-fit off, so new geometry no longer resets the
// zoom.
void PartDisplayGraphicsLogic::ZoomIn()
{
    PartSceneCamera &camera = m_scene.Camera();
    camera.ZoomAbout(kZoomStep, camera.Width() / 2.0, camera.Height() / 2.0);
    m_scene.SetAutoFit(false);
    ViewChanged();
}

void PartDisplayGraphicsLogic::ZoomOut()
{
    PartSceneCamera &camera = m_scene.Camera();
    camera.ZoomAbout(1.0 / kZoomStep, camera.Width() / 2.0, camera.Height() / 2.0);
    m_scene.SetAutoFit(false);
    ViewChanged();
}

// All twelve numbers are checked before any is used. t[0..2] is the translation and t[3..11] holds
// the rotation's rows in order.
void PartDisplayGraphicsLogic::SetTransformation(const std::array<double, 12> &t)
{
    for (double value : t) {
        if (!std::isfinite(value))
            InvalidArgument("SetTransformation");
    }
    m_scene.SetTransformation(
        Mat3::FromRows({t[3], t[4], t[5]}, {t[6], t[7], t[8]}, {t[9], t[10], t[11]}),
        {t[0], t[1], t[2]});
    GeometryChanged();
}

// The camera checks the view number and rejects it with error 5; the scene keeps the number for
// ViewNameText and fits the new view.
void PartDisplayGraphicsLogic::SetView(int32_t view)
{
    if (!m_scene.Camera().SetView(view))
        InvalidArgument("SetView");
    m_scene.SetViewNumber(view);
    m_scene.SetAutoFit(true);
    m_scene.Fit();
    ViewChanged();
}

// format picks IGES, DXF or SMD as 0, 1 or 2; the three Export members pass only these.
void PartDisplayGraphicsLogic::Export(int format, const std::string &file)
{
    const CadExportFormat kinds[3]
        = {CadExportFormat::Iges, CadExportFormat::Dxf, CadExportFormat::Smd};
    ExportScene(m_scene, kinds[format], file);
}

void PartDisplayGraphicsLogic::ExportIges(const std::string &file)
{
    Export(0, file);
}

void PartDisplayGraphicsLogic::ExportDxf(const std::string &file)
{
    Export(1, file);
}

void PartDisplayGraphicsLogic::ExportSmd(const std::string &file)
{
    Export(2, file);
}

void PartDisplayGraphicsLogic::SetShade(bool shade)
{
    m_scene.SetShaded(shade);
    ViewChanged();
}

// The argument is overwritten with the state the scene now shows, which may differ from the state
// requested.
void PartDisplayGraphicsLogic::SetIconFlag(bool &showIcons)
{
    m_scene.SetShowIcons(showIcons);
    showIcons = m_scene.ShowIcons();
    ViewChanged();
}

bool PartDisplayGraphicsLogic::Visible()
{
    return m_visible;
}

void PartDisplayGraphicsLogic::SetEventSink(PartDisplayEvents *sink)
{
    m_sink = sink;
}

void PartDisplayGraphicsLogic::MousePress(double x, double y)
{
    m_interaction.Press(x, y);
    ViewChanged();
}

void PartDisplayGraphicsLogic::MouseMove(double x, double y)
{
    if (m_interaction.Move(x, y))
        ViewChanged();
}

// Redraws before raising the event, so a handler finds the released state already shown.
void PartDisplayGraphicsLogic::MouseRelease(double x, double y)
{
    const std::optional<PartDisplayEvent> event = m_interaction.Release(x, y);
    ViewChanged();
    if (event)
        Raise(*event);
}

void PartDisplayGraphicsLogic::MouseWheel(double angleDelta, double x, double y)
{
    m_interaction.Wheel(angleDelta, x, y);
    ViewChanged();
}

void PartDisplayGraphicsLogic::Pinch(double factor, double x, double y)
{
    // The first finger started a drag; a pinch is no drag.
    m_interaction.Abort();
    // Zero, negative, NaN and infinite factors are ignored once the drag is aborted; NaN fails the
    // first test.
    if (!(factor > 0) || !std::isfinite(factor))
        return;
    m_scene.Camera().ZoomAbout(factor, x, y);
    m_scene.SetAutoFit(false);
    ViewChanged();
}

// The viewport is set first, so a fit uses the new size.
void PartDisplayGraphicsLogic::Resized(int width, int height)
{
    m_scene.Camera().SetViewport(width, height);
    if (m_scene.AutoFit())
        m_scene.Fit();
    ViewChanged();
}

// The touch is always stored; without auto-fit nothing more happens.
void PartDisplayGraphicsLogic::AddTouch(Vec3 position)
{
    m_scene.AddTouchPoint(position);
    if (!m_scene.AutoFit())
        return;
    // A scan sends thousands of touches: fit again only when one falls outside the view.
    const PartSceneCamera &camera = m_scene.Camera();
    // Projects the touch after the scene's transformation; a point exactly on the edge, x equal to
    // Width, still counts as inside.
    const ScreenPoint p = camera.Project(m_scene.ToWorld(position));
    if (p.x < 0 || p.y < 0 || p.x > camera.Width() || p.y > camera.Height())
        m_scene.Fit();
}

// Shared by every geometry change: refits only under auto-fit, then redraws.
void PartDisplayGraphicsLogic::GeometryChanged()
{
    if (m_scene.AutoFit())
        m_scene.Fit();
    ViewChanged();
}

// Without a sink the event is dropped.
void PartDisplayGraphicsLogic::Raise(PartDisplayEvent event)
{
    if (m_sink)
        m_sink->PartDisplayEventRaised(event);
}

} // namespace korvel
