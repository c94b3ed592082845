/*
 * Checks the path helpers and file-system queries of the korvel file utilities, both against
 * tables of input and expected output and against real entries built in a temporary folder. The
 * string helpers ParentFolder, CombinePath, FileFolder and AddBackslash are driven only by table
 * rows. FileExists and FolderExists are checked against regular files, folders, links, a FIFO and
 * a link to a device. DeleteFolder is checked for emptying trees whose permissions block it
 * without following any link out of them. Each test owns its TempDir, so no state passes from one
 * test to the next.
 */
#include "services/FileUtil.h"

#include "support/TempDir.h"
#include "support/Unprivileged.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using korvel::test::TempDir;

namespace {

// The temporary ofstream creates or truncates the file and closes at the end of the statement, so
// the file is complete before the next line runs.
void Touch(const std::string &path, const std::string &text = "x")
{
    std::ofstream(path) << text;
}

TEST(FileUtil, ParentFolder)
{
    // Trailing slashes are dropped before the last name is cut off, so "/parts/A", "/parts/A/" and
    // "/parts/A//" share the parent "/parts/". The parent keeps the slashes before the last name
    // as written ("a//b" gives "a//"), a root stays "/", and a name without a slash has the empty
    // parent.
    const std::pair<const char *, const char *> rows[] = {
        {"/parts/A", "/parts/"},
        {"/parts/A/", "/parts/"},
        {"/parts/A//", "/parts/"},
        {"/a", "/"},
        {"/", "/"},
        {"//", "/"},
        {"parts/A", "parts/"},
        {"parts", ""},
        {"parts/", ""},
        {"", ""},
        {"a//b", "a//"},
    };
    for (const auto &[folder, parent] : rows)
        EXPECT_EQ(korvel::ParentFolder(folder), parent) << folder;
}

TEST(FileUtil, CombinePath)
{
    struct Row
    {
        const char *folder;
        const char *relative;
        const char *result;
    };
    // Blanks around both inputs are trimmed and an absolute relative path is returned as it is.
    // Only leading "./" and "../" parts are resolved, and each "../" is one parent step:
    // "/parts/A" plus "../../p.ini" goes to "/parts/", then to "/", and a third step stays at "/".
    // An empty relative path gives the folder with a slash added.
    const Row rows[] = {
        {"/parts/A", "../B/p.ini", "/parts/B/p.ini"},
        {"/parts/A", "/data/x.ini", "/data/x.ini"}, // absolute: returned unchanged
        {"/parts/A", "  /data/x.ini ", "/data/x.ini"},
        {"/parts/A", "p.ini", "/parts/A/p.ini"},
        {"/parts/A/", "p.ini", "/parts/A/p.ini"},
        {"  /parts/A  ", "  p.ini  ", "/parts/A/p.ini"},
        {"/parts/A", "./p.ini", "/parts/A/p.ini"},
        {"/parts/A", "././sub/p.ini", "/parts/A/sub/p.ini"},
        {"/parts/A", "./../p.ini", "/parts/p.ini"},
        {"/parts/A", "../../p.ini", "/p.ini"},
        {"/parts/A", "../../../p.ini", "/p.ini"}, // the root has no parent
        {"/parts/A", "sub/../p.ini", "/parts/A/sub/../p.ini"}, // only leading parts count
        {"/parts/A", ".p.ini", "/parts/A/p.ini"}, // "." followed by anything else is dropped
        {"/parts/A", "", "/parts/A/"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(korvel::CombinePath(row.folder, row.relative), row.result)
            << row.folder << " + " << row.relative;
}

TEST(FileUtil, FileFolderAndAddBackslash)
{
    // FileFolder cuts at the last slash and drops that slash, so "A/" gives "A" and a bare name
    // gives the empty string.
    EXPECT_EQ(korvel::FileFolder("/parts/A/partinfo.ini"), "/parts/A");
    EXPECT_EQ(korvel::FileFolder("partinfo.ini"), "");
    EXPECT_EQ(korvel::FileFolder("A/"), "A");

    // AddBackslash appends "/" unless the last character already is one. Trailing blanks are not
    // trimmed, so "/a/  " is left as it is while "/a  " gets a slash, and the empty string becomes
    // "/".
    const std::pair<std::string, std::string> rows[] = {
        {"", "/"}, {"/a", "/a/"}, {"/a/", "/a/"}, {"/a/  ", "/a/  "}, {"/a  ", "/a  /"},
    };
    // The row is taken by value so that AddBackslash edits a copy, and the untouched copy in
    // original names the failing row.
    for (auto [path, result] : rows) {
        const std::string original = path;
        korvel::AddBackslash(path);
        EXPECT_EQ(path, result) << "'" << original << "'";
    }
}

TEST(FileUtil, FileExistsWithAndWithoutWildcards)
{
    // Only entries that resolve to a regular file may count. The folder holds names without an
    // extension, with a leading dot, with brackets and with a two-byte character, next to a
    // folder, a link to a file, a dangling link, a FIFO and a link to a device.
    TempDir dir;
    for (const char *name :
         {"partinfo.ini", "ModMain.bas", "noext", ".hidden", "a[1].ini", "Prüfung.txt"})
        Touch(dir.File(name));
    fs::create_directory(dir.File("sub.d"));
    fs::create_symlink(dir.File("partinfo.ini"), dir.File("link.lnk"));
    fs::create_symlink(dir.File("absent"), dir.File("dangling.lnk"));
    // The FIFO is asserted, since the FIFO rows prove nothing if mkfifo failed.
    ASSERT_EQ(mkfifo(dir.File("pipe.fifo").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", dir.File("zero.dev"));

    const std::pair<std::string, bool> rows[] = {
        {"partinfo.ini", true},
        {"PARTINFO.INI", false}, // names are case-sensitive here
        {"absent.ini", false},
        {"sub.d", false}, // a folder is no file
        {"*.ini", true},
        {"*.bas", true},
        {"*.exe", false},
        {"part*", true},
        {"partinfo.in?", true},
        {"partinfo.i?", false},
        {"?", false},
        {"*info*", true},
        {"noext.*", true}, // ".*" also matches no extension
        {"*.*", true},
        {"sub*", false}, // only a folder matches
        {"*.d", false},
        {"*hidden", false}, // dot-names need a pattern beginning with "."
        {".hid*", true},
        {".hidden", true},
        {"a[1].ini", true}, // brackets are no wildcards
        {"a[1]*", true},
        {"a[12].ini", false},
        {"Pr?fung.txt", true}, // "?" is one character, not one byte
        {"Pr??fung.txt", false},
        {"link.lnk", true}, // a link to a file
        {"*.lnk", true},
        {"dangling.lnk", false}, // a link to nothing
        {"dangling*", false},
        {"absent/*.ini", false},
        {"sub.d/*", false},
        {"pipe.fifo", false}, // a FIFO is no file: reading it would wait for a writer
        {"*.fifo", false},
        {"zero.dev", false}, // nor is a device
        {"zero*", false},
    };
    for (const auto &[name, exists] : rows)
        EXPECT_EQ(korvel::FileExists(dir.File(name)), exists) << name;
    // The empty path and a folder path ending in a slash name no file.
    EXPECT_FALSE(korvel::FileExists(""));
    EXPECT_FALSE(korvel::FileExists(dir.File("")));
}

TEST(FileUtil, FolderExists)
{
    TempDir dir;
    fs::create_directory(dir.File("sub"));
    Touch(dir.File("file"));
    // A directory link counts as a folder, and a trailing slash on a folder path is accepted.
    fs::create_directory_symlink(dir.File("sub"), dir.File("link"));
    EXPECT_TRUE(korvel::FolderExists(dir.File("sub")));
    EXPECT_TRUE(korvel::FolderExists(dir.File("sub/")));
    EXPECT_TRUE(korvel::FolderExists(dir.File("link")));
    EXPECT_FALSE(korvel::FolderExists(dir.File("file")));
    EXPECT_FALSE(korvel::FolderExists(dir.File("absent")));
    EXPECT_FALSE(korvel::FolderExists(""));
}

TEST(FileUtil, DeleteFolderRemovesEverythingButFollowsNoLink)
{
    TempDir dir;
    const std::string victim = dir.File("scratch");
    const std::string outside = dir.File("outside");
    // The tree has a folder without write permission (0500), one without any permission (0), a
    // read-only file, and the victim itself at 0555. DeleteFolder therefore has to lift these
    // permissions to empty the tree. Two links point outside the tree so the test can see that
    // they go as links and are never entered.
    fs::create_directories(victim + "/.hidden/deeper/deepest");
    fs::create_directories(victim + "/locked");
    fs::create_directories(victim + "/empty");
    fs::create_directories(outside);
    Touch(victim + "/ModMain.bas");
    Touch(victim + "/readonly.ini");
    Touch(victim + "/.hidden/deeper/deepest/file");
    Touch(victim + "/locked/inside");
    Touch(outside + "/precious");
    ::chmod((victim + "/readonly.ini").c_str(), 0444);
    ::chmod((victim + "/locked").c_str(), 0500);
    ::chmod((victim + "/.hidden/deeper").c_str(), 0);
    fs::create_directory_symlink(outside, victim + "/link-out");
    fs::create_symlink(outside + "/precious", victim + "/file-link");
    ::chmod(victim.c_str(), 0555);

    EXPECT_TRUE(korvel::DeleteFolder(victim));
    // symlink_status checks the path itself, so a link left at the victim's place would also fail
    // this check.
    EXPECT_FALSE(fs::exists(fs::symlink_status(victim)));
    EXPECT_TRUE(fs::exists(outside + "/precious"));

    // A folder that is already gone reports success, even when its parent is missing as well.
    EXPECT_TRUE(korvel::DeleteFolder(victim)); // missing: nothing to do
    EXPECT_TRUE(korvel::DeleteFolder(dir.File("absent/deeper")));

    // A link to a folder goes as a link.
    fs::create_directory_symlink(outside, dir.File("link"));
    // The link is removed as a link, so the folder it points to and the file in that folder
    // remain.
    EXPECT_TRUE(korvel::DeleteFolder(dir.File("link")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir.File("link"))));
    EXPECT_TRUE(fs::exists(outside + "/precious"));

    // A file is no folder.
    EXPECT_FALSE(korvel::DeleteFolder(outside + "/precious"));
    EXPECT_TRUE(fs::exists(outside + "/precious"));
}

TEST(FileUtil, DeleteFolderReportsAFolderItCannotRemove)
{
    // RunUnprivileged is needed because root ignores permission bits. With the parent at 0555, the
    // victim's entry cannot be removed from the parent, so DeleteFolder must report false even
    // though it can empty the victim.
    EXPECT_TRUE(korvel::test::RunUnprivileged([] {
        TempDir dir;
        const std::string parent = dir.File("parent");
        fs::create_directories(parent + "/victim");
        Touch(parent + "/victim/file");
        ::chmod(parent.c_str(), 0555); // the victim's contents can go, the victim cannot
        EXPECT_FALSE(korvel::DeleteFolder(parent + "/victim"));
        ::chmod(parent.c_str(), 0755);
        // The parent's write permission is restored before the check so that TempDir can remove
        // the folder afterwards, and the victim itself must still be present.
        EXPECT_TRUE(fs::is_directory(parent + "/victim"));
    }));
}

} // namespace
