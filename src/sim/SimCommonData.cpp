/*
 * Answers each status query by asking the bound controller at the moment of the call, so no value
 * is cached here. Initialize ignores its process and handle and only records that it ran.
 */
#include "sim/SimCommonData.h"

#include "controller/Controller.h"

namespace korvel::sim {

SimCommonData::SimCommonData(std::shared_ptr<controller::Controller> controller)
    : m_controller(std::move(controller))
{
}

void SimCommonData::Initialize(int32_t, int32_t)
{
    m_initialized = true;
}

double SimCommonData::s7()
{
    return m_controller->s7();
}

double SimCommonData::S8()
{
    return m_controller->S8();
}

double SimCommonData::S10()
{
    return m_controller->S10();
}

int16_t SimCommonData::S6A(int16_t index)
{
    return m_controller->S6A(index);
}

bool SimCommonData::Inches()
{
    return m_controller->Inches();
}

bool SimCommonData::MpOnLine()
{
    return m_controller->MpOnLine();
}

} // namespace korvel::sim
