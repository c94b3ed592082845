#pragma once

#include "automation/HostContext.h"
#include "monitors/MonitorHandlers.h"
#include "monitors/MonitorWindow.h"

#include <array>
#include <memory>
#include <string>

namespace korvel {

// Shows the working plane of monitor event 15 in status bar panel 3.
class ActivePlaneHandler : public PlaneEvents
{
public:
    // Plane 2 "XY", 3 "YZ", 4 "ZX"; anything else leaves the panel as it is.
    void ProcessData(int16_t plane) override;
    // Makes the context's language current for texts and help, keeps the status bar. Returns true.
    bool Initialize(std::shared_ptr<HostContext> context, StatusPanels *statusBar);
    void Terminate();

private:
    std::array<std::string, 3> m_planeNames;
    StatusPanels *m_statusBar = nullptr;
};

} // namespace korvel
