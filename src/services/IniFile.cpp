/*
 * Reads and edits INI files as a list of raw lines, so a rewrite keeps comments, blank lines and
 * layout untouched. Parse skips a byte order mark, turns the bytes into UTF-8 text and splits it
 * into lines. Queries run Classify on each line when asked, with no index kept, so every lookup
 * scans the lines. SetValue checks the names and edits one line or inserts new ones, and Save
 * writes Serialize's output atomically. ReadIniString scans the raw text without building a
 * document, while the writing routines hold a FolderLock on the target across load, edit and save.
 */
#include "services/IniFile.h"
#include "automation/TextUtil.h"

#include "services/AtomicFile.h"
#include "services/TextEncoding.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>

namespace korvel {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// Every line gets this ending on output, whatever ending it had when read.
constexpr std::string_view kLineEnd = "\r\n";

enum class LineKind : uint8_t { Other, Section, Entry };

// What one line means; name and value are views into the line.
struct LineMeaning
{
    // Other covers comments, blank lines, unclosed headers and lines without a usable "=".
    LineKind kind = LineKind::Other;
    std::string_view name;
    std::string_view value;
};

LineMeaning Classify(std::string_view line)
{
    LineMeaning meaning;
    const std::string_view text = TrimBlanks(line);
    // Comment markers count only at the start of the trimmed line, so "a=1 ;x" has the value "1
    // ;x".
    if (text.empty() || text[0] == ';' || text[0] == '#')
        return meaning;
    if (text[0] == '[') {
        // Anything after the closing bracket does not count.
        const size_t close = text.find(']');
        if (close == std::string_view::npos)
            return meaning;
        // "[]" is still a Section, with an empty name, so it ends the section before it.
        meaning.kind = LineKind::Section;
        meaning.name = TrimBlanks(text.substr(1, close - 1));
        return meaning;
    }
    // The first "=" splits: "a=b=c" has the name "a" and the value "b=c".
    const size_t equals = text.find('=');
    if (equals == std::string_view::npos)
        return meaning;
    meaning.name = TrimBlanks(text.substr(0, equals));
    // "=x" has no name and is treated as Other.
    if (meaning.name.empty())
        return LineMeaning {};
    meaning.kind = LineKind::Entry;
    meaning.value = TrimBlanks(text.substr(equals + 1));
    return meaning;
}

// Calls visit(line) for every line of text; lines end at CR LF, LF or a lone CR. A line end at
// the very end of the text does not begin another line. visit returns false to stop.
template<typename Visit>
void ForEachLine(std::string_view text, Visit &&visit)
{
    size_t start = 0;
    while (start < text.size()) {
        size_t end = start;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r')
            ++end;
        if (!visit(text.substr(start, end - start)))
            return;
        // A CR LF pair is consumed as one line end. For example, "a\r\nb\rc\n" gives "a", "b" and
        // "c", while "\n\n" gives two empty lines.
        if (end < text.size() && text[end] == '\r' && end + 1 < text.size()
            && text[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
}

std::string_view SkipByteOrderMark(std::string_view bytes, bool &found)
{
    // found is set in both cases, so the caller's flag never keeps an old value.
    found = bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark;
    return found ? bytes.substr(kByteOrderMark.size()) : bytes;
}

IniDocument::LoadResult ReadFileBytes(const std::string &path, std::string &bytes,
                                      std::string *error)
{
    switch (ReadFileContents(path, bytes, error)) {
    case FileRead::Read:
        return IniDocument::LoadResult::Loaded;
    case FileRead::Missing:
        return IniDocument::LoadResult::Missing;
    case FileRead::Unreadable:
        break;
    }
    // Reached only for Unreadable, or any value outside the three cases.
    return IniDocument::LoadResult::Unreadable;
}

int16_t CountOf(const std::vector<std::string> &names)
{
    // Clamped so that the narrowing cast cannot wrap to a negative count.
    return static_cast<int16_t>(std::min<size_t>(names.size(), INT16_MAX));
}

// A section or key name as asked for: valid UTF-8 like the document, blanks removed.
std::string NameArgument(std::string_view name)
{
    // Decoding first lets a Windows-1252 argument match the converted UTF-8 text of the document.
    return std::string(TrimBlanks(DecodeLegacyText(name)));
}

bool Reject(std::string *error, const std::string &why)
{
    if (error)
        *error = why;
    return false;
}

bool HasLineBreak(std::string_view text)
{
    return text.find_first_of("\r\n") != std::string_view::npos;
}

} // namespace

// ---- IniDocument ----

IniDocument IniDocument::Parse(std::string_view bytes)
{
    IniDocument document;
    bytes = SkipByteOrderMark(bytes, document.m_byteOrderMark);
    std::string storage;
    // storage holds converted bytes that text may view. Each line is copied into m_lines before
    // storage goes away.
    const std::string_view text = DecodeLegacyTextInto(bytes, storage, document.m_converted);
    ForEachLine(text, [&](std::string_view line) {
        document.m_lines.emplace_back(line);
        return true;
    });
    return document;
}

IniDocument::LoadResult IniDocument::Load(const std::string &path, std::string *error)
{
    std::string bytes;
    const LoadResult result = ReadFileBytes(path, bytes, error);
    *this = Parse(bytes);
    return result;
}

bool IniDocument::Save(const std::string &path, std::string *error) const
{
    return WriteFileAtomically(path, Serialize(), error);
}

std::string IniDocument::Serialize() const
{
    // Exact size is computed first so that the output is allocated once.
    size_t size = m_byteOrderMark ? kByteOrderMark.size() : 0;
    for (const auto &line : m_lines)
        size += line.size() + kLineEnd.size();
    std::string bytes;
    bytes.reserve(size);
    if (m_byteOrderMark)
        bytes += kByteOrderMark;
    for (const auto &line : m_lines) {
        bytes += line;
        bytes += kLineEnd;
    }
    return bytes;
}

std::vector<std::string> IniDocument::Sections() const
{
    std::vector<std::string> names;
    // seen holds the folded names, so "[Main]" and "[MAIN]" are listed once, with the first
    // spelling.
    std::unordered_set<std::string> seen;
    for (const auto &line : m_lines) {
        const LineMeaning meaning = Classify(line);
        if (meaning.kind == LineKind::Section && !meaning.name.empty()
            && seen.insert(FoldCase(meaning.name)).second)
            names.emplace_back(meaning.name);
    }
    return names;
}

std::optional<IniDocument::SectionSpan> IniDocument::FindSection(std::string_view section) const
{
    // An empty name never matches, so entries under "[]" cannot be reached.
    if (section.empty())
        return std::nullopt;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const LineMeaning meaning = Classify(m_lines[i]);
        if (meaning.kind != LineKind::Section || !EqualsNoCase(meaning.name, section))
            continue;
        size_t end = i + 1;
        // The span ends at the next header of any name. A later duplicate of this section lies
        // outside it, and its keys are never seen.
        while (end < m_lines.size() && Classify(m_lines[end]).kind != LineKind::Section)
            ++end;
        return SectionSpan {i, end};
    }
    return std::nullopt;
}

bool IniDocument::HasSection(std::string_view section) const
{
    // FindSection expects an already prepared name; each public caller applies NameArgument first.
    return FindSection(NameArgument(section)).has_value();
}

std::vector<std::string> IniDocument::Keys(std::string_view section) const
{
    std::vector<std::string> names;
    const auto span = FindSection(NameArgument(section));
    if (!span)
        return names;
    std::unordered_set<std::string> seen;
    for (size_t i = span->header + 1; i < span->end; ++i) {
        const LineMeaning meaning = Classify(m_lines[i]);
        if (meaning.kind == LineKind::Entry && seen.insert(FoldCase(meaning.name)).second)
            names.emplace_back(meaning.name);
    }
    return names;
}

std::optional<std::string> IniDocument::Value(std::string_view section, std::string_view key) const
{
    const auto span = FindSection(NameArgument(section));
    if (!span)
        return std::nullopt;
    const std::string wanted = NameArgument(key);
    for (size_t i = span->header + 1; i < span->end; ++i) {
        const LineMeaning meaning = Classify(m_lines[i]);
        // The first matching entry wins; later duplicates are ignored.
        if (meaning.kind == LineKind::Entry && EqualsNoCase(meaning.name, wanted))
            return std::string(meaning.value);
    }
    return std::nullopt;
}

bool IniDocument::SetValue(std::string_view sectionArgument, std::string_view keyArgument,
                           std::string_view valueArgument, std::string *error)
{
    // Keep the document valid UTF-8 whatever the caller passes.
    const std::string section = NameArgument(sectionArgument);
    const std::string key = NameArgument(keyArgument);
    const std::string value = DecodeLegacyText(valueArgument);

    // Checks run on the trimmed, decoded names, so a name made only of blanks is rejected as
    // empty.
    if (section.empty())
        return Reject(error, "the section name is empty");
    // A "]" or a line break would change where the header ends when the file is read again.
    if (HasLineBreak(section) || section.find(']') != std::string::npos)
        return Reject(error, "a section name cannot hold ']' or a line break");
    if (key.empty())
        return Reject(error, "the key name is empty");
    // Any of these would make the written line read back as a comment, a header or a different
    // key.
    if (HasLineBreak(key) || key.find('=') != std::string::npos || key[0] == ';' || key[0] == '#'
        || key[0] == '[')
        return Reject(error,
                      "a key name cannot hold '=' or a line break, nor begin with ';', "
                      "'#' or '['");
    if (HasLineBreak(value))
        return Reject(error, "a value cannot hold a line break");

    const auto span = FindSection(section);
    if (!span) {
        // A new section goes after everything, including any trailing blank lines.
        m_lines.push_back("[" + section + "]");
        m_lines.push_back(key + "=" + value);
        return true;
    }
    // Starting at the header puts a new key right below it when the section holds nothing else.
    size_t lastFilled = span->header;
    for (size_t i = span->header + 1; i < span->end; ++i) {
        const LineMeaning meaning = Classify(m_lines[i]);
        if (meaning.kind == LineKind::Entry && EqualsNoCase(meaning.name, key)) {
            // The whole line is rebuilt: the file's spelling of the key stays, the blanks around
            // "=" go, and the value is written as passed.
            m_lines[i] = std::string(meaning.name) + "=" + value;
            return true;
        }
        // Blank lines are passed over. For lines "[A]", "x=1", "", "[B]", a new key goes to index
        // 2, and the blank line stays before "[B]".
        if (!TrimBlanks(m_lines[i]).empty())
            lastFilled = i;
    }
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(lastFilled + 1),
                   key + "=" + value);
    return true;
}

// ---- the routines ----

std::string ReadIniString(const std::string &file, const std::string &section,
                          const std::string &key)
{
    // A lookup needs no document: one pass over the text, stopping at the answer.
    std::string bytes;
    // Any result other than Loaded, missing or unreadable, gives "".
    if (ReadFileBytes(file, bytes, nullptr) != IniDocument::LoadResult::Loaded)
        return {};
    bool byteOrderMark = false;
    std::string storage;
    bool converted = false;
    const std::string_view text
        = DecodeLegacyTextInto(SkipByteOrderMark(bytes, byteOrderMark), storage, converted);
    const std::string wantedSection = NameArgument(section);
    const std::string wantedKey = NameArgument(key);
    // An empty key needs no check, because entries always have a non-empty name and it can never
    // match.
    if (wantedSection.empty())
        return {};
    std::string value;
    bool inSection = false;
    ForEachLine(text, [&](std::string_view line) {
        const LineMeaning meaning = Classify(line);
        if (meaning.kind == LineKind::Section) {
            // Only the first matching section is searched; entries before any header are never
            // read, because inSection starts false.
            if (inSection)
                return false; // the first matching section has ended
            inSection = EqualsNoCase(meaning.name, wantedSection);
        } else if (inSection && meaning.kind == LineKind::Entry
                   && EqualsNoCase(meaning.name, wantedKey)) {
            // Copied into value here, because meaning only views storage or bytes.
            value = meaning.value;
            return false;
        }
        return true;
    });
    return value;
}

bool WriteIniString(const std::string &file, const std::string &section, const std::string &key,
                    const std::string &value, std::string *error)
{
    // The lock lives until return, covering load, edit and save together.
    const FolderLock lock(file);
    IniDocument document;
    // Missing goes on with an empty document, so the file is created.
    if (document.Load(file, error) == IniDocument::LoadResult::Unreadable)
        return false;
    if (!document.SetValue(section, key, value, error))
        return false;
    return document.Save(file, error);
}

int16_t ReadIniSections(const std::string &file, std::vector<std::string> &sections)
{
    IniDocument document;
    // The load result is ignored: a missing file yields an empty list and 0.
    document.Load(file);
    sections = document.Sections();
    return CountOf(sections);
}

int16_t ReadIniKeys(const std::string &file, const std::string &section,
                    std::vector<std::string> &keys)
{
    IniDocument document;
    document.Load(file);
    keys = document.Keys(section);
    return CountOf(keys);
}

bool CopyIniFile(const std::string &source, const std::string &target, std::string *error)
{
    IniDocument from;
    switch (from.Load(source, error)) {
    case IniDocument::LoadResult::Missing:
        return true;
    case IniDocument::LoadResult::Unreadable:
        return false;
    case IniDocument::LoadResult::Loaded:
        break;
    }
    // The source is read before the target's lock is taken; only the target is read and written
    // under it.
    const FolderLock lock(target);
    IniDocument to;
    if (to.Load(target, error) == IniDocument::LoadResult::Unreadable)
        return false;
    size_t copied = 0;
    for (const auto &section : from.Sections()) {
        for (const auto &key : from.Keys(section)) {
            // The first rejected key returns before Save, so the target file stays as it was.
            if (!to.SetValue(section, key, from.Value(section, key).value_or(""), error))
                return false;
            ++copied;
        }
    }
    // Nothing to copy writes nothing, as writing key by key would.
    return copied == 0 || to.Save(target, error);
}

} // namespace korvel
