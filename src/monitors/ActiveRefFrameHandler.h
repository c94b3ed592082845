#pragma once

#include "monitors/MonitorHandlers.h"
#include "monitors/MonitorWindow.h"

namespace korvel {

// Turns reference frame changes (monitor event 7) into the window's alignment status.
class ActiveRefFrameHandler : public RefFrameEvents
{
public:
    // Keeps the window. Returns true.
    bool Initialize(AlignmentWindow *window);
    // Data (0) kind, (1) reference frame number; only kinds 0 and 3 are acted on.
    void ProcessData(const Variant &data) override;
    void Terminate();

private:
    AlignmentWindow *m_window = nullptr;
};

} // namespace korvel
