/*
 * Checks TabStripEntries, which returns the buttons of one tab page's strip for a CatalogueState.
 * Each entry is compared on its command, two numeric fields, image and slot, plus the kind and
 * initial state for toggles. Every strip is a single row of nine slots, columns 0 to 8. The
 * contents depend on the teach mode and on state fields for the editor page, the part page, the
 * rotate and shade choices and active tools. The last test sweeps modes and pages to check slot
 * use on every strip.
 */
#include "CatalogueRows.h"

#include <algorithm>

namespace korvel::test {
namespace {

constexpr int kNone = TeachMode::None;
constexpr int kRun = TeachMode::Run;
constexpr int kMeasure = TeachMode::Measure;
constexpr int kProgram = TeachMode::Program;
// Toggle rows add kToggle and their initial checked state after the slot.
constexpr CommandKind kToggle = CommandKind::Toggle;
constexpr CommandKind kPush = CommandKind::Push;

TEST(TabStripCatalogue, ReportStripPerMode)
{
    // Run and Program share this report strip. Measure drops ABORTPROGRAM, puts CMDCLEARREPORT in
    // slot 2 and moves ABORTCMD to slot 3. kNone has no report strip.
    const std::vector<Row> runProgram = {{"PRINTREPORT", 44164, 44165, 3, 0, 0},
                                         {"CLEAR_MP_ERROR", 44166, 44167, 8, 0, 1},
                                         {"ABORTCMD", 44170, 44171, 10, 0, 2},
                                         {"ABORTPROGRAM", 44172, 44173, 6, 0, 3},
                                         {"SHOWPROMPT", 44268, 44269, 11, 0, 4}};
    ExpectRows(TabStripEntries(TabPage::Report, StateFor(kRun)), runProgram, "Run");
    ExpectRows(TabStripEntries(TabPage::Report, StateFor(kProgram)), runProgram, "Program");
    ExpectRows(TabStripEntries(TabPage::Report, StateFor(kMeasure)),
               {{"PRINTREPORT", 44164, 44165, 3, 0, 0},
                {"CLEAR_MP_ERROR", 44166, 44167, 8, 0, 1},
                {"CMDCLEARREPORT", 44168, 44169, 9, 0, 2},
                {"ABORTCMD", 44170, 44171, 10, 0, 3},
                {"SHOWPROMPT", 44268, 44269, 11, 0, 4}},
               "Measure");
    EXPECT_TRUE(TabStripEntries(TabPage::Report, StateFor(kNone)).empty());
}

TEST(TabStripCatalogue, EditorStripInProgramModeWithTheStepToggle)
{
    // The first editor page appears only in Program mode. DEBUGSTEP is its one toggle and starts
    // unchecked, and DEBUGMORE holds slot 8.
    ExpectRows(TabStripEntries(TabPage::Edit, StateFor(kProgram)),
               {{"DEBUGCUT", 44174, 44175, 0, 0, 0},
                {"DEBUGCOPY", 44176, 44177, 1, 0, 1},
                {"DEBUGPASTE", 44178, 44179, 2, 0, 2},
                {"DEBUGMODIFY", 44319, 44320, 12, 0, 3},
                {"DEBUGSTEP", 44182, 44183, 5, 0, 4, kToggle, false},
                {"DEBUGRUN", 44184, 44185, 4, 0, 5},
                {"ABORTCMD", 44186, 44187, 10, 0, 6},
                {"ABORTPROGRAM", 44188, 44189, 6, 0, 7},
                {"DEBUGMORE", 44434, 44435, 45, 0, 8}},
               "Program");
    for (int mode : {kNone, kRun, kMeasure})
        EXPECT_TRUE(TabStripEntries(TabPage::Edit, StateFor(mode)).empty()) << mode;
}

TEST(TabStripCatalogue, EditorPagesTwoAndThreeHoldBreakpointsUndoFindCheckPrintAndTheAborts)
{
    CatalogueState state = StateFor(kProgram);
    // Page two replaces slots 0 to 5 with breakpoint, run-to, undo, redo and find commands.
    // ABORTCMD, ABORTPROGRAM and DEBUGMORE keep slots 6 to 8 on every page.
    state.editPage = 2;
    ExpectRows(TabStripEntries(TabPage::Edit, state),
               {{"DEBUGBREAK", 44420, 44421, 38, 0, 0},
                {"DEBUGRUNTO", 44422, 44423, 39, 0, 1},
                {"DEBUGUNDO", 44424, 44425, 40, 0, 2},
                {"DEBUGREDO", 44426, 44427, 41, 0, 3},
                {"DEBUGFIND", 44428, 44429, 42, 0, 4},
                {"DEBUGFINDPREV", 44430, 44431, 43, 0, 5},
                {"ABORTCMD", 44186, 44187, 10, 0, 6},
                {"ABORTPROGRAM", 44188, 44189, 6, 0, 7},
                {"DEBUGMORE", 44434, 44435, 45, 0, 8}},
               "Program page 2");
    // Page three fills only slots 0 and 1 before the fixed trailing three, leaving slots 2 to 5
    // empty.
    state.editPage = 3;
    ExpectRows(TabStripEntries(TabPage::Edit, state),
               {{"DEBUGCHECK", 44432, 44433, 44, 0, 0},
                {"DEBUGPRINT", 44180, 44181, 3, 0, 1},
                {"ABORTCMD", 44186, 44187, 10, 0, 6},
                {"ABORTPROGRAM", 44188, 44189, 6, 0, 7},
                {"DEBUGMORE", 44434, 44435, 45, 0, 8}},
               "Program page 3");
}

// The single feature button's command ends in a space, which must come through unchanged in every
// mode.
TEST(TabStripCatalogue, FeatureStripKeepsTheTrailingBlank)
{
    for (int mode : {kNone, kRun, kMeasure, kProgram}) {
        ExpectRows(TabStripEntries(TabPage::Features, StateFor(mode)),
                   {{"SHOWFEATUREDETAIL SupportTasks.Agent FEATUREDATA ", 44414, 44415, 37, 0, 0}},
                   "mode " + std::to_string(mode));
    }
}

TEST(TabStripCatalogue, PartPageOneFollowsTheChoicesAndTools)
{
    // In the initial state, rotation and wireframe are checked toggles, while the rotate-centre
    // and zoom-window tools start unchecked.
    CatalogueState state = StateFor(kProgram);
    ExpectRows(TabStripEntries(TabPage::PartPage, state),
               {{"PARTROTATION", 44340, 44341, 20, 0, 0, kToggle, true},
                {"PARTROTCENTER", 44344, 44345, 22, 0, 1, kToggle, false},
                {"PARTZOOMIN", 44330, 44331, 15, 0, 2},
                {"PARTZOOMOUT", 44332, 44333, 16, 0, 3},
                {"PARTZOOMWINDOW", 44334, 44335, 17, 0, 4, kToggle, false},
                {"PARTAUTOSCALE", 44336, 44337, 18, 0, 5},
                {"PARTSETVIEW", 44338, 44339, 19, 0, 6},
                {"PARTWIREFRAME", 44388, 44389, 35, 0, 7, kToggle, true},
                {"PARTMOREBTN", 44390, 44391, 33, 0, 8}},
               "initial state");

    // rotateChoice 2 puts TRANSLATION in slot 0 instead of PARTROTATION, and shadeChoice 2 puts
    // PARTSHADE in slot 7 instead of PARTWIREFRAME. The two active flags turn on the initial state
    // of the PARTROTCENTER and PARTZOOMWINDOW toggles.
    state.rotateChoice = 2;
    state.shadeChoice = 2;
    state.rotateCentreActive = true;
    state.zoomWindowActive = true;
    ExpectRows(TabStripEntries(TabPage::PartPage, state),
               {{"TRANSLATION", 44342, 44343, 21, 0, 0, kToggle, true},
                {"PARTROTCENTER", 44344, 44345, 22, 0, 1, kToggle, true},
                {"PARTZOOMIN", 44330, 44331, 15, 0, 2},
                {"PARTZOOMOUT", 44332, 44333, 16, 0, 3},
                {"PARTZOOMWINDOW", 44334, 44335, 17, 0, 4, kToggle, true},
                {"PARTAUTOSCALE", 44336, 44337, 18, 0, 5},
                {"PARTSETVIEW", 44338, 44339, 19, 0, 6},
                {"PARTSHADE", 44386, 44387, 34, 0, 7, kToggle, true},
                {"PARTMOREBTN", 44390, 44391, 33, 0, 8}},
               "translation and shading offered, both tools active");
}

TEST(TabStripCatalogue, PartPageTwo)
{
    // The second part page, shown here in Run mode, moves zoom to slots 0 and 1 and adds print,
    // icon and export buttons. Its PARTMOREBTN carries image 32 rather than the 33 of page one.
    CatalogueState state = StateFor(kRun);
    state.partPage = 2;
    ExpectRows(TabStripEntries(TabPage::PartPage, state),
               {{"PARTZOOMIN", 44330, 44331, 15, 0, 0},
                {"PARTZOOMOUT", 44332, 44333, 16, 0, 1},
                {"PRINTGRAPHIC", 44164, 44165, 3, 0, 2},
                {"PARTAUTOSCALE", 44336, 44337, 18, 0, 3},
                {"PARTSETVIEW", 44338, 44339, 19, 0, 4},
                {"PARTWIREFRAME", 44388, 44389, 35, 0, 5, kToggle, true},
                {"PARTICON", 44346, 44347, 23, 0, 6, kToggle, true},
                {"PARTEXPORT", 44324, 44325, 13, 0, 7},
                {"PARTMOREBTN", 44390, 44391, 32, 0, 8}},
               "page 2");
    // On page two, shadeChoice 2 swaps slot 5 to PARTSHADE, and partIcon false clears the initial
    // state of the PARTICON toggle.
    state.shadeChoice = 2;
    state.partIcon = false;
    const auto entries = TabStripEntries(TabPage::PartPage, state);
    // The ASSERT stops the test before entries[5] and entries[6] are read if too few entries come
    // back.
    ASSERT_EQ(entries.size(), 9u);
    // Comparing the Describe strings of ToEntry results checks every field of one entry without
    // spelling out the whole strip.
    EXPECT_EQ(Describe(entries[5]),
              Describe(ToEntry({"PARTSHADE", 44386, 44387, 34, 0, 5, kToggle, true})));
    EXPECT_EQ(Describe(entries[6]),
              Describe(ToEntry({"PARTICON", 44346, 44347, 23, 0, 6, kToggle, false})));
}

TEST(TabStripCatalogue, ViewPage)
{
    ExpectRows(TabStripEntries(TabPage::ViewPage, StateFor(kMeasure)),
               {{"PARTVIEW1", 44348, 44349, 24, 0, 0},
                {"PARTVIEW2", 44350, 44351, 25, 0, 1},
                {"PARTVIEW3", 44352, 44353, 26, 0, 2},
                {"PARTVIEW4", 44354, 44355, 27, 0, 3},
                {"PARTVIEW5", 44356, 44357, 28, 0, 4},
                {"PARTVIEW6", 44358, 44359, 29, 0, 5},
                {"PARTVIEW7", 44360, 44361, 30, 0, 6},
                {"PARTVIEW8", 44362, 44363, 31, 0, 7},
                {"PARTVIEWBACK", 44364, 44365, 32, 0, 8}},
               "view page");
}

TEST(TabStripCatalogue, EveryStripFitsNineSlotsOnce)
{
    for (int mode : {kNone, kRun, kMeasure, kProgram}) {
        // Every editor page from 1 to kEditPages is tried in every mode, with partPage capped at
        // 2, the highest part page these tests use.
        for (int page = 1; page <= kEditPages; ++page) {
            CatalogueState state = StateFor(mode);
            state.partPage = std::min(page, 2);
            state.editPage = page;
            for (TabPage tab : {TabPage::Report, TabPage::Edit, TabPage::PartPage,
                                TabPage::ViewPage, TabPage::Features}) {
                // Every strip, the editor's with its page button too, has nine slots.
                const int lastSlot = 8;
                // Marks each of the nine slots as it is taken, so a second entry in the same slot
                // fails.
                std::vector<bool> used(9, false);
                for (const CatalogueEntry &e : TabStripEntries(tab, state)) {
                    EXPECT_EQ(e.row, 0);
                    // ASSERT rather than EXPECT, because an out-of-range column would index past
                    // the end of used.
                    ASSERT_GE(e.column, 0);
                    ASSERT_LE(e.column, lastSlot);
                    EXPECT_FALSE(used[e.column]) << "slot used twice: " << Describe(e);
                    used[e.column] = true;
                    EXPECT_FALSE(e.command.empty());
                    // Push buttons must never start in the set state; only toggles may.
                    if (e.kind == kPush) {
                        EXPECT_FALSE(e.initialState) << Describe(e);
                    }
                }
            }
        }
    }
}

} // namespace
} // namespace korvel::test
