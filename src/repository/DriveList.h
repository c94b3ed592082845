#pragma once

#include <functional>
#include <string>
#include <vector>

namespace korvel {

// One mounted file system, from a line of /proc/self/mountinfo.
struct MountEntry
{
    std::string mountPoint;
    std::string fileSystem; // "ext4", "vfat", ...
    std::string source; // "/dev/sdb1", "tmpfs", ...
    bool readOnly = false;
};

// The mounts of a mountinfo text, in its order; lines that do not parse are passed over.
// Octal escapes ("\040" for a blank) are decoded.
std::vector<MountEntry> ParseMountInfo(const std::string &text);

// A place the part selection tree can be rooted at.
struct Drive
{
    enum class Kind { Repository, Home, Volume };
    Kind kind = Kind::Volume;
    std::string path;
    std::string name; // the volume's label or the last component of its mount point
};

// The volumes an operator may keep programs on: mounts of a block device (or below /media,
// /run/media and /mnt), not read-only, writable for us (the probe), and not a system mount
// ("/", /boot, /usr, /var, /proc, /sys, /dev, /run except /run/media, /snap, /tmp).
// labels maps a device path to its volume label ("" for none). Each mount point once.
std::vector<Drive> SelectVolumes(const std::vector<MountEntry> &mounts,
                                 const std::function<bool(const std::string &)> &writable,
                                 const std::function<std::string(const std::string &)> &labels);

// The drive list of this machine: the repository root, the user's home, then the volumes.
std::vector<Drive> ListDrives(const std::string &repositoryRoot);

// The user's home folder ($HOME, else the password database); "" when unknown.
std::string HomeFolder();

// A label of /dev/disk/by-label decoded ("USB\x20STICK" -> "USB STICK").
std::string DecodeLabel(const std::string &encoded);

} // namespace korvel
