#include "services/Trace.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvel {

namespace {

std::mutex &TraceMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::string &ChosenFile()
{
    static std::string file;
    return file;
}

// The user's own folder for the log: made (0700) where it is missing.
std::string DefaultTraceFile()
{
    std::string folder;
    if (const char *state = std::getenv("XDG_STATE_HOME"); state && state[0] == '/')
        folder = std::string(state) + "/korvel";
    else if (const char *home = std::getenv("HOME"); home && home[0] == '/')
        folder = std::string(home) + "/.local/state/korvel";
    else if (const char *runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && runtime[0] == '/')
        folder = std::string(runtime) + "/korvel";
    else
        return {};
    // Each level made on the way, as `mkdir -p` would.
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        const std::string part = folder.substr(0, slash);
        ::mkdir(part.c_str(), 0700);
        if (slash == std::string::npos)
            break;
    }
    return folder + "/Teacher.LOG";
}

std::string CurrentFile()
{
    std::string &chosen = ChosenFile();
    if (chosen.empty())
        chosen = DefaultTraceFile();
    return chosen;
}

// The log, opened for appending; never through a link at its path, never a FIFO or device or
// another user's file. -1 when it cannot be opened so.
int OpenLog(const std::string &file)
{
    const int fd = ::open(
        file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0)
        return -1;
    struct stat info = {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

std::string TraceFile()
{
    std::lock_guard<std::mutex> hold(TraceMutex());
    return CurrentFile();
}

void SetTraceFile(const std::string &path)
{
    std::lock_guard<std::mutex> hold(TraceMutex());
    ChosenFile() = path;
}

void WriteTrace(const std::string &text)
{
    std::lock_guard<std::mutex> hold(TraceMutex());
    const std::string file = CurrentFile();
    if (file.empty())
        return;
    int fd = -1;
    // Several processes write the same log: the one that finds it full moves it aside, the
    // others then find another file at the path and open that one.
    for (int attempt = 0; attempt < 3 && fd < 0; ++attempt) {
        fd = OpenLog(file);
        if (fd < 0)
            return;
        ::flock(fd, LOCK_EX);
        struct stat open = {};
        struct stat named = {};
        if (::fstat(fd, &open) != 0 || ::lstat(file.c_str(), &named) != 0
            || open.st_ino != named.st_ino || open.st_dev != named.st_dev) {
            ::close(fd);
            fd = -1;
            continue;
        }
        if (static_cast<size_t>(open.st_size) >= kTraceLimitBytes) {
            const std::string older = file + ".1";
            std::rename(file.c_str(), older.c_str());
            ::close(fd);
            fd = -1;
        }
    }
    if (fd < 0)
        return;
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    char stamp[16];
    std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    const std::string line = text + "    " + stamp + "\n";
    const char *data = line.data();
    size_t left = line.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            break;
        data += written;
        left -= static_cast<size_t>(written);
    }
    ::close(fd);
}

} // namespace korvel
