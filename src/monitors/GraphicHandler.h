#pragma once

#include "automation/PartDisplay.h"
#include "monitors/MonitorHandlers.h"

#include <cstdint>
#include <memory>

namespace korvel {

// What the graphic handler needs of the main window.
class GraphicWindow
{
public:
    virtual ~GraphicWindow() = default;
    // The part display control (gxPartDisplay); nullptr when the window has none.
    virtual PartDisplay *PartDisplayControl() = 0;
};

// Drives the part display: hands it the geometry of each measured feature (event 17), item
// lists (18), the part transformation (2, 21), removals and clears (1, 2, 5) and its two colour
// settings.
class GraphicHandler : public GraphicEvents
{
public:
    static constexpr const char *kSettingsKey = "Korvel\\User\\Layout\\GraphicsMonitor";
    static constexpr int32_t kDefaultFirstColor = 65280; // green
    static constexpr int32_t kDefaultSecondColor = 255; // red

    // Keeps the window. Returns true.
    bool Initialize(GraphicWindow *window);
    // Releases the window; failures are ignored.
    void Terminate();
    void ProcessEvent(int16_t id, const Variant &data) override;
    // Message 0 (the settings changed) re-reads and re-applies the colours; others: nothing.
    void ProcessMessage(int16_t id, const Variant &data) override;
    void HideDisplay(bool saveFlag) { (void)saveFlag; }
    // Reads the two colours; a value that cannot be read leaves them as they were.
    void RegistryRefresh();
    // Writes the palette numbers of both colours to the display.
    void SetGraphicsOCXProp();

    int32_t FirstColor() const { return m_firstColor; }
    int32_t SecondColor() const { return m_secondColor; }
    // Palette number of a colour value (0x00BBGGRR); a colour not in the palette gives 2 for
    // the first colour and 1 for the second.
    static int32_t PaletteNumber(int32_t color, bool firstColor);

private:
    void ShowFeatureGeometry(PartDisplay &display, const Variant &data);
    PartDisplay *Display() const;

    GraphicWindow *m_window = nullptr;
    int32_t m_firstColor = kDefaultFirstColor;
    int32_t m_secondColor = kDefaultSecondColor;
};

} // namespace korvel
