#pragma once

#include "automation/ProjectStore.h"

#include <string>

namespace korvel {

// The part-program project store: creates new, empty part programs in their own folders.
//
// A program named N in folder F is the folder F/N holding "ModMain.bas" (the Main of a new
// program), "ModSupport.bas" (no procedures), the project file "N.vbp" and "partinfo.ini"
// ([Part] Name and Language). Names are checked by ValidatePartName before anything is made,
// so that no name reaches outside F.
class ProjectStoreComponent : public ProjectStore
{
public:
    // The ProgID the store is registered under; the default of "PartProjectManagerProgID".
    static constexpr const char *kProgId = "KorvelProjects.PartProjectManager";

    // Makes folder/name with a new, empty program. With scratch true the program's files are
    // replaced when present (the scratch program always starts empty); otherwise a folder that
    // already holds a program's files is refused, so nothing is overwritten. Raises error 5000
    // when the name is invalid, the folder is empty, the program folder is a link or not a
    // folder, or a file cannot be written.
    void CreateProject(int32_t ownerWindow, const std::string &folder, const std::string &name,
                       std::optional<bool> scratch) override;
    // False for empty names, "/" or "\", "." and "..", blanks or dots at either end, control
    // characters, text that is not UTF-8 and names of more than 64 characters.
    bool ValidatePartName(const std::string &name) override;

    // The text of "ModMain.bas" and "ModSupport.bas" of a new program (CR LF line ends).
    static std::string NewMainModule();
    static std::string NewSupportModule();
    // The text of the project file of a program.
    static std::string ProjectFile(const std::string &name);
};

// Registers the project store under ProjectStoreComponent::kProgId.
void RegisterProjectStore();

} // namespace korvel
