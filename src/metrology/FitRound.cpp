// Circle and sphere: an algebraic start (Kasa 1976) refined by Levenberg-Marquardt on the
// orthogonal distances (Shakarji 1998, §3.4 and §3.5).

#include "metrology/Fit.h"
#include "metrology/FitSupport.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace korvel::metrology {

using namespace detail;

namespace {

// Arcs narrower than this give no honest radius (the sagitta drowns in the form error).
constexpr double kShortestArc = 10 * std::numbers::pi / 180;

// The state that Levenberg-Marquardt moves for a circle: the centre in the plane's 2D coordinates
// and the radius, three numbers matching K.
struct CircleState
{
    Vector2 centre;
    double radius;
};

// Orthogonal-distance model of a circle for LevenbergMarquardt. It keeps a reference to the
// points, so the vector must outlive the model. scale sets the size below which a step counts as
// rounding.
struct CircleModel
{
    const std::vector<Vector2> &points;
    double scale;

    static constexpr int K = 3;

    // Cost is the sum of squared signed distances |p - c| - r, the same quantity that Normal
    // returns, so costs from trial states can be compared with it directly.
    double Cost(const CircleState &s) const
    {
        double cost = 0;
        for (const auto &p : points) {
            const double r = (p - s.centre).norm() - s.radius;
            cost += r * r;
        }
        return cost;
    }
    // Builds J^T J and J^T r in one pass. Each residual |p - c| - r has the gradient (-(p - c)/|p
    // - c|, -1) over (cx, cy, r). A point lying exactly on the centre keeps only the radius term,
    // which avoids dividing by zero.
    double Normal(const CircleState &s, Eigen::Matrix3d &A, Eigen::Vector3d &g) const
    {
        A.setZero();
        g.setZero();
        double cost = 0;
        for (const auto &p : points) {
            const Vector2 d = p - s.centre;
            const double rho = d.norm();
            const double r = rho - s.radius;
            const Eigen::Vector3d j = rho > 0 ? Eigen::Vector3d(-d.x() / rho, -d.y() / rho, -1)
                                              : Eigen::Vector3d(0, 0, -1);
            A.noalias() += j * j.transpose();
            g += j * r;
            cost += r * r;
        }
        return cost;
    }
    CircleState Step(const CircleState &s, const Eigen::Matrix<double, K, 1> &d) const
    {
        // Steps are plain additions because the parameters are Euclidean: the centre moves by (d0,
        // d1) and the radius by d2.
        return {s.centre + Vector2(d(0), d(1)), s.radius + d(2)};
    }
    bool Small(const Eigen::Matrix<double, K, 1> &d) const
    {
        // Converged once every component of the step is at most 1e-14 of scale; with scale 50 that
        // is 5e-13.
        return d.cwiseAbs().maxCoeff() <= 1e-14 * scale;
    }
};

// The angle the points cover around centre: 2 pi less the widest empty gap, found on one-degree
// bins (good to two degrees, ample for the ten-degree limit, and no sort).
double Coverage(const std::vector<Vector2> &points, const Vector2 &centre)
{
    // For example, points spread over a quarter circle fill about 90 bins and leave a 270-bin gap,
    // so the result is 2 pi * 90 / 360 = pi / 2.
    constexpr int kBins = 360;
    std::array<bool, kBins> occupied {};
    for (const auto &p : points) {
        // atan2 plus pi lies in (0, 2 pi], so a point at exactly 2 pi maps to bin 360; the clamp
        // folds it into bin 359.
        const double a = std::atan2(p.y() - centre.y(), p.x() - centre.x()) + std::numbers::pi;
        int bin = static_cast<int>(a / (2 * std::numbers::pi) * kBins);
        occupied[static_cast<std::size_t>(std::clamp(bin, 0, kBins - 1))] = true;
    }
    int first = -1;
    for (int i = 0; i < kBins && first < 0; ++i) {
        if (occupied[static_cast<std::size_t>(i)])
            first = i;
    }
    // No bin is occupied only when points is empty, and the coverage is then zero.
    if (first < 0)
        return 0;
    // The longest run of empty bins, going round once from an occupied bin.
    int gap = 0, run = 0;
    // Walking kBins steps from first ends on first itself, which is occupied, so a run that wraps
    // past bin 359 is still closed and counted.
    for (int k = 1; k <= kBins; ++k) {
        if (occupied[static_cast<std::size_t>((first + k) % kBins)]) {
            gap = std::max(gap, run);
            run = 0;
        } else {
            ++run;
        }
    }
    return 2 * std::numbers::pi * (kBins - gap) / kBins;
}

// The circle through 2D points centred about their mean.
CircleState FitCircle2D(const std::vector<Vector2> &points, double scale, int &iterations)
{
    // InPlane has already centred the points about the centroid's foot, so the largest norm is the
    // spread; it is 0 when every point coincides.
    double spread = 0;
    for (const auto &p : points)
        spread = std::max(spread, p.norm());
    // The negated comparison also raises when spread is NaN.
    if (!(spread > 1e-9 * scale))
        Raise(MetrologyError::CoincidentPoints);
    CircleState s {Vector2::Zero(), 0};
    if (!AlgebraicCircle(points, s.centre, s.radius))
        Raise(MetrologyError::CollinearPoints, "no circle passes through them");
    // Far beyond the data the start is a straight line: a circle cannot be told from it.
    if (s.radius > 1e6 * spread)
        Raise(MetrologyError::ShortArc);
    // scale is at least 1, so for small parts the convergence threshold becomes absolute.
    const CircleModel model {points, std::max(1.0, spread)};
    iterations = LevenbergMarquardt(model, s);
    // A non-finite or non-positive radius left by the iteration is reported as non-convergence
    // rather than returned.
    if (!s.centre.allFinite() || !std::isfinite(s.radius) || !(s.radius > 0))
        Raise(MetrologyError::NoConvergence);
    // Coverage is measured about the refined centre, so an arc under ten degrees is rejected even
    // when the fit converged.
    if (Coverage(points, s.centre) < kShortestArc)
        Raise(MetrologyError::ShortArc);
    return s;
}

} // namespace

// Projects the points into the plane's 2D coordinates, fits there and maps the centre back. The
// normal need not be unit because InPlane normalises it, but a zero normal is refused. Residuals
// are recomputed on the 3D points by radial distance in the circle's plane, so offsets along the
// normal do not enter them.
FitResult<Circle> FitCircleInPlane(std::span<const Vector3> points, const Plane &plane)
{
    CheckPoints(points, 3);
    CheckFinite(plane.point, "plane");
    CheckFinite(plane.normal, "plane");
    if (!(plane.normal.norm() > 0))
        Raise(MetrologyError::BadArgument, "the plane has no normal");
    const PlaneCoordinates c = InPlane(points, plane);
    int iterations = 0;
    // Coincidence is judged relative to far-away data: an origin at 2000 gives a threshold of 1e-9
    // * 2000 = 2e-6.
    const double scale = std::max(1.0, c.origin.cwiseAbs().maxCoeff());
    const CircleState s = FitCircle2D(c.points, scale, iterations);
    FitResult<Circle> result;
    // The 2D centre (x, y) maps back as origin + u x + v y; the normal is the unit one from
    // InPlane.
    result.feature.centre = c.origin + c.u * s.centre.x() + c.v * s.centre.y();
    result.feature.normal = c.normal;
    result.feature.radius = s.radius;
    result.statistics = Statistics(Residuals(points, result.feature), iterations);
    return result;
}

// The least-squares plane of the same points supplies the plane. CheckPoints runs first, so bad
// input is reported before the plane fit starts.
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

// The centre is stored relative to origin, which the caller sets to the centroid, so the
// parameters stay small for far-away data.
struct SphereModel
{
    std::span<const Vector3> points;
    Vector3 origin;
    double scale;

    static constexpr int K = 4;

    double Cost(const SphereState &s) const
    {
        double cost = 0;
        const Vector3 c = origin + s.centre;
        for (const auto &p : points) {
            const double r = (p - c).norm() - s.radius;
            cost += r * r;
        }
        return cost;
    }
    // The per-point gradient over (c, r) is (-(p - c)/|p - c|, -1), the same form as the circle's,
    // with a zero centre part for a point lying on the centre.
    double Normal(const SphereState &s, Eigen::Matrix4d &A, Eigen::Vector4d &g) const
    {
        A.setZero();
        g.setZero();
        double cost = 0;
        const Vector3 c = origin + s.centre;
        for (const auto &p : points) {
            const Vector3 d = p - c;
            const double rho = d.norm();
            const double r = rho - s.radius;
            Eigen::Vector4d j(0, 0, 0, -1);
            if (rho > 0)
                j.head<3>() = -d / rho;
            A.noalias() += j * j.transpose();
            g += j * r;
            cost += r * r;
        }
        return cost;
    }
    SphereState Step(const SphereState &s, const Eigen::Matrix<double, K, 1> &d) const
    {
        return {s.centre + d.head<3>(), s.radius + d(3)};
    }
    bool Small(const Eigen::Matrix<double, K, 1> &d) const
    {
        return d.cwiseAbs().maxCoeff() <= 1e-14 * scale;
    }
};

} // namespace

// Checks the shape of the data, solves an algebraic start, refines it by Levenberg-Marquardt and
// then checks the cap. The final check raises ShortArc once the radius exceeds spread / sin(5
// degrees), about 11.5 times the spread.
FitResult<Sphere> FitSphere(std::span<const Vector3> points)
{
    CheckPoints(points, 4);
    const Moments m = CentredMoments(points);
    const double spread = CheckSpread(points, m.centroid);
    const Principal axes = PrincipalAxes(m.scatter);
    // The principal values are singular values of the centred data in descending order. A second
    // value near zero means the points lie on a line; a third near zero means they lie on a plane
    // or circle.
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
    // The unknowns are (2c, k) with k = r^2 - |c|^2, so c = x.head / 2 and r^2 = k + |c|^2. For
    // example, x = (2, 0, 0, 3) gives c = (1, 0, 0) and r = 2.
    const Eigen::Vector4d x = A.ldlt().solve(b);
    SphereState s {x.head<3>() / 2, 0};
    const double r2 = x(3) + s.centre.squaredNorm();
    if (!x.allFinite() || !(r2 > 0))
        Raise(MetrologyError::ShortArc);
    s.radius = std::sqrt(r2);
    // A start radius over a million times the spread means a nearly flat patch, whose curvature
    // cannot be separated from form error.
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
    // The centre is mapped back from centroid-relative coordinates.
    result.feature.centre = m.centroid + s.centre;
    result.feature.radius = s.radius;
    result.statistics = Statistics(Residuals(points, result.feature), iterations);
    return result;
}

// The component of d along the normal is removed before taking the norm, giving the radial
// distance within the circle's plane; this projection is exact only for a unit normal.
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

// Signed radial residuals, positive outside, kept in input order.
std::vector<double> Residuals(std::span<const Vector3> points, const Sphere &sphere)
{
    std::vector<double> r;
    r.reserve(points.size());
    for (const auto &p : points)
        r.push_back((p - sphere.centre).norm() - sphere.radius);
    return r;
}

} // namespace korvel::metrology
