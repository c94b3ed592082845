#include "repository/ProgramTest.h"

#include "services/Contain.h"
#include "services/IniFile.h"

#include <filesystem>
#include <system_error>

namespace korvel {

namespace {

bool IsRegularFile(const std::string &path)
{
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

// The path with every link resolved; a missing tail is appended to its deepest existing
// ancestor, lexically normalised ("a/b/../c" cannot leave the ancestor through a missing "b").
std::filesystem::path Resolved(const std::filesystem::path &path)
{
    std::error_code error;
    std::filesystem::path existing = std::filesystem::absolute(path, error).lexically_normal();
    std::filesystem::path tail;
    while (!existing.empty()) {
        const std::filesystem::path real = std::filesystem::canonical(existing, error);
        if (!error)
            return (tail.empty() ? real : real / tail).lexically_normal();
        if (existing == existing.root_path())
            break;
        tail = tail.empty() ? existing.filename() : existing.filename() / tail;
        existing = existing.parent_path();
    }
    return path.lexically_normal();
}

} // namespace

bool ProgramTest::IsValidName(const std::string &name) const
{
    // Whatever the store accepts, a name is one folder: it never leads elsewhere.
    if (!IsSafeFolderName(name))
        return false;
    if (!validateName || !validator)
        return true;
    // The store's own failure means that it did not accept the name.
    bool accepted = false;
    Contained("ProgramTest.IsValidName", [&] { accepted = validator(name); });
    return accepted;
}

bool ProgramTest::IsListedProgram(const std::string &folder, const std::string &name) const
{
    if (!IsValidName(name))
        return false;
    if (exeRequired && !IsRegularFile(folder + "/" + name + ".exe"))
        return false;
    if (sourceRequired && !IsRegularFile(folder + "/" + name + ".vbp"))
        return false;
    return true;
}

bool IsSafeFolderName(const std::string &name)
{
    if (name.empty() || name == "." || name == ".." || name.size() > 255)
        return false;
    for (const unsigned char c : name) {
        if (c < 0x20 || c == 0x7F || c == '/')
            return false;
    }
    return IsValidUtf8(name);
}

bool IsInsideFolder(const std::string &path, const std::string &root)
{
    if (path.empty() || root.empty())
        return false;
    std::string realRoot = Resolved(root).string();
    std::string realPath = Resolved(path).string();
    while (realRoot.size() > 1 && realRoot.back() == '/')
        realRoot.pop_back();
    while (realPath.size() > 1 && realPath.back() == '/')
        realPath.pop_back();
    if (realRoot == "/")
        return true;
    return realPath == realRoot
        || (realPath.size() > realRoot.size() && realPath.compare(0, realRoot.size(), realRoot) == 0
            && realPath[realRoot.size()] == '/');
}

} // namespace korvel
