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

// The journal folder of a repository: "<repositoryRoot>/.korvel-journal" (hidden from the
// repository's own listings); "" when the root is not an absolute folder (no journalling).
std::string TeachJournalFolder(const std::string &repositoryRoot);

// The journal of this process.
class TeachJournal
{
public:
    // folder "" turns journalling off (Write does nothing and succeeds).
    explicit TeachJournal(std::string folder);
    const std::string &Path() const { return m_path; }

    // Replaces the journal by the program's current text. False (with the reason in error)
    // when it cannot be written; the previous journal is then unchanged.
    bool Write(const std::string &program, const std::string &informationFile,
               const std::string &mainText, const std::string &supportText,
               std::string *error = nullptr);
    // Removes the journal (nothing to keep: saved, discarded, or never changed).
    void Discard();

private:
    std::string m_folder;
    std::string m_path;
};

// The journals in the folder whose writers are gone, newest first. A file that is not a
// complete journal is returned with an empty program and no texts (its bytes stay on disk).
std::vector<TeachJournalEntry> FindLeftJournals(const std::string &folder);

// Keeps the work of a left journal as a part program "Recovered/Unsaved-<program>-<time>" in the
// repository (information file and both modules; an incomplete journal is kept as it is), then
// removes the journal. Returns the new folder. Raises NumberedError 5000 and keeps the journal
// when the copy cannot be written.
std::string KeepJournalAside(const TeachJournalEntry &entry, const std::string &repositoryRoot);

// Writes the journal's two modules into the program folder (replacing its module files).
// Raises NumberedError 5000 when a file cannot be written.
void RestoreJournal(const TeachJournalEntry &entry, const std::string &programFolder);

} // namespace korvel
