// What the scratch folder's marker tells: any change to what the folder holds since the system
// last wrote it is unsaved work, kept aside instead of deleted.
#include "server/ScratchFolder.h"

#include "services/AtomicFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace korvel::test {
namespace {

namespace fs = std::filesystem;

struct ChangeRow
{
    const char *name;
    std::function<void(const std::string &folder)> change; // after the marker was written
    bool kept; // true: the folder is moved to Recovered; false: it is emptied
    const char *witness; // a path below the kept folder that must hold the work ("" none)
};

void Write(const std::string &path, const std::string &text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

const ChangeRow kChangeRows[] = {
    {"Nothing", [](const std::string &) {}, false, ""},
    {"SameBytesWrittenAgain",
     [](const std::string &f) { Write(f + "/partinfo.ini", "[Part]\r\nName=QuickTeach\r\n"); },
     false, ""},
    {"ModuleChanged",
     [](const std::string &f) { Write(f + "/ModMain.bas", "Sub Main\r\nSpeed 2\r\nEnd Sub\r\n"); },
     true, "ModMain.bas"},
    {"OnlyTheInformationFileChanged",
     [](const std::string &f) {
         Write(f + "/partinfo.ini", "[Part]\r\nName=QuickTeach\r\nAutoDatum=1\r\n");
     },
     true, "partinfo.ini"},
    {"OnlyANewSubFolder", [](const std::string &f) { fs::create_directory(f + "/Images"); }, true,
     "Images"},
    {"AFileInASubFolderChanged",
     [](const std::string &f) { Write(f + "/Data/points.txt", "1 2 3\n4 5 6\n"); }, true,
     "Data/points.txt"},
    {"ANewFileOfAnotherKind", [](const std::string &f) { Write(f + "/notes.txt", "fixture B"); },
     true, "notes.txt"},
    {"AFileRemoved", [](const std::string &f) { fs::remove(f + "/Data/points.txt"); }, true,
     "Data"},
    {"ALinkAdded", [](const std::string &f) { fs::create_symlink("ModMain.bas", f + "/Copy.bas"); },
     true, "Copy.bas"},
};

class ScratchFolderChangeTest : public ::testing::TestWithParam<ChangeRow>
{
};

TEST_P(ScratchFolderChangeTest, AnyChangeSinceTheMarkIsKeptAside)
{
    TempDir dir;
    const std::string repository = dir.Path() + "/repo";
    const std::string folder = dir.Path() + "/QuickTeach";
    fs::create_directories(folder + "/Data");
    fs::create_directories(repository);
    Write(folder + "/ModMain.bas", "Sub Main\r\nEnd Sub\r\n");
    Write(folder + "/partinfo.ini", "[Part]\r\nName=QuickTeach\r\n");
    Write(folder + "/Data/points.txt", "1 2 3\n");
    MarkScratchFolder(folder);

    GetParam().change(folder);
    const std::string kept = ClearScratchFolder(folder, repository);

    if (!GetParam().kept) {
        EXPECT_EQ(kept, "");
        EXPECT_FALSE(fs::exists(repository + "/Recovered"));
        EXPECT_FALSE(fs::exists(folder));
        return;
    }
    ASSERT_NE(kept, "");
    EXPECT_EQ(fs::path(kept).parent_path(), fs::path(repository) / "Recovered");
    EXPECT_TRUE(fs::exists(fs::symlink_status(kept + "/" + GetParam().witness)))
        << GetParam().witness;
    std::string text;
    ASSERT_TRUE(ReadWholeFile(kept + "/ModMain.bas", text));
    EXPECT_FALSE(fs::exists(folder)); // moved, not copied: the next scratch starts empty
}

INSTANTIATE_TEST_SUITE_P(Changes, ScratchFolderChangeTest, ::testing::ValuesIn(kChangeRows),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace korvel::test
