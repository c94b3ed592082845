#pragma once

#include "automation/HostContext.h"
#include "automation/Variant.h"

#include <cstdint>
#include <memory>

namespace korvel {

// The one road from the interpreter to the machine: the controller of the teach server, the
// simulated controller of `korvel run` and the fakes of the tests implement it.
class MachineAgent
{
public:
    virtual ~MachineAgent() = default;

    // Hands a command batch (a zero-based array of controller command strings, in queue order)
    // to the controller and returns when it has been executed; afterwards CommonData holds the
    // controller's answers. A failed send throws NumberedError.
    virtual void AgentSendCommand(const Variant &batch) = 0;

    // The common data object with the controller's shared status; nullptr when there is none.
    virtual std::shared_ptr<korvel::CommonData> CommonData() = 0;

    // Milliseconds of a monotonic clock; SLEEP measures its wait with it.
    virtual int64_t TickCount();

    // Lets user-interface events (timers included) run while SLEEP waits. The default gives the
    // processor away for a few milliseconds.
    virtual void PumpMessages();
};

} // namespace korvel
