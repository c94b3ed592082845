// The closed-form fits: point, line and plane (Shakarji 1998, §3.1 and §3.2).

#include "metrology/Fit.h"
#include "metrology/FitSupport.h"

#include <algorithm>
#include <cmath>

namespace korvel::metrology {

using namespace detail;

namespace {

// The extent of the points along direction: a fitted line's length.
double Extent(std::span<const Vector3> points, const Vector3 &origin, const Vector3 &direction)
{
    // lo and hi are replaced by the first point's projection, so the extent is not stretched to
    // reach the origin. An empty span gives 0.
    double lo = 0, hi = 0;
    bool first = true;
    for (const auto &p : points) {
        const double t = (p - origin).dot(direction);
        if (first) {
            lo = hi = t;
            first = false;
        }
        lo = std::min(lo, t);
        hi = std::max(hi, t);
    }
    return hi - lo;
}

// The sense of a line's direction: from the first point towards the last.
Vector3 Sense(std::span<const Vector3> points, Vector3 direction)
{
    // Needs at least one point. Example: first (0,0,0), last (5,0,0), direction (-1,0,0): the dot
    // product is -5, so the direction flips to +x. If the ends coincide or their offset is
    // perpendicular to the line, the direction is kept as given.
    if ((points.back() - points.front()).dot(direction) < 0)
        direction = -direction;
    return direction;
}

} // namespace

FitResult<Vector3> FitPoint(std::span<const Vector3> points)
{
    CheckPoints(points, 1);
    FitResult<Vector3> result;
    result.feature = CentredMoments(points).centroid;
    std::vector<double> r;
    r.reserve(points.size());
    for (const auto &p : points)
        r.push_back((p - result.feature).norm());
    result.statistics = Statistics(std::move(r), 0);
    return result;
}

FitResult<Line> FitLine(std::span<const Vector3> points)
{
    CheckPoints(points, 2);
    const Moments m = CentredMoments(points);
    CheckSpread(points, m.centroid);
    const Principal axes = PrincipalAxes(m.scatter);
    FitResult<Line> result;
    result.feature.point = m.centroid;
    // Column 0 is the principal direction of largest spread (the plane fit takes column 2 as its
    // normal). It is turned to run from the first point towards the last.
    const Vector3 d = Sense(points, axes.vectors.col(0).normalized());
    result.feature.direction = d;
    // One pass for the residuals and the extent along the line.
    std::vector<double> r;
    r.reserve(points.size());
    // Starting at 0 holds because t is measured from the centroid, where the t values sum to zero,
    // so min <= 0 <= max. Example: t of -2, 1 and 1 gives length 3.
    double lo = 0, hi = 0;
    for (const auto &p : points) {
        const Vector3 q = p - m.centroid;
        const double t = q.dot(d);
        lo = std::min(lo, t);
        hi = std::max(hi, t);
        r.push_back((q - d * t).norm());
    }
    result.feature.length = hi - lo;
    result.statistics = Statistics(std::move(r), 0);
    return result;
}

FitResult<Line> FitLineInPlane(std::span<const Vector3> points, const Plane &workingPlane)
{
    CheckPoints(points, 2);
    CheckFinite(workingPlane.point, "working plane");
    CheckFinite(workingPlane.normal, "working plane");
    if (!(workingPlane.normal.norm() > 0))
        Raise(MetrologyError::BadArgument, "the working plane has no normal");
    const PlaneCoordinates c = InPlane(points, workingPlane);
    // Centred 2D scatter; the 2D points are already about their centroid.
    Eigen::Matrix2d scatter = Eigen::Matrix2d::Zero();
    Vector2 mean = Vector2::Zero();
    for (const auto &p : c.points)
        mean += p;
    mean /= static_cast<double>(c.points.size());
    double spread = 0;
    for (const auto &p : c.points) {
        const Vector2 d = p - mean;
        scatter.noalias() += d * d.transpose();
        spread = std::max(spread, d.norm());
    }
    // The tolerance grows with the origin's largest coordinate. It is 1e-9 near zero and 2e-6 at
    // coordinate 2000, so rounding of large coordinates is not taken for a spread.
    if (!(spread > 1e-9 * std::max(1.0, c.origin.cwiseAbs().maxCoeff())))
        Raise(MetrologyError::CoincidentPoints, "in the working plane");
    // The right singular vector of the largest singular value of the symmetric 2x2 scatter is the
    // in-plane direction of greatest spread.
    Eigen::JacobiSVD<Eigen::Matrix2d> svd(scatter, Eigen::ComputeFullV);
    const Vector2 d2 = svd.matrixV().col(0);
    FitResult<Line> result;
    result.feature.point = c.origin + c.u * mean.x() + c.v * mean.y();
    result.feature.direction = Sense(points, (c.u * d2.x() + c.v * d2.y()).normalized());
    result.feature.length = Extent(points, result.feature.point, result.feature.direction);
    // left is the cross product with the plane normal, so it is perpendicular to that normal. A
    // point's offset along the normal therefore drops out of its residual, and a point to the left
    // of the direction gets a positive residual.
    const Vector3 left = c.normal.cross(result.feature.direction);
    std::vector<double> r;
    r.reserve(points.size());
    for (const auto &p : points)
        r.push_back((p - result.feature.point).dot(left));
    result.statistics = Statistics(std::move(r), 0);
    return result;
}

FitResult<Plane> FitPlane(std::span<const Vector3> points)
{
    CheckPoints(points, 3);
    const Moments m = CentredMoments(points);
    const Principal axes = PrincipalAxes(m.scatter);
    const double scale = std::max(1.0, m.centroid.cwiseAbs().maxCoeff());
    // Coincident when even the largest scatter eigenvalue is under 1e-9 times the larger of 1 and
    // the centroid's largest coordinate. Collinear when the second eigenvalue is under 1e-7 of the
    // largest.
    if (!(axes.values(0) > 1e-9 * scale))
        Raise(MetrologyError::CoincidentPoints);
    if (!(axes.values(1) > 1e-7 * axes.values(0)))
        Raise(MetrologyError::CollinearPoints);
    // Example: a smallest-spread vector (0.1, -0.2, -0.97) has its largest magnitude in z and that
    // component is negative, so it flips to (-0.1, 0.2, 0.97).
    Vector3 normal = axes.vectors.col(2).normalized();
    Eigen::Index largest = 0;
    normal.cwiseAbs().maxCoeff(&largest);
    if (normal(largest) < 0)
        normal = -normal;
    FitResult<Plane> result;
    result.feature.point = m.centroid;
    result.feature.normal = normal;
    result.statistics = Statistics(Residuals(points, result.feature), 0);
    return result;
}

std::vector<double> Residuals(std::span<const Vector3> points, const Plane &plane)
{
    std::vector<double> r;
    r.reserve(points.size());
    const Vector3 n = plane.normal;
    const Vector3 o = plane.point;
    for (const auto &p : points)
        r.push_back((p - o).dot(n));
    return r;
}

std::vector<double> Residuals(std::span<const Vector3> points, const Line &line)
{
    std::vector<double> r;
    r.reserve(points.size());
    for (const auto &p : points) {
        const Vector3 d = p - line.point;
        r.push_back((d - line.direction * d.dot(line.direction)).norm());
    }
    return r;
}

} // namespace korvel::metrology
