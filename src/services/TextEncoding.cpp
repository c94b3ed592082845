/*
 * Converts file bytes to UTF-8. Input that passes the strict UTF-8 check is used as is; anything
 * else is treated as Windows-1252 and re-encoded byte by byte. DecodeLegacyTextInto returns a view
 * into either the input or the caller's storage, so the view is valid only while that buffer lives
 * unchanged. DecodeLegacyText wraps it and returns an owned string.
 */
#include "services/TextEncoding.h"

#include <cstddef>

namespace korvel {

namespace {

// Code points of Windows-1252 0x80 to 0x9F.
constexpr char32_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

void AppendUtf8(std::string &out, char32_t cp)
{
    // Example: U+00E9 is encoded as the two bytes C3 A9.
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

char32_t Windows1252CodePoint(unsigned char byte)
{
    // Only 0x80 to 0x9F go through the table; every other byte maps to the code point of the same
    // value.
    return byte >= 0x80 && byte < 0xA0 ? kWindows1252High[byte - 0x80] : char32_t(byte);
}

bool IsValidUtf8(std::string_view bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *end = p + bytes.size();
    while (p < end) {
        const unsigned char lead = *p;
        if (lead < 0x80) {
            ++p;
            continue;
        }
        size_t length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        // C0 and C1 could only start overlong two-byte forms, so they are rejected. So are F5 and
        // above, and a stray continuation byte (80 to BF) in lead position.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0)
                low = 0xA0; // overlong
            else if (lead == 0xED)
                high = 0x9F; // surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0)
                low = 0x90; // overlong
            else if (lead == 0xF4)
                high = 0x8F; // past U+10FFFF
        } else {
            return false;
        }
        // A sequence cut off by the end of the input fails the check.
        if (static_cast<size_t>(end - p) < length)
            return false;
        // Only the second byte has a narrowed range; any later bytes are plain continuation bytes.
        if (p[1] < low || p[1] > high)
            return false;
        for (size_t i = 2; i < length; ++i)
            if (p[i] < 0x80 || p[i] > 0xBF)
                return false;
        p += length;
    }
    return true;
}

std::string_view DecodeLegacyTextInto(std::string_view bytes, std::string &storage, bool &converted)
{
    converted = !IsValidUtf8(bytes);
    if (!converted)
        return bytes;
    storage.clear();
    // A rough estimate only: each byte of 0x80 or above grows to two or three bytes, so the string
    // may still reallocate.
    storage.reserve(bytes.size() + bytes.size() / 4);
    for (unsigned char byte : bytes)
        AppendUtf8(storage, Windows1252CodePoint(byte));
    return storage;
}

std::string DecodeLegacyText(std::string_view bytes, bool *converted)
{
    std::string storage;
    bool wasConverted = false;
    const std::string_view text = DecodeLegacyTextInto(bytes, storage, wasConverted);
    if (converted)
        *converted = wasConverted;
    // Storage is moved out to avoid a copy; the valid case copies from the view.
    return wasConverted ? std::move(storage) : std::string(text);
}

} // namespace korvel
