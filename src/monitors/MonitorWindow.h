#pragma once

// What the three small monitor handlers need of the main window. The teach window implements
// these; tests use fakes.

#include <cstdint>
#include <string>

namespace korvel {

// The error panel (used by ErrorHandler).
class ErrorPanelWindow
{
public:
    virtual ~ErrorPanelWindow() = default;
    // Empties the error panel; beeps first when asked to.
    virtual void ClearError(bool beep) = 0;
    // Shows the error in the error panel.
    virtual void DisplayError(int32_t number, const std::string &source,
                              const std::string &description)
        = 0;
};

// Alignment state of the window (used by ActiveRefFrameHandler).
class AlignmentWindow
{
public:
    virtual ~AlignmentWindow() = default;
    // 0 none, 1 run, 2 measure, 3 program.
    virtual int16_t ModeOfOperation() = 0;
    // The alignment text (status bar panel 4).
    virtual void SetAlignmentStatus(const std::string &text) = 0;
    virtual void SetCheckAutoDatum(bool check) = 0;
};

// The status bar of the main window; panels are indexed from 1 (used by ActivePlaneHandler).
class StatusPanels
{
public:
    virtual ~StatusPanels() = default;
    virtual void SetPanelText(int16_t index, const std::string &text) = 0;
};

} // namespace korvel
