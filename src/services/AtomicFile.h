#pragma once

#include <string>

namespace korvel {

// Replaces path with contents: written to a temporary file in the same folder, flushed,
// renamed over the old file, and the folder synced. False (with a reason in error) when any
// step fails; the old file is then untouched.
bool WriteFileAtomically(const std::string &path, const std::string &contents,
                         std::string *error = nullptr);

// Holds an exclusive advisory lock on the folder of a file for the lifetime of the object, so
// that a read-modify-write of a file there is not interleaved with another process doing the
// same (every writer of this system takes it). A folder that cannot be opened or locked is not
// an error: the write then goes on unlocked, as it would on a file system without locks.
class FolderLock
{
public:
    explicit FolderLock(const std::string &fileInFolder);
    ~FolderLock();
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;
    bool IsLocked() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

enum class FileRead { Read, Missing, Unreadable };
// The whole file in bytes. Missing: no such file; Unreadable: it exists but cannot be read
// (a folder, no permission), with the reason in error.
FileRead ReadFileContents(const std::string &path, std::string &bytes,
                          std::string *error = nullptr);
// The whole file in bytes; false when it is missing or cannot be read.
bool ReadWholeFile(const std::string &path, std::string &contents);

} // namespace korvel
