#include "services/AtomicFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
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

} // namespace

bool WriteFileAtomically(const std::string &requested, const std::string &contents,
                         std::string *error)
{
    // A symbolic link stays a link: the file it points to is replaced.
    std::string path = requested;
    if (char *resolved = ::realpath(requested.c_str(), nullptr)) {
        struct stat link
        {
        };
        if (::lstat(requested.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
            path = resolved;
        std::free(resolved);
    }
    std::string pattern = FolderOf(path) + "/.korvel-save-XXXXXX";
    int fd = mkstemp(pattern.data());
    if (fd < 0)
        return Fail(error, "cannot create a temporary file beside " + path);
    // Keep the owner and permissions of the file being replaced; new files get 0644.
    struct stat old
    {
    };
    if (stat(path.c_str(), &old) == 0) {
        fchmod(fd, old.st_mode & 07777);
        if (fchown(fd, old.st_uid, old.st_gid) != 0) {
            // Only the owner's own files can be given away; keeping the mode is what matters.
        }
    } else {
        fchmod(fd, 0644);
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

FileRead ReadFileContents(const std::string &path, std::string &bytes, std::string *error)
{
    bytes.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return FileRead::Missing;
        if (error)
            *error = "cannot open " + path + ": " + std::strerror(errno);
        return FileRead::Unreadable;
    }
    // Read straight into the string: one byte more than the size says, to see the end.
    struct stat info = {};
    size_t capacity = 4096;
    if (::fstat(fd, &info) == 0 && info.st_size > 0)
        capacity = static_cast<size_t>(info.st_size) + 1;
    size_t used = 0;
    for (;;) {
        if (used == bytes.size())
            bytes.resize(std::max(capacity, bytes.size() * 2));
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
