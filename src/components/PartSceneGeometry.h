#pragma once

#include "components/PartSceneMath.h"

#include <optional>
#include <string>
#include <vector>

namespace korvel {

// What a feature of the part display is, from the geometry the host hands over.
enum class SceneFeatureKind {
    Point,
    Line,
    Plane,
    Circle,
    Sphere,
    Cylinder,
    Cone,
    Ellipse,
    Slot,
    Outline
};

// One drawn feature in part coordinates, as it came in:
//   Point     position
//   Line      position = start, direction = direction times length
//   Plane     position = centre, direction = normal
//   Circle    position = centre, direction = normal, size = diameter
//   Sphere    position = centre, size = diameter
//   Cylinder  position = axis start, direction = axis times length, size = diameter
//   Cone      position = apex, direction = axis times length, size = full angle in degrees
//   Ellipse   position = centre, direction = normal, size = major, size2 = minor,
//             second = major-axis direction
//   Slot      position = centre, direction = normal, second = long axis times length,
//             size = width
//   Outline   position = minimum corner, direction = maximum corner
struct SceneFeature
{
    SceneFeatureKind kind = SceneFeatureKind::Point;
    std::string label;
    Vec3 position;
    Vec3 direction;
    Vec3 second;
    double size = 0;
    double size2 = 0;
};

// Side of the square drawn for a plane, in part units (a plane has no extent of its own).
constexpr double kPlanePatchSize = 20.0;
// Largest half angle drawn for a cone; a wider cone is drawn at this angle.
constexpr double kMaxConeHalfAngle = 85.0 * kPi / 180.0;

// A circle, an arc, an ellipse or an elliptic arc: the points centre + xAxis * rx * cos(t) +
// yAxis * ry * sin(t) for t from start to end (radians, counter-clockwise about the normal,
// yAxis = normal x xAxis). A closed curve runs from 0 to 2 pi.
struct ShapeArc
{
    Vec3 centre;
    Vec3 normal {0, 0, 1};
    Vec3 xAxis {1, 0, 0};
    double radiusX = 0;
    double radiusY = 0;
    double start = 0;
    double end = 2 * kPi;

    Vec3 YAxis() const { return Cross(normal, xAxis); }
    Vec3 PointAt(double angle) const;
    bool IsClosed() const { return end - start >= 2 * kPi - 1e-12; }
    bool IsCircular() const { return radiusX == radiusY; }
};

struct ShapeSegment
{
    Vec3 a;
    Vec3 b;
};

// A flat polygon, filled when the display shades.
struct ShapeFace
{
    std::vector<Vec3> corners;
};

// Everything drawn for one feature, in world coordinates (the part transformation applied).
struct FeatureShape
{
    SceneFeatureKind kind = SceneFeatureKind::Point;
    std::string label;
    std::vector<ShapeSegment> segments;
    std::vector<ShapeArc> arcs;
    std::vector<Vec3> points; // point markers
    std::vector<ShapeFace> faces;
    // A sphere also gets its outline as seen from the viewer, which depends on the view.
    std::optional<std::pair<Vec3, double>> sphere; // centre, radius
    Vec3 anchor; // where the icon and the label go
    bool dashed = false;

    // The points that describe the shape's extent (arc points sampled), for fitting the view
    // and picking; filled by BuildShape.
    std::vector<Vec3> extent;
    const std::vector<Vec3> &ExtentPoints() const { return extent; }
    // Computes extent from the curves.
    void ComputeExtent();
    // Points worth snapping to: centres, ends, corners.
    std::vector<Vec3> KeyPoints() const;
};

// The shape of a feature under the part transformation world = rotation * part + translation.
FeatureShape BuildShape(const SceneFeature &feature, const Mat3 &rotation, Vec3 translation);

// The arc as a polyline, with about segmentsPerTurn segments for a full turn (at least 2).
std::vector<Vec3> Tessellate(const ShapeArc &arc, int segmentsPerTurn = 72);

} // namespace korvel
