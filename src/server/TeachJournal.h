#pragma once

#include <string>
#include <vector>

namespace korvel {

// The unsaved program being taught is journalled, so that a crash of the teach server loses
// nothing: while the program in hand has changes that are not saved, the window keeps a copy
// of both its modules in one journal file per process, replaced atomically after every change.
// A save, a discard the operator chose, or a clean end removes it. A journal whose writer is
// gone (its process ended, or the machine was restarted since) is left work: the next start
// offers it back, and work not taken back is kept as a part program in "Recovered".

// One journal file as read back.
struct TeachJournalEntry
{
    std::string path; // the journal file
    std::string program; // the name of the program that was being taught
    std::string informationFile; // its information file
    std::string written; // local time of the last write, "YYYY-MM-DD HH:MM"
    long pid = 0;
    std::string boot; // the machine's boot id when written
    std::string mainText;
    std::string supportText;
};

// Reads the bytes of a journal file; false when they are not a complete journal (the header
// fields and the two module texts of the sizes it gives, none larger than the file).
bool ParseTeachJournal(const std::string &bytes, TeachJournalEntry &entry);

// The journal folder of a repository: "<repositoryRoot>/.korvel-journal" (hidden from the
// repository's own listings); "" when the root is not an absolute folder (no journalling).
std::string TeachJournalFolder(const std::string &repositoryRoot);

// The journal of this process: "teach-<pid>-<random session id>.journal", with the lock file
// "teach-<pid>-<session id>.lock" beside it that the writer holds locked (flock) while it lives.
// A reader tells left work by the lock nobody holds, not by the process number (which repeats
// in every fresh PID namespace and is reused by unrelated processes).
class TeachJournal
{
public:
    // folder "" turns journalling off (Write does nothing and succeeds).
    explicit TeachJournal(std::string folder);
    ~TeachJournal();
    TeachJournal(const TeachJournal &) = delete;
    TeachJournal &operator=(const TeachJournal &) = delete;
    const std::string &Path() const { return m_path; }

    // Replaces the journal by the program's current text. False (with the reason in error)
    // when it cannot be written; the previous journal is then unchanged.
    bool Write(const std::string &program, const std::string &informationFile,
               const std::string &mainText, const std::string &supportText,
               std::string *error = nullptr);
    // Removes the journal (nothing to keep: saved, discarded, or never changed).
    void Discard();

private:
    // Makes the folder and the lock file (never one that exists) and locks it.
    bool Claim(std::string *error);

    std::string m_folder;
    std::string m_path;
    std::string m_lockPath;
    int m_lockFd = -1;
};

// The journals in the folder whose writers are gone, newest first. A file that is not a
// complete journal is returned with an empty program and no texts (its bytes stay on disk).
// Links, FIFOs and other entries that are not regular files are skipped (and traced), as is
// anything that cannot be read: a bad entry never stops the caller.
std::vector<TeachJournalEntry> FindLeftJournals(const std::string &folder);

// Keeps the work of a left journal as a part program "Recovered/Unsaved-<program>-<time>" in the
// repository (information file and both modules; an incomplete journal is kept as it is), then
// removes the journal. Returns the new folder. Raises NumberedError 5000 and keeps the journal
// when the copy cannot be written.
std::string KeepJournalAside(const TeachJournalEntry &entry, const std::string &repositoryRoot);

// Removes a left journal and its lock file (its work has been taken back).
void RemoveLeftJournal(const TeachJournalEntry &entry);

// Writes the journal's two modules into the program folder (replacing its module files).
// Raises NumberedError 5000 when a file cannot be written.
void RestoreJournal(const TeachJournalEntry &entry, const std::string &programFolder);

} // namespace korvel
