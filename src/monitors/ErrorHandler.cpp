/*
 * Forwards error events to an error panel: Initialize keeps and clears the window, ProcessData
 * shows each error, and after Terminate events do nothing.
 */
#include "monitors/ErrorHandler.h"

namespace korvel {

bool ErrorHandler::Initialize(ErrorPanelWindow *window)
{
    m_window = window;
    if (m_window)
        m_window->ClearError(false);
    return true;
}

void ErrorHandler::ProcessData(const Variant &data)
{
    if (!m_window)
        return;
    const int32_t number = data.At(0).ToLong();
    const std::string source = data.At(1).ToString();
    const std::string description = data.At(2).ToString();
    m_window->DisplayError(number, source, description);
}

void ErrorHandler::Terminate()
{
    m_window = nullptr;
}

} // namespace korvel
