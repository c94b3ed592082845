// The machine controller on the virtual machine. Expected measured values come from the
// virtual part's own description (its surfaces as they actually are), never from the
// controller.
#include "controller/Controller.h"
#include "automation/TextUtil.h"
#include "machine/VirtualMachine.h"
#include "services/StringRes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

using namespace korvel;
using namespace korvel::controller;
using machine::VirtualMachine;
using machine::VirtualPart;
using machine::VirtualSurface;

namespace {

// The controller's texts come from the string tables beside the programs.
class TextEnvironment : public ::testing::Environment
{
public:
    // Runs once before the first test, so every controller built later can load its texts from the
    // string tables in the program folder in the language given by the code passed here.
    void SetUp() override
    {
        // The folder comes from the build through KORVEL_BIN_DIR, so the tests find the tables
        // wherever the binaries were built.
        SetProgramFolder(KORVEL_BIN_DIR);
        SetResLanguage(1033);
    }
};
// The registration runs during static initialisation, before any test starts; gtest owns the
// environment object and calls its SetUp ahead of every test in the binary.
const auto *const kTexts = ::testing::AddGlobalTestEnvironment(new TextEnvironment);

// A controller over a virtual machine of its own.
struct Rig
{
    // The machine is declared before the controller, so it is fully constructed when the
    // controller is built from it; swapping the two members would hand the controller an object
    // that does not exist yet.
    VirtualMachine machine;
    Controller controller {machine};

    void Execute(const std::string &command) { controller.Execute(command); }
    void ExecuteBatch(const std::vector<std::string> &commands)
    {
        controller.ExecuteBatch(commands);
    }
    // Notices pile up in the controller until taken; tests drain them before a step whose notices
    // they want to count on their own.
    std::vector<ControllerNotice> TakeNotices() { return controller.TakeNotices(); }
};

// Nominal part millimetres to machine millimetres, as a program aims at the part.
Vec3 Nominal(Vec3 part)
{
    // Adds the part's nominal placement, so part point (0,0,0) becomes exactly NominalPlacement()
    // in machine coordinates.
    return part + VirtualPart::NominalPlacement();
}

std::string Number(double value)
{
    // Four decimals, so each coordinate sent in a command is rounded to 0.0001 mm.
    return FormatFixed(value, 4);
}

// "VT x,y,z,i,j,k" in machine coordinates (frame 0, metric).
std::string VectorTouch(Vec3 point, Vec3 normal)
{
    // Six comma-separated fields after the code: the point, then the normal, each rounded by
    // Number.
    return "VT " + Number(point.x) + "," + Number(point.y) + "," + Number(point.z) + ","
        + Number(normal.x) + "," + Number(normal.y) + "," + Number(normal.z);
}

// Eight touches round a bore of the block at part height z.
std::vector<std::string> BoreTouches(Vec3 partCentre, double radius)
{
    std::vector<std::string> commands;
    for (int i = 0; i < 8; ++i) {
        // Steps of a quarter of pi, so the eight touches sit at 0, 45, 90, ... 315 degrees round
        // the bore.
        const double angle = i * 3.14159265358979323846 / 4;
        const Vec3 radial {std::cos(angle), std::sin(angle), 0};
        // The point lies on the nominal bore wall and the normal is the reversed radial, pointing
        // towards the bore's axis; for i = 0 and radius 6 this gives the centre plus (6,0,0) with
        // normal (-1,0,0).
        commands.push_back(VectorTouch(Nominal(partCentre) + radial * radius, radial * -1.0));
    }
    return commands;
}

// The machine point where a line through p along d meets the plane of a surface.
Vec3 OnPlane(const VirtualSurface &plane, Vec3 p, Vec3 d)
{
    // Solves (p + d*t - plane.point) . axis = 0 for t; d must not lie in the plane, or the
    // denominator is zero.
    const double t = machine::Dot(plane.point - p, plane.axis) / machine::Dot(d, plane.axis);
    return p + d * t;
}

// The events among the notices, as (id, data).
std::vector<std::pair<MonitorEvent, Variant>> Events(Rig &sim)
{
    std::vector<std::pair<MonitorEvent, Variant>> events;
    // Every call drains all notices through TakeNotices, so a second call straight after returns
    // nothing, and prompts, waits and motions are discarded.
    for (const ControllerNotice &notice : sim.TakeNotices())
        if (notice.kind == ControllerNotice::Kind::Event)
            events.emplace_back(notice.event, notice.data);
    return events;
}

std::vector<std::string> ReportTexts(Rig &sim)
{
    std::vector<std::string> lines;
    // Keeps only report lines and takes the text in the first data element of each.
    for (auto &[id, data] : Events(sim))
        if (id == MonitorEvent::ReportLine)
            lines.push_back(data.At(0).ToString());
    return lines;
}

} // namespace

TEST(ControllerTest, InitialStateIsTheDocumentedOne)
{
    Rig sim;
    EXPECT_FALSE(sim.controller.Inches());
    EXPECT_TRUE(sim.controller.MpOnLine());
    EXPECT_FALSE(sim.controller.Tip0Calibrated());
    EXPECT_EQ(sim.controller.ActiveFrame(), 0);
    EXPECT_FALSE(sim.controller.FrameExists(16));
    EXPECT_EQ(sim.controller.S6A(1), 0);
    EXPECT_EQ(sim.controller.S6A(2), 0);
    EXPECT_EQ(sim.controller.WorkPlane(), 2);
    // TU without arguments is a query; the answer is read back through s7, S8 and S10.
    sim.Execute("TU");
    // The three move tolerances start at 0.5 each.
    EXPECT_DOUBLE_EQ(sim.controller.s7(), 0.5);
    EXPECT_DOUBLE_EQ(sim.controller.S8(), 0.5);
    EXPECT_DOUBLE_EQ(sim.controller.S10(), 0.5);
}

TEST(ControllerTest, UnitsFollowInAndMe)
{
    Rig sim;
    sim.Execute("IN");
    EXPECT_TRUE(sim.controller.Inches());
    sim.Execute("ME");
    EXPECT_FALSE(sim.controller.Inches());
}

TEST(ControllerTest, ToleranceCommandsSetAndAnswer)
{
    Rig sim;
    sim.ExecuteBatch({"TU 0.5,0.5,0.25", "TV 0.1,0.2,0.3"});
    sim.Execute("TU");
    EXPECT_DOUBLE_EQ(sim.controller.s7(), 0.5);
    EXPECT_DOUBLE_EQ(sim.controller.S8(), 0.5);
    EXPECT_DOUBLE_EQ(sim.controller.S10(), 0.25);
    // The same accessors now hold the TV answer, so they always show the latest query, whichever
    // command asked.
    sim.Execute("TV");
    EXPECT_DOUBLE_EQ(sim.controller.s7(), 0.1);
    EXPECT_DOUBLE_EQ(sim.controller.S10(), 0.3);
    // A malformed tolerance leaves the old one and reports an error.
    sim.TakeNotices();
    sim.Execute("TU 1,x,1");
    auto events = Events(sim);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].first, MonitorEvent::Error);
    sim.Execute("TU");
    // Still 0.5 from the TU set above, so the rejected command changed nothing.
    EXPECT_DOUBLE_EQ(sim.controller.s7(), 0.5);
}

TEST(ControllerTest, ParkSequenceRestoresTolerances)
{
    // The command sequence a PARK keyword sends: the tolerances read before are put back.
    Rig sim;
    sim.Execute("TU 0.5,0.5,0.25");
    sim.Execute("TU");
    Vec3 before {sim.controller.s7(), sim.controller.S8(), sim.controller.S10()};
    // Loosens the tolerances, parks, then restores the values that were read before, as the PARK
    // sequence does.
    sim.ExecuteBatch({"TU 1,1,1", "PK", "WM XI0", "TU 0.5,0.5,0.25"});
    // The move tolerance in z is back at the 0.25 set before the park.
    EXPECT_DOUBLE_EQ(sim.controller.MoveTolerance().z, before.z);
    // PK left the probe at the park height.
    EXPECT_DOUBLE_EQ(sim.controller.MachinePosition().z, Controller::ParkPosition().z);
}

TEST(ControllerTest, ReferenceFramesSaveTestRecallDelete)
{
    Rig sim;
    // RT asks whether a frame exists and answers 0 or 1 in s7; frame 16 has not been saved yet.
    sim.Execute("RT 16");
    EXPECT_EQ(sim.controller.s7(), 0);
    // The name travels between @ signs, and saving makes the frame active.
    sim.Execute("SR 16,@Machine Alignment@");
    EXPECT_EQ(sim.controller.FrameName(16), "Machine Alignment");
    EXPECT_EQ(sim.controller.ActiveFrame(), 16);
    sim.Execute("RT 16");
    EXPECT_EQ(sim.controller.s7(), 1);
    sim.Execute("RT 3");
    EXPECT_EQ(sim.controller.s7(), 0);
    sim.TakeNotices();
    // Drains first so the recall's event stands alone; its data is (0, 16).
    sim.Execute("RR 16");
    auto events = Events(sim);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].first, MonitorEvent::RefFrame);
    EXPECT_EQ(events[0].second.At(0).ToLong(), 0);
    EXPECT_EQ(events[0].second.At(1).ToLong(), 16);
    // After the delete the frame no longer tests as present and the active frame falls back to 0.
    sim.Execute("DR 16");
    sim.Execute("RT 16");
    EXPECT_EQ(sim.controller.s7(), 0);
    EXPECT_EQ(sim.controller.ActiveFrame(), 0);
    sim.TakeNotices();
    // Recalling a frame that was never saved gives an error and leaves frame 0 active.
    sim.Execute("RR 5");
    events = Events(sim);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].first, MonitorEvent::Error);
    EXPECT_EQ(sim.controller.ActiveFrame(), 0);
}

TEST(ControllerTest, RecalledFrameRestoresItsOrigin)
{
    Rig sim;
    // In frame 0 the readout equals the machine position, here 100,50,-20.
    sim.Execute("AM 100,50,-20");
    // Puts the origin at the current point, so the readout reads 0,0,0 here.
    sim.Execute("ES 0,0,0");
    sim.Execute("SR 1,@Part@");
    EXPECT_NEAR(sim.controller.Position().x, 0, 1e-9);
    // Frame 0 has the machine origin again, so x reads 100.
    sim.Execute("RR 0");
    EXPECT_NEAR(sim.controller.Position().x, 100, 1e-9);
    // Frame 1 brings back the origin that was set at the current point, so y reads 0 again.
    sim.Execute("RR 1");
    EXPECT_NEAR(sim.controller.Position().y, 0, 1e-9);
}

TEST(ControllerTest, SkipSectionIsRecordedButNotExecuted)
{
    Rig sim;
    // The batches of a suppressed REPEAT block with an alternative skip section.
    sim.ExecuteBatch({"S1", "AM 10,0,0", "S0", "AM 20,0,0", "S1", "S0", "IN"});
    EXPECT_NEAR(sim.controller.Position().x, 20.0 / 25.4, 1e-9);
    EXPECT_TRUE(sim.controller.Inches());
    // All seven commands are recorded, the skipped one too.
    EXPECT_EQ(sim.controller.Transcript().size(), 7u);
    EXPECT_FALSE(sim.controller.Skipping());
    // ME falls inside an open S1, so the units stay inches and skipping is still on when the batch
    // ends.
    sim.ExecuteBatch({"S1", "ME", "XY"});
    EXPECT_TRUE(sim.controller.Inches());
    EXPECT_TRUE(sim.controller.Skipping());
}

TEST(ControllerTest, TranscriptKeepsEveryCommandInOrder)
{
    Rig sim;
    // An unknown code and an error command are recorded verbatim alongside the rest.
    std::vector<std::string> batch = {"SD 10.0000", "QQ unknown", "~E -14,BB X", "ME"};
    sim.ExecuteBatch(batch);
    EXPECT_EQ(sim.controller.Transcript(), batch);
}

TEST(ControllerTest, UnknownAndErrorCommandsPostErrorEvents)
{
    struct Row
    {
        const char *command;
        int32_t number;
    };
    // QQ is unknown and gets error 1001; ~E posts the number it carries itself.
    const Row rows[] = {{"QQ 1", 1001}, {"~E -14,BB X", -14}, {"~E -21,BB LONGERNAME11", -21}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.command);
        // A fresh rig per row keeps one row's notices out of the next.
        Rig sim;
        sim.Execute(row.command);
        auto events = Events(sim);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].first, MonitorEvent::Error);
        EXPECT_EQ(events[0].second.At(0).ToLong(), row.number);
        // The error data always has three elements: number, a middle element and the description.
        EXPECT_EQ(events[0].second.ArraySize(), 3u);
    }
    // Known codes without a modelled effect post nothing.
    Rig quiet;
    // Each of these is accepted without any notice, including the ~6 with two spaces.
    quiet.ExecuteBatch(
        {"SD 10", "SD 0.0000", "TD", "R1", "BL", "RS", "RD", "IL", "WM XI0", "~6  3"});
    EXPECT_TRUE(Events(quiet).empty());
}

TEST(ControllerTest, TheWindowsClearErrorCommandIsUnderstood)
{
    // The teach window sends it at every start and whenever the operator clears an error.
    Rig sim;
    // The code is understood both bare and with a trailing space.
    sim.Execute("%&C");
    EXPECT_TRUE(Events(sim).empty());
    sim.Execute("%&C ");
    EXPECT_TRUE(Events(sim).empty());
}

TEST(ControllerTest, StateChangesAnnounceTheirEvents)
{
    struct Row
    {
        const char *command;
        MonitorEvent id;
        int32_t kind;
        const char *value;
    };
    // A kind of -1 marks events whose data starts with the value itself instead of a kind number;
    // the default work plane is 2, and YZ and ZX announce 3 and 4.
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
        Rig sim;
        sim.Execute(row.command);
        auto events = Events(sim);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].first, row.id);
        // When there is a kind, it is in the first element and the value in the second.
        if (row.kind >= 0) {
            EXPECT_EQ(events[0].second.At(0).ToLong(), row.kind);
        }
        if (row.value) {
            const Variant &value = row.kind >= 0 ? events[0].second.At(1) : events[0].second.At(0);
            EXPECT_EQ(value.ToString(), row.value);
        }
    }
}

TEST(ControllerTest, PromptsAndWaitsBecomeNotices)
{
    Rig sim;
    // Each PM and OW becomes one notice in order; OW without text gives an empty text.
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

TEST(SplitCommandTest, TextArgumentsKeepTheirCommas)
{
    std::string code;
    std::vector<std::string_view> args;
    // The code is given in lower case and the quoted name contains a comma.
    const std::string command = "sr 16,@Machine, Alignment@";
    SplitCommand(command, code, args);
    // The code comes back upper-cased.
    EXPECT_EQ(code, "SR");
    ASSERT_EQ(args.size(), 2u);
    // The comma inside the @ quotes does not split, so there are two arguments, not three.
    EXPECT_EQ(args[1], "@Machine, Alignment@");
    EXPECT_EQ(Unquote(args[1]), "Machine, Alignment");
    // A bare code gives no arguments, and the list from the previous call is cleared.
    SplitCommand("TU", code, args);
    EXPECT_TRUE(args.empty());
}

TEST(ParseNumberTest, AgreesWithStrtodToTheLastBit)
{
    // strtod is the reference: a number is accepted when it consumes the whole text and is
    // finite, and the value is the correctly rounded double.
    std::vector<std::string> texts = {"",
                                      "+",
                                      "-",
                                      ".",
                                      "1.",
                                      ".5",
                                      "-0",
                                      "+7",
                                      "1e3",
                                      "nan",
                                      "inf",
                                      "1e400",
                                      " 2 ",
                                      "1.2.3",
                                      "0x10",
                                      "--1",
                                      "-.25",
                                      "0.1",
                                      "0.3",
                                      "123456789012345",
                                      "1234567890123456",
                                      "9007199254740993",
                                      "0.000000000000000001",
                                      "250.0000000000001",
                                      "-400.12345678901234567"};
    // A linear congruential generator with a fixed seed, so the same texts are generated on every
    // run; the shift drops the low bits, which repeat with short periods.
    uint32_t seed = 2024;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (int i = 0; i < 4000; ++i) {
        // About one text in four gets a minus sign.
        std::string t = next() % 4 == 0 ? "-" : "";
        // Zero to seven whole digits and zero to seventeen fraction digits; zero of each with no
        // point gives an empty text or a lone minus, which must be rejected.
        const int whole = static_cast<int>(next() % 8), fraction = static_cast<int>(next() % 18);
        for (int d = 0; d < whole; ++d)
            t += static_cast<char>('0' + next() % 10);
        // Four texts in five get a decimal point.
        if (next() % 5 != 0)
            t += '.';
        for (int d = 0; d < fraction; ++d)
            t += static_cast<char>('0' + next() % 10);
        texts.push_back(t);
    }
    for (const std::string &text : texts) {
        SCOPED_TRACE(text);
        // The reference trims the spaces and drops one leading plus, so " 2 " parses as 2 and "+7"
        // as 7.
        std::string trimmed(TrimSpaces(text));
        if (!trimmed.empty() && trimmed.front() == '+')
            trimmed.erase(0, 1);
        char *end = nullptr;
        // An empty text gets no strtod call; end stays null, so it is never expected to parse.
        const double reference = trimmed.empty() ? 0 : std::strtod(trimmed.c_str(), &end);
        // strtod accepts hexadecimal, ParseNumber must not, so any x rules the text out.
        const bool hex = trimmed.find_first_of("xX") != std::string::npos; // strtod only
        // A second plus after the first was dropped is rejected; nan, inf and "1e400", which
        // overflows to infinity, fail the finiteness check.
        const bool expected = !trimmed.empty() && !hex && end == trimmed.c_str() + trimmed.size()
            && std::isfinite(reference) && !trimmed.starts_with('+');
        double value = 0;
        ASSERT_EQ(ParseNumber(text, value), expected);
        if (expected) {
            // Exact equality, so ParseNumber must round to the same double as strtod down to the
            // last bit.
            EXPECT_EQ(value, reference);
            // -0 compares equal to 0, so the sign bit is checked on its own.
            EXPECT_EQ(std::signbit(value), std::signbit(reference));
        }
    }
}

TEST(ControllerTest, MalformedCommandsNeverThrowAndLeaveStateSound)
{
    // Pieces of real commands glued at random: every one is handled, none throws.
    const char *const pieces[]
        = {"AM",      "TC",    "VT",        "SR", "RR",    "DR",  "RT", "CF", "FX", "TU",
           "MF",      "MC",    "MD",        "ES", "EX",    "DF",  "~E", "~7", "PM", "OW",
           "@",       ",",     " ",         "-",  "1e400", "nan", "16", "0",  "x",  ";",
           "CIRCLE1", "@a,b@", "999999999", "-0", "S1",    "S0",  "GT"};
    // The number of pieces the random picks are taken from.
    const size_t count = sizeof pieces / sizeof pieces[0];
    uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    Rig sim;
    // Eight pending touches and a measured CIRCLE1 give later random commands a feature to refer
    // to.
    sim.ExecuteBatch(BoreTouches({55, 75, -3}, 6));
    sim.Execute("MF CIRCLE1,5,305,275,-403,0,0,1,12");
    ASSERT_NE(sim.controller.FindFeature("CIRCLE1"), nullptr);
    for (int i = 0; i < 5000; ++i) {
        std::string command;
        // One to six pieces glued together with no separator, such as "AM" + "1e400" giving
        // "AM1e400".
        int parts = 1 + next() % 6;
        for (int p = 0; p < parts; ++p)
            command += pieces[next() % count];
        EXPECT_NO_THROW(sim.Execute(command)) << command;
        // Drains notices each round so they do not pile up over 5000 commands.
        sim.TakeNotices();
        Vec3 p = sim.controller.MachinePosition();
        // Even after nan or 1e400 arguments, the machine position must stay finite.
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << command;
    }
    // 8 touches + 1 MF + 5000 random commands = 5009; commands that fail are recorded too.
    EXPECT_EQ(sim.controller.Transcript().size(), 5009u); // the circle's 8 touches, MF, 5000
}

namespace {

// Calibrates tip 0 on the table's sphere (the controller touches it itself).
void Calibrate(Rig &rig)
{
    // The sphere's centre in machine coordinates, from part point (-80,200,-30).
    rig.controller.SetCalibrationSphere(Nominal({-80, 200, -30}));
    rig.Execute("CF FX, 19.05");
    rig.TakeNotices();
    // A fatal assertion here returns only from this helper; the calling test carries on.
    ASSERT_TRUE(rig.controller.Tip0Calibrated());
}

// The error events' (number, description).
std::vector<std::pair<int32_t, std::string>> Errors(Rig &rig)
{
    std::vector<std::pair<int32_t, std::string>> errors;
    for (auto &[id, data] : Events(rig))
        if (id == MonitorEvent::Error)
            errors.emplace_back(data.At(0).ToLong(), data.At(2).ToString());
    return errors;
}

// The measured value of a report result line "R|name|characteristic|nominal|measured|...".
double Measured(const std::string &line)
{
    // Each pass moves past the next '|', so after four passes the index points at the fifth field;
    // in "R|C|X|305.0000|305.0012|..." that is 305.0012.
    size_t at = 0;
    for (int field = 0; field < 4; ++field)
        at = line.find('|', at) + 1;
    return std::stod(line.substr(at, line.find('|', at) - at));
}

} // namespace

TEST(ControllerTest, ATouchGivesTheProbeCentreWhereTheProbeMetTheActualSurface)
{
    Rig sim;
    const VirtualSurface &top = *sim.machine.Part().Find("TOP");
    // A point 20 mm above the top face and the target on it, both in machine coordinates.
    const Vec3 above = Nominal({60, 35, 20}), target = Nominal({60, 35, 0});
    sim.Execute("AM " + Number(above.x) + "," + Number(above.y) + "," + Number(above.z));
    // Switches to inches so the touch target below must be given in inches.
    sim.Execute("IN");
    const Vec3 inch = target * (1 / 25.4);
    // Eight decimals keep the inch values from losing precision in the conversion.
    sim.Execute("TC " + FormatFixed(inch.x, 8) + "," + FormatFixed(inch.y, 8) + ","
                + FormatFixed(inch.z, 8));
    auto notices = sim.TakeNotices();
    // One motion to the start point and one touch notice; notice positions are in machine
    // millimetres, even though inches are set.
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_FALSE(notices[0].touch);
    EXPECT_NEAR(notices[0].to.y, above.y, 1e-9);
    EXPECT_TRUE(notices[1].touch);
    EXPECT_NEAR(notices[1].to.x, target.x, 1e-6);
    // a corner of the measured square: the face's height there is its point's plus the twist
    const double u = machine::Dot(target - top.point, top.second);
    const double v = machine::Dot(target - top.point, machine::Cross(top.axis, top.second));
    const double twist
        = top.form * std::clamp(u / top.formU, -1.0, 1.0) * std::clamp(v / top.formV, -1.0, 1.0);
    // The probe centre stands one actual tip radius above the real face there.
    EXPECT_NEAR(notices[1].to.z, top.point.z + twist + VirtualMachine::ActualTipRadius("0"),
                0.0016);
    // The touch waits as a pending point until a feature takes it.
    ASSERT_EQ(sim.controller.PendingTouches().size(), 1u);
    // the probe stands back from the surface after the touch
    EXPECT_GT(sim.controller.Position().z, notices[1].to.z / 25.4);
}

TEST(ControllerTest, ACircleIsFittedFromItsTouchesAndReportedWithItsRoundness)
{
    // Each call builds its own rig and returns a copy of the hole surface, since the lambda's
    // deduced return type is a value and the rig is gone once it returns.
    auto measure = [](std::vector<ControllerNotice> &notices) {
        Rig sim;
        Calibrate(sim);
        sim.ExecuteBatch(BoreTouches({55, 75, -3}, 6));
        sim.TakeNotices(); // the touches' motions
        sim.Execute("MF CIRCLE1,5,305,275,-403,0,0,1,12");
        notices = sim.TakeNotices();
        return *sim.machine.Part().Find("HOLE1");
    };
    std::vector<ControllerNotice> first, second;
    const VirtualSurface hole = measure(first);
    // A second measurement with identical inputs, compared below.
    measure(second);
    ASSERT_EQ(first.size(), 8u); // feature, geometry, F, X, Y, Z, D, ROUND
    EXPECT_EQ(first[0].event, MonitorEvent::Feature);
    EXPECT_EQ(first[0].data.At(1).ToString(), "CIRCLE1");
    EXPECT_EQ(first[0].data.At(2).ToLong(), 5);
    EXPECT_EQ(first[1].event, MonitorEvent::Geometry);
    EXPECT_EQ(first[1].data.At(0).ToLong(), 5);
    EXPECT_EQ(first[1].data.At(4).ToString(), "CIRCLE1");
    EXPECT_EQ(first[1].data.ArraySize(), 9u);
    // The last geometry element is the diameter, about twice the real hole radius.
    EXPECT_NEAR(first[1].data.At(8).ToDouble(), 2 * hole.radius, 0.002);
    EXPECT_EQ(first[2].data.At(0).ToString(), "F|CIRCLE1|5");
    std::vector<std::string> lines;
    // Report lines start at the third notice: F, X, Y, Z, D and ROUND.
    for (size_t i = 2; i < first.size(); ++i)
        lines.push_back(first[i].data.At(0).ToString());
    EXPECT_EQ(lines[1].rfind("R|CIRCLE1|X|305.0000|", 0), 0u) << lines[1];
    // The X line carries the symmetric tolerances -0.1 and 0.1.
    EXPECT_NE(lines[1].find("|-0.1000|0.1000"), std::string::npos) << lines[1];
    EXPECT_NEAR(Measured(lines[1]), hole.point.x, 0.002);
    EXPECT_NEAR(Measured(lines[2]), hole.point.y, 0.002);
    // All touches lie at one height, so the circle's z is held much tighter than x and y.
    EXPECT_NEAR(Measured(lines[3]), -403, 0.0005);
    EXPECT_NEAR(Measured(lines[4]), 2 * hole.radius, 0.002);
    EXPECT_EQ(lines[5].rfind("R|CIRCLE1|ROUND|0.0000|", 0), 0u) << lines[5];
    // ROUND has an empty lower tolerance and an upper one of 0.01.
    EXPECT_EQ(lines[5].substr(lines[5].size() - 8), "||0.0100") << lines[5];
    EXPECT_NEAR(Measured(lines[5]), hole.FormRange(), 0.001);
    // the same seed, the same touches: the same report
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 2; i < first.size(); ++i)
        EXPECT_EQ(first[i].data.At(0).ToString(), second[i].data.At(0).ToString());
}

TEST(ControllerTest, TooFewPointsOrAMissIsAnErrorWithAClearText)
{
    Rig sim;
    std::vector<std::string> two = BoreTouches({55, 75, -3}, 6);
    // Keeps only the first two touches, one fewer than a circle needs.
    two.resize(2);
    sim.ExecuteBatch(two);
    sim.Execute("MF CIRCLE1,5,305,275,-403,0,0,1,12");
    auto errors = Errors(sim);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].first, 1005);
    EXPECT_EQ(errors[0].second, "Feature CIRCLE1 needs at least 3 touched points; 2 were touched");
    EXPECT_EQ(sim.controller.FindFeature("CIRCLE1"), nullptr);
    // the points went with the failed feature: the next one starts afresh
    EXPECT_TRUE(sim.controller.PendingTouches().empty());
    sim.Execute("MF PLANE1,2,0,0,0,0,0,1");
    errors = Errors(sim);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].second.find("0 were touched"), std::string::npos) << errors[0].second;

    // in the air over the table: nothing to touch
    sim.Execute("VT 0,0,-100,0,0,1");
    errors = Errors(sim);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].first, 1013);
    EXPECT_EQ(errors[0].second, "The probe found no surface near 0.0000,0.0000,-100.0000");
    EXPECT_TRUE(sim.controller.PendingTouches().empty());
    // outside the machine: the probe stays where it is
    const Vec3 before = sim.controller.MachinePosition();
    // The target is out of range, so the probe is not moved.
    sim.Execute("AM 5000,0,0");
    errors = Errors(sim);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].first, 1012);
    EXPECT_EQ(errors[0].second, "The target lies outside the machine volume");
    EXPECT_EQ(sim.controller.MachinePosition().x, before.x);
}

TEST(ControllerTest, CalibrationGivesTheTipsEffectiveDiameter)
{
    Rig sim;
    // CF without arguments asks whether the tip is calibrated; before calibration the answer is 0.
    sim.Execute("CF");
    EXPECT_EQ(sim.controller.s7(), 0);
    // the probe centres lie on a sphere one effective tip radius larger than the real sphere
    const double expected = VirtualMachine::ActualTipRadius("0")
        + (sim.machine.Part().ActualSphereDiameter() - VirtualPart::NominalSphereDiameter()) / 2;
    Calibrate(sim);
    sim.Execute("CF");
    EXPECT_EQ(sim.controller.s7(), 1);
    EXPECT_TRUE(sim.machine.Tip().calibrated);
    EXPECT_NEAR(sim.controller.TipRadius(), expected, 0.0005);
    // Calibration must not just hand back the nominal radius.
    EXPECT_NE(sim.controller.TipRadius(), VirtualMachine::NominalTipRadius());

    // touched by hand (points given), the same
    Rig manual;
    const Vec3 centre = Nominal({-80, 200, -30});
    // Seven directions: the pole, four round the equator and two tilted upwards.
    for (Vec3 n : {Vec3 {0, 0, 1}, Vec3 {1, 0, 0}, Vec3 {0, 1, 0}, Vec3 {-1, 0, 0}, Vec3 {0, -1, 0},
                   machine::Normalised({1, 1, 1}), machine::Normalised({-1, 1, 1})})
        manual.Execute(VectorTouch(centre + n * 9.525, n));
    // With touches already pending, CF takes the points given here instead of touching the sphere
    // itself.
    manual.Execute("CF FX, 19.05");
    EXPECT_TRUE(Errors(manual).empty());
    EXPECT_NEAR(manual.controller.TipRadius(), expected, 0.0007);

    // a sphere said to be larger than it is cannot calibrate the tip
    Rig wrong;
    wrong.controller.SetCalibrationSphere(centre);
    // A diameter of 25 is larger than the sphere used here, so the calibration ends in error 1005
    // and the tip stays uncalibrated.
    wrong.Execute("CF FX, 25");
    const auto errors = Errors(wrong);
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.back().first, 1005);
    EXPECT_FALSE(wrong.controller.Tip0Calibrated());
}

TEST(ControllerTest, ActualsOnlyLeavesNominalAndTolerancesEmpty)
{
    Rig sim;
    // A touch on the left face, approached from outside in +x.
    sim.Execute(VectorTouch(Nominal({0, 75, -10}), {-1, 0, 0}));
    sim.Execute("MA POINT1,1,250,275,-410");
    auto lines = ReportTexts(sim);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "F|POINT1|1");
    // The actual value follows an empty nominal field.
    EXPECT_EQ(lines[1].rfind("R|POINT1|X||250.0", 0), 0u) << lines[1];
    // Both tolerance fields stay empty, so the line ends in two bars.
    EXPECT_EQ(lines[1].substr(lines[1].size() - 2), "||");
}

TEST(ControllerTest, ReportDecimalsFollowS6AAndAPlaneReportsItsFlatness)
{
    Rig sim;
    Calibrate(sim);
    // The two decimal counts are read back as S6A(1) and S6A(2).
    sim.controller.SetDecimals(2, 3);
    EXPECT_EQ(sim.controller.S6A(1), 2);
    EXPECT_EQ(sim.controller.S6A(2), 3);
    for (Vec3 corner : {Vec3 {60, 35, 0}, Vec3 {140, 35, 0}, Vec3 {60, 115, 0}, Vec3 {140, 115, 0},
                        Vec3 {100, 35, 0}})
        sim.Execute(VectorTouch(Nominal(corner), {0, 0, 1}));
    sim.Execute("MF PLANE1,2,350,275,-400,0,0,1");
    auto lines = ReportTexts(sim);
    ASSERT_EQ(lines.size(), 5u);
    // The Z line shows two decimals, so both nominal and measured are rounded to hundredths.
    EXPECT_EQ(lines[3].rfind("R|PLANE1|Z|-400.00|-399.98|", 0), 0u) << lines[3];
    EXPECT_EQ(lines[4].rfind("R|PLANE1|FLAT|0.00|0.00||0.01", 0), 0u) << lines[4];
    sim.controller.SetDecimals(4, 3);
    // These touches are given directly in machine coordinates, not through Nominal.
    sim.ExecuteBatch({"VT 310,235,-400,0,0,1", "VT 390,235,-400,0,0,1", "VT 310,315,-400,0,0,1",
                      "VT 390,315,-400,0,0,1", "VT 350,235,-400,0,0,1"});
    sim.Execute("MF PLANE2,2,350,275,-400,0,0,1");
    lines = ReportTexts(sim);
    ASSERT_EQ(lines.size(), 5u);
    const VirtualSurface &top = *sim.machine.Part().Find("TOP");
    // With four decimals the measured height agrees with the real top face to 0.002.
    EXPECT_NEAR(Measured(lines[3]), top.point.z, 0.002) << lines[3];
    EXPECT_NEAR(Measured(lines[4]), top.FormRange(), 0.001) << lines[4];
}

TEST(ControllerTest, DeleteFeatureRemovesAndAnnounces)
{
    Rig sim;
    sim.Execute(VectorTouch(Nominal({0, 75, -10}), {-1, 0, 0}));
    sim.Execute("MF POINT1,1,250,275,-410");
    sim.TakeNotices();
    // The lower-case name still finds POINT1.
    sim.Execute("DF point1");
    auto events = Events(sim);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].first, MonitorEvent::Feature);
    EXPECT_EQ(events[0].second.At(0).ToLong(), 1);
    EXPECT_EQ(events[0].second.At(1).ToString(), "POINT1");
    EXPECT_EQ(sim.controller.FindFeature("POINT1"), nullptr);
    // A second delete of the same name is an error.
    sim.Execute("DF POINT1");
    events = Events(sim);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].first, MonitorEvent::Error);
}

TEST(ControllerTest, PointsConstructionAndDistanceAreWhereThePartIs)
{
    Rig sim;
    Calibrate(sim);
    const Vec3 left = Nominal({0, 75, -10}), right = Nominal({200, 75, -10});
    sim.ExecuteBatch({VectorTouch(left, {-1, 0, 0}), "MF POINT1,1,250,275,-410",
                      VectorTouch(right, {1, 0, 0}), "MF POINT2,1,450,275,-410"});
    EXPECT_TRUE(Errors(sim).empty());
    const VirtualPart &part = sim.machine.Part();
    // Where a line along x through the touch meets the real left face, which is the contact point
    // the feature should give.
    const Vec3 a = OnPlane(*part.Find("LEFT"), left, {1, 0, 0});
    const Vec3 b = OnPlane(*part.Find("RIGHT"), right, {1, 0, 0});
    const Feature *point1 = sim.controller.FindFeature("POINT1");
    ASSERT_NE(point1, nullptr);
    EXPECT_NEAR(point1->position.x, a.x, 0.002);
    // The touch moved along x only, so y is held much tighter.
    EXPECT_NEAR(point1->position.y, a.y, 1e-4);
    // POINT3 is constructed from POINT1 and POINT2 and lies halfway between them.
    sim.Execute("MC POINT3,1,POINT1,POINT2");
    const Feature *mid = sim.controller.FindFeature("POINT3");
    ASSERT_NE(mid, nullptr);
    EXPECT_NEAR(mid->position.x, (a.x + b.x) / 2, 0.002);
    sim.TakeNotices();
    sim.Execute("MD DIST1,POINT1,POINT2");
    auto lines = ReportTexts(sim);
    ASSERT_EQ(lines.size(), 2u);
    // The distance's feature line carries 19 as its kind number.
    EXPECT_EQ(lines[0], "F|DIST1|19");
    const std::string prefix = "R|DIST1|DIST||";
    ASSERT_EQ(lines[1].rfind(prefix, 0), 0u) << lines[1];
    // The reported distance is the length between the two real contact points.
    EXPECT_NEAR(std::stod(lines[1].substr(prefix.size())), machine::Length(b - a), 0.002);
    EXPECT_EQ(sim.controller.NextFeatureNumber(), 4);

    // the origin on a feature: the readout reads 0 there
    sim.Execute("ES POINT1");
    sim.controller.SetMachinePosition(point1->position);
    EXPECT_NEAR(sim.controller.Position().x, 0, 1e-9);
    EXPECT_NEAR(sim.controller.Position().z, 0, 1e-9);
}

TEST(ControllerTest, AlignmentOnTheTurnedBlockRecoversItsTurn)
{
    Rig sim;
    Calibrate(sim);
    std::vector<std::string> commands;
    // Five touches on the top face: the four corners and one more along the front edge.
    for (Vec3 corner : {Vec3 {60, 35, 0}, Vec3 {140, 35, 0}, Vec3 {60, 115, 0}, Vec3 {140, 115, 0},
                        Vec3 {100, 35, 0}})
        commands.push_back(VectorTouch(Nominal(corner), {0, 0, 1}));
    commands.push_back("MF PLANE1,2,350,275,-400,0,0,1");
    // Five touches along the front face, approached from outside in +y.
    for (double x : {10.0, 55.0, 100.0, 145.0, 190.0})
        commands.push_back(VectorTouch(Nominal({x, 0, -10}), {0, -1, 0}));
    commands.push_back("MF LINE2,3,260,200,-410,180,0,0");
    commands.push_back(VectorTouch(Nominal({0, 75, -10}), {-1, 0, 0}));
    commands.push_back("MF POINT3,1,250,275,-410");
    for (const char *align :
         {"LV PLANE1", "MO LINE2", "EZ PLANE1", "EY LINE2", "EX POINT3", "SR 1,@Part Alignment@"})
        commands.push_back(align);
    sim.ExecuteBatch(commands);
    EXPECT_TRUE(Errors(sim).empty());
    const auto &frame = sim.controller.System().GetFrame();
    // The frame's turn about z, from the first column of its rotation.
    const double turn = std::atan2(frame.rotation(1, 0), frame.rotation(0, 0));
    EXPECT_NEAR(turn, sim.machine.Part().BlockRotation(), 1e-5);
    // A z-z term of 1 means the frame's z axis is not tilted.
    EXPECT_NEAR(frame.rotation(2, 2), 1, 1e-9);
    // the faces the frame was set on read 0 on their axes
    const VirtualPart &part = sim.machine.Part();
    EXPECT_NEAR(sim.controller.ToCurrent(part.Find("LEFT")->point).x, 0, 0.002);
    EXPECT_NEAR(sim.controller.ToCurrent(part.Find("FRONT")->point).y, 0, 0.002);
    EXPECT_NEAR(sim.controller.ToCurrent(part.Find("TOP")->point).z, 0, 0.002);
    // and a bore measured now reads where the drawing has it, to its real errors
    const VirtualSurface &hole = *part.Find("HOLE2");
    const Vec3 partCentre = {145, 75, -3};
    std::vector<std::string> bore;
    // These touches are built in part coordinates without Nominal, because the frame saved above
    // is active and command points are read in it.
    for (int i = 0; i < 8; ++i) {
        const double angle = i * 3.14159265358979323846 / 4;
        const Vec3 radial {std::cos(angle), std::sin(angle), 0};
        const Vec3 p = partCentre + radial * 6;
        bore.push_back("VT " + Number(p.x) + "," + Number(p.y) + "," + Number(p.z) + ","
                       + Number(-radial.x) + "," + Number(-radial.y) + ",0");
    }
    sim.ExecuteBatch(bore);
    sim.Execute("MF CIRCLE4,5,145,75,-3,0,0,1,12");
    EXPECT_TRUE(Errors(sim).empty());
    const Feature *circle = sim.controller.FindFeature("CIRCLE4");
    ASSERT_NE(circle, nullptr);
    // Both the fitted centre and the real hole centre are compared in the current frame.
    const Vec3 inPart = sim.controller.ToCurrent(circle->position);
    const Vec3 expected = sim.controller.ToCurrent(hole.point);
    EXPECT_NEAR(inPart.x, expected.x, 0.002);
    EXPECT_NEAR(inPart.y, expected.y, 0.002);
}

TEST(ControllerTest, TouchedPointsAreKeptWithTheirFeature)
{
    Rig sim;
    // Keeps each touched point, so it can be read back with the feature that used it.
    sim.controller.KeepTouchedPoints(true);
    sim.ExecuteBatch(BoreTouches({55, 75, -3}, 6));
    sim.Execute("MF CIRCLE1,5,305,275,-403,0,0,1,12");
    sim.Execute(VectorTouch(Nominal({0, 75, -10}), {-1, 0, 0}));
    // Without the argument only the points bound to a feature come back, here the eight of
    // CIRCLE1.
    auto named = sim.controller.TakeTouchedPoints();
    ASSERT_EQ(named.size(), 8u);
    for (const TouchedPoint &point : named) {
        EXPECT_EQ(point.feature, "CIRCLE1");
        // Each approach direction has unit length.
        EXPECT_NEAR(machine::Length(point.approach), 1, 1e-12);
    }
    // With true the loose touch is returned as well, with an empty feature name; its approach is
    // +x, opposite to the -x normal it was given.
    auto rest = sim.controller.TakeTouchedPoints(true);
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_EQ(rest[0].feature, "");
    EXPECT_NEAR(rest[0].approach.x, 1, 1e-12);
}
