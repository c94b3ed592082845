#pragma once

#include <functional>

namespace korvel {

// A call to a host in another program waits for its answer in a local event loop, so requests
// of the host, timer ticks and posted work run inside it while the caller further up the stack
// still works on the teach server's objects. Whatever would release those objects (the
// Teacher's Terminate, the controller's posted releases) waits until no host call is in flight.

// Held (on the stack) for the duration of one host call; calls nest.
class HostCallScope
{
public:
    HostCallScope();
    ~HostCallScope();
    HostCallScope(const HostCallScope &) = delete;
    HostCallScope &operator=(const HostCallScope &) = delete;
};

// The number of host calls waiting for their answers now.
int HostCallsInFlight();

// Runs `work` from the event loop once no host call is in flight: posted now, and when it comes
// up while a call is in flight it is held until the last one has returned (then posted again).
// Without an application object it runs at once.
void RunWhenNoHostCall(std::function<void()> work);

} // namespace korvel
