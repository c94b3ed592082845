#pragma once

#include <functional>
#include <string>

namespace korvel {

// Which folders of the repository count as part programs, and which names are acceptable.
class ProgramTest
{
public:
    // The project store's name check; it may throw (a throw counts as "invalid").
    using NameValidator = std::function<bool(const std::string &name)>;

    bool exeRequired = false; // a program folder must hold N.exe
    bool sourceRequired = false; // a program folder must hold N.vbp
    bool validateName = true; // names must pass the validator
    NameValidator validator; // none: every non-empty name passes the check

    // IsSafeFolderName and, when validateName is set, accepted by the validator.
    bool IsValidName(const std::string &name) const;
    // IsValidName(name) and the files that the flags require are in folder.
    bool IsListedProgram(const std::string &folder, const std::string &name) const;
};

// A name that can be made as one folder directly inside another: not empty, not "." or "..",
// at most 255 bytes, no "/", no control character, and valid UTF-8. Whatever a name check
// of the project store says, a name failing this is never created.
bool IsSafeFolderName(const std::string &name);

// True when path lies inside root (or is root), both resolved through every symbolic link.
// A path that does not exist yet is resolved through its deepest existing ancestor.
bool IsInsideFolder(const std::string &path, const std::string &root);

} // namespace korvel
