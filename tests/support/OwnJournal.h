#pragma once

// Finding the journal of unsaved work that this process keeps, as a file on disk.

#include "server/TeachJournal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <unistd.h>

namespace korvel::test {

// The journal this process keeps in a journal folder: the one named after its process number
// whose writer still holds it ("" when there is none). Fails the test when there are two.
inline std::string OwnJournal(const std::string &folder)
{
    namespace fs = std::filesystem;
    std::set<std::string> left; // a killed process of the same number (another PID namespace)
    for (const TeachJournalEntry &entry : FindLeftJournals(folder))
        left.insert(fs::path(entry.path).filename().string());
    const std::string prefix = "teach-" + std::to_string(::getpid()) + "-";
    std::string found;
    std::error_code error;
    for (fs::directory_iterator it(folder, error); !error && it != fs::directory_iterator();
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(prefix, 0) != 0 || it->path().extension() != ".journal" || left.count(name))
            continue;
        if (!found.empty())
            ADD_FAILURE() << "two journals of this process: " << found << ", " << name;
        found = it->path().string();
    }
    return found;
}

} // namespace korvel::test
