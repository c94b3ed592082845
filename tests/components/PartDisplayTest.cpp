// The part display control "PartViewLib.Graphics": every dispatch member changes what is drawn
// (checked on the scene model and on the rendered pixels), the mouse tools raise events 9 and
// 11, and the widget shows it all.
#include "PixelCount.h"
#include "automation/ComponentRegistry.h"
#include "components/ui/PartDisplayGraphics.h"
#include "components/ui/PartSceneRenderer.h"
#include "services/StringRes.h"
#include "support/Raised.h"
#include "support/TempDir.h"
#include "support/qt/ModalHelpers.h"

#include <QApplication>
#include <QFile>
#include <QGestureEvent>
#include <QImage>
#include <QPainter>
#include <QPinchGesture>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>

namespace korvel {
namespace {

using test::CountColor;
using test::ErrorNumberOf;

constexpr int kWidth = 400;
constexpr int kHeight = 300;

// Pixels that differ between two images of the same size.
int Differing(const QImage &a, const QImage &b)
{
    // Loops over a's size and compares raw pixel values, counting each position where b differs.
    int count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            count += a.pixel(x, y) != b.pixel(x, y);
    return count;
}

// The screen palette colour; the false flag picks screen colours rather than the paper colours
// used when printing.
QColor Screen(int palette)
{
    return PartSceneRenderer::PaletteColor(palette, false);
}

// The scene as drawn without the zoom rectangle and the hint.
QImage RenderWithoutBand(const PartDisplayGraphics &display)
{
    // Same size as the display, painted with default options and only the scene, so any difference
    // from display.Render() comes from the zoom band and the hint.
    QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    PartSceneRenderer::Paint(painter, display.Scene(), PartRenderOptions {});
    // The painter is ended before the image is returned, so all painting is finished.
    painter.end();
    return image;
}

class RecordingSink : public PartDisplayEvents
{
public:
    // Keeps each raised event in the order it arrived, so tests can check both how many there were
    // and which ones.
    void PartDisplayEventRaised(PartDisplayEvent event) override { events.push_back(event); }
    std::vector<PartDisplayEvent> events;
};

class PartDisplayTest : public testing::Test
{
protected:
    void SetUp() override
    {
        display.Resized(kWidth, kHeight);
        // Events from the mouse tools go to the recording sink.
        display.SetEventSink(&sink);
    }

    void Point(const std::string &name, double x, double y, double z)
    {
        Variant label(name);
        display.DrawPoint(x, y, z, label);
    }

    PartDisplayGraphics display;
    RecordingSink sink;
};

// ---- drawing members ------------------------------------------------------------------------

struct DrawRow
{
    // Serves as the test-name suffix and as the failure message.
    const char *name;
    // Calls exactly one draw member, passing the label.
    std::function<void(PartDisplay &, Variant &)> draw;
    SceneFeatureKind kind;
};

class DrawMembers : public PartDisplayTest, public testing::WithParamInterface<DrawRow>
{
};

TEST_P(DrawMembers, EachDrawMemberAddsItsFeatureAndPaintsIt)
{
    const DrawRow &row = GetParam();
    // Before anything is drawn the picture holds no pixel of the newest-feature colour.
    const QImage empty = display.Render();
    EXPECT_EQ(CountColor(empty, Screen(1)), 0);
    Variant label("F1");
    row.draw(display, label);
    // One draw call leaves exactly one feature, of the expected kind and with the given label.
    ASSERT_EQ(display.Scene().Features().size(), 1u);
    EXPECT_EQ(display.Scene().Features()[0].kind, row.kind);
    EXPECT_EQ(display.Scene().Features()[0].label, "F1");
    // The newest feature shows in the second colour (red by default).
    const QImage drawn = display.Render();
    EXPECT_GT(Differing(empty, drawn), 100) << row.name;
    if (row.kind == SceneFeatureKind::Outline)
        return; // the part's outline box is drawn in a neutral grey
    EXPECT_GT(CountColor(drawn, Screen(1)), 30) << row.name;
    // A second feature takes over the second colour; the first turns to the first colour.
    Variant other("F2");
    // A second point far away, then AutoScale, so both features are in view; F1 is now the older
    // feature.
    display.DrawPoint(1000, 1000, 1000, other);
    display.AutoScale();
    // Palette 2 is not used by any single feature here, so its pixels can only come from F1 once
    // it has become the older feature.
    EXPECT_GT(CountColor(display.Render(), Screen(2)), 10) << row.name;
}

// One test per row; the last lambda names each test after its row.
INSTANTIATE_TEST_SUITE_P(
    AllKinds, DrawMembers,
    testing::Values(
        DrawRow {"Point", [](PartDisplay &d, Variant &l) { d.DrawPoint(1, 2, 3, l); },
                 SceneFeatureKind::Point},
        DrawRow {"Line", [](PartDisplay &d, Variant &l) { d.DrawLine(0, 0, 0, l, 50, 10, 0); },
                 SceneFeatureKind::Line},
        DrawRow {"Plane", [](PartDisplay &d, Variant &l) { d.DrawPlane(0, 0, 0, l, 0, 0, 1); },
                 SceneFeatureKind::Plane},
        DrawRow {"Circle",
                 [](PartDisplay &d, Variant &l) { d.DrawCircle(0, 0, 0, l, 0, 0, 1, 25); },
                 SceneFeatureKind::Circle},
        DrawRow {"Sphere", [](PartDisplay &d, Variant &l) { d.DrawSphere(0, 0, 0, l, 20); },
                 SceneFeatureKind::Sphere},
        DrawRow {"Cylinder",
                 [](PartDisplay &d, Variant &l) { d.DrawCylinder(0, 0, 0, l, 0, 0, 30, 12); },
                 SceneFeatureKind::Cylinder},
        DrawRow {"Cone", [](PartDisplay &d, Variant &l) { d.DrawCone(0, 0, 0, l, 0, 0, 30, 40); },
                 SceneFeatureKind::Cone},
        DrawRow {
            "Ellipse",
            [](PartDisplay &d, Variant &l) { d.DrawEllipse(0, 0, 0, l, 0, 0, 1, 40, 20, 1, 0, 0); },
            SceneFeatureKind::Ellipse},
        DrawRow {"Slot",
                 [](PartDisplay &d, Variant &l) { d.DrawSlot(0, 0, 0, l, 0, 0, 1, 40, 0, 0, 10); },
                 SceneFeatureKind::Slot},
        DrawRow {"Outline",
                 [](PartDisplay &d, Variant &l) {
                     d.DrawOutline(0, 0, 0, l, 100, 60, 20, {0, 0, 0, 0, 0});
                 },
                 SceneFeatureKind::Outline}),
    [](const testing::TestParamInfo<DrawRow> &info) { return info.param.name; });

TEST_F(PartDisplayTest, NonFiniteGeometryIsRefusedAndDrawsNothing)
{
    Variant label("BAD");
    // A NaN coordinate and an infinite radius are both refused with error 5.
    EXPECT_EQ(ErrorNumberOf([&] { display.DrawCircle(0, NAN, 0, label, 0, 0, 1, 5); }), 5);
    EXPECT_EQ(ErrorNumberOf([&] { display.DrawSphere(0, 0, 0, label, INFINITY); }), 5);
    // Neither refused call adds a feature.
    EXPECT_TRUE(display.Scene().Features().empty());
}

TEST_F(PartDisplayTest, SameLabelReplacesTheFeature)
{
    Point("p1", 0, 0, 0);
    // " P1 " matches "p1" regardless of case and surrounding spaces, so it replaces it and the
    // single point moves to x = 10.
    Point(" P1 ", 10, 0, 0);
    ASSERT_EQ(display.Scene().Features().size(), 1u);
    EXPECT_EQ(display.Scene().Features()[0].position.x, 10);
}

TEST_F(PartDisplayTest, RemoveFeatureTakesOnlyThatFeatureOffTheDisplay)
{
    Point("A", -50, 0, 0);
    Variant circle("B");
    display.DrawCircle(50, 0, 0, circle, 0, 0, 1, 30);
    const QImage both = display.Render();
    // Lower-case "b" removes "B", so removal ignores case as well.
    Variant name("b");
    display.RemoveFeature(name);
    ASSERT_EQ(display.Scene().Features().size(), 1u);
    EXPECT_EQ(display.Scene().Features()[0].label, "A");
    // More than 100 changed pixels show that the circle left the picture as well as the feature
    // list.
    EXPECT_GT(Differing(both, display.Render()), 100);
    Variant missing("NOPE");
    // An unknown name raises no error and leaves the list as it was.
    display.RemoveFeature(missing); // ignored
    EXPECT_EQ(display.Scene().Features().size(), 1u);
}

TEST_F(PartDisplayTest, ClearDisplayEmptiesEverything)
{
    const QImage empty = display.Render();
    Point("A", 0, 0, 0);
    // Adds a touch, a probe position and an item list as well as a named feature, so the clear
    // below is tested on each kind of content.
    display.TouchPoint(5, 5, 5);
    display.ProbePosition(1, 1, 1);
    display.SetItemList(1, Variant::ArrayOf({Variant("Scan 1")}));
    EXPECT_GT(Differing(empty, display.Render()), 100);
    display.ClearDisplay();
    EXPECT_TRUE(display.Scene().Features().empty());
    EXPECT_TRUE(display.Scene().TouchPoints().empty());
    EXPECT_FALSE(display.Scene().ProbePosition());
    EXPECT_TRUE(display.Scene().ItemTexts().empty());
    // After the clear the picture matches the first empty render pixel for pixel.
    EXPECT_EQ(Differing(empty, display.Render()), 0);
}

// ---- colours --------------------------------------------------------------------------------

TEST_F(PartDisplayTest, PaletteColoursChangeTheFeatureColours)
{
    Point("A", -40, 0, 0);
    Point("B", 40, 0, 0);
    // Older features take the first colour and the newest takes the second.
    display.SetFirstColor(3);
    display.SetSecondColor(7);
    const QImage image = display.Render();
    EXPECT_GT(CountColor(image, Screen(3)), 10); // A, older: blue
    EXPECT_GT(CountColor(image, Screen(7)), 10); // B, newest: yellow
    // Palette 2 no longer appears once both colours are set elsewhere.
    EXPECT_EQ(CountColor(image, Screen(2)), 0);
    // Index 0 and index 8 are refused with error 5, and the colours set before stay in place.
    EXPECT_EQ(ErrorNumberOf([&] { display.SetFirstColor(0); }), 5);
    EXPECT_EQ(ErrorNumberOf([&] { display.SetSecondColor(8); }), 5);
    EXPECT_EQ(display.Scene().FirstColor(), 3);
    EXPECT_EQ(display.Scene().SecondColor(), 7);
}

// ---- markers and item list ------------------------------------------------------------------

TEST_F(PartDisplayTest, ProbeAndTouchMarkersComeAndGo)
{
    display.TouchPoint(0, 0, 0);
    display.TouchPoint(10, 0, 0);
    display.ProbePosition(5, 5, 0);
    EXPECT_EQ(display.Scene().TouchPoints().size(), 2u);
    ASSERT_TRUE(display.Scene().ProbePosition());
    // The markers are drawn in white: more than 20 pixels within tolerance 10.
    EXPECT_GT(CountColor(display.Render(), QColor(Qt::white), 10), 20);
    // Removes both the touches and the probe position.
    display.ClearProbeMarkers();
    EXPECT_TRUE(display.Scene().TouchPoints().empty());
    EXPECT_FALSE(display.Scene().ProbePosition());
}

TEST_F(PartDisplayTest, TouchesRefitTheViewOnlyWhenTheyFallOutsideIt)
{
    Point("A", 0, 0, 0);
    Point("B", 100, 100, 0);
    // The scale after A and B have been fitted.
    const double scale = display.Scene().Camera().Scale();
    display.TouchPoint(50, 50, 0); // inside: the view stays
    EXPECT_EQ(display.Scene().Camera().Scale(), scale);
    display.TouchPoint(900, 900, 0); // outside: the view takes it in
    EXPECT_LT(display.Scene().Camera().Scale(), scale);
    // The refitted view puts the far touch within the screen width.
    const ScreenPoint far = display.Scene().Camera().Project({900, 900, 0});
    EXPECT_GE(far.x, 0);
    EXPECT_LE(far.x, kWidth);
    // A record with a touch that is not a number is left out.
    EXPECT_FALSE(
        display.ApplyGeometryRecord(Variant::ArrayOf({Variant(int16_t(102)), NAN, 0.0, 0.0})));
    EXPECT_EQ(display.Scene().TouchPoints().size(), 2u);
}

TEST_F(PartDisplayTest, ItemListShowsTextsAndDrawsGeometryRecords)
{
    // A record is an array: element 0 is the kind as int16, elements 1 to 3 the position, element
    // 4 the label, then the kind's own numbers.
    const Variant circle = Variant::ArrayOf(
        {Variant(int16_t(4)), 0.0, 0.0, 0.0, Variant("LC1"), 0.0, 0.0, 1.0, 20.0});
    const Variant touch = Variant::ArrayOf({Variant(int16_t(102)), 3.0, 4.0, 5.0});
    // Too few elements for a circle, so this record yields neither a text nor a feature.
    const Variant shortRecord = Variant::ArrayOf({Variant(int16_t(4)), 1.0});
    // The count of 4 matches the four array entries.
    display.SetItemList(4, Variant::ArrayOf({Variant("Scan A"), circle, touch, shortRecord}));
    // Only the string becomes a text; the circle record goes to the item features and the touch
    // record to the touch points.
    ASSERT_EQ(display.Scene().ItemTexts().size(), 1u);
    EXPECT_EQ(display.Scene().ItemTexts()[0], "Scan A");
    ASSERT_EQ(display.Scene().ItemFeatures().size(), 1u);
    EXPECT_EQ(display.Scene().ItemFeatures()[0].kind, SceneFeatureKind::Circle);
    EXPECT_EQ(display.Scene().TouchPoints().size(), 1u);
    // Listed features are not named features: removing by name leaves them.
    Variant name("LC1");
    display.RemoveFeature(name);
    EXPECT_EQ(display.Scene().ItemFeatures().size(), 1u);
    // A new list replaces the old one.
    display.SetItemList(1, Variant::ArrayOf({Variant("Scan B")}));
    EXPECT_EQ(display.Scene().ItemTexts(), std::vector<std::string> {"Scan B"});
    EXPECT_TRUE(display.Scene().ItemFeatures().empty());
    // A count of 0 with an empty Variant clears the list.
    display.SetItemList(0, Variant());
    EXPECT_TRUE(display.Scene().ItemTexts().empty());
}

TEST_F(PartDisplayTest, ItemListCountMustFitTheArray)
{
    // A count larger than the array is refused with error 9.
    EXPECT_EQ(ErrorNumberOf([&] { display.SetItemList(3, Variant::ArrayOf({Variant("a")})); }), 9);
    // A negative count is refused with error 5.
    EXPECT_EQ(ErrorNumberOf([&] { display.SetItemList(-1, Variant()); }), 5);
}

struct RecordRow
{
    const char *name;
    Variant record;
    SceneFeatureKind kind;
    double size;
};

class GeometryRecords : public PartDisplayTest, public testing::WithParamInterface<RecordRow>
{
};

TEST_P(GeometryRecords, RecordsOfEveryKindBecomeTheirFeature)
{
    const RecordRow &row = GetParam();
    // true means the record was recognised and applied.
    ASSERT_TRUE(display.ApplyGeometryRecord(row.record));
    ASSERT_EQ(display.Scene().Features().size(), 1u);
    const SceneFeature &f = display.Scene().Features()[0];
    EXPECT_EQ(f.kind, row.kind);
    EXPECT_EQ(f.label, "G");
    EXPECT_EQ(f.position.x, 1);
    // The expected size comes from a different element for each kind: 8 for circle, cylinder, cone
    // and ellipse, 5 for sphere, 11 for web, 12 for kind 25.
    EXPECT_EQ(f.size, row.size);
}

// Builds a record from plain numbers, so element 0, the kind, is a double here; every call passes
// at least five numbers.
Variant Record(std::initializer_list<double> numbers)
{
    VariantArray elements;
    for (double n : numbers)
        elements.emplace_back(n);
    // The fifth number is only a placeholder and is replaced by the label "G".
    elements[4] = Variant("G");
    return Variant(std::move(elements));
}

// Every row puts its position at x = 1, so each test can check that the position was read from
// elements 1 to 3.
INSTANTIATE_TEST_SUITE_P(
    Event17Kinds, GeometryRecords,
    testing::Values(
        RecordRow {"Point", Record({1, 1, 2, 3, 0}), SceneFeatureKind::Point, 0},
        RecordRow {"Plane", Record({2, 1, 2, 3, 0, 0, 0, 1}), SceneFeatureKind::Plane, 0},
        RecordRow {"Circle", Record({5, 1, 2, 3, 0, 0, 0, 1, 12}), SceneFeatureKind::Circle, 12},
        RecordRow {"Sphere", Record({8, 1, 2, 3, 0, 7}), SceneFeatureKind::Sphere, 7},
        RecordRow {"Cylinder", Record({11, 1, 2, 3, 0, 0, 0, 9, 4}), SceneFeatureKind::Cylinder, 4},
        RecordRow {"Cone", Record({14, 1, 2, 3, 0, 0, 0, 9, 30}), SceneFeatureKind::Cone, 30},
        RecordRow {"Ellipse", Record({17, 1, 2, 3, 0, 0, 0, 1, 8, 4, 1, 0, 0}),
                   SceneFeatureKind::Ellipse, 8},
        RecordRow {"Web", Record({20, 1, 2, 3, 0, 0, 0, 1, 30, 0, 0, 6}), SceneFeatureKind::Slot,
                   6},
        // Kinds 23 to 28 skip element 9: the width is element 12.
        RecordRow {"Kind25", Record({25, 1, 2, 3, 0, 0, 0, 1, 30, 99, 0, 0, 5}),
                   SceneFeatureKind::Slot, 5},
        RecordRow {"Outline", Record({99, 1, 2, 3, 0, 10, 10, 10, 0, 0, 0, 0, 0}),
                   SceneFeatureKind::Outline, 0}),
    [](const testing::TestParamInfo<RecordRow> &info) { return info.param.name; });

TEST_F(PartDisplayTest, Kind25TakesItsLongAxisFromElementsEightTenAndEleven)
{
    // Kind 25 builds its second vector from elements 8, 10 and 11, giving (30, 4, 0); the 99 in
    // element 9 is skipped.
    ASSERT_TRUE(display.ApplyGeometryRecord(Record({25, 1, 2, 3, 0, 0, 0, 1, 30, 99, 4, 0, 5})));
    const SceneFeature &f = display.Scene().Features()[0];
    EXPECT_EQ(f.second.x, 30);
    EXPECT_EQ(f.second.y, 4);
    EXPECT_EQ(f.second.z, 0);
    // Kind 19 is not recognised, so the record is rejected.
    EXPECT_FALSE(display.ApplyGeometryRecord(Record({19, 1, 2, 3, 0})));
}

// ---- transformation -------------------------------------------------------------------------

TEST_F(PartDisplayTest, PartTransformationMovesWhatIsDrawn)
{
    Point("A", 1, 0, 0);
    // A quarter turn about z and 100 along x.
    display.SetTransformation({100, 0, 0, 0, -1, 0, 1, 0, 0, 0, 0, 1});
    const std::vector<FeatureShape> shapes = display.Scene().Shapes();
    ASSERT_EQ(shapes.size(), 1u);
    EXPECT_NEAR(shapes[0].points[0].x, 100, 1e-12);
    EXPECT_NEAR(shapes[0].points[0].y, 1, 1e-12);
    // One NaN anywhere in the twelve numbers is refused with error 5, and the previous
    // transformation still applies.
    std::array<double, 12> bad {};
    bad[5] = NAN;
    EXPECT_EQ(ErrorNumberOf([&] { display.SetTransformation(bad); }), 5);
    EXPECT_NEAR(display.Scene().Shapes()[0].points[0].x, 100, 1e-12);
}

// ---- view members ---------------------------------------------------------------------------

TEST_F(PartDisplayTest, ZoomInAndOutScaleAboutTheMiddle)
{
    Point("A", 0, 0, 0);
    Point("B", 100, 50, 0);
    const PartSceneCamera &camera = display.Scene().Camera();
    const double scale = camera.Scale();
    // The world point under the middle of the screen before zooming; the zoom must keep it in the
    // middle.
    const Vec3 middle = camera.Unproject(kWidth / 2.0, kHeight / 2.0);
    display.ZoomIn();
    // ZoomIn multiplies the scale by 1.25; two ZoomOuts then give 1.25 / 1.25 / 1.25 = 1 / 1.25 of
    // the start.
    EXPECT_NEAR(camera.Scale(), scale * 1.25, 1e-9);
    EXPECT_NEAR(camera.Project(middle).x, kWidth / 2.0, 1e-9);
    display.ZoomOut();
    display.ZoomOut();
    EXPECT_NEAR(camera.Scale(), scale / 1.25, 1e-9);
    // A zoomed view no longer follows new features ...
    Point("C", 5000, 0, 0);
    EXPECT_GT(camera.Project({5000, 0, 0}).x, kWidth);
    // ... until the operator fits it again.
    display.AutoScale();
    EXPECT_LT(camera.Project({5000, 0, 0}).x, kWidth);
    EXPECT_GT(camera.Project({0, 0, 0}).x, 0);
}

TEST_F(PartDisplayTest, NewFeaturesAreFittedWhileTheOperatorHasNotMovedTheView)
{
    Point("A", 0, 0, 0);
    // Because the operator has not moved the view, a point 8000 units away is still fitted onto
    // the screen.
    Point("B", 8000, 0, 0);
    const ScreenPoint far = display.Scene().Camera().Project({8000, 0, 0});
    EXPECT_GT(far.x, 0);
    EXPECT_LT(far.x, kWidth);
}

TEST_F(PartDisplayTest, SetViewTurnsThePartAndRefusesUnknownViews)
{
    Variant label("L");
    display.DrawLine(0, 0, 0, label, 0, 0, 50); // along z
    display.SetView(1); // from the top: the line is a dot
    const PartSceneCamera &camera = display.Scene().Camera();
    EXPECT_NEAR(camera.Project({0, 0, 0}).x, camera.Project({0, 0, 50}).x, 1e-9);
    EXPECT_NEAR(camera.Project({0, 0, 0}).y, camera.Project({0, 0, 50}).y, 1e-9);
    display.SetView(3); // from the front: the line points up
    // Seen from the front, z points up the screen, so the line's far end is more than 100 pixels
    // higher (smaller y).
    EXPECT_LT(camera.Project({0, 0, 50}).y, camera.Project({0, 0, 0}).y - 100);
    EXPECT_EQ(display.Scene().View(), 3);
    // View numbers 9 and 0 are refused with error 5, and view 3 stays.
    EXPECT_EQ(ErrorNumberOf([&] { display.SetView(9); }), 5);
    EXPECT_EQ(ErrorNumberOf([&] { display.SetView(0); }), 5);
    EXPECT_EQ(display.Scene().View(), 3);
}

TEST_F(PartDisplayTest, ShadingFillsWhatTheWireframeOnlyOutlines)
{
    Variant label("PL");
    display.DrawPlane(0, 0, 0, label, 0, 0, 1);
    display.SetView(1);
    const QImage wire = display.Render();
    display.SetShade(true);
    EXPECT_TRUE(display.Scene().Shaded());
    const QImage shaded = display.Render();
    // The middle of the square is background in wireframe, filled when shaded.
    const QColor background = PartSceneRenderer::BackgroundColor(false);
    // A pixel 20 to the right of and below the middle lies inside the plane's square: background
    // in wireframe, filled when shaded.
    EXPECT_EQ(wire.pixelColor(kWidth / 2 + 20, kHeight / 2 + 20), background);
    EXPECT_NE(shaded.pixelColor(kWidth / 2 + 20, kHeight / 2 + 20), background);
    display.SetShade(false);
    // Turning shading off gives exactly the wireframe picture again.
    EXPECT_EQ(Differing(wire, display.Render()), 0);
}

TEST_F(PartDisplayTest, IconFlagShowsAndHidesTheFeatureTags)
{
    Point("A", 0, 0, 0);
    const QImage withIcons = display.Render();
    bool flag = false;
    // The flag is passed as a variable and keeps its value after the call.
    display.SetIconFlag(flag);
    EXPECT_FALSE(flag);
    EXPECT_FALSE(display.Scene().ShowIcons());
    const QImage without = display.Render();
    EXPECT_GT(Differing(withIcons, without), 100);
    flag = true;
    display.SetIconFlag(flag);
    EXPECT_TRUE(flag);
    // With tags back on, the picture matches the first render exactly.
    EXPECT_EQ(Differing(withIcons, display.Render()), 0);
}

TEST_F(PartDisplayTest, VisibleShowsAndHidesTheWidgetInItsWindow)
{
    {
        QWidget window;
        QWidget *widget = display.Widget();
        EXPECT_FALSE(widget->isVisible()); // no window of its own before it is embedded
        widget->setParent(&window);
        window.show();
        EXPECT_TRUE(widget->isVisible());
        EXPECT_TRUE(display.Visible());
        // Hiding through the display hides the embedded widget, and showing brings it back.
        display.SetVisible(false);
        EXPECT_FALSE(display.Visible());
        EXPECT_FALSE(widget->isVisible());
        display.SetVisible(true);
        EXPECT_TRUE(widget->isVisible());
    }
    // The window took the widget with it; the display goes on without one and makes a new one.
    Point("A", 0, 0, 0);
    display.SetVisible(false);
    // Widget() hands back a new widget, hidden because the display is not visible.
    EXPECT_TRUE(display.Widget()->isHidden());
}

TEST_F(PartDisplayTest, EditModeLetsATapSelectAFeature)
{
    Point("A", 0, 0, 0);
    Point("B", 100, 0, 0);
    const ScreenPoint a = display.Scene().Camera().Project({0, 0, 0});
    // Without edit mode a tap on A selects nothing.
    display.MousePress(a.x, a.y);
    display.MouseRelease(a.x, a.y);
    EXPECT_EQ(display.Scene().Selected(), ""); // edit mode is off
    display.SetEditMode(true);
    display.MousePress(a.x, a.y);
    display.MouseRelease(a.x, a.y);
    EXPECT_EQ(display.Scene().Selected(), "A");
    // Leaving edit mode also drops the selection.
    display.SetEditMode(false);
    EXPECT_EQ(display.Scene().Selected(), "");
}

// ---- drag modes -----------------------------------------------------------------------------

TEST_F(PartDisplayTest, RotateTranslateAndZoomSlideModesDecideWhatADragDoes)
{
    Point("A", 0, 0, 0);
    Point("B", 50, 50, 0);
    PartSceneCamera &camera = display.Scene().Camera();

    // The default drag mode rotates: a 60 pixel sideways drag changes the rotation and sets the
    // view number to 0.
    const Mat3 rotation = camera.Rotation();
    display.MousePress(100, 100);
    display.MouseMove(160, 100);
    display.MouseRelease(160, 100);
    EXPECT_NE(camera.Rotation(), rotation);
    EXPECT_EQ(display.Scene().View(), 0);

    display.TranslateMode();
    const Mat3 turned = camera.Rotation();
    const ScreenPoint before = camera.Project({50, 50, 0});
    display.MousePress(100, 100);
    display.MouseMove(130, 80);
    display.MouseRelease(130, 80);
    EXPECT_EQ(camera.Rotation(), turned);
    // In translate mode the rotation is kept and a projected point moves by exactly the drag, +30
    // in x and -20 in y.
    EXPECT_NEAR(camera.Project({50, 50, 0}).x, before.x + 30, 1e-9);
    EXPECT_NEAR(camera.Project({50, 50, 0}).y, before.y - 20, 1e-9);

    display.ZoomSlide();
    const double scale = camera.Scale();
    display.MousePress(100, 200);
    display.MouseMove(100, 100); // upwards: larger
    display.MouseRelease(100, 100);
    // A 100 pixel upward drag more than multiplies the scale by 1.5.
    EXPECT_GT(camera.Scale(), scale * 1.5);

    display.RotateMode();
    // RotateMode switches the drag back to rotating.
    EXPECT_EQ(display.Scene().Drag(), DragMode::Rotate);
}

// ---- tools and their events -----------------------------------------------------------------

TEST_F(PartDisplayTest, PickedRotationCentreRaisesEventNine)
{
    Point("A", 0, 0, 0);
    Point("B", 60, 20, 0);
    display.PickRotationCenter();
    EXPECT_EQ(display.Scene().Tool(), SceneTool::PickRotationCenter);
    PartSceneCamera &camera = display.Scene().Camera();
    // Both points are projected before any pick, so the taps can be aimed and later positions
    // compared.
    const ScreenPoint b = camera.Project({60, 20, 0});
    const ScreenPoint a = camera.Project({0, 0, 0});
    // A drag is no pick.
    display.MousePress(10, 10);
    display.MouseMove(80, 80);
    display.MouseRelease(80, 80);
    EXPECT_TRUE(sink.events.empty());
    // A tap 8 and 5 pixels beside B still makes B's exact coordinates the centre.
    display.MousePress(b.x + 8, b.y + 5);
    display.MouseRelease(b.x + 8, b.y + 5);
    ASSERT_EQ(sink.events.size(), 1u);
    EXPECT_EQ(sink.events[0], PartDisplayEvent::RotationCenterPicked);
    // The tool ends after one pick, and the next drag rotates again.
    EXPECT_EQ(display.Scene().Tool(), SceneTool::None);
    EXPECT_NEAR(Length(camera.Centre() - Vec3 {60, 20, 0}), 0, 1e-9);
    // Nothing moved on the screen.
    EXPECT_NEAR(camera.Project({0, 0, 0}).x, a.x, 1e-9);
    // The picked centre stays where it is while the part turns.
    display.MousePress(50, 50);
    display.MouseMove(150, 90);
    display.MouseRelease(150, 90);
    EXPECT_NEAR(camera.Project({60, 20, 0}).x, b.x, 1e-6);
    EXPECT_NEAR(camera.Project({60, 20, 0}).y, b.y, 1e-6);
    // The rotate drag after the pick raises no further event.
    EXPECT_EQ(sink.events.size(), 1u);
}

TEST_F(PartDisplayTest, ZoomWindowDragRaisesEventElevenAndFillsTheView)
{
    Point("A", 0, 0, 0);
    Point("B", 100, 100, 100);
    PartSceneCamera &camera = display.Scene().Camera();
    const double scale = camera.Scale();
    // (150, 120) is the middle of the box dragged from (110, 100) to (190, 140).
    const Vec3 middle = camera.Unproject(150, 120);
    display.ZoomWindow();
    display.MousePress(110, 100);
    display.MouseMove(150, 120);
    ASSERT_TRUE(display.Interaction().Band());
    // More than 100 pixels differ from the scene-only render, so the band is drawn while the drag
    // goes on.
    EXPECT_GT(Differing(display.Render(), RenderWithoutBand(display)), 100); // the band is drawn
    display.MouseRelease(190, 140); // 80 x 40
    ASSERT_EQ(sink.events.size(), 1u);
    EXPECT_EQ(sink.events[0], PartDisplayEvent::ZoomWindowDone);
    EXPECT_EQ(display.Scene().Tool(), SceneTool::None);
    // The box is 80 by 40; 400 / 80 = 5 and 300 / 40 = 7.5, and the smaller factor, 5, is used so
    // the whole box fits in the view.
    EXPECT_NEAR(camera.Scale(), scale * 5, 1e-9);
    // The middle of the box moves to the middle of the view.
    EXPECT_NEAR(camera.Project(middle).x, kWidth / 2.0, 1e-9);
    EXPECT_NEAR(camera.Project(middle).y, kHeight / 2.0, 1e-9);
    EXPECT_FALSE(display.Interaction().Band());
}

TEST_F(PartDisplayTest, CancelModeEndsAToolWithoutItsEvent)
{
    Point("A", 0, 0, 0);
    // Both tools go through the same steps by means of member pointers.
    for (auto start : {&PartDisplay::ZoomWindow, &PartDisplay::PickRotationCenter}) {
        (display.*start)();
        display.MousePress(100, 100);
        // Cancelling during the press ends the tool and its band; the release that follows and a
        // later tap must complete nothing.
        display.CancelMode();
        EXPECT_EQ(display.Scene().Tool(), SceneTool::None);
        EXPECT_FALSE(display.Interaction().Band());
        display.MouseRelease(100, 100);
        display.MousePress(120, 100);
        display.MouseRelease(120, 100);
    }
    EXPECT_TRUE(sink.events.empty());
    // No event and no picked centre come from either tool.
    EXPECT_FALSE(display.Scene().CentrePicked());
}

// ---- texts ----------------------------------------------------------------------------------

TEST_F(PartDisplayTest, ResourceLibraryChoosesTheLanguageOfTheHints)
{
    // Strings are read from the source folder's resources, starting in language 1033.
    SetProgramFolder(KORVEL_SOURCE_DIR "/resources/strings");
    SetResLanguage(1033);
    display.PickRotationCenter();
    EXPECT_EQ(display.RenderOptions().hint.toStdString(), "Tap the new centre of rotation");
    // Choosing a resource library by file name switches the language to 1031, and the current hint
    // is updated straight away.
    display.SetResourceLibrary("DEU169000.dll");
    EXPECT_EQ(display.Language(), 1031);
    EXPECT_EQ(display.RenderOptions().hint.toStdString(), "Tippen Sie auf den neuen Drehpunkt");
    display.CancelMode();
    // Cancelling the tool clears the hint.
    EXPECT_TRUE(display.RenderOptions().hint.isEmpty());
    display.SetView(4);
    // The name of view 4 also comes from the chosen language.
    EXPECT_EQ(display.RenderOptions().viewName.toStdString(), "Hinten");
    display.SetResourceLibrary("ENU169000.dll");
    EXPECT_EQ(display.Language(), 1033);
    // Closes the strings and resets the folder so that later tests start without them.
    CloseResStrings();
    SetProgramFolder("");
}

// ---- registration and widget ----------------------------------------------------------------

TEST(PartDisplayRegistration, CreatedByItsProgId)
{
    // The display must be registered before it can be created by its id; the lower-case id finds
    // it.
    RegisterPartDisplay();
    const auto display
        = ComponentRegistry::Instance().CreateAs<PartDisplay>("partviewlib.graphics");
    ASSERT_TRUE(display);
    // The created object is the graphics implementation.
    EXPECT_TRUE(std::dynamic_pointer_cast<PartDisplayGraphics>(display));
}

TEST(PartDisplayWidget, MouseOnTheWidgetDrivesTheDisplay)
{
    SetProgramFolder(KORVEL_SOURCE_DIR "/resources/strings");
    SetResLanguage(1033);
    PartDisplayGraphics display;
    RecordingSink sink;
    display.SetEventSink(&sink);
    QWidget *widget = display.Widget();
    widget->resize(kWidth, kHeight);
    widget->show();
    // Waits until the widget is on screen; by then the camera has taken on the widget's width.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(widget));
    EXPECT_EQ(display.Scene().Camera().Width(), kWidth);
    Variant c1("CIR1"), s1("SPH1"), y1("CYL1"), k1("CON1"), p1("PLN1"), l1("LIN1"), e1("ELL1"),
        sl("SLT1"), box("PART");
    // Draws one feature of each kind, plus touches and a probe, so the saved shots show everything
    // the display can draw.
    display.DrawOutline(-10, -10, -20, box, 110, 70, 20, {0, 0, 0, 0, 0});
    display.DrawPlane(50, 30, 20, p1, 0, 0, 1);
    display.DrawCircle(20, 20, 20, c1, 0, 0, 1, 16);
    display.DrawCylinder(80, 20, -20, y1, 0, 0, 40, 14);
    display.DrawSphere(90, 60, 30, s1, 16);
    display.DrawCone(20, 55, 20, k1, 0, 0, -25, 50);
    display.DrawLine(-10, 75, 20, l1, 120, 0, 0);
    display.DrawEllipse(55, 55, 20, e1, 0, 0, 1, 20, 10, 1, 0, 0);
    display.DrawSlot(50, 5, 20, sl, 0, 0, 1, 30, 0, 0, 8);
    display.TouchPoint(20, 28, 20);
    display.TouchPoint(28, 20, 20);
    display.ProbePosition(30, 40, 60);
    test::SaveShot(widget, "part-display-wire");
    display.SetShade(true);
    test::SaveShot(widget, "part-display-shaded");

    const Mat3 before = display.Scene().Camera().Rotation();
    // Real mouse events on the widget, in the default rotate mode, must turn the part.
    QTest::mousePress(widget, Qt::LeftButton, {}, QPoint(100, 100));
    QTest::mouseMove(widget, QPoint(140, 110));
    QTest::mouseMove(widget, QPoint(180, 120));
    QTest::mouseRelease(widget, Qt::LeftButton, {}, QPoint(180, 120));
    EXPECT_NE(display.Scene().Camera().Rotation(), before);

    display.ZoomWindow();
    test::SaveShot(widget, "part-display-zoomwindow-hint");
    QTest::mousePress(widget, Qt::LeftButton, {}, QPoint(150, 100));
    QTest::mouseMove(widget, QPoint(200, 140));
    QTest::mouseMove(widget, QPoint(250, 180));
    QTest::mouseRelease(widget, Qt::LeftButton, {}, QPoint(250, 180));
    // A drag on the widget completes the zoom-window tool and raises its event exactly once.
    ASSERT_EQ(sink.events.size(), 1u);
    EXPECT_EQ(sink.events[0], PartDisplayEvent::ZoomWindowDone);

    const double scale = display.Scene().Camera().Scale();
    // One wheel notch upward (angle delta 120) zooms in by the same 1.25 as ZoomIn.
    QWheelEvent wheel(QPointF(200, 150), widget->mapToGlobal(QPointF(200, 150)), QPoint(),
                      QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
    EXPECT_NEAR(display.Scene().Camera().Scale(), scale * 1.25, 1e-9);

    // Two fingers apart on the touch screen.
    QPinchGesture pinch;
    // A pinch factor of 2 doubles the scale; the point under the fingers, given in global
    // coordinates, stays at x = 200.
    pinch.setScaleFactor(2.0);
    pinch.setCenterPoint(widget->mapToGlobal(QPointF(200, 150)));
    QGestureEvent gesture({&pinch});
    const double beforePinch = display.Scene().Camera().Scale();
    const Vec3 underFingers = display.Scene().Camera().Unproject(200, 150);
    QApplication::sendEvent(widget, &gesture);
    EXPECT_NEAR(display.Scene().Camera().Scale(), beforePinch * 2, 1e-9);
    EXPECT_NEAR(display.Scene().Camera().Project(underFingers).x, 200, 1e-6);

    // Resizing the widget updates the camera's width to 600.
    widget->resize(600, 400);
    EXPECT_EQ(display.Scene().Camera().Width(), 600);
    display.AutoScale();
    display.SetView(7);
    test::SaveShot(widget, "part-display-iso");
    CloseResStrings();
    SetProgramFolder("");
}

} // namespace
} // namespace korvel
