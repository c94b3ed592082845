/*
 * Delays help tips: Schedule stores a new text and restarts the single-shot 125 ms timer, and the
 * timeout calls Fire, which passes the pending text to the show callback.
 */
#include "teachwin/HelpTipTimer.h"

namespace korvel {

HelpTipTimer::HelpTipTimer(std::function<void(const std::string &)> show, QObject *parent)
    : QObject(parent)
    , m_show(std::move(show))
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &HelpTipTimer::Fire);
}

void HelpTipTimer::Schedule(const std::string &message)
{
    // m_pending is never cleared, so the same text is not shown twice in a row, even after Fire.
    if (message == m_pending)
        return;
    m_pending = message;
    m_timer.start(kDelayMs);
}

void HelpTipTimer::Fire()
{
    // Stopping the timer keeps a direct call from being followed by a second display when the
    // timer runs out.
    m_timer.stop();
    if (m_show)
        m_show(m_pending);
}

} // namespace korvel
