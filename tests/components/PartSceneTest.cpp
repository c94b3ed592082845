// The part display's scene model: feature shapes from their geometry, the camera's views,
// zooms and fits, and the mouse interaction on the scene alone.
#include "components/PartScene.h"
#include "components/PartSceneInteraction.h"

#include <gtest/gtest.h>

#include <cmath>

namespace korvel {
namespace {

// Tolerance for lengths the shapes should hit exactly, up to rounding. ExpectNear has its own
// looser default of 1e-6 for whole points.
constexpr double kEps = 1e-9;

// Compares a point one component at a time, so a failure names the axis that is off rather than
// reporting one combined distance.
void ExpectNear(Vec3 actual, Vec3 expected, double eps = 1e-6)
{
    EXPECT_NEAR(actual.x, expected.x, eps);
    EXPECT_NEAR(actual.y, expected.y, eps);
    EXPECT_NEAR(actual.z, expected.z, eps);
}

// Builds the shape with the identity rotation and a default translation. The coordinates expected
// below are therefore the feature's own coordinates.
FeatureShape Shape(SceneFeature feature)
{
    return BuildShape(feature, Mat3::Identity(), {});
}

// ---- shapes ---------------------------------------------------------------------------------

TEST(PartSceneGeometry, CircleLiesInItsPlaneWithItsRadius)
{
    // Circle with centre (10,20,5), axis (0,0,3) and value 8. The expected radius is 4, so the
    // value is read as a diameter. The axis does not need unit length: it only fixes the plane z =
    // 5.
    const FeatureShape shape
        = Shape({SceneFeatureKind::Circle, "C1", {10, 20, 5}, {0, 0, 3}, {}, 8, 0});
    ASSERT_EQ(shape.arcs.size(), 1u);
    // Samples 36 points around the arc. Each must lie exactly 4 from the centre and at height 5.
    for (const Vec3 &p : Tessellate(shape.arcs[0], 36)) {
        EXPECT_NEAR(Length(p - Vec3 {10, 20, 5}), 4.0, 1e-9);
        EXPECT_NEAR(p.z, 5.0, 1e-9);
    }
    // Besides its outline arc, the circle carries one face.
    EXPECT_EQ(shape.faces.size(), 1u);
}

TEST(PartSceneGeometry, TiltedCircleIsNormalToItsAxis)
{
    // An axis along the space diagonal tilts the circle against every coordinate plane. Because
    // the centre is the origin, every point p must satisfy Dot(p, n) = 0. A value of 10 gives
    // radius 5.
    const Vec3 n = Normalized({1, 1, 1});
    const FeatureShape shape = Shape({SceneFeatureKind::Circle, "C2", {0, 0, 0}, n, {}, 10, 0});
    for (const Vec3 &p : Tessellate(shape.arcs[0], 12)) {
        EXPECT_NEAR(Dot(p, n), 0.0, 1e-9);
        EXPECT_NEAR(Length(p), 5.0, 1e-9);
    }
}

TEST(PartSceneGeometry, ConeBaseRadiusFollowsTheFullAngle)
{
    // Apex at the origin, axis 10 long along z, 90 degrees full angle: base radius 10.
    const FeatureShape shape
        = Shape({SceneFeatureKind::Cone, "K", {0, 0, 0}, {0, 0, 10}, {}, 90, 0});
    // The base circle sits at apex plus axis, (0,0,10). Its radius is the axis length times tan of
    // half the full angle: 10 · tan 45° = 10.
    ASSERT_EQ(shape.arcs.size(), 1u);
    ExpectNear(shape.arcs[0].centre, {0, 0, 10});
    EXPECT_NEAR(shape.arcs[0].radiusX, 10.0, 1e-9);
    // Four side lines run from the base circle. Each has its b end at the apex.
    ASSERT_EQ(shape.segments.size(), 4u);
    for (const ShapeSegment &s : shape.segments)
        ExpectNear(s.b, {0, 0, 0});
}

TEST(PartSceneGeometry, ConeWiderThanAFlatAngleStaysFinite)
{
    // A full angle of 180 degrees would need tan 90°. The half angle is instead clamped to
    // kMaxConeHalfAngle, so with an axis length of 1 the radius is tan(kMaxConeHalfAngle).
    const FeatureShape shape
        = Shape({SceneFeatureKind::Cone, "K", {0, 0, 0}, {0, 0, 1}, {}, 180, 0});
    ASSERT_EQ(shape.arcs.size(), 1u);
    EXPECT_TRUE(std::isfinite(shape.arcs[0].radiusX));
    EXPECT_NEAR(shape.arcs[0].radiusX, std::tan(kMaxConeHalfAngle), 1e-9);
}

TEST(PartSceneGeometry, CylinderHasBothEndCirclesAndFourSideLines)
{
    // Cylinder from base (1,2,3) along axis (0,0,20) with diameter 6. The end circles sit at the
    // base and at base plus axis, (1,2,23), each with radius 3, joined by four side lines of
    // length 20.
    const FeatureShape shape
        = Shape({SceneFeatureKind::Cylinder, "Z", {1, 2, 3}, {0, 0, 20}, {}, 6, 0});
    ASSERT_EQ(shape.arcs.size(), 2u);
    ExpectNear(shape.arcs[0].centre, {1, 2, 3});
    ExpectNear(shape.arcs[1].centre, {1, 2, 23});
    EXPECT_NEAR(shape.arcs[1].radiusX, 3.0, kEps);
    ASSERT_EQ(shape.segments.size(), 4u);
    for (const ShapeSegment &s : shape.segments)
        EXPECT_NEAR(Length(s.b - s.a), 20.0, 1e-9);
    // The anchor is the middle of the axis: (1,2,3) + (0,0,20)/2 = (1,2,13).
    ExpectNear(shape.anchor, {1, 2, 13});
}

TEST(PartSceneGeometry, SlotIsTwoHalfCirclesJoinedByTwoLines)
{
    // Centre at the origin, normal z, long axis 30 along x, width 10: straight part 20.
    const FeatureShape shape
        = Shape({SceneFeatureKind::Slot, "S", {0, 0, 0}, {0, 0, 1}, {30, 0, 0}, 10, 0});
    ASSERT_EQ(shape.arcs.size(), 2u);
    ASSERT_EQ(shape.segments.size(), 2u);
    // The half-circle centres sit half the straight part, 10, on either side of the slot centre
    // along the long axis.
    ExpectNear(shape.arcs[0].centre, {10, 0, 0});
    ExpectNear(shape.arcs[1].centre, {-10, 0, 0});
    // The outermost points are the ends of the long axis.
    ExpectNear(shape.arcs[0].PointAt(0), {15, 0, 0});
    ExpectNear(shape.arcs[1].PointAt(kPi), {-15, 0, 0});
    for (const ShapeSegment &s : shape.segments) {
        // The two straight lines run at half the width from the long axis, y = ±5, and each spans
        // the whole straight part of 20.
        EXPECT_NEAR(std::fabs(s.a.y), 5.0, kEps);
        EXPECT_NEAR(Length(s.b - s.a), 20.0, kEps);
    }
    // Arcs meet the lines: no gaps in the outline.
    ExpectNear(shape.arcs[0].PointAt(shape.arcs[0].start), {10, -5, 0});
    ExpectNear(shape.arcs[0].PointAt(shape.arcs[0].end), {10, 5, 0});
}

TEST(PartSceneGeometry, SlotWithoutLongAxisIsACircleOfItsWidth)
{
    // A zero long axis leaves no straight part. The slot collapses to one closed circle of radius
    // width/2 = 5.
    const FeatureShape shape
        = Shape({SceneFeatureKind::Slot, "S", {0, 0, 0}, {0, 0, 1}, {0, 0, 0}, 10, 0});
    ASSERT_EQ(shape.arcs.size(), 1u);
    EXPECT_TRUE(shape.arcs[0].IsClosed());
    EXPECT_NEAR(shape.arcs[0].radiusX, 5.0, kEps);
}

TEST(PartSceneGeometry, EllipseTakesItsMajorAxisDirection)
{
    // The values 20 and 8 are full axis lengths. At angle 0 the arc lies 10 along the major
    // direction (0,1,0); at 90 degrees it lies 4 from the centre.
    const FeatureShape shape
        = Shape({SceneFeatureKind::Ellipse, "E", {0, 0, 0}, {0, 0, 1}, {0, 1, 0}, 20, 8});
    ASSERT_EQ(shape.arcs.size(), 1u);
    ExpectNear(shape.arcs[0].PointAt(0), {0, 10, 0});
    EXPECT_NEAR(Length(shape.arcs[0].PointAt(kPi / 2)), 4.0, kEps);
}

TEST(PartSceneGeometry, OutlineBoxHasTwelveEdgesBetweenItsCorners)
{
    // For an outline the second vector gives the box extents. Its 12 edges must total 4 · (10 + 20
    // + 30) = 240, and the shape is drawn dashed.
    const FeatureShape shape
        = Shape({SceneFeatureKind::Outline, "BOX", {0, 0, 0}, {10, 20, 30}, {}, 0, 0});
    EXPECT_EQ(shape.segments.size(), 12u);
    EXPECT_TRUE(shape.dashed);
    double total = 0;
    for (const ShapeSegment &s : shape.segments)
        total += Length(s.b - s.a);
    EXPECT_NEAR(total, 4 * (10 + 20 + 30), kEps);
}

TEST(PartSceneGeometry, PartTransformationMovesAndTurnsTheShape)
{
    // A quarter turn about z, then 100 along x.
    const Mat3 turn = Mat3::FromRows({0, -1, 0}, {1, 0, 0}, {0, 0, 1});
    // The line's second vector is its extent from the start, so the end is (6,0,0). The rotation
    // is applied before the translation: (1,0,0) becomes (0,1,0), then (100,1,0); (6,0,0) becomes
    // (0,6,0), then (100,6,0).
    const FeatureShape shape = BuildShape(
        {SceneFeatureKind::Line, "L", {1, 0, 0}, {5, 0, 0}, {}, 0, 0}, turn, {100, 0, 0});
    ASSERT_EQ(shape.segments.size(), 1u);
    ExpectNear(shape.segments[0].a, {100, 1, 0});
    ExpectNear(shape.segments[0].b, {100, 6, 0});
}

// ---- scene ----------------------------------------------------------------------------------

TEST(PartScene, LabelsReplaceTrimmedAndInAnyCase)
{
    // "p1" and "  P1 " match once blanks are trimmed and case is ignored, so the second point
    // replaces the first, at x = 2. The two points with empty labels are both kept, which gives
    // three features.
    PartScene scene;
    scene.AddFeature({SceneFeatureKind::Point, "p1", {1, 0, 0}, {}, {}, 0, 0});
    scene.AddFeature({SceneFeatureKind::Point, "  P1 ", {2, 0, 0}, {}, {}, 0, 0});
    scene.AddFeature({SceneFeatureKind::Point, "", {3, 0, 0}, {}, {}, 0, 0});
    scene.AddFeature({SceneFeatureKind::Point, "", {4, 0, 0}, {}, {}, 0, 0});
    ASSERT_EQ(scene.Features().size(), 3u);
    EXPECT_EQ(scene.FindFeature("P1")->position.x, 2);
    // An empty label names no feature. Removing by it fails even though two unlabelled points
    // exist.
    EXPECT_FALSE(scene.RemoveFeature(""));
    EXPECT_FALSE(scene.RemoveFeature("P2"));
    EXPECT_TRUE(scene.RemoveFeature("p1"));
    EXPECT_EQ(scene.Features().size(), 2u);
}

TEST(PartScene, TouchMarkersAreBounded)
{
    PartScene scene;
    // Adds kMaxTouchPoints + 5 markers with x = 0, 1, 2, … The oldest five are dropped, so the
    // first marker kept has x = 5.
    for (size_t i = 0; i < PartScene::kMaxTouchPoints + 5; ++i)
        scene.AddTouchPoint({static_cast<double>(i), 0, 0});
    EXPECT_EQ(scene.TouchPoints().size(), PartScene::kMaxTouchPoints);
    EXPECT_EQ(scene.TouchPoints().front().x, 5);
}

// ---- camera ---------------------------------------------------------------------------------

struct ViewRow
{
    // View number passed to SetView; the rows cover 1 to 8.
    int view;
    Vec3 right; // world direction that points right on the screen
    Vec3 up; // world direction that points up on the screen
};

class CameraViews : public testing::TestWithParam<ViewRow>
{
};

TEST_P(CameraViews, StandardViewsPointTheAxesAsNamed)
{
    const ViewRow row = GetParam();
    PartSceneCamera camera;
    camera.SetViewport(200, 200);
    ASSERT_TRUE(camera.SetView(row.view));
    const ScreenPoint o = camera.Project({0, 0, 0});
    const ScreenPoint r = camera.Project(row.right);
    const ScreenPoint u = camera.Project(row.up);
    // A unit step along the row's right direction must move at least 0.99 of the scale in screen x
    // and nothing in y. A unit step along up must move screen y by about minus the scale.
    EXPECT_GT(r.x - o.x, 0.99 * camera.Scale());
    EXPECT_NEAR(r.y, o.y, 1e-9);
    EXPECT_LT(u.y - o.y, -0.99 * camera.Scale()); // screen y grows downwards
    EXPECT_NEAR(u.x, o.x, 1e-9);
    // Right-handed: the remaining axis points at the viewer or away, never sideways.
    const Vec3 toward = Cross(row.right, row.up);
    // Cross(right, up) must project onto the origin's screen x and come out with greater depth
    // than the origin.
    EXPECT_NEAR(camera.Project(toward).x, o.x, 1e-9);
    EXPECT_GT(camera.Project(toward).depth, o.depth);
}

// Views 1 to 6 take pairs of coordinate axes as right and up. In views 7 and 8, right lies in the
// xy plane and up leans towards z.
INSTANTIATE_TEST_SUITE_P(
    AllEight, CameraViews,
    testing::Values(ViewRow {1, {1, 0, 0}, {0, 1, 0}}, ViewRow {2, {1, 0, 0}, {0, -1, 0}},
                    ViewRow {3, {1, 0, 0}, {0, 0, 1}}, ViewRow {4, {-1, 0, 0}, {0, 0, 1}},
                    ViewRow {5, {0, -1, 0}, {0, 0, 1}}, ViewRow {6, {0, 1, 0}, {0, 0, 1}},
                    ViewRow {7, Normalized({1, 1, 0}), Normalized({-1, 1, 2})},
                    ViewRow {8, Normalized({-1, -1, 0}), Normalized({1, -1, 2})}),
    [](const testing::TestParamInfo<ViewRow> &info) {
        // Names the instances View1 to View8.
        return "View" + std::to_string(info.param.view);
    });

TEST(PartSceneCamera, ViewNumbersOutsideOneToEightAreRefused)
{
    PartSceneCamera camera;
    // The rotation taken before the refused view numbers must equal the rotation after them.
    const Mat3 before = camera.Rotation();
    EXPECT_FALSE(camera.SetView(0));
    EXPECT_FALSE(camera.SetView(9));
    EXPECT_EQ(camera.Rotation(), before);
}

TEST(PartSceneCamera, ZoomKeepsThePointUnderTheCursor)
{
    PartSceneCamera camera;
    camera.SetViewport(400, 300);
    camera.SetView(1);
    // Unprojects the pixel (100,50), zooms by 1.25 about it, and projects the same world point
    // back. It must land on (100,50) again.
    const Vec3 world = camera.Unproject(100, 50);
    camera.ZoomAbout(1.25, 100, 50);
    const ScreenPoint p = camera.Project(world);
    EXPECT_NEAR(p.x, 100, 1e-9);
    EXPECT_NEAR(p.y, 50, 1e-9);
}

TEST(PartSceneCamera, FitShowsEveryPointInsideTheMargin)
{
    PartSceneCamera camera;
    camera.SetViewport(400, 300);
    camera.SetView(7);
    const std::vector<Vec3> points = {{0, 0, 0}, {500, 0, 0}, {0, 250, 40}, {-30, 10, -80}};
    // Fits the four points in view 7, then measures their screen box.
    camera.Fit(points, false);
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    for (const Vec3 &p : points) {
        const ScreenPoint s = camera.Project(p);
        minX = std::min(minX, s.x);
        maxX = std::max(maxX, s.x);
        minY = std::min(minY, s.y);
        maxY = std::max(maxY, s.y);
    }
    EXPECT_GE(minX, 0);
    EXPECT_LE(maxX, 400);
    EXPECT_GE(minY, 0);
    EXPECT_LE(maxY, 300);
    // It uses the room: one direction fills the view up to its margins.
    EXPECT_TRUE(std::fabs((maxX - minX) - 400 * 0.84) < 1
                || std::fabs((maxY - minY) - 300 * 0.84) < 1);
    // And centres the box.
    EXPECT_NEAR((minX + maxX) / 2, 200, 1e-6);
    EXPECT_NEAR((minY + maxY) / 2, 150, 1e-6);
}

TEST(PartSceneCamera, RotationStaysARotation)
{
    PartSceneCamera camera;
    // 500 incremental turns would pile up rounding. The rows must still be unit length, mutually
    // orthogonal and right-handed, to 1e-12.
    for (int i = 0; i < 500; ++i)
        camera.Rotate(7.3, -3.1);
    const Mat3 &r = camera.Rotation();
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(Length(r.row[i]), 1.0, 1e-12);
        EXPECT_NEAR(Dot(r.row[i], r.row[(i + 1) % 3]), 0.0, 1e-12);
    }
    ExpectNear(Cross(r.row[0], r.row[1]), r.row[2], 1e-12);
}

TEST(PartSceneCamera, NewRotationCentreMovesNothingOnTheScreen)
{
    PartSceneCamera camera;
    camera.SetViewport(300, 300);
    camera.Rotate(40, 25);
    const Vec3 probe {12, -7, 30};
    const ScreenPoint before = camera.Project(probe);
    // Moves the rotation centre without moving anything on the screen. The probe point keeps its
    // pixel, and later turns pivot about (50,60,70).
    camera.SetCentreKeepingScreen({50, 60, 70});
    const ScreenPoint after = camera.Project(probe);
    EXPECT_NEAR(after.x, before.x, 1e-9);
    EXPECT_NEAR(after.y, before.y, 1e-9);
    // Turning now keeps the new centre in place.
    const ScreenPoint centre = camera.Project({50, 60, 70});
    camera.Rotate(30, -12);
    EXPECT_NEAR(camera.Project({50, 60, 70}).x, centre.x, 1e-9);
    EXPECT_NEAR(camera.Project({50, 60, 70}).y, centre.y, 1e-9);
}

TEST(PartSceneCamera, ZoomWindowFillsTheViewWithTheRectangle)
{
    PartSceneCamera camera;
    camera.SetViewport(400, 300);
    camera.SetView(1);
    // The middle of the rectangle from (100,70) to (200,130) is (150,100).
    const Vec3 middle = camera.Unproject(150, 100);
    const double scale = camera.Scale();
    camera.ZoomToWindow(100, 70, 200, 130); // 100 x 60: limited by the width
    // Fitting 100 pixels into 400 gives a factor of 4; fitting 60 into 300 gives 5. The smaller
    // factor, 4, wins. The rectangle's middle moves to the viewport centre (200,150).
    EXPECT_NEAR(camera.Scale(), scale * 4, 1e-9);
    EXPECT_NEAR(camera.Project(middle).x, 200, 1e-9);
    EXPECT_NEAR(camera.Project(middle).y, 150, 1e-9);
}

// ---- interaction ----------------------------------------------------------------------------

TEST(PartSceneInteraction, SmallWobbleOfATapDoesNotTurnThePart)
{
    PartScene scene;
    PartSceneInteraction interaction(scene);
    const Mat3 before = scene.Camera().Rotation();
    // A drag of 3 by 2 pixels counts as a tap. The rotation stays unchanged and the scene still
    // reports AutoFit.
    interaction.Press(100, 100);
    interaction.Move(103, 102);
    interaction.Release(103, 102);
    EXPECT_EQ(scene.Camera().Rotation(), before);
    EXPECT_TRUE(scene.AutoFit());
}

TEST(PartSceneInteraction, PickSnapsToANearbyFeaturePoint)
{
    PartScene scene;
    scene.Camera().SetViewport(400, 300);
    scene.AddFeature({SceneFeatureKind::Point, "P", {10, 10, 0}, {}, {}, 0, 0});
    scene.AddFeature({SceneFeatureKind::Point, "Q", {-40, 5, 0}, {}, {}, 0, 0});
    // Fits the scene so that both points are on screen before any picking.
    scene.Fit();
    PartSceneInteraction interaction(scene);
    const ScreenPoint p = scene.Camera().Project({10, 10, 0});
    // A tap 12 pixels right of and 9 above P's projection, 15 pixels away, still snaps exactly to
    // P.
    ExpectNear(interaction.PickPoint(p.x + 12, p.y - 9), {10, 10, 0});
    EXPECT_EQ(interaction.PickFeature(p.x + 5, p.y), "P");
    // Far from everything: the point under the tap, on the plane through the centre.
    const Vec3 free = interaction.PickPoint(5, 5);
    // Only screen x is checked for the free point.
    EXPECT_NEAR(scene.Camera().Project(free).x, 5, 1e-6);
    EXPECT_EQ(interaction.PickFeature(5, 5), "");
}

} // namespace
} // namespace korvel
