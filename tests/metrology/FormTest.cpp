// Minimum-zone form against point sets whose minimum zone is known by construction: points on
// the two boundaries of a zone of width 2h placed so that no move of the reference can narrow
// it (the contact points alternate, or their directions surround the origin), plus points
// strictly inside. The Gaussian range is never smaller than the zone.

#include "ReferenceData.h"

#include "metrology/Chebyshev.h"
#include "metrology/Fit.h"
#include "metrology/Form.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace korvel::metrology {
namespace {

using test::ReferenceGenerator;
constexpr double kPi = std::numbers::pi;

TEST(ChebyshevTest, SolvesSmallProblemsWithKnownAnswers)
{
    // A constant through 1, 3, 2: the midrange 2, deviation 1.
    Eigen::MatrixXd A = Eigen::MatrixXd::Ones(3, 1);
    Eigen::VectorXd b(3);
    b << 1, 3, 2;
    auto s = SolveChebyshev(A, b);
    EXPECT_NEAR(s.x(0), 2, 1e-12);
    EXPECT_NEAR(s.deviation, 1, 1e-12);
    // y = a + b x through (0,0), (1,1), (2,0): a = 0.5, b = 0, deviation 0.5.
    A.resize(3, 2);
    A << 1, 0, 1, 1, 1, 2;
    b << 0, 1, 0;
    s = SolveChebyshev(A, b);
    EXPECT_NEAR(s.x(0), 0.5, 1e-12);
    EXPECT_NEAR(s.x(1), 0, 1e-12);
    EXPECT_NEAR(s.deviation, 0.5, 1e-12);
}

TEST(ChebyshevTest, StartsFromAnEarlierBasisWhenItStillFits)
{
    // A cubic through 40 noisy samples, then the same rows moved a little, as the linearised
    // form programmes move from one iteration to the next: started from the first optimum, the
    // second finds the same deviation as from scratch in fewer pivots. A start that does not
    // fit the programme (wrong size, columns out of range, an artificial) is ignored.
    ReferenceGenerator g(5);
    Eigen::MatrixXd A(40, 4);
    Eigen::VectorXd b(40);
    for (int i = 0; i < 40; ++i) {
        const double x = -1 + 2.0 * i / 39;
        A.row(i) << 1, x, x * x, x * x * x;
        b(i) = std::sin(3 * x) + 0.01 * g.Uniform(-1, 1);
    }
    const ChebyshevSolution first = SolveChebyshev(A, b);
    ASSERT_EQ(first.basis.size(), 5u);
    Eigen::MatrixXd moved = A;
    moved.col(1) *= 1.001;
    const ChebyshevSolution cold = SolveChebyshev(moved, b);
    const ChebyshevSolution warm = SolveChebyshev(moved, b, first.basis);
    EXPECT_NEAR(warm.deviation, cold.deviation, 1e-12);
    EXPECT_LT(warm.pivots, cold.pivots);
    EXPECT_LT((warm.x - cold.x).norm(), 1e-9);
    const std::vector<std::vector<Eigen::Index>> unfit
        = {{0, 1, 2}, {0, 2, 4, 6, 500}, {0, 2, 4, 6, 80 /* artificial */}, {-1, 2, 4, 6, 8}};
    for (const auto &start : unfit) {
        const ChebyshevSolution s = SolveChebyshev(moved, b, start);
        EXPECT_NEAR(s.deviation, cold.deviation, 1e-12);
        EXPECT_EQ(s.pivots, cold.pivots);
    }
}

struct Placement
{
    Matrix3 R;
    Vector3 P;
};

Placement Place(ReferenceGenerator &g, double offset)
{
    return {g.Rotation(), offset * g.UnitVector()};
}

class KnownZone : public testing::TestWithParam<double> // offset from the origin
{
};

TEST_P(KnownZone, Flatness)
{
    ReferenceGenerator g(11);
    const auto [R, P] = Place(g, GetParam());
    const double h = 0.004;
    std::vector<Vector3> pts;
    auto add = [&](double x, double y, double z) {
        pts.push_back(P + R * Vector3(x, y, z));
    };
    // Upper contacts on a square, lower contacts on the square turned by 45 degrees.
    for (int i = 0; i < 4; ++i) {
        const double a = i * kPi / 2;
        add(40 * std::cos(a), 40 * std::sin(a), h);
        add(30 * std::cos(a + kPi / 4), 30 * std::sin(a + kPi / 4), -h);
    }
    for (int i = 0; i < 300; ++i)
        add(g.Uniform(-40, 40), g.Uniform(-40, 40), g.Uniform(-0.9, 0.9) * h);
    Plane zone;
    const FormResult f = Flatness(pts, &zone);
    EXPECT_NEAR(f.minimumZone, 2 * h, 1e-9);
    EXPECT_GE(f.gaussianRange, f.minimumZone);
    EXPECT_LT(zone.normal.cross(R.col(2)).norm(), 1e-9);
}

TEST_P(KnownZone, Straightness)
{
    ReferenceGenerator g(12);
    const auto [R, P] = Place(g, GetParam());
    const double h = 0.003;
    std::vector<Vector3> pts;
    auto add = [&](double x, double y) {
        pts.push_back(P + R * Vector3(x, y, g.Uniform(-2, 2))); // heights are projected away
    };
    add(-50, h);
    add(50, h);
    add(0, -h);
    for (int i = 0; i < 200; ++i)
        add(g.Uniform(-50, 50), g.Uniform(-0.9, 0.9) * h);
    const FormResult f = Straightness(pts, Plane {P, R.col(2)});
    EXPECT_NEAR(f.minimumZone, 2 * h, 1e-9);
    EXPECT_GE(f.gaussianRange, f.minimumZone);
}

TEST_P(KnownZone, Roundness)
{
    ReferenceGenerator g(13);
    const auto [R, P] = Place(g, GetParam());
    const double h = 0.002, r = 20;
    std::vector<Vector3> pts;
    auto add = [&](double a, double rho) {
        pts.push_back(P + R * Vector3(rho * std::cos(a), rho * std::sin(a), 0));
    };
    for (int i = 0; i < 4; ++i) {
        add(i * kPi / 2, r + h);
        add(i * kPi / 2 + kPi / 4, r - h);
    }
    for (int i = 0; i < 300; ++i)
        add(g.Uniform(0, 2 * kPi), r + g.Uniform(-0.9, 0.9) * h);
    Circle zone;
    const FormResult f = Roundness(pts, &zone);
    EXPECT_NEAR(f.minimumZone, 2 * h, 1e-9);
    EXPECT_GE(f.gaussianRange, f.minimumZone);
    EXPECT_LT((zone.centre - P).norm(), 1e-7);
    EXPECT_NEAR(zone.radius, r, 1e-9);
}

TEST_P(KnownZone, Sphericity)
{
    ReferenceGenerator g(14);
    const auto [R, P] = Place(g, GetParam());
    const double h = 0.002, r = 15;
    std::vector<Vector3> pts;
    auto add = [&](const Vector3 &dir, double rho) {
        pts.push_back(P + R * dir.normalized() * rho);
    };
    // Outer contacts on one tetrahedron of a cube's corners, inner on the other.
    for (int i = 0; i < 8; ++i) {
        const Vector3 corner(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1);
        const bool even = ((i & 1) + ((i >> 1) & 1) + ((i >> 2) & 1)) % 2 == 0;
        add(corner, even ? r + h : r - h);
    }
    for (int i = 0; i < 300; ++i)
        add(g.UnitVector(), r + g.Uniform(-0.9, 0.9) * h);
    Sphere zone;
    const FormResult f = Sphericity(pts, &zone);
    EXPECT_NEAR(f.minimumZone, 2 * h, 1e-9);
    EXPECT_GE(f.gaussianRange, f.minimumZone);
    EXPECT_LT((zone.centre - P).norm(), 1e-7);
}

TEST_P(KnownZone, Cylindricity)
{
    ReferenceGenerator g(15);
    const auto [R, P] = Place(g, GetParam());
    const double h = 0.003, r = 12;
    std::vector<Vector3> pts;
    auto add = [&](double a, double z, double rho) {
        pts.push_back(P + R * Vector3(rho * std::cos(a), rho * std::sin(a), z));
    };
    // In each end section outer contacts every 120 degrees, inner between them.
    for (double z : {-30.0, 30.0}) {
        for (int i = 0; i < 3; ++i) {
            add(i * 2 * kPi / 3, z, r + h);
            add(i * 2 * kPi / 3 + kPi / 3, z, r - h);
        }
    }
    for (int i = 0; i < 400; ++i)
        add(g.Uniform(0, 2 * kPi), g.Uniform(-30, 30), r + g.Uniform(-0.9, 0.9) * h);
    Cylinder zone;
    const FormResult f = Cylindricity(pts, &zone);
    EXPECT_NEAR(f.minimumZone, 2 * h, 1e-9);
    EXPECT_GE(f.gaussianRange, f.minimumZone);
    EXPECT_LT(zone.axis.cross(R.col(2)).norm(), 1e-8);
}

INSTANTIATE_TEST_SUITE_P(Offsets, KnownZone, testing::Values(0.0, 1000.0),
                         [](const testing::TestParamInfo<double> &info) {
                             return info.param == 0 ? std::string("AtOrigin")
                                                    : std::string("MetreAway");
                         });

// On random form errors the minimum zone is positive and never above the Gaussian range, and
// shrinking the Gaussian range's reference can only help.
TEST(FormTest, MinimumZoneNeverExceedsTheGaussianRange)
{
    ReferenceGenerator g(21);
    for (int trial = 0; trial < 10; ++trial) {
        const Matrix3 R = g.Rotation();
        const Vector3 P = 500.0 * g.UnitVector();
        std::vector<Vector3> plane, circle;
        for (int i = 0; i < 200; ++i) {
            plane.push_back(
                P + R * Vector3(g.Uniform(-30, 30), g.Uniform(-30, 30), g.Uniform(-0.01, 0.01)));
            const double a = g.Uniform(0, 2 * kPi), rho = 10 + g.Uniform(-0.01, 0.01);
            circle.push_back(P + R * Vector3(rho * std::cos(a), rho * std::sin(a), 0));
        }
        const FormResult f = Flatness(plane);
        EXPECT_GT(f.minimumZone, 0);
        EXPECT_LE(f.minimumZone, f.gaussianRange);
        EXPECT_LE(f.minimumZone, 0.02);
        const FormResult c = Roundness(circle);
        EXPECT_LE(c.minimumZone, c.gaussianRange);
        EXPECT_LE(c.minimumZone, 0.02);
    }
}

} // namespace
} // namespace korvel::metrology
