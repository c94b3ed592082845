#pragma once

// UTF-8 and Windows-1252: the two encodings text files of this system come in. Text inside
// the program is UTF-8; files written on the original platform are Windows-1252 and are
// converted when read.

#include <string>
#include <string_view>

namespace korvel {

// Appends the UTF-8 form of a code point (U+0000 to U+10FFFF).
void AppendUtf8(std::string &out, char32_t codePoint);
// The code point of a Windows-1252 byte; the five bytes it leaves undefined map to the C1
// controls of the same number, as the platform's own conversion does.
char32_t Windows1252CodePoint(unsigned char byte);
// True when bytes are well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool IsValidUtf8(std::string_view bytes);
// Bytes as UTF-8: a view of bytes when they are valid UTF-8 (converted false), otherwise their
// conversion from Windows-1252 into storage, and a view of it (converted true).
std::string_view DecodeLegacyTextInto(std::string_view bytes, std::string &storage,
                                      bool &converted);
// Bytes as UTF-8: unchanged when they are valid UTF-8, otherwise converted from Windows-1252.
std::string DecodeLegacyText(std::string_view bytes, bool *converted = nullptr);

} // namespace korvel
