/*
 * Builds the button entries for the nine sidebars and the tab strips from constant tables,
 * filtered and placed by CatalogueState. The state supplies the mode, the measure wizard, the
 * probe head, the on-line and dcc flags, and the part and edit pages. Sidebar tables come in
 * several row shapes, each with its own builder; SidebarEntries and TabStripEntries dispatch to
 * them. The free functions compose the command texts that depend on mode and wizard. The setting
 * readers go through RegEntry and read an unreadable setting as an empty string.
 */
#include "teachwin/catalogue/TeachCatalogue.h"

#include "automation/NumberedError.h"
#include "automation/TextUtil.h"
#include "services/RegEntry.h"

#include <optional>

namespace korvel {

namespace {

// Modes a row is offered in, as a bit per mode.
constexpr uint8_t kNone = 1 << TeachMode::None;
constexpr uint8_t kRun = 1 << TeachMode::Run;
constexpr uint8_t kMeasure = 1 << TeachMode::Measure;
constexpr uint8_t kProgram = 1 << TeachMode::Program;
// InModes only accepts modes 0 to 3, so any other mode matches no row, kAll included.
constexpr uint8_t kAll = kNone | kRun | kMeasure | kProgram;

// The range check comes before the shift, so a negative or large mode is never used as a shift
// count. Example: kProgram | kMeasure tested with Run gives false.
bool InModes(uint8_t modes, int mode)
{
    return mode >= 0 && mode <= 3 && (modes & (1 << mode)) != 0;
}

// A button whose command is fixed text.
struct FixedRow
{
    // modes is a bit set built from the constants above; row and column place the button in the
    // sidebar grid, and image indexes the sidebar picture list.
    uint8_t modes;
    const char *command;
    int32_t caption;
    int32_t tip;
    int16_t image;
    int16_t row;
    int16_t column;
};

// Sets no kind or initial state; Slot sets those for tab-strip entries.
CatalogueEntry Entry(std::string command, int32_t caption, int32_t tip, int16_t image, int16_t row,
                     int16_t column)
{
    CatalogueEntry entry;
    entry.caption = caption;
    entry.tip = tip;
    entry.image = image;
    entry.row = row;
    entry.column = column;
    entry.command = std::move(command);
    return entry;
}

// Keeps table order and drops the rows whose mode bits exclude this mode; in kFileRows this gives
// each mode its own EXITREQUEST place.
template<size_t N>
std::vector<CatalogueEntry> FixedRows(const FixedRow (&rows)[N], int mode)
{
    std::vector<CatalogueEntry> entries;
    for (const FixedRow &r : rows) {
        if (InModes(r.modes, mode))
            entries.push_back(Entry(r.command, r.caption, r.tip, r.image, r.row, r.column));
    }
    return entries;
}

// --- Sidebar 0, File
constexpr FixedRow kFileRows[] = {
    {kProgram, "NEW", 44024, 44025, SidebarImage::New, 2, 1},
    {kProgram, "OPEN", 44026, 44027, SidebarImage::Open, 2, 7},
    {kProgram, "SAVE", 44028, 44029, SidebarImage::Save, 8, 1},
    {kProgram, "SAVEAS", 44030, 44031, SidebarImage::SaveAs, 8, 7},
    {kProgram, "EXITREQUEST", 44032, 44033, SidebarImage::Exit, 14, 4},
    // Starts Measure mode afresh: the caption of "NEW" with a tip of its own.
    {kMeasure, "MEASURE", 44024, 44306, SidebarImage::New, 4, 4},
    {kMeasure, "EXITREQUEST", 44032, 44033, SidebarImage::Exit, 12, 4},
    {kRun, "RUN", 44034, 44035, SidebarImage::Run, 2, 1},
    {kRun, "REPEAT", 44036, 44037, SidebarImage::Repeat, 2, 7},
    {kRun, "RUNAPPLICATIONS", 44038, 44039, SidebarImage::Applications, 8, 1},
    {kRun, "RUNUTILITIES", 44040, 44041, SidebarImage::Utilities, 8, 7},
    {kRun, "EXITREQUEST", 44032, 44033, SidebarImage::Exit, 14, 4},
};

// --- Sidebar 1, Measure: "TEACHAUTODATUM " + W + word + the measure-only suffix.
struct WordRow
{
    // Each word starts with a blank, which separates it from the text before it in the composed
    // command.
    const char *word;
    int32_t caption;
    int32_t tip;
    int16_t image;
    int16_t row;
    int16_t column;
};

// The bolt circle row uses this text as it stands, with no wizard and no mode suffix.
constexpr const char *kBoltCircleCommand = "TEACHAUTODATUM BoltCircleTasks.Measure Circle";

constexpr WordRow kMeasureRows[] = {
    {" Point", 44042, 44043, SidebarImage::Point, 0, 0},
    {" Line", 44044, 44045, SidebarImage::Line, 0, 4},
    {" Circle", 44046, 44047, SidebarImage::Circle, 0, 8},
    {" Plane", 44048, 44049, SidebarImage::Plane, 5, 0},
    {" Cone", 44050, 44051, SidebarImage::Cone, 5, 4},
    {" Cylinder", 44052, 44053, SidebarImage::Cylinder, 5, 8},
    {" Width", 44054, 44055, SidebarImage::Width, 10, 0},
    {" Sphere", 44056, 44057, SidebarImage::Sphere, 10, 4},
    {" Ellipse", 44058, 44059, SidebarImage::Ellipse, 10, 8},
    {" OffsetPlane", 44060, 44061, SidebarImage::OffsetPlane, 15, 0},
    {nullptr /* the bolt circle task, fixed */, 44062, 44063, SidebarImage::BoltCircle, 15, 4},
    {" StepCylinder", 44064, 44065, SidebarImage::StepCylinder, 15, 8},
};

// --- Sidebar 2, Construct: "TEACHAUTODATUM" + task word + the quoted wizard option.
constexpr WordRow kConstructRows[] = {
    {" ConstructTasks.PointAgent", 44066, 44067, SidebarImage::Point, 0, 1},
    {" ConstructTasks.CircleAgent", 44068, 44069, SidebarImage::Circle, 0, 7},
    {" ConstructTasks.PlaneAgent", 44070, 44071, SidebarImage::Plane, 4, 1},
    {" ConstructTasks.LineAgent", 44072, 44073, SidebarImage::Line, 4, 7},
    {" ConstructTasks.ConeAgent", 44074, 44075, SidebarImage::Cone, 8, 1},
    {" ConstructTasks.CylinderAgent", 44076, 44077, SidebarImage::Cylinder, 8, 7},
    {" ConstructTasks.SphereAgent", 44078, 44079, SidebarImage::Sphere, 12, 1},
    {" ConstructTasks.EllipseAgent", 44080, 44081, SidebarImage::Ellipse, 12, 7},
    {" ConstructTasks.WidthAgent", 44082, 44083, SidebarImage::Width, 16, 4},
};

// --- Sidebar 3, Relations. The first five take the quoted wizard option in Measure mode; the
// rest (and all in Program mode) append W unquoted. A null word is the wizard's cylinder.
struct RelationRow
{
    // A null word selects the cylinder command built from the wizard in RelationsSidebar.
    const char *word; // the task word without its option
    bool quotedInMeasure;
    int32_t caption;
    int32_t tip;
    int16_t image;
    int16_t row;
    int16_t column;
};

constexpr RelationRow kRelationRows[] = {
    {" RelationTasks.PositionAgent", true, 44084, 44085, SidebarImage::Position, 0, 1},
    {" RelationTasks.DistanceAgent", true, 44086, 44087, SidebarImage::Distance, 0, 7},
    {" RelationTasks.AngleAgent", true, 44088, 44089, SidebarImage::Angle, 4, 1},
    {" RelationTasks.AngularityAgent", true, 44090, 44091, SidebarImage::Angularity, 4, 7},
    {" RelationTasks.PerpendicularityAgent", true, 44092, 44093, SidebarImage::Perpendicularity, 8,
     1},
    {" RelationTasks.ParallelismAgent", false, 44094, 44095, SidebarImage::Parallelism, 8, 7},
    {" RelationTasks.CircularRunoutAgent", false, 44096, 44097, SidebarImage::CircularRunout, 12,
     1},
    {" RelationTasks.TotalRunoutAgent", false, 44098, 44099, SidebarImage::TotalRunout, 12, 7},
    {" RelationTasks.ConcCoaxAgent", false, 44100, 44101, SidebarImage::Concentricity, 16, 1},
    {nullptr, false, 44102, 44103, SidebarImage::RelationCylinder, 16, 7},
};

// --- Sidebar 4, Probe: probe prefix + task + probe suffix; the place depends on the probe head.
struct ProbeRow
{
    const char *task;
    int32_t caption;
    int32_t tip;
    int16_t image;
    int16_t rowWithHead, columnWithHead;
    // rowWithHead and columnWithHead apply when state.probeHead is set, the other pair otherwise.
    int16_t rowWithout, columnWithout; // -1: not offered without the probe head
};

// Without a probe head PROBEANGLEA is left out and the other three move down in the grid.
constexpr ProbeRow kProbeRows[] = {
    {"TipSelectTasks.SelectTip", 44104, 44105, SidebarImage::SelectTip, 0, 4, 2, 4},
    {"MachineTasks.Agent LOCATESPHERE", 44227, 44228, SidebarImage::LocateSphere, 5, 4, 8, 4},
    {"TipCalibrateTasks.CalibrateTip", 44106, 44107, SidebarImage::CalibrateTip, 10, 4, 14, 4},
    {"MachineTasks.Agent PROBEANGLEA", 44108, 44109, SidebarImage::ProbeAngle, 15, 4, -1, -1},
};

// --- Sidebar 5, Orient
constexpr FixedRow kOrientRows[] = {
    {kProgram | kMeasure, "TEACH WorkPlaneTasks.SelectPlane", 44110, 44111, SidebarImage::WorkPlane,
     0, 4},
    {kProgram | kMeasure, "AUTODATUM", 44112, 44113, SidebarImage::AutoDatum, 5, 0},
    {kProgram | kMeasure, "TEACH MachineTasks.Agent OFFSETANGLE", 44114, 44115,
     SidebarImage::OffsetAngle, 5, 4},
    {kProgram | kMeasure, "TEACH MachineTasks.Agent OFFSETCOORDINATES", 44396, 44397,
     SidebarImage::OffsetCoordinates, 5, 8},
    {kProgram | kMeasure, "TEACH MachineTasks.Agent AUTOLEVEL", 44116, 44117,
     SidebarImage::AutoLevel, 10, 0},
    {kProgram | kMeasure, "TEACH MachineTasks.Agent ESTABLISHOFFSET", 44118, 44119,
     SidebarImage::EstablishOffset, 10, 4},
    {kProgram | kMeasure, "TEACH MachineTasks.Agent SETORIGIN", 44120, 44121,
     SidebarImage::SetOrigin, 10, 8},
    {kProgram | kMeasure, "TEACH MachineTasks.Agent SAVEDATUM", 44122, 44123,
     SidebarImage::SaveDatum, 15, 0},
    {kProgram | kMeasure, "TEACH MachineTasks.Agent RECALLDATUM", 44124, 44125,
     SidebarImage::RecallDatum, 15, 4},
    {kProgram | kMeasure, "TEACH MachineTasks.Agent DELETEDATUM", 44126, 44127,
     SidebarImage::DeleteDatum, 15, 8},
};

// --- Sidebar 6, Supplemental: one place per variant, {-1, -1} where the row is left out.
struct Place
{
    // A row below 0 means "left out"; kOut is the only such place in the tables.
    int16_t row, column;
};
constexpr Place kOut = {-1, -1};

struct SupplementalRow
{
    const char *command;
    int32_t caption;
    int32_t tip;
    int16_t image;
    // programOnLineDcc applies in Program mode when both onLine and dcc are set, programOther in
    // Program mode otherwise; measure and run apply to their modes.
    Place programOnLineDcc, programOther, measure, run;
};

constexpr SupplementalRow kSupplementalRows[] = {
    {"TEACH MachineTasks.Agent OPERATOR",
     44128,
     44129,
     SidebarImage::Operator,
     {0, 0},
     {0, 1},
     kOut,
     kOut},
    {"TEACH MachineTasks.Agent USERINSTRUCTION",
     44130,
     44131,
     SidebarImage::UserInstruction,
     {0, 4},
     {0, 7},
     kOut,
     kOut},
    {"TEACH MachineTasks.Agent IDENTIFICATION",
     44132,
     44133,
     SidebarImage::Identification,
     {0, 8},
     {4, 1},
     {2, 4},
     kOut},
    {"TEACH MachineTasks.Agent READPOSITION",
     44134,
     44135,
     SidebarImage::ReadPosition,
     {5, 0},
     {4, 7},
     kOut,
     kOut},
    {"TEACH MachineTasks.Agent TEMPCOMP",
     44136,
     44137,
     SidebarImage::TempComp,
     {5, 4},
     {8, 1},
     kOut,
     kOut},
    {"TEACH MachineTasks.Agent PARK",
     44138,
     44139,
     SidebarImage::Park,
     {5, 8},
     {8, 7},
     {8, 4},
     {4, 4}},
    {"TEACH MotionTasks.RecordMove MOVE",
     44140,
     44141,
     SidebarImage::Move,
     {10, 0},
     kOut,
     kOut,
     kOut},
    {"TEACH MotionTasks.RecordMove SEEK",
     44142,
     44143,
     SidebarImage::Seek,
     {10, 4},
     kOut,
     kOut,
     kOut},
    {"TEACH MachineTasks.Agent DELETEFEATURE",
     44392,
     44393,
     SidebarImage::DeleteFeature,
     {10, 8},
     {12, 1},
     kOut,
     kOut},
    {"TEACH MachineTasks.Agent TQSTRING",
     44021,
     42102,
     SidebarImage::TqString,
     {15, 2},
     {12, 7},
     {14, 4},
     {12, 4}},
    {"FORNEXT", 44401, 44402, SidebarImage::ForNext, {15, 6}, {16, 4}, kOut, kOut},
};

// --- Sidebar 7, User modes: the two other modes first, then the window commands.
constexpr FixedRow kOtherModeRows[] = {
    {kRun | kMeasure, "NEW", 44152, 44153, SidebarImage::ProgramMode, 2, 1},
    {kRun, "MEASURE", 44154, 44155, SidebarImage::MeasureMode, 2, 7},
    {kProgram, "MEASURE", 44154, 44155, SidebarImage::MeasureMode, 2, 1},
    {kMeasure | kProgram, "RUNMODE", 44156, 44157, SidebarImage::RunMode, 2, 7},
};

// Offered in every mode and appended after the mode rows, also when those are dropped.
constexpr FixedRow kWindowRows[] = {
    {kAll, "SHOWSHELL", 44158, 44159, SidebarImage::ShowShell, 8, 4},
    {kAll, "SHOWTOP", 44160, 44161, SidebarImage::ShowTop, 14, 1},
    {kAll, "SENDBOTTOM", 44162, 44163, SidebarImage::SendBottom, 14, 7},
};

// --- Sidebar 8, Information
constexpr FixedRow kInformationRows[] = {
    {kAll, "HELPCONTENTS", 44144, 44145, SidebarImage::HelpContents, 0, 4},
    {kAll, "HELPSEARCH", 44146, 44147, SidebarImage::HelpSearch, 5, 4},
    {kAll, "HELPHOWTO", 44148, 44149, SidebarImage::HelpHowTo, 10, 4},
    {kAll, "ABOUT", 44150, 44151, SidebarImage::About, 15, 4},
};

// Only Program and Measure get the Measure, Construct and Relations sidebars.
bool Teaching(int mode)
{
    return mode == TeachMode::Program || mode == TeachMode::Measure;
}

std::vector<CatalogueEntry> MeasureSidebar(const CatalogueState &state)
{
    std::vector<CatalogueEntry> entries;
    // In Run or None mode these sidebars are empty.
    if (!Teaching(state.mode))
        return entries;
    for (const WordRow &r : kMeasureRows) {
        // Example with wizard "W" and the Point row: Program gives "TEACHAUTODATUM W Point",
        // Measure gives "TEACHAUTODATUM W Point /MEASUREONLY /ACTUALSONLY".
        std::string command = r.word
            ? "TEACHAUTODATUM " + state.measureWizard + r.word + MeasureOnlySuffix(state.mode)
            : kBoltCircleCommand;
        entries.push_back(Entry(std::move(command), r.caption, r.tip, r.image, r.row, r.column));
    }
    return entries;
}

std::vector<CatalogueEntry> ConstructSidebar(const CatalogueState &state)
{
    std::vector<CatalogueEntry> entries;
    if (!Teaching(state.mode))
        return entries;
    for (const WordRow &r : kConstructRows) {
        // No blank follows "TEACHAUTODATUM" here because the word starts with one. Program gives
        // "TEACHAUTODATUM ConstructTasks.PointAgent /MEASURE="W"".
        entries.push_back(Entry("TEACHAUTODATUM" + std::string(r.word)
                                    + QuotedWizardOption(state.mode, state.measureWizard),
                                r.caption, r.tip, r.image, r.row, r.column));
    }
    return entries;
}

std::vector<CatalogueEntry> RelationsSidebar(const CatalogueState &state)
{
    std::vector<CatalogueEntry> entries;
    if (!Teaching(state.mode))
        return entries;
    const std::string &w = state.measureWizard;
    for (const RelationRow &r : kRelationRows) {
        std::string command;
        // Three forms with wizard "W": a null word gives "TEACHAUTODATUM W Cylinder" in both
        // modes; a quoted row in Measure mode takes QuotedWizardOption; every other case ends in "
        // /MEASURE=W" without quotes.
        if (!r.word)
            command = "TEACHAUTODATUM " + w + " Cylinder";
        else if (r.quotedInMeasure && state.mode == TeachMode::Measure)
            command = "TEACHAUTODATUM" + std::string(r.word) + QuotedWizardOption(state.mode, w);
        else
            command = "TEACHAUTODATUM" + std::string(r.word) + " /MEASURE=" + w;
        entries.push_back(Entry(std::move(command), r.caption, r.tip, r.image, r.row, r.column));
    }
    return entries;
}

// Unlike the teaching sidebars, this one is built in every mode; outside Program the commands
// start with "INTERRUPT ".
std::vector<CatalogueEntry> ProbeSidebar(const CatalogueState &state)
{
    std::vector<CatalogueEntry> entries;
    for (const ProbeRow &r : kProbeRows) {
        const int16_t row = state.probeHead ? r.rowWithHead : r.rowWithout;
        const int16_t column = state.probeHead ? r.columnWithHead : r.columnWithout;
        // Only the row is tested, since both fields of a left-out place are -1.
        if (row < 0)
            continue;
        // Example: Program gives "TEACH TipSelectTasks.SelectTip"; Run gives "INTERRUPT
        // TipSelectTasks.SelectTip /NOCODE".
        entries.push_back(Entry(ProbePrefix(state.mode) + r.task + ProbeSuffix(state.mode),
                                r.caption, r.tip, r.image, row, column));
    }
    return entries;
}

std::vector<CatalogueEntry> SupplementalSidebar(const CatalogueState &state)
{
    std::vector<CatalogueEntry> entries;
    for (const SupplementalRow &r : kSupplementalRows) {
        Place place = kOut;
        // Any mode not listed keeps kOut, so that sidebar is empty.
        switch (state.mode) {
        case TeachMode::Program:
            // Example: PARK sits at (5,8) on-line with dcc, at (8,7) in other Program states, at
            // (8,4) in Measure and at (4,4) in Run.
            place = state.onLine && state.dcc ? r.programOnLineDcc : r.programOther;
            break;
        case TeachMode::Measure:
            place = r.measure;
            break;
        case TeachMode::Run:
            place = r.run;
            break;
        default:
            break;
        }
        if (place.row < 0)
            continue;
        entries.push_back(Entry(r.command, r.caption, r.tip, r.image, place.row, place.column));
    }
    return entries;
}

std::vector<CatalogueEntry> UserModesSidebar(const CatalogueState &state)
{
    std::vector<CatalogueEntry> entries;
    // In a Measure session with the startup application setting (ReadStartupDalvino), the buttons
    // for the other modes are dropped and only the window rows remain.
    if (!(state.mode == TeachMode::Measure && state.startupDalvino))
        entries = FixedRows(kOtherModeRows, state.mode);
    for (CatalogueEntry &entry : FixedRows(kWindowRows, state.mode))
        entries.push_back(std::move(entry));
    return entries;
}

// --- Tab strips
struct SlotRow
{
    const char *command;
    int32_t caption;
    int32_t tip;
    int16_t image;
};

// Tab-strip entries use row 0 and the slot number as column; the defaults make a push button
// released.
CatalogueEntry Slot(const SlotRow &r, int16_t slot, CommandKind kind = CommandKind::Push,
                    bool state = false)
{
    CatalogueEntry entry = Entry(r.command, r.caption, r.tip, r.image, 0, slot);
    entry.kind = kind;
    entry.initialState = state;
    return entry;
}

// Each row's slot is its position in the array.
template<size_t N>
std::vector<CatalogueEntry> Slots(const SlotRow (&rows)[N])
{
    std::vector<CatalogueEntry> entries;
    for (size_t i = 0; i < N; ++i)
        entries.push_back(Slot(rows[i], static_cast<int16_t>(i)));
    return entries;
}

constexpr SlotRow kPrintReport = {"PRINTREPORT", 44164, 44165, EditBarImage::Print};
constexpr SlotRow kClearError = {"CLEAR_MP_ERROR", 44166, 44167, EditBarImage::ClearError};
constexpr SlotRow kClearReport = {"CMDCLEARREPORT", 44168, 44169, EditBarImage::ClearReport};
constexpr SlotRow kAbortCommand = {"ABORTCMD", 44170, 44171, EditBarImage::AbortCommand};
constexpr SlotRow kAbortProgram = {"ABORTPROGRAM", 44172, 44173, EditBarImage::AbortProgram};
constexpr SlotRow kShowPrompt = {"SHOWPROMPT", 44268, 44269, EditBarImage::ShowPrompt};

// Slots 0 to 4. The Measure list below replaces ABORTPROGRAM with CMDCLEARREPORT and moves
// ABORTCMD to slot 3.
constexpr SlotRow kReportRows[]
    = {kPrintReport, kClearError, kAbortCommand, kAbortProgram, kShowPrompt};
constexpr SlotRow kReportMeasureRows[]
    = {kPrintReport, kClearError, kClearReport, kAbortCommand, kShowPrompt};

// The editor strip keeps nine slots of a ninth of the width on each of its three pages: six
// commands, the two aborts in the same two slots on every page, and "More" in the ninth slot,
// which turns to the next page (from the third back to the first).
constexpr SlotRow kEditAbortCommand = {"ABORTCMD", 44186, 44187, EditBarImage::AbortCommand};
constexpr SlotRow kEditAbortProgram = {"ABORTPROGRAM", 44188, 44189, EditBarImage::AbortProgram};
// The positions put the two aborts in slots 6 and 7, matching kEditAbortSlot and the slot after
// it.
constexpr SlotRow kEditRows[] = {
    {"DEBUGCUT", 44174, 44175, EditBarImage::Cut},
    {"DEBUGCOPY", 44176, 44177, EditBarImage::Copy},
    {"DEBUGPASTE", 44178, 44179, EditBarImage::Paste},
    {"DEBUGMODIFY", 44319, 44320, EditBarImage::Modify},
    {"DEBUGSTEP", 44182, 44183, EditBarImage::DebugStep}, // a toggle, released
    {"DEBUGRUN", 44184, 44185, EditBarImage::DebugRun},
    kEditAbortCommand,
    kEditAbortProgram,
};
// Must equal the position of DEBUGSTEP in kEditRows, because TabStripEntries turns that entry into
// a toggle by index.
constexpr int kEditStepSlot = 4;
constexpr SlotRow kEditMore = {"DEBUGMORE", 44434, 44435, EditBarImage::EditMore};
constexpr SlotRow kEditPage2Rows[] = {
    {"DEBUGBREAK", 44420, 44421, EditBarImage::Breakpoint},
    {"DEBUGRUNTO", 44422, 44423, EditBarImage::RunToHere},
    {"DEBUGUNDO", 44424, 44425, EditBarImage::Undo},
    {"DEBUGREDO", 44426, 44427, EditBarImage::Redo},
    {"DEBUGFIND", 44428, 44429, EditBarImage::Find},
    {"DEBUGFINDPREV", 44430, 44431, EditBarImage::FindPrevious},
    kEditAbortCommand,
    kEditAbortProgram,
};
// Only slots 0 and 1 come from here; the aborts and "More" are added by slot number and slots 2 to
// 5 stay empty.
constexpr SlotRow kEditPage3Rows[] = {
    {"DEBUGCHECK", 44432, 44433, EditBarImage::Check},
    {"DEBUGPRINT", 44180, 44181, EditBarImage::Print},
};
constexpr int16_t kEditAbortSlot = 6;
constexpr int16_t kEditMoreSlot = 8;

constexpr SlotRow kFeatureDetail = {"SHOWFEATUREDETAIL SupportTasks.Agent FEATUREDATA ", 44414,
                                    44415, EditBarImage::FeatureDetail};

constexpr SlotRow kRotate = {"PARTROTATION", 44340, 44341, EditBarImage::Rotate};
constexpr SlotRow kTranslate = {"TRANSLATION", 44342, 44343, EditBarImage::Translate};
// The captions 44344 here and 44334 of kZoomWindow equal PartGraphicTabState's
// kRotateCentreCaption and kZoomWindowCaption, which find these buttons on the strip by caption.
constexpr SlotRow kRotateCentre = {"PARTROTCENTER", 44344, 44345, EditBarImage::RotateCentre};
constexpr SlotRow kZoomIn = {"PARTZOOMIN", 44330, 44331, EditBarImage::ZoomIn};
constexpr SlotRow kZoomOut = {"PARTZOOMOUT", 44332, 44333, EditBarImage::ZoomOut};
constexpr SlotRow kZoomWindow = {"PARTZOOMWINDOW", 44334, 44335, EditBarImage::ZoomWindow};
constexpr SlotRow kAutoScale = {"PARTAUTOSCALE", 44336, 44337, EditBarImage::AutoScale};
constexpr SlotRow kSetView = {"PARTSETVIEW", 44338, 44339, EditBarImage::SetView};
constexpr SlotRow kWireFrame = {"PARTWIREFRAME", 44388, 44389, EditBarImage::WireFrame};
constexpr SlotRow kShade = {"PARTSHADE", 44386, 44387, EditBarImage::Shade};
// Both pages use the same command PARTMOREBTN and differ only in picture.
constexpr SlotRow kMorePage1 = {"PARTMOREBTN", 44390, 44391, EditBarImage::MoreButtons};
constexpr SlotRow kMorePage2 = {"PARTMOREBTN", 44390, 44391, EditBarImage::ViewBack};
// Uses the report print button's caption and tip with its own command.
constexpr SlotRow kPrintGraphic = {"PRINTGRAPHIC", 44164, 44165, EditBarImage::Print};
constexpr SlotRow kPartIcon = {"PARTICON", 44346, 44347, EditBarImage::PartIcon};
constexpr SlotRow kExport = {"PARTEXPORT", 44324, 44325, EditBarImage::Export};
constexpr SlotRow kViewBack = {"PARTVIEWBACK", 44364, 44365, EditBarImage::ViewBack};

// A partPage of 2 gives the second page, and any other value gives the first. The choice toggles
// start latched, and the tool toggles take their latch from the active flags, so a rebuild keeps
// an active tool's button latched.
std::vector<CatalogueEntry> PartPage(const CatalogueState &state)
{
    const SlotRow &shading = state.shadeChoice == 2 ? kShade : kWireFrame;
    using K = CommandKind;
    if (state.partPage == 2) {
        return {Slot(kZoomIn, 0),
                Slot(kZoomOut, 1),
                Slot(kPrintGraphic, 2),
                Slot(kAutoScale, 3),
                Slot(kSetView, 4),
                Slot(shading, 5, K::Toggle, true),
                Slot(kPartIcon, 6, K::Toggle, state.partIcon),
                Slot(kExport, 7),
                Slot(kMorePage2, 8)};
    }
    return {Slot(state.rotateChoice == 2 ? kTranslate : kRotate, 0, K::Toggle, true),
            Slot(kRotateCentre, 1, K::Toggle, state.rotateCentreActive),
            Slot(kZoomIn, 2),
            Slot(kZoomOut, 3),
            Slot(kZoomWindow, 4, K::Toggle, state.zoomWindowActive),
            Slot(kAutoScale, 5),
            Slot(kSetView, 6),
            Slot(shading, 7, K::Toggle, true),
            Slot(kMorePage1, 8)};
}

// Slot n - 1 holds PARTVIEWn with caption 44348 + 2(n - 1). Example: n = 3 gives PARTVIEW3,
// caption 44352, tip 44353, image View1 + 2, slot 2. Back sits in slot 8.
std::vector<CatalogueEntry> ViewPage()
{
    std::vector<CatalogueEntry> entries;
    for (int16_t n = 1; n <= 8; ++n) {
        entries.push_back(Entry(
            "PARTVIEW" + std::to_string(n), 44348 + 2 * (n - 1), 44349 + 2 * (n - 1),
            static_cast<int16_t>(EditBarImage::View1 + n - 1), 0, static_cast<int16_t>(n - 1)));
    }
    entries.push_back(Slot(kViewBack, 8));
    return entries;
}

// A missing key reads as "" without opening it; only NumberedError is caught, and other exceptions
// pass to the caller.
std::string ReadSetting(const std::string &key, const std::string &name)
{
    try {
        RegEntry entry;
        if (!entry.TestKey(key))
            return {};
        entry.OpenKey(key);
        return entry.GetString(name);
    } catch (const NumberedError &) {
        // An unreadable setting reads as "".
        return {};
    }
}

} // namespace

// An unknown sidebar number gives no entries.
std::vector<CatalogueEntry> SidebarEntries(int sidebar, const CatalogueState &state)
{
    switch (sidebar) {
    case Sidebar::File:
        return FixedRows(kFileRows, state.mode);
    case Sidebar::Measure:
        return MeasureSidebar(state);
    case Sidebar::Construct:
        return ConstructSidebar(state);
    case Sidebar::Relations:
        return RelationsSidebar(state);
    case Sidebar::Probe:
        return ProbeSidebar(state);
    case Sidebar::Orient:
        return FixedRows(kOrientRows, state.mode);
    case Sidebar::Supplemental:
        return SupplementalSidebar(state);
    case Sidebar::UserModes:
        return UserModesSidebar(state);
    case Sidebar::Information:
        return FixedRows(kInformationRows, state.mode);
    default:
        return {};
    }
}

std::vector<CatalogueEntry> TabStripEntries(TabPage page, const CatalogueState &state)
{
    switch (page) {
    case TabPage::Report:
        // Measure has its own report strip; Run and Program share kReportRows; any other mode gets
        // none.
        if (state.mode == TeachMode::Measure)
            return Slots(kReportMeasureRows);
        if (state.mode == TeachMode::Run || state.mode == TeachMode::Program)
            return Slots(kReportRows);
        return {};
    case TabPage::Edit: {
        // The editor tab exists in Program mode only.
        if (state.mode != TeachMode::Program)
            return {};
        // Any editPage other than 2 or 3 gives the first page.
        if (state.editPage == 2) {
            std::vector<CatalogueEntry> entries = Slots(kEditPage2Rows);
            entries.push_back(Slot(kEditMore, kEditMoreSlot));
            return entries;
        }
        if (state.editPage == 3) {
            std::vector<CatalogueEntry> entries = Slots(kEditPage3Rows);
            entries.push_back(Slot(kEditAbortCommand, kEditAbortSlot));
            entries.push_back(Slot(kEditAbortProgram, kEditAbortSlot + 1));
            entries.push_back(Slot(kEditMore, kEditMoreSlot));
            return entries;
        }
        std::vector<CatalogueEntry> entries = Slots(kEditRows);
        // Only DEBUGSTEP is a toggle; it starts released.
        entries[kEditStepSlot].kind = CommandKind::Toggle;
        entries[kEditStepSlot].initialState = false;
        entries.push_back(Slot(kEditMore, kEditMoreSlot));
        return entries;
    }
    case TabPage::PartPage:
        return PartPage(state);
    case TabPage::ViewPage:
        return ViewPage();
    case TabPage::Features:
        return {Slot(kFeatureDetail, 0)};
    }
    // Reached only for a TabPage value outside the listed cases.
    return {};
}

std::string MeasureWizardOrDefault(const std::string &stored)
{
    // A ProgID never holds blanks; stray ones around it would split the task line.
    const std::string_view wizard = TrimBlanks(stored);
    // Example: "  W  " gives "W", and a stored value of only blanks gives kDefaultMeasureWizard.
    if (wizard.empty())
        return kDefaultMeasureWizard;
    return std::string(wizard);
}

std::string MeasureOnlySuffix(int mode)
{
    return mode == TeachMode::Measure ? " /MEASUREONLY /ACTUALSONLY" : "";
}

// Measure puts the two options inside the quotes with doubled slashes; Program gives just
// /MEASURE="W".
std::string QuotedWizardOption(int mode, const std::string &wizard)
{
    if (mode == TeachMode::Measure)
        return " /MEASURE=\"" + wizard + " //MEASUREONLY //ACTUALSONLY\"";
    return " /MEASURE=\"" + wizard + "\"";
}

// Program records the probe task with TEACH; every other mode sends INTERRUPT and adds /NOCODE
// through ProbeSuffix.
std::string ProbePrefix(int mode)
{
    return mode == TeachMode::Program ? "TEACH " : "INTERRUPT ";
}

std::string ProbeSuffix(int mode)
{
    return mode == TeachMode::Program ? "" : " /NOCODE";
}

std::string AutoDatumTaskLine(const std::string &wizard)
{
    return "RefFrameTasks.Agent /MEASURE=" + wizard;
}

// Example: Measure, "W", true gives TEACH RefFrameTasks.Agent /SETREFFRAME16 /MEASURE="W
// //MEASUREONLY" /NOSKIPBLOCK; Program, "W", false gives TEACH RefFrameTasks.Agent /MEASURE="W".
std::string AutoDatumCommandLine(int mode, const std::string &wizard, bool setRefFrame16)
{
    const std::string value = mode == TeachMode::Measure
        ? "\"" + wizard + " //MEASUREONLY\" /NOSKIPBLOCK"
        : "\"" + wizard + "\"";
    return std::string("TEACH")
        + (setRefFrame16 ? " RefFrameTasks.Agent /SETREFFRAME16 /MEASURE="
                         : " RefFrameTasks.Agent /MEASURE=")
        + value;
}

std::string ReadMeasureWizard()
{
    return MeasureWizardOrDefault(ReadSetting("Korvel\\Settings", "MeasureWizard"));
}

std::string ReadSimpleMeasureWizard()
{
    // Unlike ReadMeasureWizard, this is neither trimmed nor defaulted and may be empty.
    return ReadSetting("Korvel\\Settings", "SimpleMeasureWizard");
}

bool ReadStartupDalvino()
{
    // The comparison is exact and case-sensitive; a missing or unreadable value gives false.
    return ReadSetting("Common", "StartupApp") == "Dalvino";
}

int16_t ModePictureImage(int mode)
{
    switch (mode) {
    case TeachMode::Run:
        return SidebarImage::RunMode;
    case TeachMode::Measure:
        return SidebarImage::MeasureMode;
    case TeachMode::Program:
        return SidebarImage::ProgramMode;
    // None and any other value have no mode picture.
    default:
        return -1;
    }
}

} // namespace korvel
