// The journal of unsaved taught work: what a crashed run leaves, how it is read back, kept aside
// and restored.
#include "server/TeachJournal.h"
#include "automation/NumberedError.h"
#include "language/VBPartProgram.h"
#include "server/ProgramInformation.h"
#include "services/AtomicFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace korvel::test {
namespace {

namespace fs = std::filesystem;

const std::string kMain = "Attribute VB_Name = \"modMain\"\r\nSub Main()\r\n"
                          "    TQString \"MP PLANE1 Größe\"\r\nEnd Sub\r\n";
const std::string kSupport = "Attribute VB_Name = \"modSupport\"\r\n";

std::string Read(const std::string &path)
{
    std::string text;
    ReadWholeFile(path, text);
    return text;
}

// Writes the journal from a child process that then ends: a crashed teach server's journal.
std::string JournalOfEndedProcess(const std::string &folder, const std::string &program)
{
    TeachJournal probe(folder);
    const pid_t child = fork();
    if (child == 0) {
        TeachJournal journal(folder);
        _exit(journal.Write(program, "/repo/" + program + "/partinfo.ini", kMain, kSupport) ? 0
                                                                                            : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return folder + "/teach-" + std::to_string(child) + ".journal";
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

} // namespace
} // namespace korvel::test
