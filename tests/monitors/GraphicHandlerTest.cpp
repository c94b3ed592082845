/*
 * Tests for GraphicHandler, which turns numbered events and their variant-array payloads into
 * calls on the part display it gets from a graphic window. RecordingPartDisplay writes each
 * checked call as one text line, so a test compares whole call sequences as strings.
 * FakeGraphicWindow hands out that display through a shared pointer that a test can reset to leave
 * the window with no display. The fixture initialises the handler with the fake window, and
 * TraceCapture collects log lines so tests can see which failures the handler contained. The tests
 * cover geometry by kind, clearing and removal, item lists, colours read from the settings, and
 * failure containment.
 */
#include "monitors/GraphicHandler.h"

#include "automation/NumberedError.h"
#include "services/RegEntry.h"
#include "support/TempDir.h"
#include "support/TraceCapture.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace korvel;

namespace {

// A part display that writes every call as one line: name(arguments), labels in quotes.
class RecordingPartDisplay : public PartDisplay
{
public:
    // The recorded calls, in the order the handler made them.
    std::vector<std::string> calls;

    // The fold expression writes each argument through the matching Text overload, separated by
    // commas with no spaces; `first` turns false after the first argument. For example,
    // Record("ProbePosition", 1.5, 2.5, 3.5) gives "ProbePosition(1.5,2.5,3.5)", and a call with
    // no arguments gives "ClearDisplay()".
    template<typename... Args>
    void Record(const char *name, const Args &...args)
    {
        std::ostringstream out;
        out << name << "(";
        bool first = true;
        ((out << (first ? "" : ",") << Text(args), first = false), ...);
        out << ")";
        calls.push_back(out.str());
    }
    // Default stream formatting is used, so 10.0 prints as "10" and 2.5 as "2.5", which is what
    // the expected transformation text relies on.
    static std::string Text(double value)
    {
        std::ostringstream out;
        out << value;
        return out.str();
    }
    static std::string Text(int32_t value) { return std::to_string(value); }
    // An array is recorded only by its size in brackets, and any other variant is recorded quoted,
    // so a label shows as 'CIR1'.
    static std::string Text(const Variant &value)
    {
        return value.IsArray() ? "[" + std::to_string(value.ArraySize()) + "]"
                               : "'" + value.ToString() + "'";
    }
    // The values are joined with spaces rather than commas, so the whole array stays one
    // comma-separated field in the record. DrawOutline's last field is an example, as "8.5 9.5
    // 10.5 11.5 12.5".
    static std::string Text(const std::array<double, 12> &values)
    {
        std::string text;
        for (double v : values)
            text += (text.empty() ? "" : " ") + Text(v);
        return text;
    }
    static std::string Text(const std::array<double, 5> &values)
    {
        std::string text;
        for (double v : values)
            text += (text.empty() ? "" : " ") + Text(v);
        return text;
    }

    // When set, SetFirstColor throws, so a test can check that the handler contains a display
    // failure.
    bool failColours = false; // SetFirstColor raises, as a display gone wrong would

    // The call is recorded before the throw, so the failing call still appears in the log. The
    // containment test counts exactly that one entry.
    void SetFirstColor(int32_t p) override
    {
        Record("FirstColor", p);
        if (failColours)
            throw NumberedError(5, "PartDisplay.FirstColor", "Invalid procedure call or argument");
    }
    void SetSecondColor(int32_t p) override { Record("SecondColor", p); }
    void ProbePosition(double x, double y, double z) override { Record("ProbePosition", x, y, z); }
    void TouchPoint(double x, double y, double z) override { Record("TouchPoint", x, y, z); }
    void ClearProbeMarkers() override { Record("ClearProbeMarkers"); }
    void DrawPoint(double x, double y, double z, Variant &l) override
    {
        Record("DrawPoint", x, y, z, l);
    }
    void DrawLine(double x, double y, double z, Variant &l, double i, double j, double k) override
    {
        Record("DrawLine", x, y, z, l, i, j, k);
    }
    void DrawPlane(double x, double y, double z, Variant &l, double i, double j, double k) override
    {
        Record("DrawPlane", x, y, z, l, i, j, k);
    }
    void DrawCircle(double x, double y, double z, Variant &l, double i, double j, double k,
                    double d) override
    {
        Record("DrawCircle", x, y, z, l, i, j, k, d);
    }
    void DrawSphere(double x, double y, double z, Variant &l, double d) override
    {
        Record("DrawSphere", x, y, z, l, d);
    }
    void DrawCylinder(double x, double y, double z, Variant &l, double i, double j, double k,
                      double d) override
    {
        Record("DrawCylinder", x, y, z, l, i, j, k, d);
    }
    void DrawCone(double x, double y, double z, Variant &l, double i, double j, double k,
                  double a) override
    {
        Record("DrawCone", x, y, z, l, i, j, k, a);
    }
    void DrawEllipse(double x, double y, double z, Variant &l, double i, double j, double k,
                     double ma, double mi, double u, double v, double w) override
    {
        Record("DrawEllipse", x, y, z, l, i, j, k, ma, mi, u, v, w);
    }
    void DrawSlot(double x, double y, double z, Variant &l, double i, double j, double k, double u,
                  double v, double w, double width) override
    {
        Record("DrawSlot", x, y, z, l, i, j, k, u, v, w, width);
    }
    void RemoveFeature(Variant &name) override { Record("RemoveFeature", name); }
    // Each item is written with its type name and string value, so a test can see that the handler
    // passed items on without converting them.
    void SetItemList(int32_t count, const Variant &items) override
    {
        std::string text = std::to_string(count) + ":";
        for (const Variant &item : items.Elements())
            text += " " + item.TypeName() + "=" + item.ToString();
        calls.push_back("SetItemList(" + text + ")");
    }
    void ClearDisplay() override { Record("ClearDisplay"); }
    // These overrides record nothing because no test here checks them.
    void SetResourceLibrary(const std::string &) override { }
    void SetEditMode(bool) override { }
    void TranslateMode() override { }
    void RotateMode() override { }
    void PickRotationCenter() override { }
    void AutoScale() override { }
    void ZoomIn() override { }
    void ZoomOut() override { }
    void ZoomWindow() override { }
    void ZoomSlide() override { }
    void SetTransformation(const std::array<double, 12> &t) override
    {
        Record("SetTransformation", t);
    }
    void SetView(int32_t) override { }
    void ExportIges(const std::string &) override { }
    void ExportDxf(const std::string &) override { }
    void ExportSmd(const std::string &) override { }
    void DrawOutline(double x1, double y1, double z1, Variant &l, double x2, double y2, double z2,
                     const std::array<double, 5> &r) override
    {
        Record("DrawOutline", x1, y1, z1, l, x2, y2, z2, r);
    }
    void SetShade(bool) override { }
    void SetIconFlag(bool &) override { }
    void CancelMode() override { }
    void PrintGraphic(bool) override { }
    void SetVisible(bool) override { }
    bool Visible() override { return true; }
    void SetEventSink(PartDisplayEvents *) override { }
};

class FakeGraphicWindow : public GraphicWindow
{
public:
    // Returns null once a test resets `display`, which is how the no-display case is set up.
    PartDisplay *PartDisplayControl() override { return display.get(); }
    std::shared_ptr<RecordingPartDisplay> display = std::make_shared<RecordingPartDisplay>();
};

// Geometry data: the kind, then elements 1 to 14 as 1.5, 2.5, ... with the label at (4).
Variant Geometry(int16_t kind)
{
    // The elements are the strings "1.5" to "14.5", except element 4, which is the label. Because
    // the payload is text, a recorded value such as 5.5 shows that the handler converted the
    // element to a number.
    VariantArray data {Variant(kind)};
    for (int i = 1; i <= 14; ++i)
        data.push_back(i == 4 ? Variant("CIR1") : Variant(std::to_string(i) + ".5"));
    return Variant(std::move(data));
}

class GraphicHandlerTest : public testing::Test
{
protected:
    // SetUp requires Initialize to accept the window. Members are destroyed in reverse order, so
    // the handler goes before the window it was given.
    void SetUp() override { ASSERT_TRUE(handler.Initialize(&window)); }
    // This returns a reference so tests can clear the log between steps.
    std::vector<std::string> &Calls() { return window.display->calls; }

    FakeGraphicWindow window;
    GraphicHandler handler;
    test::TraceCapture trace;
};

// An empty `call` means the kind must produce no display call at all.
struct GeometryCase
{
    int16_t kind;
    const char *call;
};

class GraphicGeometryTest : public GraphicHandlerTest,
                            public testing::WithParamInterface<GeometryCase>
{
};

} // namespace

TEST_P(GraphicGeometryTest, KindChoosesTheCallAndItsElements)
{
    // Event 17 carries geometry, and its kind element selects the display method. Each kind gives
    // either no call or exactly one.
    handler.ProcessEvent(17, Geometry(GetParam().kind));
    // The first character being 0 tests for the empty string.
    if (*GetParam().call == 0)
        EXPECT_TRUE(Calls().empty());
    else
        EXPECT_EQ(Calls(), std::vector<std::string> {GetParam().call});
}

// Kinds 4 and 6 both draw circles, and 100/101, 102/103 and 104/105 come in pairs. Slot kinds 20
// and 22 take elements 8 to 11 in order, while 23 and 28 skip element 9. Kind 99 passes elements 5
// to 7 as the second point and elements 8 to 12 as the five-value array. Kinds 19, 29 and 106 give
// no call.
INSTANTIATE_TEST_SUITE_P(
    Kinds, GraphicGeometryTest,
    testing::Values(
        GeometryCase {1, "DrawPoint(1.5,2.5,3.5,'CIR1')"},
        GeometryCase {2, "DrawPlane(1.5,2.5,3.5,'CIR1',5.5,6.5,7.5)"},
        GeometryCase {3, "DrawLine(1.5,2.5,3.5,'CIR1',5.5,6.5,7.5)"},
        GeometryCase {4, "DrawCircle(1.5,2.5,3.5,'CIR1',5.5,6.5,7.5,8.5)"},
        GeometryCase {6, "DrawCircle(1.5,2.5,3.5,'CIR1',5.5,6.5,7.5,8.5)"},
        GeometryCase {8, "DrawSphere(1.5,2.5,3.5,'CIR1',5.5)"},
        GeometryCase {11, "DrawCylinder(1.5,2.5,3.5,'CIR1',5.5,6.5,7.5,8.5)"},
        GeometryCase {15, "DrawCone(1.5,2.5,3.5,'CIR1',5.5,6.5,7.5,8.5)"},
        GeometryCase {17, "DrawEllipse(1.5,2.5,3.5,'CIR1',5.5,6.5,7.5,8.5,9.5,10.5,11.5,12.5)"},
        GeometryCase {19, ""},
        GeometryCase {20, "DrawSlot(1.5,2.5,3.5,'CIR1',5.5,6.5,7.5,8.5,9.5,10.5,11.5)"},
        GeometryCase {22, "DrawSlot(1.5,2.5,3.5,'CIR1',5.5,6.5,7.5,8.5,9.5,10.5,11.5)"},
        GeometryCase {23, "DrawSlot(1.5,2.5,3.5,'CIR1',5.5,6.5,7.5,8.5,10.5,11.5,12.5)"},
        GeometryCase {28, "DrawSlot(1.5,2.5,3.5,'CIR1',5.5,6.5,7.5,8.5,10.5,11.5,12.5)"},
        GeometryCase {29, ""},
        GeometryCase {99, "DrawOutline(1.5,2.5,3.5,'CIR1',5.5,6.5,7.5,8.5 9.5 10.5 11.5 12.5)"},
        GeometryCase {100, "ProbePosition(1.5,2.5,3.5)"},
        GeometryCase {101, "ProbePosition(1.5,2.5,3.5)"},
        GeometryCase {102, "TouchPoint(1.5,2.5,3.5)"},
        GeometryCase {103, "TouchPoint(1.5,2.5,3.5)"}, GeometryCase {104, "ClearProbeMarkers()"},
        GeometryCase {105, "ClearProbeMarkers()"}, GeometryCase {106, ""}),
    [](const testing::TestParamInfo<GeometryCase> &info) {
        // Each instance is named after its kind, such as "Kind17", so a failing kind can be
        // spotted in the test list.
        return "Kind" + std::to_string(info.param.kind);
    });

// Events 1, 2 and 5 are checked by the sub-kind in their first element. The eight events produce
// only six calls, so some sub-kinds do nothing. Event 5 with sub-kind 1 removes the named feature,
// and event 21 ends the sequence with the transformation taken from its payload.
TEST_F(GraphicHandlerTest, ClearsRemovalsAndTransformations)
{
    handler.ProcessEvent(1, Variant::ArrayOf({Variant(int16_t(3))}));
    handler.ProcessEvent(1, Variant::ArrayOf({Variant(int16_t(2))}));
    handler.ProcessEvent(2, Variant::ArrayOf({Variant(int16_t(0)), Variant("a"), Variant("b")}));
    handler.ProcessEvent(2, Variant::ArrayOf({Variant(int16_t(1))}));
    handler.ProcessEvent(5, Variant::ArrayOf({Variant(int16_t(1)), Variant("cyl3")}));
    handler.ProcessEvent(5, Variant::ArrayOf({Variant(int16_t(2))}));
    handler.ProcessEvent(
        5, Variant::ArrayOf({Variant(int16_t(0)), Variant("x"), Variant(int16_t(1))}));
    // The twelve transformation elements are the strings "10" to "21". They are recorded as
    // numbers, so event 21 converts each one.
    VariantArray transform;
    for (int i = 0; i < 12; ++i)
        transform.push_back(Variant(std::to_string(i + 10)));
    handler.ProcessEvent(21, Variant(transform));
    EXPECT_EQ(Calls(),
              (std::vector<std::string> {
                  "ClearDisplay()",
                  "ClearDisplay()",
                  "SetTransformation(0 0 0 1 0 0 0 1 0 0 0 1)",
                  "RemoveFeature('cyl3')",
                  "ClearDisplay()",
                  "SetTransformation(10 11 12 13 14 15 16 17 18 19 20 21)",
              }));
}

// In an event-18 payload, the first element is a kind and the second a count. Kind 106 with count
// "3", given as a string, passes the next three items with their types intact and drops "extra".
// Kind 105 gives no call, and a count of 0 sends an empty list.
TEST_F(GraphicHandlerTest, ItemListCopiesItemsUnconverted)
{
    handler.ProcessEvent(18,
                         Variant::ArrayOf({Variant(int16_t(106)), Variant("3"), Variant("A"),
                                           Variant(int16_t(7)), Variant(2.5), Variant("extra")}));
    handler.ProcessEvent(
        18, Variant::ArrayOf({Variant(int16_t(105)), Variant(int16_t(1)), Variant("A")}));
    handler.ProcessEvent(18, Variant::ArrayOf({Variant(int16_t(106)), Variant(int16_t(0))}));
    EXPECT_EQ(Calls(),
              (std::vector<std::string> {"SetItemList(3: String=A Integer=7 Double=2.5)",
                                         "SetItemList(0:)"}));
    // A count beyond the data fails before anything reaches the display.
    EXPECT_THROW(
        handler.ProcessEvent(
            18, Variant::ArrayOf({Variant(int16_t(106)), Variant(int16_t(2)), Variant("A")})),
        NumberedError);
    EXPECT_EQ(Calls().size(), 2u);
}

TEST_F(GraphicHandlerTest, ColoursFromTheSettings)
{
    // TempRegistry gives the test its own registry, so writing the settings key leaves other tests
    // unaffected.
    test::TempRegistry registry;
    struct Row
    {
        const char *value;
        int32_t first, second;
    };
    // "Colors" is a pipe-separated pair of numbers that message 0 maps to two display colour
    // indices. For example, "255|65280" gives 1 and 2. An empty value, or a pair with an empty or
    // non-numeric part as in "1|" and "junk|255", gives 2 and 1.
    const Row rows[]
        = {{"16711680|65535", 3, 7}, {"", 2, 1},   {"255|65280", 1, 2}, {"16711935|16776960", 4, 5},
           {"16777215|12", 6, 1},    {"1|", 2, 1}, {"junk|255", 2, 1}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.value);
        {
            // The RegEntry goes out of scope before the handler reads the key.
            RegEntry entry;
            entry.CreateKey(GraphicHandler::kSettingsKey);
            entry.SetString("Colors", row.value);
        }
        Calls().clear();
        handler.ProcessMessage(0, Variant());
        EXPECT_EQ(Calls(),
                  (std::vector<std::string> {"FirstColor(" + std::to_string(row.first) + ")",
                                             "SecondColor(" + std::to_string(row.second) + ")"}));
    }
    Calls().clear();
    // Message 1 does not touch the colours.
    handler.ProcessMessage(1, Variant());
    EXPECT_TRUE(Calls().empty());
}

TEST_F(GraphicHandlerTest, MissingSettingsKeepTheColours)
{
    test::TempRegistry registry;
    {
        RegEntry entry;
        entry.CreateKey(GraphicHandler::kSettingsKey);
        entry.SetString("Colors", "16711680|65535");
    }
    // The first refresh takes the colours from the settings. Deleting the key then makes the
    // second refresh fail.
    handler.RegistryRefresh();
    {
        RegEntry entry;
        entry.OpenKey("Korvel\\User\\Layout");
        entry.DeleteKey("GraphicsMonitor");
    }
    handler.RegistryRefresh();
    // The failed refresh keeps the previous raw setting values instead of resetting them. It
    // leaves exactly one trace line, and that line names RegistryRefresh.
    EXPECT_EQ(handler.FirstColor(), 16711680);
    EXPECT_EQ(handler.SecondColor(), 65535);
    EXPECT_EQ(trace.LinesStartingWith("GraphicHandler.RegistryRefresh: error ").size(), 1u);
    EXPECT_EQ(trace.Lines().size(), 1u);
}

TEST_F(GraphicHandlerTest, AFailingDisplayIsContainedOnTheMessage)
{
    test::TempRegistry registry;
    {
        RegEntry entry;
        entry.CreateKey(GraphicHandler::kSettingsKey);
        entry.SetString("Colors", "16711680|65535");
    }
    window.display->failColours = true;
    // ProcessMessage catches the display's NumberedError and logs it as "error number (source):
    // description", so nothing propagates to the caller.
    EXPECT_NO_THROW(handler.ProcessMessage(0, Variant()));
    // The second colour never came: the failure ended the step, and the log says so.
    EXPECT_EQ(Calls().size(), 1u);
    EXPECT_EQ(trace.Lines(),
              (std::vector<std::string> {"GraphicHandler.ProcessMessage: error 5 "
                                         "(PartDisplay.FirstColor): Invalid procedure call or "
                                         "argument"}));
}

TEST_F(GraphicHandlerTest, WithoutDisplayNothingFails)
{
    // With the display reset, the window returns no display. Events and SetGraphicsOCXProp then do
    // nothing and log nothing.
    window.display.reset();
    EXPECT_NO_THROW(handler.ProcessEvent(17, Geometry(1)));
    EXPECT_NO_THROW(handler.SetGraphicsOCXProp());
    // No display is no failure: nothing was contained.
    EXPECT_TRUE(trace.Lines().empty());
}
