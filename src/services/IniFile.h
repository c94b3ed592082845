#pragma once

// Text helpers (IsValidUtf8, DecodeLegacyText) come with the INI routines, which use them.
#include "services/TextEncoding.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvel {

// An initialisation file in memory: every line of the file, as text without its line end.
//
// Lines are "[section]" headers, "key=value" entries, comments (";" or "#" first), blank lines
// and anything else; only headers and entries have a meaning, every other line is kept as it
// is. Section and key names compare without regard to ASCII letter case; blanks around names
// and values do not count; the first matching section, and in it the first matching key, wins.
// Entries before the first header and headers with an empty name are kept but cannot be
// addressed.
//
// Text is UTF-8. Bytes that are not valid UTF-8 are taken as Windows-1252 (files written by
// Windows programs) and converted, so a document always holds, and writes, valid UTF-8. A
// UTF-8 byte order mark is skipped and written back. Lines end in CR LF when written.
class IniDocument
{
public:
    enum class LoadResult { Loaded, Missing, Unreadable };

    IniDocument() = default;

    // The document of a file's bytes (any bytes: nothing is rejected).
    static IniDocument Parse(std::string_view bytes);
    // Reads a file. Missing: no such file (the document is empty). Unreadable: it exists but
    // cannot be read (a folder, no permission); error then says why.
    LoadResult Load(const std::string &path, std::string *error = nullptr);
    // Replaces the file atomically with Serialize(); false with the old file untouched on
    // failure.
    bool Save(const std::string &path, std::string *error = nullptr) const;
    // The file's bytes: the byte order mark if the source had one, then every line + CR LF.
    std::string Serialize() const;

    // Section names in file order, each name once (the spelling of its first header).
    std::vector<std::string> Sections() const;
    // Key names of the first matching section in file order, each once; empty when missing.
    std::vector<std::string> Keys(std::string_view section) const;
    bool HasSection(std::string_view section) const;
    // The value of the key, blanks around it removed; nullopt when section or key is missing.
    std::optional<std::string> Value(std::string_view section, std::string_view key) const;

    // Sets a value: an existing entry is rewritten in place as "Key=value" (the file's spelling
    // of the key), a new key goes after the last non-blank line of its section, a new section
    // to the end of the document. False (document unchanged, reason in error) for names or
    // values that a file cannot hold: an empty name, a line break anywhere, "]" in a section
    // name, "=" in a key name, or a key name beginning with ";", "#" or "[".
    bool SetValue(std::string_view section, std::string_view key, std::string_view value,
                  std::string *error = nullptr);

    // Every line, without line ends.
    const std::vector<std::string> &Lines() const { return m_lines; }
    // True when the bytes were not valid UTF-8 and were converted from Windows-1252.
    bool WasConverted() const { return m_converted; }

private:
    struct SectionSpan
    {
        size_t header; // index of the "[section]" line
        size_t end; // index past its last line
    };
    std::optional<SectionSpan> FindSection(std::string_view section) const;

    std::vector<std::string> m_lines;
    bool m_byteOrderMark = false;
    bool m_converted = false;
};

// The routines the rest of the system calls. Every write replaces the file atomically.

// The value, or "" when the file, the section or the key is missing. Values are read whole.
std::string ReadIniString(const std::string &file, const std::string &section,
                          const std::string &key);
// Writes the value, creating the file, the section or the key when needed. False when the
// file cannot be read or written or the names cannot be stored; the old file is then untouched.
bool WriteIniString(const std::string &file, const std::string &section, const std::string &key,
                    const std::string &value, std::string *error = nullptr);
// Fills sections with the names of all sections in file order; returns their number.
int16_t ReadIniSections(const std::string &file, std::vector<std::string> &sections);
// Fills keys with the names of the section's keys in file order; returns their number.
int16_t ReadIniKeys(const std::string &file, const std::string &section,
                    std::vector<std::string> &keys);
// If the source exists, writes every key of every section of it into the target in one
// replacement; keys of the target that the source lacks stay. Nothing when the source is
// missing or holds no key (true). False when a file cannot be read or the target cannot be written.
bool CopyIniFile(const std::string &source, const std::string &target,
                 std::string *error = nullptr);

} // namespace korvel
