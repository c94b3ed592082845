/*
 * Builds the places the part selection tree can be rooted at: the repository root, the home folder
 * and the writable user volumes. ListDrives reads /proc/self/mountinfo, ParseMountInfo turns its
 * lines into mounts, and SelectVolumes filters them with a write probe and a label lookup built
 * from /dev/disk/by-label. The probe and the lookup are passed in as functions, so the selection
 * can run on any mount list.
 */
#include "repository/DriveList.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <pwd.h>
#include <unistd.h>

namespace korvel {

namespace {

bool IsOctal(char c)
{
    return c >= '0' && c <= '7';
}

// Each backslash followed by three octal digits becomes one byte: "\040" is 0*64 + 4*8 + 0 = 32, a
// blank. A backslash without three octal digits after it is copied as it is.
std::string DecodeOctal(const std::string &field)
{
    std::string text;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && IsOctal(field[i + 1])
            && IsOctal(field[i + 2]) && IsOctal(field[i + 3])) {
            text += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8
                                      + (field[i + 3] - '0'));
            i += 3;
        } else {
            text += field[i];
        }
    }
    return text;
}

// A folder matches itself and any path below it, but not a sibling with a longer name: "/mnt"
// matches "/mnt/usb" and not "/mntx".
bool Below(const std::string &path, const std::string &folder)
{
    return path == folder
        || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0
            && path[folder.size()] == '/');
}

bool IsSystemMount(const std::string &point)
{
    if (point == "/")
        return true;
    // /run/media is tested before the system list, because "/run" in that list would otherwise
    // claim it.
    if (Below(point, "/run/media"))
        return false;
    for (const char *system : {"/boot", "/usr", "/var", "/proc", "/sys", "/dev", "/run", "/snap",
                               "/tmp", "/etc", "/opt", "/lib", "/bin", "/sbin"}) {
        if (Below(point, system))
            return true;
    }
    return false;
}

bool IsRemovableArea(const std::string &point)
{
    return Below(point, "/media") || Below(point, "/run/media") || Below(point, "/mnt");
}

std::string LastComponent(const std::string &path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::map<std::string, std::string> DeviceLabels()
{
    std::map<std::string, std::string> labels;
    std::error_code error;
    // Without a by-label folder the error leaves the iteration empty. Each link is resolved to its
    // device, so the keys are canonical device paths that a mount's source can be matched against.
    for (const auto &entry : std::filesystem::directory_iterator("/dev/disk/by-label", error)) {
        const std::filesystem::path device = std::filesystem::canonical(entry.path(), error);
        if (!error)
            labels[device.string()] = DecodeLabel(entry.path().filename().string());
    }
    return labels;
}

} // namespace

std::vector<MountEntry> ParseMountInfo(const std::string &text)
{
    std::vector<MountEntry> mounts;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::vector<std::string> field;
        std::string word;
        while (fields >> word)
            field.push_back(word);
        // id parent major:minor root mount-point options [optional...] - type source super
        size_t dash = 6;
        while (dash < field.size() && field[dash] != "-")
            ++dash;
        if (field.size() < 6 || dash + 2 >= field.size())
            continue;
        MountEntry mount;
        mount.mountPoint = DecodeOctal(field[4]);
        // Field 5 holds the per-mount options; the mount is read-only when they are "ro" or begin
        // with "ro,".
        mount.readOnly = field[5] == "ro" || field[5].rfind("ro,", 0) == 0;
        mount.fileSystem = DecodeOctal(field[dash + 1]);
        mount.source = DecodeOctal(field[dash + 2]);
        mounts.push_back(std::move(mount));
    }
    return mounts;
}

std::vector<Drive> SelectVolumes(const std::vector<MountEntry> &mounts,
                                 const std::function<bool(const std::string &)> &writable,
                                 const std::function<std::string(const std::string &)> &labels)
{
    std::vector<Drive> drives;
    for (const MountEntry &mount : mounts) {
        const std::string &point = mount.mountPoint;
        if (point.empty() || point.front() != '/' || mount.readOnly || IsSystemMount(point))
            continue;
        // A source under /dev/ counts as a block device; other mounts, such as tmpfs, are kept
        // only inside /media, /run/media or /mnt.
        const bool device = mount.source.rfind("/dev/", 0) == 0;
        if (!device && !IsRemovableArea(point))
            continue;
        if (!writable(point))
            continue;
        // Without a label the last component of the mount point names the volume.
        std::string name = device ? labels(mount.source) : std::string();
        if (name.empty())
            name = LastComponent(point);
        Drive drive {Drive::Kind::Volume, point, name};
        // A later mount on the same point replaces the earlier entry in its place in the list.
        bool replaced = false;
        for (Drive &known : drives) {
            if (known.path == point) {
                known = drive; // mounted over: the last mount is the one seen
                replaced = true;
            }
        }
        if (!replaced)
            drives.push_back(std::move(drive));
    }
    return drives;
}

std::string HomeFolder()
{
    if (const char *home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd *user = getpwuid(getuid()); user && user->pw_dir)
        return user->pw_dir;
    return {};
}

std::string DecodeLabel(const std::string &encoded)
{
    std::string text;
    for (size_t i = 0; i < encoded.size(); ++i) {
        // Each "\x" followed by two hex digits becomes the byte they spell; all other text is
        // copied.
        if (encoded[i] == '\\' && i + 3 < encoded.size() && encoded[i + 1] == 'x'
            && std::isxdigit(static_cast<unsigned char>(encoded[i + 2]))
            && std::isxdigit(static_cast<unsigned char>(encoded[i + 3]))) {
            text += static_cast<char>(std::stoi(encoded.substr(i + 2, 2), nullptr, 16));
            i += 3;
        } else {
            text += encoded[i];
        }
    }
    return text;
}

std::vector<Drive> ListDrives(const std::string &repositoryRoot)
{
    std::vector<Drive> drives;
    if (!repositoryRoot.empty())
        drives.push_back({Drive::Kind::Repository, repositoryRoot, LastComponent(repositoryRoot)});
    const std::string home = HomeFolder();
    if (!home.empty())
        drives.push_back({Drive::Kind::Home, home, LastComponent(home)});
    std::ifstream file("/proc/self/mountinfo");
    std::stringstream text;
    text << file.rdbuf();
    const std::map<std::string, std::string> labels = DeviceLabels();
    // The probe is access with W_OK on the mount point; the lookup canonicalizes the source so a
    // symbolic device path still finds its label, and uses the source as given when that fails.
    const auto volumes = SelectVolumes(
        ParseMountInfo(text.str()),
        [](const std::string &point) { return access(point.c_str(), W_OK) == 0; },
        [&labels](const std::string &device) {
            std::error_code error;
            const auto real = std::filesystem::canonical(device, error);
            const auto found = labels.find(error ? device : real.string());
            return found == labels.end() ? std::string() : found->second;
        });
    // A volume whose path equals the repository root or the home folder is dropped, so each path
    // appears once.
    for (const Drive &volume : volumes) {
        bool known = false;
        for (const Drive &drive : drives)
            known = known || drive.path == volume.path;
        if (!known)
            drives.push_back(volume);
    }
    return drives;
}

} // namespace korvel
