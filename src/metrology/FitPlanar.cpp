// Ellipse and slot in a plane: an algebraic or principal-axes start refined by
// Levenberg-Marquardt on the orthogonal distances.

#include "metrology/Fit.h"
#include "metrology/FitSupport.h"

#include <Eigen/Eigenvalues>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace korvel::metrology {

using namespace detail;

namespace {

constexpr double kPi = std::numbers::pi;

// Eberly, "Distance from a point to an ellipse, an ellipsoid, or a hyperellipsoid" (Geometric
// Tools, 2013): the root of the foot-point equation by bisection, robust for every position.
double RobustLength(double v0, double v1)
{
    // hypot forms the length without squaring, so very large or very small components neither
    // overflow nor underflow.
    return std::hypot(v0, v1);
}

// Called with r0 = (e0/e1)^2 >= 1, z0 = y0/e0 and z1 = y1/e1, where g is the function's value at s
// = 0. It is called only when g is not zero.
double GetRoot(double r0, double z0, double z1, double g)
{
    // g(s) = (n0 / (s + r0))^2 + (z1 / (s + 1))^2 - 1 falls and is convex on the bracket
    // [s0, s1]: Newton's steps from left of the root stay left of it and close in on it
    // quadratically. The bracket's bisection takes over should a step make no headway.
    // A measured point lies near the ellipse, so the root lies near s = 0, where g(0) = g: for
    // a point outside, 0 is left of the root already; for one inside, the tangent at 0 meets
    // zero left of the root (g is convex). Either is a far nearer start than the left end.
    const double n0 = r0 * z0;
    // At s = z1 - 1 the second ratio is 1, so the function is at least 0 there and the root cannot
    // lie further left.
    double s0 = z1 - 1;
    // Inside (g < 0) the function is already negative at 0, so 0 bounds the root on the right.
    // Outside, r0 >= 1 makes the sum of squares at most (n0^2 + z1^2)/(s+1)^2, which is 1 at s =
    // |(n0, z1)| - 1, so the function is at most 0 there.
    double s1 = g < 0 ? 0 : RobustLength(n0, z1) - 1;
    double s = s0;
    if (g > 0) {
        s = std::max(s0, 0.0);
    } else {
        // The derivative of (n0/(s+r0))^2 at 0 is -2 n0^2 / r0^3 = -2 z0^2 / r0; the second term
        // gives -2 z1^2.
        const double slope = -2 * (z0 * z0 / r0 + z1 * z1); // of g at 0
        // Both g and the slope are negative, so this Newton start is negative, left of 0 as the
        // root is. It is clamped to the bracket's left end.
        s = std::max(s0, -g / slope);
    }
    for (int i = 0; i < 40; ++i) {
        const double ratio0 = n0 / (s + r0);
        const double ratio1 = z1 / (s + 1);
        const double value = ratio0 * ratio0 + ratio1 * ratio1 - 1;
        // Steps approach from the left where the function is positive. A value at or below zero
        // means the root is reached, or passed only by rounding.
        if (value <= 0)
            return s;
        const double slope = -2 * (ratio0 * ratio0 / (s + r0) + ratio1 * ratio1 / (s + 1));
        const double next = s - value / slope;
        if (next <= s)
            return s; // no headway left: the root, to the last bit
        // A step reaching the right end can only come from rounding. Bisection then takes the
        // bracket from the last iterate, which is still left of the root.
        if (!(next < s1))
            break;
        s = next;
    }
    s0 = s;
    // The loop ends once the midpoint equals an end, so no double lies between them. The count
    // bounds the loop in any case.
    for (int i = 0; i < 1100; ++i) {
        s = (s0 + s1) / 2;
        if (s == s0 || s == s1)
            break;
        const double ratio0 = n0 / (s + r0);
        const double ratio1 = z1 / (s + 1);
        g = ratio0 * ratio0 + ratio1 * ratio1 - 1;
        // A positive value means the midpoint is still left of the root, so the left end moves up.
        if (g > 0)
            s0 = s;
        else if (g < 0)
            s1 = s;
        else
            break;
    }
    return s;
}

// Foot of (y0, y1) >= 0 on the ellipse with semi-axes e0 >= e1 > 0, in the first quadrant.
void FootFirstQuadrant(double e0, double e1, double y0, double y1, double &x0, double &x1)
{
    if (y1 > 0) {
        if (y0 > 0) {
            const double z0 = y0 / e0, z1 = y1 / e1;
            const double g = z0 * z0 + z1 * z1 - 1;
            // g == 0 means the point lies on the ellipse and is its own foot. Example on the unit
            // circle (r0 = 1): the point (3,4) gives s = 4 and foot (3/5, 4/5).
            if (g != 0) {
                const double r0 = (e0 / e1) * (e0 / e1);
                const double sbar = GetRoot(r0, z0, z1, g);
                x0 = r0 * y0 / (sbar + r0);
                x1 = y1 / (sbar + 1);
            } else {
                x0 = y0;
                x1 = y1;
            }
        } else {
            // On the minor axis the nearest point is the minor vertex (0, e1).
            x0 = 0;
            x1 = e1;
        }
    } else {
        const double numer0 = e0 * y0, denom0 = e0 * e0 - e1 * e1;
        // On the major axis a point with e0*y0 below e0^2 - e1^2 has its foot off the axis.
        // Example: e0 = 2, e1 = 1, y0 = 1: 2 < 3, x0 = 4/3, x1 = sqrt(5)/3. Otherwise the foot is
        // the vertex (e0, 0), as it always is for a circle, where the denominator is 0.
        if (numer0 < denom0) {
            const double xde0 = numer0 / denom0;
            x0 = e0 * xde0;
            x1 = e1 * std::sqrt(std::max(0.0, 1 - xde0 * xde0));
        } else {
            x0 = e0;
            x1 = 0;
        }
    }
}

// Foot of a point p (ellipse frame) on the ellipse with semi-axes a (along x) and b.
Vector2 Foot(double a, double b, const Vector2 &p)
{
    double x0 = 0, x1 = 0;
    // Folds the point into the first quadrant and puts the larger semi-axis first, swapping the
    // outputs back. copysign then restores the quadrant.
    if (a >= b) {
        FootFirstQuadrant(a, b, std::abs(p.x()), std::abs(p.y()), x0, x1);
    } else {
        FootFirstQuadrant(b, a, std::abs(p.y()), std::abs(p.x()), x1, x0);
    }
    return {std::copysign(x0, p.x()), std::copysign(x1, p.y())};
}

// Centre in the plane's 2D coordinates and angle of the a axis from the u direction. a may be the
// smaller semi-axis while iterating; the fit swaps them at the end.
struct EllipseState
{
    Vector2 centre;
    double angle;
    double a;
    double b;
};

// Holds the points by reference, so the vector must outlive the model. There are five parameters:
// centre x and y, angle, a and b.
struct EllipseModel
{
    const std::vector<Vector2> &points;
    double scale;
    static constexpr int K = 5;

    // Signed distance, foot and outward normal of one point, in the ellipse frame.
    static double Distance(const EllipseState &s, const Vector2 &p, Vector2 &local, Vector2 &foot,
                           Vector2 &normal)
    {
        const double c = std::cos(s.angle), sn = std::sin(s.angle);
        const Vector2 d = p - s.centre;
        local = Vector2(c * d.x() + sn * d.y(), -sn * d.x() + c * d.y());
        foot = Foot(s.a, s.b, local);
        // The gradient of x^2/a^2 + y^2/b^2 at the foot points outward, so the residual is
        // positive outside the ellipse.
        normal = Vector2(foot.x() / (s.a * s.a), foot.y() / (s.b * s.b)).normalized();
        return (local - foot).dot(normal);
    }
    double Cost(const EllipseState &s) const
    {
        // Any state with a non-positive semi-axis costs more than every state with a finite cost.
        if (!(s.a > 0) || !(s.b > 0))
            return std::numeric_limits<double>::infinity();
        double cost = 0;
        Vector2 local, foot, normal;
        for (const auto &p : points) {
            const double r = Distance(s, p, local, foot, normal);
            cost += r * r;
        }
        return cost;
    }
    double Normal(const EllipseState &s, Eigen::Matrix<double, 5, 5> &A,
                  Eigen::Matrix<double, 5, 1> &g) const
    {
        A.setZero();
        g.setZero();
        double cost = 0;
        const double c = std::cos(s.angle), sn = std::sin(s.angle);
        Vector2 local, foot, normal;
        Eigen::Matrix<double, 5, 1> j;
        for (const auto &p : points) {
            const double r = Distance(s, p, local, foot, normal);
            // The normal in plane coordinates for the centre; the rest in the ellipse frame.
            const Vector2 global(c * normal.x() - sn * normal.y(),
                                 sn * normal.x() + c * normal.y());
            j(0) = -global.x();
            j(1) = -global.y();
            // Turning the ellipse by dθ moves the foot by dθ (-y, x) in its own frame. Growing a
            // moves the foot's x by x/a per unit, and growing b moves its y by y/b per unit.
            j(2) = -normal.dot(Vector2(-foot.y(), foot.x()));
            j(3) = -normal.x() * foot.x() / s.a;
            j(4) = -normal.y() * foot.y() / s.b;
            A.noalias() += j * j.transpose();
            g += j * r;
            cost += r * r;
        }
        return cost;
    }
    EllipseState Step(const EllipseState &s, const Eigen::Matrix<double, 5, 1> &d) const
    {
        return {s.centre + d.head<2>(), s.angle + d(2), s.a + d(3), s.b + d(4)};
    }
    bool Small(const Eigen::Matrix<double, 5, 1> &d) const
    {
        // scale is at least 1, so the threshold is never below 1e-14. The angle is held to the
        // same threshold as the lengths.
        return d.cwiseAbs().maxCoeff() <= 1e-14 * scale;
    }
};

// Fitzgibbon, Pilu, Fisher 1999 with the numerics of Halir and Flusser 1998: the conic
// A x^2 + B xy + C y^2 + D x + E y + F = 0 constrained to 4AC - B^2 = 1.
bool AlgebraicEllipse(const std::vector<Vector2> &points, EllipseState &s)
{
    double spread = 0;
    for (const auto &p : points)
        spread = std::max(spread, p.norm());
    // Scaling to the unit disc conditions the sums. Example: points on a circle of radius 50 give
    // k = 0.02 and a unit circle, undone later by dividing by k. Spread2D has already rejected a
    // zero spread.
    const double k = 1 / spread;
    Eigen::Matrix3d S1 = Eigen::Matrix3d::Zero(), S2 = Eigen::Matrix3d::Zero(),
                    S3 = Eigen::Matrix3d::Zero();
    for (const auto &p : points) {
        const double x = p.x() * k, y = p.y() * k;
        const Eigen::Vector3d d1(x * x, x * y, y * y), d2(x, y, 1);
        S1.noalias() += d1 * d1.transpose();
        S2.noalias() += d1 * d2.transpose();
        S3.noalias() += d2 * d2.transpose();
    }
    // A singular linear-term scatter, as from collinear points, returns false and the caller falls
    // back to a circle.
    const auto lu = S3.fullPivLu();
    if (!lu.isInvertible())
        return false;
    // T gives the linear coefficients (D, E, F) from the quadratic ones (A, B, C): a2 = T a1.
    const Eigen::Matrix3d T = -lu.solve(S2.transpose());
    const Eigen::Matrix3d M0 = S1 + S2 * T;
    Eigen::Matrix3d M;
    // These rows apply the inverse of the constraint matrix with 2 at its corners and -1 at its
    // centre, which encodes 4AC - B^2.
    M.row(0) = M0.row(2) / 2;
    M.row(1) = -M0.row(1);
    M.row(2) = M0.row(0) / 2;
    Eigen::EigenSolver<Eigen::Matrix3d> es(M);
    int chosen = -1;
    for (int i = 0; i < 3; ++i) {
        const Eigen::Vector3d v = es.eigenvectors().col(i).real();
        // Only an eigenvector with 4AC - B^2 > 0 describes an ellipse. The first one found is
        // taken.
        if (4 * v(0) * v(2) - v(1) * v(1) > 0) {
            chosen = i;
            break;
        }
    }
    if (chosen < 0)
        return false;
    const Eigen::Vector3d a1 = es.eigenvectors().col(chosen).real();
    const Eigen::Vector3d a2 = T * a1;
    const double A = a1(0), B = a1(1), C = a1(2), D = a2(0), E = a2(1), F = a2(2);
    Eigen::Matrix2d Q;
    Q << 2 * A, B, B, 2 * C;
    // The centre is where the conic's gradient vanishes. Fc is the conic's value there, so in
    // centred coordinates the form equals -Fc.
    const Eigen::Vector2d centre = Q.fullPivLu().solve(Eigen::Vector2d(-D, -E));
    const double Fc = A * centre.x() * centre.x() + B * centre.x() * centre.y()
        + C * centre.y() * centre.y() + D * centre.x() + E * centre.y() + F;
    Eigen::Matrix2d form;
    form << A, B / 2, B / 2, C;
    Eigen::SelfAdjointEigenSolver<Eigen::Matrix2d> eig(form);
    const double l0 = eig.eigenvalues()(0), l1 = eig.eigenvalues()(1); // l0 <= l1
    // Each squared semi-axis is -Fc over an eigenvalue. Both must be positive for a real ellipse.
    const double s0 = -Fc / l0, s1 = -Fc / l1;
    if (!(s0 > 0) || !(s1 > 0) || !centre.allFinite())
        return false;
    // The smaller eigenvalue belongs to the major axis.
    const Eigen::Vector2d major = eig.eigenvectors().col(0);
    s.centre = centre / k;
    // The eigenvector's sign is arbitrary, but an ellipse turned by pi is the same ellipse.
    s.angle = std::atan2(major.y(), major.x());
    s.a = std::sqrt(s0) / k;
    s.b = std::sqrt(s1) / k;
    return std::isfinite(s.a) && std::isfinite(s.b);
}

// A round-ended slot: distance to the segment between the arc centres, less the end radius.
struct SlotState
{
    Vector2 centre;
    double angle;
    double half; // half the distance between the arc centres
    double radius;
};

struct SlotModel
{
    const std::vector<Vector2> &points;
    double scale;
    static constexpr int K = 5;

    static double Distance(const SlotState &s, const Vector2 &p, double &along, Vector2 &normal)
    {
        const Vector2 u(std::cos(s.angle), std::sin(s.angle));
        const Vector2 d = p - s.centre;
        // Clamping to the segment between the arc centres makes a point beside a straight side
        // measure across it and a point past an end measure from that end's arc centre. Example:
        // half 10, radius 3, centre 0, angle 0: the point (12,4) gets w = (2,4) and residual
        // sqrt(20) - 3 ≈ 1.47.
        along = std::clamp(d.dot(u), -s.half, s.half);
        const Vector2 w = d - u * along;
        const double rho = w.norm();
        // A point exactly on the segment takes the across direction, with residual -radius.
        normal = rho > 0 ? Vector2(w / rho) : Vector2(-u.y(), u.x());
        return rho - s.radius;
    }
    double Cost(const SlotState &s) const
    {
        double cost = 0, along;
        Vector2 normal;
        for (const auto &p : points) {
            const double r = Distance(s, p, along, normal);
            cost += r * r;
        }
        return cost;
    }
    double Normal(const SlotState &s, Eigen::Matrix<double, 5, 5> &A,
                  Eigen::Matrix<double, 5, 1> &g) const
    {
        A.setZero();
        g.setZero();
        double cost = 0, along;
        Vector2 normal;
        const Vector2 u(std::cos(s.angle), std::sin(s.angle));
        const Vector2 across(-u.y(), u.x());
        Eigen::Matrix<double, 5, 1> j;
        for (const auto &p : points) {
            const double r = Distance(s, p, along, normal);
            j(0) = -normal.x();
            j(1) = -normal.y();
            // Turning the axis by dθ moves the nearest segment point by along·dθ across the axis.
            j(2) = -along * normal.dot(across);
            // A change in half moves only the points clamped to an end, outward along the axis at
            // the + end and the opposite way at the - end.
            j(3) = along >= s.half ? -normal.dot(u) : (along <= -s.half ? normal.dot(u) : 0.0);
            j(4) = -1;
            A.noalias() += j * j.transpose();
            g += j * r;
            cost += r * r;
        }
        return cost;
    }
    SlotState Step(const SlotState &s, const Eigen::Matrix<double, 5, 1> &d) const
    {
        // half is held at zero or above, so the slot can shrink to a circle but not turn inside
        // out.
        return {s.centre + d.head<2>(), s.angle + d(2), std::max(0.0, s.half + d(3)),
                s.radius + d(4)};
    }
    bool Small(const Eigen::Matrix<double, 5, 1> &d) const
    {
        return d.cwiseAbs().maxCoeff() <= 1e-14 * scale;
    }
};

void CheckPlane(const Plane &plane)
{
    CheckFinite(plane.point, "plane");
    CheckFinite(plane.normal, "plane");
    if (!(plane.normal.norm() > 0))
        Raise(MetrologyError::BadArgument, "the plane has no normal");
}

double Spread2D(const std::vector<Vector2> &points, const Vector3 &origin)
{
    double spread = 0;
    for (const auto &p : points)
        spread = std::max(spread, p.norm());
    // The tolerance grows with the plane origin's largest coordinate, as in the in-plane line fit.
    if (!(spread > 1e-9 * std::max(1.0, origin.cwiseAbs().maxCoeff())))
        Raise(MetrologyError::CoincidentPoints);
    return spread;
}

} // namespace

FitResult<Ellipse> FitEllipseInPlane(std::span<const Vector3> points, const Plane &plane)
{
    CheckPoints(points, 5);
    CheckPlane(plane);
    const PlaneCoordinates c = InPlane(points, plane);
    const double spread = Spread2D(c.points, c.origin);
    EllipseState s {};
    // Falls back to the algebraic circle with a 1% longer a. With a == b the normal is parallel to
    // the foot, so the angle's Jacobian column would be zero.
    if (!AlgebraicEllipse(c.points, s)) {
        Vector2 centre;
        double r = 0;
        if (!AlgebraicCircle(c.points, centre, r))
            Raise(MetrologyError::CollinearPoints);
        s = {centre, 0, r * 1.01, r};
    }
    // A semi-axis a million times the spread means the points cover too little of the curve to fix
    // the ellipse.
    if (s.a > 1e6 * spread)
        Raise(MetrologyError::ShortArc);
    const EllipseModel model {c.points, std::max(1.0, spread)};
    const int iterations = LevenbergMarquardt(model, s);
    if (!s.centre.allFinite() || !std::isfinite(s.angle) || !(s.a > 0) || !(s.b > 0)
        || s.a > 1e6 * spread || s.b > 1e6 * spread)
        Raise(MetrologyError::NoConvergence);
    // Swapping the semi-axes and turning by a quarter turn describes the same ellipse, so
    // semiMajor >= semiMinor.
    if (s.b > s.a) {
        std::swap(s.a, s.b);
        s.angle += kPi / 2;
    }
    const Vector2 u2(std::cos(s.angle), std::sin(s.angle));
    FitResult<Ellipse> result;
    result.feature.centre = c.origin + c.u * s.centre.x() + c.v * s.centre.y();
    result.feature.normal = c.normal;
    result.feature.majorAxis = (c.u * u2.x() + c.v * u2.y()).normalized();
    result.feature.semiMajor = s.a;
    result.feature.semiMinor = s.b;
    // Residuals are recomputed from the 3D feature. They use only the in-plane components of each
    // point.
    result.statistics = Statistics(Residuals(points, result.feature), iterations);
    return result;
}

FitResult<Ellipse> FitEllipse(std::span<const Vector3> points)
{
    CheckPoints(points, 5);
    // Checking for 5 first makes too few points fail against the ellipse's minimum, not the
    // plane's 3.
    return FitEllipseInPlane(points, FitPlane(points).feature);
}

FitResult<Slot> FitSlotInPlane(std::span<const Vector3> points, const Plane &plane)
{
    CheckPoints(points, 6);
    CheckPlane(plane);
    const PlaneCoordinates c = InPlane(points, plane);
    const double spread = Spread2D(c.points, c.origin);
    // Start: the principal axes of the 2D points, the extents along and across them.
    Eigen::Matrix2d scatter = Eigen::Matrix2d::Zero();
    // Scatter about the coordinate origin of the 2D points, not about their mean.
    for (const auto &p : c.points)
        scatter.noalias() += p * p.transpose();
    Eigen::SelfAdjointEigenSolver<Eigen::Matrix2d> eig(scatter);
    // SelfAdjointEigenSolver sorts eigenvalues in ascending order, so column 1 is the direction of
    // largest spread, taken as the slot's length.
    const Vector2 u = eig.eigenvectors().col(1);
    const Vector2 across(-u.y(), u.x());
    double lo = 1e300, hi = -1e300, lo2 = 1e300, hi2 = -1e300;
    for (const auto &p : c.points) {
        lo = std::min(lo, p.dot(u));
        hi = std::max(hi, p.dot(u));
        lo2 = std::min(lo2, p.dot(across));
        hi2 = std::max(hi2, p.dot(across));
    }
    SlotState s;
    s.radius = (hi2 - lo2) / 2;
    if (!(s.radius > 1e-9 * spread))
        Raise(MetrologyError::CollinearPoints);
    s.centre = u * ((lo + hi) / 2) + across * ((lo2 + hi2) / 2);
    s.angle = std::atan2(u.y(), u.x());
    // An end arc's centre lies one radius in from the end. Example: extents of 26 along and 6
    // across give radius 3 and half 10, and later length 2(10 + 3) = 26.
    s.half = std::max(0.0, (hi - lo) / 2 - s.radius);
    const SlotModel model {c.points, std::max(1.0, spread)};
    const int iterations = LevenbergMarquardt(model, s);
    if (!s.centre.allFinite() || !std::isfinite(s.angle) || !(s.radius > 0)
        || s.radius > 1e6 * spread)
        Raise(MetrologyError::NoConvergence);
    const Vector2 u2(std::cos(s.angle), std::sin(s.angle));
    FitResult<Slot> result;
    result.feature.centre = c.origin + c.u * s.centre.x() + c.v * s.centre.y();
    result.feature.normal = c.normal;
    result.feature.axis = (c.u * u2.x() + c.v * u2.y()).normalized();
    result.feature.length = 2 * (s.half + s.radius);
    result.feature.width = 2 * s.radius;
    result.statistics = Statistics(Residuals(points, result.feature), iterations);
    return result;
}

FitResult<Slot> FitSlot(std::span<const Vector3> points)
{
    CheckPoints(points, 6);
    // As for the ellipse, the slot's minimum of 6 is checked before the plane fit's.
    return FitSlotInPlane(points, FitPlane(points).feature);
}

std::vector<double> Residuals(std::span<const Vector3> points, const Ellipse &ellipse)
{
    // v is the in-plane direction across the major axis, and points are measured in the ellipse's
    // own frame.
    const Vector3 v = ellipse.normal.cross(ellipse.majorAxis);
    std::vector<double> r;
    r.reserve(points.size());
    for (const auto &p : points) {
        const Vector3 d = p - ellipse.centre;
        const Vector2 local(d.dot(ellipse.majorAxis), d.dot(v));
        const Vector2 foot = Foot(ellipse.semiMajor, ellipse.semiMinor, local);
        const Vector2 normal = Vector2(foot.x() / (ellipse.semiMajor * ellipse.semiMajor),
                                       foot.y() / (ellipse.semiMinor * ellipse.semiMinor))
                                   .normalized();
        r.push_back((local - foot).dot(normal));
    }
    return r;
}

std::vector<double> Residuals(std::span<const Vector3> points, const Slot &slot)
{
    const Vector3 v = slot.normal.cross(slot.axis);
    const double radius = slot.width / 2;
    // Recovers the segment half from the slot's length and width, the inverse of how the fit fills
    // them.
    const double half = std::max(0.0, slot.length / 2 - radius);
    std::vector<double> r;
    r.reserve(points.size());
    for (const auto &p : points) {
        const Vector3 d = p - slot.centre;
        const double along = std::clamp(d.dot(slot.axis), -half, half);
        // Only in-plane components count. The clamp makes the first component zero beside a
        // straight side.
        r.push_back(Vector2(d.dot(slot.axis) - along, d.dot(v)).norm() - radius);
    }
    return r;
}

} // namespace korvel::metrology
