#pragma once

#include "support/TempDir.h"

#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace korvel::test {

// Builds folder trees for the repository tests.
inline void MakeFolder(const std::string &path)
{
    ::mkdir(path.c_str(), 0777);
}

// A program folder: folder/name holding partinfo.ini with [Part] Name=name, and the files
// given (e.g. "name.vbp").
inline std::string MakeProgram(const TempDir &dir, const std::string &relativeFolder,
                               const std::string &name,
                               std::initializer_list<const char *> files = {})
{
    const std::string folder = relativeFolder.empty() ? name : relativeFolder + "/" + name;
    dir.Write(folder + "/partinfo.ini", "[Part]\r\nName=" + name + "\r\nLanguage=VisualBasic\r\n");
    for (const char *file : files)
        dir.Write(folder + "/" + file, "");
    return dir.File(folder);
}

} // namespace korvel::test
