// The Gaussian fits against reference data with known least-squares answers (ReferenceData.h):
// point counts from the minimum to 100,000, arcs from full circles down to 30 degrees, features
// at the origin and a metre away, turned every way, residuals from none to 50 um.

#include "ReferenceData.h"

#include "metrology/Fit.h"
#include "metrology/MetrologyError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

namespace korvel::metrology {
namespace {

using test::ReferenceGenerator;
using test::RigidJacobian;

constexpr double kPi = std::numbers::pi;
// Pass limits: the certification limits are 0.1 um and 0.1 urad; ours are tighter.
constexpr double kPosition = 1e-6; // mm
constexpr double kDirection = 1e-8; // rad

// The feature a Case fits. Ellipse and Slot enter only through the separate loops at the end of
// Cases, not through the kinds table.
enum class Kind {
    Plane,
    Line,
    LineInPlane,
    CircleInPlane,
    Circle,
    Sphere,
    Cylinder,
    Cone,
    Ellipse,
    Slot
};

const char *KindName(Kind k)
{
    // Indexed by the Kind's integer value, so the names must stay in the enum's order.
    static const char *names[] = {"Plane",  "Line",     "LineInPlane", "CircleInPlane", "Circle",
                                  "Sphere", "Cylinder", "Cone",        "Ellipse",       "Slot"};
    return names[static_cast<int>(k)];
}

// One generated test. It holds the number of points, degrees of arc, distance from the origin and
// largest residual. It also holds its own seed, so each case draws the same data on every run.
struct Case
{
    Kind kind;
    int count;
    double coverage; // degrees of arc (round features)
    double offset; // mm from the origin
    double amplitude; // largest residual, mm
    unsigned seed;
};

// Builds the test name from the fields. For example, a Circle with 60 points over 90 degrees at
// 1000 mm with 0.002 mm residuals becomes Circle_n60_arc90_at1000_res2um. The amplitude is rounded
// to whole micrometres.
std::string CaseName(const testing::TestParamInfo<Case> &info)
{
    const Case &c = info.param;
    return std::string(KindName(c.kind)) + "_n" + std::to_string(c.count) + "_arc"
        + std::to_string(static_cast<int>(c.coverage)) + "_at"
        + std::to_string(static_cast<int>(c.offset)) + "_res"
        + std::to_string(static_cast<int>(std::lround(c.amplitude * 1000))) + "um";
}

// Angle between two directions whatever their sense, from 0 to pi/2. atan2 of the cross and dot
// sizes stays accurate for tiny angles.
double AngleOf(const Vector3 &a, const Vector3 &b) // without sense
{
    return std::atan2(a.cross(b).norm(), std::abs(a.dot(b)));
}

// Perpendicular distance of p from the line through point along axis; axis must have unit length.
double DistanceToAxis(const Vector3 &p, const Vector3 &point, const Vector3 &axis)
{
    const Vector3 d = p - point;
    return (d - axis * axis.dot(d)).norm();
}

// Compares each fitted residual with sign times the expected one, and the rms with sqrt(sum of e
// squared / n). sign flips the expectation when the fit's normal or direction points the other
// way.
void ExpectResidualsMatch(const FitStatistics &s, const Eigen::VectorXd &e, double sign = 1)
{
    ASSERT_EQ(s.residuals.size(), static_cast<std::size_t>(e.size()));
    double worst = 0;
    for (Eigen::Index i = 0; i < e.size(); ++i)
        worst = std::max(worst, std::abs(s.residuals[static_cast<std::size_t>(i)] - sign * e(i)));
    EXPECT_LT(worst, kPosition);
    EXPECT_NEAR(s.rms, std::sqrt(e.squaredNorm() / static_cast<double>(e.size())), kPosition);
}

class FitReference : public testing::TestWithParam<Case>
{
};

// Each case builds exact points on a known feature. It pushes them off along their normals by
// residuals drawn against the Jacobian of that feature's motions, and then requires the fit to
// return the unperturbed feature with exactly those residuals.
TEST_P(FitReference, MatchesTheExactLeastSquaresSolution)
{
    const Case c = GetParam();
    ReferenceGenerator g(c.seed);
    // The rotation's columns frame the feature: u and v span the plane of flat and round features,
    // and w is the normal or the axis. P lies offset along a random direction, plus up to 5 mm in
    // machine x and y.
    const Matrix3 R = g.Rotation();
    const Vector3 u = R.col(0), v = R.col(1), w = R.col(2);
    const Vector3 P = c.offset * g.UnitVector() + Vector3(g.Uniform(-5, 5), g.Uniform(-5, 5), 0);
    const auto n = static_cast<std::size_t>(c.count);
    const double arc = c.coverage * kPi / 180;
    // The arc starts at a random angle, so partial arcs do not always begin at u.
    const double start = g.Uniform(0, 2 * kPi);
    std::vector<Vector3> X(n), N(n);
    Eigen::MatrixXd sizes;

    switch (c.kind) {
    case Kind::Plane: {
        for (std::size_t i = 0; i < n; ++i) {
            X[i] = P + u * g.Uniform(-60, 60) + v * g.Uniform(-35, 35);
            N[i] = w;
        }
        // A plane has no size parameter, so sizes stays empty and the Jacobian holds only rigid
        // motions.
        const Eigen::MatrixXd J = RigidJacobian(X, N, P, sizes);
        const Eigen::VectorXd e = g.OrthogonalResiduals(J, c.amplitude);
        std::vector<Vector3> pts(n);
        for (std::size_t i = 0; i < n; ++i)
            pts[i] = X[i] + w * e(static_cast<Eigen::Index>(i));
        const auto fit = FitPlane(pts);
        EXPECT_LT(AngleOf(fit.feature.normal, w), kDirection);
        EXPECT_LT(std::abs((fit.feature.point - P).dot(w)), kPosition);
        // A plane's normal may come out either way, and the sign keeps the residual check
        // independent of that.
        ExpectResidualsMatch(fit.statistics, e, fit.feature.normal.dot(w) > 0 ? 1 : -1);
        break;
    }
    case Kind::Line:
    case Kind::LineInPlane: {
        // A point at parameter t moves by 1 when the line shifts and by t when it tilts. Residuals
        // along v and along w are each drawn against these two columns, so both leave the line in
        // place.
        Eigen::MatrixXd J(static_cast<Eigen::Index>(n), 2);
        for (std::size_t i = 0; i < n; ++i) {
            const double t = g.Uniform(-50, 50);
            X[i] = P + u * t;
            J(static_cast<Eigen::Index>(i), 0) = 1;
            J(static_cast<Eigen::Index>(i), 1) = t;
        }
        const Eigen::VectorXd ev = g.OrthogonalResiduals(J, c.amplitude);
        const Eigen::VectorXd ew = g.OrthogonalResiduals(J, c.amplitude);
        std::vector<Vector3> pts(n);
        for (std::size_t i = 0; i < n; ++i) {
            const auto k = static_cast<Eigen::Index>(i);
            // In the plane only the in-plane residual counts; the height is projected away.
            const double height = c.kind == Kind::Line ? ew(k) : g.Uniform(-3, 3);
            pts[i] = X[i] + v * ev(k) + w * height;
        }
        if (c.kind == Kind::Line) {
            const auto fit = FitLine(pts);
            EXPECT_LT(AngleOf(fit.feature.direction, u), kDirection);
            EXPECT_LT(DistanceToAxis(fit.feature.point, P, u), kPosition);
            Eigen::VectorXd dist(ev.size());
            for (Eigen::Index k = 0; k < ev.size(); ++k)
                dist(k) = std::hypot(ev(k), ew(k));
            ExpectResidualsMatch(fit.statistics, dist);
        } else {
            // The working plane lies 17 mm along w from P. The fitted line must lie in it,
            // perpendicular to w, with its point 17 along w from P.
            const Plane working {P + w * 17.0, w};
            const auto fit = FitLineInPlane(pts, working);
            EXPECT_LT(AngleOf(fit.feature.direction, u), kDirection);
            EXPECT_LT(std::abs(fit.feature.direction.dot(w)), 1e-14);
            EXPECT_LT(std::abs((fit.feature.point - P).dot(v)), kPosition);
            EXPECT_NEAR((fit.feature.point - P).dot(w), 17.0, kPosition);
            // Left of the direction, looking against the plane normal: w x direction.
            ExpectResidualsMatch(fit.statistics, ev, w.cross(fit.feature.direction).dot(v));
        }
        break;
    }
    case Kind::CircleInPlane:
    case Kind::Circle: {
        const double r = g.Uniform(3, 60);
        Eigen::MatrixXd J(static_cast<Eigen::Index>(n), 3), Jp(static_cast<Eigen::Index>(n), 3);
        // Below 360 degrees the arc is partial.
        const bool partial = c.coverage < 360;
        for (std::size_t i = 0; i < n; ++i) {
            // On a partial arc the first two points sit at its ends, so it is covered exactly.
            const double t = partial && i < 2 ? start + arc * static_cast<double>(i)
                                              : start + g.Uniform(0, arc);
            N[i] = u * std::cos(t) + v * std::sin(t);
            X[i] = P + N[i] * r;
            // Per point: the normal's u and v parts for a shift of the centre, and 1 for a change
            // of radius.
            J.row(static_cast<Eigen::Index>(i)) << N[i].dot(u), N[i].dot(v), 1;
        }
        const Eigen::VectorXd e = g.OrthogonalResiduals(J, c.amplitude);
        // The heights are orthogonal to the plane's Jacobian at the displaced points.
        for (std::size_t i = 0; i < n; ++i) {
            const Vector3 d = X[i] + N[i] * e(static_cast<Eigen::Index>(i)) - P;
            // The plane's Jacobian at the displaced point: 1 for a shift along w, and the lever
            // arms along u and v for the two tilts.
            Jp.row(static_cast<Eigen::Index>(i)) << 1, d.dot(u), d.dot(v);
        }
        const Eigen::VectorXd f = g.OrthogonalResiduals(Jp, c.amplitude);
        std::vector<Vector3> pts(n);
        for (std::size_t i = 0; i < n; ++i) {
            const auto k = static_cast<Eigen::Index>(i);
            // For CircleInPlane the heights are random up to 3 mm. The fit projects them onto the
            // working plane 4 mm below P, so the centre is expected at -4 along w.
            const double height = c.kind == Kind::Circle ? f(k) : g.Uniform(-3, 3);
            pts[i] = X[i] + N[i] * e(k) + w * height;
        }
        const auto fit = c.kind == Kind::Circle ? FitCircle(pts)
                                                : FitCircleInPlane(pts, Plane {P - w * 4.0, w});
        EXPECT_LT(AngleOf(fit.feature.normal, w), kDirection);
        EXPECT_LT((fit.feature.centre - P - w * w.dot(fit.feature.centre - P)).norm(), kPosition);
        EXPECT_NEAR(w.dot(fit.feature.centre - P), c.kind == Kind::Circle ? 0.0 : -4.0, kPosition);
        EXPECT_NEAR(fit.feature.radius, r, kPosition);
        ExpectResidualsMatch(fit.statistics, e);
        break;
    }
    case Kind::Sphere: {
        const double r = g.Uniform(3, 60);
        // A cap about w of the given full angle (360: the whole sphere).
        const double polar = std::min(arc / 2, kPi);
        sizes.resize(static_cast<Eigen::Index>(n), 1);
        for (std::size_t i = 0; i < n; ++i) {
            const double cosMin = std::cos(polar);
            const double z = g.Uniform(cosMin, 1);
            const double phi = g.Uniform(0, 2 * kPi);
            const double s = std::sqrt(std::max(0.0, 1 - z * z));
            N[i] = u * (s * std::cos(phi)) + v * (s * std::sin(phi)) + w * z;
            X[i] = P + N[i] * r;
            // The one size column is the radius, which moves every point along its normal by 1.
            sizes(static_cast<Eigen::Index>(i), 0) = 1;
        }
        const Eigen::MatrixXd J = RigidJacobian(X, N, P, sizes);
        const Eigen::VectorXd e = g.OrthogonalResiduals(J, c.amplitude);
        std::vector<Vector3> pts(n);
        for (std::size_t i = 0; i < n; ++i)
            pts[i] = X[i] + N[i] * e(static_cast<Eigen::Index>(i));
        const auto fit = FitSphere(pts);
        EXPECT_LT((fit.feature.centre - P).norm(), kPosition);
        EXPECT_NEAR(fit.feature.radius, r, kPosition);
        ExpectResidualsMatch(fit.statistics, e);
        break;
    }
    case Kind::Cylinder:
    case Kind::Cone: {
        const bool cone = c.kind == Kind::Cone;
        const double r = g.Uniform(5, 40);
        const double length = g.Uniform(0.5, 3) * r;
        // The cone's half angle is 5 to 40 degrees. A cylinder has psi=0, so the same formulas
        // give a constant radius and an untilted normal.
        const double psi = cone ? g.Uniform(5, 40) * kPi / 180 : 0;
        sizes.resize(static_cast<Eigen::Index>(n), cone ? 2 : 1);
        for (std::size_t i = 0; i < n; ++i) {
            const double t = start + g.Uniform(0, arc);
            const double z = g.Uniform(-length / 2, length / 2);
            const Vector3 radial = u * std::cos(t) + v * std::sin(t);
            // The radius grows as z tan(psi) towards +w. The normal tilts back against w by psi,
            // so the cone widens towards +w.
            const double rz = r + z * std::tan(psi);
            X[i] = P + w * z + radial * rz;
            N[i] = radial * std::cos(psi) - w * std::sin(psi);
            const auto k = static_cast<Eigen::Index>(i);
            // The size columns give how far each point moves along its normal per unit change of
            // radius and, for a cone, of half angle.
            sizes(k, 0) = std::cos(psi);
            if (cone)
                sizes(k, 1) = z / std::cos(psi);
        }
        const Eigen::MatrixXd J = RigidJacobian(X, N, P, sizes);
        const Eigen::VectorXd e = g.OrthogonalResiduals(J, c.amplitude);
        std::vector<Vector3> pts(n);
        for (std::size_t i = 0; i < n; ++i)
            pts[i] = X[i] + N[i] * e(static_cast<Eigen::Index>(i));
        if (cone) {
            const auto fit = FitCone(pts);
            EXPECT_LT(AngleOf(fit.feature.axis, w), kDirection);
            EXPECT_GT(fit.feature.axis.dot(w), 0); // towards the wider end
            EXPECT_LT(DistanceToAxis(fit.feature.point, P, w), kPosition);
            EXPECT_NEAR(fit.feature.halfAngle, psi, kDirection);
            const double z = (fit.feature.point - P).dot(w);
            // The fitted radius belongs to the fitted point's height z along w, so the expectation
            // is r + z tan(psi). For example, z=10 and psi=10 degrees give r + 1.76.
            EXPECT_NEAR(fit.feature.radius, r + z * std::tan(psi), kPosition);
            ExpectResidualsMatch(fit.statistics, e);
        } else {
            const auto fit = FitCylinder(pts);
            EXPECT_LT(AngleOf(fit.feature.axis, w), kDirection);
            EXPECT_LT(DistanceToAxis(fit.feature.point, P, w), kPosition);
            EXPECT_NEAR(fit.feature.radius, r, kPosition);
            ExpectResidualsMatch(fit.statistics, e);
        }
        break;
    }
    case Kind::Ellipse:
    case Kind::Slot: {
        // In-plane residuals along the outline's normals; heights are projected away.
        const bool ellipse = c.kind == Kind::Ellipse;
        // The semi-axes are a along u and b, 0.3 to 0.9 of a, along v. half is half the slot's
        // straight side and radius is its end radius; both are drawn for either kind.
        const double a = g.Uniform(10, 40), b = a * g.Uniform(0.3, 0.9);
        const double half = g.Uniform(5, 30), radius = g.Uniform(3, 12); // slot
        const Vector3 axis = u;
        sizes.resize(static_cast<Eigen::Index>(n), 2);
        for (std::size_t i = 0; i < n; ++i) {
            const auto k = static_cast<Eigen::Index>(i);
            if (ellipse) {
                const double t = start + g.Uniform(0, arc);
                X[i] = P + u * (a * std::cos(t)) + v * (b * std::sin(t));
                // This normal is the direction of the gradient of (x/a)^2 + (y/b)^2. The size
                // columns are the normal components of the point's motion per unit change of a and
                // of b.
                N[i] = (u * (std::cos(t) / a) + v * (std::sin(t) / b)).normalized();
                sizes(k, 0) = N[i].dot(u * std::cos(t));
                sizes(k, 1) = N[i].dot(v * std::sin(t));
            } else {
                // Spread along the outline (two sides of 2 half, two half circles) as an
                // operator spreads touches: one in each of n equal stretches.
                const double perimeter = 4 * half + 2 * kPi * radius;
                double s = (static_cast<double>(i) + g.Uniform(0, 1)) * perimeter
                    / static_cast<double>(n);
                // Each branch subtracts the length already passed: the side at +radius, then the
                // end at +half from -pi/2 to pi/2, the side at -radius, then the end at -half.
                // Column 0 is the motion per change of half, which is zero on the sides and the
                // normal's part along the axis at the ends.
                if (s < 2 * half) {
                    X[i] = P + axis * (s - half) + v * radius;
                    N[i] = v;
                    sizes(k, 0) = 0;
                } else if ((s -= 2 * half) < kPi * radius) {
                    const double t = -kPi / 2 + s / radius;
                    N[i] = axis * std::cos(t) + v * std::sin(t);
                    X[i] = P + axis * half + N[i] * radius;
                    sizes(k, 0) = N[i].dot(axis);
                } else if ((s -= kPi * radius) < 2 * half) {
                    X[i] = P + axis * (half - s) - v * radius;
                    N[i] = -v;
                    sizes(k, 0) = 0;
                } else {
                    s -= 2 * half;
                    const double t = kPi / 2 + s / radius;
                    N[i] = axis * std::cos(t) + v * std::sin(t);
                    X[i] = P - axis * half + N[i] * radius;
                    sizes(k, 0) = -N[i].dot(axis);
                }
                // Column 1 is the end radius, which moves every point of the outline along its
                // normal by 1.
                sizes(k, 1) = 1;
            }
        }
        // In-plane motions only: two translations, the turn about the normal, the sizes.
        Eigen::MatrixXd J(static_cast<Eigen::Index>(n), 5);
        // Columns: shifts along u and v, the turn about w with lever arm X-P, and the two size
        // columns.
        for (std::size_t i = 0; i < n; ++i) {
            const auto k = static_cast<Eigen::Index>(i);
            J(k, 0) = N[i].dot(u);
            J(k, 1) = N[i].dot(v);
            J(k, 2) = N[i].dot(w.cross(X[i] - P));
            J(k, 3) = sizes(k, 0);
            J(k, 4) = sizes(k, 1);
        }
        const Eigen::VectorXd e = g.OrthogonalResiduals(J, c.amplitude);
        std::vector<Vector3> pts(n);
        for (std::size_t i = 0; i < n; ++i)
            pts[i] = X[i] + N[i] * e(static_cast<Eigen::Index>(i)) + w * g.Uniform(-2, 2);
        const Plane plane {P + w * 3.0, w};
        if (ellipse) {
            const auto fit = FitEllipseInPlane(pts, plane);
            EXPECT_LT((fit.feature.centre - w * 3.0 - P).norm(), kPosition);
            EXPECT_LT(AngleOf(fit.feature.majorAxis, u), kDirection);
            EXPECT_NEAR(fit.feature.semiMajor, a, kPosition);
            EXPECT_NEAR(fit.feature.semiMinor, b, kPosition);
            ExpectResidualsMatch(fit.statistics, e);
        } else {
            const auto fit = FitSlotInPlane(pts, plane);
            EXPECT_LT((fit.feature.centre - w * 3.0 - P).norm(), kPosition);
            EXPECT_LT(AngleOf(fit.feature.axis, u), kDirection);
            // The slot's length runs tip to tip, 2(half + radius), and its width is 2*radius.
            EXPECT_NEAR(fit.feature.length, 2 * (half + radius), kPosition);
            EXPECT_NEAR(fit.feature.width, 2 * radius, kPosition);
            ExpectResidualsMatch(fit.statistics, e);
        }
        break;
    }
    }
}

// For each kind in the table, Cases crosses three counts, the arcs (360, 90 and 30 for round
// kinds, else 360), two offsets and three amplitudes. It adds one 100,000-point case, and a
// 30-degree one for round kinds. With the ellipse and slot rows this gives 393 cases, each with
// its own seed.
std::vector<Case> Cases()
{
    std::vector<Case> cases;
    unsigned seed = 1;
    struct KindRow
    {
        Kind kind;
        int minimum;
        bool arcs;
    };
    // minimum is the smallest point count tried for the kind; arcs marks the round kinds that are
    // also tried on partial arcs.
    const KindRow kinds[]
        = {{Kind::Plane, 3, false},        {Kind::Line, 2, false},  {Kind::LineInPlane, 2, false},
           {Kind::CircleInPlane, 3, true}, {Kind::Circle, 4, true}, {Kind::Sphere, 4, true},
           {Kind::Cylinder, 12, true},     {Kind::Cone, 16, true}};
    for (const auto &k : kinds) {
        for (int count : {k.minimum, 60, 2000}) {
            for (double coverage :
                 k.arcs ? std::vector<double> {360, 90, 30} : std::vector<double> {360}) {
                for (double offset : {0.0, 1000.0}) {
                    for (double amplitude : {0.0, 0.002, 0.05})
                        cases.push_back({k.kind, count, coverage, offset, amplitude, seed++});
                }
            }
        }
        cases.push_back({k.kind, 100000, 360, 1000, 0.01, seed++});
        if (k.arcs)
            cases.push_back({k.kind, 100000, 30, 1000, 0.01, seed++});
    }
    // Ellipses over the whole outline and half of it; slots all round.
    cases.push_back({Kind::Ellipse, 20000, 180, 1000, 0.01, seed++});
    cases.push_back({Kind::Slot, 20000, 360, 1000, 0.01, seed++});
    for (int count : {5, 60, 2000}) {
        for (double coverage : {360.0, 180.0}) {
            for (double offset : {0.0, 1000.0}) {
                for (double amplitude : {0.0, 0.002, 0.05})
                    cases.push_back({Kind::Ellipse, count, coverage, offset, amplitude, seed++});
            }
        }
    }
    for (int count : {12, 60, 2000}) {
        for (double offset : {0.0, 1000.0}) {
            for (double amplitude : {0.0, 0.002, 0.05})
                cases.push_back({Kind::Slot, count, 360, offset, amplitude, seed++});
        }
    }
    return cases;
}

// Each case becomes its own test, named by CaseName.
INSTANTIATE_TEST_SUITE_P(Rows, FitReference, testing::ValuesIn(Cases()), CaseName);

} // namespace
} // namespace korvel::metrology
