#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace korvel {

// Text helpers of the module files: how their bytes become lines and how lines become bytes.

// Line end written after every line of a module file.
inline constexpr std::string_view kModuleLineEnd = "\r\n";

// A module file's bytes as UTF-8 text: unchanged when they are valid UTF-8, otherwise taken as
// Windows-1252 (programs written on the original platform) and converted. A UTF-8 byte order
// mark at the start is dropped.
std::string DecodeModuleText(std::string_view bytes, bool *converted = nullptr);

// Reads decoded module text line by line, as an open input file is read: a line ends at CR LF,
// LF or CR; the terminator is not part of the line; a last line without terminator is a line;
// text ending in a terminator has no empty line after it.
class ModuleReader
{
public:
    ModuleReader() = default;
    explicit ModuleReader(std::string text);

    // Reads a file: true with the decoded text, false (reason in error) when it is missing or
    // cannot be read.
    bool Open(const std::string &path, std::string *error = nullptr);

    bool AtEnd() const { return m_next >= m_text.size(); }
    // The next line; valid until the reader is changed. An empty view at the end.
    std::string_view ReadLine();
    // Number of lines read so far.
    size_t LinesRead() const { return m_linesRead; }

private:
    std::string m_text;
    size_t m_next = 0;
    size_t m_linesRead = 0;
};

// Appends a line and the module line end to a module text being written.
void AppendModuleLine(std::string &out, std::string_view line);

} // namespace korvel
