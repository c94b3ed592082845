/*
 * Initialize stores the plane names and the status bar, and ProcessData writes a name into it.
 * Terminate drops the pointer so later events do nothing.
 */
#include "monitors/ActivePlaneHandler.h"

#include "services/Help.h"
#include "services/StringRes.h"

namespace korvel {

void ActivePlaneHandler::ProcessData(int16_t plane)
{
    if (plane < 2 || plane > 4 || !m_statusBar)
        return;
    // Plane 2 to 4 maps to index 0 to 2.
    m_statusBar->SetPanelText(3, m_planeNames[static_cast<size_t>(plane - 2)]);
}

bool ActivePlaneHandler::Initialize(std::shared_ptr<HostContext> context, StatusPanels *statusBar)
{
    if (context) {
        const int32_t language = context->Language();
        SetResLanguage(language);
        SelectHelpFile(language, "DV");
    }
    m_planeNames = {"XY", "YZ", "ZX"};
    m_statusBar = statusBar;
    return true;
}

void ActivePlaneHandler::Terminate()
{
    m_statusBar = nullptr;
}

} // namespace korvel
