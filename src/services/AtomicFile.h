#pragma once

#include <string>

namespace korvel {

// Replaces path with contents: written to a temporary file in the same folder, flushed,
// renamed over the old file, and the folder synced. False (with a reason in error) when any
// step fails; the old file is then untouched.
bool WriteFileAtomically(const std::string &path, const std::string &contents,
                         std::string *error = nullptr);

// The whole file in bytes; false when it cannot be read.
bool ReadWholeFile(const std::string &path, std::string &contents);

} // namespace korvel
