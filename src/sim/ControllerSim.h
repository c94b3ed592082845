#pragma once

#include "controller/Controller.h"
#include "machine/VirtualMachine.h"
#include "sim/SimPart.h"

#include <cassert>
#include <memory>
#include <string>

namespace korvel::sim {

using controller::ControllerNotice;

// The machine of the simulated workstation, held before the controller that drives it.
struct MachineHolder
{
    explicit MachineHolder(std::unique_ptr<machine::Machine> machine)
        : m_heldMachine(std::move(machine))
    {
    }
    std::unique_ptr<machine::Machine> m_heldMachine;
};

// The simulated workstation's machine controller: the controller over a machine of its own,
// by default a virtual machine. stateFile keeps the virtual machine's tip calibrations ("" keeps
// them in memory).
class ControllerSim : private MachineHolder, public controller::Controller
{
public:
    explicit ControllerSim(const std::string &stateFile = {})
        : ControllerSim(std::make_unique<machine::VirtualMachine>(stateFile))
    {
    }
    // The controller over the given machine (a virtual one, or one over the machine link).
    explicit ControllerSim(std::unique_ptr<machine::Machine> machine)
        : MachineHolder(std::move(machine))
        , controller::Controller(*m_heldMachine)
    {
        // the sphere on the table, where the workstation's controller knows it
        SetCalibrationSphere(SimPart::Sphere().position);
    }

    // The virtual machine driven; nullptr when the machine is another one.
    machine::VirtualMachine *Virtual()
    {
        return dynamic_cast<machine::VirtualMachine *>(&*m_heldMachine);
    }
    // The virtual machine driven; only for a controller made over one.
    machine::VirtualMachine &VirtualMachine()
    {
        machine::VirtualMachine *virtualMachine = Virtual();
        assert(virtualMachine && "the controller drives no virtual machine");
        return *virtualMachine;
    }
};

// The state file of the workstation's virtual machine: "virtual-cmm.state" beside the
// configuration store.
std::string DefaultMachineStateFile();

} // namespace korvel::sim
