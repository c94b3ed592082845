#pragma once

#include <cstddef>
#include <string>
#include <sys/types.h>

namespace korvel {

// What WriteFileAtomically does with a symbolic link at the path.
enum class LinkAtPath {
    Follow, // the file it points to is replaced; the link stays
    Replace, // the link itself is replaced by the new file; what it pointed to is untouched
};

// Replaces path with contents: written to a temporary file in the same folder, flushed,
// renamed over the old file, and the folder synced. A file that exists keeps its permissions;
// a new one gets 0666 less the process's umask. False (with a reason in error) when any step
// fails; the old file is then untouched.
bool WriteFileAtomically(const std::string &path, const std::string &contents,
                         std::string *error = nullptr, LinkAtPath links = LinkAtPath::Follow);

// The permissions a new file of this process gets: 0666 less the umask.
mode_t NewFileMode();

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

// The most a reader of outside files takes in by default (64 MiB).
constexpr size_t kReadLimitBytes = size_t(64) << 20;

enum class FileRead { Read, Missing, Unreadable };
// The whole file in bytes. Only a regular file is read (a FIFO, a device or a folder is
// Unreadable, and opening never blocks), and only up to maxBytes (a larger file is
// Unreadable). Missing: no such file; Unreadable: it exists but cannot be read, with the
// reason in error. followLinks false refuses a symbolic link at the path.
FileRead ReadFileContents(const std::string &path, std::string &bytes, std::string *error = nullptr,
                          size_t maxBytes = kReadLimitBytes, bool followLinks = true);
// The whole file in bytes; false when it is missing or cannot be read.
bool ReadWholeFile(const std::string &path, std::string &contents);

} // namespace korvel
