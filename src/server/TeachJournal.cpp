/*
 * Keeps a per-process journal of the unsaved program's two module texts, and reads back journals
 * that other processes left behind. A TeachJournal names its file from the process number and a
 * random session id. On the first Write it claims a lock file that it creates exclusively and
 * holds with flock; each Write then replaces the journal atomically with a text header followed by
 * both texts. FindLeftJournals parses every regular ".journal" file and keeps those whose writer
 * is gone, judged by the lock, or by boot id and process number when no lock exists.
 * KeepJournalAside and RestoreJournal turn an entry back into module files, and RemoveLeftJournal
 * and Discard delete the journal and its lock.
 */
#include "server/TeachJournal.h"

#include "automation/NumberedError.h"
#include "language/VBPartProgram.h"
#include "server/ProgramInformation.h"
#include "server/ScratchFolder.h"
#include "services/AtomicFile.h"
#include "services/Trace.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace korvel {

namespace fs = std::filesystem;

namespace {

// ParseTeachJournal rejects any file whose first line differs from this heading, so changing it
// makes every existing journal a file that is kept byte for byte as an incomplete one.
constexpr const char *kHeading = "KorvelTeachJournal 1";
constexpr const char *kSuffix = ".journal";
constexpr const char *kLockSuffix = ".lock";

// The lock file beside a journal.
std::string LockPathOf(const std::string &journal)
{
    // Swaps the trailing ".journal" for ".lock": "/j/teach-12-ab.journal" gives
    // "/j/teach-12-ab.lock". The path must end in kSuffix; callers pass m_path or entries already
    // filtered by that extension.
    return journal.substr(0, journal.size() - std::strlen(kSuffix)) + kLockSuffix;
}

// 16 hexadecimal digits that no other start shares.
std::string SessionId()
{
    unsigned char bytes[8] = {};
    size_t got = 0;
    // getrandom may return fewer bytes than asked for, so it is called until all 8 are filled; an
    // error or a zero return stops the loop early.
    while (got < sizeof bytes) {
        const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    if (got < sizeof bytes) {
        // No random source: the time and the address of a local still tell starts apart.
        const auto mix = static_cast<unsigned long long>(std::time(nullptr)) * 1000003ull
            ^ reinterpret_cast<uintptr_t>(&got) ^ static_cast<unsigned long long>(getpid());
        // The fallback overwrites the whole buffer, including any random bytes already read.
        std::memcpy(bytes, &mix, sizeof bytes);
    }
    static const char digits[] = "0123456789abcdef";
    std::string id;
    // Each byte gives two lowercase hex digits, high nibble first: 0x3a gives "3a", so 8 bytes
    // make 16 characters.
    for (unsigned char b : bytes) {
        id += digits[b >> 4];
        id += digits[b & 15];
    }
    return id;
}

// A size in a header: decimal digits only, and not more than `limit`.
bool ParseSize(const std::string &text, size_t limit, size_t &value)
{
    // Nineteen digits stay below 10^19, which fits in unsigned long long, so the loop below never
    // wraps.
    if (text.empty() || text.size() > 19)
        return false;
    unsigned long long number = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        number = number * 10 + static_cast<unsigned>(c - '0');
    }
    if (number > limit)
        return false;
    value = static_cast<size_t>(number);
    return true;
}

// Whether nobody holds the lock file: its writer has ended. Missing: the journal has none.
enum class LockState { Held, Free, Missing };
LockState LockOf(const std::string &lockPath)
{
    // O_NONBLOCK keeps a FIFO at the lock path from blocking the open. O_NOFOLLOW makes a link
    // fail with an error other than ENOENT, so it counts as Held. Any open error except a missing
    // file keeps the journal treated as live.
    const int fd = ::open(lockPath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? LockState::Missing : LockState::Held;
    struct stat info = {};
    LockState state = LockState::Held;
    // Only a regular file whose exclusive lock can be taken without waiting is Free. A living
    // writer's flock makes LOCK_NB fail.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
        state = LockState::Free;
    ::close(fd); // releases the lock taken to look
    return state;
}

// The machine's boot id; read once, it does not change while the process runs.
const std::string &BootId()
{
    // Trailing newlines and blanks are trimmed so the value compares equal to the Boot header
    // line, which Write takes from this same function.
    static const std::string id = [] {
        std::string text;
        ReadWholeFile("/proc/sys/kernel/random/boot_id", text);
        while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
            text.pop_back();
        return text;
    }();
    return id;
}

std::string LocalTime(const char *format)
{
    char text[32];
    const std::time_t now = std::time(nullptr);
    // The only format used here, "%Y-%m-%d %H:%M", needs 16 characters, well inside the
    // 32-character buffer.
    std::strftime(text, sizeof text, format, std::localtime(&now));
    return text;
}

// A header value must stay on its line.
std::string OneLine(std::string value)
{
    // A newline in a program name cannot end the header early or add a key: "a\nMainBytes=0"
    // becomes "a MainBytes=0".
    std::replace(value.begin(), value.end(), '\n', ' ');
    std::replace(value.begin(), value.end(), '\r', ' ');
    return value;
}

bool WriterGone(const TeachJournalEntry &entry, const std::string &path)
{
    // The lock decides whenever it exists. A held lock keeps the journal even if its process
    // number looks dead.
    switch (LockOf(LockPathOf(path))) {
    case LockState::Free:
        return true;
    case LockState::Held:
        return false;
    case LockState::Missing:
        break; // a journal of the older naming: told by its process number
    }
    // A journal without a Pid line parses as pid 0 and counts as abandoned.
    if (entry.pid <= 0)
        return true;
    if (!entry.boot.empty() && entry.boot != BootId())
        return true; // the machine was restarted since: the number may name another process
    if (entry.pid == static_cast<long>(getpid()))
        return false;
    // Signal 0 only probes. Only ESRCH counts as gone, so EPERM (a process of another user) keeps
    // the journal as live.
    return kill(static_cast<pid_t>(entry.pid), 0) != 0 && errno == ESRCH;
}

[[noreturn]] void Fail(const char *source, const std::string &path, const std::string &reason)
{
    // Every write failure becomes a NumberedError with kGeneralError, naming the path and the
    // reason.
    throw NumberedError(kGeneralError, source, path + " could not be written: " + reason);
}

void WriteOrFail(const char *source, const std::string &path, const std::string &text)
{
    std::string reason;
    if (!WriteFileAtomically(path, text, &reason))
        Fail(source, path, reason);
}

// Letters, digits, "-" and "_" of the program name, for a folder name.
std::string FolderNamePart(const std::string &name)
{
    std::string part;
    // Every other byte becomes "_", so "Part 1/A" gives "Part_1_A". An empty result becomes
    // "program", and the name is cut to 60 bytes.
    for (unsigned char c : name)
        part += std::isalnum(c) || c == '-' || c == '_' ? static_cast<char>(c) : '_';
    return part.empty() ? std::string("program") : part.substr(0, 60);
}

} // namespace

// Header lines are key=value until an empty line. Unknown keys are ignored and a repeated key
// overwrites the earlier one. A line without "=" or a missing empty line rejects the file. On
// false, entry may already be partly filled.
bool ParseTeachJournal(const std::string &bytes, TeachJournalEntry &entry)
{
    size_t at = 0;
    // Returns a line without its '\n'. A final line with no '\n' is never returned, so a header
    // cut short fails.
    auto nextLine = [&](std::string &line) {
        const size_t end = bytes.find('\n', at);
        if (end == std::string::npos)
            return false;
        line = bytes.substr(at, end - at);
        at = end + 1;
        return true;
    };
    std::string line;
    if (!nextLine(line) || line != kHeading)
        return false;
    size_t mainBytes = std::string::npos;
    size_t supportBytes = std::string::npos;
    bool ended = false;
    while (nextLine(line)) {
        if (line.empty()) {
            ended = true;
            break;
        }
        const size_t equals = line.find('=');
        if (equals == std::string::npos)
            return false;
        const std::string key = line.substr(0, equals);
        const std::string value = line.substr(equals + 1);
        // No size can be more than the file holds.
        if (key == "Program") {
            entry.program = value;
        } else if (key == "InformationFile") {
            entry.informationFile = value;
        } else if (key == "Written") {
            entry.written = value;
        } else if (key == "Pid") {
            size_t pid = 0;
            // Pids are capped at 0x7fffffff so the cast to long keeps the value.
            if (!ParseSize(value, 0x7fffffff, pid))
                return false;
            entry.pid = static_cast<long>(pid);
        } else if (key == "Boot") {
            entry.boot = value;
        } else if (key == "MainBytes") {
            if (!ParseSize(value, bytes.size(), mainBytes))
                return false;
        } else if (key == "SupportBytes") {
            if (!ParseSize(value, bytes.size(), supportBytes))
                return false;
        }
    }
    if (!ended || mainBytes == std::string::npos || supportBytes == std::string::npos)
        return false;
    // at never passes bytes.size(), because it is always one past a '\n' that was found, so rest
    // cannot wrap.
    const size_t rest = bytes.size() - at;
    // mainBytes is checked first so rest - mainBytes cannot wrap. With 30 bytes left, MainBytes=20
    // and SupportBytes=10 are accepted, but SupportBytes=9 is rejected.
    if (mainBytes > rest || supportBytes != rest - mainBytes)
        return false;
    entry.mainText = bytes.substr(at, mainBytes);
    entry.supportText = bytes.substr(at + mainBytes);
    return true;
}

std::string TeachJournalFolder(const std::string &repositoryRoot)
{
    // The empty result disables journalling: TeachJournal writes nothing and FindLeftJournals
    // returns no entries.
    if (repositoryRoot.empty() || repositoryRoot[0] != '/')
        return {};
    return (fs::path(repositoryRoot) / ".korvel-journal").string();
}

TeachJournal::TeachJournal(std::string folder)
    : m_folder(std::move(folder))
{
    if (!m_folder.empty()) {
        // Gives e.g. "<folder>/teach-4711-<16 hex digits>.journal". The session id keeps a reused
        // pid from colliding with an older journal.
        m_path = m_folder + "/teach-" + std::to_string(getpid()) + "-" + SessionId() + kSuffix;
        m_lockPath = LockPathOf(m_path);
    }
}

TeachJournal::~TeachJournal()
{
    if (m_lockFd >= 0)
        ::close(m_lockFd); // a journal still there is left work from now on
}

bool TeachJournal::Claim(std::string *error)
{
    // The lock is claimed once per object, on the first Write, and held until Discard or
    // destruction.
    if (m_lockFd >= 0)
        return true;
    std::error_code made;
    // Errors are ignored here; a missing folder shows up as the open failure below.
    fs::create_directories(m_folder, made);
    // O_EXCL never takes over an existing file, and with O_NOFOLLOW a link at the path also fails,
    // so Claim fails rather than share a lock.
    const int fd = ::open(m_lockPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          NewFileMode());
    if (fd < 0) {
        if (error)
            *error = "cannot create " + m_lockPath + ": " + std::strerror(errno);
        return false;
    }
    // The just-created file is removed on failure so that no lock file without a holder is left.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (error)
            *error = "cannot lock " + m_lockPath + ": " + std::strerror(errno);
        ::close(fd);
        ::unlink(m_lockPath.c_str());
        return false;
    }
    m_lockFd = fd;
    return true;
}

bool TeachJournal::Write(const std::string &program, const std::string &informationFile,
                         const std::string &mainText, const std::string &supportText,
                         std::string *error)
{
    if (m_path.empty())
        return true;
    // When the lock cannot be claimed nothing is written, so the previous journal stays as it was.
    if (!Claim(error))
        return false;
    // The empty line after SupportBytes ends the header. The sizes are byte counts, so the texts
    // may hold any bytes: main "A\n" with an empty support text gives MainBytes=2 and
    // SupportBytes=0.
    std::string text = std::string(kHeading) + "\n";
    text += "Program=" + OneLine(program) + "\n";
    text += "InformationFile=" + OneLine(informationFile) + "\n";
    text += "Written=" + LocalTime("%Y-%m-%d %H:%M") + "\n";
    text += "Pid=" + std::to_string(getpid()) + "\n";
    text += "Boot=" + BootId() + "\n";
    text += "MainBytes=" + std::to_string(mainText.size()) + "\n";
    text += "SupportBytes=" + std::to_string(supportText.size()) + "\n\n";
    text += mainText;
    text += supportText;
    // A link someone left at the journal's path is replaced, never followed.
    return WriteFileAtomically(m_path, text, error, LinkAtPath::Replace);
}

void TeachJournal::Discard()
{
    if (m_path.empty())
        return;
    std::error_code error;
    // The journal goes before the lock, so while this process holds the lock it never leaves a
    // journal without one. Removal errors are ignored.
    fs::remove(m_path, error);
    // The lock file is removed only when this object holds it; Claim may never have run.
    if (m_lockFd >= 0) {
        fs::remove(m_lockPath, error);
        ::close(m_lockFd);
        m_lockFd = -1;
    }
}

std::vector<TeachJournalEntry> FindLeftJournals(const std::string &folder)
{
    std::vector<std::pair<fs::file_time_type, TeachJournalEntry>> found;
    if (folder.empty())
        return {};
    std::error_code error;
    // A missing folder sets error so the loop never runs; the trace below skips that case.
    fs::directory_iterator it(folder, error);
    // Every step with an error code: one bad entry (a looping link, a vanished file) must not
    // end the walk, nor the start of the teach server.
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        const fs::path path = it->path();
        if (path.extension() != kSuffix)
            continue;
        std::error_code statusError;
        // symlink_status looks at the entry itself, so a link to a journal is skipped rather than
        // followed.
        const fs::file_status status = fs::symlink_status(path, statusError);
        if (statusError || !fs::is_regular_file(status)) {
            WriteTrace("A journal entry that is not a regular file was skipped: " + path.string());
            continue;
        }
        TeachJournalEntry entry;
        std::string bytes;
        std::string reason;
        if (ReadFileContents(path.string(), bytes, &reason, kReadLimitBytes, false)
            != FileRead::Read) {
            WriteTrace("A journal could not be read and was skipped: " + reason);
            continue;
        }
        if (!ParseTeachJournal(bytes, entry)) {
            // Not a journal this system can read back: kept as it is, never deleted.
            entry = TeachJournalEntry {};
        } else if (!WriterGone(entry, path.string())) {
            continue;
        }
        entry.path = path.string();
        std::error_code timeError;
        // On error last_write_time yields file_time_type::min(), so such an entry sorts last.
        found.emplace_back(fs::last_write_time(path, timeError), std::move(entry));
    }
    if (error && error != std::errc::no_such_file_or_directory)
        WriteTrace("The journal folder " + folder + " could not be read: " + error.message());
    // Newest first, by modification time descending.
    std::sort(found.begin(), found.end(),
              [](const auto &a, const auto &b) { return a.first > b.first; });
    std::vector<TeachJournalEntry> entries;
    for (auto &item : found)
        entries.push_back(std::move(item.second));
    return entries;
}

std::string KeepJournalAside(const TeachJournalEntry &entry, const std::string &repositoryRoot)
{
    constexpr const char *kSource = "KeepJournalAside";
    const std::string folder = NewRecoveredFolder(repositoryRoot, entry.path,
                                                  "Unsaved-" + FolderNamePart(entry.program));
    std::error_code error;
    // create_directories returns false for an existing folder, so the work is never merged into
    // one that already exists.
    if (!fs::create_directories(folder, error))
        Fail(kSource, folder, error ? error.message() : "it exists");
    if (entry.program.empty() && entry.mainText.empty() && entry.supportText.empty()) {
        // Copied byte for byte; a link that took the journal's place meanwhile is not followed.
        std::string bytes;
        std::string reason;
        if (ReadFileContents(entry.path, bytes, &reason, kReadLimitBytes, false) != FileRead::Read)
            Fail(kSource, folder, reason);
        // The raw journal is stored under its own file name inside the new folder.
        WriteOrFail(kSource, (fs::path(folder) / fs::path(entry.path).filename()).string(), bytes);
    } else {
        RestoreJournal(entry, folder);
        WriteScratchInformationFile(folder + "/" + kInformationFileName,
                                    fs::path(folder).filename().string());
    }
    // Reached only when every write above succeeded, because each failure throws first; otherwise
    // the journal stays for a later try.
    RemoveLeftJournal(entry);
    return folder;
}

void RemoveLeftJournal(const TeachJournalEntry &entry)
{
    std::error_code error;
    // Errors are ignored, so removing a file that is already gone is harmless.
    fs::remove(entry.path, error);
    fs::remove(LockPathOf(entry.path), error);
}

void RestoreJournal(const TeachJournalEntry &entry, const std::string &programFolder)
{
    constexpr const char *kSource = "RestoreJournal";
    std::error_code error;
    // Errors are ignored; a missing folder surfaces as a write failure below.
    fs::create_directories(programFolder, error);
    // The support file is written first; if it fails, the main file is left untouched.
    WriteOrFail(kSource, programFolder + "/" + VBPartProgram::kSupportFile, entry.supportText);
    WriteOrFail(kSource, programFolder + "/" + VBPartProgram::kMainFile, entry.mainText);
}

} // namespace korvel
