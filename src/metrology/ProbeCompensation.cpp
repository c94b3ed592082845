/*
 * Offsets fitted features by the probe tip radius. Every Compensate checks the radius and resolves
 * the material side with Side. It turns that side into a sign of +1 or -1. It then either shifts a
 * point (plane, line) or changes a size through Shrunk, which refuses sizes that would not stay
 * positive. For FromApproach, Side sums the touches' normalized approach vectors projected on the
 * feature's outward direction at each touch. SurfacePoints resolves the side the same way but
 * moves the probe centres instead of the feature, and features come back as modified copies.
 */
#include "metrology/ProbeCompensation.h"

#include "metrology/MetrologyError.h"

#include <cmath>

namespace korvel::metrology {

namespace {

void CheckRadius(double tipRadius)
{
    // This check runs before the sign test because a NaN fails `tipRadius < 0` and would slip
    // through; a radius of zero is allowed and changes nothing.
    if (!std::isfinite(tipRadius))
        Raise(MetrologyError::NotFinite, "tip radius");
    if (tipRadius < 0)
        Raise(MetrologyError::BadArgument, "a negative tip radius");
}

// The side from the sum of the approach vectors along each touch's outward direction.
template<class Outward>
MaterialSide FromApproach(std::span<const Touch> touches, MaterialSide side, Outward outward)
{
    // A given Outward or Inward comes back untouched, so the touches need no approach vectors
    // then.
    if (side != MaterialSide::FromApproach)
        return side;
    double sum = 0;
    bool any = false;
    for (const auto &t : touches) {
        if (!t.HasApproach())
            continue;
        if (!t.approach.allFinite())
            Raise(MetrologyError::NotFinite, "approach vector");
        any = true;
        // Normalizing makes each touch vote by the cosine between its approach and the outward
        // direction, not by the vector's length; a sum of exactly 0 resolves to Outward.
        sum += t.approach.normalized().dot(outward(t.position));
    }
    if (!any)
        Raise(MetrologyError::BadArgument,
              "no approach vectors: say whether the material is inside or outside");
    // The probe moves towards the material.
    return sum >= 0 ? MaterialSide::Outward : MaterialSide::Inward;
}

// A point on the centre has no direction, so it gets the zero vector: it adds nothing to the side
// vote and stays in place in SurfacePoints.
Vector3 Radial(const Vector3 &p, const Vector3 &centre)
{
    const Vector3 d = p - centre;
    const double n = d.norm();
    return n > 0 ? Vector3(d / n) : Vector3::Zero();
}

Vector3 RadialFromAxis(const Vector3 &p, const Line &axis)
{
    Vector3 d = p - axis.point;
    // Subtracting the part along the axis leaves the perpendicular from it; this needs
    // axis.direction to be of unit length.
    d -= axis.direction * d.dot(axis.direction);
    const double n = d.norm();
    return n > 0 ? Vector3(d / n) : Vector3::Zero();
}

double Sign(MaterialSide side)
{
    return side == MaterialSide::Inward ? -1.0 : 1.0;
}

// by is signed. With radius 5 and tip 1, Inward gives 4 and Outward gives 6, while radius 1 Inward
// gives 0 and fails. The negated test also fails on a NaN sum.
double Shrunk(double size, double by)
{
    if (!(size + by > 0))
        Raise(MetrologyError::BadArgument, "the tip radius is larger than the feature");
    return size + by;
}

} // namespace

MaterialSide Side(std::span<const Touch> touches, const Plane &plane, MaterialSide side)
{
    return FromApproach(touches, side, [&](const Vector3 &) { return plane.normal; });
}

MaterialSide Side(std::span<const Touch> touches, const Vector3 &centre, MaterialSide side)
{
    return FromApproach(touches, side, [&](const Vector3 &p) { return Radial(p, centre); });
}

MaterialSide Side(std::span<const Touch> touches, const Line &axis, MaterialSide side)
{
    return FromApproach(touches, side, [&](const Vector3 &p) { return RadialFromAxis(p, axis); });
}

Plane Compensate(const Plane &plane, std::span<const Touch> touches, double tipRadius,
                 MaterialSide side)
{
    CheckRadius(tipRadius);
    Plane p = plane;
    p.point += plane.normal * (tipRadius * Sign(Side(touches, plane, side)));
    return p;
}

Circle Compensate(const Circle &circle, std::span<const Touch> touches, double tipRadius,
                  MaterialSide side)
{
    CheckRadius(tipRadius);
    Circle c = circle;
    const Line axis {circle.centre, circle.normal};
    // The circle's centre and normal form the axis whose radial directions tell a hole from a
    // boss.
    c.radius = Shrunk(circle.radius, tipRadius * Sign(Side(touches, axis, side)));
    return c;
}

Sphere Compensate(const Sphere &sphere, std::span<const Touch> touches, double tipRadius,
                  MaterialSide side)
{
    CheckRadius(tipRadius);
    Sphere s = sphere;
    s.radius = Shrunk(sphere.radius, tipRadius * Sign(Side(touches, sphere.centre, side)));
    return s;
}

Cylinder Compensate(const Cylinder &cylinder, std::span<const Touch> touches, double tipRadius,
                    MaterialSide side)
{
    CheckRadius(tipRadius);
    Cylinder c = cylinder;
    const Line axis {cylinder.point, cylinder.axis};
    c.radius = Shrunk(cylinder.radius, tipRadius * Sign(Side(touches, axis, side)));
    return c;
}

// The surface of a cone offset along its normal is a cone of the same angle whose radius at a
// given height differs by the offset over cos(half angle).
Cone Compensate(const Cone &cone, std::span<const Touch> touches, double tipRadius,
                MaterialSide side)
{
    CheckRadius(tipRadius);
    Cone c = cone;
    const Line axis {cone.point, cone.axis};
    c.radius = Shrunk(cone.radius,
                      tipRadius * Sign(Side(touches, axis, side)) / std::cos(cone.halfAngle));
    return c;
}

// The offset of an ellipse is no ellipse; both semi-axes move by the tip radius, which is exact
// at the four vertices.
Ellipse Compensate(const Ellipse &ellipse, std::span<const Touch> touches, double tipRadius,
                   MaterialSide side)
{
    CheckRadius(tipRadius);
    Ellipse e = ellipse;
    const Line axis {ellipse.centre, ellipse.normal};
    // Both semi-axes get one signed offset and each is checked on its own: 8 and 5 with tip 1
    // Inward give 7 and 4.
    const double by = tipRadius * Sign(Side(touches, axis, side));
    e.semiMajor = Shrunk(ellipse.semiMajor, by);
    e.semiMinor = Shrunk(ellipse.semiMinor, by);
    return e;
}

Slot Compensate(const Slot &slot, std::span<const Touch> touches, double tipRadius,
                MaterialSide side)
{
    CheckRadius(tipRadius);
    Slot s = slot;
    const Line axis {slot.centre, slot.normal};
    // The offset is doubled because each dimension spans two walls: width 10 with tip 1 on a boss
    // gives 8.
    const double by = 2 * tipRadius * Sign(Side(touches, axis, side));
    s.width = Shrunk(slot.width, by);
    s.length = Shrunk(slot.length, by);
    return s;
}

Line Compensate(const Line &line, const Plane &workingPlane, std::span<const Touch> touches,
                double tipRadius, MaterialSide side)
{
    CheckRadius(tipRadius);
    // left lies in the working plane, across the line. As the normal of a plane through the edge,
    // it lets the plane form of Side decide the material side, and the point then moves along it.
    const Vector3 left = workingPlane.normal.cross(line.direction).normalized();
    const Plane edge {line.point, left};
    Line l = line;
    l.point += left * (tipRadius * Sign(Side(touches, edge, side)));
    return l;
}

std::vector<Vector3> SurfacePoints(std::span<const Touch> touches, const Plane &plane,
                                   double tipRadius, MaterialSide side)
{
    CheckRadius(tipRadius);
    // One signed offset applies to every touch, along the plane's normal.
    const double s = Sign(Side(touches, plane, side)) * tipRadius;
    std::vector<Vector3> out;
    out.reserve(touches.size());
    for (const auto &t : touches)
        out.push_back(t.position + plane.normal * s);
    return out;
}

std::vector<Vector3> SurfacePoints(std::span<const Touch> touches, const Vector3 &centre,
                                   double tipRadius, MaterialSide side)
{
    CheckRadius(tipRadius);
    const double s = Sign(Side(touches, centre, side)) * tipRadius;
    std::vector<Vector3> out;
    out.reserve(touches.size());
    for (const auto &t : touches)
        out.push_back(t.position + Radial(t.position, centre) * s);
    return out;
}

std::vector<Vector3> SurfacePoints(std::span<const Touch> touches, const Line &axis,
                                   double tipRadius, MaterialSide side)
{
    CheckRadius(tipRadius);
    const double s = Sign(Side(touches, axis, side)) * tipRadius;
    std::vector<Vector3> out;
    out.reserve(touches.size());
    for (const auto &t : touches)
        out.push_back(t.position + RadialFromAxis(t.position, axis) * s);
    return out;
}

} // namespace korvel::metrology
