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

// The program files (module files) of the folder with the size and a hash of each, in name
// order: what a change of the taught program changes.
std::string Fingerprint(const std::string &folder)
{
    std::vector<std::string> lines;
    std::error_code error;
    for (const auto &entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_regular_file() || name.size() < 4
            || !EqualsNoCase(name.substr(name.size() - 4), ".bas"))
            continue;
        std::string bytes;
        ReadWholeFile(entry.path().string(), bytes);
        uint64_t hash = 14695981039346656037ull;
        for (unsigned char c : bytes) {
            hash ^= c;
            hash *= 1099511628211ull;
        }
        lines.push_back(name + " " + std::to_string(bytes.size()) + " " + std::to_string(hash));
    }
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
        fs::rename(folder, target, error);
        if (error)
            throw NumberedError(
                kGeneralError, kSource,
                GetResStringFormat(44909, folder, target.string(), error.message()));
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
