/*
 * Checks the sidebar catalogue. For each sidebar and each CatalogueState that StateFor builds from
 * a teach mode and machine flags, SidebarEntries must return exactly the listed entries in order.
 * ExpectRows compares each entry's command string, two numeric fields, image, grid row and grid
 * column. The per-sidebar tests fix the command wording, including how the measure wizard and the
 * measure-only switches are spliced into commands in each mode. The closing tests sweep every
 * combination from EveryState and check rules that must hold everywhere: buttons fit the frame
 * without overlapping, and each button is a push button with a distinct, non-empty command.
 */
#include "CatalogueRows.h"

#include "services/ScreenRes.h"

#include <cmath>
#include <set>

namespace korvel::test {
namespace {

// Short aliases for the TeachMode values keep the state tables and loops compact; kNone is the
// state before the first mode switch.
constexpr int kNone = TeachMode::None;
constexpr int kRun = TeachMode::Run;
constexpr int kMeasure = TeachMode::Measure;
constexpr int kProgram = TeachMode::Program;

// --- File

TEST(SidebarCatalogue, FileSidebarPerMode)
{
    // Program mode puts the five file commands on rows 2, 8 and 14 in columns 1 and 7, with the
    // exit button alone at column 4 on the last row.
    ExpectRows(SidebarEntries(Sidebar::File, StateFor(kProgram)),
               {{"NEW", 44024, 44025, 2, 2, 1},
                {"OPEN", 44026, 44027, 3, 2, 7},
                {"SAVE", 44028, 44029, 4, 8, 1},
                {"SAVEAS", 44030, 44031, 59, 8, 7},
                {"EXITREQUEST", 44032, 44033, 48, 14, 4}},
               "Program");
    // Measure mode keeps only MEASURE and the exit button. MEASURE shares its first number with
    // Program's NEW, and exit sits on row 12 here rather than row 14.
    ExpectRows(SidebarEntries(Sidebar::File, StateFor(kMeasure)),
               {{"MEASURE", 44024, 44306, 2, 4, 4}, {"EXITREQUEST", 44032, 44033, 48, 12, 4}},
               "Measure");
    // Run mode swaps in run, repeat and the two run launchers on the same rows 2 and 8, columns 1
    // and 7, keeping the same exit entry.
    ExpectRows(SidebarEntries(Sidebar::File, StateFor(kRun)),
               {{"RUN", 44034, 44035, 0, 2, 1},
                {"REPEAT", 44036, 44037, 1, 2, 7},
                {"RUNAPPLICATIONS", 44038, 44039, 54, 8, 1},
                {"RUNUTILITIES", 44040, 44041, 58, 8, 7},
                {"EXITREQUEST", 44032, 44033, 48, 14, 4}},
               "Run");
    // With no mode chosen yet, the File sidebar offers nothing.
    EXPECT_TRUE(SidebarEntries(Sidebar::File, StateFor(kNone)).empty());
}

// --- Measure

TEST(SidebarCatalogue, MeasureSidebarProgramMode)
{
    // Program mode lays the twelve measure tasks out in a 4 by 3 grid, rows 0, 5, 10 and 15 by
    // columns 0, 4 and 8, read left to right. Every command goes through the default
    // MeasureTasks.Measure wizard except the bolt circle, which names its own task.
    ExpectRows(SidebarEntries(Sidebar::Measure, StateFor(kProgram)),
               {{"TEACHAUTODATUM MeasureTasks.Measure Point", 44042, 44043, 5, 0, 0},
                {"TEACHAUTODATUM MeasureTasks.Measure Line", 44044, 44045, 6, 0, 4},
                {"TEACHAUTODATUM MeasureTasks.Measure Circle", 44046, 44047, 7, 0, 8},
                {"TEACHAUTODATUM MeasureTasks.Measure Plane", 44048, 44049, 8, 5, 0},
                {"TEACHAUTODATUM MeasureTasks.Measure Cone", 44050, 44051, 9, 5, 4},
                {"TEACHAUTODATUM MeasureTasks.Measure Cylinder", 44052, 44053, 10, 5, 8},
                {"TEACHAUTODATUM MeasureTasks.Measure Width", 44054, 44055, 11, 10, 0},
                {"TEACHAUTODATUM MeasureTasks.Measure Sphere", 44056, 44057, 12, 10, 4},
                {"TEACHAUTODATUM MeasureTasks.Measure Ellipse", 44058, 44059, 13, 10, 8},
                {"TEACHAUTODATUM MeasureTasks.Measure OffsetPlane", 44060, 44061, 14, 15, 0},
                {"TEACHAUTODATUM BoltCircleTasks.Measure Circle", 44062, 44063, 15, 15, 4},
                {"TEACHAUTODATUM MeasureTasks.Measure StepCylinder", 44064, 44065, 16, 15, 8}},
               "Program");
}

// In Measure mode each command uses state.measureWizard in place of the default wizard and appends
// s. The grid and numbers match the Program-mode layout; only the command text changes.
TEST(SidebarCatalogue, MeasureSidebarMeasureModeWithAnotherWizard)
{
    CatalogueState state = StateFor(kMeasure);
    state.measureWizard = "AcmeProbe.Wizard";
    const std::string s = " /MEASUREONLY /ACTUALSONLY";
    ExpectRows(SidebarEntries(Sidebar::Measure, state),
               {{"TEACHAUTODATUM AcmeProbe.Wizard Point" + s, 44042, 44043, 5, 0, 0},
                {"TEACHAUTODATUM AcmeProbe.Wizard Line" + s, 44044, 44045, 6, 0, 4},
                {"TEACHAUTODATUM AcmeProbe.Wizard Circle" + s, 44046, 44047, 7, 0, 8},
                {"TEACHAUTODATUM AcmeProbe.Wizard Plane" + s, 44048, 44049, 8, 5, 0},
                {"TEACHAUTODATUM AcmeProbe.Wizard Cone" + s, 44050, 44051, 9, 5, 4},
                {"TEACHAUTODATUM AcmeProbe.Wizard Cylinder" + s, 44052, 44053, 10, 5, 8},
                {"TEACHAUTODATUM AcmeProbe.Wizard Width" + s, 44054, 44055, 11, 10, 0},
                {"TEACHAUTODATUM AcmeProbe.Wizard Sphere" + s, 44056, 44057, 12, 10, 4},
                {"TEACHAUTODATUM AcmeProbe.Wizard Ellipse" + s, 44058, 44059, 13, 10, 8},
                {"TEACHAUTODATUM AcmeProbe.Wizard OffsetPlane" + s, 44060, 44061, 14, 15, 0},
                // The bolt circle task is fixed: neither the wizard nor the suffix.
                {"TEACHAUTODATUM BoltCircleTasks.Measure Circle", 44062, 44063, 15, 15, 4},
                {"TEACHAUTODATUM AcmeProbe.Wizard StepCylinder" + s, 44064, 44065, 16, 15, 8}},
               "Measure, other wizard");
    // The documented example with the default wizard.
    EXPECT_EQ(SidebarEntries(Sidebar::Measure, StateFor(kMeasure))[0].command,
              "TEACHAUTODATUM MeasureTasks.Measure Point /MEASUREONLY /ACTUALSONLY");
}

// --- Construct

TEST(SidebarCatalogue, ConstructSidebarBothTeachingModes)
{
    // Construct commands pass the measure wizard as a quoted /MEASURE value. In Measure mode the
    // measure-only switches go inside those quotes with doubled slashes, unlike the single slashes
    // appended to Measure sidebar commands. Layout and numbers are the same in both modes.
    const std::vector<std::tuple<int, std::string>> modes
        = {{kProgram, " /MEASURE=\"MeasureTasks.Measure\""},
           {kMeasure, " /MEASURE=\"MeasureTasks.Measure //MEASUREONLY //ACTUALSONLY\""}};
    // Each mode must yield nine construct agents on rows 0, 4, 8 and 12 in columns 1 and 7, with
    // the ninth alone on row 16 at column 4.
    for (const auto &[mode, q] : modes) {
        ExpectRows(SidebarEntries(Sidebar::Construct, StateFor(mode)),
                   {{"TEACHAUTODATUM ConstructTasks.PointAgent" + q, 44066, 44067, 5, 0, 1},
                    {"TEACHAUTODATUM ConstructTasks.CircleAgent" + q, 44068, 44069, 7, 0, 7},
                    {"TEACHAUTODATUM ConstructTasks.PlaneAgent" + q, 44070, 44071, 8, 4, 1},
                    {"TEACHAUTODATUM ConstructTasks.LineAgent" + q, 44072, 44073, 6, 4, 7},
                    {"TEACHAUTODATUM ConstructTasks.ConeAgent" + q, 44074, 44075, 9, 8, 1},
                    {"TEACHAUTODATUM ConstructTasks.CylinderAgent" + q, 44076, 44077, 10, 8, 7},
                    {"TEACHAUTODATUM ConstructTasks.SphereAgent" + q, 44078, 44079, 12, 12, 1},
                    {"TEACHAUTODATUM ConstructTasks.EllipseAgent" + q, 44080, 44081, 13, 12, 7},
                    {"TEACHAUTODATUM ConstructTasks.WidthAgent" + q, 44082, 44083, 11, 16, 4}},
                   "mode " + std::to_string(mode));
    }
    // The documented examples, character for character.
    EXPECT_EQ(SidebarEntries(Sidebar::Construct, StateFor(kProgram))[0].command,
              R"(TEACHAUTODATUM ConstructTasks.PointAgent /MEASURE="MeasureTasks.Measure")");
    // The raw string literal keeps the embedded quotes and doubled slashes exact, so this pins the
    // Measure-mode text byte for byte.
    EXPECT_EQ(
        SidebarEntries(Sidebar::Construct, StateFor(kMeasure))[0].command,
        R"(TEACHAUTODATUM ConstructTasks.PointAgent /MEASURE="MeasureTasks.Measure //MEASUREONLY //ACTUALSONLY")");
}

// --- Relations

TEST(SidebarCatalogue, RelationsSidebarProgramMode)
{
    // In Program mode the relation agents take an unquoted /MEASURE value, unlike the quoted form
    // the Construct sidebar uses. The last button is a plain cylinder measurement rather than an
    // agent.
    ExpectRows(SidebarEntries(Sidebar::Relations, StateFor(kProgram)),
               {{"TEACHAUTODATUM RelationTasks.PositionAgent /MEASURE=MeasureTasks.Measure", 44084,
                 44085, 17, 0, 1},
                {"TEACHAUTODATUM RelationTasks.DistanceAgent /MEASURE=MeasureTasks.Measure", 44086,
                 44087, 18, 0, 7},
                {"TEACHAUTODATUM RelationTasks.AngleAgent /MEASURE=MeasureTasks.Measure", 44088,
                 44089, 19, 4, 1},
                {"TEACHAUTODATUM RelationTasks.AngularityAgent /MEASURE=MeasureTasks.Measure",
                 44090, 44091, 20, 4, 7},
                {"TEACHAUTODATUM RelationTasks.PerpendicularityAgent /MEASURE=MeasureTasks.Measure",
                 44092, 44093, 21, 8, 1},
                {"TEACHAUTODATUM RelationTasks.ParallelismAgent /MEASURE=MeasureTasks.Measure",
                 44094, 44095, 22, 8, 7},
                {"TEACHAUTODATUM RelationTasks.CircularRunoutAgent /MEASURE=MeasureTasks.Measure",
                 44096, 44097, 23, 12, 1},
                {"TEACHAUTODATUM RelationTasks.TotalRunoutAgent /MEASURE=MeasureTasks.Measure",
                 44098, 44099, 24, 12, 7},
                {"TEACHAUTODATUM RelationTasks.ConcCoaxAgent /MEASURE=MeasureTasks.Measure", 44100,
                 44101, 25, 16, 1},
                {"TEACHAUTODATUM MeasureTasks.Measure Cylinder", 44102, 44103, 26, 16, 7}},
               "Program");
}

// In Measure mode only the first five relation agents, Position through Perpendicularity, switch
// to the quoted measure-only /MEASURE value. The remaining four keep the Program-mode unquoted
// form, and the cylinder button is unchanged.
TEST(SidebarCatalogue, RelationsSidebarMeasureModeQuotesOnlyTheFirstFive)
{
    const std::string q = R"( /MEASURE="MeasureTasks.Measure //MEASUREONLY //ACTUALSONLY")";
    ExpectRows(SidebarEntries(Sidebar::Relations, StateFor(kMeasure)),
               {{"TEACHAUTODATUM RelationTasks.PositionAgent" + q, 44084, 44085, 17, 0, 1},
                {"TEACHAUTODATUM RelationTasks.DistanceAgent" + q, 44086, 44087, 18, 0, 7},
                {"TEACHAUTODATUM RelationTasks.AngleAgent" + q, 44088, 44089, 19, 4, 1},
                {"TEACHAUTODATUM RelationTasks.AngularityAgent" + q, 44090, 44091, 20, 4, 7},
                {"TEACHAUTODATUM RelationTasks.PerpendicularityAgent" + q, 44092, 44093, 21, 8, 1},
                {"TEACHAUTODATUM RelationTasks.ParallelismAgent /MEASURE=MeasureTasks.Measure",
                 44094, 44095, 22, 8, 7},
                {"TEACHAUTODATUM RelationTasks.CircularRunoutAgent /MEASURE=MeasureTasks.Measure",
                 44096, 44097, 23, 12, 1},
                {"TEACHAUTODATUM RelationTasks.TotalRunoutAgent /MEASURE=MeasureTasks.Measure",
                 44098, 44099, 24, 12, 7},
                {"TEACHAUTODATUM RelationTasks.ConcCoaxAgent /MEASURE=MeasureTasks.Measure", 44100,
                 44101, 25, 16, 1},
                {"TEACHAUTODATUM MeasureTasks.Measure Cylinder", 44102, 44103, 26, 16, 7}},
               "Measure");
}

// --- Probe

TEST(SidebarCatalogue, ProbeSidebarPerModeAndProbeHead)
{
    // One probe-sidebar expectation: the mode and whether a probe head is present, plus the
    // command prefix and suffix they should produce.
    struct Case
    {
        int mode;
        bool probeHead;
        std::string prefix, suffix;
    };
    // Program mode posts the probe commands with a TEACH prefix. Every other mode, kNone included,
    // uses INTERRUPT and appends /NOCODE. The probe head flag never changes the wording.
    const Case cases[] = {
        {kProgram, true, "TEACH ", ""},
        {kProgram, false, "TEACH ", ""},
        {kMeasure, true, "INTERRUPT ", " /NOCODE"},
        {kMeasure, false, "INTERRUPT ", " /NOCODE"},
        {kRun, true, "INTERRUPT ", " /NOCODE"},
        {kRun, false, "INTERRUPT ", " /NOCODE"},
        // Before the first mode switch the sidebar takes its Measure and Run form.
        {kNone, true, "INTERRUPT ", " /NOCODE"},
    };
    for (const Case &c : cases) {
        const std::string p = c.prefix, s = c.suffix;
        std::vector<Row> rows;
        // With a probe head, four buttons fill rows 0, 5, 10 and 15 in column 4, the last being
        // PROBEANGLEA. Without a head that button is gone and the remaining three spread over rows
        // 2, 8 and 14.
        if (c.probeHead) {
            rows = {{p + "TipSelectTasks.SelectTip" + s, 44104, 44105, 27, 0, 4},
                    {p + "MachineTasks.Agent LOCATESPHERE" + s, 44227, 44228, 64, 5, 4},
                    {p + "TipCalibrateTasks.CalibrateTip" + s, 44106, 44107, 28, 10, 4},
                    {p + "MachineTasks.Agent PROBEANGLEA" + s, 44108, 44109, 29, 15, 4}};
        } else {
            rows = {{p + "TipSelectTasks.SelectTip" + s, 44104, 44105, 27, 2, 4},
                    {p + "MachineTasks.Agent LOCATESPHERE" + s, 44227, 44228, 64, 8, 4},
                    {p + "TipCalibrateTasks.CalibrateTip" + s, 44106, 44107, 28, 14, 4}};
        }
        // On-line and DCC are both set, so only the mode and the probe head flag vary across
        // cases.
        ExpectRows(SidebarEntries(Sidebar::Probe, StateFor(c.mode, true, true, c.probeHead)), rows,
                   "mode " + std::to_string(c.mode) + (c.probeHead ? " probe head" : " no head"));
    }
    // Uses StateFor(kRun) with its default flags and checks the composed first command literally.
    EXPECT_EQ(SidebarEntries(Sidebar::Probe, StateFor(kRun))[0].command,
              "INTERRUPT TipSelectTasks.SelectTip /NOCODE");
}

// --- Orient

TEST(SidebarCatalogue, OrientSidebarInBothTeachingModes)
{
    // Orient commands are identical in Program and Measure modes. AUTODATUM is posted bare while
    // the rest are TEACH commands. The work plane selector sits alone on row 0, with nine buttons
    // in a 3 by 3 grid below.
    for (int mode : {kProgram, kMeasure}) {
        ExpectRows(SidebarEntries(Sidebar::Orient, StateFor(mode)),
                   {{"TEACH WorkPlaneTasks.SelectPlane", 44110, 44111, 56, 0, 4},
                    {"AUTODATUM", 44112, 44113, 30, 5, 0},
                    {"TEACH MachineTasks.Agent OFFSETANGLE", 44114, 44115, 31, 5, 4},
                    {"TEACH MachineTasks.Agent OFFSETCOORDINATES", 44396, 44397, 66, 5, 8},
                    {"TEACH MachineTasks.Agent AUTOLEVEL", 44116, 44117, 32, 10, 0},
                    {"TEACH MachineTasks.Agent ESTABLISHOFFSET", 44118, 44119, 33, 10, 4},
                    {"TEACH MachineTasks.Agent SETORIGIN", 44120, 44121, 34, 10, 8},
                    {"TEACH MachineTasks.Agent SAVEDATUM", 44122, 44123, 35, 15, 0},
                    {"TEACH MachineTasks.Agent RECALLDATUM", 44124, 44125, 36, 15, 4},
                    {"TEACH MachineTasks.Agent DELETEDATUM", 44126, 44127, 37, 15, 8}},
                   "mode " + std::to_string(mode));
    }
}

TEST(SidebarCatalogue, TeachingSidebarsAreEmptyFramesInRunModeAndBeforeTheFirstSwitch)
{
    // Run mode and the kNone state leave the teaching sidebars empty. Supplemental is checked only
    // for kNone, because Run mode fills it.
    for (int mode : {kRun, kNone}) {
        for (int sidebar : {Sidebar::Measure, Sidebar::Construct, Sidebar::Relations,
                            Sidebar::Orient, Sidebar::Supplemental}) {
            if (mode == kRun && sidebar == Sidebar::Supplemental)
                continue; // Run mode offers two supplemental commands
            EXPECT_TRUE(SidebarEntries(sidebar, StateFor(mode)).empty())
                << "sidebar " << sidebar << " mode " << mode;
        }
    }
    // Sidebar indices outside the known range, here -1 and 9, yield an empty list even in Program
    // mode.
    EXPECT_TRUE(SidebarEntries(-1, StateFor(kProgram)).empty());
    EXPECT_TRUE(SidebarEntries(9, StateFor(kProgram)).empty());
}

// --- Supplemental

TEST(SidebarCatalogue, SupplementalSidebarPerModeAndMachine)
{
    // Only Program mode on an on-line DCC machine gets this eleven-button 4 by 3 layout with the
    // MOVE and SEEK recorders. TQSTRING and FORNEXT share the last row at columns 2 and 6.
    const std::vector<Row> onLineDcc
        = {{"TEACH MachineTasks.Agent OPERATOR", 44128, 44129, 40, 0, 0},
           {"TEACH MachineTasks.Agent USERINSTRUCTION", 44130, 44131, 45, 0, 4},
           {"TEACH MachineTasks.Agent IDENTIFICATION", 44132, 44133, 43, 0, 8},
           {"TEACH MachineTasks.Agent READPOSITION", 44134, 44135, 42, 5, 0},
           {"TEACH MachineTasks.Agent TEMPCOMP", 44136, 44137, 39, 5, 4},
           {"TEACH MachineTasks.Agent PARK", 44138, 44139, 44, 5, 8},
           {"TEACH MotionTasks.RecordMove MOVE", 44140, 44141, 62, 10, 0},
           {"TEACH MotionTasks.RecordMove SEEK", 44142, 44143, 63, 10, 4},
           {"TEACH MachineTasks.Agent DELETEFEATURE", 44392, 44393, 65, 10, 8},
           {"TEACH MachineTasks.Agent TQSTRING", 44021, 42102, 38, 15, 2},
           {"FORNEXT", 44401, 44402, 67, 15, 6}};
    // The other three Program-mode machine combinations get this nine-button layout without the
    // motion recorders, in columns 1 and 7, with FORNEXT centred on row 16.
    const std::vector<Row> programOther
        = {{"TEACH MachineTasks.Agent OPERATOR", 44128, 44129, 40, 0, 1},
           {"TEACH MachineTasks.Agent USERINSTRUCTION", 44130, 44131, 45, 0, 7},
           {"TEACH MachineTasks.Agent IDENTIFICATION", 44132, 44133, 43, 4, 1},
           {"TEACH MachineTasks.Agent READPOSITION", 44134, 44135, 42, 4, 7},
           {"TEACH MachineTasks.Agent TEMPCOMP", 44136, 44137, 39, 8, 1},
           {"TEACH MachineTasks.Agent PARK", 44138, 44139, 44, 8, 7},
           {"TEACH MachineTasks.Agent DELETEFEATURE", 44392, 44393, 65, 12, 1},
           {"TEACH MachineTasks.Agent TQSTRING", 44021, 42102, 38, 12, 7},
           {"FORNEXT", 44401, 44402, 67, 16, 4}};
    // Measure mode keeps three supplemental commands in column 4 and Run mode keeps two, whatever
    // the machine flags.
    const std::vector<Row> measure
        = {{"TEACH MachineTasks.Agent IDENTIFICATION", 44132, 44133, 43, 2, 4},
           {"TEACH MachineTasks.Agent PARK", 44138, 44139, 44, 8, 4},
           {"TEACH MachineTasks.Agent TQSTRING", 44021, 42102, 38, 14, 4}};
    const std::vector<Row> run = {{"TEACH MachineTasks.Agent PARK", 44138, 44139, 44, 4, 4},
                                  {"TEACH MachineTasks.Agent TQSTRING", 44021, 42102, 38, 12, 4}};

    // The flag order is on-line, then DCC; only this first call has both true.
    ExpectRows(SidebarEntries(Sidebar::Supplemental, StateFor(kProgram, true, true)), onLineDcc,
               "Program on line DCC");
    ExpectRows(SidebarEntries(Sidebar::Supplemental, StateFor(kProgram, false, true)), programOther,
               "Program off line DCC");
    ExpectRows(SidebarEntries(Sidebar::Supplemental, StateFor(kProgram, true, false)), programOther,
               "Program on line manual");
    ExpectRows(SidebarEntries(Sidebar::Supplemental, StateFor(kProgram, false, false)),
               programOther, "Program off line manual");
    // Measure and Run layouts are checked against all four on-line/DCC combinations, showing those
    // flags are ignored in both modes.
    for (bool onLine : {false, true}) {
        for (bool dcc : {false, true}) {
            ExpectRows(SidebarEntries(Sidebar::Supplemental, StateFor(kMeasure, onLine, dcc)),
                       measure, "Measure");
            ExpectRows(SidebarEntries(Sidebar::Supplemental, StateFor(kRun, onLine, dcc)), run,
                       "Run");
        }
    }
}

// --- User modes

TEST(SidebarCatalogue, UserModesSidebarOffersTheOtherModes)
{
    // Window commands end every mode's list and make up the whole list for kNone.
    const std::vector<Row> window = {{"SHOWSHELL", 44158, 44159, 53, 8, 4},
                                     {"SHOWTOP", 44160, 44161, 60, 14, 1},
                                     {"SENDBOTTOM", 44162, 44163, 61, 14, 7}};
    // Takes the mode-specific entries by value and appends the window entries to build each full
    // expected list.
    auto with = [&](std::vector<Row> first) {
        first.insert(first.end(), window.begin(), window.end());
        return first;
    };
    // Each mode lists the two other modes on row 2 in columns 1 and 7. Run offers NEW and MEASURE,
    // Measure offers NEW and RUNMODE, and Program offers MEASURE and RUNMODE.
    ExpectRows(SidebarEntries(Sidebar::UserModes, StateFor(kRun)),
               with({{"NEW", 44152, 44153, 52, 2, 1}, {"MEASURE", 44154, 44155, 57, 2, 7}}), "Run");
    ExpectRows(SidebarEntries(Sidebar::UserModes, StateFor(kMeasure)),
               with({{"NEW", 44152, 44153, 52, 2, 1}, {"RUNMODE", 44156, 44157, 55, 2, 7}}),
               "Measure");
    ExpectRows(SidebarEntries(Sidebar::UserModes, StateFor(kProgram)),
               with({{"MEASURE", 44154, 44155, 57, 2, 1}, {"RUNMODE", 44156, 44157, 55, 2, 7}}),
               "Program");
    // kNone offers no mode entries, only the three window commands.
    ExpectRows(SidebarEntries(Sidebar::UserModes, StateFor(kNone)), window, "mode 0");

    // Started from the other shell, Measure mode offers only the window commands; the other
    // modes are unaffected.
    CatalogueState dalvino = StateFor(kMeasure);
    // startupDalvino strips the mode entries in Measure mode only.
    dalvino.startupDalvino = true;
    ExpectRows(SidebarEntries(Sidebar::UserModes, dalvino), window, "Measure, Dalvino");
    dalvino.mode = kProgram;
    // Program mode with the same flag still has its two mode entries plus the three window ones,
    // five in all.
    EXPECT_EQ(SidebarEntries(Sidebar::UserModes, dalvino).size(), 5u);
}

// ModePictureImage maps each mode to the image of the UserModes entry that switches into it: 57
// for MEASURE, 52 for NEW into Program and 55 for RUNMODE. kNone gives -1. The loops cross-check
// these values against the live entries so the two cannot drift apart.
TEST(SidebarCatalogue, ModePicturesAreTheImagesOfTheModesOwnEntries)
{
    EXPECT_EQ(ModePictureImage(kMeasure), 57);
    EXPECT_EQ(ModePictureImage(kProgram), 52);
    EXPECT_EQ(ModePictureImage(kRun), 55);
    EXPECT_EQ(ModePictureImage(kNone), -1);
    // The same picture as the entry that enters the mode.
    for (const CatalogueEntry &e : SidebarEntries(Sidebar::UserModes, StateFor(kRun))) {
        if (e.command == "NEW") {
            EXPECT_EQ(e.image, ModePictureImage(kProgram));
        }
        if (e.command == "MEASURE") {
            EXPECT_EQ(e.image, ModePictureImage(kMeasure));
        }
    }
    for (const CatalogueEntry &e : SidebarEntries(Sidebar::UserModes, StateFor(kProgram))) {
        if (e.command == "RUNMODE") {
            EXPECT_EQ(e.image, ModePictureImage(kRun));
        }
    }
}

// --- Information

TEST(SidebarCatalogue, InformationSidebarInEveryMode)
{
    // The Information sidebar shows the same four help buttons in column 4 in every mode, kNone
    // included.
    for (int mode : {kNone, kRun, kMeasure, kProgram}) {
        ExpectRows(SidebarEntries(Sidebar::Information, StateFor(mode)),
                   {{"HELPCONTENTS", 44144, 44145, 46, 0, 4},
                    {"HELPSEARCH", 44146, 44147, 49, 5, 4},
                    {"HELPHOWTO", 44148, 44149, 50, 10, 4},
                    {"ABOUT", 44150, 44151, 51, 15, 4}},
                   "mode " + std::to_string(mode));
    }
}

// --- Properties of every sidebar in every mode on every machine

std::vector<CatalogueState> EveryState()
{
    // Builds four modes times the on-line, DCC, probe head and startupDalvino flags: 4 * 2 * 2 * 2
    // * 2 = 64 states, all swept by the tests below.
    std::vector<CatalogueState> states;
    for (int mode : {kNone, kRun, kMeasure, kProgram})
        for (bool onLine : {false, true})
            for (bool dcc : {false, true})
                for (bool head : {false, true})
                    for (bool dalvino : {false, true}) {
                        CatalogueState s = StateFor(mode, onLine, dcc, head);
                        s.startupDalvino = dalvino;
                        states.push_back(s);
                    }
    return states;
}

// The buttons must lie inside the sidebar frame and must not cover each other. A button is one
// command button (w x h) at (120 + c * w/4, 240 + r * (h + h/6)/4) twips; the frame is 3w + 240
// wide and 5h + 5h/6 + 300 high. Checked at the command button sizes of the three screens.
TEST(SidebarCatalogue, ButtonsFitTheFrameAndNeverOverlap)
{
    // Runs the geometry check at three screen widths given in pixels.
    for (int pixels : {800, 1024, 1920}) {
        ScreenRes screen;
        // The shell probe is fixed to answer false before Initialize, so the button sizes come
        // only from the values passed here.
        screen.SetShellProbe([] { return false; });
        // Initialize takes an int16_t; the largest value passed, 1920 * 15 = 28800, still fits
        // below 32767.
        screen.Initialize(static_cast<int16_t>(pixels * 15), 15);
        const int w = screen.CmdButtonWidth();
        const int h = screen.CmdButtonHeight();
        SCOPED_TRACE(std::to_string(pixels) + " pixels");
        // Column and row steps are rounded to whole twips as in the formula above. For a button
        // 1000 by 600 twips, cw4 = 250 and ch4 = lround(700 / 4.0) = 175.
        const long cw4 = std::lround(w / 4.0);
        const long ch4 = std::lround((h + h / 6.0) / 4.0);
        const long frameW = 3L * w + 240;
        // For the same 1000 by 600 button the frame is 3240 wide and 3000 + 500 + 300 = 3800 high.
        // Column 8 then gives a right edge of 120 + 2000 + 1000 = 3120, and row 16 a bottom edge
        // of 240 + 2800 + 600 = 3640, both inside.
        const long frameH = 5L * h + std::lround(5.0 * h / 6.0) + 300;
        for (const CatalogueState &state : EveryState()) {
            // Every sidebar index from 0 up to Sidebar::Count is checked, including sidebars that
            // are empty in the given state.
            for (int sidebar = 0; sidebar < Sidebar::Count; ++sidebar) {
                const auto entries = SidebarEntries(sidebar, state);
                for (size_t i = 0; i < entries.size(); ++i) {
                    const long left = 120 + entries[i].column * cw4;
                    const long top = 240 + entries[i].row * ch4;
                    EXPECT_LE(left + w, frameW) << sidebar << " " << Describe(entries[i]);
                    EXPECT_LE(top + h, frameH) << sidebar << " " << Describe(entries[i]);
                    // Compares each button only with earlier ones, so every pair is tested exactly
                    // once.
                    for (size_t j = 0; j < i; ++j) {
                        const long l2 = 120 + entries[j].column * cw4;
                        const long t2 = 240 + entries[j].row * ch4;
                        // Strict inequalities mean buttons that only touch along an edge do not
                        // count as overlapping.
                        const bool overlap
                            = left < l2 + w && l2 < left + w && top < t2 + h && t2 < top + h;
                        EXPECT_FALSE(overlap)
                            << "sidebar " << sidebar << " mode " << state.mode << ": "
                            << Describe(entries[i]) << " covers " << Describe(entries[j]);
                    }
                }
            }
        }
    }
}

// In all 64 states every sidebar button must be a push button with a non-empty command, and no
// command may appear twice on one sidebar.
TEST(SidebarCatalogue, SidebarButtonsArePushButtonsPostingSomething)
{
    for (const CatalogueState &state : EveryState()) {
        for (int sidebar = 0; sidebar < Sidebar::Count; ++sidebar) {
            std::set<std::string> commands;
            for (const CatalogueEntry &e : SidebarEntries(sidebar, state)) {
                EXPECT_EQ(e.kind, CommandKind::Push) << Describe(e);
                EXPECT_FALSE(e.command.empty());
                // std::set::insert sets .second to false when the command is already present,
                // which flags the duplicate.
                EXPECT_TRUE(commands.insert(e.command).second)
                    << "twice on sidebar " << sidebar << ": " << e.command;
            }
        }
    }
}

} // namespace
} // namespace korvel::test
