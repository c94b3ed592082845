#pragma once

// Constructions from fitted features (classical analytic geometry; the closest points of two
// skew lines as in Eberly, Geometric Tools for Computer Graphics, 2003, §10.8). Parallel or
// coincident inputs that have no unique answer raise error 5406.

#include "metrology/FitResult.h"
#include "metrology/Geometry.h"

#include <span>

namespace korvel::metrology {

// The line where two planes meet; its point is the point of the line nearest to the midpoint of
// the two planes' points.
Line Intersect(const Plane &a, const Plane &b);
// The point where a line meets a plane.
Vector3 Intersect(const Line &line, const Plane &plane);

// Closest points of two lines (on a, on b) and the midpoint between them.
struct LineLineClosest
{
    Vector3 onA = Vector3::Zero();
    Vector3 onB = Vector3::Zero();
    Vector3 midpoint = Vector3::Zero();
    double distance = 0;
};
LineLineClosest Closest(const Line &a, const Line &b);
// The midpoint of the closest points of two lines (their "intersection" in a plane).
Vector3 Intersect(const Line &a, const Line &b);

// Projections onto a plane.
Vector3 Project(const Vector3 &point, const Plane &plane);
// The line projected into the plane; 5406 when the line is perpendicular to it.
Line Project(const Line &line, const Plane &plane);
// The circle's centre projected into the plane, the circle turned into it.
Circle Project(const Circle &circle, const Plane &plane);
// The point's foot on the line.
Vector3 Project(const Vector3 &point, const Line &line);

Vector3 MidPoint(const Vector3 &a, const Vector3 &b);
// The plane halfway between two planes: normal the bisector of the two (the second turned to
// agree with the first), through the midpoint of their points projected onto each other.
Plane MidPlane(const Plane &a, const Plane &b);
// The line halfway between two lines (the bisector of their directions, through the midpoint
// of their closest points).
Line MidLine(const Line &a, const Line &b);

// Features fitted through other features' centres (a bolt circle, a line or plane of holes):
// the least-squares fits of Fit.h over the centres.
FitResult<Circle> CircleThroughCentres(std::span<const Vector3> centres);
FitResult<Line> LineThroughCentres(std::span<const Vector3> centres);
FitResult<Plane> PlaneThroughCentres(std::span<const Vector3> centres);

} // namespace korvel::metrology
