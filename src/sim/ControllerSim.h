#pragma once

#include "controller/Controller.h"
#include "machine/VirtualMachine.h"
#include "sim/SimPart.h"

#include <memory>
#include <string>

namespace korvel::sim {

using controller::ControllerNotice;

// The machine of the simulated workstation, held before the controller that drives it.
struct VirtualMachineHolder
{
    explicit VirtualMachineHolder(const std::string &stateFile)
        : m_virtualMachine(std::make_unique<machine::VirtualMachine>(stateFile))
    {
    }
    std::unique_ptr<machine::VirtualMachine> m_virtualMachine;
};

// The simulated workstation's machine controller: the controller over a virtual machine of its
// own. stateFile keeps the virtual machine's tip calibrations ("" keeps them in memory).
class ControllerSim : private VirtualMachineHolder, public controller::Controller
{
public:
    explicit ControllerSim(const std::string &stateFile = {})
        : VirtualMachineHolder(stateFile)
        , controller::Controller(*m_virtualMachine)
    {
        // the sphere on the table, where the workstation's controller knows it
        SetCalibrationSphere(SimPart::Sphere().position);
    }

    machine::VirtualMachine &VirtualMachine() { return *m_virtualMachine; }
    const machine::VirtualMachine &VirtualMachine() const { return *m_virtualMachine; }
};

// The state file of the workstation's virtual machine: "virtual-cmm.state" beside the
// configuration store.
std::string DefaultMachineStateFile();

} // namespace korvel::sim
