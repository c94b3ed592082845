// Constructions against hand-worked answers, in a turned frame a metre from the origin.

#include "ReferenceData.h"

#include "automation/NumberedError.h"
#include "metrology/Construct.h"
#include "metrology/MetrologyError.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace korvel::metrology {
namespace {

// Fixture that places every construction in a turned frame: rotation R and origin P, a metre from
// the machine origin, both from seed 31. At maps local coordinates to machine points and Dir maps
// local directions to unit machine vectors, so each expected answer is written in simple local
// numbers.
class ConstructTest : public testing::Test
{
protected:
    test::ReferenceGenerator g {31};
    Matrix3 R = g.Rotation();
    Vector3 P = 1000.0 * g.UnitVector();
    Vector3 At(double x, double y, double z) const { return P + R * Vector3(x, y, z); }
    Vector3 Dir(double x, double y, double z) const { return R * Vector3(x, y, z).normalized(); }
};

// Runs f and returns the number of the NumberedError it throws, or 0 when it returns normally;
// other exceptions propagate.
int ErrorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const NumberedError &e) {
        return e.Number();
    }
    return 0;
}

TEST_F(ConstructTest, PlanesMeetInTheirCommonLine)
{
    // The plane z=5 and the plane x=3 meet in a line parallel to local y. Its point must read x=3
    // and z=5 locally; its y is left free.
    const Line l = Intersect(Plane {At(0, 0, 5), Dir(0, 0, 1)}, Plane {At(3, 7, 0), Dir(1, 0, 0)});
    EXPECT_LT(l.direction.cross(Dir(0, 1, 0)).norm(), 1e-14);
    const Vector3 local = R.transpose() * (l.point - P);
    EXPECT_NEAR(local.x(), 3, 1e-10);
    EXPECT_NEAR(local.z(), 5, 1e-10);
    // Parallel planes, here with opposite normals, have no common line and give Degenerate.
    EXPECT_EQ(ErrorOf([&] {
                  Intersect(Plane {At(0, 0, 5), Dir(0, 0, 1)}, Plane {At(1, 1, 1), Dir(0, 0, -1)});
              }),
              static_cast<int>(MetrologyError::Degenerate));
}

TEST_F(ConstructTest, LineMeetsPlane)
{
    const Vector3 x
        = Intersect(Line {At(1, 2, 3), Dir(0, 0, 1)}, Plane {At(9, 9, 10), Dir(0, 0, 1)});
    EXPECT_LT((x - At(1, 2, 10)).norm(), 1e-10);
    // The line from the local origin at 45 degrees in xz meets z=4 where x=4, that is at local
    // (4,0,4).
    const Vector3 slanted
        = Intersect(Line {At(0, 0, 0), Dir(1, 0, 1)}, Plane {At(0, 0, 4), Dir(0, 0, 1)});
    EXPECT_LT((slanted - At(4, 0, 4)).norm(), 1e-10);
}

TEST_F(ConstructTest, SkewLinesClosestPointsAndMidpoint)
{
    // A line along x and a line along y at height 2: closest points (5,0,0) and (5,0,2), midpoint
    // (5,0,1), distance 2.
    const LineLineClosest c
        = Closest(Line {At(0, 0, 0), Dir(1, 0, 0)}, Line {At(5, 0, 2), Dir(0, 1, 0)});
    EXPECT_LT((c.onA - At(5, 0, 0)).norm(), 1e-10);
    EXPECT_LT((c.onB - At(5, 0, 2)).norm(), 1e-10);
    EXPECT_LT((c.midpoint - At(5, 0, 1)).norm(), 1e-10);
    EXPECT_NEAR(c.distance, 2, 1e-10);
    // Antiparallel lines have no single pair of closest points, so Closest gives Degenerate.
    EXPECT_EQ(ErrorOf([&] {
                  Closest(Line {At(0, 0, 0), Dir(1, 0, 0)}, Line {At(0, 1, 0), Dir(-1, 0, 0)});
              }),
              static_cast<int>(MetrologyError::Degenerate));
}

TEST_F(ConstructTest, ProjectionsAndMidFeatures)
{
    const Plane xy {At(0, 0, 0), Dir(0, 0, 1)};
    EXPECT_LT((Project(At(3, 4, 5), xy) - At(3, 4, 0)).norm(), 1e-10);
    // A line of length 10 at 45 degrees out of the plane projects along local x with length
    // 10/sqrt(2), about 7.07. A line along the normal would shrink to a point, so it gives
    // Degenerate.
    const Line projected = Project(Line {At(0, 0, 2), Dir(1, 0, 1), 10}, xy);
    EXPECT_LT(projected.direction.cross(Dir(1, 0, 0)).norm(), 1e-14);
    EXPECT_NEAR(projected.length, 10 / std::sqrt(2.0), 1e-12);
    EXPECT_LT((Project(At(3, 4, 5), Line {At(0, 0, 0), Dir(1, 0, 0)}) - At(3, 0, 0)).norm(), 1e-10);
    EXPECT_EQ(ErrorOf([&] {
                  Project(Line {At(0, 0, 2), Dir(0, 0, 1)}, xy);
              }),
              static_cast<int>(MetrologyError::Degenerate));

    // Two faces of a 4 mm web, normals facing away from each other.
    const Plane mid
        = MidPlane(Plane {At(0, 0, 0), Dir(0, 0, -1)}, Plane {At(7, 1, 4), Dir(0, 0, 1)});
    // Faces at local z=0 and z=4 with opposing normals give a mid-plane at z=2; only its normal's
    // line is checked, not its sense.
    EXPECT_LT(mid.normal.cross(Dir(0, 0, 1)).norm(), 1e-14);
    EXPECT_NEAR((R.transpose() * (mid.point - P)).z(), 2, 1e-10);
    EXPECT_LT((MidPoint(At(0, 0, 0), At(2, 4, 6)) - At(1, 2, 3)).norm(), 1e-10);
    const Line midLine
        = MidLine(Line {At(0, 0, 0), Dir(1, 0, 0)}, Line {At(0, 6, 0), Dir(-1, 0, 0)});
    // Antiparallel lines at local y=0 and y=6 give a mid-line at y=3.
    EXPECT_NEAR((R.transpose() * (midLine.point - P)).y(), 3, 1e-10);
}

TEST_F(ConstructTest, BoltCircleThroughHoleCentres)
{
    std::vector<Vector3> centres;
    for (int i = 0; i < 6; ++i) {
        // Six centres 60 degrees apart on radius 50 about P, turned 0.1 rad so that none lies on a
        // local axis. The circle through them has centre P, radius 50 and normal along local z.
        const double a = i * std::numbers::pi / 3 + 0.1;
        centres.push_back(At(50 * std::cos(a), 50 * std::sin(a), 0));
    }
    const auto bolt = CircleThroughCentres(centres);
    EXPECT_LT((bolt.feature.centre - P).norm(), 1e-9);
    EXPECT_NEAR(bolt.feature.radius, 50, 1e-9);
    EXPECT_LT(bolt.feature.normal.cross(Dir(0, 0, 1)).norm(), 1e-12);
    const auto row
        = LineThroughCentres(std::vector<Vector3> {At(0, 0, 0), At(10, 0, 0), At(20, 0, 0)});
    EXPECT_LT(row.feature.direction.cross(Dir(1, 0, 0)).norm(), 1e-12);
    const auto face
        = PlaneThroughCentres(std::vector<Vector3> {At(0, 0, 1), At(10, 0, 1), At(0, 10, 1)});
    EXPECT_LT(face.feature.normal.cross(Dir(0, 0, 1)).norm(), 1e-12);
}

} // namespace
} // namespace korvel::metrology
