// Circle and sphere: an algebraic start (Kasa 1976) refined by Levenberg-Marquardt on the
// orthogonal distances (Shakarji 1998, §3.4 and §3.5).

#include "metrology/Fit.h"
#include "metrology/FitSupport.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace korvel::metrology {

using namespace detail;

namespace {

// Arcs narrower than this give no honest radius (the sagitta drowns in the form error).
constexpr double kShortestArc = 10 * std::numbers::pi / 180;

struct CircleState
{
    Vector2 centre;
    double radius;
};

struct CircleModel
{
    const std::vector<Vector2> &points;
    double scale;

    VectorX Residuals(const CircleState &s) const
    {
        VectorX r(static_cast<Eigen::Index>(points.size()));
        for (std::size_t i = 0; i < points.size(); ++i)
            r(static_cast<Eigen::Index>(i)) = (points[i] - s.centre).norm() - s.radius;
        return r;
    }
    MatrixX Jacobian(const CircleState &s) const
    {
        MatrixX J(static_cast<Eigen::Index>(points.size()), 3);
        for (std::size_t i = 0; i < points.size(); ++i) {
            const Vector2 d = points[i] - s.centre;
            const double rho = d.norm();
            const auto row = static_cast<Eigen::Index>(i);
            if (rho > 0) {
                J(row, 0) = -d.x() / rho;
                J(row, 1) = -d.y() / rho;
            } else {
                J(row, 0) = J(row, 1) = 0;
            }
            J(row, 2) = -1;
        }
        return J;
    }
    CircleState Step(const CircleState &s, const VectorX &d) const
    {
        return {s.centre + Vector2(d(0), d(1)), s.radius + d(2)};
    }
    bool Small(const VectorX &d) const { return d.cwiseAbs().maxCoeff() <= 1e-14 * scale; }
};

// The angle the points cover around centre: 2 pi less the widest empty gap.
double Coverage(const std::vector<Vector2> &points, const Vector2 &centre)
{
    std::vector<double> angles;
    angles.reserve(points.size());
    for (const auto &p : points)
        angles.push_back(std::atan2(p.y() - centre.y(), p.x() - centre.x()));
    std::sort(angles.begin(), angles.end());
    double gap = angles.front() + 2 * std::numbers::pi - angles.back();
    for (std::size_t i = 1; i < angles.size(); ++i)
        gap = std::max(gap, angles[i] - angles[i - 1]);
    return 2 * std::numbers::pi - gap;
}

// The circle through 2D points centred about their mean.
CircleState FitCircle2D(const std::vector<Vector2> &points, double scale, int &iterations)
{
    double spread = 0;
    for (const auto &p : points)
        spread = std::max(spread, p.norm());
    if (!(spread > 1e-9 * scale))
        Raise(MetrologyError::CoincidentPoints);
    CircleState s {Vector2::Zero(), 0};
    if (!AlgebraicCircle(points, s.centre, s.radius))
        Raise(MetrologyError::CollinearPoints, "no circle passes through them");
    // Far beyond the data the start is a straight line: a circle cannot be told from it.
    if (s.radius > 1e6 * spread)
        Raise(MetrologyError::ShortArc);
    const CircleModel model {points, std::max(1.0, spread)};
    iterations = LevenbergMarquardt(model, s);
    if (!s.centre.allFinite() || !std::isfinite(s.radius) || !(s.radius > 0))
        Raise(MetrologyError::NoConvergence);
    if (Coverage(points, s.centre) < kShortestArc)
        Raise(MetrologyError::ShortArc);
    return s;
}

} // namespace

FitResult<Circle> FitCircleInPlane(std::span<const Vector3> points, const Plane &plane)
{
    CheckPoints(points, 3);
    CheckFinite(plane.point, "plane");
    CheckFinite(plane.normal, "plane");
    if (!(plane.normal.norm() > 0))
        Raise(MetrologyError::BadArgument, "the plane has no normal");
    const PlaneCoordinates c = InPlane(points, plane);
    int iterations = 0;
    const double scale = std::max(1.0, c.origin.cwiseAbs().maxCoeff());
    const CircleState s = FitCircle2D(c.points, scale, iterations);
    FitResult<Circle> result;
    result.feature.centre = c.origin + c.u * s.centre.x() + c.v * s.centre.y();
    result.feature.normal = c.normal;
    result.feature.radius = s.radius;
    result.statistics = Statistics(Residuals(points, result.feature), iterations);
    return result;
}

FitResult<Circle> FitCircle(std::span<const Vector3> points)
{
    CheckPoints(points, 3);
    return FitCircleInPlane(points, FitPlane(points).feature);
}

namespace {

struct SphereState
{
    Vector3 centre;
    double radius;
};

struct SphereModel
{
    std::span<const Vector3> points;
    Vector3 origin;
    double scale;

    VectorX Residuals(const SphereState &s) const
    {
        VectorX r(static_cast<Eigen::Index>(points.size()));
        for (std::size_t i = 0; i < points.size(); ++i)
            r(static_cast<Eigen::Index>(i)) = (points[i] - origin - s.centre).norm() - s.radius;
        return r;
    }
    MatrixX Jacobian(const SphereState &s) const
    {
        MatrixX J(static_cast<Eigen::Index>(points.size()), 4);
        for (std::size_t i = 0; i < points.size(); ++i) {
            const Vector3 d = points[i] - origin - s.centre;
            const double rho = d.norm();
            const auto row = static_cast<Eigen::Index>(i);
            const Vector3 e = rho > 0 ? Vector3(-d / rho) : Vector3::Zero();
            J.block<1, 3>(row, 0) = e.transpose();
            J(row, 3) = -1;
        }
        return J;
    }
    SphereState Step(const SphereState &s, const VectorX &d) const
    {
        return {s.centre + d.head<3>(), s.radius + d(3)};
    }
    bool Small(const VectorX &d) const { return d.cwiseAbs().maxCoeff() <= 1e-14 * scale; }
};

} // namespace

FitResult<Sphere> FitSphere(std::span<const Vector3> points)
{
    CheckPoints(points, 4);
    const Moments m = CentredMoments(points);
    const double spread = CheckSpread(points, m.centroid);
    const Principal axes = PrincipalAxes(m.scatter);
    if (!(axes.values(1) > 1e-7 * axes.values(0)))
        Raise(MetrologyError::CollinearPoints);
    if (!(axes.values(2) > 1e-7 * axes.values(0)))
        Raise(MetrologyError::CoplanarPoints, "a sphere needs points off one circle");
    // Algebraic start: |p|^2 = 2 c.p + k in centred coordinates.
    Eigen::Matrix4d A = Eigen::Matrix4d::Zero();
    Eigen::Vector4d b = Eigen::Vector4d::Zero();
    for (const auto &p : points) {
        const Vector3 d = p - m.centroid;
        const Eigen::Vector4d row(d.x(), d.y(), d.z(), 1);
        A.noalias() += row * row.transpose();
        b += row * d.squaredNorm();
    }
    const Eigen::Vector4d x = A.ldlt().solve(b);
    SphereState s {x.head<3>() / 2, 0};
    const double r2 = x(3) + s.centre.squaredNorm();
    if (!x.allFinite() || !(r2 > 0))
        Raise(MetrologyError::ShortArc);
    s.radius = std::sqrt(r2);
    if (s.radius > 1e6 * spread)
        Raise(MetrologyError::ShortArc);
    const SphereModel model {points, m.centroid, std::max(1.0, spread)};
    const int iterations = LevenbergMarquardt(model, s);
    if (!s.centre.allFinite() || !(s.radius > 0) || !std::isfinite(s.radius))
        Raise(MetrologyError::NoConvergence);
    // A cap narrower than about 10 degrees gives no honest radius.
    if (s.radius * std::sin(kShortestArc / 2) > spread)
        Raise(MetrologyError::ShortArc);
    FitResult<Sphere> result;
    result.feature.centre = m.centroid + s.centre;
    result.feature.radius = s.radius;
    result.statistics = Statistics(Residuals(points, result.feature), iterations);
    return result;
}

std::vector<double> Residuals(std::span<const Vector3> points, const Circle &circle)
{
    std::vector<double> r;
    r.reserve(points.size());
    for (const auto &p : points) {
        const Vector3 d = p - circle.centre;
        r.push_back((d - circle.normal * circle.normal.dot(d)).norm() - circle.radius);
    }
    return r;
}

std::vector<double> Residuals(std::span<const Vector3> points, const Sphere &sphere)
{
    std::vector<double> r;
    r.reserve(points.size());
    for (const auto &p : points)
        r.push_back((p - sphere.centre).norm() - sphere.radius);
    return r;
}

} // namespace korvel::metrology
