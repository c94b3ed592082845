/*
 * POSIX file and folder helpers: a wildcard-aware test for a regular file, recursive folder
 * deletion that never follows links, and text-only path arithmetic. FileExists scans the target
 * folder's entries through NameMatches, which builds on WildcardMatch and CharLength. DeleteFolder
 * opens each folder with O_NOFOLLOW and recurses through RemoveContents, naming every entry
 * relative to its parent's descriptor. CombinePath relies on ParentFolder and AddBackslash and
 * touches no file. No state is shared between calls.
 */
#include "services/FileUtil.h"
#include "automation/TextUtil.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace korvel {

namespace {

bool StartsWith(std::string_view text, std::string_view prefix)
{
    // substr clamps to the text, so a text shorter than the prefix compares whole and fails. An
    // empty prefix always matches.
    return text.substr(0, prefix.size()) == prefix;
}

// Bytes of the UTF-8 character at index i (1 for a byte that begins none).
size_t CharLength(std::string_view text, size_t i)
{
    const auto lead = static_cast<unsigned char>(text[i]);
    // Below 0xC0 (ASCII or a stray continuation byte) is one byte, then two, three or four by the
    // lead byte's range; "é" as C3 A9 gives 2.
    size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // A sequence cut off by the end of the text counts as one byte, so the loop below never reads
    // past the end.
    if (i + length > text.size())
        return 1;
    for (size_t k = 1; k < length; ++k)
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
            return 1;
    return length;
}

// "*" and "?" wildcards; "?" is one character, not one byte.
bool WildcardMatch(std::string_view pattern, std::string_view name)
{
    size_t p = 0;
    size_t n = 0;
    // npos means no "*" has been seen yet, so a mismatch fails at once instead of backtracking.
    size_t starPattern = std::string_view::npos;
    size_t starName = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            // Remember where the pattern continues after the star and where in the name the star
            // began, so it first matches nothing.
            starPattern = ++p;
            starName = n;
        } else if (p < pattern.size() && pattern[p] == '?') {
            ++p;
            n += CharLength(name, n);
        } else if (p < pattern.size() && pattern[p] == name[n]) {
            ++p;
            ++n;
        } else if (starPattern != std::string_view::npos) {
            // Let the last "*" take one more character and try again from there.
            starName += CharLength(name, starName);
            n = starName;
            p = starPattern;
        } else {
            return false;
        }
    }
    // Trailing stars match an empty rest: pattern "a*" against name "a" ends with p at the star,
    // skips it and succeeds.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

bool NameMatches(std::string_view pattern, std::string_view name)
{
    if (name == "." || name == "..")
        return false;
    // A hidden name needs a pattern that begins with ".", so "*" does not match ".profile".
    if (!name.empty() && name[0] == '.' && (pattern.empty() || pattern[0] != '.'))
        return false;
    if (WildcardMatch(pattern, name))
        return true;
    // "name.*" also stands for "name" without an extension.
    return pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*"
        && WildcardMatch(pattern.substr(0, pattern.size() - 2), name);
}

// Makes a folder readable, writable and searchable by its owner, as far as allowed.
void OpenUp(int parentFd, const char *name, const struct stat &info)
{
    // Owner bits are added only when one is missing, and the other mode bits are kept. A failed
    // chmod is ignored; the later open or unlink then reports the failure.
    if ((info.st_mode & 0700) != 0700)
        ::fchmodat(parentFd, name, (info.st_mode & 07777) | 0700, 0);
}

int OpenFolderNoFollow(int parentFd, const char *name)
{
    // O_DIRECTORY rejects anything but a folder and O_NOFOLLOW rejects a link in its place, so a
    // link is never entered.
    return ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// Deletes everything inside the open folder fd (which it closes), depth first.
bool RemoveContents(int fd)
{
    // On success the DIR owns fd and closedir closes it; only on failure is fd closed here.
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    // Collect the names first: deleting while reading a folder may skip entries.
    std::vector<std::string> names;
    // readdir signals both the end and an error by returning null, so errno is cleared first to
    // tell them apart.
    errno = 0;
    while (const dirent *entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    // A read error stops everything before any entry is deleted.
    bool ok = errno == 0;
    const int folder = ::dirfd(dir);
    for (size_t i = 0; ok && i < names.size(); ++i) {
        const char *name = names[i].c_str();
        struct stat info = {};
        // AT_SYMLINK_NOFOLLOW describes a link itself, so a link to a folder takes the unlink
        // branch rather than being emptied.
        if (::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
            // An entry that vanished keeps ok true. Any other error ends the loop.
            ok = errno == ENOENT; // gone meanwhile
            continue;
        }
        if (S_ISDIR(info.st_mode)) {
            OpenUp(folder, name, info);
            const int sub = OpenFolderNoFollow(folder, name);
            // The subfolder is emptied first, then removed. RemoveContents closes sub, and a
            // failed open short-circuits before it.
            ok = sub >= 0 && RemoveContents(sub) && ::unlinkat(folder, name, AT_REMOVEDIR) == 0;
        } else {
            ok = ::unlinkat(folder, name, 0) == 0;
        }
    }
    ::closedir(dir);
    // The first failure stops the loop; entries already removed stay removed.
    return ok;
}

} // namespace

bool FileExists(const std::string &path)
{
    if (path.empty())
        return false;
    const size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // A path ending in "/" has no name to test.
    if (name.empty())
        return false;
    struct stat info = {};
    // stat follows links, so a link to a regular file counts.
    if (name.find_first_of("*?") == std::string::npos)
        return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);

    // "a*.txt" searches ".", "/x*" searches "/", and "d/e/f?" searches "d/e".
    const std::string folder = slash == std::string::npos ? "."
        : slash == 0                                      ? "/"
                                                          : path.substr(0, slash);
    DIR *dir = ::opendir(folder.c_str());
    if (!dir)
        return false;
    bool found = false;
    while (const dirent *entry = ::readdir(dir)) {
        // Flag 0 follows links here as well; the first regular match ends the scan.
        if (NameMatches(name, entry->d_name)
            && ::fstatat(::dirfd(dir), entry->d_name, &info, 0) == 0 && S_ISREG(info.st_mode)) {
            found = true;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

bool FolderExists(const std::string &path)
{
    struct stat info = {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool DeleteFolder(const std::string &path)
{
    struct stat info = {};
    if (::lstat(path.c_str(), &info) != 0)
        return errno == ENOENT || errno == ENOTDIR;
    if (S_ISLNK(info.st_mode)) {
        // A link to a folder goes as a link; what it points to stays.
        struct stat target = {};
        // Only a link that resolves to a folder is removed; a dangling link or a link to a file
        // gives false.
        return ::stat(path.c_str(), &target) == 0 && S_ISDIR(target.st_mode)
            && ::unlink(path.c_str()) == 0;
    }
    if (!S_ISDIR(info.st_mode))
        return false;
    // The top folder must be listable and writable by its owner before its entries can be removed.
    OpenUp(AT_FDCWD, path.c_str(), info);
    const int fd = OpenFolderNoFollow(AT_FDCWD, path.c_str());
    if (fd < 0 || !RemoveContents(fd))
        return false;
    return ::rmdir(path.c_str()) == 0;
}

std::string FileFolder(const std::string &path)
{
    const size_t slash = path.find_last_of('/');
    // "a/b/c.txt" gives "a/b". "/x" gives "" too, because the slash is at index 0.
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string ParentFolder(const std::string &folder)
{
    size_t i = folder.size();
    while (i > 0 && folder[i - 1] == '/')
        --i;
    while (i > 0 && folder[i - 1] != '/')
        --i;
    // "/a" gives "/", "a/b/" gives "a/", "a" gives "", and "/" stays "/".
    if (i == 0)
        return (!folder.empty() && folder[0] == '/') ? "/" : "";
    return folder.substr(0, i);
}

void AddBackslash(std::string &path)
{
    const size_t last = path.find_last_not_of(' ');
    // Trailing blanks only affect the check and are kept: "dir  " becomes "dir  /", and an empty
    // path becomes "/".
    if (last == std::string::npos || path[last] != '/')
        path += '/';
}

std::string CombinePath(const std::string &folder, const std::string &relativePath)
{
    std::string base = std::string(TrimSpaces(folder));
    const std::string relative = std::string(TrimSpaces(relativePath));
    if (StartsWith(relative, "/"))
        return relative;
    std::string_view rest = relative;
    // Repeats are handled, so "./../x" drops "./", climbs once and leaves "x".
    for (;;) {
        if (StartsWith(rest, "./")) {
            rest.remove_prefix(2);
        } else if (StartsWith(rest, "../")) {
            rest.remove_prefix(3);
            // ParentFolder of "/" is "/" and of "" is "", so extra "../" stop climbing there.
            base = ParentFolder(base);
        } else {
            break;
        }
    }
    // "." becomes "" and ".x" becomes "x": CombinePath("/a/b", "../.x") gives "/a/x".
    if (StartsWith(rest, "."))
        rest.remove_prefix(1);
    // CombinePath("/data", "./logs") gives "/data/logs"; a base from ParentFolder already ends in
    // "/".
    AddBackslash(base);
    return base + std::string(rest);
}

} // namespace korvel
