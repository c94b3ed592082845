/*
 * Default clock and message pump of MachineAgent: milliseconds of the steady clock, and a
 * five-millisecond sleep in place of event handling.
 */
#include "language/MachineAgent.h"

#include <chrono>
#include <thread>

namespace korvel {

int64_t MachineAgent::TickCount()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void MachineAgent::PumpMessages()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

} // namespace korvel
