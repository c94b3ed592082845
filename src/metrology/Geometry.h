#pragma once

// The value types of the measuring chain: features as plain structs in millimetres and
// radians, directions as unit vectors. Positions are machine (or frame) coordinates.

#include <Eigen/Core>
#include <Eigen/Geometry>

namespace korvel::metrology {

using Vector2 = Eigen::Vector2d;
using Vector3 = Eigen::Vector3d;
using Matrix3 = Eigen::Matrix3d;

// A touch: the probe centre where it touched and the direction the probe moved when it touched
// (towards the material). approach is the zero vector when the machine did not report it.
struct Touch
{
    Vector3 position = Vector3::Zero();
    Vector3 approach = Vector3::Zero();
    bool HasApproach() const { return approach.squaredNorm() > 0; }
};

// A plane through point with unit normal. Fitted planes have point at the centroid.
struct Plane
{
    Vector3 point = Vector3::Zero();
    Vector3 normal = Vector3::UnitZ();
};

// A line through point with unit direction. Fitted lines have point at the centroid and
// length the extent of the points along the direction.
struct Line
{
    Vector3 point = Vector3::Zero();
    Vector3 direction = Vector3::UnitX();
    double length = 0;
};

// A circle: centre, unit normal of its plane, radius.
struct Circle
{
    Vector3 centre = Vector3::Zero();
    Vector3 normal = Vector3::UnitZ();
    double radius = 0;
};

struct Sphere
{
    Vector3 centre = Vector3::Zero();
    double radius = 0;
};

// A cylinder: point on the axis (fitted: the foot of the points' centroid), unit axis, radius,
// length the extent of the points along the axis.
struct Cylinder
{
    Vector3 point = Vector3::Zero();
    Vector3 axis = Vector3::UnitZ();
    double radius = 0;
    double length = 0;
};

// A cone: point on the axis (fitted: the foot of the points' centroid), unit axis pointing
// from the apex towards the wider end, the radius at point and the half angle (0 < a < pi/2).
// Kept this way because the apex is far away and ill-conditioned for slim cones.
struct Cone
{
    Vector3 point = Vector3::Zero();
    Vector3 axis = Vector3::UnitZ();
    double radius = 0;
    double halfAngle = 0;
    double length = 0; // extent of the points along the axis
    // The apex: point - axis * radius / tan(halfAngle).
    Vector3 Apex() const;
};

// An ellipse in a plane: centre, unit normal, unit major axis direction (perpendicular to the
// normal), semi-axes a >= b > 0.
struct Ellipse
{
    Vector3 centre = Vector3::Zero();
    Vector3 normal = Vector3::UnitZ();
    Vector3 majorAxis = Vector3::UnitX();
    double semiMajor = 0;
    double semiMinor = 0;
};

// A round-ended slot (two parallel lines joined by two half circles) in a plane: centre, unit
// normal, unit long axis, overall length end to end, width (= twice the end radius).
struct Slot
{
    Vector3 centre = Vector3::Zero();
    Vector3 normal = Vector3::UnitZ();
    Vector3 axis = Vector3::UnitX();
    double length = 0;
    double width = 0;
};

// Two unit vectors perpendicular to normal and to each other (u, v, normal right-handed).
void PlaneBasis(const Vector3 &normal, Vector3 &u, Vector3 &v);

} // namespace korvel::metrology
