/*
 * Turns pointer presses, drags, releases and wheel turns into camera changes and tool results on
 * the shared PartScene. Press records the start point and, for the zoom-window tool, opens a
 * rubber band. Move marks the press as a drag once it leaves the tap slop, then either stretches
 * the band or rotates, pans or zooms the camera by the scene's drag mode. Release replays the last
 * move, then finishes the waiting tool or, with no tool and in edit mode, selects a feature on a
 * tap. Zooms, pans and rotations made here switch the scene's auto-fit off through Manual.
 */
#include "components/PartSceneInteraction.h"

#include <cmath>

namespace korvel {

namespace {

// Zoom factor per pixel of vertical drag in the zoom-slide mode (doubles over about 140 px).
constexpr double kSlidePerPixel = 1.005;
// Zoom factor of a tap in the zoom-window tool: the tapped point comes to the middle, twice
// as large.
constexpr double kTapZoom = 2.0;

// Screen distance in pixels from a projected point to the pointer; both pick methods compare it
// with kSnapRadius.
double Distance(ScreenPoint p, double x, double y)
{
    return std::hypot(p.x - x, p.y - y);
}

} // namespace

void PartSceneInteraction::Press(double x, double y)
{
    m_pressed = true;
    m_moved = false;
    m_startX = m_lastX = x;
    m_startY = m_lastY = y;
    // The band starts as a zero-size rectangle at the press point; Move only stretches a band that
    // already exists.
    if (m_scene.Tool() == SceneTool::ZoomWindow)
        m_band = RubberBand {x, y, x, y};
}

bool PartSceneInteraction::Move(double x, double y)
{
    if (!m_pressed)
        return false;
    // Once the pointer strays more than kTapSlop from the press point, the press stays a drag even
    // if it comes back. For example, a press at (100, 100) moved to (104, 105) is about 6.4 px
    // away, which is more than 6.
    if (std::hypot(x - m_startX, y - m_startY) > kTapSlop)
        m_moved = true;
    // Deltas are taken from the previous Move, not from the press, so each call applies only the
    // newest step. The last point is updated before the early returns, so motion inside the slop
    // is dropped rather than applied later.
    const double dx = x - m_lastX;
    const double dy = y - m_lastY;
    m_lastX = x;
    m_lastY = y;
    switch (m_scene.Tool()) {
    case SceneTool::ZoomWindow:
        if (m_band) {
            m_band->x1 = x;
            m_band->y1 = y;
        }
        // True so the stretched band is repainted.
        return true;
    case SceneTool::PickRotationCenter:
        // The rotation-centre tool ignores motion and acts only on release.
        return false;
    case SceneTool::None:
        break;
    }
    if (!m_moved)
        return false;
    PartSceneCamera &camera = m_scene.Camera();
    switch (m_scene.Drag()) {
    case DragMode::Rotate:
        camera.Rotate(dx, dy);
        // A free rotation leaves any numbered view, so the view number goes to 0.
        m_scene.SetViewNumber(0);
        break;
    case DragMode::Translate:
        camera.Pan(dx, dy);
        break;
    case DragMode::ZoomSlide:
        // Dragging upward (negative dy) gives a factor above 1. For example, dy = -140 gives
        // 1.005^140, about 2.01. The zoom is about the view centre, not the pointer.
        camera.ZoomAbout(std::pow(kSlidePerPixel, -dy), camera.Width() / 2.0,
                         camera.Height() / 2.0);
        break;
    }
    Manual();
    return true;
}

std::optional<PartDisplayEvent> PartSceneInteraction::Release(double x, double y)
{
    if (!m_pressed)
        return std::nullopt;
    // The release point is applied as a last Move, so m_moved and the band reflect it before the
    // tool decides.
    Move(x, y);
    m_pressed = false;
    PartSceneCamera &camera = m_scene.Camera();
    switch (m_scene.Tool()) {
    case SceneTool::ZoomWindow: {
        // Without a band, the release point stands in as a zero-size band, which falls to the tap
        // branch.
        const RubberBand band = m_band.value_or(RubberBand {x, y, x, y});
        m_band.reset();
        // A band narrower than 2 px on either side counts as a tap: the view zooms by kTapZoom
        // about (x, y), then pans by the offset from (x, y) to the view centre.
        if (m_moved && std::fabs(band.x1 - band.x0) >= 2 && std::fabs(band.y1 - band.y0) >= 2) {
            camera.ZoomToWindow(band.x0, band.y0, band.x1, band.y1);
        } else {
            camera.ZoomAbout(kTapZoom, x, y);
            camera.Pan(camera.Width() / 2.0 - x, camera.Height() / 2.0 - y);
        }
        Manual();
        // Both tools are one-shot; they are cleared once they have acted.
        m_scene.SetTool(SceneTool::None);
        return PartDisplayEvent::ZoomWindowDone;
    }
    case SceneTool::PickRotationCenter:
        if (m_moved)
            return std::nullopt; // a drag is no pick: the tool keeps waiting for a tap
        camera.SetCentreKeepingScreen(PickPoint(x, y));
        m_scene.SetCentrePicked(true);
        m_scene.SetTool(SceneTool::None);
        return PartDisplayEvent::RotationCenterPicked;
    case SceneTool::None:
        // PickFeature yields an empty label when no feature lies within the snap radius.
        if (!m_moved && m_scene.EditMode())
            m_scene.SetSelected(PickFeature(x, y));
        return std::nullopt;
    }
    return std::nullopt;
}

void PartSceneInteraction::Wheel(double angleDelta, double x, double y)
{
    if (angleDelta == 0)
        return;
    // Each 120 units zooms by 1.25, so -120 gives 0.8 and 60 gives about 1.118.
    m_scene.Camera().ZoomAbout(std::pow(1.25, angleDelta / 120.0), x, y);
    Manual();
}

void PartSceneInteraction::Abort()
{
    // The current tool stays set; only the press state is dropped.
    m_pressed = false;
    m_moved = false;
    m_band.reset();
}

Vec3 PartSceneInteraction::PickPoint(double x, double y) const
{
    const PartSceneCamera &camera = m_scene.Camera();
    // Only points within kSnapRadius count. With "<=", a later point at an equal distance wins, so
    // touch points beat key points on ties.
    double best = kSnapRadius;
    std::optional<Vec3> found;
    auto consider = [&](Vec3 world) {
        const double distance = Distance(camera.Project(world), x, y);
        if (distance <= best) {
            best = distance;
            found = world;
        }
    };
    for (const FeatureShape &shape : m_scene.Shapes()) {
        for (const Vec3 &point : shape.KeyPoints())
            consider(point);
    }
    for (const Vec3 &touch : m_scene.TouchPoints())
        consider(m_scene.ToWorld(touch));
    return found ? *found : camera.Unproject(x, y);
}

std::string PartSceneInteraction::PickFeature(double x, double y) const
{
    const PartSceneCamera &camera = m_scene.Camera();
    // The shape owning the nearest extent point wins, and later shapes win ties.
    double best = kSnapRadius;
    std::string label;
    for (const FeatureShape &shape : m_scene.Shapes()) {
        for (const Vec3 &point : shape.ExtentPoints()) {
            const double distance = Distance(camera.Project(point), x, y);
            if (distance <= best) {
                best = distance;
                label = shape.label;
            }
        }
    }
    return label;
}

void PartSceneInteraction::Manual()
{
    m_scene.SetAutoFit(false);
}

} // namespace korvel
