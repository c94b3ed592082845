/*
 * Tests the view transformation of Draw2DWorld on its own, and together with Draw2DObject,
 * Draw2DSegment and DrawSegment painting. Each test sets the view reference point, distance, plane
 * normal, up direction and a parallel or perspective projection, and always calls
 * MakeViewPlaneTransformation after those setters. It then reads the matrix through Rotate or maps
 * points through ViewPlaneTransform. Failure tests catch the numbered error with RaisedBy and
 * check that the earlier values survive.
 */
#include "monitors/Draw2DWorld.h"
#include "monitors/Draw2DObject.h"
#include "monitors/Draw2DSegment.h"
#include "monitors/ui/Draw2DPainter.h"

#include "support/Raised.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

using namespace korvel;
using korvel::test::RaisedBy;

namespace {

struct Vec
{
    double x, y, z;
};

// The left 3 × 3 block of the view matrix applied to a direction.
Vec Rotate(const Draw2DWorld &view, Vec d)
{
    // Matrix indexes are 1-based.
    return {view.Matrix(1, 1) * d.x + view.Matrix(1, 2) * d.y + view.Matrix(1, 3) * d.z,
            view.Matrix(2, 1) * d.x + view.Matrix(2, 2) * d.y + view.Matrix(2, 3) * d.z,
            view.Matrix(3, 1) * d.x + view.Matrix(3, 2) * d.y + view.Matrix(3, 3) * d.z};
}

// Every vector passed here in these tests has a nonzero length.
Vec Unit(Vec v)
{
    const double l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return {v.x / l, v.y / l, v.z / l};
}

} // namespace

// Initialize alone gives a view that drops depth and multiplies x and y by the scale passed to
// Transform. With a scale of 7, (1, 2) maps to (7, 14) and (−4, 0.5) maps to (−28, 3.5) at every
// depth tried.
TEST(Draw2DWorldTest, DefaultViewLooksDownZWithYUp)
{
    Draw2DWorld view;
    view.Initialize();
    for (double depth : {0.0, 5.0, -3.0}) {
        Draw2DObject line;
        line.SetLine(1, 2, depth, -4, 0.5, depth);
        line.Transform(view, 7);
        double x = 0, y = 0;
        line.GetPoint(1, x, y);
        EXPECT_DOUBLE_EQ(x, 7);
        EXPECT_DOUBLE_EQ(y, 14);
        line.GetPoint(2, x, y);
        EXPECT_DOUBLE_EQ(x, -28);
        EXPECT_DOUBLE_EQ(y, 3.5);
    }
}

// Any unit normal goes to (0, 0, -1) and the view-up direction to the positive y axis.
class ViewNormalTest : public testing::TestWithParam<std::pair<Vec, Vec>>
{
};

// The normal need not be a unit vector, and the up direction need not be perpendicular to it; only
// its image must have no x part and a positive y part.
TEST_P(ViewNormalTest, NormalMapsToMinusZAndUpToPlusY)
{
    const auto [normal, up] = GetParam();
    Draw2DWorld view;
    view.Initialize();
    view.SetViewReferencePoint(0.3, -2, 7);
    view.SetViewDistance(1.5);
    view.SetViewPlaneNormal(normal.x, normal.y, normal.z);
    view.SetViewUp(up.x, up.y, up.z);
    view.SetParallel(normal.x, normal.y, normal.z);
    view.MakeViewPlaneTransformation();

    const Vec n = Rotate(view, Unit(normal));
    EXPECT_NEAR(n.x, 0, 1e-12);
    EXPECT_NEAR(n.y, 0, 1e-12);
    EXPECT_NEAR(n.z, -1, 1e-12);
    const Vec u = Rotate(view, up);
    EXPECT_NEAR(u.x, 0, 1e-12);
    EXPECT_GT(u.y, 0);

    // The point where the line of sight meets the view plane goes to the origin.
    const Vec n1 = Unit(normal);
    // For a normal of (0, 0, −1) this is (0.3, −2, 5.5), which must land at the origin.
    double x = 0.3 + 1.5 * n1.x, y = -2 + 1.5 * n1.y, z = 7 + 1.5 * n1.z;
    view.ViewPlaneTransform(x, y, z);
    EXPECT_NEAR(x, 0, 1e-12);
    EXPECT_NEAR(y, 0, 1e-12);
    EXPECT_NEAR(z, 0, 1e-12);
}

// Covers both directions along each axis, slanted normals, a normal within 0.001 of the x axis,
// and an up vector that is not perpendicular to its normal.
INSTANTIATE_TEST_SUITE_P(Normals, ViewNormalTest,
                         testing::Values(std::pair<Vec, Vec> {{0, 0, -1}, {0, 1, 0}},
                                         std::pair<Vec, Vec> {{0, 0, 1}, {0, 1, 0}},
                                         std::pair<Vec, Vec> {{1, 0, 0}, {0, 0, 1}},
                                         std::pair<Vec, Vec> {{-1, 0, 0}, {0, 0, -1}},
                                         std::pair<Vec, Vec> {{0, 1, 0}, {1, 0, 0}},
                                         std::pair<Vec, Vec> {{0, -1, 0}, {0, 0, 1}},
                                         std::pair<Vec, Vec> {{1, 1, 0.3}, {0, 0, -1}},
                                         std::pair<Vec, Vec> {{-0.7, 0.2, -0.4}, {0.1, 1, 0.3}},
                                         std::pair<Vec, Vec> {{1, 0.001, 0}, {0, 1, 1}},
                                         std::pair<Vec, Vec> {{0.2588, -0.9659, 0.3}, {0, 0, -1}}));

TEST(Draw2DWorldTest, NormalAlongXSkipsTheXRotation)
{
    Draw2DWorld view;
    view.Initialize();
    view.SetViewPlaneNormal(1, 0, 0);
    view.SetViewUp(0, 0, 1);
    view.SetParallel(1, 0, 0);
    view.MakeViewPlaneTransformation();
    // Rotation about y only, then z: the x row of the old frame is still a pure y-z mix.
    const Vec n = Rotate(view, {1, 0, 0});
    EXPECT_NEAR(n.z, -1, 1e-12);
    // Up (0, 0, 1) is perpendicular to this normal, so it maps to exactly +1 in y.
    const Vec up = Rotate(view, {0, 0, 1});
    EXPECT_NEAR(up.y, 1, 1e-12);
}

TEST(Draw2DWorldTest, SettersRefuseInvalidValuesAndKeepTheOldOnes)
{
    Draw2DWorld view;
    view.Initialize();
    // The normal is scaled to unit length, so (0, 0, −2) is stored as (0, 0, −1).
    view.SetViewPlaneNormal(0, 0, -2);
    EXPECT_DOUBLE_EQ(view.ViewPlaneNormal()[2], -1);

    struct Row
    {
        const char *name;
        std::function<void(Draw2DWorld &)> call;
        const char *source;
        const char *description;
    };
    const Row rows[] = {
        {"tiny normal", [](Draw2DWorld &v) { v.SetViewPlaneNormal(0, 0, 0.00001); },
         "DrawWorld:SetViewPlaneNormal", "Invalid View Plane Normal"},
        {"no view up", [](Draw2DWorld &v) { v.SetViewUp(0.00002, -0.00002, 0.00001); }, "DrawWorld",
         "No SetViewUpDirection"},
        {"no direction", [](Draw2DWorld &v) { v.SetParallel(0, 0, 0); }, "DrawWorld:SetParallel",
         "No Direction of projection"},
    };
    // Each refused call raises error 5000 with its own source and text. Afterwards the normal, the
    // default up (0, 1, 0) and the parallel projection are all unchanged.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const auto raised = RaisedBy([&] { row.call(view); });
        EXPECT_EQ(raised.number, 5000);
        EXPECT_EQ(raised.source, row.source);
        EXPECT_EQ(raised.description, row.description);
    }
    EXPECT_DOUBLE_EQ(view.ViewPlaneNormal()[2], -1);
    EXPECT_DOUBLE_EQ(view.ViewUp()[1], 1);
    EXPECT_FALSE(view.IsPerspective());
}

TEST(Draw2DWorldTest, ViewUpAlongTheNormalIsRefusedAndTheOldMatrixStays)
{
    Draw2DWorld view;
    view.Initialize();
    // Up (0, 0, 3) is parallel to the default normal (0, 0, −1), so only the build step can detect
    // the problem.
    view.SetViewUp(0, 0, 3);
    const auto raised = RaisedBy([&] { view.MakeViewPlaneTransformation(); });
    EXPECT_EQ(raised.number, 5000);
    EXPECT_EQ(raised.source, "DrawWorld:MakeViewPlaneTransformation");
    EXPECT_EQ(raised.description, "SetViewUp along ViewPlaneNormal");
    double x = 1, y = 2, z = 0;
    // The matrix is still the default one, so (1, 2) comes back unchanged.
    view.ViewPlaneTransform(x, y, z);
    EXPECT_DOUBLE_EQ(x, 1);
    EXPECT_DOUBLE_EQ(y, 2);
}

TEST(Draw2DWorldTest, DirectionOfProjectionInTheViewPlaneFails)
{
    Draw2DWorld view;
    view.Initialize();
    // The direction (1, 0, 0) lies within the default view plane; only the error number 11 is
    // checked.
    view.SetParallel(1, 0, 0);
    EXPECT_EQ(RaisedBy([&] { view.MakeViewPlaneTransformation(); }).number, 11);
}

TEST(Draw2DWorldTest, ObliqueParallelProjectionShears)
{
    Draw2DWorld view;
    view.Initialize();
    // With the direction tilted one unit in x per unit in z, the point at depth 2 is sheared to x
    // −2 while y stays 0.
    view.SetParallel(1, 0, 1);
    view.MakeViewPlaneTransformation();
    double x = 0, y = 0, z = 2;
    view.ViewPlaneTransform(x, y, z);
    EXPECT_DOUBLE_EQ(x, -2);
    EXPECT_DOUBLE_EQ(y, 0);
}

TEST(Draw2DWorldTest, PerspectiveProjection)
{
    Draw2DWorld view;
    view.Initialize();
    // The centre of projection is at depth 10, so a point at depth 5, halfway there, is doubled
    // from (1, 2) to (2, 4).
    view.SetPerspective(0, 0, 10);
    view.MakeViewPlaneTransformation();
    EXPECT_TRUE(view.IsPerspective());
    double x = 1, y = 2, z = 5;
    view.ViewPlaneTransform(x, y, z);
    EXPECT_DOUBLE_EQ(x, 2);
    EXPECT_DOUBLE_EQ(y, 4);
    // A point at the depth of the centre is scaled by the fixed factor.
    x = 1, y = -1, z = 10;
    view.ViewPlaneTransform(x, y, z);
    EXPECT_DOUBLE_EQ(x, 10000);
    EXPECT_DOUBLE_EQ(y, -10000);

    // A centre on the wrong side of the view plane is refused when the transformation is built.
    view.SetPerspective(0, 0, -1);
    const auto raised = RaisedBy([&] { view.MakeViewPlaneTransformation(); });
    EXPECT_EQ(raised.number, 5000);
    EXPECT_EQ(raised.source, "DrawWorld:MakePerspectiveTransformation");
    EXPECT_EQ(raised.description, "Center of Projection behine viewing plane.");
}

TEST(Draw2DObjectTest, PrimitivesAndGetPointClamping)
{
    Draw2DWorld view;
    view.Initialize();
    Draw2DObject line;
    // SetLine resets the colour, width and style, so the 255 and 4 set before it are gone.
    line.SetDrawColor(255);
    line.SetDrawWidth(4);
    line.SetLine(1, 2, 3, 4, 5, 6);
    EXPECT_EQ(line.GetKind(), Draw2DObject::kLine);
    EXPECT_EQ(line.PointCount(), 2);
    EXPECT_EQ(line.DrawColor(), 0);
    EXPECT_EQ(line.DrawWidth(), 1);
    EXPECT_EQ(line.DrawStyle(), 0);
    line.Transform(view, 10);
    double x = 0, y = 0;
    // GetPoint clamps its index into range: 0 reads point 1, and 5 reads the last point.
    line.GetPoint(0, x, y);
    EXPECT_DOUBLE_EQ(x, 10);
    EXPECT_DOUBLE_EQ(y, 20);
    line.GetPoint(5, x, y);
    EXPECT_DOUBLE_EQ(x, 40);
    EXPECT_DOUBLE_EQ(y, 50);

    Draw2DObject label;
    label.SetLabel(-1, 1, 0, "+Y");
    EXPECT_EQ(label.GetKind(), Draw2DObject::kLabel);
    EXPECT_EQ(label.PointCount(), 1);
    EXPECT_EQ(label.Text(), "+Y");
    label.Transform(view, 3);
    label.GetPoint(2, x, y);
    EXPECT_DOUBLE_EQ(x, -3);
    EXPECT_DOUBLE_EQ(y, 3);
}

TEST(Draw2DSegmentTest, DrawsEveryPrimitiveAroundThePictureCentre)
{
    Draw2DWorld view;
    view.Initialize();
    Draw2DSegment segment;
    Draw2DObject line;
    line.SetLine(-10, 0, 0, 10, 0, 0);
    line.SetDrawColor(Draw2DObject::Rgb(255, 0, 0));
    line.SetDrawWidth(3);
    segment.Add(line);
    // Calling SetLine again resets the red colour and width 3, so the second item is drawn black.
    line.SetLine(0, 5, 0, 0, 20, 0);
    segment.Add(line);
    EXPECT_EQ(segment.Count(), 2);
    // At a scale of 2 the red line spans x −20 to 20, which DrawSegment centres in the 100 × 100
    // picture at columns 30 to 70.
    segment.Transform(view, 2);

    QImage image(100, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    DrawSegment(painter, segment, 100, 100);
    painter.end();
    // The red line runs through the centre row from x 30 to 70, the black one below the centre
    // (larger y is lower) from y 60 to 90.
    EXPECT_EQ(image.pixelColor(50, 50), QColor(255, 0, 0));
    EXPECT_EQ(image.pixelColor(25, 50), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(50, 75), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(50, 40), QColor(Qt::white));
}
