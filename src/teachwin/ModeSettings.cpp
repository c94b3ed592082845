/*
 * Looks up the fixed settings record for each operating mode and the resource text ids for button,
 * tab-header and status-panel tips, and decides when teach commands are refused in Program mode.
 */
#include "teachwin/ModeSettings.h"

#include "automation/TextUtil.h"

namespace korvel {

namespace {

constexpr std::array<bool, 9> kAllButtons {true, true, true, true, true, true, true, true, true};
// File, Probe, Supplemental, User modes, Information.
constexpr std::array<bool, 9> kRunButtons {true,  false, false, false, true,
                                           false, true,  true,  true};

} // namespace

const ModeSettings &SettingsOfMode(OperatingMode mode)
{
    // The records are built on first use and returned by reference, so callers may keep the
    // reference. None and any value outside the enum share the first record.
    static const ModeSettings none {30001, -1, "", kAllButtons, -1, {"report", "part"}, 1, {}};
    static const ModeSettings measure {
        30001, 57, "Measure", kAllButtons, 1, {"report", "part", "feature"}, 1, {}};
    static const ModeSettings program {30002,     52,
                                       "Program", kAllButtons,
                                       1,         {"report", "part", "edit", "feature"},
                                       1,         {"TIP0", "OFFLINETEACH"}};
    static const ModeSettings run {
        30003, 55, "Run", kRunButtons, 0, {"report", "part", "feature", "trends"}, 2, {"TIP0"}};
    switch (mode) {
    case OperatingMode::Run:
        return run;
    case OperatingMode::Measure:
        return measure;
    case OperatingMode::Program:
        return program;
    case OperatingMode::None:
        break;
    }
    return none;
}

int32_t MainButtonTip(OperatingMode mode, int index)
{
    // Nine buttons, indexes 0 to 8. Each mode's tips are consecutive ids, so Measure with index 3
    // gives 44291. Any other index or mode gives 0.
    if (index < 0 || index > 8)
        return 0;
    switch (mode) {
    case OperatingMode::Program:
        return 44279 + index;
    case OperatingMode::Measure:
        return 44288 + index;
    case OperatingMode::Run:
        return 44297 + index;
    case OperatingMode::None:
        break;
    }
    return 0;
}

int32_t TabHeaderTip(const std::string &key)
{
    if (key == "report")
        return 44215;
    if (key == "part")
        return 44329;
    if (key == "edit")
        return 44216;
    if (key == "feature")
        return 44413;
    if (key == "trends")
        return 49002;
    return 0;
}

int32_t StatusPanelTip(int panel)
{
    // Panels are numbered from 1: panel 1 gives 44209, and 0 or 8 give 0.
    static constexpr int32_t kTips[7] = {44209, 44398, 44210, 44211, 44212, 44213, 44214};
    return panel >= 1 && panel <= 7 ? kTips[panel - 1] : 0;
}

bool TeachCommandRefused(OperatingMode mode, const std::string &command, int32_t selectedLine,
                         int32_t lineCount)
{
    if (mode != OperatingMode::Program)
        return false;
    // With no space, find returns npos and the whole command is the word. Case is ignored, so
    // "teach x" matches TEACH.
    const std::string_view trimmed = TrimSpaces(command);
    const std::string word = UpperAscii(trimmed.substr(0, trimmed.find(' ')));
    if (word != "TEACH" && word != "AUTODATUM" && word != "TEACHAUTODATUM")
        return false;
    return !(selectedLine >= 3 && selectedLine < lineCount);
}

} // namespace korvel
