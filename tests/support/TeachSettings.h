#pragma once

#include "services/RegEntry.h"

#include <string>

namespace korvel::test {

// The settings a teach server needs in a test's store: the repository root, the scratch
// program's folder "QuickTeach" inside it, the project store's ProgID and metric units.
inline void WriteTeachSettings(const std::string &repository, const std::string &projectStoreProgId)
{
    RegEntry settings;
    settings.CreateKey("Korvel\\Settings");
    settings.SetString("QuickTeach", repository + "/QuickTeach");
    settings.SetString("PartProjectManagerProgID", projectStoreProgId);
    RegEntry common;
    common.CreateKey("Common");
    common.SetString("RepositoryRoot", repository);
    RegEntry user;
    user.CreateKey("Korvel\\User");
    user.SetString("Units", "Metric");
}

} // namespace korvel::test
