/*
 * Keeps the probe picture in step with tip events. ProcessData records the tip set or the chosen
 * tip. SelectTip reads the offsets and head indexes of reference tip 0 and of the chosen tip from
 * the configuration store, builds the model with BuildProbe and sets a default viewing direction.
 * ApplyView rebuilds the Draw2DWorld projection from the normal (m_vx, m_vy, m_vz) and reprojects
 * both the axis cross and the probe at m_scale. Rotate, Elevate and UpdateView change that normal
 * through ChangeView, which falls back to the last working view, while the mouse handlers only
 * store the steps that UpdateView applies. Initialize must run first, because it builds the axis
 * cross and reads the head setting that SelectTip uses.
 */
#include "monitors/ActiveTipHandlerLogic.h"

#include "automation/NumberedError.h"
#include "services/Contain.h"
#include "services/RegEntry.h"
#include "services/StringRes.h"

#include <algorithm>
#include <cmath>

namespace korvel {

namespace {

constexpr double kPi = 3.14159;
constexpr double kOctagon = 0.4142; // tan 22.5 degrees
// kAxisLength is in model units, where 1 is the largest of the tip's offsets and kProbeSize (see
// BuildProbe); kProbeSize and kHeadGap are in the store's offset units.
constexpr double kAxisLength = 1.3;
constexpr double kProbeSize = 500000;
constexpr double kHeadGap = 150000;
constexpr int kTipNameText = 44376;

struct Point3
{
    double x, y, z;
};

void AddLine(Draw2DSegment &segment, Point3 p1, Point3 p2, int32_t color = 0, int16_t width = 1,
             int16_t style = Draw2DObject::kSolid)
{
    Draw2DObject line;
    // SetLine resets colour, width and style, so they are set after it.
    line.SetLine(p1.x, p1.y, p1.z, p2.x, p2.y, p2.z);
    line.SetDrawColor(color);
    line.SetDrawWidth(width);
    line.SetDrawStyle(style);
    segment.Add(line);
}

void AddLabel(Draw2DSegment &segment, Point3 p, const std::string &text)
{
    Draw2DObject label;
    label.SetLabel(p.x, p.y, p.z, text);
    segment.Add(label);
}

// The corners of an octagon of half size h around the z axis at height z.
std::array<Point3, 8> Octagon(double h, double z)
{
    // k = h·tan 22.5° makes all eight sides equal: for h = 1 the side on x = 1 runs from y =
    // -0.4142 to 0.4142 (length 0.8284), and the slanted side from (1, 0.4142) to (0.4142, 1) has
    // the same length; the corners run in order around the axis so that AddRing joins neighbours.
    const double k = kOctagon * h;
    return {{{h, k, z},
             {k, h, z},
             {-k, h, z},
             {-h, k, z},
             {-h, -k, z},
             {-k, -h, z},
             {k, -h, z},
             {h, -k, z}}};
}

// The square of half side h around the z axis at height z.
std::array<Point3, 4> Square(double h, double z)
{
    return {{{h, h, z}, {-h, h, z}, {-h, -h, z}, {h, -h, z}}};
}

template<size_t N>
void AddRing(Draw2DSegment &segment, const std::array<Point3, N> &corners, int32_t color)
{
    // (i + 1) % N joins the last corner back to the first, closing the ring.
    for (size_t i = 0; i < N; ++i)
        AddLine(segment, corners[i], corners[(i + 1) % N], color);
}

template<size_t N>
void AddEdges(Draw2DSegment &segment, const std::array<Point3, N> &from,
              const std::array<Point3, N> &to, int32_t color)
{
    // Joins corner i of one ring to corner i of the other, so both rings must list their corners
    // in the same order, as Octagon and Square do for any size and height.
    for (size_t i = 0; i < N; ++i)
        AddLine(segment, from[i], to[i], color);
}

// A configuration value read as a number; a missing value counts as 0.
double OffsetValue(RegEntry &entry, const char *name)
{
    const std::string text = entry.GetString(name);
    // Empty text and text of spaces alone both take this path, so a blank entry is the same as a
    // missing one.
    if (text.find_first_not_of(' ') == std::string::npos)
        return 0;
    return Variant(text).ToDouble();
}

int16_t IndexValue(RegEntry &entry, const char *name)
{
    const std::string text = entry.GetString(name);
    if (text.find_first_not_of(' ') == std::string::npos)
        return 0;
    return Variant(text).ToInteger();
}

} // namespace

ActiveTipHandlerLogic::ActiveTipHandlerLogic() = default;

bool ActiveTipHandlerLogic::Initialize(TipController *controller, TipWindow *window)
{
    m_controller = controller;
    m_window = window;
    if (m_window) {
        // The tip arrives with the next tip event anyway.
        Contained("ActiveTipHandler.Initialize", [&] { m_window->PostCommand("TQB GT"); });
    }
    // The scale is 9% of the screen width in twips: the default 15360 twips gives lround(1382.4) =
    // 1382, the factor that ApplyView multiplies model coordinates by.
    const double screenTwips = ScreenWidthTwips();
    m_scale = static_cast<int32_t>(std::lround(screenTwips * 9 / 100));
    m_head = false;
    // Without a window, or when Contained reports that reading PH10Available failed, no head is
    // drawn and no head indexes are read.
    if (m_window) {
        if (!Contained("ActiveTipHandler.Initialize",
                       [&] { m_head = m_window->MachineProperty("PH10Available").ToBoolean(); }))
            m_head = false;
    }
    m_tipSet = "Prbstrg";
    m_tipName = "0";
    // The starting normal before the first tip; SelectTip resets it to the same values.
    m_vx = 1;
    m_vy = 1;
    m_vz = 0.3;
    // BuildAxes initializes m_view, so it must come before any ApplyView.
    BuildAxes();
    // Nothing is drawn until a tip model has been built.
    m_drawingReady = false;
    return true;
}

void ActiveTipHandlerLogic::Terminate()
{
    // Only the pointers are dropped and the built model stays; later calls skip every window and
    // controller step.
    m_window = nullptr;
    m_controller = nullptr;
}

void ActiveTipHandlerLogic::ProcessData(const Variant &data)
{
    // Kind 0 only records the tip set, and nothing is redrawn until the next tip event; kinds
    // other than 0, 1, 3 and 4 are ignored.
    const int16_t kind = data.At(0).ToInteger();
    switch (kind) {
    case 0:
        m_tipSet = data.At(1).ToString();
        break;
    case 1:
    case 3:
    case 4: {
        std::string tip = data.At(1).ToString();
        // An empty tip name is shown and looked up as reference tip 0.
        if (tip.empty())
            tip = "0";
        m_tipName = tip;
        SelectTip(m_tipSet, m_tipName);
        if (m_window)
            m_window->SetTipName(Variant(GetResString(kTipNameText) + m_tipName));
        break;
    }
    default:
        break;
    }
}

void ActiveTipHandlerLogic::SelectTip(const std::string &tipSet, const std::string &tip)
{
    // The whole build runs inside Contained, so a failure in the store, in BuildProbe or in
    // ApplyView ends the attempt and leaves drawn false.
    const bool drawn = Contained("ActiveTipHandler.SelectTip", [&] {
        double ox = 0, oy = 0, oz = 0;
        int16_t indexA = 0, indexB = 0;
        RegEntry entry;
        // Reference tip 0 gives the base offsets. The chosen tip's offsets are added to them,
        // while its indexes replace those of tip 0. Tip "0" itself, or a tip with no key, is drawn
        // with tip 0's values alone.
        const std::string referenceKey = "Probes\\" + tipSet + "\\0";
        if (entry.TestKey(referenceKey)) {
            entry.OpenKey(referenceKey);
            ox = OffsetValue(entry, "OffsetX");
            oy = OffsetValue(entry, "OffsetY");
            oz = OffsetValue(entry, "OffsetZ");
            if (m_head) {
                indexA = IndexValue(entry, "IndexA");
                indexB = IndexValue(entry, "IndexB");
            }
        }
        const std::string tipKey = "Probes\\" + tipSet + "\\" + tip;
        if (tip != "0" && entry.TestKey(tipKey)) {
            entry.OpenKey(tipKey);
            ox += OffsetValue(entry, "OffsetX");
            oy += OffsetValue(entry, "OffsetY");
            oz += OffsetValue(entry, "OffsetZ");
            indexA = m_head ? IndexValue(entry, "IndexA") : 0;
            indexB = m_head ? IndexValue(entry, "IndexB") : 0;
        }
        // Index values above 100 are negative indexes stored as a byte.
        if (indexB > 100)
            indexB = static_cast<int16_t>(indexB - 256);
        // Each index step is 7.5 degrees, turned into radians: indexA 12 gives 90 degrees, about
        // 1.5708.
        const double a = indexA * 7.5 * kPi / 180;
        const double b = indexB * 7.5 * kPi / 180;
        BuildProbe(ox, oy, oz, kProbeSize, m_head, a, b);

        if (m_window)
            m_window->SetNoValidTips("");
        m_vx = 1;
        m_vy = 1;
        m_vz = 0.3;
        // With indexB from 1 to 4 or from -23 to -20, the view starts at -15 degrees (345 after
        // SetViewAngle) instead of 15, which puts the eye on the negative x side instead of the
        // positive one.
        const bool fromOtherSide = (indexB >= 1 && indexB <= 4) || (indexB >= -23 && indexB <= -20);
        SetViewAngle(fromOtherSide ? -15 : 15);
        ApplyView();
        m_drawingReady = true;
        Repaint();
    });
    // After a failure the picture shows nothing rather than a half-built model.
    if (!drawn) {
        m_drawingReady = false;
        Repaint();
    }
}

void ActiveTipHandlerLogic::SetViewAngle(double angle)
{
    // fmod keeps the sign, so -15 stays -15 and becomes 345. The >= 360 check catches a tiny
    // negative remainder that rounds to 360 when 360 is added.
    angle = std::fmod(angle, 360.0);
    if (angle < 0)
        angle += 360;
    if (angle >= 360)
        angle = 0;
    m_angle = angle;
    // Only the horizontal part of the normal changes, on the unit circle: 0 degrees gives (0, -1)
    // and 90 gives about (1, 0), while m_vz keeps the tilt.
    m_vx = std::sin(angle * kPi / 180);
    m_vy = -std::cos(angle * kPi / 180);
}

void ActiveTipHandlerLogic::ApplyView()
{
    // The projection is parallel along the normal itself, so points fall straight onto the view
    // plane without shear. The transformation is rebuilt before the segments are reprojected,
    // because Transform reads the current matrix.
    m_view.SetViewReferencePoint(0, 0, 0.4);
    m_view.SetViewPlaneNormal(m_vx, m_vy, m_vz);
    m_view.SetParallel(m_vx, m_vy, m_vz);
    m_view.SetViewUp(0, 0, -1);
    m_view.MakeViewPlaneTransformation();
    // Both segments use m_scale rather than BuildAxes' 1000, so the axes and the probe share one
    // scale.
    m_axes.Transform(m_view, m_scale);
    m_probe.Transform(m_view, m_scale);
    Repaint();
}

template<typename Change>
void ActiveTipHandlerLogic::ChangeView(Change &&change)
{
    // The angle and normal are saved because the change writes the members before ApplyView can
    // fail.
    const double angle = m_angle, vx = m_vx, vy = m_vy, vz = m_vz;
    if (Contained("ActiveTipHandler.ChangeView", [&] {
            change();
            ApplyView();
        }))
        return;
    // A view the pipeline refuses (looking straight down the view-up axis) is not taken.
    m_angle = angle;
    m_vx = vx;
    m_vy = vy;
    m_vz = vz;
    // ApplyView runs again because SetViewPlaneNormal and SetParallel already stored the refused
    // values in m_view before the build threw. Only when the old view cannot be rebuilt either is
    // the picture emptied.
    if (!Contained("ActiveTipHandler.ChangeView", [&] { ApplyView(); })) {
        m_drawingReady = false;
        Repaint();
    }
}

void ActiveTipHandlerLogic::Rotate(bool direction)
{
    // SetViewAngle wraps the result, so a turn of -15 from 0 gives 345.
    ChangeView([&] { SetViewAngle(m_angle + (direction ? 15 : -15)); });
}

void ActiveTipHandlerLogic::Elevate(bool direction)
{
    // Only the z part of the normal changes, by 0.1 a call, and the angle is left alone.
    ChangeView([&] { m_vz += direction ? 0.1 : -0.1; });
}

ActiveTipHandlerLogic::Region ActiveTipHandlerLogic::RegionAt(double x, double y, double w,
                                                              double h)
{
    // A picture with no area counts as centre, so no step is chosen.
    if (w <= 0 || h <= 0)
        return Region::Centre;
    if (x >= w / 3 && x <= 2 * w / 3 && y >= h / 3 && y <= 2 * h / 3)
        return Region::Centre;
    // The picture's two diagonals split the area outside the middle third: d1 is the main
    // diagonal's y at x, and d2 is the other's. On 300 × 300, (50, 20) has d1 = 50 and is Top;
    // (50, 150) lies between 50 and 250 and is Left; (250, 20) has d2 = 50 and is Top.
    const double d1 = x * h / w;
    const double d2 = h - d1;
    if (x < w / 2) {
        if (y < d1)
            return Region::Top;
        if (y > d2)
            return Region::Bottom;
        return Region::Left;
    }
    if (y < d2)
        return Region::Top;
    if (y > d1)
        return Region::Bottom;
    return Region::Right;
}

void ActiveTipHandlerLogic::MouseMove(int, int, double x, double y)
{
    double width = 0, height = 0;
    // Without a picture size no region is found, and m_viewChanged keeps its value.
    if (!PictureSize(width, height))
        return;
    const Region region = RegionAt(x, y, width, height);
    m_viewChanged = region != Region::Centre;
    ShowRegionCursor(region);
}

void ActiveTipHandlerLogic::MouseDown(int, int, double x, double y)
{
    double width = 0, height = 0;
    if (!PictureSize(width, height))
        return;
    const Region region = RegionAt(x, y, width, height);
    m_viewChanged = region != Region::Centre;
    // A press stores one step and zeroes the other; a press in the centre leaves both steps as
    // they were.
    switch (region) {
    case Region::Top:
        m_elevationStep = 0.1;
        m_sideStep = 0;
        break;
    case Region::Bottom:
        m_elevationStep = -0.1;
        m_sideStep = 0;
        break;
    case Region::Left:
        m_sideStep = -0.1;
        m_elevationStep = 0;
        break;
    case Region::Right:
        m_sideStep = 0.1;
        m_elevationStep = 0;
        break;
    case Region::Centre:
        break;
    }
}

void ActiveTipHandlerLogic::UpdateView()
{
    ChangeView([&] {
        // m_vz is floored at 0 and m_vx is kept within ±kAxisLength (1.3). m_vy and m_angle stay,
        // so a sideways step does not show in ViewAngle.
        m_vz = std::max(m_vz + m_elevationStep, 0.0);
        m_vx = std::clamp(m_vx + m_sideStep, -kAxisLength, kAxisLength);
    });
}

void ActiveTipHandlerLogic::BuildAxes()
{
    // m_view is reset to its default before the axes are projected, at a fixed scale of 1000 until
    // the first ApplyView.
    m_view.Initialize();
    m_axes.Clear();
    const int32_t green = Draw2DObject::PaletteColor(2);
    const double l = kAxisLength;
    AddLine(m_axes, {-l, 0, 0}, {l, 0, 0}, green);
    AddLine(m_axes, {0, -l, 0}, {0, l, 0}, green);
    // The z axis reaches only l / 3 below the origin.
    AddLine(m_axes, {0, 0, -l / 3}, {0, 0, l}, green);
    AddLabel(m_axes, {-l, 0, 0}, "-X");
    AddLabel(m_axes, {l, 0, 0}, "+X");
    AddLabel(m_axes, {0, -l, 0}, "-Y");
    AddLabel(m_axes, {0, l, 0}, "+Y");
    AddLabel(m_axes, {0, 0, -l / 3}, "-Z");
    AddLabel(m_axes, {0, 0, l}, "+Z");
    m_axes.Transform(m_view, 1000);
}

void ActiveTipHandlerLogic::BuildProbe(double ox, double oy, double oz, double size, bool head,
                                       double a, double b)
{
    m_probe.Clear();
    // v is the largest of the absolute offsets and size, so the offsets x, y and z fall within -1
    // ... 1. For example, no offsets with size 500000 give v = 500000 and f = 0.5, while OffsetZ
    // 1000000 gives v = 1000000, z = -1 and f = 0.25.
    const double v = std::max({std::fabs(ox), std::fabs(oy), std::fabs(oz), size});
    const double x = ox / v;
    const double y = oy / v;
    // z is negated, so a positive OffsetZ is drawn below the origin.
    const double z = -oz / v;
    const double f = size / v / 2;

    // The probe end: a square around the z axis with short edges rising from its corners.
    const auto end = Square(f, z);
    // The end square reaches f on each side of the axis, and its rising edges are 0.1 high.
    const auto endTop = Square(f, z + 0.1);
    AddRing(m_probe, end, 0);
    AddEdges(m_probe, end, endTop, 0);

    if (head) {
        const int32_t red = Draw2DObject::Rgb(255, 0, 0);
        // The head box hangs kHeadGap below the end and is 2f tall: with v = 500000 and z = 0 it
        // runs from -0.3 down to -1.3.
        const double boxTop = z - kHeadGap / v;
        const double boxBottom = boxTop - 2 * f;
        AddRing(m_probe, Square(f, boxTop), red);
        AddEdges(m_probe, Square(f, boxTop), Square(f, boxBottom), red);
        AddRing(m_probe, Square(f, boxBottom), red);

        // The joint: small octagon, widening to the large one, straight, narrowing again.
        const double small = kOctagon * f;
        // slope = f - small is the drop of each sloping part, and the straight part is 2·small
        // tall. With f = 0.5, small = 0.2071 and slope = 0.2929, so the joint runs from -1.3 down
        // to -2.3.
        const double slope = f - kOctagon * f;
        const double z1 = boxBottom;
        const double z2 = z1 - slope;
        const double z3 = z2 - 2 * kOctagon * f;
        const double z4 = z3 - slope;
        AddRing(m_probe, Octagon(small, z1), red);
        AddEdges(m_probe, Octagon(small, z1), Octagon(f, z2), red);
        AddRing(m_probe, Octagon(f, z2), red);
        AddEdges(m_probe, Octagon(f, z2), Octagon(f, z3), red);
        AddRing(m_probe, Octagon(f, z3), red);
        AddEdges(m_probe, Octagon(f, z3), Octagon(small, z4), red);
        AddRing(m_probe, Octagon(small, z4), red);

        // The stylus starts f below the box and is as long as the vector (x, y, zc). a = 0 points
        // it straight down, and b turns the tilted stylus about the z axis.
        const double zc = boxBottom - f;
        const double length = std::sqrt(x * x + y * y + zc * zc);
        AddLine(m_probe, {0, 0, zc},
                {length * std::sin(a) * std::sin(b), -length * std::sin(a) * std::cos(b),
                 zc - length * std::cos(a)},
                red, 2);
    }

    const int32_t grey = Draw2DObject::PaletteColor(8);
    // Black width-3 lines show the z offset and the horizontal offset from the origin, and the
    // dotted grey lines complete the x-y rectangle of the offset.
    AddLine(m_probe, {0, 0, 0}, {0, 0, z}, 0, 3);
    AddLine(m_probe, {x, 0, 0}, {x, y, 0}, grey, 1, Draw2DObject::kDot);
    AddLine(m_probe, {0, y, 0}, {x, y, 0}, grey, 1, Draw2DObject::kDot);
    AddLine(m_probe, {0, 0, 0}, {x, y, 0}, 0, 3);
}

bool ActiveTipHandlerLogic::Tip0Calibrated()
{
    // The answer is recomputed on each call and also kept in m_tip0Calibrated.
    m_tip0Calibrated = CheckTip0Calibrated();
    return m_tip0Calibrated;
}

bool ActiveTipHandlerLogic::CheckTip0Calibrated()
{
    constexpr const char *kWhere = "ActiveTipHandler.CheckTip0Calibrated";
    double version = 0;
    // A missing window or a failed property read leaves the version at 0, which takes the older
    // path.
    if (!Contained(kWhere, [&] {
            if (m_window)
                version = m_window->MachineProperty("Version").ToDouble();
        }))
        version = 0;
    std::shared_ptr<CommonData> common;
    if (m_controller) {
        // A failed lookup leaves common null.
        Contained(kWhere, [&] { common = m_controller->CommonData(); });
    }
    // Versions from 103 on, or from 17.1 up to below 100, ask the controller: 17.1 and 103 do,
    // while 17.0 and 100 do not.
    if (version >= 103 || (version >= 17.1 && version < 100)) {
        // Newer controllers answer the question themselves.
        if (!m_controller)
            return false;
        // Without an answer from the controller the tip cannot be taken as calibrated.
        if (!Contained(kWhere, [&] { m_controller->AgentSendCommand(Variant("CF")); }))
            return false;
        // Once "CF" has been sent, s7 == 1 on the common data gives the answer; with no common
        // data the tip counts as calibrated.
        bool calibrated = true;
        if (common)
            Contained(kWhere, [&] { calibrated = common->s7() == 1; });
        return calibrated;
    }
    // On older controllers, an offline controller (common data present and MpOnLine false) counts
    // as calibrated. Otherwise the window's Tip0Calibrated property decides, and any failure gives
    // false.
    bool offLine = false;
    Contained(kWhere, [&] { offLine = common && !common->MpOnLine(); });
    if (offLine)
        return true;
    bool calibrated = false;
    Contained(kWhere, [&] {
        calibrated = m_window && m_window->MachineProperty("Tip0Calibrated").ToBoolean();
    });
    return calibrated;
}

} // namespace korvel
