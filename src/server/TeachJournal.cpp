#include "server/TeachJournal.h"

#include "automation/NumberedError.h"
#include "language/VBPartProgram.h"
#include "server/ProgramInformation.h"
#include "server/ScratchFolder.h"
#include "services/AtomicFile.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace korvel {

namespace fs = std::filesystem;

namespace {

constexpr const char *kHeading = "KorvelTeachJournal 1";
constexpr const char *kSuffix = ".journal";

// The machine's boot id; read once, it does not change while the process runs.
const std::string &BootId()
{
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
    std::strftime(text, sizeof text, format, std::localtime(&now));
    return text;
}

// A header value must stay on its line.
std::string OneLine(std::string value)
{
    std::replace(value.begin(), value.end(), '\n', ' ');
    std::replace(value.begin(), value.end(), '\r', ' ');
    return value;
}

bool WriterGone(const TeachJournalEntry &entry)
{
    if (entry.pid <= 0)
        return true;
    if (!entry.boot.empty() && entry.boot != BootId())
        return true; // the machine was restarted since: the number may name another process
    if (entry.pid == static_cast<long>(getpid()))
        return false;
    return kill(static_cast<pid_t>(entry.pid), 0) != 0 && errno == ESRCH;
}

// Reads the journal; false when the file is not a complete journal (header fields and the two
// module texts of the sizes it gives).
bool ParseJournal(const std::string &bytes, TeachJournalEntry &entry)
{
    size_t at = 0;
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
    while (nextLine(line) && !line.empty()) {
        const size_t equals = line.find('=');
        if (equals == std::string::npos)
            return false;
        const std::string key = line.substr(0, equals);
        const std::string value = line.substr(equals + 1);
        try {
            if (key == "Program")
                entry.program = value;
            else if (key == "InformationFile")
                entry.informationFile = value;
            else if (key == "Written")
                entry.written = value;
            else if (key == "Pid")
                entry.pid = std::stol(value);
            else if (key == "Boot")
                entry.boot = value;
            else if (key == "MainBytes")
                mainBytes = std::stoul(value);
            else if (key == "SupportBytes")
                supportBytes = std::stoul(value);
        } catch (const std::exception &) {
            return false;
        }
    }
    if (mainBytes == std::string::npos || supportBytes == std::string::npos
        || bytes.size() - at != mainBytes + supportBytes)
        return false;
    entry.mainText = bytes.substr(at, mainBytes);
    entry.supportText = bytes.substr(at + mainBytes);
    return true;
}

[[noreturn]] void Fail(const char *source, const std::string &path, const std::string &reason)
{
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
    for (unsigned char c : name)
        part += std::isalnum(c) || c == '-' || c == '_' ? static_cast<char>(c) : '_';
    return part.empty() ? std::string("program") : part.substr(0, 60);
}

} // namespace

std::string TeachJournalFolder(const std::string &repositoryRoot)
{
    if (repositoryRoot.empty() || repositoryRoot[0] != '/')
        return {};
    return (fs::path(repositoryRoot) / ".korvel-journal").string();
}

TeachJournal::TeachJournal(std::string folder)
    : m_folder(std::move(folder))
{
    if (!m_folder.empty())
        m_path = m_folder + "/teach-" + std::to_string(getpid()) + kSuffix;
}

bool TeachJournal::Write(const std::string &program, const std::string &informationFile,
                         const std::string &mainText, const std::string &supportText,
                         std::string *error)
{
    if (m_path.empty())
        return true;
    std::error_code made;
    fs::create_directories(m_folder, made);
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
    return WriteFileAtomically(m_path, text, error);
}

void TeachJournal::Discard()
{
    if (m_path.empty())
        return;
    std::error_code error;
    fs::remove(m_path, error);
}

std::vector<TeachJournalEntry> FindLeftJournals(const std::string &folder)
{
    std::vector<std::pair<fs::file_time_type, TeachJournalEntry>> found;
    std::error_code error;
    if (folder.empty())
        return {};
    for (const auto &file : fs::directory_iterator(folder, error)) {
        if (!file.is_regular_file() || file.path().extension() != kSuffix)
            continue;
        TeachJournalEntry entry;
        std::string bytes;
        if (!ReadWholeFile(file.path().string(), bytes))
            continue;
        if (!ParseJournal(bytes, entry)) {
            // Not a journal this system can read back: kept as it is, never deleted.
            entry = TeachJournalEntry {};
        } else if (!WriterGone(entry)) {
            continue;
        }
        entry.path = file.path().string();
        std::error_code timeError;
        found.emplace_back(fs::last_write_time(file.path(), timeError), std::move(entry));
    }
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
    if (!fs::create_directories(folder, error))
        Fail(kSource, folder, error ? error.message() : "it exists");
    if (entry.program.empty() && entry.mainText.empty() && entry.supportText.empty()) {
        fs::copy_file(entry.path, fs::path(folder) / fs::path(entry.path).filename(), error);
        if (error)
            Fail(kSource, folder, error.message());
    } else {
        RestoreJournal(entry, folder);
        WriteScratchInformationFile(folder + "/" + kInformationFileName,
                                    fs::path(folder).filename().string());
    }
    fs::remove(entry.path, error);
    return folder;
}

void RestoreJournal(const TeachJournalEntry &entry, const std::string &programFolder)
{
    constexpr const char *kSource = "RestoreJournal";
    std::error_code error;
    fs::create_directories(programFolder, error);
    WriteOrFail(kSource, programFolder + "/" + VBPartProgram::kSupportFile, entry.supportText);
    WriteOrFail(kSource, programFolder + "/" + VBPartProgram::kMainFile, entry.mainText);
}

} // namespace korvel
