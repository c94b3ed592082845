#pragma once
// The one teacher driver of the tests: a Teacher initialised on a host's objects, with its
// controller's timer stopped, so that a test turns the command queue itself and every step
// waits exactly as long as its work takes. The fixtures differ only in the host they give it.
#include "server/FormController.h"
#include "server/Teacher.h"
#include "support/EventPump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>

namespace korvel::test {

class TeacherDriver
{
public:
    // Initialises a new Teacher (or `own`, when the test made it first, say to export it) on the
    // host's objects and stops its controller's timer; with a clock, the controller's waits run
    // on it. False when Initialize failed (then there is no controller).
    bool Create(std::shared_ptr<HostContext> context, std::shared_ptr<TeacherCallback> callback,
                MillisecondClock clock = {}, std::shared_ptr<Teacher> own = {})
    {
        teacher = own ? std::move(own) : std::make_shared<Teacher>();
        controller.reset();
        if (!teacher->Initialize(std::move(context), std::move(callback)))
            return false;
        controller = teacher->Controller();
        controller->StopTimer();
        if (clock)
            controller->SetClock(std::move(clock));
        return true;
    }

    // Create, then the first tick: the window made, the task agent started, state Ready.
    void Start(std::shared_ptr<HostContext> context, std::shared_ptr<TeacherCallback> callback,
               MillisecondClock clock = {}, std::shared_ptr<Teacher> own = {})
    {
        ASSERT_TRUE(
            Create(std::move(context), std::move(callback), std::move(clock), std::move(own)));
        controller->Tick();
        ASSERT_EQ(controller->GetState(), FormController::State::Ready);
    }

    // Posts one text command and lets the controller dispatch it.
    void Send(const std::string &command)
    {
        controller->CommandPost(command);
        controller->Tick();
    }

    // Posts the commands and runs one tick.
    void Run(std::initializer_list<std::string> commands)
    {
        for (const std::string &command : commands)
            controller->CommandPost(command);
        controller->Tick();
    }

    // Lets the controller dispatch what is queued, and the events that follows deliver.
    void Drain()
    {
        controller->Tick();
        Settle();
    }

    // True while the command waits in the controller's queue.
    bool Queued(const std::string &command) const
    {
        const auto &queue = controller->Commands().Pending();
        return std::find(queue.begin(), queue.end(), command) != queue.end();
    }

    // Ends the Teacher (unless it ended by itself) and lets its deferred releases run.
    void Stop(bool terminate = true)
    {
        if (teacher && terminate)
            teacher->Terminate();
        teacher.reset();
        controller.reset();
        Settle(50);
    }

    std::shared_ptr<Teacher> teacher;
    std::shared_ptr<FormController> controller;
};

} // namespace korvel::test
