/*
 * Takes the program title from the file name of the /proc/self/exe link, with a fixed title when
 * the link cannot be read or names no file.
 */
#include "language/ProgramTitle.h"

#include <filesystem>
#include <system_error>

namespace korvel {

std::string ProgramTitle()
{
    std::error_code error;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || exe.filename().empty())
        return "KorvelTeacher";
    return exe.filename().string();
}

} // namespace korvel
