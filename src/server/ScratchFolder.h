#pragma once

#include <string>

namespace korvel {

// The scratch program's folder ("QuickTeach") is emptied at every start. Only a folder that is
// recognisably the scratch folder is touched: an absolute path that is not the root, the
// repository root, the home folder or a folder above either, and that is empty or carries the
// marker the scratch writer leaves. Work taught since the scratch program was last written by
// this system is never deleted: the folder is moved to "Recovered/QuickTeach-<time>" in the
// repository instead.

// The marker file's name inside the scratch folder.
constexpr const char *kScratchMarkerName = ".korvel-scratch";

// Empties the scratch folder as above; a missing folder is no error. Returns the folder the
// work was moved to ("" when nothing was kept). Raises NumberedError 5000 with a localised
// reason and deletes nothing when the folder is not recognisably the scratch folder or cannot
// be emptied.
std::string ClearScratchFolder(const std::string &folder, const std::string &repositoryRoot);

// A new folder "Recovered/<prefix>-<YYYYmmdd-HHMMSS>" (or "...-2", ...) for kept work in the
// repository root, or beside fallbackFolder when the root is not an absolute folder. Its parent
// is made; the folder itself does not exist yet.
std::string NewRecoveredFolder(const std::string &repositoryRoot, const std::string &fallbackFolder,
                               const std::string &prefix);

// Leaves the marker in the folder, recording everything the folder holds as it is now (files,
// sub-folders and links), so that any later change can be told. Raises NumberedError 5000 when
// it cannot be written.
void MarkScratchFolder(const std::string &folder);

} // namespace korvel
