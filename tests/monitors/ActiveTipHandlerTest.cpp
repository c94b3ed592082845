/*
 * Tests ActiveTipHandler against fakes for the host window, controller and common data, with tip
 * offsets and indexes written as strings into a temporary registry under Probes\<set>\<tip>. Each
 * fixture test calls Start to set the head property and initialize the handler, then picks a tip
 * through ProcessData or SelectTip. It then checks the probe lines, the view angle and normal,
 * mouse and key driven turning and tilting, and the painted picture. A parameterized table covers
 * when Tip0Calibrated answers from a host property or asks the controller, and which failures it
 * logs.
 */
#include "monitors/ui/ActiveTipHandler.h"
#include "support/qt/ModalHelpers.h"

#include "automation/NumberedError.h"
#include "services/RegEntry.h"
#include "services/StringRes.h"
#include "support/TempDir.h"
#include "support/TraceCapture.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>

using namespace korvel;

namespace {

// Expected angles below are built from this value and compared within 1e-12, so changing it
// changes what the tests accept.
constexpr double kPi = 3.14159;

// s7 either returns s7Value or throws a numbered error when s7Fails is set, and MpOnLine reports
// online; the Tip0 cases drive these three fields, while the other members return fixed values.
class FakeCommonData : public CommonData
{
public:
    void Initialize(int32_t, int32_t) override { }
    double s7() override
    {
        if (s7Fails)
            throw NumberedError(438, "TqbCoreData", "Object doesn't support this property");
        return s7Value;
    }
    double S8() override { return 0; }
    double S10() override { return 0; }
    int16_t S6A(int16_t) override { return 0; }
    bool Inches() override { return false; }
    bool MpOnLine() override { return online; }

    double s7Value = 1;
    bool s7Fails = false;
    bool online = true;
};

// One object plays both the window and the controller. It records posted commands and sent
// controller lines, and it serves machine properties from a map.
class FakeTipWindow : public TipWindow, public TipController
{
public:
    void PostCommand(const std::string &command) override { posted.push_back(command); }
    // A name that is not in the map throws, which is how the tests make a property unreadable:
    // they simply leave it out.
    Variant MachineProperty(const std::string &name) override
    {
        const auto found = properties.find(name);
        if (found == properties.end())
            throw NumberedError(5000, "Host", "No such property");
        return found->second;
    }
    void SetTipName(const Variant &name) override { tipName = name.ToString(); }
    void SetNoValidTips(const std::string &text) override { noValidTips = text; }
    // With sendFails set the call throws before recording, so sent stays empty.
    void AgentSendCommand(const Variant &line) override
    {
        if (sendFails)
            throw NumberedError(5000, "Agent", "not running");
        sent.push_back(line.ToString());
    }
    std::shared_ptr<korvel::CommonData> CommonData() override { return common; }

    std::vector<std::string> posted;
    std::vector<std::string> sent;
    std::map<std::string, Variant> properties;
    std::string tipName;
    // Being optional separates "never called" from "called with empty text";
    // EmptyTipNameSelectsTipZero expects the empty string.
    std::optional<std::string> noValidTips;
    bool sendFails = false;
    std::shared_ptr<FakeCommonData> common = std::make_shared<FakeCommonData>();
};

class ActiveTipHandlerTest : public testing::Test
{
protected:
    // Resources come from the build's bin folder in language 1033 so that text checks such as
    // "Tip: 0" match. The 300 × 300 picture size is what the click and pointer coordinates below
    // assume.
    void SetUp() override
    {
        SetProgramFolder(KORVEL_BIN_DIR);
        SetResLanguage(1033);
        picture.resize(300, 300);
    }
    // Resets the program folder so later tests do not inherit it.
    void TearDown() override { SetProgramFolder(""); }

    // Every value is stored as a string, so numbers such as "-1000000" and unparsable text such as
    // "twelve" both pass through the handler's own parsing.
    void WriteTip(const std::string &tip, std::map<std::string, std::string> values,
                  const std::string &set = "Prbstrg")
    {
        RegEntry entry;
        entry.CreateKey("Probes\\" + set + "\\" + tip);
        for (const auto &[name, value] : values)
            entry.SetString(name, value);
    }

    // The property must be set before Initialize because Initialize reads it there. An ASSERT
    // failure here leaves only this helper, not the calling test.
    void Start(bool head)
    {
        window.properties["PH10Available"] = Variant(head);
        ASSERT_TRUE(handler.Initialize(&window, &window, &picture));
    }

    // Point indexes are 1 and 2, the two ends of the line in world coordinates.
    static void ExpectLine(const Draw2DObject &line, double x1, double y1, double z1, double x2,
                           double y2, double z2)
    {
        double a = 0, b = 0, c = 0;
        line.GetWorldPoint(1, a, b, c);
        EXPECT_NEAR(a, x1, 1e-9);
        EXPECT_NEAR(b, y1, 1e-9);
        EXPECT_NEAR(c, z1, 1e-9);
        line.GetWorldPoint(2, a, b, c);
        EXPECT_NEAR(a, x2, 1e-9);
        EXPECT_NEAR(b, y2, 1e-9);
        EXPECT_NEAR(c, z2, 1e-9);
    }

    // Members are destroyed in reverse order, so the handler, which holds pointers to window and
    // picture, goes first and the registry last.
    test::TempRegistry registry;
    QWidget picture;
    FakeTipWindow window;
    ActiveTipHandler handler;
};

} // namespace

// Initialize posts "TQB GT" once and reports the head from the property. It defaults to set
// "Prbstrg" and tip "0" and builds nine axis items, but nothing is drawable until a tip is
// selected.
TEST_F(ActiveTipHandlerTest, InitializeAsksForTheTipAndBuildsTheAxes)
{
    Start(true);
    EXPECT_EQ(window.posted, std::vector<std::string> {"TQB GT"});
    EXPECT_TRUE(handler.HeadAvailable());
    EXPECT_FALSE(handler.DrawingReady());
    EXPECT_EQ(handler.TipSetName(), "Prbstrg");
    EXPECT_EQ(handler.TipName(), "0");
    EXPECT_EQ(handler.Axes().Count(), 9);
    EXPECT_EQ(handler.Axes().Item(0).DrawColor(), Draw2DObject::PaletteColor(2));
    EXPECT_EQ(handler.Axes().Item(8).Text(), "+Z");
    QScreen *screen = picture.screen() ? picture.screen() : QGuiApplication::primaryScreen();
    // Screen width in twips is pixels times 1440 per inch over dpi; for example 1920 px at 96 dpi
    // gives 28800 twips, and 9 % of that gives a scale of 2592.
    const double twips = screen->geometry().width() * (1440.0 / screen->logicalDotsPerInchX());
    EXPECT_EQ(handler.Scale(), std::lround(twips * 9 / 100));
}

// Without Start, PH10Available is missing and the fake throws; Initialize still succeeds and
// simply reports no head.
TEST_F(ActiveTipHandlerTest, HeadPropertyThatCannotBeReadMeansNoHead)
{
    ASSERT_TRUE(handler.Initialize(&window, &window, &picture));
    EXPECT_FALSE(handler.HeadAvailable());
}

// Each ProcessData array holds a kind and a text. Kind 0 sets the tip set name, and kind 3 with
// empty text falls back to tip "0" and shows the resource prefix plus that name.
TEST_F(ActiveTipHandlerTest, EmptyTipNameSelectsTipZero)
{
    Start(false);
    handler.ProcessData(Variant::ArrayOf({Variant(int16_t(0)), Variant("Star")}));
    EXPECT_EQ(handler.TipSetName(), "Star");
    handler.ProcessData(Variant::ArrayOf({Variant(int16_t(3)), Variant("")}));
    EXPECT_EQ(handler.TipName(), "0");
    EXPECT_EQ(window.tipName, GetResString(44376) + "0");
    EXPECT_EQ(window.tipName, "Tip: 0");
    EXPECT_EQ(window.noValidTips, std::optional<std::string>(""));
    EXPECT_TRUE(handler.DrawingReady());
    // A missing tip is drawn with zero offsets: only the probe size counts.
    double x = 0, y = 0, z = 0;
    handler.Probe().Item(0).GetWorldPoint(1, x, y, z);
    EXPECT_DOUBLE_EQ(x, 0.5);
    EXPECT_DOUBLE_EQ(z, 0);
}

// Kind 2 leaves the tip name, the window label and the drawing state untouched.
TEST_F(ActiveTipHandlerTest, KindTwoDoesNothing)
{
    Start(false);
    handler.ProcessData(Variant::ArrayOf({Variant(int16_t(2)), Variant("7")}));
    EXPECT_EQ(handler.TipName(), "0");
    EXPECT_TRUE(window.tipName.empty());
    EXPECT_FALSE(handler.DrawingReady());
}

// Without a head the probe has 12 items: four end-square edges, four rising edges, then the
// vertical and dotted lines. All of the first eight are drawn in colour 0, and the view angle is
// 15.
TEST_F(ActiveTipHandlerTest, ProbeModelWithoutHead)
{
    WriteTip("0", {{"OffsetX", "0"}, {"OffsetY", "0"}, {"OffsetZ", "-1000000"}});
    Start(false);
    handler.SelectTip("Prbstrg", "0");
    ASSERT_TRUE(handler.DrawingReady());
    const Draw2DSegment &probe = handler.Probe();
    ASSERT_EQ(probe.Count(), 12);
    // v = 1000000, f = 0.25: the probe end square lies at z = 1 ...
    ExpectLine(probe.Item(0), 0.25, 0.25, 1, -0.25, 0.25, 1);
    ExpectLine(probe.Item(2), -0.25, -0.25, 1, 0.25, -0.25, 1);
    // ... with short edges rising 0.1 from its corners.
    ExpectLine(probe.Item(4), 0.25, 0.25, 1, 0.25, 0.25, 1.1);
    // The vertical line of width 3 runs from 0 to 1.
    ExpectLine(probe.Item(8), 0, 0, 0, 0, 0, 1);
    EXPECT_EQ(probe.Item(8).DrawWidth(), 3);
    EXPECT_EQ(probe.Item(9).DrawStyle(), Draw2DObject::kDot);
    EXPECT_EQ(probe.Item(9).DrawColor(), Draw2DObject::PaletteColor(8));
    EXPECT_EQ(probe.Item(11).DrawWidth(), 3);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(probe.Item(i).DrawColor(), 0);
    EXPECT_DOUBLE_EQ(handler.ViewAngle(), 15);
}

// Tip 0 is the reference (IndexA 3, IndexB 4) and tip 1 sits at indexes 6 and 236. With a head the
// model grows to 81 items, including a red box and a stylus of width 2.
TEST_F(ActiveTipHandlerTest, IndexedTipWithNegativeIndexB)
{
    WriteTip("0", {{"OffsetZ", "-1000000"}, {"IndexA", "3"}, {"IndexB", "4"}});
    WriteTip("1", {{"OffsetX", "200000"}, {"IndexA", "6"}, {"IndexB", "236"}});
    Start(true);
    handler.ProcessData(Variant::ArrayOf({Variant(int16_t(1)), Variant("1")}));
    ASSERT_TRUE(handler.DrawingReady());
    const Draw2DSegment &probe = handler.Probe();
    ASSERT_EQ(probe.Count(), 81);

    // Index B 236 stands for -20: viewed from -15 degrees, kept as 345.
    EXPECT_DOUBLE_EQ(handler.ViewAngle(), 345);
    // With an angle of 345 degrees the normal is (sin 345°, −cos 345°, 0.3), about (−0.259,
    // −0.966, 0.3).
    EXPECT_NEAR(handler.ViewNormal()[0], std::sin(345 * kPi / 180), 1e-12);
    EXPECT_NEAR(handler.ViewNormal()[1], -std::cos(345 * kPi / 180), 1e-12);
    EXPECT_DOUBLE_EQ(handler.ViewNormal()[2], 0.3);

    // Box top 0.15 below z = 1, side 0.5; the joint centre 0.25 below the box.
    ExpectLine(probe.Item(8), 0.25, 0.25, 0.85, -0.25, 0.25, 0.85);
    EXPECT_EQ(probe.Item(8).DrawColor(), Draw2DObject::Rgb(255, 0, 0));
    // Box top 0.85 minus side 0.5 minus the 0.25 drop gives the joint centre at z 0.1.
    const double zc = 0.1;
    // The stylus runs from the joint to the tip, 0.2 across and 0.1 down, so its length is √0.05 ≈
    // 0.224. It is tilted by index A times 7.5° (45°) and turned by index B times 7.5° (−150°).
    const double length = std::sqrt(0.2 * 0.2 + zc * zc);
    const double a = 6 * 7.5 * kPi / 180;
    const double b = -20 * 7.5 * kPi / 180;
    const Draw2DObject &stylus = probe.Item(76);
    EXPECT_EQ(stylus.DrawWidth(), 2);
    ExpectLine(stylus, 0, 0, zc, length * std::sin(a) * std::sin(b),
               -length * std::sin(a) * std::cos(b), zc - length * std::cos(a));
    // The tip lies at (0.2, 0, 0).
    ExpectLine(probe.Item(80), 0, 0, 0, 0.2, 0, 0);
}

// Tip 9 has no key, so it is drawn with zero offsets, yet tip 0's reference indexes still decide
// the view angle.
TEST_F(ActiveTipHandlerTest, ReferenceIndexesStayWhenTheTipHasNoKey)
{
    WriteTip("0", {{"OffsetZ", "-1000000"}, {"IndexA", "3"}, {"IndexB", "2"}});
    Start(true);
    handler.SelectTip("Prbstrg", "9");
    ASSERT_TRUE(handler.DrawingReady());
    EXPECT_DOUBLE_EQ(handler.ViewAngle(), 345); // index B 2 is viewed from the other side
}

// A non-numeric offset turns DrawingReady off even after a good tip was shown, and Paint then
// draws nothing; every seventh pixel in both directions is checked to be white.
TEST_F(ActiveTipHandlerTest, UnreadableOffsetLeavesThePictureEmpty)
{
    WriteTip("0", {{"OffsetZ", "-1000000"}});
    WriteTip("5", {{"OffsetX", "twelve"}});
    Start(false);
    handler.SelectTip("Prbstrg", "0");
    EXPECT_TRUE(handler.DrawingReady());
    handler.SelectTip("Prbstrg", "5");
    EXPECT_FALSE(handler.DrawingReady());
    QImage image(picture.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    handler.Paint(painter);
    painter.end();
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            ASSERT_EQ(image.pixel(x, y), qRgb(255, 255, 255));
}

// RegionAt splits the picture along its two diagonals into four triangles around a central area.
// On 300 × 300, the points (100, 100) to (200, 200) count as Centre.
TEST(ActiveTipRegionTest, TrianglesAndCentre)
{
    using R = ActiveTipHandler::Region;
    struct Row
    {
        double x, y;
        R region;
    };
    const Row rows[] = {
        {150, 150, R::Centre}, {100, 100, R::Centre}, {200, 200, R::Centre}, {150, 10, R::Top},
        {20, 10, R::Top},      {280, 10, R::Top},     {150, 290, R::Bottom}, {20, 290, R::Bottom},
        {10, 150, R::Left},    {60, 90, R::Left},     {290, 150, R::Right},  {250, 200, R::Right},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.x << ", " << row.y);
        EXPECT_EQ(ActiveTipHandler::RegionAt(row.x, row.y, 300, 300), row.region);
    }
    // A wide picture: the diagonals run corner to corner.
    EXPECT_EQ(ActiveTipHandler::RegionAt(100, 20, 600, 150), R::Top);
    EXPECT_EQ(ActiveTipHandler::RegionAt(30, 75, 600, 150), R::Left);
}

// Hovering over the top or left triangle sets ViewChanged and a resize pointer in the matching
// direction; the centre clears it and restores the arrow.
TEST_F(ActiveTipHandlerTest, MouseSetsViewChangedAndThePointer)
{
    Start(false);
    handler.MouseMove(1, 0, 150, 5);
    EXPECT_TRUE(handler.ViewChanged());
    EXPECT_EQ(picture.cursor().shape(), Qt::SizeVerCursor);
    handler.MouseMove(1, 0, 5, 150);
    EXPECT_EQ(picture.cursor().shape(), Qt::SizeHorCursor);
    handler.MouseMove(1, 0, 150, 150);
    EXPECT_FALSE(handler.ViewChanged());
    EXPECT_EQ(picture.cursor().shape(), Qt::ArrowCursor);
}

// A press in a triangle picks a direction, and each UpdateView moves the normal 0.1 that way.
// Going left, x starts near sin 15° ≈ 0.259 and stops at −1.3. Going down, z falls from 0.3 and
// stops at 0 while x stays where it was.
TEST_F(ActiveTipHandlerTest, ClicksTurnAndTiltWithinLimits)
{
    Start(false);
    handler.SelectTip("Prbstrg", "0");
    const double vx0 = handler.ViewNormal()[0];
    handler.MouseDown(1, 0, 5, 150); // left triangle
    ASSERT_TRUE(handler.ViewChanged());
    handler.UpdateView();
    EXPECT_NEAR(handler.ViewNormal()[0], vx0 - 0.1, 1e-12);
    for (int i = 0; i < 30; ++i)
        handler.UpdateView();
    EXPECT_DOUBLE_EQ(handler.ViewNormal()[0], -1.3);

    handler.MouseDown(1, 0, 150, 295); // bottom triangle
    for (int i = 0; i < 10; ++i)
        handler.UpdateView();
    EXPECT_DOUBLE_EQ(handler.ViewNormal()[2], 0);
    EXPECT_DOUBLE_EQ(handler.ViewNormal()[0], -1.3);

    handler.MouseDown(1, 0, 150, 3); // top triangle
    handler.UpdateView();
    EXPECT_NEAR(handler.ViewNormal()[2], 0.1, 1e-12);
    EXPECT_TRUE(handler.DrawingReady());
}

// Rotate steps the angle by 15 degrees and keeps it in 0 to 360: 15 becomes 30, and three steps
// back give −15, held as 345. Elevate steps z by 0.1: 0.3 goes to 0.4, then down to 0.2.
TEST_F(ActiveTipHandlerTest, RotateAndElevate)
{
    Start(false);
    handler.SelectTip("Prbstrg", "0");
    handler.Rotate(true);
    EXPECT_DOUBLE_EQ(handler.ViewAngle(), 30);
    for (int i = 0; i < 3; ++i)
        handler.Rotate(false);
    EXPECT_DOUBLE_EQ(handler.ViewAngle(), 345);
    handler.Elevate(true);
    EXPECT_NEAR(handler.ViewNormal()[2], 0.4, 1e-12);
    handler.Elevate(false);
    handler.Elevate(false);
    EXPECT_NEAR(handler.ViewNormal()[2], 0.2, 1e-12);
}

TEST_F(ActiveTipHandlerTest, AViewThePipelineRefusesIsNotTaken)
{
    Start(false);
    handler.SelectTip("Prbstrg", "0");
    for (int i = 0; i < 5; ++i)
        handler.Rotate(true); // 90 degrees: the normal is almost (1, 0, vz)
    handler.MouseDown(1, 0, 150, 295);
    for (int i = 0; i < 5; ++i)
        handler.UpdateView();
    handler.MouseDown(1, 0, 5, 150);
    for (int i = 0; i < 15; ++i)
        handler.UpdateView(); // would reach a normal of length 0
    EXPECT_NEAR(handler.ViewNormal()[0], 0.1, 1e-9);
    EXPECT_TRUE(handler.DrawingReady());
}

namespace {

// Version, online state, s7, tip0Property and sendFails set up the fakes. expected is the answer,
// asksController says whether "CF" must be sent, and traced counts the logged errors.
struct Tip0Case
{
    const char *name;
    std::optional<double> version; // none: the property cannot be read
    bool online;
    double s7;
    bool s7Fails;
    std::optional<bool> tip0Property;
    bool sendFails;
    bool expected;
    bool asksController;
    size_t traced = 0; // failures the check contained, each a line in the trace log
};

// Lets gtest print a failing parameter by its row name instead of raw bytes.
void PrintTo(const Tip0Case &row, std::ostream *out)
{
    *out << row.name;
}

// Inherits the fixture so each case gets a fresh registry, window and handler.
class Tip0Test : public ActiveTipHandlerTest, public testing::WithParamInterface<Tip0Case>
{
};

} // namespace

// The capture starts just before the call, so only lines written by Tip0Calibrated are counted,
// and every one of them must carry the error prefix.
TEST_P(Tip0Test, Answer)
{
    const Tip0Case &row = GetParam();
    Start(false);
    if (row.version)
        window.properties["Version"] = Variant(*row.version);
    if (row.tip0Property)
        window.properties["Tip0Calibrated"] = Variant(*row.tip0Property);
    window.common->online = row.online;
    window.common->s7Value = row.s7;
    window.common->s7Fails = row.s7Fails;
    window.sendFails = row.sendFails;
    test::TraceCapture trace;
    EXPECT_EQ(handler.Tip0Calibrated(), row.expected);
    EXPECT_EQ(trace.Lines().size(), row.traced);
    EXPECT_EQ(trace.LinesStartingWith("ActiveTipHandler.CheckTip0Calibrated: error ").size(),
              row.traced);
    EXPECT_EQ(window.sent,
              row.asksController ? std::vector<std::string> {"CF"} : std::vector<std::string> {});
}

// Versions 17.0 and 100 answer from the Tip0Calibrated property when online, and answer true when
// offline. Versions 17.1 and 103 send "CF" and answer true. Version 104 sends "CF" even offline
// and answers from s7, where 0 means false and an unreadable s7 means true. A missing version or a
// failed send gives false and logs an error.
INSTANTIATE_TEST_SUITE_P(
    Cases, Tip0Test,
    testing::Values(
        Tip0Case {"Old offline", 17.0, false, 0, false, false, false, true, false},
        Tip0Case {"Old online calibrated", 17.0, true, 0, false, true, false, true, false},
        Tip0Case {"Old online not calibrated", 17.0, true, 0, false, false, false, false, false},
        Tip0Case {"Old online property unreadable", 17.0, true, 0, false, std::nullopt, false,
                  false, false, 1},
        Tip0Case {"No version", std::nullopt, true, 1, false, false, false, false, false, 1},
        Tip0Case {"Version 100 is old", 100.0, true, 1, false, false, false, false, false},
        Tip0Case {"17.1 asks", 17.1, true, 1, false, false, false, true, true},
        Tip0Case {"103 asks", 103.0, true, 1, false, false, false, true, true},
        Tip0Case {"104 answer 0", 104.0, true, 0, false, true, false, false, true},
        Tip0Case {"104 unreadable s7", 104.0, true, 0, true, false, false, true, true, 1},
        Tip0Case {"104 offline still asks", 104.0, false, 1, false, false, false, true, true},
        Tip0Case {"Send fails", 104.0, true, 1, false, true, true, false, false, 1}),
    [](const testing::TestParamInfo<Tip0Case> &info) {
        // Turns the row name into a legal test name, for example "17.1 asks" becomes "17_1_asks".
        std::string name = info.param.name;
        for (char &c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

TEST_F(ActiveTipHandlerTest, PaintShowsAxesAndProbe)
{
    WriteTip("0", {{"OffsetZ", "-1000000"}});
    WriteTip("1",
             {{"OffsetX", "300000"}, {"OffsetY", "150000"}, {"IndexA", "6"}, {"IndexB", "12"}});
    Start(true);
    handler.ProcessData(Variant::ArrayOf({Variant(int16_t(1)), Variant("1")}));
    ASSERT_TRUE(handler.DrawingReady());

    QImage image(picture.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    handler.Paint(painter);
    painter.end();
    korvel::test::SaveShot(image, QStringLiteral("tip-handler"));
    // Pixels fall into three colour buckets, red, green and dark, and each bucket must hold more
    // than 50 pixels for the axes and probe to count as painted.
    int red = 0, green = 0, dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 80 && c.blue() < 80)
                ++red;
            else if (c.green() > 90 && c.red() < 60 && c.blue() < 60)
                ++green;
            else if (c.value() < 60)
                ++dark;
        }
    EXPECT_GT(red, 50);
    EXPECT_GT(green, 50);
    EXPECT_GT(dark, 50);
}
