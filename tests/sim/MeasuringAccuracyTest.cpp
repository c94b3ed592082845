// Every measuring word of the catalogue, measured on the virtual part through the task plans:
// the actual values are within 2 um of the virtual part's actual geometry (not its nominal
// one) and the form within 1 um of its form. Expected values come from the virtual part's own
// description of its surfaces.
#include "sim/ControllerSim.h"
#include "sim/TaskPlanner.h"

#include "automation/FeatureKind.h"
#include "services/StringRes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace korvel;
using namespace korvel::sim;
using machine::Cross;
using machine::Dot;
using machine::VirtualPart;
using machine::VirtualSurface;

namespace {

constexpr double kPosition = 0.002;
constexpr double kForm = 0.001;
constexpr double kPi = 3.14159265358979323846;

// The point where the line through p along d meets the plane of a surface.
Vec3 OnPlane(const VirtualSurface &plane, Vec3 p, Vec3 d)
{
    const double t = Dot(plane.point - p, plane.axis) / Dot(d, plane.axis);
    return p + d * t;
}

// The foot of p on the line through a along the unit direction d.
Vec3 Foot(Vec3 p, Vec3 a, Vec3 d)
{
    return a + d * Dot(p - a, d);
}

struct Expected
{
    Vec3 position;
    double size1 = 0, size2 = 0, length = 0;
    bool hasForm = false;
    double form = 0;
};

struct Row
{
    const char *word;
    // from the part's surfaces and the nominal feature (machine millimetres)
    std::function<Expected(const VirtualPart &, const Feature &)> expected;
};

const VirtualSurface &S(const VirtualPart &part, const char *name)
{
    return *part.Find(name);
}

Expected PlaneOf(const VirtualSurface &s, const Feature &nominal)
{
    // the nominal point's foot on the plane; the twist is balanced over the touches
    const Vec3 p = nominal.position;
    return {p - s.axis * Dot(p - s.point, s.axis), 0, 0, 0, true, s.FormRange()};
}

Expected AxisOf(const VirtualSurface &s, const Feature &nominal)
{
    return {Foot(nominal.position, s.point, s.axis), 2 * s.radius, 0, 0, true, s.FormRange()};
}

const Row kRows[] = {
    {"POINT",
     [](const VirtualPart &part, const Feature &n) {
         return Expected {OnPlane(S(part, "LEFT"), n.position, {1, 0, 0})};
     }},
    {"LINE",
     [](const VirtualPart &part, const Feature &n) {
         const VirtualSurface &front = S(part, "FRONT");
         const Vec3 onFace = OnPlane(front, n.position, {0, 1, 0});
         return Expected {Foot(n.position, onFace, front.second), 0, 0, 0, true, 0};
     }},
    {"PLANE",
     [](const VirtualPart &part, const Feature &n) {
         return PlaneOf(S(part, "TOP"), n);
     }},
    {"OFFSETPLANE",
     [](const VirtualPart &part, const Feature &n) {
         return PlaneOf(S(part, "RIGHT"), n);
     }},
    {"CIRCLE",
     [](const VirtualPart &part, const Feature &n) {
         const VirtualSurface &hole = S(part, "HOLE1");
         return Expected {{hole.point.x, hole.point.y, n.position.z},
                          2 * hole.radius,
                          0,
                          0,
                          true,
                          hole.FormRange()};
     }},
    {"CYLINDER",
     [](const VirtualPart &part, const Feature &n) {
         return AxisOf(S(part, "HOLE1"), n);
     }},
    {"STEPCYLINDER",
     [](const VirtualPart &part, const Feature &n) {
         return AxisOf(S(part, "BOSS"), n);
     }},
    {"CONE",
     [](const VirtualPart &part, const Feature &) {
         const VirtualSurface &sink = S(part, "CSINK");
         return Expected {sink.point, 2 * sink.halfAngle * 180 / kPi, 0, 0, true, 0};
     }},
    {"SPHERE",
     [](const VirtualPart &part, const Feature &) {
         const VirtualSurface &sphere = S(part, "SPHERE");
         return Expected {sphere.point, 2 * sphere.radius, 0, 0, true, 0};
     }},
    {"WIDTH",
     [](const VirtualPart &part, const Feature &n) {
         const VirtualSurface &slot = S(part, "SLOT");
         return Expected {
             {slot.point.x, slot.point.y, n.position.z}, 2 * slot.radius, 0, slot.size, true, 0};
     }},
    {"ELLIPSE",
     [](const VirtualPart &part, const Feature &n) {
         const VirtualSurface &pocket = S(part, "POCKET");
         return Expected {{pocket.point.x, pocket.point.y, n.position.z},
                          2 * pocket.radius,
                          2 * pocket.radius2,
                          0,
                          true,
                          0};
     }},
};

class TextEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        SetProgramFolder(KORVEL_BIN_DIR);
        SetResLanguage(1033);
    }
};
const auto *const kTexts = ::testing::AddGlobalTestEnvironment(new TextEnvironment);

// Plans the task and runs it on the controller; a planning error or a controller error fails
// the test.
void RunTask(ControllerSim &controller, const std::string &task)
{
    const TaskPlan plan = TaskPlanner(controller).Plan(task);
    ASSERT_TRUE(plan.error.empty()) << plan.error;
    for (const auto &batch : plan.batches)
        controller.ExecuteBatch(batch);
    for (const ControllerNotice &notice : controller.TakeNotices())
        if (notice.kind == ControllerNotice::Kind::Event && notice.event == MonitorEvent::Error)
            ADD_FAILURE() << notice.data.At(2).ToString();
}

class MeasuringAccuracy : public ::testing::TestWithParam<Row>
{
};

} // namespace

TEST_P(MeasuringAccuracy, ActualsAreThoseOfTheVirtualPart)
{
    const Row &row = GetParam();
    ControllerSim controller;
    controller.Execute("CF FX, 19.05"); // the tip calibrated on the sphere
    ASSERT_TRUE(controller.Tip0Calibrated());
    controller.TakeNotices();
    ASSERT_NO_FATAL_FAILURE(RunTask(controller, std::string("MeasureTasks.Measure ") + row.word));
    const std::vector<std::string> names = controller.FeatureNames();
    ASSERT_EQ(names.size(), 1u);
    const Feature *measured = controller.FindFeature(names[0]);
    ASSERT_NE(measured, nullptr);
    Feature nominal = SimPart::Pick(row.word, 0);
    const Expected expected = row.expected(controller.VirtualMachine().Part(), nominal);
    EXPECT_NEAR(measured->position.x, expected.position.x, kPosition);
    EXPECT_NEAR(measured->position.y, expected.position.y, kPosition);
    EXPECT_NEAR(measured->position.z, expected.position.z, kPosition);
    if (expected.size1 != 0) {
        // a cone's angle in degrees: 2 um over its 3 mm of wall is some 0.04 degrees
        const bool cone = FeatureKindOf(measured->type).layout == GeometryLayout::Cone;
        EXPECT_NEAR(measured->size1, expected.size1, cone ? 0.04 : kPosition);
    }
    if (expected.size2 != 0) {
        EXPECT_NEAR(measured->size2, expected.size2, kPosition);
    }
    if (expected.length != 0) {
        EXPECT_NEAR(Length(measured->second), expected.length, kPosition);
    }
    EXPECT_EQ(measured->hasForm, expected.hasForm);
    if (expected.hasForm) {
        // The pocket is perfect: its measured form is the probe noise alone, the range of the
        // residuals of 8 points about a 5-parameter ellipse (no minimum zone for ellipses),
        // some 2 to 3 sigma; at sigma 0.5 um that is up to 1.5 um.
        const bool noiseOnly = FeatureKindOf(measured->type).layout == GeometryLayout::Ellipse;
        EXPECT_NEAR(measured->form, expected.form, noiseOnly ? 1.5 * kForm : kForm);
    }
    // and none of it is simply the nominal
    EXPECT_GT(Length(measured->position - nominal.position)
                  + std::fabs(measured->size1 - nominal.size1),
              0.003);
}

// The bolt circle is the circle through the centres of its three bores: its centre and
// diameter are those of the circle through the bores' actual axes.
TEST(BoltCircleAccuracy, IsTheCircleThroughTheActualBores)
{
    ControllerSim controller;
    controller.Execute("CF FX, 19.05");
    controller.TakeNotices();
    ASSERT_NO_FATAL_FAILURE(RunTask(controller, "BoltCircleTasks.Measure"));
    const std::vector<std::string> names = controller.FeatureNames();
    ASSERT_EQ(names.size(), 4u);
    const Feature *circle = controller.FindFeature(names.back());
    ASSERT_NE(circle, nullptr);

    // circumcentre of the three axes (vertical) in the XY plane
    const VirtualPart &part = controller.VirtualMachine().Part();
    const Vec3 a = S(part, "HOLE1").point, b = S(part, "HOLE2").point, c = S(part, "HOLE3").point;
    const double d = 2 * (a.x * (b.y - c.y) + b.x * (c.y - a.y) + c.x * (a.y - b.y));
    const double a2 = a.x * a.x + a.y * a.y, b2 = b.x * b.x + b.y * b.y, c2 = c.x * c.x + c.y * c.y;
    const double x = (a2 * (b.y - c.y) + b2 * (c.y - a.y) + c2 * (a.y - b.y)) / d;
    const double y = (a2 * (c.x - b.x) + b2 * (a.x - c.x) + c2 * (b.x - a.x)) / d;
    EXPECT_NEAR(circle->position.x, x, kPosition);
    EXPECT_NEAR(circle->position.y, y, kPosition);
    EXPECT_NEAR(circle->size1, 2 * std::hypot(a.x - x, a.y - y), 2 * kPosition);
    EXPECT_NEAR(std::fabs(circle->direction.z), 1, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Words, MeasuringAccuracy, ::testing::ValuesIn(kRows),
                         [](const auto &info) { return std::string(info.param.word); });
