#pragma once
// Journals that a crashed teach server leaves behind: written by a child process that then ends,
// so that nobody holds their lock.
#include "server/TeachJournal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace korvel::test {

inline const std::string kJournalMain = "Attribute VB_Name = \"modMain\"\r\nSub Main()\r\n"
                                        "    TQString \"MP PLANE1 Größe\"\r\nEnd Sub\r\n";
inline const std::string kJournalSupport = "Attribute VB_Name = \"modSupport\"\r\n";

// The journal a process left in the folder: "teach-<pid>-<session>.journal"; "" when none.
inline std::string JournalOf(const std::string &folder, pid_t pid)
{
    const std::string prefix = "teach-" + std::to_string(pid) + "-";
    std::error_code error;
    for (const auto &entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) == 0 && entry.path().extension() == ".journal")
            return entry.path().string();
    }
    return {};
}

// Writes the journal of `program` from a child process that then ends: a crashed teach server's
// journal. The information file is "/repo/<program>/partinfo.ini" unless one is given.
inline std::string JournalOfEndedProcess(const std::string &folder, const std::string &program,
                                         const std::string &mainText = kJournalMain,
                                         const std::string &informationFile = {})
{
    TeachJournal probe(folder);
    const std::string information
        = informationFile.empty() ? "/repo/" + program + "/partinfo.ini" : informationFile;
    const pid_t child = fork();
    if (child == 0) {
        TeachJournal journal(folder);
        _exit(journal.Write(program, information, mainText, kJournalSupport) ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return JournalOf(folder, child);
}

} // namespace korvel::test
