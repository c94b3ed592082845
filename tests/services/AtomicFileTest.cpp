/*
 * Tests the file helpers of services/AtomicFile. WriteFileAtomically must replace a file's
 * contents whole: through a symbolic link unless asked to replace the link itself, keeping an
 * existing file's mode, and taking the umask for a new file. Forked writers killed at random
 * moments show that a dead writer leaves at most one temporary file with the ".korvel-save-"
 * prefix. The next write for the same target removes that file, while files of live writers, of
 * other targets and recent old-style names stay. ReadFileContents must refuse anything but a
 * regular file and anything over a size limit, emptying its output on each refusal.
 */
#include "services/AtomicFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace korvel {
namespace {

TEST(AtomicFileTest, ReplacesContentsKeepingModeAndLinks)
{
    test::TempDir dir;
    const std::string file = dir.Write("partinfo.ini", "old");
    // An unusual mode, so the check below can tell the mode was kept rather than made anew.
    chmod(file.c_str(), 0640);
    std::filesystem::create_symlink(file, dir.File("link.ini"));

    std::string error;
    // Writing through the link must change the file it points to and leave the link itself in
    // place.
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
    // A missing parent folder is not created; the failure text names the path that was asked for.
    EXPECT_FALSE(WriteFileAtomically(dir.File("missing/folder/file.txt"), "x", &error));
    EXPECT_NE(error.find("missing/folder/file.txt"), std::string::npos) << error;
    std::filesystem::create_directory(dir.File("folder"));
    EXPECT_FALSE(WriteFileAtomically(dir.File("folder"), "x", &error)); // a folder is in the way
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("folder")));
    // Only "folder" remains, so neither failed write left a temporary file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                            std::filesystem::directory_iterator()),
              1);
}

// Lists the entries of folder whose names start with the temporary prefix; rfind at position 0 is
// a starts-with test.
std::vector<std::string> TemporaryFiles(const std::string &folder)
{
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(".korvel-save-", 0) == 0)
            names.push_back(name);
    }
    return names;
}

TEST(AtomicFileTest, WritersKilledMidWriteLeaveAtMostOneTemporaryFile)
{
    test::TempDir dir;
    const std::string target = dir.Write("settings.ini", "old");
    // A 1 MiB payload makes each write take long enough that a random kill often lands inside one.
    const std::string contents(1 << 20, 'x');
    // A fixed seed makes the sleep times repeat from run to run.
    std::mt19937 random(12345);
    int killedWhileWriting = 0;
    for (int round = 0; round < 40; ++round) {
        const pid_t writer = fork();
        // The child writes in an endless loop until the parent kills it, so it never returns into
        // the test.
        if (writer == 0) {
            for (;;)
                WriteFileAtomically(target, contents);
        }
        // Sleeps between 1 ms and just under 21 ms (1000 plus 0 to 19999 microseconds), so kills
        // land at different points of a write.
        usleep(1000 + random() % 20000);
        kill(writer, SIGKILL);
        waitpid(writer, nullptr, 0);
        // Counts rounds whose kill left a temporary file, so the final check can prove at least
        // one kill hit a write.
        if (!TemporaryFiles(dir.Path()).empty())
            ++killedWhileWriting;
        // Each new writer clears the left-over of the killed one before it, so the count must stay
        // at most one however many rounds run.
        EXPECT_LE(TemporaryFiles(dir.Path()).size(), 1u) << "round " << round;
    }
    EXPECT_GT(killedWhileWriting, 0) << "no kill hit a write; the check proved nothing";
    // The next write removes the left-over of the dead writer.
    ASSERT_TRUE(WriteFileAtomically(target, "new"));
    EXPECT_TRUE(TemporaryFiles(dir.Path()).empty());
    std::string text;
    ASSERT_TRUE(ReadWholeFile(target, text));
    EXPECT_EQ(text, "new");
}

TEST(AtomicFileTest, OnlyLeftOversOfDeadWritersAreRemoved)
{
    test::TempDir dir;
    const std::string target = dir.Write("partinfo.ini", "old");
    // A child that exits at once gives a process id that is dead once waitpid returns.
    const pid_t gone = fork();
    if (gone == 0)
        _exit(0);
    waitpid(gone, nullptr, 0);
    // Names follow ".korvel-save-<target>.<pid>-<n>": dead belongs to the exited child, alive to
    // this test's parent process, which is still running.
    const std::string dead = ".korvel-save-partinfo.ini." + std::to_string(gone) + "-0";
    const std::string alive = ".korvel-save-partinfo.ini." + std::to_string(getppid()) + "-0";
    // A dead writer's file for another target must stay, since only left-overs of the target being
    // written are removed.
    const std::string otherTarget = ".korvel-save-ModMain.bas." + std::to_string(gone) + "-0";
    const std::string oldNaming = ".korvel-save-Ab12Cd";
    const std::string recentOldNaming = ".korvel-save-Xy34Zw";
    for (const std::string &name : {dead, alive, otherTarget, oldNaming, recentOldNaming})
        dir.Write(name, "partial");
    // Only the old-style name dated two hours back may be removed; the fresh one must stay, so
    // old-style names are judged by age.
    const auto hoursAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(2);
    std::filesystem::last_write_time(dir.File(oldNaming), hoursAgo);

    ASSERT_TRUE(WriteFileAtomically(target, "new"));
    auto left = TemporaryFiles(dir.Path());
    std::sort(left.begin(), left.end());
    std::vector<std::string> expected {alive, otherTarget, recentOldNaming};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(left, expected);
}

} // namespace
} // namespace korvel

namespace korvel {
namespace {

// Files an operator may point at that are no regular files: each is refused at once with a
// reason, without waiting for a writer or filling memory.
TEST(AtomicFileTest, OnlyRegularFilesAreReadAndNeverMoreThanTheLimit)
{
    test::TempDir dir;
    ASSERT_EQ(mkfifo(dir.File("fifo.ini").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", dir.File("zero.ini"));
    std::filesystem::create_directory(dir.File("folder.ini"));
    // 5000 bytes is over the 4096-byte limit used in the rows below, and 4000 is under it.
    const std::string big = dir.Write("big.ini", std::string(5000, 'x'));
    const std::string small = dir.Write("small.ini", std::string(4000, 'y'));
    std::filesystem::create_symlink(small, dir.File("link.ini"));

    // limit is passed as the read cap; reason must occur in the error text, and an empty reason
    // matches any text because find("") returns 0.
    struct Row
    {
        std::string name;
        size_t limit;
        FileRead expected;
        const char *reason; // part of the reason given
    };
    const Row rows[] = {
        {"fifo.ini", kReadLimitBytes, FileRead::Unreadable, "not a regular file"},
        {"zero.ini", kReadLimitBytes, FileRead::Unreadable, "not a regular file"},
        {"folder.ini", kReadLimitBytes, FileRead::Unreadable, ""},
        {"big.ini", 4096, FileRead::Unreadable, "larger than 4096 bytes"},
        {"small.ini", 4096, FileRead::Read, ""},
        {"link.ini", 4096, FileRead::Read, ""},
        {"missing.ini", 4096, FileRead::Missing, ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Starts non-empty, so the test sees that a refusal empties the output and a read replaces
        // it.
        std::string bytes = "stale";
        std::string error;
        EXPECT_EQ(ReadFileContents(dir.File(row.name), bytes, &error, row.limit), row.expected);
        EXPECT_NE(error.find(row.reason), std::string::npos) << error;
        if (row.expected == FileRead::Read)
            EXPECT_EQ(bytes.size(), 4000u);
        else
            EXPECT_TRUE(bytes.empty());
    }
    std::string bytes;
    std::string error;
    // With the last argument false, links are not followed, so the link that read fine above is
    // now refused.
    EXPECT_EQ(ReadFileContents(dir.File("link.ini"), bytes, &error, 4096, false),
              FileRead::Unreadable)
        << "a link is refused where links are not followed";
    EXPECT_NE(error.find("symbolic link"), std::string::npos) << error;
}

TEST(AtomicFileTest, NewFilesTakeTheUmaskAndALinkCanBeReplacedInsteadOfFollowed)
{
    test::TempDir dir;
    // umask 077 removes group and other bits, so a new file comes out 0600; the old mask is
    // restored before any ASSERT can leave the test early.
    const mode_t old = umask(077);
    std::string error;
    const bool written = WriteFileAtomically(dir.File("private.ini"), "a", &error);
    umask(old);
    ASSERT_TRUE(written) << error;
    struct stat info = {};
    ASSERT_EQ(stat(dir.File("private.ini").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    const std::string target = dir.Write("target.txt", "someone else's");
    std::filesystem::create_symlink(target, dir.File("journal"));
    // LinkAtPath::Replace puts a regular file where the link was and leaves the link's target
    // untouched.
    ASSERT_TRUE(WriteFileAtomically(dir.File("journal"), "ours", &error, LinkAtPath::Replace))
        << error;
    std::string text;
    ASSERT_TRUE(ReadWholeFile(target, text));
    EXPECT_EQ(text, "someone else's");
    EXPECT_FALSE(std::filesystem::is_symlink(dir.File("journal")));
    ASSERT_TRUE(ReadWholeFile(dir.File("journal"), text));
    EXPECT_EQ(text, "ours");
}

} // namespace
} // namespace korvel
