/*
 * Turns reference-frame events into an alignment status text and the auto-datum check on the
 * window given to Initialize. Events are ignored while no window is set.
 */
#include "monitors/ActiveRefFrameHandler.h"

#include "services/StringRes.h"

namespace korvel {

namespace {
constexpr int32_t kMachineFrame = 16;
} // namespace

bool ActiveRefFrameHandler::Initialize(AlignmentWindow *window)
{
    m_window = window;
    return true;
}

void ActiveRefFrameHandler::ProcessData(const Variant &data)
{
    if (!m_window)
        return;
    const int32_t kind = data.At(0).ToLong();
    // Only event kinds 0 and 3 are handled; any other kind leaves the window as it is.
    if (kind != 0 && kind != 3)
        return;
    const int32_t frame = data.At(1).ToLong();
    if (frame == 0) {
        m_window->SetAlignmentStatus(GetResString(44371));
        m_window->SetCheckAutoDatum(true);
    } else if (frame == -1) {
        m_window->SetAlignmentStatus(GetResString(44372));
    } else if (frame > 0) {
        // A positive frame is described according to the window's mode, and other modes change
        // nothing. Only modes 2 and 3 clear the auto-datum check, and only for frames other than
        // kMachineFrame.
        switch (m_window->ModeOfOperation()) {
        case 1:
            m_window->SetAlignmentStatus(GetResString(44373));
            break;
        case 2:
        case 3:
            if (frame == kMachineFrame) {
                m_window->SetAlignmentStatus(GetResString(44375));
            } else {
                m_window->SetAlignmentStatus(GetResString(44374));
                m_window->SetCheckAutoDatum(false);
            }
            break;
        default:
            break;
        }
    }
}

void ActiveRefFrameHandler::Terminate()
{
    // The window belongs to its owner; nothing to release.
}

} // namespace korvel
