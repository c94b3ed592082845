#pragma once

#include <cstdint>
#include <functional>

namespace korvel {

// Milliseconds of a monotonic clock. The waits take one so that tests can let time pass
// without waiting for it.
using MillisecondClock = std::function<int64_t()>;

// The steady clock of the machine.
MillisecondClock SteadyMillisecondClock();

// Processes events (timer ticks, host calls, monitor events) until done() is true or timeoutMs
// have passed on the clock since the call; returns done() at the end. The thread sleeps while
// no event is waiting (it wakes at least every few milliseconds to look at done()).
bool PumpUntil(const std::function<bool()> &done, int64_t timeoutMs, const MillisecondClock &clock);

// Processes events while busy() is true, without a deadline.
void PumpWhile(const std::function<bool()> &busy);

} // namespace korvel
