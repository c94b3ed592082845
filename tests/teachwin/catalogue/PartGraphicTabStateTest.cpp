/*
 * Tests PartGraphicTabState through a fake tab strip and a display that records its calls. Strip
 * rebuilds its buttons from TabStripEntries for the part page, using a CatalogueState that the
 * state under test fills through Apply, and keeps one latch flag per button. Press acts like a
 * release inside a button: it flips a toggle's latch and then dispatches the command word the way
 * the controller does, with CancelActiveCommand always first and then the matching state
 * operation. RecordingDisplay logs each display call as a short code string, in order. The fixture
 * resets the state, builds the page and clears the log, so each test starts on page one with no
 * recorded calls.
 */
#include "teachwin/catalogue/PartGraphicTabState.h"

#include "support/NullPartDisplay.h"

#include <gtest/gtest.h>

namespace korvel {
namespace {

// Records the calls the tab operations make on the part display by dispatch id.
class RecordingDisplay : public test::NullPartDisplay
{
public:
    // Display calls in the order made; "43" carries the flag's value as passed.
    std::vector<std::string> calls;

    void PickRotationCenter() override { calls.push_back("26"); }
    void ZoomWindow() override { calls.push_back("30"); }
    void SetIconFlag(bool &flag) override { calls.push_back(flag ? "43 true" : "43 false"); }
    void CancelMode() override { calls.push_back("44"); }
};

// The tab strip as the window holds it: the catalogue's part page with a latched state per
// button. Press() acts like releasing a button inside it and then runs what the controller's
// dispatcher does with the posted line.
class Strip : public PartGraphicStrip
{
public:
    // Holds references to the fixture's state and display, which are declared before the strip, so
    // both exist when it is built and outlive it.
    Strip(PartGraphicTabState &state, RecordingDisplay &display)
        : m_state(state)
        , m_display(display)
    {
    }

    // Answers for the first button with this caption, and nullopt when none is on the strip, which
    // lets the state tell a missing button from a released one.
    std::optional<bool> TabButtonLatched(int32_t caption) override
    {
        for (size_t i = 0; i < buttons.size(); ++i)
            if (buttons[i].caption == caption)
                return latched[i];
        return std::nullopt;
    }
    // Clears only the first match and does nothing when the caption is absent; the next function
    // does the same by command.
    void UnlatchTabButton(int32_t caption) override
    {
        for (size_t i = 0; i < buttons.size(); ++i)
            if (buttons[i].caption == caption) {
                latched[i] = false;
                return;
            }
    }
    void UnlatchTabButtonWithCommand(const std::string &command) override
    {
        for (size_t i = 0; i < buttons.size(); ++i)
            if (buttons[i].command == command) {
                latched[i] = false;
                return;
            }
    }
    // Counts each rebuild, then builds a fresh CatalogueState filled by Apply. Latches are reset
    // from the catalogue: a toggle starts at its initialState and a push button at false. A latch
    // set by Press survives a rebuild only if the state reports it through the catalogue.
    void ShowPartPage() override
    {
        ++shown;
        CatalogueState s;
        m_state.Apply(s);
        buttons = TabStripEntries(TabPage::PartPage, s);
        latched.clear();
        for (const CatalogueEntry &e : buttons)
            latched.push_back(e.kind == CommandKind::Toggle && e.initialState);
    }

    // An unknown command fails the test and reads as unlatched, so a typo cannot pass silently.
    bool Latched(const std::string &command) const
    {
        for (size_t i = 0; i < buttons.size(); ++i)
            if (buttons[i].command == command)
                return latched[i];
        ADD_FAILURE() << command << " not on the strip";
        return false;
    }

    // The latch flips before Dispatch, so the state reads the post-release latch, as the real
    // window shows it. Push buttons never latch.
    void Press(const std::string &command)
    {
        for (size_t i = 0; i < buttons.size(); ++i) {
            if (buttons[i].command != command)
                continue;
            if (buttons[i].kind == CommandKind::Toggle)
                latched[i] = !latched[i];
            Dispatch(command);
            return;
        }
        ADD_FAILURE() << command << " not on the strip";
    }

    std::vector<CatalogueEntry> buttons;
    std::vector<bool> latched;
    int shown = 0;

private:
    // CancelActiveCommand runs for every word before the word's own operation, so a running tool
    // is ended at the display before a new one starts. Each swap word adds its counterpart:
    // PARTROTATION adds the translate button and PARTSHADE adds the wire-frame one.
    void Dispatch(const std::string &word)
    {
        m_state.CancelActiveCommand(word, *this, &m_display);
        if (word == "PARTZOOMWINDOW")
            m_state.ToggleZoomWindow(*this, &m_display);
        else if (word == "PARTROTCENTER")
            m_state.ToggleRotateCenterWindow(*this, &m_display);
        else if (word == "PARTICON")
            m_state.TogglePartIcon(&m_display);
        else if (word == "PARTMOREBTN")
            m_state.TogglePartButtons(*this);
        else if (word == "PARTROTATION")
            m_state.AddTranslateButton(*this);
        else if (word == "TRANSLATION")
            m_state.AddRotateButton(*this);
        else if (word == "PARTSHADE")
            m_state.AddWireFrameButton(*this);
        else if (word == "PARTWIREFRAME")
            m_state.AddShadeButton(*this);
    }

    PartGraphicTabState &m_state;
    RecordingDisplay &m_display;
};

class PartGraphicTab : public testing::Test
{
protected:
    void SetUp() override
    {
        // Reset comes before ShowPartPage so the first page is built from the initial state; the
        // log is cleared so setup calls are not counted.
        state.Reset();
        strip.ShowPartPage();
        display.calls.clear();
    }

    PartGraphicTabState state;
    RecordingDisplay display;
    Strip strip {state, display};
};

TEST_F(PartGraphicTab, InitialState)
{
    EXPECT_EQ(state.PartPage(), 1);
    EXPECT_EQ(state.RotateChoice(), 1);
    EXPECT_EQ(state.ShadeChoice(), 1);
    EXPECT_TRUE(state.PartIcon());
    EXPECT_FALSE(state.RotateCentreActive());
    EXPECT_FALSE(state.ZoomWindowActive());
    EXPECT_EQ(strip.buttons[0].command, "PARTROTATION");
}

TEST_F(PartGraphicTab, MoreButtonsTwiceReturnsToPageOne)
{
    strip.Press("PARTMOREBTN");
    EXPECT_EQ(state.PartPage(), 2);
    EXPECT_EQ(strip.buttons[2].command, "PRINTGRAPHIC");
    strip.Press("PARTMOREBTN");
    EXPECT_EQ(state.PartPage(), 1);
    EXPECT_EQ(strip.buttons[0].command, "PARTROTATION");
    // One build in SetUp plus one for each PARTMOREBTN press: 1 + 2 = 3.
    EXPECT_EQ(strip.shown, 3);
}

TEST_F(PartGraphicTab, RotationAndShadingSwapTheirButtons)
{
    strip.Press("PARTROTATION");
    EXPECT_EQ(state.RotateChoice(), 2);
    EXPECT_EQ(strip.buttons[0].command, "TRANSLATION");
    // The counterpart's latch comes from the rebuilt catalogue page, not from Press.
    EXPECT_TRUE(strip.Latched("TRANSLATION")) << "the new button is built latched";
    strip.Press("TRANSLATION");
    EXPECT_EQ(strip.buttons[0].command, "PARTROTATION");

    strip.Press("PARTWIREFRAME");
    EXPECT_EQ(state.ShadeChoice(), 2);
    EXPECT_EQ(strip.buttons[7].command, "PARTSHADE");
    strip.Press("PARTSHADE");
    EXPECT_EQ(strip.buttons[7].command, "PARTWIREFRAME");
    // Swapping the rotation and shading buttons only rebuilds the strip and never calls the
    // display.
    EXPECT_TRUE(display.calls.empty());
}

TEST_F(PartGraphicTab, ZoomWindowWhileRotationCentreIsLatchedCancelsThePickFirst)
{
    // Starting the pick logs "26". The zoom press then logs the cancel "44" before the zoom's
    // "30".
    strip.Press("PARTROTCENTER");
    EXPECT_TRUE(state.RotateCentreActive());
    EXPECT_EQ(display.calls, std::vector<std::string>({"26"}));

    strip.Press("PARTZOOMWINDOW");
    EXPECT_FALSE(strip.Latched("PARTROTCENTER"));
    EXPECT_FALSE(state.RotateCentreActive());
    EXPECT_TRUE(strip.Latched("PARTZOOMWINDOW"));
    EXPECT_TRUE(state.ZoomWindowActive());
    // The pick is cancelled at the display before the zoom window starts.
    EXPECT_EQ(display.calls, std::vector<std::string>({"26", "44", "30"}));
}

TEST_F(PartGraphicTab, ReleasingALatchedToolCancelsIt)
{
    strip.Press("PARTZOOMWINDOW");
    strip.Press("PARTZOOMWINDOW");
    EXPECT_FALSE(strip.Latched("PARTZOOMWINDOW"));
    EXPECT_FALSE(state.ZoomWindowActive());
    // First press starts the zoom ("30"). The second unlatches it, and the cancel step then ends
    // it at the display ("44").
    EXPECT_EQ(display.calls, std::vector<std::string>({"30", "44"}));
}

TEST_F(PartGraphicTab, OtherCommandsLeaveActiveToolsAlone)
{
    strip.Press("PARTZOOMWINDOW");
    // No other word cancels the zoom window, not even the empty string.
    for (const char *word : {"PARTZOOMIN", "PARTAUTOSCALE", "PARTICON", "TEACH", ""})
        state.CancelActiveCommand(word, strip, &display);
    EXPECT_TRUE(state.ZoomWindowActive());
    EXPECT_TRUE(strip.Latched("PARTZOOMWINDOW"));
    // The dispatcher's word may come in any case.
    state.CancelActiveCommand("partrotcenter", strip, &display);
    EXPECT_FALSE(state.ZoomWindowActive());
}

TEST_F(PartGraphicTab, DisplayEventsUnlatchTheTools)
{
    strip.Press("PARTROTCENTER");
    // The display's event ends the pick and clears its latch without any further display call.
    state.RotationCentrePicked(strip);
    EXPECT_FALSE(state.RotateCentreActive());
    EXPECT_FALSE(strip.Latched("PARTROTCENTER"));

    strip.Press("PARTZOOMWINDOW");
    state.ZoomWindowDone(strip);
    EXPECT_FALSE(state.ZoomWindowActive());
    EXPECT_FALSE(strip.Latched("PARTZOOMWINDOW"));
    // Nothing to cancel afterwards.
    display.calls.clear();
    // With no tool active, cancelling calls nothing.
    state.CancelActiveCommand("PARTZOOMWINDOW", strip, &display);
    EXPECT_TRUE(display.calls.empty());
}

TEST_F(PartGraphicTab, ToolCancelledAtTheDisplayEvenWhenItsButtonLeftTheStrip)
{
    strip.Press("PARTZOOMWINDOW");
    // On page 2 the zoom window has no button, yet its state is still active.
    strip.Press("PARTMOREBTN"); // page 2 has no zoom window button
    display.calls.clear();
    // The tool is ended at the display with one cancel, even though there is no button to unlatch.
    state.CancelActiveCommand("PARTROTCENTER", strip, &display);
    EXPECT_FALSE(state.ZoomWindowActive());
    EXPECT_EQ(display.calls, std::vector<std::string>({"44"}));
}

TEST_F(PartGraphicTab, ToolStaysInactiveWhenItsButtonIsMissing)
{
    strip.Press("PARTMOREBTN");
    // With the buttons missing, TabButtonLatched returns nullopt; neither tool starts and the
    // display is not called.
    state.ToggleZoomWindow(strip, &display);
    state.ToggleRotateCenterWindow(strip, &display);
    EXPECT_FALSE(state.ZoomWindowActive());
    EXPECT_FALSE(state.RotateCentreActive());
    EXPECT_TRUE(display.calls.empty());
}

TEST_F(PartGraphicTab, IconFlagTogglesAndIsPassedOn)
{
    strip.Press("PARTMOREBTN");
    // The icon flag starts true, so page 2 builds its PARTICON toggle latched.
    EXPECT_TRUE(strip.Latched("PARTICON"));
    strip.Press("PARTICON");
    EXPECT_FALSE(state.PartIcon());
    strip.Press("PARTICON");
    EXPECT_TRUE(state.PartIcon());
    EXPECT_EQ(display.calls, std::vector<std::string>({"43 false", "43 true"}));
    // A rebuilt page shows the flag.
    state.TogglePartIcon(nullptr);
    strip.ShowPartPage();
    EXPECT_FALSE(strip.Latched("PARTICON"));
}

TEST_F(PartGraphicTab, SelectingThePartTabEndsBothTools)
{
    strip.Press("PARTROTCENTER");
    // Ending the pick at tab selection calls the display's cancel. The rebuild then shows the
    // button released.
    state.PartTabSelected(&display);
    EXPECT_FALSE(state.RotateCentreActive());
    strip.ShowPartPage();
    EXPECT_FALSE(strip.Latched("PARTROTCENTER"));
    EXPECT_EQ(display.calls.back(), "44");
}

// Every operation takes a null display: the state still changes, and no display call is made.
TEST_F(PartGraphicTab, WorksWithoutADisplay)
{
    state.TogglePartIcon(nullptr);
    strip.Press("PARTMOREBTN");
    strip.Press("PARTMOREBTN");
    strip.Press("PARTROTCENTER");
    state.ToggleRotateCenterWindow(strip, nullptr);
    state.CancelActiveCommand("PARTZOOMWINDOW", strip, nullptr);
    state.PartTabSelected(nullptr);
    EXPECT_FALSE(state.PartIcon());
    EXPECT_FALSE(state.RotateCentreActive());
}

} // namespace
} // namespace korvel
