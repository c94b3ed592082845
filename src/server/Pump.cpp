#include "server/Pump.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <thread>

namespace korvel {

namespace {

// How often a wait without incoming events looks at its condition again.
constexpr int kWakeIntervalMs = 10;

// One round of the event loop: waits for the next event (or the wake timer) and handles it.
void PumpOnce()
{
    if (!QCoreApplication::instance()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kWakeIntervalMs));
        return;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

// A timer that keeps the waiting loop from sleeping for longer than the wake interval.
class WakeTimer
{
public:
    WakeTimer()
    {
        if (QCoreApplication::instance()) {
            m_timer.setInterval(kWakeIntervalMs);
            m_timer.start();
        }
    }

private:
    QTimer m_timer;
};

} // namespace

MillisecondClock SteadyMillisecondClock()
{
    return [] {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    };
}

bool PumpUntil(const std::function<bool()> &done, int64_t timeoutMs, const MillisecondClock &clock)
{
    const int64_t start = clock();
    WakeTimer wake;
    while (!done()) {
        if (clock() - start >= timeoutMs)
            return done();
        PumpOnce();
    }
    return true;
}

void PumpWhile(const std::function<bool()> &busy)
{
    WakeTimer wake;
    while (busy())
        PumpOnce();
}

} // namespace korvel
