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
#include <fcntl.h>
#include <filesystem>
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
    std::string TeachAndKill()
    {
        const std::string program = std::string(KORVEL_BIN_DIR) + "/korvel-teacher";
        const std::string home = dir.Path();
        const pid_t child = fork();
        if (child == 0) {
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
            setenv("HOME", home.c_str(), 1);
            setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            execl(program.c_str(), program.c_str(), "--pacing", "immediate", "--command",
                  "TQB CF FX, 19.05", "--command", "NEW", "--command",
                  "TEACH MeasureTasks.Measure Plane", static_cast<char *>(nullptr));
            _exit(127);
        }
        const std::string journal
            = TeachJournalFolder(repository) + "/teach-" + std::to_string(child) + ".journal";
        bool taught = false;
        for (int i = 0; i < 600 && !taught; ++i) {
            std::string text;
            taught = ReadWholeFile(journal, text) && text.find("Sub PLANE1()") != std::string::npos;
            if (!taught)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (waitpid(child, nullptr, WNOHANG) == child)
                return {}; // it ended by itself
        }
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        return taught ? journal : std::string();
    }

    bool EditorHolds(const std::string &text)
    {
        EditorList &list = window->Editor()->List();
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
    EXPECT_FALSE(fs::exists(left));

    // The restored work is journalled again by this run, so a second crash loses nothing.
    Settle(10);
    QTest::qWait(400);
    std::string text;
    ASSERT_FALSE(window->JournalPath().empty());
    ASSERT_TRUE(ReadWholeFile(window->JournalPath(), text));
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

} // namespace
} // namespace korvel::test
