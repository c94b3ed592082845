/*
 * Turns module file bytes into UTF-8 lines and writes lines back with CR LF. Open keeps ASCII or
 * valid UTF-8 bytes untouched and starts reading after a leading byte order mark; other bytes go
 * through DecodeModuleText. ReadLine hands out views into the kept text, so a view lives only
 * until the reader changes.
 */
#include "language/ModuleText.h"

#include "services/AtomicFile.h"
#include "services/TextEncoding.h"

#include <cstdint>
#include <cstring>

namespace korvel {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// True when no byte is from 0x80 up, eight bytes at a time.
bool IsAscii(std::string_view bytes)
{
    const char *p = bytes.data();
    const char *end = p + bytes.size();
    uint64_t high = 0;
    // Thirty-two bytes per step are ORed as four 64-bit words, so any byte with its top bit set
    // leaves a 0x80 bit in some byte lane of high. The tail ORs the remaining bytes one at a time
    // into the lowest lane.
    for (; end - p >= 32; p += 32) {
        uint64_t words[4];
        std::memcpy(words, p, sizeof words);
        high |= words[0] | words[1] | words[2] | words[3];
    }
    for (; p < end; ++p)
        high |= static_cast<unsigned char>(*p);
    return (high & 0x8080808080808080ull) == 0;
}

} // namespace

std::string DecodeModuleText(std::string_view bytes, bool *converted)
{
    if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        bytes.remove_prefix(kByteOrderMark.size());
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
    m_linesRead = 0;
    // Text that needs no conversion (the usual case) is kept as read, byte order mark and all;
    // reading starts after the mark.
    const size_t mark = std::string_view(bytes).substr(0, kByteOrderMark.size()) == kByteOrderMark
        ? kByteOrderMark.size()
        : 0;
    const std::string_view body = std::string_view(bytes).substr(mark);
    if (IsAscii(body) || IsValidUtf8(body)) {
        m_text = std::move(bytes);
        m_next = mark;
    } else {
        m_text = DecodeModuleText(bytes);
        // Decoded text already has the mark dropped, so reading starts at 0.
        m_next = 0;
    }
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
    // span stops at the first LF, or at the end. A CR is searched only within it, so in "a\rb\n"
    // the line ends at the CR and "b" is read next.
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
    // CR followed by LF is one terminator: for "a\r\nb" the line is "a" and the next read starts
    // at "b".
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
