#pragma once

#include "sim/SimHost.h"

#include <memory>
#include <string>

namespace korvel::sim {

class SimTeacherCallback;
class SimWindow;

// The whole simulated workstation for a program: the host with its controller simulator, the
// registered components ("MachineHost.Application", "TqbCoreData.TqbCoreData", the task
// components), the teacher's callback object and, with interactive pacing, the "Virtual CMM"
// window. A prompt monitor is registered under PromptMonitorKey(): its message 1 brings the
// window to the front.
class SimWorkstation
{
public:
    explicit SimWorkstation(SimHostOptions options = SimHostOptions());
    ~SimWorkstation();
    SimWorkstation(const SimWorkstation &) = delete;
    SimWorkstation &operator=(const SimWorkstation &) = delete;

    SimHost &Host() { return *m_host; }
    std::shared_ptr<HostContext> Context() { return m_host->Context(); }
    std::shared_ptr<SimTeacherCallback> Callback() { return m_callback; }
    // nullptr with immediate pacing.
    SimWindow *Window() { return m_window.get(); }
    // The configuration key the prompt monitor is known by (below the machine key).
    std::string PromptMonitorKey() const;

private:
    std::unique_ptr<SimHost> m_host;
    std::shared_ptr<SimTeacherCallback> m_callback;
    std::unique_ptr<SimWindow> m_window;
};

} // namespace korvel::sim
