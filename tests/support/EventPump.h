#pragma once
// The one event pump of the tests: a number of turns of the event loop for what is posted now,
// and the product's own wait (server/Pump) for what comes later, on a clock a test may replace.
#include "server/Pump.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <cstdint>
#include <functional>

namespace korvel::test {

// Turns the event loop `rounds` times without waiting: what is posted by now (queued
// completions, deferred releases, timers due) is delivered, and what that posts in turn.
inline void Settle(int rounds = 20)
{
    for (int i = 0; i < rounds; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents();
    }
}

// Runs the event loop until done() holds or `ms` milliseconds have passed on the clock (the
// machine's steady clock unless one is given); true when it holds. Before each look at done()
// the loop also turns once without waiting, so that what a step posts on its way out (a
// completion behind the host's last event) has arrived when done() holds. A bound for a hang,
// not a speed limit.
inline bool PumpUntil(const std::function<bool()> &done, int64_t ms = 20000,
                      const MillisecondClock &clock = SteadyMillisecondClock())
{
    return korvel::PumpUntil(
        [&done] {
            Settle(1);
            return done();
        },
        ms, clock);
}

// Lets the event loop run for `ms` milliseconds: events still on their way (from another
// process, from a timer) arrive.
inline void PumpFor(int64_t ms)
{
    korvel::PumpUntil([] { return false; }, ms, SteadyMillisecondClock());
}

} // namespace korvel::test
