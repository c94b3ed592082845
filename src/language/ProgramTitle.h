#pragma once

#include <string>

namespace korvel {

// The title of a message box that has none of its own: the running program's executable name
// ("korvel-teacher"), or "KorvelTeacher" when it cannot be determined.
std::string ProgramTitle();

} // namespace korvel
