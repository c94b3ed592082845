#pragma once

#include "machine/VirtualMachine.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace korvel::ipp::test {

// A virtual machine whose moves last until they are aborted, as a long move of a real one.
class LongMoveMachine : public machine::VirtualMachine
{
public:
    using machine::VirtualMachine::VirtualMachine;
    bool MoveTo(machine::Vec3 target) override
    {
        MotionScope motion(*this); // the move is under way while it waits
        std::unique_lock lock(m_mutex);
        m_moving = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_stop; });
        m_moving = false;
        lock.unlock();
        return machine::VirtualMachine::MoveTo(target);
    }
    void Abort() override
    {
        machine::VirtualMachine::Abort();
        std::lock_guard lock(m_mutex);
        m_stop = true;
        m_changed.notify_all();
    }
    bool WaitUntilMoving()
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(10), [this] { return m_moving; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_moving = false;
    bool m_stop = false;
};

} // namespace korvel::ipp::test
