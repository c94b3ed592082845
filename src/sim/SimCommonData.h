#pragma once

#include "automation/HostContext.h"

#include <memory>

namespace korvel::controller {
class Controller;
}

namespace korvel::sim {

// The common data object of the simulated workstation: reads the status of the controller
// simulator it is bound to. Initialize accepts any process and handle (one block exists).
class SimCommonData : public CommonData
{
public:
    explicit SimCommonData(std::shared_ptr<controller::Controller> controller);

    void Initialize(int32_t process, int32_t handle) override;
    double s7() override;
    double S8() override;
    double S10() override;
    int16_t S6A(int16_t index) override;
    bool Inches() override;
    bool MpOnLine() override;

    bool Initialized() const { return m_initialized; }

private:
    std::shared_ptr<controller::Controller> m_controller;
    bool m_initialized = false;
};

} // namespace korvel::sim
