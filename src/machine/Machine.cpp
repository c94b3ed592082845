/*
 * Defines the out-of-line virtual destructors of the machine listener and machine interfaces.
 */
#include "machine/Machine.h"

namespace korvel::machine {

MachineListener::~MachineListener() = default;

Machine::~Machine() = default;

} // namespace korvel::machine
