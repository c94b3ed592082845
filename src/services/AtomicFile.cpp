#include "services/AtomicFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvel {

namespace {

bool Fail(std::string *error, const std::string &what)
{
    if (error)
        *error = what + ": " + std::strerror(errno);
    return false;
}

std::string FolderOf(const std::string &path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

constexpr const char *kTempPrefix = ".korvel-save-";
// Temporary files of the old naming (six random characters) older than this are left-overs.
constexpr time_t kOldStrayAgeSeconds = 3600;

std::string BaseNameOf(const std::string &path)
{
    const size_t slash = path.find_last_of('/');
    // Long names are cut so that the temporary name still fits a folder entry.
    return path.substr(slash == std::string::npos ? 0 : slash + 1).substr(0, 180);
}

// True when no process holds the file's lock: its writer has ended.
bool WriterGone(const std::string &path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

// Removes the temporary files that writers of the target left when they died: named for the
// target with the id of a process that no longer runs and whose lock nobody holds. Temporary
// files of the old naming are removed once they are an hour old.
void RemoveStrays(const std::string &folder, const std::string &baseName)
{
    DIR *dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    const std::string own = std::string(kTempPrefix) + baseName + ".";
    const size_t prefixLength = std::strlen(kTempPrefix);
    while (const dirent *entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.compare(0, prefixLength, kTempPrefix) != 0)
            continue;
        const std::string path = folder + "/" + name;
        if (name.compare(0, own.size(), own) == 0) {
            // .korvel-save-<target>.<pid>-<n>
            const std::string rest = name.substr(own.size());
            char *end = nullptr;
            const long pid = std::strtol(rest.c_str(), &end, 10);
            if (pid <= 0 || *end != '-' || pid == ::getpid())
                continue;
            if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)
                continue;
            if (WriterGone(path))
                ::unlink(path.c_str());
            continue;
        }
        const std::string rest = name.substr(prefixLength);
        if (rest.size() != 6 || rest.find('.') != std::string::npos)
            continue;
        struct stat info = {};
        if (::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)
            && std::time(nullptr) - info.st_mtime > kOldStrayAgeSeconds && WriterGone(path))
            ::unlink(path.c_str());
    }
    ::closedir(dir);
}

} // namespace

mode_t NewFileMode()
{
    // The umask is read from the kernel's status of the process: setting it to read it back
    // would race with other threads creating files.
    std::string status;
    if (ReadFileContents("/proc/self/status", status, nullptr, 1 << 20) == FileRead::Read) {
        const size_t at = status.find("\nUmask:");
        if (at != std::string::npos)
            return 0666 & ~static_cast<mode_t>(std::strtoul(status.c_str() + at + 7, nullptr, 8));
    }
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return 0666 & ~mask;
}

bool WriteFileAtomically(const std::string &requested, const std::string &contents,
                         std::string *error, LinkAtPath links)
{
    // A symbolic link stays a link: the file it points to is replaced (unless the caller says
    // that a link at its path is never followed).
    std::string path = requested;
    if (char *resolved
        = links == LinkAtPath::Follow ? ::realpath(requested.c_str(), nullptr) : nullptr) {
        struct stat link
        {
        };
        if (::lstat(requested.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
            path = resolved;
        std::free(resolved);
    }
    // The temporary file is named for the target and this process and locked while it is
    // written, so that the next write of the target can tell a left-over of a writer that died
    // (killed, power lost) and remove it: crashes leave at most one behind per target.
    const std::string folder = FolderOf(path);
    const std::string baseName = BaseNameOf(path);
    RemoveStrays(folder, baseName);
    static std::atomic<unsigned> sequence {0};
    std::string pattern;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        pattern = folder + "/" + kTempPrefix + baseName + "." + std::to_string(::getpid()) + "-"
            + std::to_string(sequence++);
        fd = ::open(pattern.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return Fail(error, "cannot create a temporary file beside " + path);
    ::flock(fd, LOCK_EX);
    // Keep the owner and permissions of the file being replaced; new files get what the
    // umask leaves of 0666.
    struct stat old
    {
    };
    if (::lstat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        fchmod(fd, old.st_mode & 07777);
        if (fchown(fd, old.st_uid, old.st_gid) != 0) {
            // Only the owner's own files can be given away; keeping the mode is what matters.
        }
    } else {
        fchmod(fd, NewFileMode());
    }

    const char *data = contents.data();
    size_t left = contents.size();
    while (left > 0) {
        ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            Fail(error, "cannot write " + path);
            ::close(fd);
            ::unlink(pattern.c_str());
            return false;
        }
        data += written;
        left -= static_cast<size_t>(written);
    }
    if (::fsync(fd) != 0) {
        Fail(error, "cannot flush " + path);
        ::close(fd);
        ::unlink(pattern.c_str());
        return false;
    }
    ::close(fd);
    if (std::rename(pattern.c_str(), path.c_str()) != 0) {
        Fail(error, "cannot replace " + path);
        ::unlink(pattern.c_str());
        return false;
    }
    int dir = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

FolderLock::FolderLock(const std::string &fileInFolder)
{
    m_fd = ::open(FolderOf(fileInFolder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_fd < 0)
        return;
    while (::flock(m_fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            ::close(m_fd);
            m_fd = -1;
            return;
        }
    }
}

FolderLock::~FolderLock()
{
    if (m_fd >= 0)
        ::close(m_fd); // closing releases the lock
}

FileRead ReadFileContents(const std::string &path, std::string &bytes, std::string *error,
                          size_t maxBytes, bool followLinks)
{
    bytes.clear();
    // O_NONBLOCK: opening a FIFO must not wait for a writer (it is refused below).
    const int fd
        = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | (followLinks ? 0 : O_NOFOLLOW));
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return FileRead::Missing;
        if (error)
            *error = errno == ELOOP && !followLinks
                ? path + " is a symbolic link and is not read"
                : "cannot open " + path + ": " + std::strerror(errno);
        return FileRead::Unreadable;
    }
    struct stat info = {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        if (error)
            *error = path + " is not a regular file";
        ::close(fd);
        return FileRead::Unreadable;
    }
    auto tooLarge = [&] {
        if (error)
            *error = path + " is larger than " + std::to_string(maxBytes) + " bytes";
        ::close(fd);
        bytes.clear();
        return FileRead::Unreadable;
    };
    if (static_cast<unsigned long long>(info.st_size) > maxBytes)
        return tooLarge();
    // Read straight into the string: one byte more than the size says, to see the end.
    size_t capacity = 4096;
    if (info.st_size > 0)
        capacity = static_cast<size_t>(info.st_size) + 1;
    size_t used = 0;
    for (;;) {
        if (used > maxBytes)
            return tooLarge(); // it grew while being read
        if (used == bytes.size())
            bytes.resize(std::min(std::max(capacity, bytes.size() * 2),
                                  maxBytes == SIZE_MAX ? maxBytes : maxBytes + 1));
        const ssize_t got = ::read(fd, bytes.data() + used, bytes.size() - used);
        if (got == 0)
            break;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            if (error)
                *error = "cannot read " + path + ": " + std::strerror(errno);
            ::close(fd);
            bytes.clear();
            return FileRead::Unreadable;
        }
        used += static_cast<size_t>(got);
    }
    bytes.resize(used);
    ::close(fd);
    return FileRead::Read;
}

bool ReadWholeFile(const std::string &path, std::string &contents)
{
    return ReadFileContents(path, contents, nullptr) == FileRead::Read;
}

} // namespace korvel
