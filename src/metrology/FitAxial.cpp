// Cylinder and cone (Shakarji 1998, §3.6 and §3.7): Levenberg-Marquardt on the orthogonal
// distances in a local parametrisation (the axis' point moves across the axis, the axis tilts
// about two directions across it), restarted from several axes, the best fit kept.

#include "metrology/Fit.h"
#include "metrology/FitSupport.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace korvel::metrology {

using namespace detail;

namespace {

// Steps a start other than the best gets to undercut the best fit before it is dropped.
constexpr int kTrialSteps = 5;

// A cylinder or cone about the data's centroid: point (relative to the centroid, kept at the
// centroid's foot on the axis), unit axis, radius at point, half angle (0 for a cylinder).
struct AxialState
{
    Vector3 point;
    Vector3 axis;
    double radius;
    double angle;
};

template<bool Cone>
struct AxialModel
{
    std::span<const Vector3> points;
    Vector3 origin;
    double scale;

    static constexpr int K = Cone ? 6 : 5;
    using MatrixK = Eigen::Matrix<double, K, K>;
    using VectorK = Eigen::Matrix<double, K, 1>;

    double Cost(const AxialState &s) const
    {
        const double c = std::cos(s.angle), sn = std::sin(s.angle);
        const Vector3 o = origin + s.point;
        double cost = 0;
        for (const auto &p : points) {
            const Vector3 q = p - o;
            const double z = q.dot(s.axis);
            const double r = (q - s.axis * z).norm() * c - s.radius * c - z * sn;
            cost += r * r;
        }
        return cost;
    }
    double Normal(const AxialState &s, MatrixK &A, VectorK &g) const
    {
        Vector3 u, v;
        PlaneBasis(s.axis, u, v);
        const double c = std::cos(s.angle), sn = std::sin(s.angle);
        const Vector3 o = origin + s.point;
        A.setZero();
        g.setZero();
        double cost = 0;
        VectorK j;
        for (const auto &p : points) {
            const Vector3 q = p - o;
            const double x = q.dot(u), y = q.dot(v), z = q.dot(s.axis);
            const double rho = std::sqrt(x * x + y * y);
            const double ex = rho > 0 ? x / rho : 0, ey = rho > 0 ? y / rho : 0;
            const double r = (rho - s.radius) * c - z * sn;
            j(0) = -ex * c;
            j(1) = -ey * c;
            j(2) = -ex * z * c - x * sn;
            j(3) = -ey * z * c - y * sn;
            j(4) = -c;
            if constexpr (Cone)
                j(5) = -(rho - s.radius) * sn - z * c;
            A.noalias() += j * j.transpose();
            g += j * r;
            cost += r * r;
        }
        return cost;
    }
    AxialState Step(const AxialState &s, const VectorK &d) const
    {
        Vector3 u, v;
        PlaneBasis(s.axis, u, v);
        AxialState t = s;
        t.point = s.point + u * d(0) + v * d(1);
        t.axis = (s.axis + u * d(2) + v * d(3)).normalized();
        t.radius = s.radius + d(4);
        if constexpr (Cone)
            t.angle = s.angle + d(K - 1);
        // Keep the point at the centroid's foot; a cone's radius follows along the axis.
        const double shift = -t.point.dot(t.axis);
        t.point += t.axis * shift;
        t.radius += shift * std::tan(t.angle);
        return t;
    }
    bool Small(const VectorK &d) const
    {
        return d.head(2).cwiseAbs().maxCoeff() <= 1e-14 * scale
            && d.segment(2, 2).cwiseAbs().maxCoeff() <= 1e-15 && std::abs(d(4)) <= 1e-14 * scale
            && (!Cone || std::abs(d(K - 1)) <= 1e-15);
    }
};

// The start on a given axis: the algebraic circle of the points projected across the axis
// and, for a cone, the radius and half angle from the straight line of radius over height.
bool Start(std::span<const Vector3> points, const Vector3 &origin, const Vector3 &axis, bool cone,
           AxialState &s)
{
    Vector3 u, v;
    PlaneBasis(axis, u, v);
    std::vector<Vector2> flat;
    flat.reserve(points.size());
    for (const auto &p : points) {
        const Vector3 q = p - origin;
        flat.emplace_back(q.dot(u), q.dot(v));
    }
    Vector2 centre;
    double radius = 0;
    if (!AlgebraicCircle(flat, centre, radius))
        return false;
    s.point = u * centre.x() + v * centre.y();
    s.axis = axis;
    s.radius = radius;
    s.angle = 0;
    if (cone) {
        // radius = r0 + z tan(angle), least squares over the points.
        double sz = 0, sr = 0, szz = 0, szr = 0;
        const double n = static_cast<double>(points.size());
        for (std::size_t i = 0; i < points.size(); ++i) {
            const double z = (points[i] - origin).dot(axis);
            const double rho = (flat[i] - centre).norm();
            sz += z;
            sr += rho;
            szz += z * z;
            szr += z * rho;
        }
        const double det = n * szz - sz * sz;
        if (!(det > 0))
            return false;
        double slope = (n * szr - sz * sr) / det;
        const double r0 = (sr - slope * sz) / n;
        s.radius = r0;
        if (slope < 0) {
            s.axis = -axis;
            slope = -slope;
        }
        s.angle = std::atan(slope);
        if (!(s.angle > 1e-6))
            s.angle = 1e-6;
    }
    return std::isfinite(s.radius) && s.radius > 0;
}

struct AxialFit
{
    AxialState state;
    Vector3 origin;
    double length;
    int iterations;
};

template<bool Cone>
AxialFit FitAxial(std::span<const Vector3> points, std::optional<Vector3> hint)
{
    const Moments m = CentredMoments(points);
    const double spread = CheckSpread(points, m.centroid);
    const Principal axes = PrincipalAxes(m.scatter);
    if (!(axes.values(1) > 1e-7 * axes.values(0)))
        Raise(MetrologyError::CollinearPoints);
    if (!(axes.values(2) > 1e-7 * axes.values(0)))
        Raise(MetrologyError::CoplanarPoints);
    std::vector<Vector3> axesToTry;
    if (hint) {
        CheckFinite(*hint, "axis");
        if (!(hint->norm() > 0))
            Raise(MetrologyError::BadArgument, "the axis has no direction");
        axesToTry.push_back(hint->normalized());
    }
    // An axis within half a degree of one already tried gives the same start: it is tried once.
    const double sameAxis = std::cos(0.5 * std::numbers::pi / 180);
    for (int k = 0; k < 3; ++k) {
        const Vector3 axis = axes.vectors.col(k).normalized();
        if (std::none_of(axesToTry.begin(), axesToTry.end(), [&](const Vector3 &tried) {
                return std::abs(tried.dot(axis)) > sameAxis;
            }))
            axesToTry.push_back(axis);
    }

    const AxialModel<Cone> model {points, m.centroid, std::max(1.0, spread)};
    // Starts in order of their cost (along the true axis the algebraic start is nearly the
    // answer). The best is refined fully; the others, unless their start costs ten thousand times
    // the best fit, get kTrialSteps steps and go on only while they undercut the best, because with
    // few points or short arcs a start can settle in a local minimum. The lowest cost wins; ties go
    // to the earlier start.
    struct Candidate
    {
        AxialState state;
        double cost;
    };
    std::vector<Candidate> starts;
    for (const auto &axis : axesToTry) {
        AxialState s {};
        if (!Start(points, m.centroid, axis, Cone, s))
            continue;
        s = model.Step(s, AxialModel<Cone>::VectorK::Zero());
        const double cost = model.Cost(s);
        if (std::isfinite(cost))
            starts.push_back({s, cost});
    }
    int iterations = 0;
    bool found = false;
    AxialState best {};
    double bestCost = std::numeric_limits<double>::infinity();
    std::stable_sort(starts.begin(), starts.end(),
                     [](const Candidate &a, const Candidate &b) { return a.cost < b.cost; });
    for (auto &candidate : starts) {
        // A start that costs ten thousand times the best fit so far is across the axis.
        if (found && candidate.cost > 1e4 * bestCost)
            continue;
        AxialState s = candidate.state;
        try {
            iterations += LevenbergMarquardt(model, s, found ? kTrialSteps : 200);
        } catch (const NumberedError &) {
            if (!found)
                continue;
            // Out of its few steps: worth finishing only when already below the best.
            iterations += kTrialSteps;
            if (!(model.Cost(s) < bestCost))
                continue;
            try {
                iterations += LevenbergMarquardt(model, s);
            } catch (const NumberedError &) {
                continue;
            }
        }
        if (!s.point.allFinite() || !s.axis.allFinite() || !std::isfinite(s.radius))
            continue;
        if (Cone && s.angle < 0) {
            s.axis = -s.axis;
            s.angle = -s.angle;
        }
        if (!(s.radius > 0) || s.radius > 1e6 * spread)
            continue;
        if (Cone && !(s.angle > 0 && s.angle < std::numbers::pi / 2))
            continue;
        const double cost = model.Cost(s);
        if (cost < bestCost * (1 - 1e-9)) {
            bestCost = cost;
            best = s;
            found = true;
        }
    }
    if (found) {
        double lo = std::numeric_limits<double>::infinity(), hi = -lo;
        for (const auto &p : points) {
            const double z = (p - m.centroid - best.point).dot(best.axis);
            lo = std::min(lo, z);
            hi = std::max(hi, z);
        }
        return {best, m.centroid, hi - lo, iterations};
    }
    Raise(MetrologyError::NoConvergence);
}

} // namespace

FitResult<Cylinder> FitCylinder(std::span<const Vector3> points, std::optional<Vector3> axisHint)
{
    CheckPoints(points, 5);
    const AxialFit f = FitAxial<false>(points, axisHint);
    FitResult<Cylinder> result;
    result.feature.point = f.origin + f.state.point;
    result.feature.axis = f.state.axis;
    if (axisHint && result.feature.axis.dot(*axisHint) < 0)
        result.feature.axis = -result.feature.axis;
    result.feature.radius = f.state.radius;
    result.feature.length = f.length;
    result.statistics = Statistics(Residuals(points, result.feature), f.iterations);
    return result;
}

FitResult<Cone> FitCone(std::span<const Vector3> points, std::optional<Vector3> axisHint)
{
    CheckPoints(points, 6);
    const AxialFit f = FitAxial<true>(points, axisHint);
    FitResult<Cone> result;
    result.feature.point = f.origin + f.state.point;
    result.feature.axis = f.state.axis;
    result.feature.radius = f.state.radius;
    result.feature.halfAngle = f.state.angle;
    result.feature.length = f.length;
    result.statistics = Statistics(Residuals(points, result.feature), f.iterations);
    return result;
}

std::vector<double> Residuals(std::span<const Vector3> points, const Cylinder &cylinder)
{
    std::vector<double> r;
    r.reserve(points.size());
    for (const auto &p : points) {
        const Vector3 q = p - cylinder.point;
        r.push_back((q - cylinder.axis * q.dot(cylinder.axis)).norm() - cylinder.radius);
    }
    return r;
}

std::vector<double> Residuals(std::span<const Vector3> points, const Cone &cone)
{
    const double c = std::cos(cone.halfAngle), s = std::sin(cone.halfAngle);
    std::vector<double> r;
    r.reserve(points.size());
    for (const auto &p : points) {
        const Vector3 q = p - cone.point;
        const double z = q.dot(cone.axis);
        r.push_back(((q - cone.axis * z).norm() - cone.radius) * c - z * s);
    }
    return r;
}

} // namespace korvel::metrology
