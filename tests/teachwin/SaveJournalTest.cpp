// The journal of unsaved work against the saves of the real window: a good save ends it; a save
// into a folder that cannot be written keeps the program changed and its journal in place, and
// the program's files as they were.
#include "TeachWindowFixture.h"

#include "language/VBPartProgram.h"
#include "server/ProgramInformation.h"
#include "services/AtomicFile.h"

#include <QTest>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvel::test {
namespace {

namespace fs = std::filesystem;

// A folder nobody can write into while the object lives: its permissions say so, and where the
// tests run as root (whom permissions do not bind) it is also made immutable. Ok() is false when
// that could not be done here.
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(std::string folder)
        : m_folder(std::move(folder))
    {
        m_ok = ::chmod(m_folder.c_str(), 0555) == 0;
        if (m_ok && ::geteuid() == 0)
            m_ok = m_immutable = SetImmutable(true);
    }
    ~ReadOnlyFolder()
    {
        if (m_immutable)
            SetImmutable(false);
        ::chmod(m_folder.c_str(), 0755);
    }
    bool Ok() const { return m_ok; }

private:
    bool SetImmutable(bool on) const
    {
        const int fd = ::open(m_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return false;
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (done) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return done;
    }

    std::string m_folder;
    bool m_ok = false;
    bool m_immutable = false;
};

class SaveJournalTest : public TeachWindowFixture
{
protected:
    // The stored program "Bracket", in the editor with a change that is journalled.
    void ChangedStoredProgram()
    {
        StartTeacher();
        EnterProgramMode();
        dialogs.AnswerPartSelection(dir.Path() + "/parts", "Bracket");
        controller->CommandPost("SAVEAS");
        Drain();
        Settle(50);
        program = InformationFileOf(dir.Path() + "/parts", "Bracket");
        ASSERT_EQ(window->CurrentPif(), program);
        ASSERT_FALSE(window->PartChanged());
        mainFile = (fs::path(program).parent_path() / VBPartProgram::kMainFile).string();
        ASSERT_TRUE(ReadWholeFile(mainFile, saved));

        window->SignalPartChanged(); // the operator teaches on
        for (int i = 0; i < 200 && Journal().empty(); ++i)
            QTest::qWait(10);
        ASSERT_TRUE(fs::exists(Journal())) << "the change was never journalled";
    }

    std::string Journal() const { return WindowJournal(); }

    static std::vector<std::string> Listing(const std::string &folder)
    {
        std::vector<std::string> names;
        for (const auto &entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string program;
    std::string mainFile;
    std::string saved; // the main module as saved under the name
};

TEST_F(SaveJournalTest, AGoodSaveEndsTheJournal)
{
    ChangedStoredProgram();
    const std::string journal = Journal();
    controller->CommandPost("SAVE");
    Drain();
    Settle(50);
    EXPECT_FALSE(window->PartChanged());
    EXPECT_FALSE(fs::exists(journal)) << "saved work needs no journal";
    EXPECT_EQ(window->CurrentPif(), program);
}

TEST_F(SaveJournalTest, ASaveIntoAReadOnlyFolderKeepsTheWorkChangedAndJournalled)
{
    ChangedStoredProgram();
    const std::string journal = Journal();
    std::string journalled;
    ASSERT_TRUE(ReadWholeFile(journal, journalled));
    const std::string folder = fs::path(program).parent_path().string();
    const std::vector<std::string> before = Listing(folder);
    const size_t asked = dialogs.Questions().size();
    dialogs.AnswerMessageBox(kResultOk); // the reason the save failed
    {
        ReadOnlyFolder readOnly(folder);
        ASSERT_TRUE(readOnly.Ok()) << "the folder could not be made read-only here";
        controller->CommandPost("SAVE");
        Drain();
        Settle(50);
    }
    ASSERT_EQ(dialogs.Questions().size(), asked + 1) << "the failed save was not reported";
    EXPECT_NE(dialogs.Questions().back().text.find(folder), std::string::npos)
        << dialogs.Questions().back().text;
    EXPECT_TRUE(window->PartChanged()) << "the work is still in hand, unsaved";
    EXPECT_EQ(window->CurrentPif(), program);
    ASSERT_TRUE(fs::exists(journal)) << "the only copy of the work is gone";
    std::string after;
    ASSERT_TRUE(ReadWholeFile(journal, after));
    EXPECT_EQ(after, journalled);
    std::string main;
    ASSERT_TRUE(ReadWholeFile(mainFile, main));
    EXPECT_EQ(main, saved) << "the stored program is as it was";
    // No half-written file was left beside it.
    EXPECT_EQ(Listing(folder), before);
}

} // namespace
} // namespace korvel::test
