/*
 * Exercises the simulated controller through its command strings: each test builds a
 * ControllerSim, sends commands with Execute or ExecuteBatch, and checks the readable state, the
 * transcript or the notices. TakeNotices empties the notice queue, so tests drain it right before
 * a command whose events they count, and earlier notices stay out of that count. The two helpers
 * narrow the drained notices down to events and to report texts. Near the end, SimCommonData is
 * checked as a view that reads a shared controller, and SplitCommand with Unquote as the command
 * parser.
 */
#include "sim/ControllerSim.h"
#include "sim/SimCommonData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace korvel;
using namespace korvel::sim;

namespace {

// The events among the notices, as (id, data).
std::vector<std::pair<MonitorEvent, Variant>> Events(ControllerSim &sim)
{
    std::vector<std::pair<MonitorEvent, Variant>> events;
    // Drains the queue, so a second call sees only what was posted since the first; prompts,
    // waits, moves and touches are dropped here.
    for (const ControllerNotice &notice : sim.TakeNotices())
        if (notice.kind == ControllerNotice::Kind::Event)
            events.emplace_back(notice.event, notice.data);
    return events;
}

// Keeps only ReportLine events and takes each text from the first data element; because it drains
// through Events, every other notice is discarded as well.
std::vector<std::string> ReportTexts(ControllerSim &sim)
{
    std::vector<std::string> lines;
    for (auto &[id, data] : Events(sim))
        if (id == MonitorEvent::ReportLine)
            lines.push_back(data.At(0).ToString());
    return lines;
}

} // namespace

TEST(ControllerSimTest, InitialStateIsTheDocumentedOne)
{
    ControllerSim sim;
    EXPECT_FALSE(sim.Inches());
    EXPECT_TRUE(sim.MpOnLine());
    EXPECT_FALSE(sim.Tip0Calibrated());
    EXPECT_EQ(sim.ActiveFrame(), 0);
    EXPECT_FALSE(sim.FrameExists(16));
    EXPECT_EQ(sim.S6A(1), 0);
    EXPECT_EQ(sim.S6A(2), 0);
    EXPECT_EQ(sim.WorkPlane(), 2);
    // The three tolerance readings are only checked after a bare TU, so the defaults of 0.5 are
    // verified through that query.
    sim.Execute("TU");
    EXPECT_DOUBLE_EQ(sim.s7(), 0.5);
    EXPECT_DOUBLE_EQ(sim.S8(), 0.5);
    EXPECT_DOUBLE_EQ(sim.S10(), 0.5);
}

TEST(ControllerSimTest, UnitsFollowInAndMe)
{
    ControllerSim sim;
    sim.Execute("IN");
    EXPECT_TRUE(sim.Inches());
    sim.Execute("ME");
    EXPECT_FALSE(sim.Inches());
}

TEST(ControllerSimTest, ToleranceCommandsSetAndAnswer)
{
    ControllerSim sim;
    // TU and TV each set three values; a bare TU or TV loads that set back for reading, so the TV
    // query replaces what the TU query left.
    sim.ExecuteBatch({"TU 0.5,0.5,0.25", "TV 0.1,0.2,0.3"});
    sim.Execute("TU");
    EXPECT_DOUBLE_EQ(sim.s7(), 0.5);
    EXPECT_DOUBLE_EQ(sim.S8(), 0.5);
    EXPECT_DOUBLE_EQ(sim.S10(), 0.25);
    sim.Execute("TV");
    EXPECT_DOUBLE_EQ(sim.s7(), 0.1);
    EXPECT_DOUBLE_EQ(sim.S10(), 0.3);
    // A malformed tolerance leaves the old one and reports an error.
    sim.TakeNotices();
    // A field that fails to parse rejects the whole triple: one Error event is posted and the next
    // TU query still gives 0.5.
    sim.Execute("TU 1,x,1");
    auto events = Events(sim);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].first, MonitorEvent::Error);
    sim.Execute("TU");
    EXPECT_DOUBLE_EQ(sim.s7(), 0.5);
}

TEST(ControllerSimTest, ParkSequenceRestoresTolerances)
{
    // The command sequence a PARK keyword sends: the tolerances read before are put back.
    ControllerSim sim;
    sim.Execute("TU 0.5,0.5,0.25");
    sim.Execute("TU");
    Vec3 before {sim.s7(), sim.S8(), sim.S10()};
    // The batch raises the tolerances, parks and sets them back; after the final TU the move
    // tolerance z must equal the value read before, and the machine z must be the fixed park
    // position.
    sim.ExecuteBatch({"TU 1,1,1", "PK", "WM XI0", "TU 0.5,0.5,0.25"});
    EXPECT_DOUBLE_EQ(sim.MoveTolerance().z, before.z);
    EXPECT_DOUBLE_EQ(sim.MachinePosition().z, ControllerSim::ParkPosition().z);
}

TEST(ControllerSimTest, ReferenceFramesSaveTestRecallDelete)
{
    ControllerSim sim;
    // Frame 16 does not exist yet; SR then stores the text between the @ delimiters as its name
    // and also makes 16 the active frame.
    sim.Execute("RT 16");
    EXPECT_EQ(sim.s7(), 0);
    sim.Execute("SR 16,@Machine Alignment@");
    EXPECT_EQ(sim.FrameName(16), "Machine Alignment");
    EXPECT_EQ(sim.ActiveFrame(), 16);
    sim.Execute("RT 16");
    EXPECT_EQ(sim.s7(), 1);
    sim.Execute("RT 3");
    EXPECT_EQ(sim.s7(), 0);
    sim.TakeNotices();
    // Recalling a saved frame posts one RefFrame event with 0 first and the frame number 16
    // second.
    sim.Execute("RR 16");
    auto events = Events(sim);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].first, MonitorEvent::RefFrame);
    EXPECT_EQ(events[0].second.At(0).ToLong(), 0);
    EXPECT_EQ(events[0].second.At(1).ToLong(), 16);
    // After DR the frame no longer tests as present and the active frame falls back to 0.
    sim.Execute("DR 16");
    sim.Execute("RT 16");
    EXPECT_EQ(sim.s7(), 0);
    EXPECT_EQ(sim.ActiveFrame(), 0);
    sim.TakeNotices();
    // Frame 5 was never saved, so recalling it posts an Error and leaves the active frame at 0.
    sim.Execute("RR 5");
    events = Events(sim);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].first, MonitorEvent::Error);
    EXPECT_EQ(sim.ActiveFrame(), 0);
}

TEST(ControllerSimTest, RecalledFrameRestoresItsOrigin)
{
    ControllerSim sim;
    // The machine moves to 100,50,-20 and ES 0,0,0 makes that point the origin, so SR stores frame
    // 1 with the readout x at 0.
    sim.Execute("AM 100,50,-20");
    sim.Execute("ES 0,0,0");
    sim.Execute("SR 1,@Part@");
    EXPECT_NEAR(sim.Position().x, 0, 1e-9);
    // Frame 0 brings back the machine origin, so x reads 100; recalling frame 1 again puts y back
    // to 0.
    sim.Execute("RR 0");
    EXPECT_NEAR(sim.Position().x, 100, 1e-9);
    sim.Execute("RR 1");
    EXPECT_NEAR(sim.Position().y, 0, 1e-9);
}

TEST(ControllerSimTest, Tip0CalibrationIsAnsweredByBareCf)
{
    ControllerSim sim;
    // A bare CF is a query that reads 0 before calibration; CF FX with a value calibrates tip 0,
    // and the extra spaces before the value are accepted.
    sim.Execute("CF");
    EXPECT_EQ(sim.s7(), 0);
    sim.Execute("CF FX,  19.05");
    sim.Execute("CF");
    EXPECT_EQ(sim.s7(), 1);
    EXPECT_TRUE(sim.Tip0Calibrated());
}

TEST(ControllerSimTest, SkipSectionIsRecordedButNotExecuted)
{
    ControllerSim sim;
    // The batches of a suppressed REPEAT block with an alternative skip section.
    sim.ExecuteBatch({"S1", "AM 10,0,0", "S0", "AM 20,0,0", "S1", "S0", "IN"});
    EXPECT_NEAR(sim.Position().x, 20.0 / 25.4, 1e-9);
    EXPECT_TRUE(sim.Inches());
    EXPECT_EQ(sim.Transcript().size(), 7u);
    EXPECT_FALSE(sim.Skipping());
    // A batch that ends inside an S1 section leaves skipping on, so ME has no effect.
    sim.ExecuteBatch({"S1", "ME", "XY"});
    EXPECT_TRUE(sim.Inches());
    EXPECT_TRUE(sim.Skipping());
}

TEST(ControllerSimTest, TranscriptKeepsEveryCommandInOrder)
{
    ControllerSim sim;
    // Unknown and error codes are transcribed verbatim, just like known ones.
    std::vector<std::string> batch = {"SD 10.0000", "QQ unknown", "~E -14,BB X", "ME"};
    sim.ExecuteBatch(batch);
    EXPECT_EQ(sim.Transcript(), batch);
}

TEST(ControllerSimTest, UnknownAndErrorCommandsPostErrorEvents)
{
    struct Row
    {
        const char *command;
        int32_t number;
    };
    // Each row pairs a command with the number expected as the first of its Error event's three
    // data elements: an unknown code gives 1001, and ~E takes the number from its first argument.
    const Row rows[] = {{"QQ 1", 1001}, {"~E -14,BB X", -14}, {"~E -21,BB LONGERNAME11", -21}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.command);
        // A fresh controller for each row keeps the count at exactly one event.
        ControllerSim sim;
        sim.Execute(row.command);
        auto events = Events(sim);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].first, MonitorEvent::Error);
        EXPECT_EQ(events[0].second.At(0).ToLong(), row.number);
        EXPECT_EQ(events[0].second.ArraySize(), 3u);
    }
    // Known codes without a modelled effect post nothing.
    ControllerSim quiet;
    // Codes that the simulation accepts without modelling must post nothing, not even an Error.
    quiet.ExecuteBatch({"SD 10", "R1", "BL", "RS", "RD", "IL", "WM XI0", "~6  3"});
    EXPECT_TRUE(Events(quiet).empty());
}

TEST(ControllerSimTest, TheWindowsClearErrorCommandIsUnderstood)
{
    // The teach window sends it at every start and whenever the operator clears an error.
    ControllerSim sim;
    sim.Execute("%&C");
    EXPECT_TRUE(Events(sim).empty());
    // Events drained the queue before this line, so this check covers only the trailing-space
    // form.
    sim.Execute("%&C ");
    EXPECT_TRUE(Events(sim).empty());
}

TEST(ControllerSimTest, StateChangesAnnounceTheirEvents)
{
    struct Row
    {
        const char *command;
        MonitorEvent id;
        int32_t kind;
        const char *value;
    };
    // A kind of -1 marks events that have no leading kind number. The ~7 rows show that leading
    // spaces and a carriage return inside the quotes are trimmed and that report texts gain a T|
    // prefix.
    const Row rows[] = {
        {"YZ", MonitorEvent::WorkPlane, 3, nullptr},
        {"ZX", MonitorEvent::WorkPlane, 4, nullptr},
        {"GT 2", MonitorEvent::Tip, 1, "2"},
        {"FP @MYTIPS@", MonitorEvent::Tip, 0, "MYTIPS"},
        {"~7@Result@", MonitorEvent::ReportLine, -1, "T|Result"},
        {"~7@ Result\r@", MonitorEvent::ReportLine, -1, "T|Result"},
        {"ID @Part 4711@", MonitorEvent::ReportLine, -1, "T|Part 4711"},
        {"IT", MonitorEvent::TempComp, -1, nullptr},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.command);
        ControllerSim sim;
        sim.Execute(row.command);
        auto events = Events(sim);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].first, row.id);
        if (row.kind >= 0) {
            EXPECT_EQ(events[0].second.At(0).ToLong(), row.kind);
        }
        if (row.value) {
            // With a kind present the text is the second data element; without one it is the
            // first.
            const Variant &value = row.kind >= 0 ? events[0].second.At(1) : events[0].second.At(0);
            EXPECT_EQ(value.ToString(), row.value);
        }
    }
}

TEST(ControllerSimTest, PromptsAndWaitsBecomeNotices)
{
    ControllerSim sim;
    // PM and OW become notices of their own kinds rather than events, carrying the unquoted text;
    // a bare OW carries an empty text.
    sim.ExecuteBatch({"PM @Load the part@", "OW @Clear the table@", "OW"});
    auto notices = sim.TakeNotices();
    ASSERT_EQ(notices.size(), 3u);
    EXPECT_EQ(notices[0].kind, ControllerNotice::Kind::Prompt);
    EXPECT_EQ(notices[0].text, "Load the part");
    EXPECT_EQ(notices[1].kind, ControllerNotice::Kind::OperatorWait);
    EXPECT_EQ(notices[1].text, "Clear the table");
    EXPECT_EQ(notices[2].kind, ControllerNotice::Kind::OperatorWait);
    EXPECT_EQ(notices[2].text, "");
}

TEST(ControllerSimTest, MovesAndTouchesAreInCurrentUnits)
{
    ControllerSim sim;
    // AM runs in millimetres before IN switches units, so TC 1,1,1 means one inch per axis: the
    // touch target x is 25.4 in millimetres, while the readout z shows 1 in inches.
    sim.Execute("AM 10,20,30");
    sim.Execute("IN");
    sim.Execute("TC 1,1,1");
    auto notices = sim.TakeNotices();
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_FALSE(notices[0].touch);
    EXPECT_NEAR(notices[0].to.y, 20, 1e-9);
    EXPECT_TRUE(notices[1].touch);
    EXPECT_NEAR(notices[1].to.x, 25.4, 1e-9);
    EXPECT_NEAR(sim.Position().z, 1, 1e-9);
}

TEST(ControllerSimTest, MeasuredFeatureIsAnnouncedAndReportedReproducibly)
{
    // Each call builds a new controller, so comparing two runs checks that the simulated measuring
    // deviation is the same from run to run.
    auto measure = [] {
        ControllerSim sim;
        sim.Execute("MF CIRCLE1,4,10,20,0,0,0,1,12");
        return sim.TakeNotices();
    };
    auto first = measure();
    auto second = measure();
    // The notices start with the Feature event, then a nine-element Geometry event, then report
    // lines: F| with name and kind, then an R| line per axis with the nominal to four decimals and
    // the -0.1000|0.1000 pair.
    ASSERT_GE(first.size(), 7u);
    EXPECT_EQ(first[0].event, MonitorEvent::Feature);
    EXPECT_EQ(first[0].data.At(1).ToString(), "CIRCLE1");
    EXPECT_EQ(first[0].data.At(2).ToLong(), 4);
    EXPECT_EQ(first[1].event, MonitorEvent::Geometry);
    EXPECT_EQ(first[1].data.At(0).ToLong(), 4);
    EXPECT_EQ(first[1].data.At(4).ToString(), "CIRCLE1");
    EXPECT_EQ(first[1].data.ArraySize(), 9u);
    EXPECT_NEAR(first[1].data.At(8).ToDouble(), 12, 0.02);
    EXPECT_NE(first[1].data.At(8).ToDouble(), 12); // a real measurement deviates a little
    EXPECT_EQ(first[2].data.At(0).ToString(), "F|CIRCLE1|4");
    std::string xLine = first[3].data.At(0).ToString();
    EXPECT_EQ(xLine.rfind("R|CIRCLE1|X|10.0000|", 0), 0u) << xLine;
    EXPECT_NE(xLine.find("|-0.1000|0.1000"), std::string::npos) << xLine;
    ASSERT_EQ(first.size(), second.size());
    // From index 2 onward every notice is a report line, so their texts are compared; the geometry
    // size is compared exactly.
    for (size_t i = 2; i < first.size(); ++i)
        EXPECT_EQ(first[i].data.At(0).ToString(), second[i].data.At(0).ToString());
    EXPECT_EQ(first[1].data.At(8).ToDouble(), second[1].data.At(8).ToDouble());
}

TEST(ControllerSimTest, ActualsOnlyLeavesNominalAndTolerancesEmpty)
{
    ControllerSim sim;
    // MA gives actuals only: the nominal field after X is empty, and the line ends with two empty
    // fields.
    sim.Execute("MA POINT1,1,1,2,3");
    auto lines = ReportTexts(sim);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "F|POINT1|1");
    EXPECT_EQ(lines[1].rfind("R|POINT1|X||1.0", 0), 0u) << lines[1];
    EXPECT_EQ(lines[1].substr(lines[1].size() - 2), "||");
}

TEST(ControllerSimTest, ReportDecimalsFollowS6A)
{
    ControllerSim sim;
    // With 2 as the first S6A value, the z report line shows 5.00.
    sim.SetDecimals(2, 3);
    EXPECT_EQ(sim.S6A(1), 2);
    EXPECT_EQ(sim.S6A(2), 3);
    sim.Execute("MF PLANE1,2,0,0,5,0,0,1");
    auto lines = ReportTexts(sim);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[3].rfind("R|PLANE1|Z|5.00|", 0), 0u) << lines[3];
}

TEST(ControllerSimTest, DeleteFeatureRemovesAndAnnounces)
{
    ControllerSim sim;
    sim.Execute("MF POINT1,1,1,2,3");
    sim.TakeNotices();
    // DF matches the name without regard to case and posts a Feature event with 1 as its first
    // element; a second DF finds nothing and posts an Error.
    sim.Execute("DF point1");
    auto events = Events(sim);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].first, MonitorEvent::Feature);
    EXPECT_EQ(events[0].second.At(0).ToLong(), 1);
    EXPECT_EQ(events[0].second.At(1).ToString(), "POINT1");
    EXPECT_EQ(sim.FindFeature("POINT1"), nullptr);
    sim.Execute("DF POINT1");
    events = Events(sim);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].first, MonitorEvent::Error);
}

TEST(ControllerSimTest, OriginFromFeatureMovesTheReadout)
{
    ControllerSim sim;
    sim.Execute("MF POINT1,1,100,200,-50");
    const SimFeature *point = sim.FindFeature("POINT1");
    ASSERT_NE(point, nullptr);
    // ES with a feature name puts the origin at that feature's measured position, so with the
    // machine there the readout is 0 on every axis.
    sim.Execute("ES POINT1");
    EXPECT_NEAR(sim.Origin().x, point->position.x, 1e-12);
    sim.SetMachinePosition(point->position);
    EXPECT_NEAR(sim.Position().x, 0, 1e-12);
    EXPECT_NEAR(sim.Position().z, 0, 1e-12);
}

TEST(ControllerSimTest, ConstructionAndDistanceUseStoredFeatures)
{
    ControllerSim sim;
    sim.ExecuteBatch({"MF POINT1,1,0,0,0", "MF POINT2,1,10,0,0"});
    sim.TakeNotices();
    // MC builds POINT3 from the two stored points; an x near 5 means the midpoint, within the
    // simulated deviation.
    sim.Execute("MC POINT3,1,POINT1,POINT2");
    const SimFeature *mid = sim.FindFeature("POINT3");
    ASSERT_NE(mid, nullptr);
    EXPECT_NEAR(mid->position.x, 5, 0.02);
    sim.TakeNotices();
    sim.Execute("MD DIST1,POINT1,POINT2");
    auto lines = ReportTexts(sim);
    // The distance gives an F| line with kind 19 and one DIST line with an empty nominal, followed
    // by a value near 10.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "F|DIST1|19");
    const std::string prefix = "R|DIST1|DIST||";
    ASSERT_EQ(lines[1].rfind(prefix, 0), 0u) << lines[1];
    EXPECT_NEAR(std::stod(lines[1].substr(prefix.size())), 10.0, 0.05) << lines[1];
    // The next number is one past the highest trailing number of a stored name: POINT3 gives 4,
    // DIST1 leaves it there, and CIRCLE12 raises it to 13.
    EXPECT_EQ(sim.NextFeatureNumber(), 4);
    sim.Execute("MF CIRCLE12,4,0,0,0,0,0,1,5");
    EXPECT_EQ(sim.NextFeatureNumber(), 13);
}

TEST(ControllerSimTest, CommonDataReadsTheController)
{
    // SimCommonData reads through the shared controller, so changes made on the controller after
    // Initialize show up at once; S6A index 7 reads 0.
    auto controller = std::make_shared<ControllerSim>();
    SimCommonData data(controller);
    data.Initialize(12, 34);
    EXPECT_TRUE(data.Initialized());
    controller->ExecuteBatch({"TU 0.1,0.2,0.3", "TU", "IN"});
    EXPECT_DOUBLE_EQ(data.s7(), 0.1);
    EXPECT_DOUBLE_EQ(data.S8(), 0.2);
    EXPECT_DOUBLE_EQ(data.S10(), 0.3);
    EXPECT_TRUE(data.Inches());
    controller->SetOnLine(false);
    EXPECT_FALSE(data.MpOnLine());
    controller->SetDecimals(3, 2);
    EXPECT_EQ(data.S6A(1), 3);
    EXPECT_EQ(data.S6A(2), 2);
    EXPECT_EQ(data.S6A(7), 0);
}

TEST(SplitCommandTest, TextArgumentsKeepTheirCommas)
{
    std::string code;
    std::vector<std::string> args;
    // The code is uppercased, and the @-quoted text stays one argument with its comma and
    // delimiters until Unquote strips the delimiters.
    SplitCommand("sr 16,@Machine, Alignment@", code, args);
    EXPECT_EQ(code, "SR");
    ASSERT_EQ(args.size(), 2u);
    EXPECT_EQ(args[1], "@Machine, Alignment@");
    EXPECT_EQ(Unquote(args[1]), "Machine, Alignment");
    // A command without arguments clears what the previous call left in args.
    SplitCommand("TU", code, args);
    EXPECT_TRUE(args.empty());
}

TEST(ControllerSimTest, MalformedCommandsNeverThrowAndLeaveStateSound)
{
    // Pieces of real commands glued at random: every one is handled, none throws.
    const char *const pieces[]
        = {"AM",      "TC",    "VT",        "SR", "RR",    "DR",  "RT", "CF", "FX", "TU",
           "MF",      "MC",    "MD",        "ES", "EX",    "DF",  "~E", "~7", "PM", "OW",
           "@",       ",",     " ",         "-",  "1e400", "nan", "16", "0",  "x",  ";",
           "CIRCLE1", "@a,b@", "999999999", "-0", "S1",    "S0",  "GT"};
    // A fixed seed makes the 5000 glued commands the same on every run; the shift drops the low 8
    // bits of this power-of-two-modulus generator, which repeat with short periods.
    const size_t count = sizeof pieces / sizeof pieces[0];
    uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    ControllerSim sim;
    // A stored circle gives pieces such as CIRCLE1, ES and DF a real feature to act on.
    sim.Execute("MF CIRCLE1,4,1,2,3,0,0,1,5");
    for (int i = 0; i < 5000; ++i) {
        std::string command;
        // Between one and six pieces are glued with no separator, so codes and arguments run into
        // each other.
        int parts = 1 + next() % 6;
        for (int p = 0; p < parts; ++p)
            command += pieces[next() % count];
        EXPECT_NO_THROW(sim.Execute(command)) << command;
        // Notices are drained each round so the queue does not grow; the position must stay finite
        // even after inputs such as 1e400 or nan.
        sim.TakeNotices();
        Vec3 p = sim.MachinePosition();
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << command;
    }
    // The 5000 random commands plus the initial MF: every string is transcribed, even a malformed
    // one.
    EXPECT_EQ(sim.Transcript().size(), 5001u);
}
