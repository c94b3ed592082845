#include "services/Settings.h"

#include "automation/NumberedError.h"
#include "services/RegEntry.h"

#include <cstdlib>

namespace korvel {

std::string InstallDirectory()
{
    std::string folder;
    try {
        RegEntry entry;
        entry.OpenKey("Korvel\\Settings");
        folder = entry.GetString("InstallDirectory");
    } catch (const NumberedError &) {
        return {};
    }
    const size_t begin = folder.find_first_not_of(' ');
    if (begin == std::string::npos)
        return {};
    return folder.substr(begin, folder.find_last_not_of(' ') - begin + 1);
}

std::string BinDirectory()
{
    return InstallDirectory() + "/Bin";
}

std::string TempFolder()
{
    const char *tmp = std::getenv("TMPDIR");
    std::string folder = tmp && *tmp ? tmp : "/tmp";
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

} // namespace korvel
