#pragma once

#include "automation/HostContext.h"

#include <functional>

namespace korvel::sim {

// The callback object the simulated host hands to the teacher: counts each call and runs the
// hook the program has set (closing the workstation on TeacherComplete, for instance).
class SimTeacherCallback : public TeacherCallback
{
public:
    void EditStop() override;
    void TeacherComplete() override;
    void TeacherExitRequest() override;

    std::function<void()> onEditStop;
    std::function<void()> onTeacherComplete;
    std::function<void()> onTeacherExitRequest;

    int editStops = 0;
    int teacherCompletes = 0;
    int exitRequests = 0;
};

} // namespace korvel::sim
