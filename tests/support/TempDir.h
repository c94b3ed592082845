#pragma once

#include <string>

namespace korvel::test {

// A fresh temporary folder, removed with everything in it when the object goes.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    const std::string &Path() const { return m_path; }
    // Path of a name inside the folder.
    std::string File(const std::string &name) const { return m_path + "/" + name; }
    // Writes a file inside the folder (folders on the way are made); returns its path.
    std::string Write(const std::string &name, const std::string &contents) const;

private:
    std::string m_path;
};

// A temporary configuration store for the duration of a test: KORVEL_REGISTRY points into a
// fresh folder, restored afterwards.
class TempRegistry
{
public:
    TempRegistry();
    ~TempRegistry();
    const std::string &Path() const { return m_file; }

private:
    TempDir m_dir;
    std::string m_file;
    std::string m_previous;
    bool m_hadPrevious = false;
};

} // namespace korvel::test
