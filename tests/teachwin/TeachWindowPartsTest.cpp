// The small classes under the teach window: press logic, bar arithmetic, the teaching rule,
// help tips, transparent drawing, and the bars driven by real mouse events.
#include "automation/NumberedError.h"
#include "support/qt/ModalHelpers.h"
#include "teachwin/BarLayout.h"
#include "teachwin/ButtonPress.h"
#include "teachwin/CommandBar.h"
#include "teachwin/HelpTipTimer.h"
#include "teachwin/ModeSettings.h"
#include "teachwin/OwnerDrawnButton.h"
#include "teachwin/PictureList.h"
#include "teachwin/TransparentDraw.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

using namespace korvel;

namespace {

// One case of the press table. An empty moves list means the pointer never leaves the button
// between press and release. An expected value of nullopt means Up posts nothing.
struct PressRow
{
    const char *name;
    ButtonKind kind;
    bool stateBefore;
    std::vector<bool> moves; // pointer inside after each move
    bool releaseInside;
    std::optional<bool> expected; // what Up gives
};

// Each row runs on a fresh ButtonPress: Down, then each move, then one last move, then Up. The
// drawn state is checked after every step.
TEST(ButtonPressTest, PushAndToggleOnReleaseInsideAndOutside)
{
    const PressRow rows[] = {
        {"push released inside posts", ButtonKind::Push, true, {}, true, true},
        {"push dragged out posts nothing", ButtonKind::Push, true, {false}, false, std::nullopt},
        {"push out and back in posts", ButtonKind::Push, false, {false, true}, true, true},
        {"toggle released latches", ButtonKind::Toggle, false, {}, true, true},
        {"latched toggle unlatches", ButtonKind::Toggle, true, {}, true, false},
        {"toggle dragged out keeps", ButtonKind::Toggle, false, {false}, false, std::nullopt},
        {"latched toggle dragged out keeps",
         ButtonKind::Toggle,
         true,
         {true, false},
         false,
         std::nullopt},
    };
    for (const PressRow &row : rows) {
        SCOPED_TRACE(row.name);
        ButtonPress press;
        press.Down(row.kind, row.stateBefore);
        EXPECT_TRUE(press.Tracking());
        // Pressed shows the opposite of the state at press (a push button: pressed).
        const bool atPress = row.kind == ButtonKind::Toggle ? row.stateBefore : false;
        EXPECT_EQ(press.DrawnState(row.kind, row.stateBefore), !atPress);
        for (bool inside : row.moves) {
            press.Move(inside);
            // Outside, the button shows its resting state; back inside, it shows pressed again.
            EXPECT_EQ(press.DrawnState(row.kind, row.stateBefore), inside ? !atPress : atPress);
        }
        // Up takes no position, so this last Move decides whether the release counts as inside.
        press.Move(row.releaseInside);
        // A push button gives true even when stateBefore is false; a toggle gives its flipped
        // state, and a latched one gives false.
        EXPECT_EQ(press.Up(), row.expected);
        EXPECT_FALSE(press.Tracking());
        // After Up, DrawnState with the old state shows that state as it is; ButtonPress holds no
        // latched state of its own, and the caller keeps it.
        EXPECT_EQ(press.DrawnState(row.kind, row.stateBefore), atPress);
    }
    ButtonPress idle;
    // Up before any Down is not tracking, so it yields nothing.
    EXPECT_EQ(idle.Up(), std::nullopt) << "a release without a press does nothing";
}

// With a 100 by 50 button, x = 0, x = 100, y = 50 and negative x are all outside; only points
// strictly between the edges count, such as (1, 1).
TEST(ButtonPressTest, InsideIsStrict)
{
    EXPECT_TRUE(ButtonPress::Inside(1, 1, 100, 50));
    EXPECT_FALSE(ButtonPress::Inside(0, 10, 100, 50));
    EXPECT_FALSE(ButtonPress::Inside(10, 50, 100, 50));
    EXPECT_FALSE(ButtonPress::Inside(100, 10, 100, 50));
    EXPECT_FALSE(ButtonPress::Inside(-3, 10, 100, 50));
}

TEST(BarLayoutTest, SidebarGridAndTabSlotsAt800Pixels)
{
    // 800 pixels, 15 twips per pixel, aspect 1.3: command button 1031 x 877 twips.
    const BarLayout bars(1031, 877);
    // A quarter of the button width rounded: 1031 / 4 = 257.75 gives 258, so four column steps
    // make one button width.
    EXPECT_EQ(bars.ColumnStep(), 258); // 257.75
    EXPECT_EQ(bars.RowStep(), 256); // (877 + 146.17) / 4 = 255.79
    // First argument is the row, second the column: (2, 7) gives left 120 + 7 * 258 = 1926 and top
    // 240 + 2 * 256 = 752, each at full button size.
    EXPECT_EQ(bars.SidebarButton(0, 0), (TwipRect {120, 240, 1031, 877}));
    EXPECT_EQ(bars.SidebarButton(2, 7), (TwipRect {120 + 7 * 258, 240 + 2 * 256, 1031, 877}));
    EXPECT_EQ(bars.SidebarButton(16, 4), (TwipRect {120 + 4 * 258, 240 + 16 * 256, 1031, 877}));
    // Three button widths plus 240: 3333 twips.
    EXPECT_EQ(bars.SidebarWidth(), 3 * 1031 + 240);
    EXPECT_EQ(bars.SidebarHeight(), 5416); // 4385 + 730.83 + 300
    // The lowest and rightmost grid places the catalogue uses stay inside the frame.
    EXPECT_LE(bars.SidebarButton(16, 8).Right(), bars.SidebarWidth());
    EXPECT_LE(bars.SidebarButton(16, 8).Bottom(), bars.SidebarHeight());
}

TEST(BarLayoutTest, TabSlotsShareTheWidthWithHalfTheRemainderAsMargin)
{
    const BarLayout bars(1031, 877);
    // A tab slot is the total width divided among the slots: 9000 gives 1000-twip slots with no
    // margin, all at top 0 and at the button height.
    EXPECT_EQ(bars.TabButton(0, 9000), (TwipRect {0, 0, 1000, 877}));
    EXPECT_EQ(bars.TabButton(8, 9000), (TwipRect {8000, 0, 1000, 877}));
    // 9008 leaves a remainder of 8, so every slot moves right by half of it, 4.
    EXPECT_EQ(bars.TabButton(0, 9008), (TwipRect {4, 0, 1000, 877}));
    // 9017 / 9 = 1001 remainder 8, so the margin is 4 and slot 3 starts at 3 * 1001 + 4 = 3007.
    EXPECT_EQ(bars.TabButton(3, 9017), (TwipRect {3 * 1001 + 4, 0, 1001, 877}));
}

// In program mode a TEACH line is refused at selections 0, 2 and 10 of 10 and allowed at 3 and 9.
// Leading blanks and lower case do not hide a teach command, while TEACHING is not one. SAVE,
// INTERRUPT and the other modes are never refused.
TEST(ModeSettingsTest, TeachingRefusedOutsideTheInsertableLinesOfProgramMode)
{
    struct Row
    {
        OperatingMode mode;
        const char *command;
        int32_t selected;
        int32_t count;
        bool refused;
    };
    const Row rows[] = {
        {OperatingMode::Program, "TEACH MachineTasks.Agent PARK", 2, 10, true},
        {OperatingMode::Program, "TEACH MachineTasks.Agent PARK", 10, 10, true},
        {OperatingMode::Program, "TEACH MachineTasks.Agent PARK", 0, 10, true},
        {OperatingMode::Program, "TEACH MachineTasks.Agent PARK", 3, 10, false},
        {OperatingMode::Program, "TEACH MachineTasks.Agent PARK", 9, 10, false},
        {OperatingMode::Program, "  teachautodatum MeasureTasks.Measure Point", 1, 10, true},
        {OperatingMode::Program, "AUTODATUM", 10, 10, true},
        {OperatingMode::Program, "TEACHING", 1, 10, false},
        {OperatingMode::Program, "SAVE", 1, 10, false},
        {OperatingMode::Program, "INTERRUPT TipSelectTasks.SelectTip /NOCODE", 0, 10, false},
        {OperatingMode::Measure, "TEACH MachineTasks.Agent PARK", 0, 0, false},
        {OperatingMode::Run, "TEACH MachineTasks.Agent PARK", 0, 0, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(row.command) + " at " + std::to_string(row.selected));
        EXPECT_EQ(TeachCommandRefused(row.mode, row.command, row.selected, row.count), row.refused);
    }
}

TEST(ModeSettingsTest, TheModeTable)
{
    const ModeSettings &measure = SettingsOfMode(OperatingMode::Measure);
    const ModeSettings &program = SettingsOfMode(OperatingMode::Program);
    const ModeSettings &run = SettingsOfMode(OperatingMode::Run);
    // Each mode's help context, mode picture, tab keys and posted commands, as the table holds
    // them; measure mode posts nothing.
    EXPECT_EQ(measure.helpContext, 30001);
    EXPECT_EQ(program.helpContext, 30002);
    EXPECT_EQ(run.helpContext, 30003);
    EXPECT_EQ(measure.modePicture, 57);
    EXPECT_EQ(program.modePicture, 52);
    EXPECT_EQ(run.modePicture, 55);
    EXPECT_EQ(run.tabs, (std::vector<std::string> {"report", "part", "feature", "trends"}));
    EXPECT_EQ(program.tabs, (std::vector<std::string> {"report", "part", "edit", "feature"}));
    EXPECT_EQ(program.postedCommands, (std::vector<std::string> {"TIP0", "OFFLINETEACH"}));
    EXPECT_EQ(run.postedCommands, (std::vector<std::string> {"TIP0"}));
    EXPECT_TRUE(measure.postedCommands.empty());
}

TEST(ModeSettingsTest, HelpTipsOfMainButtonsTabsAndStatusPanels)
{
    EXPECT_EQ(MainButtonTip(OperatingMode::Program, 0), 44279);
    EXPECT_EQ(MainButtonTip(OperatingMode::Measure, 8), 44296);
    EXPECT_EQ(MainButtonTip(OperatingMode::Run, 4), 44301);
    // A mode of None has no main-button tip and gives 0.
    EXPECT_EQ(MainButtonTip(OperatingMode::None, 4), 0);
    EXPECT_EQ(TabHeaderTip("report"), 44215);
    EXPECT_EQ(TabHeaderTip("part"), 44329);
    EXPECT_EQ(TabHeaderTip("edit"), 44216);
    EXPECT_EQ(TabHeaderTip("feature"), 44413);
    const int32_t panels[7] = {44209, 44398, 44210, 44211, 44212, 44213, 44214};
    // Status panels are numbered from 1 to 7; 0 and 8 fall outside and give 0.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(StatusPanelTip(i + 1), panels[i]);
    EXPECT_EQ(StatusPanelTip(0), 0);
    EXPECT_EQ(StatusPanelTip(8), 0);
}

// The callback collects each tip text the timer shows, in order.
TEST(HelpTipTimerTest, ShowsANewTextOnceAfterTheDelay)
{
    std::vector<std::string> shown;
    HelpTipTimer timer([&](const std::string &text) { shown.push_back(text); });
    timer.Schedule("one");
    EXPECT_TRUE(timer.Active());
    EXPECT_TRUE(shown.empty());
    // The extra 100 ms lets the single-shot delay pass inside the event loop that qWait runs.
    QTest::qWait(HelpTipTimer::kDelayMs + 100);
    EXPECT_EQ(shown, (std::vector<std::string> {"one"}));
    // The same text again does not restart anything.
    timer.Schedule("one");
    // The text just shown is scheduled again, but nothing new is pending.
    EXPECT_FALSE(timer.Active());
    // A second text replaces a pending first one.
    timer.Schedule("two");
    timer.Schedule("three");
    // "two" never shows: "three" replaced it before the delay ran out.
    QTest::qWait(HelpTipTimer::kDelayMs + 100);
    EXPECT_EQ(shown, (std::vector<std::string> {"one", "three"}));
}

// A 4 by 2 blue picture with exact magenta at (0, 0) and (2, 1), and a near magenta at (1, 0) that
// must not count as transparent.
QImage Checker()
{
    QImage picture(4, 2, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    picture.setPixel(0, 0, qRgb(255, 0, 255)); // transparent
    picture.setPixel(1, 0, qRgb(255, 0, 254)); // almost magenta: drawn
    picture.setPixel(2, 1, qRgb(255, 0, 255));
    return picture;
}

// Drawn at offset (1, 1) onto yellow: source (0, 0) lands on (1, 1), (2, 1) on (3, 2), (1, 0) on
// (2, 1) and (3, 0) on (4, 1).
TEST(TransparentDrawTest, MagentaShowsTheBackgroundAndNothingElseDoes)
{
    const QImage source = Checker();
    const QImage before = source.copy();
    QImage target(6, 4, QImage::Format_RGB32);
    target.fill(Qt::yellow);
    {
        QPainter painter(&target);
        DrawTransparent(painter, source, 1, 1);
    }
    EXPECT_EQ(target.pixel(1, 1), qRgb(255, 255, 0)) << "magenta left out";
    EXPECT_EQ(target.pixel(3, 2), qRgb(255, 255, 0)) << "magenta left out";
    EXPECT_EQ(target.pixel(2, 1), qRgb(255, 0, 254)) << "a near colour is drawn";
    EXPECT_EQ(target.pixel(4, 1), qRgb(0, 0, 255));
    EXPECT_EQ(target.pixel(0, 0), qRgb(255, 255, 0)) << "outside the picture unchanged";
    // The copy taken before drawing shows that DrawTransparent leaves the source as it was.
    EXPECT_EQ(source, before) << "the source is left unchanged";
}

TEST(TransparentDrawTest, PainterStateIsRestoredAndFailuresReachTheCaller)
{
    QImage target(4, 4, QImage::Format_ARGB32);
    target.fill(Qt::white);
    QPainter painter(&target);
    // A composition mode and opacity far from the defaults make any change left behind by
    // DrawTransparent visible.
    painter.setCompositionMode(QPainter::CompositionMode_Xor);
    painter.setOpacity(0.5);
    DrawTransparent(painter, Checker(), 0, 0);
    EXPECT_EQ(painter.compositionMode(), QPainter::CompositionMode_Xor);
    EXPECT_DOUBLE_EQ(painter.opacity(), 0.5);
    // A null image returns without throwing.
    DrawTransparent(painter, QImage(), 0, 0); // nothing to draw is no failure
    painter.end();

    // A QPainter with no device is inactive, and drawing with it raises a NumberedError.
    QPainter inactive;
    EXPECT_THROW(DrawTransparent(inactive, Checker(), 0, 0), NumberedError);
}

TEST(TransparentDrawTest, ImageListMasksBeforeScaling)
{
    QImage picture(8, 8, QImage::Format_RGB32);
    // All magenta except one black pixel, then scaled from 8 by 8 to 16 by 16 by the list.
    picture.fill(qRgb(255, 0, 255));
    picture.setPixel(4, 4, qRgb(0, 0, 0));
    PictureList list(QSize(16, 16));
    list.Add(picture);
    // Pictures are numbered from 1: index 1 is the first added, and 0 and 2 are null.
    const QImage scaled = list.Picture(1);
    ASSERT_EQ(scaled.size(), QSize(16, 16));
    // No pixel is a visible blend of magenta: transparent or (nearly) black.
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const QColor c = scaled.pixelColor(x, y);
            if (c.alpha() > 0) {
                // Red weighted by alpha must stay below 60. A visible pixel that blends in magenta
                // would carry red and fail this check.
                EXPECT_LT(c.red() * c.alpha() / 255, 60) << x << "," << y;
            }
        }
    }
    EXPECT_TRUE(list.Picture(0).isNull());
    EXPECT_TRUE(list.Picture(2).isNull());
}

// A window stand-in that records what the bar's buttons do.
class RecordingWindow : public CommandWindow
{
public:
    // Each tip message is kept in order, so a test can read the last one.
    void SetHelpTips(const std::string &message) override { tips.push_back(message); }
    // Each posted command is kept in order.
    void PostCommand(const std::string &command) override { posted.push_back(command); }
    std::vector<std::string> tips;
    std::vector<std::string> posted;
};

// A shown 600 by 200 container holds the bar. Add places the n-th button at x = (n - 1) * 100, 90
// by 60 pixels, and gives it the tip "tip " plus the caption up to its first NUL.
class CommandBarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        container.resize(600, 200);
        container.show();
    }
    CustomCommand &Add(const std::string &caption, const std::string &command,
                       ButtonKind kind = ButtonKind::Push, bool state = true)
    {
        CustomCommand &button = bar.Add(
            0, caption, command, 0, 0, "tip " + caption.substr(0, caption.find('\0')), kind, state);
        // Count already includes the new button, so the first one sits at x = 0.
        button.pic->setGeometry(bar.Count() * 100 - 100, 0, 90, 60);
        button.pic->show();
        return button;
    }
    QWidget container;
    RecordingWindow window;
    CommandBar bar {&container, &window, nullptr};
};

TEST_F(CommandBarTest, PushButtonPostsOnTapAndNothingWhenDraggedOff)
{
    CustomCommand &button = Add("Park", "TEACH MachineTasks.Agent PARK");
    // A click at the centre, (45, 30), posts the command once.
    QTest::mouseClick(button.pic, Qt::LeftButton, Qt::NoModifier, QPoint(45, 30));
    EXPECT_EQ(window.posted, (std::vector<std::string> {"TEACH MachineTasks.Agent PARK"}));

    QTest::mousePress(button.pic, Qt::LeftButton, Qt::NoModifier, QPoint(45, 30));
    EXPECT_TRUE(button.DrawnState()) << "drawn pressed while held";
    QTest::mouseMove(button.pic, QPoint(150, 30));
    // The move is sent directly with the left button among the held buttons, so the bar sees a
    // drag to x = 150, past the 90-pixel width.
    QMouseEvent move(QEvent::MouseMove, QPointF(150, 30), button.pic->mapToGlobal(QPointF(150, 30)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(button.pic, &move);
    EXPECT_FALSE(button.DrawnState()) << "drawn released outside";
    QTest::mouseRelease(button.pic, Qt::LeftButton, Qt::NoModifier, QPoint(150, 30));
    // Still only the first click's command: the release outside posts nothing.
    EXPECT_EQ(window.posted.size(), 1u) << "released outside: nothing posted";
    EXPECT_FALSE(button.DrawnState());
    // The bar passes its tip to the window; the last one is this button's.
    EXPECT_FALSE(window.tips.empty());
    EXPECT_EQ(window.tips.back(), "tip Park");
}

TEST_F(CommandBarTest, ToggleLatchesAndUnlatchesAndPostsBothTimes)
{
    // The toggle starts released, so the first click latches it and the second releases it. Both
    // clicks post the command.
    CustomCommand &button = Add("Step", "DEBUGSTEP", ButtonKind::Toggle, false);
    QTest::mouseClick(button.pic, Qt::LeftButton, Qt::NoModifier, QPoint(45, 30));
    EXPECT_TRUE(button.bButtonState);
    QTest::mouseClick(button.pic, Qt::LeftButton, Qt::NoModifier, QPoint(45, 30));
    EXPECT_FALSE(button.bButtonState);
    EXPECT_EQ(window.posted, (std::vector<std::string> {"DEBUGSTEP", "DEBUGSTEP"}));
}

TEST_F(CommandBarTest, EmptyCommandPostsNothing)
{
    // An empty command string posts nothing at all.
    CustomCommand &button = Add("Nothing", "");
    QTest::mouseClick(button.pic, Qt::LeftButton, Qt::NoModifier, QPoint(45, 30));
    EXPECT_TRUE(window.posted.empty());
}

TEST_F(CommandBarTest, RebuiltBarsHideTheSurplusAndLoadOnlyWhatTheyLack)
{
    for (int i = 0; i < 5; ++i)
        Add("b" + std::to_string(i), "C" + std::to_string(i));
    // Loaded counts the controls created so far; Count counts the buttons in use.
    EXPECT_EQ(bar.Loaded(), 5);
    // Clear empties the button list but keeps the five controls for reuse.
    bar.Clear();
    EXPECT_EQ(bar.Count(), 0);
    Add("x", "X");
    Add("y", "Y");
    EXPECT_EQ(bar.Loaded(), 5) << "no control loaded while enough are there";
    int visible = 0;
    for (int i = 0; i < bar.Loaded(); ++i)
        visible += bar.Control(i)->isVisible() ? 1 : 0;
    EXPECT_EQ(visible, 2) << "the surplus controls stay hidden";
    bar.Clear();
    // Seven buttons need two more than the five loaded, so Loaded becomes 7.
    for (int i = 0; i < 7; ++i)
        Add("z" + std::to_string(i), "Z");
    EXPECT_EQ(bar.Loaded(), 7);
    // A tap on a hidden surplus control of a shorter bar finds no button and does nothing.
    bar.Clear();
    Add("only", "ONLY");
    // Control 3 is a hidden leftover; pressing it finds no button at that index and posts nothing.
    bar.Control(3)->Press();
    EXPECT_TRUE(window.posted.empty());
}

TEST_F(CommandBarTest, CaptionStopsAtNulAndIsTheAccessibleName)
{
    // The length 14 keeps the NUL and everything after it in the string.
    CustomCommand &button = Add(std::string("Circle\0garbage", 14), "C");
    EXPECT_EQ(DrawnCaption(button.sCaption), QStringLiteral("Circle"));
    EXPECT_EQ(button.pic->accessibleName(), QStringLiteral("Circle"));
    EXPECT_EQ(button.pic->accessibleDescription(), QStringLiteral("tip Circle"));
    // Drawn only up to the NUL: the picture equals one of the plain caption.
    CustomCommand &plain = Add("Circle", "C");
    // The second button also measures 90 by 60, so equal grabs show that nothing past the NUL is
    // drawn.
    EXPECT_EQ(button.pic->grab().toImage(), plain.pic->grab().toImage());
}

TEST_F(CommandBarTest, AccessibilityPressActionPostsTheCommand)
{
    CustomCommand &button = Add("Park", "PARK");
    CustomCommand &toggle = Add("Step", "DEBUGSTEP", ButtonKind::Toggle, false);
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(button.pic);
    ASSERT_NE(accessible, nullptr);
    // A push button reports the Button role and a toggle the CheckBox role. The name is the
    // caption and the description is the tip.
    EXPECT_EQ(accessible->role(), QAccessible::Button);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Park"));
    EXPECT_EQ(accessible->text(QAccessible::Description), QStringLiteral("tip Park"));
    ASSERT_NE(accessible->actionInterface(), nullptr);
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The press comes after the action has returned, so a question it asks cannot hold the
    // assistive tool's call.
    EXPECT_TRUE(window.posted.empty());
    // The press runs from the event queue, so the command appears only after processing events.
    QCoreApplication::processEvents();
    EXPECT_EQ(window.posted, (std::vector<std::string> {"PARK"}));

    QAccessibleInterface *toggleAccessible = QAccessible::queryAccessibleInterface(toggle.pic);
    EXPECT_EQ(toggleAccessible->role(), QAccessible::CheckBox);
    EXPECT_FALSE(toggleAccessible->state().checked);
    toggleAccessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCoreApplication::processEvents();
    // The queued press latches the toggle, which reports checked.
    EXPECT_TRUE(toggleAccessible->state().checked);

    // A hidden button offers no press.
    toggle.pic->hide();
    // Once the control is hidden, its action list is empty.
    EXPECT_TRUE(toggleAccessible->actionInterface()->actionNames().isEmpty());
}

TEST_F(CommandBarTest, PressedBorderSwapsLightAndShadow)
{
    CustomCommand &button = Add("B", "B");
    // Grabbed at rest and again while held, before the release.
    const QImage released = button.pic->grab().toImage();
    QTest::mousePress(button.pic, Qt::LeftButton, Qt::NoModifier, QPoint(45, 30));
    const QImage pressed = button.pic->grab().toImage();
    QTest::mouseRelease(button.pic, Qt::LeftButton, Qt::NoModifier, QPoint(45, 30));
    const QPalette &palette = button.pic->palette();
    EXPECT_EQ(released.pixel(0, 0), palette.color(QPalette::Light).rgb());
    // (89, 59) is the bottom-right pixel of the 90 by 60 button. At rest the top-left edge is
    // Light and the bottom-right is Shadow; pressed, the two swap.
    EXPECT_EQ(released.pixel(89, 59), palette.color(QPalette::Shadow).rgb());
    EXPECT_EQ(pressed.pixel(0, 0), palette.color(QPalette::Shadow).rgb());
    EXPECT_EQ(pressed.pixel(89, 59), palette.color(QPalette::Light).rgb());
}

} // namespace
