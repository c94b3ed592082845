/*
 * Walks a folder tree with an explicit stack of pending folders, reporting each subfolder to a
 * ScanSink and collecting the program folders found directly in the scanned folder. ListFolder
 * lists and sorts one folder and gives its device and inode; classify turns the listed entries
 * into pending children; the main loop pops them, asks the sink whether to go on, lists them and
 * classifies again. chain holds the identities from the root down to the current folder and
 * visited every folder entered, which together keep links from looping.
 */
#include "repository/FolderScan.h"

#include "automation/TextUtil.h"
#include "services/IniFile.h"

#include <algorithm>
#include <cerrno>
#include <set>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvel {

namespace {

using FolderId = std::pair<dev_t, ino_t>;

struct Entry
{
    std::string name;
    unsigned char type;
};

// Lists a folder: its entries (hidden ones dropped) and its identity. False with errno.
bool ListFolder(const std::string &path, std::vector<Entry> &entries, FolderId &id, int &error)
{
    entries.clear();
    DIR *dir = opendir(path.c_str());
    if (!dir) {
        error = errno;
        return false;
    }
    struct stat info
    {
    };
    if (fstat(dirfd(dir), &info) == 0)
        id = {info.st_dev, info.st_ino};
    // errno is cleared so a null from readdir can be told apart: 0 means the end of the folder,
    // anything else a read error.
    errno = 0;
    while (const dirent *entry = readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        entries.push_back({entry->d_name, entry->d_type});
    }
    error = errno;
    closedir(dir);
    if (error != 0)
        return false;
    // Folded names decide first and raw bytes break ties, so "a" and "A" keep a fixed order.
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        const std::string fa = FoldCase(a.name), fb = FoldCase(b.name);
        return fa != fb ? fa < fb : a.name < b.name;
    });
    return true;
}

std::string Join(const std::string &folder, const std::string &name)
{
    return !folder.empty() && folder.back() == '/' ? folder + name : folder + "/" + name;
}

// A folder waiting on the stack, with the path of the folder it was found in.
struct Pending
{
    std::string parent;
    FolderNode node;
    size_t depth; // of the node: 1 for a child of the scanned folder
};

} // namespace

FolderScanner::FolderScanner(ProgramTest test, std::string boundary)
    : m_test(std::move(test))
    , m_boundary(std::move(boundary))
{
}

std::string FolderScanner::ProgramName(const std::string &folder)
{
    IniDocument document;
    if (document.Load(Join(folder, "partinfo.ini")) != IniDocument::LoadResult::Loaded)
        return {};
    return document.Value("Part", "Name").value_or(std::string());
}

ScanResult FolderScanner::Scan(const std::string &folder, ScanSink &sink) const
{
    ScanResult result;
    std::vector<FolderId> chain; // the folders from the scanned one down to the current one
    std::set<FolderId> visited;
    std::vector<Pending> stack;
    std::vector<Entry> entries;
    std::vector<Pending> children;

    // Sorts the entries of a listed folder into program folders and subfolders (pushed).
    auto classify = [&](const std::string &path, size_t depth) {
        children.clear();
        // One descriptor for the folder, so the stat calls on its entries are relative to it; it
        // is closed only when open succeeded.
        const int dirFd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        for (const Entry &entry : entries) {
            const std::string child = Join(path, entry.name);
            unsigned char type = entry.type;
            // Some file systems give no type in readdir; fstatat without following links finds it.
            if (type == DT_UNKNOWN) {
                struct stat info
                {
                };
                if (fstatat(dirFd, entry.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
                    sink.AttributeError(child, errno);
                    continue;
                }
                type = S_ISDIR(info.st_mode) ? DT_DIR : S_ISLNK(info.st_mode) ? DT_LNK : DT_REG;
            }
            uint32_t marks = kFolderPlain;
            if (type == DT_LNK) {
                struct stat target
                {
                };
                // Following the link decides whether it leads to a folder; links to files are
                // passed over silently.
                if (fstatat(dirFd, entry.name.c_str(), &target, 0) != 0) {
                    // A dangling link or one that points at itself is no folder.
                    if (errno != ENOENT && errno != ELOOP && errno != ENOTDIR)
                        sink.AttributeError(child, errno);
                    continue;
                }
                if (!S_ISDIR(target.st_mode))
                    continue;
                marks |= kFolderLink;
                const FolderId id {target.st_dev, target.st_ino};
                // A target already entered in this scan or on the current path is marked repeated
                // and not entered, which breaks loops.
                if (visited.count(id) || std::find(chain.begin(), chain.end(), id) != chain.end())
                    marks |= kFolderRepeated;
                else if (!m_boundary.empty() && !IsInsideFolder(child, m_boundary))
                    marks |= kFolderOutside;
            } else if (type != DT_DIR) {
                continue;
            }
            if (!(marks & (kFolderRepeated | kFolderOutside))) {
                const std::string name = ProgramName(child);
                if (m_test.IsListedProgram(child, name)) {
                    // A program folder is never entered; only those at depth 1 go into the result,
                    // and deeper ones are neither reported nor walked.
                    if (depth == 1)
                        result.programs.push_back({child, name});
                    continue;
                }
            }
            children.push_back({path, {child, entry.name, marks}, depth});
        }
        if (dirFd >= 0)
            close(dirFd);
        // Pushed in reverse so the first name in sort order is popped first, keeping tree order.
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.push_back(std::move(*it));
    };

    if (!sink.Pump(0)) {
        result.cancelled = true;
        return result;
    }
    FolderId rootId {};
    int error = 0;
    if (!ListFolder(folder, entries, rootId, error)) {
        result.rootUnreadable = true;
        result.rootError = error;
        return result;
    }
    result.foldersScanned = 1;
    visited.insert(rootId);
    chain.push_back(rootId);
    classify(folder, 1);

    while (!stack.empty()) {
        Pending pending = std::move(stack.back());
        stack.pop_back();
        FolderNode &node = pending.node;
        // Repeated and outside links are reported but never listed or counted.
        if (node.marks & (kFolderRepeated | kFolderOutside)) {
            sink.AddFolder(pending.parent, node);
            continue;
        }
        if (!sink.Pump(result.foldersScanned)) {
            result.cancelled = true;
            break;
        }
        FolderId id {};
        const bool listed = ListFolder(node.path, entries, id, error);
        if (!listed)
            node.marks |= kFolderUnreadable;
        sink.AddFolder(pending.parent, node);
        if (!listed)
            continue;
        ++result.foldersScanned;
        // The chain is cut back to the node's ancestors: a node at depth d has d of them, the
        // scanned folder at index 0 and its parent at index d - 1.
        chain.resize(pending.depth);
        // A bind mount can show a folder inside itself; it is not entered a second time.
        if (std::find(chain.begin(), chain.end(), id) != chain.end())
            continue;
        chain.push_back(id);
        visited.insert(id);
        classify(node.path, pending.depth + 1);
    }
    return result;
}

} // namespace korvel
