/*
 * Builds derived features from fitted ones: intersections, closest points, projections,
 * mid-features and fits through centres. Most functions first pass their directions and normals
 * through CheckUnit. They raise Degenerate when directions come within kParallel of parallel or
 * perpendicular, where no unique answer exists. The functions build on one another: the
 * intersection of two lines is the midpoint from Closest, MidPlane and MidLine use Project and
 * MidPoint, and the through-centres functions pass the points unchanged to the Fit.h fits.
 */
#include "metrology/Construct.h"

#include "metrology/Fit.h"
#include "metrology/MetrologyError.h"

#include <cmath>

namespace korvel::metrology {

namespace {

// Directions closer than this to parallel have no unique intersection.
constexpr double kParallel = 1e-12;

void CheckUnit(const Vector3 &v, const char *what)
{
    if (!v.allFinite())
        Raise(MetrologyError::NotFinite, what);
    // The norm may be off by up to 1e-6: 1.0000005 passes and 1.01 is rejected. The formulas below
    // rely on unit length, for example for dot products that stand for cosines.
    if (!(std::abs(v.norm() - 1) < 1e-6))
        Raise(MetrologyError::BadArgument, std::string(what) + " is not a unit vector");
}

} // namespace

// Eberly 2003, §11.5.1: the line of two planes, through the point of it nearest to the middle
// of the planes' points.
Line Intersect(const Plane &a, const Plane &b)
{
    CheckUnit(a.normal, "plane normal");
    CheckUnit(b.normal, "plane normal");
    const Vector3 direction = a.normal.cross(b.normal);
    // For unit normals, s is the sine of the angle between the planes.
    const double s = direction.norm();
    if (!(s > kParallel))
        Raise(MetrologyError::Degenerate, "the planes are parallel");
    const Vector3 d = direction / s;
    // Minimise |x - m|^2 subject to n_a.(x - p_a) = 0 and n_b.(x - p_b) = 0: x = m + alpha n_a
    // + beta n_b, which needs a 2x2 solve.
    const Vector3 m = (a.point + b.point) / 2;
    Eigen::Matrix2d M;
    // Putting x = m + αn_a + βn_b into both plane equations gives this system. Its determinant 1 −
    // (n_a·n_b)² is non-zero because the planes are not parallel. Example: normal z through
    // (2,0,0) and normal x through (0,0,4) give m=(1,0,2), α=−2, β=−1, and the point (0,0,0).
    M << 1, a.normal.dot(b.normal), a.normal.dot(b.normal), 1;
    const Eigen::Vector2d rhs(a.normal.dot(a.point - m), b.normal.dot(b.point - m));
    const Eigen::Vector2d ab = M.partialPivLu().solve(rhs);
    Line line;
    line.point = m + a.normal * ab(0) + b.normal * ab(1);
    line.direction = d;
    return line;
}

Vector3 Intersect(const Line &line, const Plane &plane)
{
    CheckUnit(line.direction, "line direction");
    CheckUnit(plane.normal, "plane normal");
    // denom is the cosine between the line and the normal, and it is zero when the line runs
    // parallel to the plane.
    const double denom = line.direction.dot(plane.normal);
    if (!(std::abs(denom) > kParallel))
        Raise(MetrologyError::Degenerate, "the line is parallel to the plane");
    // t is the parameter along the line where the plane is reached. A line from the origin along z
    // meets the plane through (0,0,3) with normal z at t=3.
    const double t = (plane.point - line.point).dot(plane.normal) / denom;
    return line.point + line.direction * t;
}

// Eberly 2003, §10.8.2: closest points of two lines.
LineLineClosest Closest(const Line &a, const Line &b)
{
    CheckUnit(a.direction, "line direction");
    CheckUnit(b.direction, "line direction");
    const Vector3 w = a.point - b.point;
    const double c = a.direction.dot(b.direction);
    // denom is the squared sine of the angle between the directions.
    const double denom = 1 - c * c;
    if (!(denom > kParallel))
        Raise(MetrologyError::Degenerate, "the lines are parallel");
    const double da = a.direction.dot(w), db = b.direction.dot(w);
    // s and t place both points so that the segment joining them is perpendicular to both lines.
    // With a through (0,0,0) along x and b through (0,0,1) along y, s=t=0, the distance is 1 and
    // the midpoint is (0,0,0.5).
    const double s = (c * db - da) / denom;
    const double t = (db - c * da) / denom;
    LineLineClosest r;
    r.onA = a.point + a.direction * s;
    r.onB = b.point + b.direction * t;
    r.midpoint = (r.onA + r.onB) / 2;
    r.distance = (r.onA - r.onB).norm();
    return r;
}

Vector3 Intersect(const Line &a, const Line &b)
{
    // For lines that cross, this is the crossing point; for skew lines, it is the middle of their
    // shortest connecting segment.
    return Closest(a, b).midpoint;
}

Vector3 Project(const Vector3 &point, const Plane &plane)
{
    CheckUnit(plane.normal, "plane normal");
    return point - plane.normal * (point - plane.point).dot(plane.normal);
}

Line Project(const Line &line, const Plane &plane)
{
    CheckUnit(line.direction, "line direction");
    const Vector3 d = line.direction - plane.normal * line.direction.dot(plane.normal);
    const double s = d.norm();
    if (!(s > kParallel))
        Raise(MetrologyError::Degenerate, "the line is perpendicular to the plane");
    Line l;
    l.point = Project(line.point, plane);
    l.direction = d / s;
    // The length shrinks by s, the cosine of the line's angle to the plane. A line of length 10 at
    // 30° to the plane gives 8.66.
    l.length = line.length * s;
    return l;
}

Circle Project(const Circle &circle, const Plane &plane)
{
    Circle c = circle;
    c.centre = Project(circle.centre, plane);
    // The normal is flipped to keep the circle's sense. The centre is checked through Project, and
    // the other fields are copied unchanged.
    c.normal = circle.normal.dot(plane.normal) < 0 ? Vector3(-plane.normal) : plane.normal;
    return c;
}

Vector3 Project(const Vector3 &point, const Line &line)
{
    CheckUnit(line.direction, "line direction");
    return line.point + line.direction * (point - line.point).dot(line.direction);
}

Vector3 MidPoint(const Vector3 &a, const Vector3 &b)
{
    return a + (b - a) / 2;
}

Plane MidPlane(const Plane &a, const Plane &b)
{
    CheckUnit(a.normal, "plane normal");
    CheckUnit(b.normal, "plane normal");
    // Opposite normals would sum to zero, so b's normal is turned to agree with a's before the
    // bisector is taken.
    const Vector3 nb = a.normal.dot(b.normal) < 0 ? Vector3(-b.normal) : b.normal;
    const Vector3 sum = a.normal + nb;
    Plane p;
    p.normal = sum.normalized();
    // The midpoint of a's point and its projection onto b, and of b's point and its
    // projection onto a, averaged: for parallel planes the plane halfway between them.
    const Vector3 pa = MidPoint(a.point, Project(a.point, b));
    const Vector3 pb = MidPoint(b.point, Project(b.point, a));
    p.point = MidPoint(pa, pb);
    return p;
}

Line MidLine(const Line &a, const Line &b)
{
    CheckUnit(a.direction, "line direction");
    CheckUnit(b.direction, "line direction");
    const Vector3 db = a.direction.dot(b.direction) < 0 ? Vector3(-b.direction) : b.direction;
    Line l;
    l.direction = (a.direction + db).normalized();
    // Uses |a·b| so that anti-parallel lines also take this branch. These are the directions for
    // which Closest would raise Degenerate.
    if (1 - std::abs(a.direction.dot(b.direction)) <= kParallel) {
        // Parallel lines: halfway between a's point and its foot on b.
        l.point = MidPoint(a.point, Project(a.point, b));
    } else {
        l.point = Closest(a, b).midpoint;
    }
    // The result's length is the mean of the two lengths.
    l.length = (a.length + b.length) / 2;
    return l;
}

FitResult<Circle> CircleThroughCentres(std::span<const Vector3> centres)
{
    // The centres are passed unchanged, so any error these fits raise reaches the caller as is.
    return FitCircle(centres);
}

FitResult<Line> LineThroughCentres(std::span<const Vector3> centres)
{
    return FitLine(centres);
}

FitResult<Plane> PlaneThroughCentres(std::span<const Vector3> centres)
{
    return FitPlane(centres);
}

} // namespace korvel::metrology
