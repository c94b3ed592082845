// A teach server killed while a program is being taught: the real program is started, teaches a
// plane into the scratch program and is killed with SIGKILL. The next start (the real window on
// the real server) offers the unsaved work back; Yes restores it into the editor, No keeps it
// as a part program in "Recovered".
#include "TeachWindowFixture.h"

#include "language/EditorList.h"
#include "language/VBPartProgram.h"
#include "server/ProgramInformation.h"
#include "server/TeachJournal.h"
#include "services/AtomicFile.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace korvel::test {
namespace {

namespace fs = std::filesystem;

class CrashRecoveryTest : public TeachWindowFixture
{
protected:
    // Starts korvel-teacher on this test's settings and repository, lets it teach a plane into
    // the scratch program, waits until the plane is in its journal and kills it. Returns the
    // journal the killed process left ("" when it never appeared).
    // With `inNewPidNamespace` the program runs as process 1 of a PID namespace of its own (as
    // in a container), through unshare(1).
    std::string TeachAndKill(bool inNewPidNamespace = false)
    {
        const std::string program = std::string(KORVEL_BIN_DIR) + "/korvel-teacher";
        const std::string home = dir.Path();
        const std::set<std::string> before = Journals();
        const pid_t child = fork();
        if (child == 0) {
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
            setenv("HOME", home.c_str(), 1);
            setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            if (inNewPidNamespace)
                execlp("unshare", "unshare", "--pid", "--fork", "--kill-child", program.c_str(),
                       "--pacing", "immediate", "--command", "TQB CF FX, 19.05", "--command", "NEW",
                       "--command", "TEACH MeasureTasks.Measure Plane",
                       static_cast<char *>(nullptr));
            else
                execl(program.c_str(), program.c_str(), "--pacing", "immediate", "--command",
                      "TQB CF FX, 19.05", "--command", "NEW", "--command",
                      "TEACH MeasureTasks.Measure Plane", static_cast<char *>(nullptr));
            _exit(127);
        }
        // The new journal in the folder that holds the plane.
        std::string journal;
        for (int i = 0; i < 600 && journal.empty(); ++i) {
            for (const std::string &path : Journals()) {
                std::string text;
                if (!before.count(path) && ReadWholeFile(path, text)
                    && text.find("Sub PLANE1()") != std::string::npos)
                    journal = path;
            }
            if (journal.empty())
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (waitpid(child, nullptr, WNOHANG) == child)
                return {}; // it ended by itself
        }
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        // In a namespace the program itself is unshare's child and dies a moment later: its
        // lock on the journal goes with it.
        if (!journal.empty()) {
            const std::string lock = journal.substr(0, journal.size() - 8) + ".lock";
            for (int i = 0; i < 200; ++i) {
                const int fd = open(lock.c_str(), O_RDONLY | O_CLOEXEC);
                const bool free = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;
                if (fd >= 0)
                    close(fd);
                if (free)
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(25));
            }
        }
        return journal;
    }

    std::set<std::string> Journals() const
    {
        std::set<std::string> found;
        std::error_code error;
        for (const auto &entry : fs::directory_iterator(TeachJournalFolder(repository), error))
            if (entry.path().extension() == ".journal")
                found.insert(entry.path().string());
        return found;
    }

    std::vector<fs::path> Kept(const std::string &prefix) const
    {
        std::vector<fs::path> kept;
        std::error_code error;
        for (const auto &entry : fs::directory_iterator(repository + "/Recovered", error))
            if (entry.path().filename().string().rfind(prefix, 0) == 0)
                kept.push_back(entry.path());
        return kept;
    }

    bool EditorHolds(const std::string &text)
    {
        EditorList &list = editorView->List();
        for (int32_t line = 1; line <= list.Count(); ++line)
            if (window->EditorLineText(line).find(text) != std::string::npos)
                return true;
        return false;
    }

    // The question of the restart, after the start-up tick.
    void StartAgainAndAnswer(int16_t answer)
    {
        dialogs.AnswerMessageBox(answer);
        StartTeacher();
        Drain(); // the offer comes once the start-up requests are done
        Settle(50);
        ASSERT_EQ(dialogs.PendingAnswers(), 0u) << "the unsaved work was not offered";
        const auto &asked = dialogs.Questions().back();
        EXPECT_NE(asked.text.find("\"QuickTeach\""), std::string::npos) << asked.text;
        EXPECT_EQ(asked.text.rfind(GetResString(44910).substr(0, 20), 0), 0u) << asked.text;
    }
};

TEST_F(CrashRecoveryTest, YesRestoresTheKilledTeachWorkIntoTheEditorAsUnsaved)
{
    const std::string left = TeachAndKill();
    ASSERT_FALSE(left.empty()) << "the killed program left no journal with the plane";

    StartAgainAndAnswer(kResultYes);
    ASSERT_EQ(window->Mode(), OperatingMode::Program);
    EXPECT_TRUE(EditorHolds("PLANE1"));
    EXPECT_TRUE(window->PartChanged()); // a save is still asked for
    // The window is in Program mode as after New: Measure latched with its sidebar up.
    EXPECT_EQ(LatchedMainButton(window), 1);
    ASSERT_GT(SidebarOf(window).Count(), 0);
    EXPECT_TRUE(SidebarOf(window).Control(0)->isVisible());
    EXPECT_FALSE(fs::exists(left));

    // The restored work is journalled again by this run, so a second crash loses nothing.
    Settle(10);
    QTest::qWait(400);
    std::string text;
    const std::string journal = WindowJournal();
    ASSERT_FALSE(journal.empty());
    ASSERT_TRUE(ReadWholeFile(journal, text));
    EXPECT_NE(text.find("Sub PLANE1()"), std::string::npos);
}

TEST_F(CrashRecoveryTest, NoKeepsTheKilledTeachWorkInRecoveredAsAPartProgram)
{
    const std::string left = TeachAndKill();
    ASSERT_FALSE(left.empty()) << "the killed program left no journal with the plane";

    StartAgainAndAnswer(kResultNo);
    EXPECT_NE(window->Mode(), OperatingMode::Program);
    EXPECT_FALSE(fs::exists(left));
    std::vector<fs::path> kept;
    for (const auto &entry : fs::directory_iterator(repository + "/Recovered"))
        if (entry.path().filename().string().rfind("Unsaved-QuickTeach-", 0) == 0)
            kept.push_back(entry.path());
    ASSERT_EQ(kept.size(), 1u);
    std::string main;
    std::string support;
    ASSERT_TRUE(ReadWholeFile((kept[0] / VBPartProgram::kMainFile).string(), main));
    ASSERT_TRUE(ReadWholeFile((kept[0] / VBPartProgram::kSupportFile).string(), support));
    EXPECT_NE(main.find("    PLANE1\r\n"), std::string::npos) << main;
    EXPECT_NE(support.find("Sub PLANE1()"), std::string::npos);
    EXPECT_TRUE(fs::exists(kept[0] / kInformationFileName));
    // Nothing is offered twice.
    Drain();
    EXPECT_EQ(dialogs.Questions().size(), 1u);
}

// In a container every start is process 1: two killed starts there leave two journals, not one
// written over the other, and both are left work although a process 1 is alive.
TEST_F(CrashRecoveryTest, StartsInFreshPidNamespacesKeepEachTheirOwnJournal)
{
    if (std::system("unshare --pid --fork --kill-child true >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no PID namespaces here (unshare --pid needs privileges)";
    const std::string first = TeachAndKill(true);
    ASSERT_FALSE(first.empty()) << "the first killed start left no journal with the plane";
    const std::string second = TeachAndKill(true);
    ASSERT_FALSE(second.empty()) << "the second killed start left no journal with the plane";
    EXPECT_NE(first, second);
    EXPECT_TRUE(fs::exists(first)) << "the second start wrote over the first one's journal";

    // The newest is offered, the older is kept aside; No keeps the newest too.
    StartAgainAndAnswer(kResultNo);
    EXPECT_EQ(Kept("Unsaved-QuickTeach-").size(), 2u);
    EXPECT_TRUE(Journals().empty());
}

// A start with work in hand (a scripted start teaches before the offer comes): Yes to the left
// work first asks about the work in hand; Cancel there keeps both.
TEST_F(CrashRecoveryTest, RestoringAsksAboutTheWorkInHandFirst)
{
    const std::string left = TeachAndKill();
    ASSERT_FALSE(left.empty()) << "the killed program left no journal with the plane";

    StartTeacher();
    controller->CommandPost("NEW");
    Drain(); // NEW comes before the offer: the queue was not empty
    ASSERT_EQ(window->Mode(), OperatingMode::Program);
    window->SignalPartChanged(); // unsaved work in hand
    ASSERT_FALSE(EditorHolds("PLANE1"));

    dialogs.AnswerMessageBox(kResultYes); // take the left work back
    dialogs.AnswerMessageBox(kResultCancel); // ... but not at the price of the work in hand
    Drain();
    Settle(50);
    ASSERT_EQ(dialogs.PendingAnswers(), 0u) << "the work in hand was not asked about";
    EXPECT_EQ(dialogs.Questions().back().text, GetResString(44007));
    EXPECT_FALSE(EditorHolds("PLANE1")) << "the work in hand was replaced";
    EXPECT_TRUE(window->PartChanged());
    EXPECT_EQ(Kept("Unsaved-QuickTeach-").size(), 1u) << "the left work is kept aside";
    EXPECT_FALSE(fs::exists(left));
}

// Files in the journal folder that are no journals, or lie about their sizes, never stop the
// program from starting.
TEST_F(CrashRecoveryTest, BadFilesInTheJournalFolderDoNotStopTheStart)
{
    const std::string folder = TeachJournalFolder(repository);
    fs::create_directories(folder);
    WriteFileAtomically(folder + "/negative.journal",
                        "KorvelTeachJournal 1\nProgram=x\nMainBytes=-2\nSupportBytes=6\n\nabcd");
    fs::create_symlink("loop.journal", fs::path(folder) / "loop.journal");
    ASSERT_EQ(mkfifo((folder + "/fifo.journal").c_str(), 0600), 0);

    const std::string program = std::string(KORVEL_BIN_DIR) + "/korvel-teacher";
    const std::string command = "cd / && HOME='" + dir.Path() + "' XDG_DATA_HOME='" + dir.Path()
        + "/data' QT_QPA_PLATFORM=offscreen timeout 60 '" + program
        + "' --pacing immediate --report-ready --command TERMINATE 2>&1";
    FILE *output = popen(command.c_str(), "r");
    ASSERT_NE(output, nullptr);
    std::string said;
    char buffer[512];
    while (size_t got = fread(buffer, 1, sizeof buffer, output))
        said.append(buffer, got);
    const int status = pclose(output);
    EXPECT_EQ(said.find("could not start"), std::string::npos) << said;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << said;
}

} // namespace
} // namespace korvel::test
