/*
 * Resolves the install, binary and temporary folders. A failed settings read gives "", so
 * BinDirectory then returns just "/Bin".
 */
#include "services/Settings.h"
#include "automation/TextUtil.h"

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
    return std::string(TrimSpaces(folder));
}

std::string BinDirectory()
{
    return InstallDirectory() + "/Bin";
}

std::string TempFolder()
{
    const char *tmp = std::getenv("TMPDIR");
    std::string folder = tmp && *tmp ? tmp : "/tmp";
    // Trailing slashes are dropped but a lone "/" is kept, so "/var/tmp//" becomes "/var/tmp".
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

} // namespace korvel
