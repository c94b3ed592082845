// The journal of unsaved taught work: what a crashed run leaves, how it is read back, kept aside
// and restored.
#include "server/TeachJournal.h"
#include "LeftJournals.h"
#include "automation/NumberedError.h"
#include "language/VBPartProgram.h"
#include "server/ProgramInformation.h"
#include "services/AtomicFile.h"
#include "support/TempDir.h"
#include "support/TraceCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace korvel::test {
namespace {

namespace fs = std::filesystem;

const std::string &kMain = kJournalMain;
const std::string &kSupport = kJournalSupport;

std::string Read(const std::string &path)
{
    std::string text;
    ReadWholeFile(path, text);
    return text;
}

TEST(TeachJournalTest, OnlyJournalsOfEndedWritersAreLeftWork)
{
    TempDir dir;
    const std::string folder = TeachJournalFolder(dir.Path());
    EXPECT_EQ(folder, dir.Path() + "/.korvel-journal");
    EXPECT_EQ(TeachJournalFolder("relative/repo"), "");

    TeachJournal mine(folder);
    ASSERT_TRUE(mine.Write("Mine", "/repo/Mine/partinfo.ini", kMain, kSupport));
    EXPECT_TRUE(FindLeftJournals(folder).empty()); // this process is alive

    const std::string left = JournalOfEndedProcess(folder, "bracket-a");
    const auto found = FindLeftJournals(folder);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].path, left);
    EXPECT_EQ(found[0].program, "bracket-a");
    EXPECT_EQ(found[0].informationFile, "/repo/bracket-a/partinfo.ini");
    EXPECT_EQ(found[0].mainText, kMain); // byte for byte: CR LF and UTF-8 kept
    EXPECT_EQ(found[0].supportText, kSupport);
    EXPECT_EQ(found[0].written.size(), 16u); // "YYYY-MM-DD HH:MM"

    mine.Discard();
    EXPECT_FALSE(fs::exists(mine.Path()));
    EXPECT_TRUE(fs::exists(left)); // another process's journal is not ours to remove
}

TEST(TeachJournalTest, AJournalFromBeforeARestartIsLeftWorkWhateverItsProcessNumber)
{
    TempDir dir;
    const std::string folder = TeachJournalFolder(dir.Path());
    TeachJournal mine(folder);
    ASSERT_TRUE(mine.Write("Mine", "", kMain, kSupport));
    // A journal of the older naming has no lock file beside it: its writer is told by its
    // process number and the boot it was written in.
    fs::remove(mine.Path().substr(0, mine.Path().size() - 8) + ".lock");
    std::string text = Read(mine.Path());
    const size_t boot = text.find("Boot=");
    ASSERT_NE(boot, std::string::npos);
    text.insert(boot + 5, "another-boot-");
    ASSERT_TRUE(WriteFileAtomically(mine.Path(), text));
    ASSERT_EQ(FindLeftJournals(folder).size(), 1u);
}

TEST(TeachJournalTest, KeptAsideWorkIsAProgramInRecoveredAndTheJournalGoes)
{
    TempDir dir;
    const std::string folder = TeachJournalFolder(dir.Path());
    const std::string left = JournalOfEndedProcess(folder, "../../etc/bracket a");
    const auto found = FindLeftJournals(folder);
    ASSERT_EQ(found.size(), 1u);

    const std::string kept = KeepJournalAside(found[0], dir.Path());
    EXPECT_EQ(fs::path(kept).parent_path(), fs::path(dir.Path()) / "Recovered");
    EXPECT_EQ(fs::path(kept).filename().string().rfind("Unsaved-______etc_bracket_a-", 0), 0u)
        << kept;
    EXPECT_EQ(Read(kept + "/" + VBPartProgram::kMainFile), kMain);
    EXPECT_EQ(Read(kept + "/" + VBPartProgram::kSupportFile), kSupport);
    EXPECT_EQ(ReadPartName(kept + "/" + kInformationFileName), fs::path(kept).filename());
    EXPECT_FALSE(fs::exists(left));
    EXPECT_TRUE(FindLeftJournals(folder).empty());
}

TEST(TeachJournalTest, AnUnreadableJournalIsKeptAsItIsNeverDeleted)
{
    TempDir dir;
    const std::string folder = TeachJournalFolder(dir.Path());
    const std::string left = JournalOfEndedProcess(folder, "bracket-a");
    std::string text = Read(left);
    text.resize(text.size() - 5); // cut off by a full disk, say
    ASSERT_TRUE(WriteFileAtomically(left, text));

    const auto found = FindLeftJournals(folder);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(found[0].program.empty());
    EXPECT_TRUE(found[0].mainText.empty());
    const std::string kept = KeepJournalAside(found[0], dir.Path());
    EXPECT_EQ(Read(kept + "/" + fs::path(left).filename().string()), text);
    EXPECT_FALSE(fs::exists(left));
}

TEST(TeachJournalTest, RestoreWritesBothModulesAndAFailedWriteIsReported)
{
    TempDir dir;
    const std::string folder = TeachJournalFolder(dir.Path());
    JournalOfEndedProcess(folder, "QuickTeach");
    const auto found = FindLeftJournals(folder);
    ASSERT_EQ(found.size(), 1u);

    RestoreJournal(found[0], dir.Path() + "/QuickTeach");
    EXPECT_EQ(Read(dir.Path() + "/QuickTeach/" + VBPartProgram::kMainFile), kMain);
    EXPECT_EQ(Read(dir.Path() + "/QuickTeach/" + VBPartProgram::kSupportFile), kSupport);

    const std::string blocked = dir.Write("blocked", "a file where the folder should be");
    EXPECT_THROW(RestoreJournal(found[0], blocked), NumberedError);
    TeachJournal journal(dir.Path() + "/blocked");
    std::string error;
    EXPECT_FALSE(journal.Write("x", "", kMain, kSupport, &error));
    EXPECT_FALSE(error.empty());
}

// Every start gets a journal of its own, even where process numbers repeat (each fresh PID
// namespace starts at 1), and a writer is told alive by its lock, not by its number.
TEST(TeachJournalTest, JournalsOfTheSameProcessNumberNeverShareAFileAndTheLockTellsTheWriter)
{
    TempDir dir;
    const std::string folder = TeachJournalFolder(dir.Path());
    TeachJournal first(folder);
    TeachJournal second(folder);
    EXPECT_NE(first.Path(), second.Path());
    ASSERT_TRUE(first.Write("First", "", kMain, kSupport));
    ASSERT_TRUE(second.Write("Second", "", kSupport, kMain));
    EXPECT_EQ(Read(first.Path()).find("Second"), std::string::npos);
    EXPECT_TRUE(FindLeftJournals(folder).empty()) << "both writers hold their locks";

    // A crashed writer whose process number now names a live, unrelated process (here: this
    // one's parent) left work all the same.
    const std::string left = JournalOfEndedProcess(folder, "bracket-a");
    std::string text = Read(left);
    const size_t pid = text.find("Pid=");
    ASSERT_NE(pid, std::string::npos);
    text.replace(pid, text.find('\n', pid) - pid, "Pid=" + std::to_string(getppid()));
    ASSERT_TRUE(WriteFileAtomically(left, text));
    const auto found = FindLeftJournals(folder);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].program, "bracket-a");

    KeepJournalAside(found[0], dir.Path());
    EXPECT_FALSE(fs::exists(left));
    EXPECT_FALSE(fs::exists(left.substr(0, left.size() - 8) + ".lock")) << "its lock goes too";
}

// Entries a journal folder can hold after a crash, a full disk or someone else's doing: none of
// them may stop the walk or the start; what is not a regular file is skipped.
TEST(TeachJournalTest, BadEntriesAreSkippedAndNeverStopTheSearch)
{
    TempDir dir;
    const std::string folder = TeachJournalFolder(dir.Path());
    const std::string good = JournalOfEndedProcess(folder, "good");
    const std::string header = "KorvelTeachJournal 1\nProgram=bad\nPid=99999999\n";
    dir.Write(".korvel-journal/negative.journal", header + "MainBytes=-2\nSupportBytes=6\n\nabcd");
    dir.Write(".korvel-journal/wrapping.journal",
              header + "MainBytes=18446744073709551615\nSupportBytes=5\n\nabcd");
    dir.Write(".korvel-journal/too-large.journal",
              header + "MainBytes=4000\nSupportBytes=0\n\nabcd");
    fs::create_symlink("loop.journal", fs::path(folder) / "loop.journal");
    fs::create_symlink("/dev/zero", fs::path(folder) / "zero.journal");
    fs::create_symlink(good, fs::path(folder) / "link.journal");
    ASSERT_EQ(mkfifo((folder + "/fifo.journal").c_str(), 0600), 0);
    fs::create_directory(fs::path(folder) / "folder.journal");

    TraceCapture trace;
    std::vector<TeachJournalEntry> found;
    ASSERT_NO_THROW(found = FindLeftJournals(folder));
    // Each entry that is no regular file is skipped with a line of its own in the trace log.
    std::vector<std::string> skipped;
    for (const std::string &line :
         trace.LinesStartingWith("A journal entry that is not a regular file was skipped: "))
        skipped.push_back(fs::path(line.substr(line.rfind(": ") + 2)).filename().string());
    std::sort(skipped.begin(), skipped.end());
    EXPECT_EQ(skipped,
              (std::vector<std::string> {"fifo.journal", "folder.journal", "link.journal",
                                         "loop.journal", "zero.journal"}));
    EXPECT_EQ(trace.Lines().size(), skipped.size());
    std::vector<std::string> names;
    for (const TeachJournalEntry &entry : found) {
        names.push_back(fs::path(entry.path).filename().string());
        if (entry.path != good) {
            EXPECT_TRUE(entry.program.empty()) << entry.path << ": no bad size is believed";
            EXPECT_TRUE(entry.mainText.empty());
        }
    }
    std::vector<std::string> expected {fs::path(good).filename().string(), "negative.journal",
                                       "too-large.journal", "wrapping.journal"};
    std::sort(names.begin(), names.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
}

// A link someone planted at the journal's own path is replaced, and what it points at is
// left as it was.
TEST(TeachJournalTest, TheJournalWriteFollowsNoLink)
{
    TempDir dir;
    const std::string folder = TeachJournalFolder(dir.Path());
    TeachJournal journal(folder);
    ASSERT_TRUE(journal.Write("First", "", kMain, kSupport));
    const std::string victim = dir.Write("victim.txt", "not yours");
    fs::remove(journal.Path());
    fs::create_symlink(victim, journal.Path());
    ASSERT_TRUE(journal.Write("Second", "", kMain, kSupport));
    EXPECT_EQ(Read(victim), "not yours");
    EXPECT_FALSE(fs::is_symlink(journal.Path()));
    EXPECT_NE(Read(journal.Path()).find("Program=Second"), std::string::npos);
}

TEST(TeachJournalTest, ParseRefusesSizesTheFileDoesNotHold)
{
    const std::string header = "KorvelTeachJournal 1\nProgram=P\nPid=7\n";
    struct Row
    {
        std::string sizes;
        std::string body;
        bool complete;
    };
    const Row rows[] = {
        {"MainBytes=2\nSupportBytes=2\n", "abcd", true},
        {"MainBytes=0\nSupportBytes=4\n", "abcd", true},
        {"MainBytes=-2\nSupportBytes=6\n", "abcd", false},
        {"MainBytes=+2\nSupportBytes=2\n", "abcd", false},
        {"MainBytes= 2\nSupportBytes=2\n", "abcd", false},
        {"MainBytes=18446744073709551614\nSupportBytes=6\n", "abcd", false},
        {"MainBytes=3\nSupportBytes=2\n", "abcd", false},
        {"MainBytes=2\n", "abcd", false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.sizes);
        TeachJournalEntry entry;
        EXPECT_EQ(ParseTeachJournal(header + row.sizes + "\n" + row.body, entry), row.complete);
        if (row.complete) {
            EXPECT_EQ(entry.mainText + entry.supportText, row.body);
        }
    }
}

} // namespace
} // namespace korvel::test
