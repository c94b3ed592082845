#include "services/AtomicFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace korvel {
namespace {

TEST(AtomicFileTest, ReplacesContentsKeepingModeAndLinks)
{
    test::TempDir dir;
    const std::string file = dir.Write("partinfo.ini", "old");
    chmod(file.c_str(), 0640);
    std::filesystem::create_symlink(file, dir.File("link.ini"));

    std::string error;
    ASSERT_TRUE(WriteFileAtomically(dir.File("link.ini"), "new", &error)) << error;
    std::string text;
    ASSERT_TRUE(ReadWholeFile(file, text));
    EXPECT_EQ(text, "new");
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("link.ini")));
    struct stat info
    {
    };
    stat(file.c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    // No temporary file is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                            std::filesystem::directory_iterator()),
              2);
}

TEST(AtomicFileTest, FailureLeavesNothingAndSaysWhy)
{
    test::TempDir dir;
    std::string error;
    EXPECT_FALSE(WriteFileAtomically(dir.File("missing/folder/file.txt"), "x", &error));
    EXPECT_NE(error.find("missing/folder/file.txt"), std::string::npos) << error;
    std::filesystem::create_directory(dir.File("folder"));
    EXPECT_FALSE(WriteFileAtomically(dir.File("folder"), "x", &error)); // a folder is in the way
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("folder")));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                            std::filesystem::directory_iterator()),
              1);
}

} // namespace
} // namespace korvel
