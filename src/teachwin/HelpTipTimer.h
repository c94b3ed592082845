#pragma once

#include <QObject>
#include <QTimer>

#include <functional>
#include <string>

namespace korvel {

// Shows a help tip 125 ms after the pointer reaches a new element: a text other than the
// pending one restarts the delay, the pending text again changes nothing, and when the timer fires
// the pending text is shown once.
class HelpTipTimer : public QObject
{
    Q_OBJECT

public:
    static constexpr int kDelayMs = 125;

    explicit HelpTipTimer(std::function<void(const std::string &)> show, QObject *parent = nullptr);

    void Schedule(const std::string &message);
    const std::string &Pending() const { return m_pending; }
    bool Active() const { return m_timer.isActive(); }
    // Shows the pending text now (what the timer does when it fires).
    void Fire();

private:
    std::function<void(const std::string &)> m_show;
    std::string m_pending;
    QTimer m_timer;
};

} // namespace korvel
