#pragma once

#include "automation/Variant.h"

#include <cstdint>
#include <optional>
#include <string>

namespace korvel {

// The part-program project store, created from the configured "PartProjectManagerProgID".
class ProjectStore : public virtual AutomationObject
{
public:
    // Creates folder/name holding a new, empty program that the project loader accepts.
    // scratch is passed (true) only for the scratch program. Throws NumberedError on failure.
    virtual void CreateProject(int32_t ownerWindow, const std::string &folder,
                               const std::string &name, std::optional<bool> scratch)
        = 0;
    // True when name may name a part program.
    virtual bool ValidatePartName(const std::string &name) = 0;
};

} // namespace korvel
