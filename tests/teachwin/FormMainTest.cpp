// The teach window on the real teach server: modes, main buttons, the catalogue pressed
// through real mouse events, the teaching rule, panels, errors and help tips.
#include "TeachWindowFixture.h"

#include "components/PartDisplayGraphicsLogic.h"
#include "language/EditorList.h"
#include "services/CommonTexts.h"
#include "services/StringRes.h"
#include "support/qt/Child.h"
#include "support/qt/ModalHelpers.h"
#include "support/qt/TeachWindowControls.h"
#include "teachwin/CustomCommand.h"
#include "teachwin/EditorView.h"
#include "teachwin/HelpTipTimer.h"
#include "teachwin/OwnerDrawnButton.h"
#include "teachwin/PictureList.h"
#include "teachwin/StatusBar.h"
#include "teachwin/catalogue/icons/IconSet.h"

#include "monitors/ui/FormExportCAD.h"
#include "services/ui/Twips.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTreeWidget>

using namespace korvel;
using namespace korvel::test;

namespace {

// The object name of the panel shown under the sidebar.
std::string ShownPanel(const QWidget *window)
{
    // Checks the three panels in this order and returns the first one visible to the window, or an
    // empty string when none is.
    for (const char *panel : {"picActiveProbe", "picXYZ", "picErrors"})
        if (Child(window, panel)->isVisibleTo(window))
            return panel;
    return "";
}

std::string Text(int32_t id)
{
    // Shorthand for the resource string with the given id.
    return GetResString(id);
}

// True when the mode picture box shows sidebar picture `index` as the sidebar's buttons draw it:
// every pixel the picture does not leave out, in one place inside the box.
bool ModePictureShows(const FormMain &window, int index)
{
    // The expected picture is rendered at the window's sidebar image size and passed through a
    // PictureList, as the sidebar's buttons draw it; the single picture added is then read back as
    // Picture(1).
    const QSize size = window.SidebarImageSize();
    PictureList list(size);
    list.Add(IconSet::Shared().RenderKeyed(ImageList::Sidebar, index, size.width()).toImage());
    const QImage picture = list.Picture(1).convertToFormat(QImage::Format_ARGB32);
    // Both images are converted to ARGB32 so that pixel values compare in the same format.
    const QImage shown
        = Child(&window, "picModePicture")->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    std::vector<QPoint> drawn; // the pixels of the picture that are not left out
    // Only fully opaque pixels must match, so the box's own background may show through any pixel
    // whose alpha is below 255.
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (qAlpha(picture.pixel(x, y)) == 255)
                drawn.emplace_back(x, y);
    // A picture with no opaque pixel would match everywhere, so it counts as not shown.
    if (drawn.empty())
        return false;
    // Tries every offset at which the picture fits wholly inside the box and accepts the first one
    // where all opaque pixels match exactly. Example: a 32 by 32 picture in a 40 by 36 box gives 9
    // × 5 = 45 offsets.
    for (int top = 0; top + picture.height() <= shown.height(); ++top)
        for (int left = 0; left + picture.width() <= shown.width(); ++left)
            if (std::all_of(drawn.begin(), drawn.end(), [&](QPoint p) {
                    return shown.pixel(left + p.x(), top + p.y()) == picture.pixel(p);
                }))
                return true;
    return false;
}

// Adds nothing to the fixture; each test calls StartTeacher itself and picks its own mode.
class FormMainTest : public TeachWindowFixture
{
};

TEST_F(FormMainTest, AfterInitialisationNoModeNoSidebarCaptionSet)
{
    StartTeacher();
    EXPECT_EQ(window->Mode(), OperatingMode::None);
    // -1 means no main button is latched, which goes with the hidden sidebar.
    EXPECT_EQ(LatchedMainButton(window), -1);
    EXPECT_FALSE(Child(window, "fraSidebar")->isVisibleTo(window));
    EXPECT_EQ(window->windowTitle().toStdString(), Text(44014));
    // Accessible names are compared with the drawn caption after soft hyphens (U+00AD) are
    // removed, so the hyphenation points used for drawing do not appear in the name.
    EXPECT_EQ(MainButtonOf(window, 0)->accessibleName(),
              DrawnCaption(Text(42063)).remove(QChar(0x00AD)));
    EXPECT_EQ(MainButtonOf(window, 8)->accessibleName(),
              DrawnCaption(Text(40008)).remove(QChar(0x00AD)));
    EXPECT_EQ(TabKeys(window), (std::vector<std::string> {"report", "part"}));
    // The interrupt button must be hidden but still enabled; the assertion message gives the
    // reason.
    EXPECT_FALSE(Child<QPushButton>(window, "cmdReportInterrupt")->isVisible());
    EXPECT_TRUE(Child<QPushButton>(window, "cmdReportInterrupt")->isEnabled())
        << "a disabled interrupt button would drop the report handler's queued clicks";
}

// One expected state per mode switch: help is the window's helpContextId, picture is the sidebar
// image index the mode picture box shows, latched is the main button held down, shown lists the
// visible main buttons out of 0 to 8, and posted lists commands that must be among those queued.
struct ModeRow
{
    const char *name;
    OperatingMode mode;
    int32_t help;
    int picture;
    int latched;
    std::vector<int> shown;
    std::vector<std::string> tabs;
    std::string selectedTab;
    std::string lastMode;
    std::vector<std::string> posted;
};

TEST_F(FormMainTest, ModeSwitchingTable)
{
    StartTeacher();
    // The rows run in order, and the last one returns to Measure after Run to check the state it
    // set up is restored.
    const std::vector<ModeRow> rows = {
        {"measure",
         OperatingMode::Measure,
         30001,
         57,
         1,
         {0, 1, 2, 3, 4, 5, 6, 7, 8},
         {"report", "part", "feature"},
         "report",
         "Measure",
         {}},
        {"program",
         OperatingMode::Program,
         30002,
         52,
         1,
         {0, 1, 2, 3, 4, 5, 6, 7, 8},
         {"report", "part", "edit", "feature"},
         "report",
         "Program",
         {"TIP0", "OFFLINETEACH"}},
        {"run",
         OperatingMode::Run,
         30003,
         55,
         0,
         {0, 4, 6, 7, 8},
         {"report", "part", "feature", "trends"},
         "part",
         "Run",
         {"TIP0"}},
        {"measure again",
         OperatingMode::Measure,
         30001,
         57,
         1,
         {0, 1, 2, 3, 4, 5, 6, 7, 8},
         {"report", "part", "feature"},
         "report",
         "Measure",
         {}},
    };
    // The scratch program is made once here, and its path is reused each time the Program row
    // switches back.
    EnterProgramMode(); // makes the scratch program
    const std::string scratch = window->CurrentPif();
    ASSERT_FALSE(scratch.empty());
    for (const ModeRow &row : rows) {
        SCOPED_TRACE(row.name);
        // The queue is cleared before each switch, and again after each row, so the queued
        // commands checked belong only to this row's switch.
        controller->Commands().Clear();
        std::string title;
        if (row.mode == OperatingMode::Measure) {
            window->CommandSetMeasure();
            title = Text(44196);
        } else if (row.mode == OperatingMode::Program) {
            window->CommandSetProgram(scratch);
        } else {
            // CommandSetRun takes a modifiable string, since the missing-file test sees its
            // argument cleared, so a named empty string is passed.
            std::string nothing;
            window->CommandSetRun(nothing, false);
            title = Text(44197);
        }
        ASSERT_EQ(window->Mode(), row.mode);
        EXPECT_EQ(window->property("helpContextId").toInt(), row.help);
        EXPECT_TRUE(ModePictureShows(*window, row.picture)) << "mode picture " << row.picture;
        EXPECT_EQ(LatchedMainButton(window), row.latched);
        for (int i = 0; i < 9; ++i) {
            const bool shown = std::find(row.shown.begin(), row.shown.end(), i) != row.shown.end();
            EXPECT_EQ(MainButtonVisible(window, i), shown) << "main button " << i;
        }
        EXPECT_EQ(TabKeys(window), row.tabs);
        EXPECT_EQ(SelectedTab(window), row.selectedTab);
        if (row.mode != OperatingMode::Program) { // the scratch program's name is the project's
            EXPECT_EQ(Child<QLabel>(window, "lblTitle")->text().toStdString(), title);
        } else {
            EXPECT_FALSE(Child<QLabel>(window, "lblTitle")->text().isEmpty());
        }
        RegEntry settings;
        // Each switch must store the mode's name as LastMode under this settings key.
        settings.OpenKey("Korvel\\Settings");
        EXPECT_EQ(settings.GetString("LastMode"), row.lastMode);
        // Expected commands only need to be somewhere in the queue; order and any extra commands
        // are not checked.
        std::vector<std::string> queued(controller->Commands().Pending().begin(),
                                        controller->Commands().Pending().end());
        for (const std::string &command : row.posted)
            EXPECT_NE(std::find(queued.begin(), queued.end(), command), queued.end()) << command;
        EXPECT_TRUE(window->isVisible());
        // In Run only buttons 0, 4, 6, 7 and 8 are visible, and 4 and 6 move into the places of 1
        // and 2; in the other modes button 3 stays to the left of 4.
        if (row.mode == OperatingMode::Run) {
            // Buttons 4 and 6 take the places of 1 and 2.
            EXPECT_EQ(MainButtonOf(window, 4)->x(), MainButtonOf(window, 1)->x());
            EXPECT_EQ(MainButtonOf(window, 6)->x(), MainButtonOf(window, 2)->x());
        } else {
            EXPECT_LT(MainButtonOf(window, 3)->x(), MainButtonOf(window, 4)->x());
        }
        controller->Commands().Clear();
    }
}

TEST_F(FormMainTest, ProgramThatCannotStartFallsBackToMeasure)
{
    StartTeacher();
    // The box that reports the load failure is allowed instead of being answered.
    dialogs.AllowUnexpected(true); // the debugger reports the load failure in a box
    window->CommandSetProgram(dir.Path() + "/missing/partinfo.ini");
    // When the program cannot start, the window falls back to Measure with button 1 latched and no
    // debug object.
    EXPECT_EQ(window->Mode(), OperatingMode::Measure);
    EXPECT_EQ(LatchedMainButton(window), 1);
    EXPECT_EQ(window->DebugObj(), nullptr);
}

TEST_F(FormMainTest, RunWithAMissingFileShowsTheNoteAndClearsTheFile)
{
    StartTeacher();
    // The OK answer is queued for the note, which must use resource text 44263.
    dialogs.AnswerMessageBox(kResultOk);
    std::string pif = dir.Path() + "/nowhere/partinfo.ini";
    window->CommandSetRun(pif, false);
    ASSERT_FALSE(dialogs.Questions().empty());
    EXPECT_EQ(dialogs.Questions().back().text, Text(44263));
    // The caller's string is cleared through the reference, the window keeps no current file, and
    // the title is the same as for a run with no file.
    EXPECT_EQ(pif, "");
    EXPECT_EQ(window->CurrentPif(), "");
    EXPECT_EQ(Child<QLabel>(window, "lblTitle")->text().toStdString(), Text(44197));
}

TEST_F(FormMainTest, RunOfAUtilityRemembersItsName)
{
    StartTeacher();
    // The text after "[" is the name shown in title 44198; a name with no "[" shows "Utility"
    // instead.
    std::string named = "!Fixture.Tasks[Clamp";
    window->CommandSetRun(named, false);
    EXPECT_EQ(Child<QLabel>(window, "lblTitle")->text().toStdString(),
              GetResStringFormat(44198, std::string("Clamp")));
    std::string plain = "!Fixture.Tasks";
    window->CommandSetRun(plain, false);
    EXPECT_EQ(Child<QLabel>(window, "lblTitle")->text().toStdString(),
              GetResStringFormat(44198, std::string("Utility")));
}

TEST_F(FormMainTest, SwitchingFromProgramToRunRemovesTheEditTab)
{
    StartTeacher();
    EnterProgramMode();
    // In Program the edit tab comes before "feature", so "feature" is last; switching to Run drops
    // "edit" and adds "trends" at the end.
    EXPECT_EQ(TabKeys(window).back(), "feature");
    std::string nothing;
    window->CommandSetRun(nothing, false);
    EXPECT_EQ(TabKeys(window), (std::vector<std::string> {"report", "part", "feature", "trends"}));
}

TEST_F(FormMainTest, PartChangedIsFalseWithoutADebugger)
{
    StartTeacher();
    // In Measure there is no debugger, so the signal is ignored; in Program it sets the flag until
    // PartChangedClear.
    window->CommandSetMeasure();
    window->SignalPartChanged();
    EXPECT_FALSE(window->PartChanged());
    EnterProgramMode();
    window->SignalPartChanged();
    EXPECT_TRUE(window->PartChanged());
    window->PartChangedClear();
    EXPECT_FALSE(window->PartChanged());
}

TEST_F(FormMainTest, MainButtonsLatchUnlatchAndIgnoreADragOff)
{
    StartTeacher();
    window->CommandSetMeasure();
    // Tapping a main button latches it and opens the sidebar.
    TapControl(MainButtonOf(window, 4));
    EXPECT_EQ(LatchedMainButton(window), 4);
    EXPECT_TRUE(Child(window, "fraSidebar")->isVisible());
    // Dragging off before releasing changes nothing.
    auto *button = Child<OwnerDrawnButton>(window, "picButtons2");
    // The press is at the button's centre, but the release is outside it at (-5, -5), so no tap is
    // completed and the latch stays on button 4.
    QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, QPoint(-5, -5));
    EXPECT_EQ(LatchedMainButton(window), 4);
    // The latched button again closes the sidebar.
    TapControl(MainButtonOf(window, 4));
    EXPECT_EQ(LatchedMainButton(window), -1);
    EXPECT_FALSE(Child(window, "fraSidebar")->isVisible());
}

// The lines of the visible sidebar, each posted by a real tap on its control.
std::vector<std::string> TapEverySidebarButton(RecordingFormMain &window)
{
    // Clears the recorded lines, clicks each sidebar control at its centre in index order, and
    // returns the lines posted in that order; each control must be visible to take the click.
    window.posted.clear();
    CommandBar &bar = SidebarOf(&window);
    for (int i = 0; i < bar.Count(); ++i) {
        EXPECT_TRUE(bar.Control(i)->isVisible());
        QTest::mouseClick(bar.Control(i), Qt::LeftButton, Qt::NoModifier,
                          bar.Control(i)->rect().center());
    }
    return window.posted;
}

// One machine setup for the catalogue walk: probe head, DCC and on-line state.
struct MachineKind
{
    const char *name;
    bool probeHead;
    bool dcc;
    bool onLine;
};

TEST_F(FormMainTest, CatalogueWalkedThroughRealTapsInEveryModeAndMachine)
{
    const MachineKind machines[] = {
        {"manual, no head, off line", false, false, false},
        {"DCC with head, on line", true, true, true},
    };
    for (const MachineKind &machine : machines) {
        SCOPED_TRACE(machine.name);
        // The machine properties and on-line state are set before StartTeacher, so the teacher
        // starts with this machine.
        host->SetMachineProperty("PH10Available", Variant(machine.probeHead));
        host->SetMachineProperty("DCCAvailable", Variant(machine.dcc));
        host->Controller().SetOnLine(machine.onLine);
        StartTeacher();
        dialogs.AllowUnexpected(true);
        for (OperatingMode mode :
             {OperatingMode::Measure, OperatingMode::Program, OperatingMode::Run}) {
            SCOPED_TRACE(static_cast<int>(mode));
            if (mode == OperatingMode::Measure) {
                window->CommandSetMeasure();
            } else if (mode == OperatingMode::Program) {
                EnterProgramMode();
            } else {
                std::string nothing;
                window->CommandSetRun(nothing, false);
            }
            // The bars as this machine in this mode offers them; the lines the walk taps are
            // not carried out, so the part page and the editor page stay the first.
            CatalogueState state;
            // The state the catalogue functions use to give the expected bars for this machine in
            // this mode.
            state.mode = static_cast<int>(mode);
            state.probeHead = machine.probeHead;
            state.dcc = machine.dcc;
            state.onLine = machine.onLine;
            for (int sidebar = 0; sidebar < 9; ++sidebar) {
                SCOPED_TRACE(sidebar);
                if (!MainButtonVisible(window, sidebar))
                    continue;
                // Tapping the latched button would close its sidebar, so it is unlatched first and
                // then tapped again to open it.
                if (LatchedMainButton(window) == sidebar)
                    TapControl(MainButtonOf(window, sidebar)); // unlatch first
                TapControl(MainButtonOf(window, sidebar));
                ASSERT_EQ(LatchedMainButton(window), sidebar);
                const std::vector<CatalogueEntry> entries = SidebarEntries(sidebar, state);
                ASSERT_EQ(SidebarOf(window).Count(), static_cast<int>(entries.size()));
                std::vector<std::string> expected;
                for (size_t k = 0; k < entries.size(); ++k) {
                    const CustomCommand *button = SidebarOf(window).Button(static_cast<int>(k));
                    EXPECT_EQ(button->sCaption, Text(entries[k].caption));
                    EXPECT_EQ(button->sHelpTip, Text(entries[k].tip));
                    EXPECT_EQ(button->nImage, entries[k].image);
                    // Placed on the grid of its row and column, inside the frame.
                    const QRect frame = Child(window, "fraSidebar")->rect();
                    EXPECT_TRUE(frame.contains(button->pic->geometry())) << entries[k].command;
                    // Entries with an empty command post nothing, so they add no expected line.
                    if (!entries[k].command.empty())
                        expected.push_back(entries[k].command);
                }
                EXPECT_EQ(TapEverySidebarButton(*window), expected);
            }
            // The tab strips of every tab.
            for (const std::string &key : TabKeys(window)) {
                SCOPED_TRACE(key);
                window->TabSet(key);
                // The trends tab must show no tab buttons, and it is skipped.
                if (key == "trends") {
                    // The Trends tab has its own controls and no tab commands.
                    EXPECT_EQ(TabButtonsOf(window).Count(), 0);
                    continue;
                }
                // Maps the tab key to its strip page; any key not named, here "part", falls
                // through to PartPage.
                const TabPage page = key == "report" ? TabPage::Report
                    : key == "edit"                  ? TabPage::Edit
                    : key == "feature"               ? TabPage::Features
                                                     : TabPage::PartPage;
                const std::vector<CatalogueEntry> entries = TabStripEntries(page, state);
                ASSERT_EQ(TabButtonsOf(window).Count(), static_cast<int>(entries.size()));
                window->posted.clear();
                std::vector<std::string> expected;
                for (size_t k = 0; k < entries.size(); ++k) {
                    const CustomCommand *button = TabButtonsOf(window).Button(static_cast<int>(k));
                    // Each tab button must sit in its entry's column and be a toggle exactly when
                    // its entry is one; the taps must post the entries' commands in order.
                    EXPECT_EQ(button->nLeft, entries[k].column);
                    EXPECT_EQ(button->iButtonType == ButtonKind::Toggle,
                              entries[k].kind == CommandKind::Toggle);
                    TapControl(button->pic);
                    expected.push_back(entries[k].command);
                }
                EXPECT_EQ(window->posted, expected);
            }
        }
        // The teacher and controller are torn down after each machine, and Settle runs, so the
        // next machine's StartTeacher starts fresh with its own properties.
        teacher->Terminate();
        teacher.reset();
        controller.reset();
        Settle(50);
    }
}

TEST_F(FormMainTest, LiteralLinesOfTheDefaultWizard)
{
    StartTeacher();
    EnterProgramMode();
    // Program mode opens with main button 1 latched, so the first sidebar control is the default
    // wizard.
    ASSERT_EQ(LatchedMainButton(window), 1) << "Program mode opens the Measure sidebar";
    window->posted.clear();
    TapControl(SidebarOf(window).Control(0));
    EXPECT_EQ(window->posted,
              (std::vector<std::string> {"TEACHAUTODATUM MeasureTasks.Measure Point"}));
    // The same control in Measure posts the same line with the two options added at the end.
    window->CommandSetMeasure();
    window->posted.clear();
    TapControl(SidebarOf(window).Control(0));
    EXPECT_EQ(window->posted,
              (std::vector<std::string> {
                  "TEACHAUTODATUM MeasureTasks.Measure Point /MEASUREONLY /ACTUALSONLY"}));
    std::string nothing;
    window->CommandSetRun(nothing, false);
    // posted is cleared only after main button 4 is tapped, so just the sidebar control's line is
    // compared.
    TapControl(MainButtonOf(window, 4));
    window->posted.clear();
    TapControl(SidebarOf(window).Control(0));
    EXPECT_EQ(window->posted,
              (std::vector<std::string> {"INTERRUPT TipSelectTasks.SelectTip /NOCODE"}));
}

TEST_F(FormMainTest, TeachingRefusedWith44190OnTheHeaderAndLastLines)
{
    StartTeacher();
    EnterProgramMode();
    window->forward = true;
    EditorList &list = editorView->List();
    // Row count of the new program's Main; the rows below are checked against it.
    const int32_t count = list.Count();
    ASSERT_GE(count, 3) << "the new program's Main";
    struct Row
    {
        int32_t selected;
        bool posted;
    };
    const Row rows[] = {{2, false}, {count, false}, {3, count > 3}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.selected);
        controller->Commands().Clear();
        const size_t asked = dialogs.Questions().size();
        // A refused teach raises a box, so its OK answer is queued first; the box must show
        // resource text 44190 under the notice title.
        if (!row.posted)
            dialogs.AnswerMessageBox(kResultOk);
        list.Select(row.selected);
        window->PostCommand("TEACH MachineTasks.Agent PARK");
        const bool queued = !controller->Commands().Pending().empty();
        EXPECT_EQ(queued, row.posted);
        if (!row.posted) {
            ASSERT_EQ(dialogs.Questions().size(), asked + 1);
            EXPECT_EQ(dialogs.Questions().back().text, Text(44190));
            EXPECT_EQ(dialogs.Questions().back().title, Text(kTextNoticeTitle));
        }
    }
    // Other commands pass whatever is selected.
    controller->Commands().Clear();
    list.Select(1);
    window->PostCommand("SAVE");
    EXPECT_EQ(controller->Commands().Pending().size(), 1u);
}

TEST_F(FormMainTest, ErrorDisplayClearingAndPanelSwitching)
{
    StartTeacher();
    window->CommandSetMeasure();
    window->ShowXYZ();
    // The error panel shows the number, source and description as given.
    window->DisplayError(9999, "the source", "the description");
    EXPECT_EQ(ShownPanel(window), "picErrors");
    EXPECT_EQ(Child<QLabel>(window, "lblErrorNum")->text(), "9999");
    EXPECT_EQ(Child<QLabel>(window, "lblErrorSource")->text(), "the source");
    EXPECT_EQ(Child<QLabel>(window, "lblErrorDescr")->text(), "the description");

    // A click cycles: errors -> probe -> position -> errors.
    TapControl(Child(window, "picErrors"));
    EXPECT_EQ(ShownPanel(window), "picActiveProbe");
    TapControl(Child(window, "picActiveProbe"));
    EXPECT_EQ(ShownPanel(window), "picXYZ");
    TapControl(Child(window, "picXYZ"));
    EXPECT_EQ(ShownPanel(window), "picErrors");

    // The beep count and the queue are reset so the next checks see only what ClearError does.
    beeps = 0;
    controller->Commands().Clear();
    // ClearError(false) switches to the probe panel, empties the number, shows resource text 44023
    // as the source, does not beep and queues nothing.
    window->ClearError(false);
    EXPECT_EQ(ShownPanel(window), "picActiveProbe");
    EXPECT_EQ(Child<QLabel>(window, "lblErrorNum")->text(), "");
    EXPECT_EQ(Child<QLabel>(window, "lblErrorSource")->text().toStdString(), Text(44023));
    EXPECT_EQ(beeps, 0);
    EXPECT_TRUE(controller->Commands().Pending().empty());

    // ClearError(true) beeps 5 times and posts "TQB BZ 1,3" as the last recorded line.
    window->ClearError(true);
    EXPECT_EQ(beeps, 5);
    EXPECT_EQ(window->posted.back(), "TQB BZ 1,3");
}

TEST_F(FormMainTest, HelpTipsByRegion)
{
    StartTeacher();
    window->CommandSetMeasure();
    Settle();
    quint64 stamp = 1000;
    // Sends a mouse move with a fresh, rising timestamp to the widget, fires the tip timer at once
    // instead of waiting for its delay, and returns the text of status panel 1.
    auto tipAfterMove = [&](QWidget *widget, QPoint at) {
        QMouseEvent move(QEvent::MouseMove, QPointF(at), widget->mapToGlobal(QPointF(at)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        move.setTimestamp(++stamp);
        QCoreApplication::sendEvent(widget, &move);
        Child<HelpTipTimer>(window, "tmrHelpTips")->Fire();
        return Child<StatusBar>(window, "pnl3dStatusBar")->PanelText(1).toStdString();
    };
    EXPECT_EQ(tipAfterMove(MainButtonOf(window, 1), {10, 10}), Text(44289));
    EXPECT_EQ(tipAfterMove(Child(window, "picReport"), {10, 10}), Text(44207));
    // A point on the sidebar frame itself gives a single space, while a point near the bottom of
    // the window gives an empty string.
    EXPECT_EQ(tipAfterMove(Child(window, "fraSidebar"), {2, 2}), " ");
    EXPECT_EQ(tipAfterMove(SidebarOf(window).Control(0), {5, 5}),
              SidebarOf(window).Button(0)->sHelpTip);
    EXPECT_EQ(tipAfterMove(Child(window, "picActiveProbe"), {5, 5}), Text(44278));
    QTabBar *tabs = Child<QTabBar>(window, "tsMainTabs");
    // With three tabs the third header is the feature list.
    EXPECT_EQ(tipAfterMove(tabs, tabs->tabRect(2).center()), Text(44413));
    EXPECT_EQ(tipAfterMove(tabs, tabs->tabRect(0).center()), Text(44215));
    StatusBar *status = Child<StatusBar>(window, "pnl3dStatusBar");
    EXPECT_EQ(tipAfterMove(status, status->Panel(2)->geometry().center()), Text(44398));
    EXPECT_EQ(tipAfterMove(status, status->Panel(7)->geometry().center()), Text(44214));
    EXPECT_EQ(tipAfterMove(window, {window->width() / 2, window->height() - 80}), "");

    // The same element again does not restart the delay.
    window->SetHelpTips("first");
    EXPECT_TRUE(Child<HelpTipTimer>(window, "tmrHelpTips")->Active());
    Child<HelpTipTimer>(window, "tmrHelpTips")->Fire();
    window->SetHelpTips("first");
    EXPECT_FALSE(Child<HelpTipTimer>(window, "tmrHelpTips")->Active());
}

TEST_F(FormMainTest, StatusTextsAndUnits)
{
    StartTeacher();
    window->SetAlignmentStatus("Part");
    // The tip name is given as a 16-bit integer 3 and shown as the text "3" in panel 5.
    window->SetTipName(Variant(int16_t(3)));
    window->SetNoValidTips("no valid tips");
    EXPECT_EQ(Child<StatusBar>(window, "pnl3dStatusBar")->PanelText(4), "Part");
    EXPECT_EQ(Child<StatusBar>(window, "pnl3dStatusBar")->PanelText(5), "3");
    EXPECT_EQ(Child<QLabel>(window, "lblNoValidTips")->text(), "no valid tips");
    EXPECT_EQ(window->GetEngrUnits(), "MM");
    // A 1 ms clock interval and a 30 ms wait let the clock run, which must write the units "MM"
    // into panel 2 and fill panel 6.
    Child<QTimer>(window, "tmrClock")->setInterval(1);
    QTest::qWait(30);
    EXPECT_EQ(Child<StatusBar>(window, "pnl3dStatusBar")->PanelText(2), "MM");
    EXPECT_FALSE(Child<StatusBar>(window, "pnl3dStatusBar")->PanelText(6).isEmpty());
}

TEST_F(FormMainTest, PartPageToolsAndMoreButton)
{
    StartTeacher();
    window->CommandSetMeasure();
    // The part page the strip shows, and the tool the part display is in.
    auto shownPartPage = [this] {
        return ShownStripPage(window, TabPage::PartPage, static_cast<int>(OperatingMode::Measure));
    };
    // Reads the part display's current scene tool, or None when the display is not a
    // PartDisplayGraphicsLogic, a case the EXPECT reports as a failure.
    auto displayTool = [this] {
        auto *display = dynamic_cast<PartDisplayGraphicsLogic *>(window->PartDisplayControl());
        EXPECT_NE(display, nullptr);
        return display ? display->Scene().Tool() : SceneTool::None;
    };
    window->TabSet("part");
    EXPECT_EQ(shownPartPage(), 1);
    EXPECT_TRUE(Child(window, "gxPartDisplayHost")->isVisible());
    window->TogglePartButtons();
    EXPECT_EQ(shownPartPage(), 2);
    window->TogglePartButtons();
    EXPECT_EQ(shownPartPage(), 1);
    // Latching the zoom window while the rotation centre is latched cancels the pick.
    CustomCommand *centre = window->FindTabButton(Text(44344));
    ASSERT_NE(centre, nullptr);
    // Tapping the centre button and toggling the rotation-centre window puts the scene into
    // picking the rotation centre.
    TapControl(centre->pic);
    window->ToggleRotateCenterWindow();
    EXPECT_EQ(displayTool(), SceneTool::PickRotationCenter);
    CustomCommand *zoom = window->FindTabButton(Text(44334));
    // After the zoom tap, the active command is cancelled and the zoom window toggled; the centre
    // button must end unlatched and the scene must be in the zoom window tool.
    TapControl(zoom->pic);
    window->CancelActiveCommand("PARTZOOMWINDOW");
    window->ToggleZoomWindow();
    EXPECT_FALSE(centre->bButtonState);
    EXPECT_EQ(displayTool(), SceneTool::ZoomWindow) << "the pick ended, the zoom window began";
}

TEST_F(FormMainTest, CloseThroughTheWindowManagerAsksTheControllerToClose)
{
    StartTeacher();
    window->CommandSetMeasure();
    controller->Commands().Clear();
    // close() returns false because the close is cancelled; the window stays visible and "MEASURE"
    // must be among the queued commands.
    EXPECT_FALSE(window->close()) << "the close is cancelled";
    EXPECT_TRUE(window->isVisible());
    std::vector<std::string> queued(controller->Commands().Pending().begin(),
                                    controller->Commands().Pending().end());
    EXPECT_NE(std::find(queued.begin(), queued.end(), "MEASURE"), queued.end());
}

} // namespace

namespace {

using korvel::test::TeachWindowFixture;

// Uses the teach window fixture only for its test directory; the dialog is built on its own
// without a teacher.
class ExportDialogSizingTest : public TeachWindowFixture
{
};

TEST_F(ExportDialogSizingTest, ExportDialogRowsAndOptionsAreTouchSized)
{
    korvel::FormExportCAD dialog;
    // Two thirds of the command button height in integer arithmetic, converted to pixels with the
    // factor 15.0. Example: 900 gives 900 * 2 / 3 = 600, and 901 also gives 600 because the
    // division truncates.
    const int touchRow
        = TwipsToPixels(korvel::ScreenRes::Shared()->CmdButtonHeight() * 2 / 3, 15.0);
    // Each of the three format options, optFormat1 to optFormat3, must be at least a touch row
    // high.
    for (int16_t type = 1; type <= 3; ++type)
        EXPECT_GE(Child<QRadioButton>(&dialog, QStringLiteral("optFormat%1").arg(type))->height(),
                  touchRow)
            << type;
    EXPECT_GE(Child<QLineEdit>(&dialog, "txtFileName")->height(), touchRow);
    // The OK button is held to the full command button height, not two thirds of it.
    EXPECT_GE(Child<QPushButton>(&dialog, "cmdOK")->height(),
              TwipsToPixels(korvel::ScreenRes::Shared()->CmdButtonHeight(), 15.0));
    // Prepare fills the folder tree from the test directory, so a first row must exist and be at
    // least a touch row high.
    dialog.Prepare(QString::fromStdString(dir.Path()));
    QTreeWidgetItem *row = Child<QTreeWidget>(&dialog, "dirFolder")->topLevelItem(0);
    ASSERT_NE(row, nullptr);
    EXPECT_GE(row->sizeHint(0).height(), touchRow);
}

} // namespace
