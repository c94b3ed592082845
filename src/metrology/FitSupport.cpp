/*
 * Provides the shared preparation steps of the fits: input checks, centring, moments, principal
 * axes, 2D plane coordinates, the algebraic circle start, and summaries of residuals. A fit passes
 * raw points through CheckPoints, centres them with CentredMoments or Centroid, classifies their
 * shape with PrincipalAxes on the scatter, and takes InPlane coordinates for planar features.
 * AlgebraicCircle gives a circle start, and Statistics with Summarise turns a residual vector into
 * FitStatistics. The functions share no state and work only on their arguments.
 */
#include "metrology/FitSupport.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace korvel::metrology {

void CheckPoints(std::span<const Vector3> points, std::size_t minimum)
{
    // Every point is checked for finiteness before the count, so a NaN in a short list is reported
    // as not finite; the index in the message is 1-based.
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (!points[i].allFinite())
            Raise(MetrologyError::NotFinite, "point " + std::to_string(i + 1));
    }
    if (points.size() < minimum)
        Raise(MetrologyError::TooFewPoints,
              std::to_string(points.size()) + " given, " + std::to_string(minimum) + " needed");
}

void Summarise(FitStatistics &statistics)
{
    const auto &r = statistics.residuals;
    // An empty residual list yields all zeros rather than a division by zero.
    if (r.empty()) {
        statistics.rms = statistics.minimum = statistics.maximum = 0;
        return;
    }
    double sum = 0;
    // Seeding from the first residual keeps the signed minimum and maximum correct when all
    // residuals share a sign.
    double lo = r.front();
    double hi = r.front();
    for (double x : r) {
        sum += x * x;
        lo = std::min(lo, x);
        hi = std::max(hi, x);
    }
    statistics.rms = std::sqrt(sum / static_cast<double>(r.size()));
    statistics.minimum = lo;
    statistics.maximum = hi;
}

namespace detail {

Vector3 Centroid(std::span<const Vector3> points)
{
    Vector3 sum = Vector3::Zero();
    for (const auto &p : points)
        sum += p;
    // An empty span divides by zero here and yields NaN coordinates.
    const Vector3 first = sum / static_cast<double>(points.size());
    // A second pass about the first estimate removes the rounding of large coordinates.
    Vector3 correction = Vector3::Zero();
    // In exact arithmetic these corrections sum to zero. In floating point they collect the
    // rounding of the first mean, for example the low digits lost when summing coordinates near
    // 1e8.
    for (const auto &p : points)
        correction += p - first;
    return first + correction / static_cast<double>(points.size());
}

double CheckSpread(std::span<const Vector3> points, const Vector3 &centre)
{
    double spread = 0;
    for (const auto &p : points)
        spread = std::max(spread, (p - centre).norm());
    // The threshold is relative to the centre's largest coordinate and at least 1: a centre at 1e5
    // gives 1e-4.
    const double scale = std::max(1.0, centre.cwiseAbs().maxCoeff());
    if (!(spread > 1e-9 * scale))
        Raise(MetrologyError::CoincidentPoints);
    return spread;
}

Eigen::Matrix<double, Eigen::Dynamic, 3> Centred(std::span<const Vector3> points,
                                                 const Vector3 &centroid)
{
    Eigen::Matrix<double, Eigen::Dynamic, 3> m(static_cast<Eigen::Index>(points.size()), 3);
    for (std::size_t i = 0; i < points.size(); ++i)
        m.row(static_cast<Eigen::Index>(i)) = (points[i] - centroid).transpose();
    return m;
}

Moments CentredMoments(std::span<const Vector3> points)
{
    // front() needs at least one point. Shifting by it keeps the sums small: points at (1e6, 0, 0)
    // and (1e6 + 1, 0, 0) accumulate as 0 and 1.
    const Vector3 shift = points.front();
    double sx = 0, sy = 0, sz = 0, xx = 0, xy = 0, xz = 0, yy = 0, yz = 0, zz = 0;
    for (const auto &p : points) {
        const double x = p.x() - shift.x(), y = p.y() - shift.y(), z = p.z() - shift.z();
        sx += x;
        sy += y;
        sz += z;
        xx += x * x;
        xy += x * y;
        xz += x * z;
        yy += y * y;
        yz += y * z;
        zz += z * z;
    }
    const double n = static_cast<double>(points.size());
    const Vector3 mean(sx / n, sy / n, sz / n);
    Moments m;
    m.centroid = shift + mean;
    m.scatter << xx, xy, xz, xy, yy, yz, xz, yz, zz;
    // Subtracting n * mean * mean^T turns the second moments about the shift into the scatter
    // about the centroid.
    m.scatter -= n * mean * mean.transpose();
    return m;
}

Principal PrincipalAxes(const Matrix3 &scatter)
{
    // The singular vectors of the centred data are the eigenvectors of its 3x3 scatter matrix
    // and its singular values the square roots of the scatter's: a million points stay cheap.
    Eigen::JacobiSVD<Matrix3> svd(scatter, Eigen::ComputeFullV);
    Principal result;
    // The scatter's singular values are the squared singular values of the centred data, so their
    // square roots are the data's own.
    result.values = svd.singularValues().cwiseMax(0).cwiseSqrt();
    result.vectors = svd.matrixV();
    return result;
}

PlaneCoordinates InPlane(std::span<const Vector3> points, const Plane &plane)
{
    PlaneCoordinates c;
    // The normal is normalised here, so callers may pass any nonzero length.
    c.normal = plane.normal.normalized();
    PlaneBasis(c.normal, c.u, c.v);
    // Origin: the plane's point moved to the centroid's foot, so the 2D data is centred.
    const Vector3 centroid = Centroid(points);
    // The origin is the centroid's orthogonal foot on the plane: the plane z = 0 with centroid (1,
    // 2, 5) gives origin (1, 2, 0).
    c.origin = centroid - c.normal * c.normal.dot(centroid - plane.point);
    c.points.reserve(points.size());
    for (const auto &p : points) {
        const Vector3 d = p - c.origin;
        c.points.emplace_back(d.dot(c.u), d.dot(c.v));
    }
    return c;
}

bool AlgebraicCircle(const std::vector<Vector2> &points, Vector2 &centre, double &radius)
{
    // Centred about the mean for conditioning.
    Vector2 mean = Vector2::Zero();
    for (const auto &p : points)
        mean += p;
    mean /= static_cast<double>(points.size());
    // The unknowns are (2a, 2b, c) of |d|^2 = 2a x + 2b y + c in mean-centred coordinates.
    Eigen::Matrix3d A = Eigen::Matrix3d::Zero();
    Eigen::Vector3d b = Eigen::Vector3d::Zero();
    for (const auto &p : points) {
        const Vector2 d = p - mean;
        const Eigen::Vector3d row(d.x(), d.y(), 1);
        A.noalias() += row * row.transpose();
        b += row * d.squaredNorm();
    }
    Eigen::JacobiSVD<Eigen::Matrix3d> svd(A, Eigen::ComputeFullU | Eigen::ComputeFullV);
    const auto s = svd.singularValues();
    // A relative singular-value test rejects collinear points, whose matrix is rank-deficient; the
    // negated comparison also rejects NaN.
    if (!(s(2) > 1e-14 * s(0)))
        return false;
    const Eigen::Vector3d x = svd.solve(b);
    const Vector2 c(x(0) / 2, x(1) / 2);
    // r^2 = c + a^2 + b^2: x = (2, 0, 3) gives centre (1, 0) and r = 2.
    const double r2 = x(2) + c.squaredNorm();
    if (!(r2 > 0) || !x.allFinite())
        return false;
    // The mean is added back, so the centre is returned in the caller's 2D frame.
    centre = c + mean;
    radius = std::sqrt(r2);
    return true;
}

FitStatistics Statistics(std::vector<double> residuals, int iterations)
{
    FitStatistics s;
    // residuals is taken by value and moved into the result.
    s.residuals = std::move(residuals);
    s.iterations = iterations;
    Summarise(s);
    return s;
}

} // namespace detail
} // namespace korvel::metrology
