#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace korvel {

// Operating modes of the teach window.
enum class OperatingMode : int16_t { None = 0, Run = 1, Measure = 2, Program = 3 };

// Everything a mode switch sets that does not depend on the program in hand.
struct ModeSettings
{
    int32_t helpContext = 0;
    int modePicture = -1; // zero-based image of the sidebar image list
    const char *lastMode = ""; // "LastMode" of "Korvel\Settings"
    std::array<bool, 9> buttonsShown {};
    int latchedButton = -1;
    std::vector<std::string> tabs; // keys, in order
    int selectedTab = 1; // one-based
    std::vector<std::string> postedCommands; // posted to the controller at the end
};

// The settings of a mode; mode None gives the state after initialisation.
const ModeSettings &SettingsOfMode(OperatingMode mode);

// Help tips (text ids; 0 = none).
// Main button `index` (0 to 8) in the mode.
int32_t MainButtonTip(OperatingMode mode, int index);
// The tab header with that key ("report", "part", "edit", "feature").
int32_t TabHeaderTip(const std::string &key);
// Status bar panel 1 to 7.
int32_t StatusPanelTip(int panel);

// In Program mode, teaching commands ("TEACH", "AUTODATUM", "TEACHAUTODATUM", the first word of
// the trimmed command in any case) are refused unless the selected editor line (1-based, 0 =
// none) is at least 3 and before the last line: code goes neither before the header lines nor
// after the end of Main.
bool TeachCommandRefused(OperatingMode mode, const std::string &command, int32_t selectedLine,
                         int32_t lineCount);

} // namespace korvel
