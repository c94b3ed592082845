#include "language/ModuleText.h"

#include "services/AtomicFile.h"
#include "services/IniFile.h"

#include <cstring>

namespace korvel {

std::string DecodeModuleText(std::string_view bytes, bool *converted)
{
    constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
    if (bytes.substr(0, byteOrderMark.size()) == byteOrderMark)
        bytes.remove_prefix(byteOrderMark.size());
    return DecodeLegacyText(bytes, converted);
}

ModuleReader::ModuleReader(std::string text)
    : m_text(std::move(text))
{
}

bool ModuleReader::Open(const std::string &path, std::string *error)
{
    std::string bytes;
    std::string reason;
    switch (ReadFileContents(path, bytes, &reason)) {
    case FileRead::Read:
        break;
    case FileRead::Missing:
        if (error)
            *error = "File not found";
        return false;
    case FileRead::Unreadable:
        if (error)
            *error = reason;
        return false;
    }
    m_text = DecodeModuleText(bytes);
    m_next = 0;
    m_linesRead = 0;
    return true;
}

std::string_view ModuleReader::ReadLine()
{
    if (AtEnd())
        return {};
    const size_t start = m_next;
    // Two vectorised searches instead of a character-by-character find_first_of.
    const char *begin = m_text.data() + start;
    const size_t rest = m_text.size() - start;
    const void *lineFeed = std::memchr(begin, '\n', rest);
    const size_t span
        = lineFeed ? static_cast<size_t>(static_cast<const char *>(lineFeed) - begin) : rest;
    const void *carriageReturn = std::memchr(begin, '\r', span);
    size_t end = std::string::npos;
    if (carriageReturn)
        end = start + static_cast<size_t>(static_cast<const char *>(carriageReturn) - begin);
    else if (lineFeed)
        end = start + span;
    if (end == std::string::npos) {
        m_next = m_text.size();
        ++m_linesRead;
        return std::string_view(m_text).substr(start);
    }
    m_next = end + 1;
    if (m_text[end] == '\r' && m_next < m_text.size() && m_text[m_next] == '\n')
        ++m_next;
    ++m_linesRead;
    return std::string_view(m_text).substr(start, end - start);
}

void AppendModuleLine(std::string &out, std::string_view line)
{
    out.append(line);
    out.append(kModuleLineEnd);
}

} // namespace korvel
