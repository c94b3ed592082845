/*
 * Assembles the workstation: creates the host, registers the simulated components and the prompt
 * monitor below the machine key, and creates the window only with interactive pacing. The
 * destructor removes the window before unregistering the components.
 */
#include "sim/ui/SimWorkstation.h"

#include "sim/SimComponents.h"
#include "sim/SimTeacherCallback.h"
#include "sim/ui/SimWindow.h"

namespace korvel::sim {

namespace {

// The prompt monitor of the workstation: asked to show itself, it shows the window.
class PromptMonitor : public MonitorObject
{
public:
    explicit PromptMonitor(SimHost &host)
        : m_host(host)
    {
    }
    void ProcessEvent(int16_t, const Variant &) override { }
    // Message id 1 is the only input that has an effect; events and all other messages are
    // ignored.
    void ProcessMessage(int16_t id, const Variant &) override
    {
        if (id == 1)
            m_host.RequestShow();
    }

private:
    SimHost &m_host;
};

} // namespace

SimWorkstation::SimWorkstation(SimHostOptions options)
    : m_host(std::make_unique<SimHost>(std::move(options)))
    , m_callback(std::make_shared<SimTeacherCallback>())
{
    RegisterSimComponents(*m_host);
    m_host->RegisterMonitor(PromptMonitorKey(), std::make_shared<PromptMonitor>(*m_host));
    if (m_host->GetPacing() == SimPacing::Interactive)
        m_window = std::make_unique<SimWindow>(*m_host);
}

SimWorkstation::~SimWorkstation()
{
    // The window holds a reference to the host and listens to its signals, so it is destroyed
    // first.
    m_window.reset();
    UnregisterSimComponents();
}

std::string SimWorkstation::PromptMonitorKey() const
{
    return m_host->MachineKey() + "\\Monitors\\VirtualCMM";
}

} // namespace korvel::sim
