#pragma once

#include "monitors/MonitorHandlers.h"
#include "monitors/MonitorWindow.h"

namespace korvel {

// Shows the errors of monitor event 9 in the main window's error panel.
class ErrorHandler : public ErrorEvents
{
public:
    // Keeps the window and clears its error panel without beeping. Returns true.
    bool Initialize(ErrorPanelWindow *window);
    // Data (0) number, (1) source, (2) description: shown with DisplayError.
    void ProcessData(const Variant &data) override;
    void Terminate();

private:
    ErrorPanelWindow *m_window = nullptr;
};

} // namespace korvel
