/*
 * Implements the orthographic camera. Project maps a world point through the rotation about the
 * centre, then scale and pan, into pixels, and Unproject inverts that on the plane through the
 * centre. Views, rotation, panning and zooming each change rotation, pan or scale, and the zooms
 * and SetCentreKeepingScreen correct pan so that chosen screen points stay put. Fit sets centre,
 * scale and pan together, falling back to a fixed extent when the points give no size.
 */
#include "components/PartSceneCamera.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace korvel {

namespace {

// Degrees of turn per pixel of mouse movement: half a turn across a 360-pixel drag.
constexpr double kRadiansPerPixel = kPi / 360.0;
// Free space left around fitted geometry, as a share of the view on each side.
constexpr double kFitMargin = 0.08;
// Part units shown across the view when there is nothing (or only one point) to fit.
constexpr double kEmptyExtent = 50.0;

Mat3 ViewFromToward(Vec3 toward, Vec3 worldUp)
{
    // The toward vector becomes the third row, and world up with its share along that vector
    // removed becomes the screen's up, so world z points up on screen for views 7 and 8.
    const Vec3 t = Normalized(toward);
    const Vec3 up = Normalized(worldUp - t * Dot(worldUp, t));
    const Vec3 right = Cross(up, t);
    return Mat3::FromRows(right, up, t);
}

} // namespace

void PartSceneCamera::SetViewport(int width, int height)
{
    m_width = std::max(width, 1);
    m_height = std::max(height, 1);
}

ScreenPoint PartSceneCamera::Project(Vec3 world) const
{
    const Vec3 v = m_rotation * (world - m_centre);
    return {m_width / 2.0 + m_panX + m_scale * v.x, m_height / 2.0 - (m_panY + m_scale * v.y), v.z};
}

Vec3 PartSceneCamera::Unproject(double x, double y) const
{
    const double vx = (x - m_width / 2.0 - m_panX) / m_scale;
    const double vy = (m_height / 2.0 - y - m_panY) / m_scale;
    // For an orthonormal rotation the transpose inverts it, so the first two rows carry the view
    // offsets back into world directions.
    return m_centre + m_rotation.row[0] * vx + m_rotation.row[1] * vy;
}

Mat3 PartSceneCamera::ViewRotation(int view)
{
    switch (view) {
    case 1:
        return Mat3::FromRows({1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    case 2:
        return Mat3::FromRows({1, 0, 0}, {0, -1, 0}, {0, 0, -1});
    case 3:
        return Mat3::FromRows({1, 0, 0}, {0, 0, 1}, {0, -1, 0});
    case 4:
        return Mat3::FromRows({-1, 0, 0}, {0, 0, 1}, {0, 1, 0});
    case 5:
        return Mat3::FromRows({0, -1, 0}, {0, 0, 1}, {-1, 0, 0});
    case 6:
        return Mat3::FromRows({0, 1, 0}, {0, 0, 1}, {1, 0, 0});
    case 7:
        return ViewFromToward({1, -1, 1}, {0, 0, 1});
    case 8:
        return ViewFromToward({-1, 1, 1}, {0, 0, 1});
    default:
        return Mat3::Identity();
    }
}

bool PartSceneCamera::SetView(int view)
{
    if (view < 1 || view > 8)
        return false;
    m_rotation = ViewRotation(view);
    return true;
}

void PartSceneCamera::Rotate(double dx, double dy)
{
    // Vertical movement turns about the screen's right axis and horizontal movement about its up
    // axis; multiplying on the left applies the turn in screen axes. A 90-pixel drag turns by
    // pi/4.
    const Mat3 turn = Mat3::Rotation({1, 0, 0}, dy * kRadiansPerPixel)
        * Mat3::Rotation({0, 1, 0}, dx * kRadiansPerPixel);
    m_rotation = turn * m_rotation;
    Orthonormalize();
}

void PartSceneCamera::Pan(double dx, double dy)
{
    m_panX += dx;
    m_panY -= dy;
}

void PartSceneCamera::ZoomAbout(double factor, double x, double y)
{
    // Rejects zero, negative, NaN and infinite factors before they reach the scale.
    if (!(factor > 0) || !std::isfinite(factor))
        return;
    const double oldScale = m_scale;
    m_scale *= factor;
    ClampScale();
    // This is the ratio actually applied after clamping, so the pan stays consistent when a limit
    // cuts the zoom short.
    const double applied = m_scale / oldScale;
    // Screen offsets from the middle of the view, y up.
    const double qx = x - m_width / 2.0;
    const double qy = m_height / 2.0 - y;
    // The point at offset q must stay at q: its new offset is newPan + applied·(q − pan), which
    // equals q for this pan.
    m_panX = qx + (m_panX - qx) * applied;
    m_panY = qy + (m_panY - qy) * applied;
}

void PartSceneCamera::ZoomToWindow(double x0, double y0, double x1, double y1)
{
    const double w = std::fabs(x1 - x0);
    const double h = std::fabs(y1 - y0);
    if (w < 1 || h < 1)
        return;
    // The smaller ratio makes the whole rectangle fit; e.g. a 160×60 window in a 640×480 view
    // gives min(4, 8) = 4.
    const double factor = std::min(m_width / w, m_height / h);
    const double cx = (x0 + x1) / 2.0;
    const double cy = (y0 + y1) / 2.0;
    const double qx = cx - m_width / 2.0;
    const double qy = m_height / 2.0 - cy;
    const double oldScale = m_scale;
    m_scale *= factor;
    ClampScale();
    const double applied = m_scale / oldScale;
    // Moves the window's middle to the middle of the view: its new offset newPan + applied·(q −
    // pan) becomes zero.
    m_panX = (m_panX - qx) * applied;
    m_panY = (m_panY - qy) * applied;
}

void PartSceneCamera::Fit(const std::vector<Vec3> &points, bool keepCentre)
{
    if (points.empty()) {
        if (!keepCentre)
            m_centre = {};
        // With no points, kEmptyExtent units span the shorter side, e.g. 480 / 50 = 9.6 pixels per
        // unit, and the pan then brings the world origin to the middle of the view.
        m_scale = std::min(m_width, m_height) / kEmptyExtent;
        const ScreenPoint origin = Project({});
        m_panX -= origin.x - m_width / 2.0;
        m_panY += origin.y - m_height / 2.0;
        return;
    }
    if (!keepCentre) {
        Vec3 low = points.front();
        Vec3 high = points.front();
        for (const Vec3 &p : points) {
            low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
            high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
        }
        m_centre = (low + high) * 0.5;
    }
    double minX = std::numeric_limits<double>::max();
    double minY = minX;
    double maxX = -minX;
    double maxY = -minX;
    for (const Vec3 &p : points) {
        const Vec3 v = m_rotation * (p - m_centre);
        minX = std::min(minX, v.x);
        maxX = std::max(maxX, v.x);
        minY = std::min(minY, v.y);
        maxY = std::max(maxY, v.y);
    }
    const double usable = 1.0 - 2.0 * kFitMargin;
    const double extentX = maxX - minX;
    const double extentY = maxY - minY;
    double scale = std::min(m_width, m_height) / kEmptyExtent;
    if (extentX > 1e-9 || extentY > 1e-9) {
        // An axis with no spread puts no limit on scale; e.g. extents of 100 by 50 in a 640×480
        // view give 5.376 and 8.064, so 5.376 is used.
        const double sx = extentX > 1e-9 ? m_width * usable / extentX : kMaxScale;
        const double sy = extentY > 1e-9 ? m_height * usable / extentY : kMaxScale;
        scale = std::min(sx, sy);
    }
    m_scale = scale;
    ClampScale();
    m_panX = -m_scale * (minX + maxX) / 2.0;
    m_panY = -m_scale * (minY + maxY) / 2.0;
}

void PartSceneCamera::SetCentreKeepingScreen(Vec3 centre)
{
    // Adding the new centre's screen offset from the old one to pan keeps every world point's
    // screen position unchanged.
    const Vec3 v = m_rotation * (centre - m_centre);
    m_panX += m_scale * v.x;
    m_panY += m_scale * v.y;
    m_centre = centre;
}

void PartSceneCamera::Orthonormalize()
{
    const Vec3 right = Normalized(m_rotation.row[0]);
    const Vec3 up = Normalized(m_rotation.row[1] - right * Dot(m_rotation.row[1], right));
    m_rotation = Mat3::FromRows(right, up, Cross(right, up));
}

void PartSceneCamera::ClampScale()
{
    m_scale = std::clamp(m_scale, kMinScale, kMaxScale);
}

} // namespace korvel
