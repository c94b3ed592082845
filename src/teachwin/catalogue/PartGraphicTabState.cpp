/*
 * Holds the part tab's page, its rotate and shade choices, the icon flag and two tool flags, and
 * pairs each change with the strip or display call it needs. Choice and page changes rebuild the
 * strip through ShowPartPage, so the new values are in place for that rebuild. A tool flag is set
 * only when its button is found latched. It is cleared when the display reports the tool done,
 * when the part tab is selected, or when a matching command is cancelled. With a null display, the
 * display calls are skipped.
 */
#include "teachwin/catalogue/PartGraphicTabState.h"

#include "automation/PartDisplay.h"
#include "automation/TextUtil.h"

namespace korvel {

// Assigning a default-constructed object restores every field to its member initialiser, so a
// newly added field is reset without editing this.
void PartGraphicTabState::Reset()
{
    *this = PartGraphicTabState();
}

void PartGraphicTabState::Apply(CatalogueState &state) const
{
    state.partPage = m_partPage;
    state.rotateChoice = m_rotateChoice;
    state.shadeChoice = m_shadeChoice;
    state.partIcon = m_partIcon;
    state.rotateCentreActive = m_rotateCentreActive;
    state.zoomWindowActive = m_zoomWindowActive;
}

void PartGraphicTabState::AddRotateButton(PartGraphicStrip &strip)
{
    // 1 offers rotation and 2 translation; PartPage treats 2 as translate and any other value as
    // rotate.
    m_rotateChoice = 1;
    strip.ShowPartPage();
}

void PartGraphicTabState::AddTranslateButton(PartGraphicStrip &strip)
{
    m_rotateChoice = 2;
    strip.ShowPartPage();
}

void PartGraphicTabState::AddShadeButton(PartGraphicStrip &strip)
{
    // PartPage offers the Shade button for 2 and the WireFrame button for any other value.
    m_shadeChoice = 2;
    strip.ShowPartPage();
}

void PartGraphicTabState::AddWireFrameButton(PartGraphicStrip &strip)
{
    m_shadeChoice = 1;
    strip.ShowPartPage();
}

void PartGraphicTabState::TogglePartButtons(PartGraphicStrip &strip)
{
    ++m_partPage;
    // Cycles 1, 2, 1. Any value that lands outside 1..2, such as 3 after 2, starts over at 1.
    if (m_partPage > 2 || m_partPage <= 0)
        m_partPage = 1;
    strip.ShowPartPage();
}

void PartGraphicTabState::TogglePartIcon(PartDisplay *display)
{
    m_partIcon = !m_partIcon;
    if (display) {
        bool flag = m_partIcon;
        display->SetIconFlag(flag);
    }
}

void PartGraphicTabState::ToggleZoomWindow(PartGraphicStrip &strip, PartDisplay *display)
{
    // Cleared first: when the button is missing (nullopt) or not latched, the tool stays inactive
    // and the display is not called.
    m_zoomWindowActive = false;
    if (strip.TabButtonLatched(kZoomWindowCaption).value_or(false)) {
        m_zoomWindowActive = true;
        if (display)
            display->ZoomWindow();
    }
}

void PartGraphicTabState::ToggleRotateCenterWindow(PartGraphicStrip &strip, PartDisplay *display)
{
    m_rotateCentreActive = false;
    if (strip.TabButtonLatched(kRotateCentreCaption).value_or(false)) {
        m_rotateCentreActive = true;
        if (display)
            display->PickRotationCenter();
    }
}

void PartGraphicTabState::CancelActiveCommand(const std::string &commandWord,
                                              PartGraphicStrip &strip, PartDisplay *display)
{
    // Trimmed and upper-cased, so " partZoomWindow " also matches.
    const std::string word = UpperAscii(TrimBlanks(commandWord));
    if (word != "PARTROTCENTER" && word != "PARTZOOMWINDOW")
        return;
    // Either word cancels whichever tools are active, not only the one it names.
    if (m_zoomWindowActive) {
        m_zoomWindowActive = false;
        ResetTabButton("PARTZOOMWINDOW", strip, display);
    }
    if (m_rotateCentreActive) {
        m_rotateCentreActive = false;
        ResetTabButton("PARTROTCENTER", strip, display);
    }
}

void PartGraphicTabState::RotationCentrePicked(PartGraphicStrip &strip)
{
    // The button is unlatched by its caption here, while ResetTabButton finds it by its command
    // text.
    strip.UnlatchTabButton(kRotateCentreCaption);
    m_rotateCentreActive = false;
}

void PartGraphicTabState::ZoomWindowDone(PartGraphicStrip &strip)
{
    strip.UnlatchTabButton(kZoomWindowCaption);
    m_zoomWindowActive = false;
}

void PartGraphicTabState::PartTabSelected(PartDisplay *display)
{
    // Both flags clear even when the display is null, so the next strip build shows both tools
    // released.
    m_rotateCentreActive = false;
    m_zoomWindowActive = false;
    if (display)
        display->CancelMode();
}

void PartGraphicTabState::ResetTabButton(const std::string &command, PartGraphicStrip &strip,
                                         PartDisplay *display)
{
    strip.UnlatchTabButtonWithCommand(command);
    // The tool was active at the display even when its button has left the strip (another page
    // or tab is shown): cancel it there in any case.
    if (display)
        display->CancelMode();
}

} // namespace korvel
