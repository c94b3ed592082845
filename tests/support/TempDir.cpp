/*
 * Creates per-test scratch folders and points the configuration store at one of them for a single
 * test. TempDir makes a uniquely named folder under the system temporary directory when it is
 * built, and removes it with everything in it when it goes. TempRegistry owns such a folder, sets
 * KORVEL_REGISTRY to a file inside it, and puts the variable back as it was in its destructor.
 */
#include "support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace korvel::test {

TempDir::TempDir()
{
    // mkdtemp replaces the trailing six X characters in place with a unique suffix, so it needs a
    // writable buffer; on success the pattern string holds the created folder's path.
    std::string pattern = (std::filesystem::temp_directory_path() / "korvel-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    m_path = pattern;
}

TempDir::~TempDir()
{
    // Every filesystem call below reports into this code instead of throwing, so the destructor
    // never throws, even when the folder is already gone.
    std::error_code ignored;
    // Make everything writable again so that read-only test files go too.
    for (auto it = std::filesystem::recursive_directory_iterator(m_path, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
        // A symlink is skipped so that its target outside the folder keeps its permissions.
        if (!it->is_symlink())
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(m_path, ignored);
}

std::string TempDir::Write(const std::string &name, const std::string &contents) const
{
    const std::filesystem::path path = File(name);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << contents;
    return path.string();
}

TempRegistry::TempRegistry()
{
    m_file = m_dir.File("registry.sqlite3");
    // The old value and a flag are both kept, because a variable that was missing must be unset
    // again rather than set to an empty value.
    if (const char *previous = std::getenv("KORVEL_REGISTRY")) {
        m_previous = previous;
        m_hadPrevious = true;
    }
    setenv("KORVEL_REGISTRY", m_file.c_str(), 1);
}

TempRegistry::~TempRegistry()
{
    if (m_hadPrevious)
        setenv("KORVEL_REGISTRY", m_previous.c_str(), 1);
    else
        unsetenv("KORVEL_REGISTRY");
}

} // namespace korvel::test
