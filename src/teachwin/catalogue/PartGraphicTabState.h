#pragma once

#include "teachwin/catalogue/TeachCatalogue.h"

#include <cstdint>
#include <optional>
#include <string>

namespace korvel {

class PartDisplay;

// What the part-graphic tab operations need from the teach window's tab strip.
class PartGraphicStrip
{
public:
    virtual ~PartGraphicStrip() = default;
    // The latched state of the first tab strip button with this caption text id; nullopt when
    // the strip has no such button.
    virtual std::optional<bool> TabButtonLatched(int32_t caption) = 0;
    // Unlatches (SetButtonState(false)) the first strip button with this caption id, if any.
    virtual void UnlatchTabButton(int32_t caption) = 0;
    // Unlatches the first strip button whose command is command, if any.
    virtual void UnlatchTabButtonWithCommand(const std::string &command) = 0;
    // Refills the tab strip with the current part page and shows the part display
    // (FormMain::TabCommandSetPart, which builds from TabStripEntries(TabPage::PartPage, ...)).
    virtual void ShowPartPage() = 0;
};

// The part-graphic tab state of the teach window (part page, rotate/translate and
// shade/wireframe choices, icon flag, the two latching tools) and the operations on it. The
// display may be null (no part display control): then only the state and the strip change.
// Errors of the display pass to the caller, which reports them.
//
// FormMain keeps one (m_partTab) and implements PartGraphicStrip over its picTabButton
// collection; its members forward:
//   Initialize:                  m_partTab.Reset();
//   AddRotateButton() etc.:      m_partTab.AddRotateButton(*this);  (likewise Translate, Shade,
//                                WireFrame, TogglePartButtons)
//   TogglePartIcon():            m_partTab.TogglePartIcon(display);
//   ToggleZoomWindow():          m_partTab.ToggleZoomWindow(*this, display);
//   ToggleRotateCenterWindow():  m_partTab.ToggleRotateCenterWindow(*this, display);
//   CancelActiveCommand(word):   m_partTab.CancelActiveCommand(word, *this, display);
//   part display event 9 / 11:   m_partTab.RotationCentrePicked(*this) / ZoomWindowDone(*this);
//   "part" tab clicked:          m_partTab.PartTabSelected(display); then TabCommandSetPart();
//   building any tab strip:      m_partTab.Apply(catalogueState) before TabStripEntries.
class PartGraphicTabState
{
public:
    // Captions by which the tools' buttons are found on the strip.
    static constexpr int32_t kZoomWindowCaption = 44334;
    static constexpr int32_t kRotateCentreCaption = 44344;

    // Initial values: page 1, rotation offered, wireframe offered, icons on, no tool active.
    void Reset();
    // Copies the state into the fields the catalogue reads.
    void Apply(CatalogueState &state) const;

    int PartPage() const { return m_partPage; }
    int RotateChoice() const { return m_rotateChoice; }
    int ShadeChoice() const { return m_shadeChoice; }
    bool PartIcon() const { return m_partIcon; }
    bool RotateCentreActive() const { return m_rotateCentreActive; }
    bool ZoomWindowActive() const { return m_zoomWindowActive; }

    // Set the offered choice and show the part page again.
    void AddRotateButton(PartGraphicStrip &strip);
    void AddTranslateButton(PartGraphicStrip &strip);
    void AddShadeButton(PartGraphicStrip &strip);
    void AddWireFrameButton(PartGraphicStrip &strip);
    // The next part page (after 2 comes 1) and show it.
    void TogglePartButtons(PartGraphicStrip &strip);
    // Inverts the icon flag and passes it to the display.
    void TogglePartIcon(PartDisplay *display);
    // The zoom-window button was pressed: the tool is active exactly when its button is on the
    // strip and latched; then the display starts the zoom window.
    void ToggleZoomWindow(PartGraphicStrip &strip, PartDisplay *display);
    // The same for the rotation centre pick.
    void ToggleRotateCenterWindow(PartGraphicStrip &strip, PartDisplay *display);
    // Called before every dispatched command: for "PARTROTCENTER" and "PARTZOOMWINDOW" an active
    // tool is cancelled (zoom window first, then rotation centre): its button is unlatched and
    // the display leaves its interactive mode. Other words change nothing.
    void CancelActiveCommand(const std::string &commandWord, PartGraphicStrip &strip,
                             PartDisplay *display);
    // Display events: the pick or the zoom window is over.
    void RotationCentrePicked(PartGraphicStrip &strip);
    void ZoomWindowDone(PartGraphicStrip &strip);
    // The "part" tab was selected: both tools end and the display leaves its interactive mode.
    void PartTabSelected(PartDisplay *display);

private:
    void ResetTabButton(const std::string &command, PartGraphicStrip &strip, PartDisplay *display);

    int m_partPage = 1;
    int m_rotateChoice = 1;
    int m_shadeChoice = 1;
    bool m_partIcon = true;
    bool m_rotateCentreActive = false;
    bool m_zoomWindowActive = false;
};

} // namespace korvel
