/*
 * Tests for Monitor, which routes numbered host events to the handler objects set on it, and for
 * the plane, reference-frame and error handlers that show event data in a window. The recording
 * fakes all append to one shared Log, so a test checks both which handlers were reached and in
 * what order. The fixture builds the report, graphic and feature fakes as members so tests can
 * make them fail. It initialises the monitor with a FakeHostContext, and SetAll installs every
 * handler. Further tests cover failure containment through TraceCapture, conversion errors,
 * Terminate, the attachment list, SignalError's round trip through the host context, and creation
 * by prog id.
 */
#include "monitors/Monitor.h"
#include "automation/ComponentRegistry.h"
#include "monitors/ActivePlaneHandler.h"
#include "monitors/ActiveRefFrameHandler.h"
#include "monitors/ErrorHandler.h"

#include "ReportTestFakes.h"
#include "services/StringRes.h"
#include "support/TempDir.h"
#include "support/TraceCapture.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace korvel;
using korvel::test::FakeHostContext;

namespace {

using Log = std::vector<std::string>;

struct RecordingReport : ReportEvents
{
    Log &log;
    // When set, the agent event throws a NumberedError after logging, to show that the monitor
    // contains it and goes on to the next handler.
    bool fail = false;
    explicit RecordingReport(Log &l)
        : log(l)
    {
    }
    void ProcessAgentEvent(const Variant &data) override
    {
        log.push_back("report.agent");
        if (fail)
            throw NumberedError(5000, "ReportHandler", "engine gone");
    }
    void ProcessReportEvent(const Variant &data) override
    {
        log.push_back("report.line:" + data.At(0).ToString());
    }
    void ProcessTempCompEvent(const Variant &data) override
    {
        log.push_back("report.temp:" + data.At(0).ToString());
    }
};

// One template serves both graphic and feature handlers. Entries read "name.eventN" or
// "name.messageN".
template<typename Base>
struct RecordingList : Base
{
    Log &log;
    std::string name;
    bool fail = false;
    RecordingList(Log &l, std::string n)
        : log(l)
        , name(std::move(n))
    {
    }
    void ProcessEvent(int16_t id, const Variant &data) override
    {
        log.push_back(name + ".event" + std::to_string(id));
        // A std::runtime_error is thrown on purpose, to show that exceptions other than
        // NumberedError are contained as well.
        if (fail)
            throw std::runtime_error("not a numbered error");
    }
    void ProcessMessage(int16_t id, const Variant &) override
    {
        log.push_back(name + ".message" + std::to_string(id));
    }
};

struct RecordingPosition : PositionEvents
{
    Log &log;
    explicit RecordingPosition(Log &l)
        : log(l)
    {
    }
    void ProcessData(const std::string &text) override { log.push_back("position:" + text); }
};

struct RecordingPlane : PlaneEvents
{
    Log &log;
    explicit RecordingPlane(Log &l)
        : log(l)
    {
    }
    void ProcessData(int16_t plane) override { log.push_back("plane:" + std::to_string(plane)); }
};

template<typename Base>
struct RecordingData : Base
{
    Log &log;
    std::string name;
    RecordingData(Log &l, std::string n)
        : log(l)
        , name(std::move(n))
    {
    }
    // Only the first payload element is logged, as a string, which is enough to show that the
    // right handler received it.
    void ProcessData(const Variant &data) override
    {
        log.push_back(name + ":" + data.At(0).ToString());
    }
};

class MonitorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        report = std::make_shared<RecordingReport>(log);
        graphic = std::make_shared<RecordingList<GraphicEvents>>(log, "graphic");
        feature = std::make_shared<RecordingList<FeatureEvents>>(log, "feature");
        context = std::make_shared<FakeHostContext>();
        monitor.Initialize(context);
    }

    // Installs a handler for every slot. The position, plane, tip, error and reference-frame fakes
    // are made here, because no test needs to reach them afterwards.
    void SetAll()
    {
        monitor.SetReportHandler(report);
        monitor.SetGraphicsHandler(graphic);
        monitor.SetXYZHandler(std::make_shared<RecordingPosition>(log));
        monitor.SetActivePlaneHandler(std::make_shared<RecordingPlane>(log));
        monitor.SetActiveTipHandler(std::make_shared<RecordingData<TipEvents>>(log, "tip"));
        monitor.SetErrorHandler(std::make_shared<RecordingData<ErrorEvents>>(log, "error"));
        monitor.SetActiveRefFrameHandler(
            std::make_shared<RecordingData<RefFrameEvents>>(log, "refframe"));
        monitor.SetFeatureHandler(feature);
    }

    Log log;
    std::shared_ptr<RecordingReport> report;
    std::shared_ptr<RecordingList<GraphicEvents>> graphic;
    std::shared_ptr<RecordingList<FeatureEvents>> feature;
    std::shared_ptr<FakeHostContext> context;
    Monitor monitor;
    test::TraceCapture trace; // what the monitor contained
};

struct RouteRow
{
    const char *name;
    int16_t id;
    Variant data;
    Log expected;
};

Variant Array(std::initializer_list<Variant> elements)
{
    return Variant::ArrayOf(elements);
}

// Id 2 reaches report, graphic and feature in that order, and ids 1 and 5 reach graphic then
// feature. Id 4 passes its payload to the position handler as text, so 12.5 arrives as "12.5". Id
// 15 converts the string "3" to plane 3. Ids 8, 10, 13, 14, 16, 19, 20, 99 and -1 reach no
// handler.
std::vector<RouteRow> RouteRows()
{
    return {
        {"Clear", 1, Array({int16_t(3)}), {"graphic.event1", "feature.event1"}},
        {"Start",
         2,
         Array({int16_t(0), "P1", "/p/partinfo.ini"}),
         {"report.agent", "graphic.event2", "feature.event2"}},
        {"Position", 4, Variant("X 1.000 Y 2.000"), {"position:X 1.000 Y 2.000"}},
        {"PositionNumber", 4, Variant(12.5), {"position:12.5"}},
        {"Feature",
         5,
         Array({int16_t(0), "CIRCLE1", int16_t(4)}),
         {"graphic.event5", "feature.event5"}},
        {"Tip", 6, Array({int16_t(1), "T1"}), {"tip:1"}},
        {"RefFrame", 7, Array({int16_t(0), int16_t(5)}), {"refframe:0"}},
        {"Error", 9, Array({int16_t(7), "Src", "Desc"}), {"error:7"}},
        {"ReportLine", 11, Array({"R|C1|D|10|10.01||"}), {"report.line:R|C1|D|10|10.01||"}},
        {"TempComp", 12, Array({"20.5 C"}), {"report.temp:20.5 C"}},
        {"Plane", 15, Array({"3"}), {"plane:3"}},
        {"Geometry", 17, Array({int16_t(1), 1.0, 2.0, 3.0, "P1"}), {"graphic.event17"}},
        {"List", 18, Array({int16_t(106), int16_t(0)}), {"graphic.event18"}},
        {"Transform", 21, Array({1.0}), {"graphic.event21"}},
        {"HostShown", 8, Array({int16_t(4)}), {}},
        {"Unrouted10", 10, Array({int16_t(1)}), {}},
        {"Unrouted13", 13, Array({int16_t(1)}), {}},
        {"LogEvent14", 14, Array({int16_t(1), "log.txt"}), {}},
        {"Unrouted16", 16, Array({int16_t(1)}), {}},
        {"Unrouted19", 19, Array({int16_t(1)}), {}},
        {"Unrouted20", 20, Array({int16_t(1)}), {}},
        {"Unknown", 99, Array({int16_t(1)}), {}},
        {"Negative", -1, Array({int16_t(1)}), {}},
    };
}

class MonitorRouteTest : public MonitorTest, public ::testing::WithParamInterface<RouteRow>
{
};

TEST_P(MonitorRouteTest, RoutesToTheHandlersOfTheIdInOrder)
{
    SetAll();
    monitor.ProcessEvent(GetParam().id, GetParam().data);
    // The whole log is compared, so order, duplicates and any extra handler all count.
    EXPECT_EQ(log, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Ids, MonitorRouteTest, ::testing::ValuesIn(RouteRows()),
                         [](const auto &info) { return std::string(info.param.name); });

// Report and graphic both throw, yet feature still gets event 2. Each failure leaves one trace
// line: a NumberedError as "error N (source): description", and any other exception as its message
// alone.
TEST_F(MonitorTest, AFailingHandlerDoesNotStopTheOthers)
{
    SetAll();
    report->fail = true;
    graphic->fail = true;
    EXPECT_NO_THROW(monitor.ProcessEvent(2, Array({int16_t(0), "P1", ""})));
    EXPECT_EQ(log, (Log {"report.agent", "graphic.event2", "feature.event2"}));
    EXPECT_EQ(trace.Lines(),
              (Log {"Monitor.ProcessEvent: error 5000 (ReportHandler): engine gone",
                    "Monitor.ProcessEvent: not a numbered error"}));
}

// Plane events convert the first element to a 16-bit plane. A non-numeric string, or a payload
// that is not an array, gives error 13, Type mismatch. 70000 exceeds the int16_t maximum of 32767
// and gives error 6, Overflow. Each is logged, and none reaches the plane handler.
TEST_F(MonitorTest, ABadConversionIsIgnored)
{
    SetAll();
    EXPECT_NO_THROW(monitor.ProcessEvent(15, Array({"not a plane"})));
    EXPECT_NO_THROW(monitor.ProcessEvent(15, Variant("no array")));
    EXPECT_NO_THROW(monitor.ProcessEvent(15, Array({70000})));
    EXPECT_TRUE(log.empty());
    // Each conversion failed with the language's own error, and each left its line.
    EXPECT_EQ(trace.Lines(),
              (Log {"Monitor.ProcessEvent: error 13 (Variant): Type mismatch",
                    "Monitor.ProcessEvent: error 13 (Variant): Type mismatch",
                    "Monitor.ProcessEvent: error 6 (Variant): Overflow"}));
}

TEST_F(MonitorTest, EventsBeforeAnySetterOrAfterTerminateReachNobody)
{
    // Before any setter, every handler slot is empty and each event is simply dropped.
    for (int16_t id : {1, 2, 4, 5, 6, 7, 9, 11, 12, 15, 17, 18, 21})
        EXPECT_NO_THROW(monitor.ProcessEvent(id, Array({int16_t(0), "x", "y"})));
    EXPECT_NO_THROW(monitor.ProcessMessage(0, Variant()));
    SetAll();
    // Terminate releases the handlers and the host context, so the same events reach nobody and
    // SignalError posts nothing.
    monitor.Terminate();
    for (int16_t id : {1, 2, 4, 5, 6, 7, 9, 11, 12, 15, 17, 18, 21})
        monitor.ProcessEvent(id, Array({int16_t(0), "x", "y"}));
    monitor.ProcessMessage(0, Variant());
    EXPECT_TRUE(log.empty());
    // The host context is released too: errors are no longer posted.
    monitor.SignalError(1, "a", "b");
    EXPECT_TRUE(context->posted.empty());
    // Nobody to reach is no failure: nothing was contained.
    EXPECT_TRUE(trace.Lines().empty());
}

// Messages go only to the graphic handler; the feature fake receives none, even though it
// implements ProcessMessage.
TEST_F(MonitorTest, MessagesGoToTheGraphicHandlerOnly)
{
    SetAll();
    monitor.ProcessMessage(0, Variant());
    EXPECT_EQ(log, (Log {"graphic.message0"}));
}

TEST_F(MonitorTest, AttachmentListHoldsTheIdsInOrder)
{
    // The list has 22 entries: these 19 ids in this fixed order, then three empty variants.
    const Variant list = Monitor::AttachmentList();
    ASSERT_EQ(list.ArraySize(), 22u);
    const std::vector<int16_t> ids {2,  11, 12, 4,  15, 6,  9,  10, 7, 13,
                                    14, 16, 17, 18, 19, 20, 21, 1,  5};
    for (size_t i = 0; i < ids.size(); ++i)
        EXPECT_EQ(list.At(i).ToInteger(), ids[i]) << i;
    for (size_t i = 19; i < 22; ++i)
        EXPECT_TRUE(list.At(i).IsEmpty()) << i;
}

// The error panel of a fake main window.
struct FakeWindow : ErrorPanelWindow, AlignmentWindow, StatusPanels
{
    // Calls made on the error panel, in order.
    std::vector<std::string> calls;
    int16_t mode = 3;
    std::string alignment = "unchanged";
    // -1 shows the check was never set, so a test can tell "unchanged" apart from false.
    int checkAutoDatum = -1; // -1 = never set
    std::map<int16_t, std::string> panels;

    void ClearError(bool beep) override { calls.push_back(beep ? "clear(beep)" : "clear"); }
    void DisplayError(int32_t number, const std::string &source,
                      const std::string &description) override
    {
        calls.push_back(std::to_string(number) + "|" + source + "|" + description);
    }
    int16_t ModeOfOperation() override { return mode; }
    void SetAlignmentStatus(const std::string &text) override { alignment = text; }
    void SetCheckAutoDatum(bool check) override { checkAutoDatum = check ? 1 : 0; }
    void SetPanelText(int16_t index, const std::string &text) override { panels[index] = text; }
};

TEST_F(MonitorTest, SignalErrorComesBackToTheErrorPanel)
{
    FakeWindow window;
    // Initialize clears the error panel without a beep.
    auto errors = std::make_shared<ErrorHandler>();
    EXPECT_TRUE(errors->Initialize(&window));
    EXPECT_EQ(window.calls, (std::vector<std::string> {"clear"}));
    monitor.SetErrorHandler(errors);
    // onPost feeds each posted event straight back into the monitor, so the error travels from
    // SignalError through event 9 to the ErrorHandler and its panel.
    context->onPost = [&](int16_t id, const Variant &data) {
        monitor.ProcessEvent(id, data);
    };

    monitor.SignalError(7, "Teacher.Run", "Something went wrong");

    ASSERT_EQ(context->posted.size(), 1u);
    // SignalError posts event 9 with the number, source and description as a three-element array.
    EXPECT_EQ(context->posted[0].id, 9);
    const Variant &data = context->posted[0].data;
    ASSERT_EQ(data.ArraySize(), 3u);
    EXPECT_EQ(data.At(0).ToLong(), 7);
    EXPECT_EQ(data.At(1).ToString(), "Teacher.Run");
    EXPECT_EQ(data.At(2).ToString(), "Something went wrong");
    EXPECT_EQ(window.calls.back(), "7|Teacher.Run|Something went wrong");
}

TEST_F(MonitorTest, SignalErrorIgnoresAHostThatFails)
{
    // With failPosts set, the post raises error 438 from "Host". SignalError contains it and logs
    // one line.
    context->failPosts = true;
    EXPECT_NO_THROW(monitor.SignalError(7, "a", "b"));
    EXPECT_EQ(
        trace.Lines(),
        (Log {"Monitor.SignalError: error 438 (Host): Object doesn't support this property or "
              "method"}));
    // A monitor that was never initialised adds no trace line, so the count stays at 1.
    Monitor bare; // never initialised: it has nobody to tell, which is no failure
    EXPECT_NO_THROW(bare.SignalError(7, "a", "b"));
    EXPECT_EQ(trace.Lines().size(), 1u);
}

TEST(ActivePlaneHandlerTest, ShowsThePlaneNameInPanelThree)
{
    korvel::test::TempRegistry registry;
    FakeWindow window;
    auto context = std::make_shared<FakeHostContext>();
    ActivePlaneHandler handler;
    EXPECT_TRUE(handler.Initialize(context, &window));
    // Planes 2, 3 and 4 write XY, YZ and ZX to panel 3. Other values leave the panel as it was, so
    // it still reads ZX from the last valid plane.
    const std::pair<int16_t, const char *> rows[] = {{2, "XY"}, {3, "YZ"}, {4, "ZX"}};
    for (const auto &[plane, name] : rows) {
        handler.ProcessData(plane);
        EXPECT_EQ(window.panels[3], name) << plane;
    }
    for (int16_t plane : {0, 1, 5, -3}) {
        handler.ProcessData(plane);
        EXPECT_EQ(window.panels[3], "ZX") << plane;
    }
    // Only panel 3 is ever written.
    EXPECT_EQ(window.panels.size(), 1u);
    handler.Terminate();
    // After Terminate the handler drops its data without failing, and the panel stays unchanged.
    EXPECT_NO_THROW(handler.ProcessData(2));
    EXPECT_EQ(window.panels[3], "ZX");
}

struct RefFrameRow
{
    const char *name;
    int16_t kind;
    int32_t frame;
    int16_t mode;
    int32_t textId; // 0 = status unchanged
    int checkAutoDatum; // -1 unchanged, 0 false, 1 true
};

class ActiveRefFrameHandlerTest : public ::testing::TestWithParam<RefFrameRow>
{
protected:
    void SetUp() override
    {
        SetProgramFolder(KORVEL_BIN_DIR);
        SetResLanguage(1033);
    }
    void TearDown() override { SetProgramFolder(""); }
};

TEST_P(ActiveRefFrameHandlerTest, SetsTheAlignmentStatus)
{
    const RefFrameRow &row = GetParam();
    FakeWindow window;
    window.mode = row.mode;
    ActiveRefFrameHandler handler;
    EXPECT_TRUE(handler.Initialize(&window));
    // The payload is the kind followed by the frame number. The row's mode decides, through the
    // window, which alignment text is shown and whether the auto-datum check is set.
    handler.ProcessData(Variant::ArrayOf({row.kind, row.frame}));
    if (row.textId == 0)
        EXPECT_EQ(window.alignment, "unchanged");
    else
        EXPECT_EQ(window.alignment, GetResString(row.textId));
    EXPECT_EQ(window.checkAutoDatum, row.checkAutoDatum);
}

// Kind 0 with frame 16 gives text 44375 in modes 2 and 3. Kind 0 with frame 5 in mode 3 gives
// 44374 and clears the check, while kind 3 with frame 0 in mode 1 gives 44371 and sets it. Frame
// -1 gives 44372. Mode 0, kinds 1 and 2, and frames below -1 change nothing.
INSTANTIATE_TEST_SUITE_P(
    Frames, ActiveRefFrameHandlerTest,
    ::testing::Values(RefFrameRow {"MachineWhileMeasuring", 0, 16, 2, 44375, -1},
                      RefFrameRow {"PartWhileProgramming", 0, 5, 3, 44374, 0},
                      RefFrameRow {"MachineWhileProgramming", 0, 16, 3, 44375, -1},
                      RefFrameRow {"NotAlignedKind3", 3, 0, 1, 44371, 1},
                      RefFrameRow {"InvalidAlignment", 0, -1, 2, 44372, -1},
                      RefFrameRow {"AlignedWhileRunning", 3, 7, 1, 44373, -1},
                      RefFrameRow {"NoModeChangesNothing", 0, 5, 0, 0, -1},
                      RefFrameRow {"Kind1Ignored", 1, 0, 2, 0, -1},
                      RefFrameRow {"Kind2Ignored", 2, 5, 2, 0, -1},
                      RefFrameRow {"BelowMinusOneIgnored", 0, -2, 2, 0, -1}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ActiveRefFrameTexts, AreTheEnglishAlignmentTexts)
{
    SetProgramFolder(KORVEL_BIN_DIR);
    SetResLanguage(1033);
    // These pin the resource texts behind two of the ids in the table above, so the table's
    // expectations are tied to known words.
    EXPECT_EQ(GetResString(44371), "Not aligned");
    EXPECT_EQ(GetResString(44375), "Machine alignment");
    SetProgramFolder("");
}

TEST(MonitorRegistrationTest, HostsCreateTheMonitorByItsProgId)
{
    RegisterMonitorComponent();
    ASSERT_TRUE(ComponentRegistry::Instance().IsRegistered("KorvelTeacher.Monitor"));
    // Registered as "KorvelTeacher.Monitor", it is created by the lower-case name, so the lookup
    // ignores case.
    const auto monitor
        = ComponentRegistry::Instance().CreateAs<MonitorObject>("korvelteacher.monitor");
    EXPECT_NE(std::dynamic_pointer_cast<Monitor>(monitor), nullptr);
    // The registry is a single shared instance, so the monitor is unregistered to leave the
    // registry as other tests expect it.
    ComponentRegistry::Instance().Unregister(Monitor::kProgId);
}

} // namespace
