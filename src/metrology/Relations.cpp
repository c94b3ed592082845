/*
 * Measures distances and angles between features and evaluates ISO 1101 tolerances, raising
 * metrology errors when input is not finite or not a unit vector. Orientation tolerances over
 * points reduce to ConeWidth, which searches the zone normal on a cone about the datum direction
 * and measures the spread of the points with Width. Tolerances on an axis use its two end points
 * from Ends. Position shares one helper for 2D and 3D, and CircularRunout reuses TotalRunout.
 */
#include "metrology/Relations.h"

#include "metrology/MetrologyError.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace korvel::metrology {

namespace {

void CheckUnit(const Vector3 &v, const char *what)
{
    if (!v.allFinite())
        Raise(MetrologyError::NotFinite, what);
    // The 1e-6 tolerance on the norm admits directions that are unit length up to floating-point
    // rounding.
    if (!(std::abs(v.norm() - 1) < 1e-6))
        Raise(MetrologyError::BadArgument, std::string(what) + " is not a unit vector");
}

void CheckPointsFinite(std::span<const Vector3> points)
{
    if (points.empty())
        Raise(MetrologyError::TooFewPoints, "no points");
    for (const auto &p : points) {
        if (!p.allFinite())
            Raise(MetrologyError::NotFinite, "point");
    }
}

double Width(std::span<const Vector3> points, const Vector3 &direction)
{
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    // Measuring from the first point keeps the projections small; the range hi - lo does not
    // depend on the origin.
    const Vector3 origin = points.front();
    for (const auto &p : points) {
        const double s = (p - origin).dot(direction);
        lo = std::min(lo, s);
        hi = std::max(hi, s);
    }
    return hi - lo;
}

// The narrowest pair of parallel planes whose normal m makes cos(m, axis) = c, turning freely
// about the axis: a scan of the turning angle, then a golden-section refinement about the best
// sample. c = 1 leaves no freedom.
double ConeWidth(std::span<const Vector3> points, const Vector3 &axis, double c)
{
    // c is the cosine between zone normal and axis, and s is the sine. Clamping keeps rounding
    // from making 1 - c*c negative. With s near 0 the normal is the axis itself and there is
    // nothing to turn.
    c = std::clamp(c, -1.0, 1.0);
    const double s = std::sqrt(std::max(0.0, 1 - c * c));
    if (s < 1e-15)
        return Width(points, axis);
    Vector3 e1, e2;
    PlaneBasis(axis, e1, e2);
    auto width = [&](double phi) {
        return Width(points, axis * c + (e1 * std::cos(phi) + e2 * std::sin(phi)) * s);
    };
    // 720 samples put 0.5 degrees between neighbours; the refinement below searches only within
    // one step either side of the best sample.
    const int samples = 720;
    const double step = 2 * std::numbers::pi / samples;
    double bestPhi = 0, best = width(0);
    for (int i = 1; i < samples; ++i) {
        const double w = width(i * step);
        if (w < best) {
            best = w;
            bestPhi = i * step;
        }
    }
    double a = bestPhi - step, b = bestPhi + step;
    const double g = (std::sqrt(5.0) - 1) / 2;
    double x1 = b - g * (b - a), x2 = a + g * (b - a);
    double f1 = width(x1), f2 = width(x2);
    // Each pass keeps 0.618 of the bracket, so 80 passes shrink the two-step bracket (about 0.0175
    // rad) by a factor of about 1.9e-17, down to double precision.
    for (int i = 0; i < 80; ++i) {
        if (f1 < f2) {
            b = x2;
            x2 = x1;
            f2 = f1;
            x1 = b - g * (b - a);
            f1 = width(x1);
        } else {
            a = x1;
            x1 = x2;
            f1 = f2;
            x2 = a + g * (b - a);
            f2 = width(x2);
        }
    }
    // Including best means the refinement can never return a wider zone than the scan found.
    return std::min({best, f1, f2});
}

std::pair<Vector3, Vector3> Ends(const Line &axis)
{
    CheckUnit(axis.direction, "axis direction");
    // The axis is centred on axis.point: length 40 puts the ends 20 either side.
    const Vector3 half = axis.direction * (axis.length / 2);
    return {axis.point - half, axis.point + half};
}

} // namespace

Evaluation Evaluate(double actual, double nominal, const Tolerance &tolerance)
{
    if (!std::isfinite(actual) || !std::isfinite(nominal) || !std::isfinite(tolerance.upper)
        || !std::isfinite(tolerance.lower))
        Raise(MetrologyError::NotFinite, "tolerance evaluation");
    if (tolerance.lower > tolerance.upper)
        Raise(MetrologyError::BadArgument, "the lower tolerance is above the upper");
    Evaluation e;
    e.actual = actual;
    e.nominal = nominal;
    e.deviation = actual - nominal;
    e.upper = tolerance.upper;
    e.lower = tolerance.lower;
    if (e.deviation > e.upper)
        e.excess = e.deviation - e.upper;
    else if (e.deviation < e.lower)
        e.excess = e.lower - e.deviation;
    // A value on the limit as written (10.05 against 10 + 0.05) is inside: the rounding of
    // the subtraction is not an excess.
    const double rounding = 1e-12 * std::max({1.0, std::abs(actual), std::abs(nominal)});
    // Example: 10.05 - 10 in double is slightly above 0.05. This gives an excess near 7e-16, far
    // below the rounding allowance of about 1e-11 here, so the excess is cleared.
    if (e.excess <= rounding)
        e.excess = 0;
    e.inTolerance = e.excess == 0;
    return e;
}

double Distance(const Vector3 &a, const Vector3 &b)
{
    return (a - b).norm();
}

double Distance(const Vector3 &point, const Line &line)
{
    CheckUnit(line.direction, "line direction");
    const Vector3 d = point - line.point;
    return (d - line.direction * d.dot(line.direction)).norm();
}

double SignedDistance(const Vector3 &point, const Plane &plane)
{
    CheckUnit(plane.normal, "plane normal");
    return (point - plane.point).dot(plane.normal);
}

double Distance(const Vector3 &point, const Plane &plane)
{
    return std::abs(SignedDistance(point, plane));
}

double Distance(const Line &a, const Line &b)
{
    CheckUnit(a.direction, "line direction");
    CheckUnit(b.direction, "line direction");
    const Vector3 n = a.direction.cross(b.direction);
    // s is the sine of the angle between the lines. Dividing n by it gives the unit common normal,
    // and the separation along that normal is the distance.
    const double s = n.norm();
    // Parallel lines: the distance of a's point from b.
    if (s < 1e-12)
        return Distance(a.point, b);
    return std::abs((a.point - b.point).dot(n / s));
}

double Distance(const Line &line, const Plane &plane)
{
    return Distance(line.point, plane);
}

double Distance(const Plane &a, const Plane &b)
{
    return Distance(a.point, b);
}

double AngleBetween(const Vector3 &a, const Vector3 &b)
{
    if (!a.allFinite() || !b.allFinite())
        Raise(MetrologyError::NotFinite, "direction");
    if (!(a.norm() > 0) || !(b.norm() > 0))
        Raise(MetrologyError::Degenerate, "a direction is the zero vector");
    // atan2 of the sine and cosine terms stays accurate near 0 and pi, where acos loses precision,
    // and it needs no unit vectors.
    return std::atan2(a.cross(b).norm(), a.dot(b));
}

double Angle(const Line &a, const Line &b)
{
    const double t = AngleBetween(a.direction, b.direction);
    // Folds the sense away: 170 degrees between the directions becomes 10.
    return std::min(t, std::numbers::pi - t);
}

double Angle(const Line &line, const Plane &plane)
{
    const double t = AngleBetween(line.direction, plane.normal);
    // The angle to the plane is the complement of the angle to its normal: a line along the normal
    // gives pi/2, and a line lying in the plane gives 0.
    return std::abs(std::numbers::pi / 2 - t);
}

double Angle(const Plane &a, const Plane &b)
{
    const double t = AngleBetween(a.normal, b.normal);
    return std::min(t, std::numbers::pi - t);
}

// ISO 1101: the zone planes make the nominal angle with the datum plane, so their normal makes
// it with the datum's normal.
double Angularity(std::span<const Vector3> points, const Plane &datum, double angle)
{
    CheckPointsFinite(points);
    CheckUnit(datum.normal, "datum normal");
    // Example: angle pi/2 gives c = cos(pi/2), about 6e-17, so the zone normal is scanned around
    // within the datum plane. Angle 0 gives c = 1, which is the plain width along the datum
    // normal.
    return ConeWidth(points, datum.normal, std::cos(angle));
}

double Perpendicularity(std::span<const Vector3> points, const Plane &datum)
{
    return Angularity(points, datum, std::numbers::pi / 2);
}

double Parallelism(std::span<const Vector3> points, const Plane &datum)
{
    return Angularity(points, datum, 0);
}

// ISO 1101: the zone planes make the nominal angle with the datum axis, so their normal makes
// its complement with it.
double Angularity(std::span<const Vector3> points, const Line &datum, double angle)
{
    CheckPointsFinite(points);
    CheckUnit(datum.direction, "datum direction");
    // Here c = sin(angle). Parallel (0) puts the zone normal perpendicular to the axis, turned
    // about it. Perpendicular (pi/2) gives c = 1, the width along the axis.
    return ConeWidth(points, datum.direction, std::sin(angle));
}

double Perpendicularity(std::span<const Vector3> points, const Line &datum)
{
    return Angularity(points, datum, std::numbers::pi / 2);
}

double Parallelism(std::span<const Vector3> points, const Line &datum)
{
    return Angularity(points, datum, 0);
}

// ISO 1101: a cylinder perpendicular to the datum plane containing the axis: its diameter is
// the length of the axis projected into the plane.
double Perpendicularity(const Line &axis, const Plane &datum)
{
    CheckUnit(datum.normal, "datum normal");
    const auto [a, b] = Ends(axis);
    const Vector3 d = b - a;
    // Example: an axis of length 50 whose ends lie 0.1 apart within the plane gives 0.1.
    return (d - datum.normal * d.dot(datum.normal)).norm();
}

// A cylinder parallel to the datum axis containing the axis.
double Parallelism(const Line &axis, const Line &datum)
{
    CheckUnit(datum.direction, "datum direction");
    const auto [a, b] = Ends(axis);
    const Vector3 d = b - a;
    return (d - datum.direction * d.dot(datum.direction)).norm();
}

// Two planes parallel to the datum plane containing the axis.
double Parallelism(const Line &axis, const Plane &datum)
{
    CheckUnit(datum.normal, "datum normal");
    const auto [a, b] = Ends(axis);
    return std::abs((b - a).dot(datum.normal));
}

// Two planes at the nominal inclination containing the axis: the axis' length times the sine
// of its angular deviation.
double Angularity(const Line &axis, const Plane &datum, double angle)
{
    const double actual = Angle(axis, datum);
    // Example: length 40 at an actual 30.1 degrees against a nominal 30 gives 40 * sin(0.1
    // degrees) = 0.070.
    return axis.length * std::abs(std::sin(actual - angle));
}

namespace {

PositionResult Position(const Vector3 &deviation, double diameterTolerance,
                        std::optional<MaterialCondition> mmc)
{
    if (!deviation.allFinite() || !std::isfinite(diameterTolerance))
        Raise(MetrologyError::NotFinite, "position");
    if (diameterTolerance < 0)
        Raise(MetrologyError::BadArgument, "a negative position tolerance");
    PositionResult r;
    r.deviation = deviation;
    // Twice the deviation is the diameter of the zone, centred on nominal, that holds the actual
    // centre.
    r.position = 2 * deviation.norm();
    if (mmc) {
        if (!std::isfinite(mmc->actualSize) || !std::isfinite(mmc->mmcSize))
            Raise(MetrologyError::NotFinite, "material condition");
        // ISO 2692: the departure of the actual size from maximum material.
        const double departure
            = mmc->internal ? mmc->actualSize - mmc->mmcSize : mmc->mmcSize - mmc->actualSize;
        // Example: a hole with mmcSize 10.00 measured at 10.04 gains a bonus of 0.04. A size past
        // maximum material gives a negative departure and no bonus.
        r.bonus = std::max(0.0, departure);
    }
    r.tolerance = diameterTolerance + r.bonus;
    r.inTolerance = r.position <= r.tolerance;
    return r;
}

} // namespace

PositionResult Position2D(const Vector3 &actual, const Vector3 &nominal, const Plane &workingPlane,
                          double diameterTolerance, std::optional<MaterialCondition> mmc)
{
    CheckUnit(workingPlane.normal, "working plane normal");
    const Vector3 d = actual - nominal;
    // Only the deviation within the working plane counts; its component along the normal is
    // removed.
    return Position(d - workingPlane.normal * d.dot(workingPlane.normal), diameterTolerance, mmc);
}

PositionResult Position3D(const Vector3 &actual, const Vector3 &nominal, double diameterTolerance,
                          std::optional<MaterialCondition> mmc)
{
    return Position(actual - nominal, diameterTolerance, mmc);
}

double Concentricity(const Vector3 &centre, const Line &datumAxis)
{
    if (!centre.allFinite())
        Raise(MetrologyError::NotFinite, "centre");
    return 2 * Distance(centre, datumAxis);
}

double Coaxiality(const Line &axis, const Line &datumAxis)
{
    const auto [a, b] = Ends(axis);
    // Distance to the datum axis is convex along a straight axis, so its largest value over the
    // segment lies at one of the ends.
    return 2 * std::max(Distance(a, datumAxis), Distance(b, datumAxis));
}

double CircularRunout(std::span<const Vector3> sectionPoints, const Line &datumAxis)
{
    return TotalRunout(sectionPoints, datumAxis);
}

double TotalRunout(std::span<const Vector3> points, const Line &datumAxis)
{
    CheckPointsFinite(points);
    double lo = std::numeric_limits<double>::infinity(), hi = -lo;
    for (const auto &p : points) {
        // The runout is the range of the radial distances: radii from 9.98 to 10.03 give 0.05.
        const double r = Distance(p, datumAxis);
        lo = std::min(lo, r);
        hi = std::max(hi, r);
    }
    return hi - lo;
}

double AxialRunout(std::span<const Vector3> points, const Line &datumAxis)
{
    CheckPointsFinite(points);
    CheckUnit(datumAxis.direction, "datum direction");
    return Width(points, datumAxis.direction);
}

} // namespace korvel::metrology
