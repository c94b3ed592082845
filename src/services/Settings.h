#pragma once

#include <string>

namespace korvel {

// "InstallDirectory" of "Korvel\Settings", trimmed; "" when it cannot be read.
std::string InstallDirectory();
// InstallDirectory() + "/Bin".
std::string BinDirectory();
// The folder for temporary files: $TMPDIR, else /tmp.
std::string TempFolder();

} // namespace korvel
