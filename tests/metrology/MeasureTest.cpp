// The measured-feature entry point, probe compensation and the point file reader: bad input
// ends in a numbered error, never in a NaN; compensation moves the surface to the material.

#include "metrology/Measure.h"
#include "automation/NumberedError.h"
#include "metrology/MetrologyError.h"
#include "metrology/PointReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace korvel::metrology {
namespace {

constexpr double kPi = std::numbers::pi;

// Runs Measure and returns the number of the NumberedError it throws, after checking that the
// error names Metrology as its source and carries a description. It returns 0 when Measure
// succeeds, so a row expecting an error fails visibly. Any other exception type is not caught
// here.
int ErrorOf(FitKind kind, const std::vector<Touch> &touches, const MeasureOptions &options = {})
{
    try {
        Measure(kind, touches, options);
    } catch (const NumberedError &e) {
        EXPECT_EQ(e.Source(), "Metrology");
        EXPECT_FALSE(e.Description().empty());
        return e.Number();
    }
    return 0;
}

// Builds touches on a circle in the z plane, from angle 0 to exactly arc. A full 2π arc therefore
// ends on a repeat of its first point.
std::vector<Touch> Ring(int n, double radius, double arc, bool hole, double z = 0)
{
    std::vector<Touch> t;
    for (int i = 0; i < n; ++i) {
        // The step is arc/(n − 1). For example, 10 touches over 5 degrees are 5/9 degree apart.
        const double a = arc * i / (n - 1);
        const Vector3 radial(std::cos(a), std::sin(a), 0);
        // Probe centres one tip radius (1 mm) off the surface, on the probe's side.
        const double centre = hole ? radius - 1 : radius + 1;
        // The approach points from the probe centre towards the material: outwards for a hole,
        // towards the axis for a boss.
        t.push_back({radial * centre + Vector3(0, 0, z), hole ? radial : Vector3(-radial)});
    }
    return t;
}

// One refused-input case. The name also becomes the test's name suffix, so it must stay a plain
// identifier.
struct BadRow
{
    const char *name;
    FitKind kind;
    std::vector<Touch> touches;
    MetrologyError error;
};

class BadInput : public testing::TestWithParam<BadRow>
{
};

TEST_P(BadInput, IsANumberedError)
{
    const BadRow &r = GetParam();
    EXPECT_EQ(ErrorOf(r.kind, r.touches), static_cast<int>(r.error));
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Rows built with only a point leave the approach at its default. FlatSphere and OneRingCylinder
// put every touch at z = 0. FourPointsForACylinder is not coplanar (z is 0 and 1), so only the
// count is at fault.
INSTANTIATE_TEST_SUITE_P(
    Rows, BadInput,
    testing::Values(BadRow {"NoPoints", FitKind::Point, {}, MetrologyError::TooFewPoints},
                    BadRow {"TwoPointsForAPlane",
                            FitKind::Plane,
                            {{{0, 0, 0}}, {{1, 0, 0}}},
                            MetrologyError::TooFewPoints},
                    BadRow {"CollinearPlane",
                            FitKind::Plane,
                            {{{0, 0, 0}}, {{1, 1, 1}}, {{2, 2, 2}}, {{5, 5, 5}}},
                            MetrologyError::CollinearPoints},
                    BadRow {"CoincidentLine",
                            FitKind::Line,
                            {{{3, 3, 3}}, {{3, 3, 3}}, {{3, 3, 3}}},
                            MetrologyError::CoincidentPoints},
                    BadRow {"NaNCoordinate",
                            FitKind::Circle,
                            {{{0, 0, 0}}, {{1, kNaN, 0}}, {{0, 1, 0}}},
                            MetrologyError::NotFinite},
                    BadRow {"InfiniteCoordinate",
                            FitKind::Sphere,
                            {{{0, 0, 0}}, {{kInf, 0, 0}}, {{0, 1, 0}}, {{0, 0, 1}}},
                            MetrologyError::NotFinite},
                    BadRow {"CollinearCircle",
                            FitKind::Circle,
                            {{{0, 0, 0}}, {{1, 0, 0}}, {{2, 0, 0}}, {{3, 0, 0}}},
                            MetrologyError::CollinearPoints},
                    BadRow {"FiveDegreeArc", FitKind::Circle, Ring(10, 20, 5 * kPi / 180, true),
                            MetrologyError::ShortArc},
                    BadRow {"FlatSphere", FitKind::Sphere, Ring(12, 20, 2 * kPi, true),
                            MetrologyError::CoplanarPoints},
                    BadRow {"OneRingCylinder", FitKind::Cylinder, Ring(12, 20, 2 * kPi, true),
                            MetrologyError::CoplanarPoints},
                    BadRow {"FourPointsForACylinder",
                            FitKind::Cylinder,
                            {{{1, 0, 0}}, {{0, 1, 0}}, {{-1, 0, 1}}, {{0, -1, 1}}},
                            MetrologyError::TooFewPoints}),
    [](const testing::TestParamInfo<BadRow> &info) { return std::string(info.param.name); });

TEST(MeasureTest, CompensatesHolesOutwardAndBossesInward)
{
    MeasureOptions o;
    o.tipRadius = 1;
    // With a tip radius of 1, the hole's centres at 19 move 1 along the outward approach, giving
    // radius 20. The boss's centres at 21 move 1 inward, also giving 20.
    const Measured hole = Measure(FitKind::Circle, Ring(24, 20, 2 * kPi, true), o);
    EXPECT_NEAR(std::get<Circle>(hole.feature).radius, 20, 1e-12);
    const Measured boss = Measure(FitKind::Circle, Ring(24, 20, 2 * kPi, false), o);
    EXPECT_NEAR(std::get<Circle>(boss.feature).radius, 20, 1e-12);
    // Without approach vectors the side must be given.
    auto bare = Ring(24, 20, 2 * kPi, false);
    // Zeroing every approach removes the only information about which side the material is on.
    for (auto &t : bare)
        t.approach = Vector3::Zero();
    EXPECT_EQ(ErrorOf(FitKind::Circle, bare, o), static_cast<int>(MetrologyError::BadArgument));
    o.side = MaterialSide::Inward;
    // Inward moves the bare boss centres from radius 21 to 20.
    EXPECT_NEAR(std::get<Circle>(Measure(FitKind::Circle, bare, o).feature).radius, 20, 1e-12);
    // A bore of 1.5 mm radius cannot take a 2 mm tip from the outside.
    o.side = MaterialSide::Inward;
    // Worked number: 21 − 30 leaves a negative radius, which is refused as a bad argument.
    o.tipRadius = 30;
    EXPECT_EQ(ErrorOf(FitKind::Circle, bare, o), static_cast<int>(MetrologyError::BadArgument));
}

TEST(MeasureTest, CompensatesPlanesTowardsTheMaterial)
{
    // A top face touched from above: probe centres 2 mm over z = 10, moving down.
    std::vector<Touch> t;
    // Worked numbers: x = 0 pairs with y = 40, x = 30 with 5, and x = 15 with 20. The five touches
    // sit on three distinct positions, and (15, 20) is off the line through the other two (that
    // line gives 22.5 at x = 15), so the plane is defined.
    for (double x : {0.0, 30.0, 0.0, 30.0, 15.0})
        t.push_back({{x, x == 15 ? 20.0 : (x > 0 ? 5.0 : 40.0), 12}, {0, 0, -1}});
    MeasureOptions o;
    o.tipRadius = 2;
    const Plane p = std::get<Plane>(Measure(FitKind::Plane, t, o).feature);
    // Worked number: centres at 12 moved 2 along (0, 0, −1) give 10.
    EXPECT_NEAR(p.point.z(), 10, 1e-12);
    // The same face touched from below (an underside at z = 14).
    for (auto &touch : t)
        touch.approach = {0, 0, 1};
    // Flipping the approach moves the same centres up by 2, to 14.
    EXPECT_NEAR(std::get<Plane>(Measure(FitKind::Plane, t, o).feature).point.z(), 14, 1e-12);
}

TEST(MeasureTest, CylindersSpheresAndConesCompensateOnTheirAxis)
{
    std::vector<Touch> shaft;
    for (double z : {0.0, 10.0, 20.0}) {
        // Worked number: 8 touches over 7/8 of a turn are 2π·(7/8)/7 = 45 degrees apart. Each ring
        // is thus a full circle with no repeated point. Centres at radius 7 and a tip of 1 give a
        // radius of 6.
        auto ring = Ring(8, 6, 2 * kPi * 7 / 8, false, z);
        shaft.insert(shaft.end(), ring.begin(), ring.end());
    }
    MeasureOptions o;
    o.tipRadius = 1;
    // Asking for the minimum zone is what makes form present. The touches lie exactly on the
    // cylinder, so the zone is near zero.
    o.minimumZone = true;
    const Measured m = Measure(FitKind::Cylinder, shaft, o);
    EXPECT_NEAR(std::get<Cylinder>(m.feature).radius, 6, 1e-10);
    ASSERT_TRUE(m.form.has_value());
    EXPECT_LT(m.form->minimumZone, 1e-9);
    for (double v : m.statistics.residuals)
        EXPECT_TRUE(std::isfinite(v));
}

TEST(MeasureTest, KindNames)
{
    // Round-trips every kind index from 0 to kFitKindCount − 1 through its name.
    for (int i = 0; i < kFitKindCount; ++i) {
        const auto kind = static_cast<FitKind>(i);
        EXPECT_EQ(FitKindFromName(FitKindName(kind)), kind);
    }
    // Lookup ignores case, and an unknown name gives nullopt rather than an error.
    EXPECT_EQ(FitKindFromName("CYLINDER"), FitKind::Cylinder);
    EXPECT_EQ(FitKindFromName("torus"), std::nullopt);
}

struct ReaderRow
{
    const char *name;
    const char *text;
    int line; // the line the error names, 0 for a good file
    std::size_t count;
};

class Reader : public testing::TestWithParam<ReaderRow>
{
};

TEST_P(Reader, ReadsOrNamesTheLine)
{
    const ReaderRow r = GetParam();
    if (r.line == 0) {
        const auto t = ReadPoints(std::string_view(r.text));
        EXPECT_EQ(t.size(), r.count);
        return;
    }
    try {
        ReadPoints(std::string_view(r.text));
        ADD_FAILURE() << "read a bad file";
    } catch (const NumberedError &e) {
        EXPECT_EQ(e.Number(), static_cast<int>(MetrologyError::BadFile));
        EXPECT_NE(e.Description().find("line " + std::to_string(r.line) + ":"), std::string::npos)
            << e.Description();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, Reader,
    testing::Values(
        ReaderRow {"Plain", "1,2,3\n4,5,6\n", 0, 2},
        ReaderRow {"WithApproach", "1,2,3,0,0,-1\r\n4, 5 ,6,0,0,-2\r\n", 0, 2},
        ReaderRow {"CommentsAndBlanks", "# x,y,z\n\n  1,2,3\n\t\n", 0, 1},
        ReaderRow {"ByteOrderMark",
                   "\xEF\xBB\xBF"
                   "1e3,-2.5E-1,+3",
                   0, 1},
        ReaderRow {"Empty", "", 0, 0}, ReaderRow {"TwoNumbers", "1,2,3\n1,2\n", 2, 0},
        ReaderRow {"FourNumbers", "1,2,3,4\n", 1, 0},
        ReaderRow {"SevenNumbers", "1,2,3\n\n1,2,3,4,5,6,7\n", 3, 0},
        ReaderRow {"Word", "1,2,3\nx,y,z\n", 2, 0}, ReaderRow {"EmptyField", "1,,3\n", 1, 0},
        ReaderRow {"NaN", "1,2,3\n1,nan,3\n", 2, 0}, ReaderRow {"Infinity", "inf,2,3\n", 1, 0},
        ReaderRow {"Overflow", "1e999,2,3\n", 1, 0}, ReaderRow {"Semicolons", "1;2;3\n", 1, 0},
        ReaderRow {"TrailingJunk", "1,2,3mm\n", 1, 0}),
    [](const testing::TestParamInfo<ReaderRow> &info) { return std::string(info.param.name); });

TEST(ReaderTest, NormalisesApproachVectors)
{
    const auto t = ReadPoints(std::string_view("1,2,3,0,0,-2\n1,2,3,0,0,0\n"));
    ASSERT_EQ(t.size(), 2u);
    // The (0, 0, −2) approach is scaled to unit length.
    EXPECT_EQ(t[0].approach, Vector3(0, 0, -1));
    // An all-zero approach is kept as "no approach" instead of failing the read.
    EXPECT_FALSE(t[1].HasApproach());
}

} // namespace
} // namespace korvel::metrology
