/*
 * Makes the report engine's files: it turns free text into file names, creates folders, writes
 * each report under a fresh name, and builds, parses and appends CSV. SafeFileName feeds both
 * DatedBaseName and WriteNewReportFile. WriteNewReportFile reserves a name with an exclusive open
 * before filling the file. AppendCsvRecords reads the whole existing file, splits it with
 * SplitCsvRecords and checks its header line. It then adds the new records, drops the oldest
 * beyond the limit and rewrites the file through WriteFileAtomically.
 */
#include "components/ReportFiles.h"

#include "services/AtomicFile.h"
#include "services/IniFile.h"
#include "services/TextEncoding.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace korvel {

namespace {

constexpr size_t kMaxNameCharacters = 64;
const char *const kLineEnd = "\r\n";

// Letters, digits and the listed punctuation are kept. Any other ASCII byte, such as '/', '\',
// ':', '*', '"' or '?', becomes '_'. The zero test is needed because strchr would match the
// string's own terminator.
bool IsSafeAscii(unsigned char c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
        return true;
    return c != 0 && std::strchr(" -_.()+,#@=[]{}!%&", c) != nullptr;
}

bool IsEndJunk(char c)
{
    // '_' counts as end junk, so bytes replaced at the ends go too: "/x/" becomes "_x_", then "x".
    return c == ' ' || c == '.' || c == '_';
}

std::string JoinPath(const std::string &folder, const std::string &name)
{
    // An empty folder gives the bare name, a relative path.
    if (folder.empty() || folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

} // namespace

std::string SafeFileName(const std::string &text, const std::string &fallback)
{
    // In text that is not valid UTF-8, each byte of 0x80 and above becomes its own '_'.
    const bool utf8 = IsValidUtf8(text);
    std::string name;
    size_t characters = 0;
    // The 64 limit is counted before trimming, so the result can be shorter.
    for (size_t i = 0; i < text.size() && characters < kMaxNameCharacters;) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            name += IsSafeAscii(c) ? static_cast<char>(c) : '_';
            ++i;
        } else if (utf8) {
            // Keep the whole character of a valid UTF-8 text.
            size_t length = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : 4;
            name.append(text, i, length);
            i += length;
        } else {
            name += '_';
            ++i;
        }
        ++characters;
    }
    size_t begin = 0;
    while (begin < name.size() && IsEndJunk(name[begin]))
        ++begin;
    size_t end = name.size();
    while (end > begin && IsEndJunk(name[end - 1]))
        --end;
    name = name.substr(begin, end - begin);
    return name.empty() ? fallback : name;
}

std::string DatedBaseName(const std::string &program, const std::tm &time)
{
    char stamp[80];
    // tm_year counts from 1900 and tm_mon from 0, hence the offsets. A program name that leaves
    // nothing usable yields "Report".
    std::snprintf(stamp, sizeof stamp, "_%04d%02d%02d_%02d%02d%02d", time.tm_year + 1900,
                  time.tm_mon + 1, time.tm_mday, time.tm_hour, time.tm_min, time.tm_sec);
    return SafeFileName(program, "Report") + stamp;
}

bool EnsureFolder(const std::string &folder, std::string *error)
{
    std::error_code code;
    if (folder.empty()) {
        if (error)
            *error = "no folder";
        return false;
    }
    // An existing folder returns at once, without any create attempt.
    if (std::filesystem::is_directory(folder, code))
        return true;
    std::filesystem::create_directories(folder, code);
    // The is_directory check catches a file standing where the folder should be.
    if (code || !std::filesystem::is_directory(folder)) {
        if (error)
            *error = code ? code.message() : "not a folder";
        return false;
    }
    return true;
}

bool WriteNewReportFile(const std::string &folder, const std::string &baseName,
                        const std::string &extension, const std::string &contents,
                        std::string &path, std::string *error)
{
    if (!EnsureFolder(folder, error))
        return false;
    const std::string base = SafeFileName(baseName, "Report");
    // The first attempt has no suffix, and the later ones add "_2" up to "_1000".
    for (int attempt = 1; attempt <= 1000; ++attempt) {
        const std::string name
            = base + (attempt == 1 ? std::string() : "_" + std::to_string(attempt)) + extension;
        const std::string candidate = JoinPath(folder, name);
        // Reserve the name: O_EXCL refuses anything already there, links included.
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0644);
        if (fd < 0) {
            // A taken name moves on to the next suffix; any other open error stops at once.
            if (errno == EEXIST)
                continue;
            if (error)
                *error = std::strerror(errno);
            return false;
        }
        ::close(fd);
        // The reserved empty file is filled through WriteFileAtomically. If that fails, the
        // placeholder is removed, so no empty report is left behind.
        if (!WriteFileAtomically(candidate, contents, error)) {
            ::unlink(candidate.c_str());
            return false;
        }
        path = candidate;
        return true;
    }
    if (error)
        *error = "no free file name for " + base + extension;
    return false;
}

std::string CsvField(const std::string &text)
{
    // Quoting doubles inner quotes: a"b becomes "a""b", and " x" becomes " x" inside quotes.
    const bool quote = text.find_first_of(",\"\r\n") != std::string::npos
        || (!text.empty() && (text.front() == ' ' || text.back() == ' '));
    if (!quote)
        return text;
    std::string field = "\"";
    for (char c : text) {
        if (c == '"')
            field += '"';
        field += c;
    }
    field += '"';
    return field;
}

std::string CsvRecord(const std::vector<std::string> &fields)
{
    std::string record;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i)
            record += ',';
        record += CsvField(fields[i]);
    }
    return record;
}

std::vector<std::string> SplitCsvRecords(const std::string &text)
{
    std::vector<std::string> records;
    std::string current;
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // An escaped quote ("") toggles twice and leaves the state unchanged, so only unquoted
        // line breaks end a record.
        if (c == '"')
            quoted = !quoted;
        if (!quoted && (c == '\n' || c == '\r')) {
            // CR LF is taken as one break. A break with nothing before it adds no record, so blank
            // lines vanish.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            if (!current.empty())
                records.push_back(current);
            current.clear();
            continue;
        }
        current += c;
    }
    if (!current.empty())
        records.push_back(current);
    return records;
}

CsvAppend AppendCsvRecords(const std::string &path, const std::string &header,
                           const std::vector<std::string> &records, int32_t maxRecords,
                           std::string *error)
{
    struct stat link
    {
    };
    // Only a link is refused here; a missing path goes on to be created.
    if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        if (error)
            *error = "the file is a symbolic link";
        return CsvAppend::Failed;
    }
    std::string old;
    switch (ReadFileContents(path, old, error)) {
    case FileRead::Unreadable:
        return CsvAppend::Failed;
    // A missing file is treated as empty, so the header is written first.
    case FileRead::Missing:
        old.clear();
        break;
    case FileRead::Read:
        break;
    }
    std::vector<std::string> existing = SplitCsvRecords(old);
    if (!existing.empty()) {
        std::string first = existing.front();
        // A UTF-8 byte order mark is ignored for the header comparison. The rewritten file starts
        // with the bare header.
        if (first.rfind("\xEF\xBB\xBF", 0) == 0)
            first.erase(0, 3);
        if (first != header)
            return CsvAppend::Foreign;
        existing.erase(existing.begin());
    } else if (!old.empty()) {
        // Only blank lines: nothing of value, but not ours either.
        return CsvAppend::Foreign;
    }
    existing.insert(existing.end(), records.begin(), records.end());
    // For example, with maxRecords 100, 98 kept records and 5 new ones, skip is 3, so the three
    // oldest go.
    size_t skip = 0;
    if (maxRecords > 0 && existing.size() > static_cast<size_t>(maxRecords))
        skip = existing.size() - static_cast<size_t>(maxRecords);

    std::string contents = header + kLineEnd;
    for (size_t i = skip; i < existing.size(); ++i)
        contents += existing[i] + kLineEnd;
    // The folder of path is created only now, after the new contents are known.
    if (!EnsureFolder(std::filesystem::path(path).parent_path().string(), error))
        return CsvAppend::Failed;
    return WriteFileAtomically(path, contents, error) ? CsvAppend::Written : CsvAppend::Failed;
}

} // namespace korvel
