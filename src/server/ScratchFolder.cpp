#include "server/ScratchFolder.h"

#include "automation/NumberedError.h"
#include "automation/TextUtil.h"
#include "services/AtomicFile.h"
#include "services/FileUtil.h"
#include "services/StringRes.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <vector>

namespace korvel {

namespace fs = std::filesystem;

namespace {

constexpr const char *kSource = "FormController.Initialize";

[[noreturn]] void Refuse(const std::string &folder, int32_t reasonId)
{
    throw NumberedError(kGeneralError, kSource,
                        GetResStringFormat(44905, folder, GetResString(reasonId)));
}

// Files past this size are told by size and time of change instead of by their bytes: the
// fingerprint stays cheap even when someone left a large file in the folder.
constexpr uintmax_t kHashedBytesLimit = uintmax_t(16) << 20;

uint64_t HashOf(const std::string &bytes)
{
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : bytes) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

// One line per entry below `folder` (relative path, then what it is): regular files with their
// size and a hash of their bytes, sub-folders (and what they hold), links with their target,
// anything else by its kind. The marker itself is left out.
void FingerprintLines(const fs::path &folder, const std::string &prefix,
                      std::vector<std::string> &lines)
{
    std::error_code error;
    fs::directory_iterator it(folder, error);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        const fs::path path = it->path();
        const std::string name = prefix + path.filename().string();
        if (prefix.empty() && name == kScratchMarkerName)
            continue;
        std::error_code statusError;
        const fs::file_status status = fs::symlink_status(path, statusError);
        if (statusError) {
            lines.push_back(name + " ?");
        } else if (fs::is_symlink(status)) {
            lines.push_back(name + " -> " + fs::read_symlink(path, statusError).string());
        } else if (fs::is_directory(status)) {
            lines.push_back(name + "/");
            FingerprintLines(path, name + "/", lines);
        } else if (fs::is_regular_file(status)) {
            const uintmax_t size = fs::file_size(path, statusError);
            std::string line = name + " " + std::to_string(size) + " ";
            std::string bytes;
            if (size <= kHashedBytesLimit && ReadWholeFile(path.string(), bytes)) {
                line += std::to_string(HashOf(bytes));
            } else {
                const auto changed = fs::last_write_time(path, statusError);
                line += "t" + std::to_string(changed.time_since_epoch().count());
            }
            lines.push_back(line);
        } else {
            lines.push_back(name + " special");
        }
    }
    if (error)
        lines.push_back(prefix + " unreadable");
}

// What the folder holds, in name order: every file, sub-folder and link below it. Any change a
// program, its information file or anything else in the folder went through changes it.
std::string Fingerprint(const std::string &folder)
{
    std::vector<std::string> lines;
    FingerprintLines(folder, "", lines);
    std::sort(lines.begin(), lines.end());
    std::string text;
    for (const std::string &line : lines)
        text += line + "\n";
    return text;
}

fs::path Canonical(const std::string &path)
{
    std::error_code error;
    fs::path canonical = fs::weakly_canonical(fs::path(path), error);
    return error ? fs::path(path).lexically_normal() : canonical;
}

// True when folder is path itself or a folder above it.
bool IsSameOrAbove(const fs::path &folder, const fs::path &path)
{
    auto p = path.begin();
    for (auto f = folder.begin(); f != folder.end(); ++f) {
        if (f->empty())
            continue;
        while (p != path.end() && p->empty())
            ++p;
        if (p == path.end() || *f != *p)
            return false;
        ++p;
    }
    return true;
}

// Copies the tree below `from` into the new folder `to`: folders, regular files (each read
// back and compared) and links as links. False with the reason when anything differs or cannot
// be copied.
bool CopyTreeVerified(const fs::path &from, const fs::path &to, std::string &reason)
{
    std::error_code error;
    if (!fs::create_directory(to, error)) {
        reason = error ? error.message() : to.string() + " exists";
        return false;
    }
    fs::directory_iterator it(from, error);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        const fs::path source = it->path();
        const fs::path target = to / source.filename();
        const fs::file_status status = fs::symlink_status(source, error);
        if (error)
            break;
        if (fs::is_symlink(status)) {
            fs::copy_symlink(source, target, error);
            if (error)
                break;
        } else if (fs::is_directory(status)) {
            if (!CopyTreeVerified(source, target, reason))
                return false;
        } else if (fs::is_regular_file(status)) {
            std::string bytes;
            std::string copied;
            if (ReadFileContents(source.string(), bytes, &reason, SIZE_MAX, false)
                != FileRead::Read)
                return false;
            if (!WriteFileAtomically(target.string(), bytes, &reason, LinkAtPath::Replace))
                return false;
            if (ReadFileContents(target.string(), copied, &reason, SIZE_MAX, false)
                    != FileRead::Read
                || copied != bytes) {
                if (reason.empty())
                    reason = target.string() + " differs from what was copied";
                return false;
            }
        }
        // FIFOs, sockets and devices are not work and are not copied.
    }
    if (error) {
        reason = error.message();
        return false;
    }
    return true;
}

// Moves the folder to `target`; across file systems (where a rename cannot) by copying,
// checking the copy and only then deleting the original. On failure nothing of the original
// is lost and no partial copy is left.
bool MoveFolder(const std::string &folder, const fs::path &target, std::string &reason)
{
    std::error_code error;
    fs::rename(folder, target, error);
    if (!error)
        return true;
    if (error != std::errc::cross_device_link) {
        reason = error.message();
        return false;
    }
    if (!CopyTreeVerified(folder, target, reason)) {
        DeleteFolder(target.string());
        return false;
    }
    if (!DeleteFolder(folder)) {
        reason = "the copy was made but " + folder + " could not be emptied";
        return false;
    }
    return true;
}

} // namespace

std::string ClearScratchFolder(const std::string &configured, const std::string &repositoryRoot)
{
    const std::string folder(TrimSpaces(configured));
    if (folder.empty() || folder[0] != '/')
        Refuse(configured, 44906);
    const fs::path scratch = Canonical(folder);
    if (scratch == scratch.root_path())
        Refuse(folder, 44907);
    const char *home = std::getenv("HOME");
    for (const std::string &kept : {repositoryRoot, std::string(home ? home : "")}) {
        if (!kept.empty() && kept[0] == '/' && IsSameOrAbove(scratch, Canonical(kept)))
            Refuse(folder, 44907);
    }
    std::error_code error;
    if (!fs::exists(fs::symlink_status(folder, error)))
        return {};
    if (!fs::is_directory(folder, error))
        Refuse(folder, 44908);
    const bool empty = fs::is_empty(folder, error);
    std::string marker;
    const bool marked = ReadWholeFile(folder + "/" + kScratchMarkerName, marker);
    if (!empty && !marked)
        Refuse(folder, 44908);

    if (marked && marker != Fingerprint(folder)) {
        // Taught work that was never saved: keep it where the operator can get it back.
        const fs::path target = NewRecoveredFolder(repositoryRoot, scratch.string(), "QuickTeach");
        std::string reason;
        if (!MoveFolder(folder, target, reason))
            throw NumberedError(kGeneralError, kSource,
                                GetResStringFormat(44909, folder, target.string(), reason));
        return target.string();
    }
    if (!DeleteFolder(folder))
        throw NumberedError(kGeneralError, kSource,
                            "The scratch program folder " + folder + " could not be emptied.");
    return {};
}

std::string NewRecoveredFolder(const std::string &repositoryRoot, const std::string &fallbackFolder,
                               const std::string &prefix)
{
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
    const std::string name = prefix + "-" + stamp;
    const fs::path parent = !repositoryRoot.empty() && repositoryRoot[0] == '/'
        ? fs::path(repositoryRoot)
        : fs::path(fallbackFolder).parent_path();
    std::error_code error;
    fs::path target = parent / "Recovered" / name;
    for (int n = 2; fs::exists(target, error); ++n)
        target = parent / "Recovered" / (name + "-" + std::to_string(n));
    fs::create_directories(target.parent_path(), error);
    return target.string();
}

void MarkScratchFolder(const std::string &folder)
{
    std::string error;
    if (!WriteFileAtomically(folder + "/" + kScratchMarkerName, Fingerprint(folder), &error))
        throw NumberedError(kGeneralError, "MarkScratchFolder",
                            "The scratch program folder " + folder
                                + " could not be marked: " + error);
}

} // namespace korvel
