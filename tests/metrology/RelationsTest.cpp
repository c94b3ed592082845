// Relations and tolerances against hand-worked cases.

#include "ReferenceData.h"

#include "automation/NumberedError.h"
#include "metrology/MetrologyError.h"
#include "metrology/Relations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace korvel::metrology {
namespace {

constexpr double kPi = std::numbers::pi;

struct ToleranceRow
{
    const char *name;
    double actual, nominal, upper, lower;
    bool in;
    double excess;
};

class EvaluateRows : public testing::TestWithParam<ToleranceRow>
{
};

TEST_P(EvaluateRows, AgainstTheSignedBand)
{
    const ToleranceRow r = GetParam();
    const Evaluation e = Evaluate(r.actual, r.nominal, {r.upper, r.lower});
    EXPECT_EQ(e.inTolerance, r.in);
    EXPECT_NEAR(e.deviation, r.actual - r.nominal, 1e-15);
    EXPECT_NEAR(e.excess, r.excess, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, EvaluateRows,
    testing::Values(ToleranceRow {"Inside", 10.02, 10, 0.05, -0.05, true, 0},
                    ToleranceRow {"OnUpper", 10.05, 10, 0.05, -0.05, true, 0},
                    ToleranceRow {"AboveUpper", 10.07, 10, 0.05, -0.05, false, 0.02},
                    ToleranceRow {"BelowLower", 9.9, 10, 0.05, -0.05, false, 0.05},
                    ToleranceRow {"OneSidedPlus", 10.01, 10, 0.03, 0.02, false, 0.01},
                    ToleranceRow {"OneSidedMinus", 9.975, 10, -0.02, -0.04, true, 0}),
    [](const testing::TestParamInfo<ToleranceRow> &info) { return std::string(info.param.name); });

TEST(RelationsTest, RefusesAnInvertedBandAndNaN)
{
    EXPECT_THROW(Evaluate(1, 1, {-0.1, 0.1}), NumberedError);
    EXPECT_THROW(Evaluate(std::nan(""), 1, {0.1, -0.1}), NumberedError);
}

TEST(RelationsTest, DistancesAndAngles)
{
    const Plane xy {{0, 0, 1}, {0, 0, 1}};
    EXPECT_DOUBLE_EQ(Distance(Vector3(3, 4, 6), xy), 5);
    EXPECT_DOUBLE_EQ(SignedDistance(Vector3(3, 4, -6), xy), -7);
    EXPECT_DOUBLE_EQ(Distance(Vector3(0, 3, 4), Line {{5, 0, 0}, {1, 0, 0}}), 5);
    EXPECT_DOUBLE_EQ(Distance(Line {{0, 0, 0}, {1, 0, 0}}, Line {{0, 0, 7}, {0, 1, 0}}), 7);
    EXPECT_DOUBLE_EQ(Distance(Line {{0, 0, 0}, {1, 0, 0}}, Line {{0, 3, 4}, {-1, 0, 0}}), 5);
    EXPECT_DOUBLE_EQ(Distance(Plane {{0, 0, 9}, {0, 0, -1}}, xy), 8);
    const double a = 30 * kPi / 180;
    const Plane tilted {{0, 0, 0}, {std::sin(a), 0, std::cos(a)}};
    EXPECT_NEAR(Angle(tilted, xy), a, 1e-15);
    EXPECT_NEAR(Angle(Line {{0, 0, 0}, {std::cos(a), 0, std::sin(a)}}, xy), a, 1e-15);
    EXPECT_NEAR(
        Angle(Line {{0, 0, 0}, {1, 0, 0}}, Line {{0, 0, 0}, {-std::cos(a), std::sin(a), 0}}), a,
        1e-15);
    EXPECT_THROW(Distance(Vector3(0, 0, 0), Plane {{0, 0, 0}, {0, 0, 2}}), NumberedError);
}

TEST(RelationsTest, OrientationTolerancesOverSurfacePoints)
{
    test::ReferenceGenerator g(41);
    const Plane datum {{0, 0, 0}, {0, 0, 1}};
    // A face rising 1 um per mm over 100 mm: parallelism 0.1.
    std::vector<Vector3> face;
    for (int i = 0; i < 200; ++i) {
        const double x = g.Uniform(0, 100);
        face.emplace_back(x, g.Uniform(0, 40), 5 + 0.001 * x);
    }
    face.emplace_back(0, 0, 5);
    face.emplace_back(100, 0, 5.1);
    EXPECT_NEAR(Parallelism(face, datum), 0.1, 1e-12);
    // A wall leaning 2 um per mm over 50 mm of height: perpendicularity 0.1.
    std::vector<Vector3> wall;
    for (int i = 0; i < 200; ++i) {
        const double z = g.Uniform(0, 50);
        wall.emplace_back(7 + 0.002 * z, g.Uniform(0, 30), z);
    }
    // Its four corners, so that the points seen from above fill a 0.1 x 30 rectangle.
    wall.emplace_back(7, 0, 0);
    wall.emplace_back(7, 30, 0);
    wall.emplace_back(7.1, 0, 50);
    wall.emplace_back(7.1, 30, 50);
    EXPECT_NEAR(Perpendicularity(wall, datum), 0.1, 1e-9);
    // A face at 30 degrees plus 1 mrad, 50 mm up its slope: angularity 50 sin(1 mrad).
    const double a = 30 * kPi / 180 + 0.001;
    std::vector<Vector3> slope;
    for (double s : {0.0, 50.0, 20.0, 35.0}) {
        for (double t : {0.0, 20.0, 7.0})
            slope.push_back(Vector3(std::cos(a), 0, std::sin(a)) * s + Vector3(0, t, 0));
    }
    EXPECT_NEAR(Angularity(slope, datum, 30 * kPi / 180), 50 * std::sin(0.001), 1e-9);
    // Against a datum axis (Z): a wall parallel to it leaning as above.
    EXPECT_NEAR(Parallelism(wall, Line {{0, 0, 0}, {0, 0, 1}}), 0.1, 1e-9);
}

TEST(RelationsTest, OrientationOfAxes)
{
    const Plane datum {{0, 0, 0}, {0, 0, 1}};
    // A 40 mm axis leaning 0.02 mm over its length.
    const Line axis {{0, 0, 20}, Vector3(0.02, 0, 40).normalized(), Vector3(0.02, 0, 40).norm()};
    EXPECT_NEAR(Perpendicularity(axis, datum), 0.02, 1e-12);
    EXPECT_NEAR(Parallelism(axis, Line {{5, 5, 0}, {0, 0, 1}}), 0.02, 1e-12);
    const Line lying {{0, 0, 3}, Vector3(40, 0, 0.03).normalized(), Vector3(40, 0, 0.03).norm()};
    EXPECT_NEAR(Parallelism(lying, datum), 0.03, 1e-12);
    EXPECT_NEAR(Coaxiality(Line {{0.01, 0, 0}, {0, 0, 1}, 10}, Line {{0, 0, 0}, {0, 0, 1}}), 0.02,
                1e-15);
}

TEST(RelationsTest, PositionWithAndWithoutMaximumMaterial)
{
    const Plane xy {{0, 0, 0}, {0, 0, 1}};
    // 0.03 and 0.04 off: 0.05 radially, position 0.1; the height does not count in 2D.
    PositionResult p = Position2D({10.03, 20.04, 5}, {10, 20, 0}, xy, 0.08);
    EXPECT_NEAR(p.position, 0.1, 1e-12);
    EXPECT_FALSE(p.inTolerance);
    // A hole 0.05 above its maximum-material size earns 0.05 of bonus.
    p = Position2D({10.03, 20.04, 5}, {10, 20, 0}, xy, 0.08, MaterialCondition {10.05, 10.0, true});
    EXPECT_NEAR(p.bonus, 0.05, 1e-12);
    EXPECT_NEAR(p.tolerance, 0.13, 1e-12);
    EXPECT_TRUE(p.inTolerance);
    // A boss above its maximum-material size earns nothing.
    p = Position2D({10.03, 20.04, 5}, {10, 20, 0}, xy, 0.08,
                   MaterialCondition {10.05, 10.0, false});
    EXPECT_EQ(p.bonus, 0);
    // In 3D the height counts: 0.03, 0.04, 0.12 -> 0.13 off, position 0.26.
    p = Position3D({10.03, 20.04, 0.12}, {10, 20, 0}, 0.3);
    EXPECT_NEAR(p.position, 0.26, 1e-12);
    EXPECT_TRUE(p.inTolerance);
}

TEST(RelationsTest, ConcentricityAndRunout)
{
    const Line axis {{0, 0, 0}, {0, 0, 1}};
    EXPECT_NEAR(Concentricity({0.006, 0.008, 3}, axis), 0.02, 1e-15);
    // A section 0.01 off the axis, touched on both sides of the offset: runout 0.02.
    std::vector<Vector3> section;
    for (int i = 0; i < 36; ++i) {
        const double a = i * kPi / 18;
        section.emplace_back(0.01 + 10 * std::cos(a), 10 * std::sin(a), 5);
    }
    EXPECT_NEAR(CircularRunout(section, axis), 0.02, 1e-9);
    std::vector<Vector3> face {{10, 0, 0.0}, {0, 10, 0.004}, {-10, 0, 0.001}, {0, -10, -0.003}};
    EXPECT_NEAR(AxialRunout(face, axis), 0.007, 1e-15);
    std::vector<Vector3> all = section;
    all.emplace_back(10.03, 0, 30);
    EXPECT_NEAR(TotalRunout(all, axis), 10.03 - 9.99, 1e-9);
}

} // namespace
} // namespace korvel::metrology
