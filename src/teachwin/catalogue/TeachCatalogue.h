#pragma once

// The teach command catalogue: for each of the nine sidebars and each tab command strip, the
// buttons the teach window offers in the current operating mode on the current machine, with
// caption, help tip, image, grid place and the exact line each posts through PostCommand.
// Plain data, no Qt: the window builds its bars from these rows and tests walk them.
//
// How the window uses it:
//   - Building sidebar i (SelectMainButton(i)): ClearSidebar(); for each row of
//     SidebarEntries(i, state): AddSidebarButton(row.image, Text(row.caption), row.command,
//     row.row, row.column, Text(row.tip)); show the frame; LayoutSidebar().
//   - Filling the tab strip (TabCommandSetReport/Edit/Feature/Part/View): ClearTabButtons(); for
//     each row of TabStripEntries(page, state): AddTabButton(row.kind, row.initialState,
//     row.image, Text(row.caption), row.command, 0, row.column, Text(row.tip));
//     LayoutTabButtons(). For the part tab pass TabPage::PartPage (the page number comes from
//     state.partPage).
//   - state is CatalogueState filled from the window: the mode, the measure wizard
//     (ReadMeasureWizard() re-read whenever a sidebar is built), the machine facts read at
//     initialisation, the "StartupApp" fact (ReadStartupDalvino()) and the PartGraphicTabState.

#include <cstdint>
#include <string>
#include <vector>

namespace korvel {

// Operating modes of the teach window.
namespace TeachMode {
constexpr int None = 0;
constexpr int Run = 1;
constexpr int Measure = 2;
constexpr int Program = 3;
} // namespace TeachMode

enum class CommandKind { Push, Toggle };

// One sidebar or tab strip button.
struct CatalogueEntry
{
    int32_t caption = 0; // text id
    int32_t tip = 0; // text id of the help tip
    int16_t image = 0; // zero-based index into imgSideBar (sidebars) or imgEditBar (tab strip)
    int16_t row = 0; // sidebar grid row; always 0 on the tab strip
    int16_t column = 0; // sidebar grid column; the slot 0 to 8 on the tab strip
    std::string command; // the line posted on release; "" posts nothing
    CommandKind kind = CommandKind::Push;
    bool initialState = false; // the latched state of a toggle button when the strip is built

    bool operator==(const CatalogueEntry &) const = default;
};

// What the catalogue depends on besides the mode.
struct CatalogueState
{
    int mode = TeachMode::None; // TeachMode
    std::string measureWizard = "MeasureTasks.Measure"; // W, never "" (see MeasureWizardOrDefault)
    bool onLine = false; // common data MpOnLine
    bool dcc = false; // machine property "DCCAvailable" at initialisation
    bool probeHead = false; // machine property "PH10Available" at initialisation
    bool startupDalvino = false; // "StartupApp" of "Common" is "Dalvino"
    // Part graphic tab state (PartGraphicTabState keeps it).
    int partPage = 1; // 1 or 2
    int rotateChoice = 1; // 1: the button offers rotation, 2: translation
    int shadeChoice = 1; // 1: the button offers wireframe, 2: shading
    bool partIcon = true;
    bool rotateCentreActive = false;
    bool zoomWindowActive = false;
    // Editor tab strip: page 1 the list's own commands, page 2 breakpoints, undo and find,
    // page 3 the program check and print (kEditPages pages, "More" turns to the next).
    int editPage = 1;
};

inline constexpr int kEditPages = 3;

// The nine sidebars, one per main button.
namespace Sidebar {
constexpr int File = 0;
constexpr int Measure = 1;
constexpr int Construct = 2;
constexpr int Relations = 3;
constexpr int Probe = 4;
constexpr int Orient = 5;
constexpr int Supplemental = 6;
constexpr int UserModes = 7;
constexpr int Information = 8;
constexpr int Count = 9;
} // namespace Sidebar

// The tab command strips. PartPage is page 1 or 2 after state.partPage; ViewPage is the page
// of view directions that "PARTSETVIEW" opens.
enum class TabPage { Report, Edit, PartPage, ViewPage, Features };

// The buttons of sidebar 0 to 8 in the order they are added; empty for an unknown sidebar or a
// mode in which the sidebar offers nothing.
std::vector<CatalogueEntry> SidebarEntries(int sidebar, const CatalogueState &state);
// The buttons of a tab command strip in slot order.
std::vector<CatalogueEntry> TabStripEntries(TabPage page, const CatalogueState &state);

// --- Pieces of task lines

// The default measure wizard.
inline constexpr const char *kDefaultMeasureWizard = "MeasureTasks.Measure";
// The stored wizard, or the default when it is "" (blanks count as "").
std::string MeasureWizardOrDefault(const std::string &stored);
// "" in Program mode, " /MEASUREONLY /ACTUALSONLY" in Measure mode ("" otherwise).
std::string MeasureOnlySuffix(int mode);
// Program mode: ' /MEASURE="' W '"'; Measure mode: ' /MEASURE="' W ' //MEASUREONLY
// //ACTUALSONLY"'. Other modes as Program mode.
std::string QuotedWizardOption(int mode, const std::string &wizard);
// "TEACH " in Program mode, "INTERRUPT " in every other mode.
std::string ProbePrefix(int mode);
// "" in Program mode, " /NOCODE" in every other mode.
std::string ProbeSuffix(int mode);
// GetAutoDatumCommand: "RefFrameTasks.Agent /MEASURE=" + W.
std::string AutoDatumTaskLine(const std::string &wizard);
// CommandAutoDatum's line: 'TEACH RefFrameTasks.Agent [/SETREFFRAME16 ]/MEASURE="W"', in
// Measure mode 'TEACH RefFrameTasks.Agent [/SETREFFRAME16 ]/MEASURE="W //MEASUREONLY"
// /NOSKIPBLOCK'.
std::string AutoDatumCommandLine(int mode, const std::string &wizard, bool setRefFrame16);

// --- Settings the catalogue reads (configuration store; a missing value reads as "")

// "MeasureWizard" of "Korvel\Settings", or the default wizard. Never raises.
std::string ReadMeasureWizard();
// "SimpleMeasureWizard" of "Korvel\Settings" ("" when missing). Never raises.
std::string ReadSimpleMeasureWizard();
// True when "StartupApp" of "Common" is "Dalvino". Never raises.
bool ReadStartupDalvino();

// --- Image indices

// imgSideBar: the sidebars' images and the mode pictures.
namespace SidebarImage {
constexpr int16_t Run = 0;
constexpr int16_t Repeat = 1;
constexpr int16_t New = 2;
constexpr int16_t Open = 3;
constexpr int16_t Save = 4;
constexpr int16_t Point = 5;
constexpr int16_t Line = 6;
constexpr int16_t Circle = 7;
constexpr int16_t Plane = 8;
constexpr int16_t Cone = 9;
constexpr int16_t Cylinder = 10;
constexpr int16_t Width = 11;
constexpr int16_t Sphere = 12;
constexpr int16_t Ellipse = 13;
constexpr int16_t OffsetPlane = 14;
constexpr int16_t BoltCircle = 15;
constexpr int16_t StepCylinder = 16;
constexpr int16_t Position = 17;
constexpr int16_t Distance = 18;
constexpr int16_t Angle = 19;
constexpr int16_t Angularity = 20;
constexpr int16_t Perpendicularity = 21;
constexpr int16_t Parallelism = 22;
constexpr int16_t CircularRunout = 23;
constexpr int16_t TotalRunout = 24;
constexpr int16_t Concentricity = 25;
constexpr int16_t RelationCylinder = 26;
constexpr int16_t SelectTip = 27;
constexpr int16_t CalibrateTip = 28;
constexpr int16_t ProbeAngle = 29;
constexpr int16_t AutoDatum = 30;
constexpr int16_t OffsetAngle = 31;
constexpr int16_t AutoLevel = 32;
constexpr int16_t EstablishOffset = 33;
constexpr int16_t SetOrigin = 34;
constexpr int16_t SaveDatum = 35;
constexpr int16_t RecallDatum = 36;
constexpr int16_t DeleteDatum = 37;
constexpr int16_t TqString = 38;
constexpr int16_t TempComp = 39;
constexpr int16_t Operator = 40;
constexpr int16_t ReadPosition = 42;
constexpr int16_t Identification = 43;
constexpr int16_t Park = 44;
constexpr int16_t UserInstruction = 45;
constexpr int16_t HelpContents = 46;
constexpr int16_t Exit = 48;
constexpr int16_t HelpSearch = 49;
constexpr int16_t HelpHowTo = 50;
constexpr int16_t About = 51;
constexpr int16_t ProgramMode = 52;
constexpr int16_t ShowShell = 53;
constexpr int16_t Applications = 54;
constexpr int16_t RunMode = 55;
constexpr int16_t WorkPlane = 56;
constexpr int16_t MeasureMode = 57;
constexpr int16_t Utilities = 58;
constexpr int16_t SaveAs = 59;
constexpr int16_t ShowTop = 60;
constexpr int16_t SendBottom = 61;
constexpr int16_t Move = 62;
constexpr int16_t Seek = 63;
constexpr int16_t LocateSphere = 64;
constexpr int16_t DeleteFeature = 65;
constexpr int16_t OffsetCoordinates = 66;
constexpr int16_t ForNext = 67;
} // namespace SidebarImage

// imgEditBar: the tab strip images.
namespace EditBarImage {
constexpr int16_t Cut = 0;
constexpr int16_t Copy = 1;
constexpr int16_t Paste = 2;
constexpr int16_t Print = 3;
constexpr int16_t DebugRun = 4;
constexpr int16_t DebugStep = 5;
constexpr int16_t AbortProgram = 6;
constexpr int16_t ClearError = 8;
constexpr int16_t ClearReport = 9;
constexpr int16_t AbortCommand = 10;
constexpr int16_t ShowPrompt = 11;
constexpr int16_t Modify = 12;
constexpr int16_t Export = 13;
constexpr int16_t ZoomIn = 15;
constexpr int16_t ZoomOut = 16;
constexpr int16_t ZoomWindow = 17;
constexpr int16_t AutoScale = 18;
constexpr int16_t SetView = 19;
constexpr int16_t Rotate = 20;
constexpr int16_t Translate = 21;
constexpr int16_t RotateCentre = 22;
constexpr int16_t PartIcon = 23;
constexpr int16_t View1 = 24; // View1 + n - 1 for view n, 1 to 8
constexpr int16_t ViewBack = 32; // also "more" on page 2
constexpr int16_t MoreButtons = 33; // "more" on page 1
constexpr int16_t Shade = 34;
constexpr int16_t WireFrame = 35;
constexpr int16_t FeatureDetail = 37;
constexpr int16_t Breakpoint = 38;
constexpr int16_t RunToHere = 39;
constexpr int16_t Undo = 40;
constexpr int16_t Redo = 41;
constexpr int16_t Find = 42;
constexpr int16_t FindPrevious = 43;
constexpr int16_t Check = 44;
constexpr int16_t EditMore = 45; // the editor strip's other page
} // namespace EditBarImage

// imlTabList: the tab headers. Edit and feature are fixed; report and part are ours.
namespace TabListImage {
constexpr int16_t Report = 0;
constexpr int16_t Part = 1;
constexpr int16_t Edit = 2;
constexpr int16_t Feature = 4;
} // namespace TabListImage

// The mode picture of a mode: an image of imgSideBar (-1 for mode 0, which has none).
int16_t ModePictureImage(int mode);

// imgToolBar: image i is the picture of main button i, 0 to 8 (the sidebar numbers).
inline constexpr int kMainButtonCount = 9;

} // namespace korvel
