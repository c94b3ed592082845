#pragma once

namespace korvel {

// Registers the server's creatable classes in the component registry:
// "KorvelTeacher.Teacher" and "KorvelTeacher.TeacherAgent" (the task agent the host starts).
void RegisterServerComponents();

} // namespace korvel
