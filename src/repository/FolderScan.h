#pragma once

#include "repository/ProgramTest.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace korvel {

// Marks of a folder node in the repository tree.
enum FolderMark : uint32_t {
    kFolderPlain = 0,
    kFolderLink = 1, // reached through a symbolic link
    kFolderUnreadable = 2, // cannot be listed: shown, not entered
    kFolderOutside = 4, // a link leading out of the repository: shown, not entered
    kFolderRepeated = 8, // a link to a folder already shown (or to one of its ancestors)
};

// A folder of the tree: its full path (bytes as the file system has them), its last component
// and its marks.
struct FolderNode
{
    std::string path;
    std::string name;
    uint32_t marks = kFolderPlain;
};

// A program folder found directly in the scanned folder.
struct ListedProgram
{
    std::string path;
    std::string name; // Part/Name of its information file
};

// Where a scan reports what it finds. Called on the scanning thread, in tree order: a folder
// is reported before anything below it.
class ScanSink
{
public:
    virtual ~ScanSink() = default;
    // A subfolder (not a program) below parentPath.
    virtual void AddFolder(const std::string &parentPath, const FolderNode &node) = 0;
    // Called before each folder is listed; foldersScanned so far. False stops the scan.
    virtual bool Pump(size_t foldersScanned) = 0;
    // An entry whose attributes could not be read (errno in error); the scan goes on.
    virtual void AttributeError(const std::string &path, int error) { }
};

struct ScanResult
{
    std::vector<ListedProgram> programs; // directly in the scanned folder, in listing order
    size_t foldersScanned = 0;
    bool cancelled = false;
    bool rootUnreadable = false; // the scanned folder itself could not be listed
    int rootError = 0; // errno of that
};

// Walks a folder tree as the part selection dialog shows it. Every folder whose information
// file names a program that passes the program test is a program folder; every other folder is
// a subfolder, reported to the sink and walked in turn. Hidden folders (leading ".") and files
// are passed over; entries are taken in name order (ASCII letters folded, then bytes).
//
// Symbolic links to folders are reported with kFolderLink. One is walked only when its target
// is not the folder of an ancestor and was not walked before in this scan (a loop never hangs
// the scan), and, with a boundary set, only when its target lies inside the boundary.
// A folder that cannot be listed is reported with kFolderUnreadable and not entered.
// The walk keeps its own stack: the depth of the tree does not matter.
class FolderScanner
{
public:
    // boundary: the repository root that links must not leave ("" = links may go anywhere).
    explicit FolderScanner(ProgramTest test, std::string boundary = {});

    ScanResult Scan(const std::string &folder, ScanSink &sink) const;

    // Part/Name of folder/partinfo.ini; "" when there is none or it cannot be read.
    static std::string ProgramName(const std::string &folder);

private:
    ProgramTest m_test;
    std::string m_boundary;
};

} // namespace korvel
