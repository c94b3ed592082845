/*
 * Registers the teacher and its task agent in the shared component registry, each by a factory
 * that returns a new shared instance when called.
 */
#include "server/ServerComponents.h"

#include "automation/ComponentRegistry.h"
#include "server/FormController.h"
#include "server/Teacher.h"
#include "server/TeacherAgent.h"

namespace korvel {

void RegisterServerComponents()
{
    ComponentRegistry &registry = ComponentRegistry::Instance();
    registry.Register("KorvelTeacher.Teacher", [] { return std::make_shared<Teacher>(); });
    // Registered under the controller's own constant, so the agent name the controller uses cannot
    // drift from the registered one.
    registry.Register(FormController::kAgentProgId,
                      [] { return std::make_shared<TeacherAgent>(); });
}

} // namespace korvel
