/*
 * Each teacher callback first increments its counter and then runs its hook; an unset hook is
 * skipped, so counts are kept even when no hook is set.
 */
#include "sim/SimTeacherCallback.h"

namespace korvel::sim {

void SimTeacherCallback::EditStop()
{
    ++editStops;
    if (onEditStop)
        onEditStop();
}

void SimTeacherCallback::TeacherComplete()
{
    ++teacherCompletes;
    if (onTeacherComplete)
        onTeacherComplete();
}

void SimTeacherCallback::TeacherExitRequest()
{
    ++exitRequests;
    if (onTeacherExitRequest)
        onTeacherExitRequest();
}

} // namespace korvel::sim
