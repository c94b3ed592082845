#pragma once

#include "automation/ScannerComponent.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace korvel {

// Token codes of the part-program scanner. The first group comes from the scanner component;
// the keyword codes 50 to 54 are added by VBScan on top of identifiers. Any code that is not
// listed here is a character or construct the parser does not accept.
// ORDER TOKEN: TokenName() lists these codes; keep both in step.
enum class VBToken : int32_t {
    LeftParen = 0, // "("
    RightParen = 2, // ")"
    Comma = 4, // ","
    EndOfLine = 6,
    Literal = 7, // a double-quoted text
    Identifier = 8, // neither keyword nor reserved word (after VBScan)
    Number = 9,
    Equals = 28, // "="
    Apostrophe = 37, // "'"
    Reserved = 50,
    Option = 51,
    Sub = 52,
    End = 53,
    Attribute = 54,
    // Codes the built-in scanner component gives to what the parser never accepts.
    UnterminatedLiteral = 90, // a double quote without its closing partner
    Other = 99, // any other character
};

// Where one token is in a line: its code as the scanner component gives it (identifiers are
// Identifier, not yet classified), and its text: for a literal the text between the quotes,
// otherwise the token as written (empty at the end of the line).
struct VBTokenSpan
{
    VBToken token;
    size_t begin;
    size_t end;
};

namespace token_detail {

inline bool IsBlank(unsigned char c)
{
    return c == ' ' || c == '\t';
}

inline bool IsDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

inline bool IsIdentifierStart(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0x80;
}

// Bytes that continue an identifier (letters, digits, "_" and every byte from 0x80 up), looked
// up instead of tested: identifiers are most of what a line holds.
struct IdentifierPartTable
{
    bool part[256] {};
    constexpr IdentifierPartTable()
    {
        for (int c = 0; c < 256; ++c)
            part[c] = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0x80
                || (c >= '0' && c <= '9') || c == '_';
    }
};
inline constexpr IdentifierPartTable kIdentifierPart;

} // namespace token_detail

// Scans the token at pos by the rules of VBTokenScanner below and moves pos past it. Shared by
// the scanner component and the module loader's line compiler, so that both read a line alike;
// inline, as it runs for every token of a program being loaded.
inline VBTokenSpan ScanTokenAt(std::string_view text, size_t &pos)
{
    const size_t size = text.size();
    while (pos < size && token_detail::IsBlank(static_cast<unsigned char>(text[pos])))
        ++pos;
    if (pos >= size) {
        pos = size;
        return {VBToken::EndOfLine, size, size};
    }
    const unsigned char c = static_cast<unsigned char>(text[pos]);
    const size_t start = pos;
    if (token_detail::IsIdentifierStart(c)) {
        ++pos;
        while (pos < size
               && token_detail::kIdentifierPart.part[static_cast<unsigned char>(text[pos])])
            ++pos;
        return {VBToken::Identifier, start, pos};
    }
    if (token_detail::IsDigit(c)
        || (c == '.' && pos + 1 < size && token_detail::IsDigit(text[pos + 1]))) {
        while (pos < size && token_detail::IsDigit(text[pos]))
            ++pos;
        if (pos + 1 < size && text[pos] == '.' && token_detail::IsDigit(text[pos + 1])) {
            ++pos;
            while (pos < size && token_detail::IsDigit(text[pos]))
                ++pos;
        } else if (pos < size && text[pos] == '.') {
            ++pos; // "1." is a number too
        }
        if (pos < size && (text[pos] == 'E' || text[pos] == 'e')) {
            size_t exponent = pos + 1;
            if (exponent < size && (text[exponent] == '+' || text[exponent] == '-'))
                ++exponent;
            if (exponent < size && token_detail::IsDigit(text[exponent])) {
                pos = exponent;
                while (pos < size && token_detail::IsDigit(text[pos]))
                    ++pos;
            }
        }
        return {VBToken::Number, start, pos};
    }
    if (c == '"') {
        const size_t close = text.find('"', pos + 1);
        if (close == std::string_view::npos) {
            pos = size;
            return {VBToken::UnterminatedLiteral, start, size};
        }
        pos = close + 1;
        return {VBToken::Literal, start + 1, close};
    }
    ++pos;
    switch (c) {
    case '(':
        return {VBToken::LeftParen, start, pos};
    case ')':
        return {VBToken::RightParen, start, pos};
    case ',':
        return {VBToken::Comma, start, pos};
    case '=':
        return {VBToken::Equals, start, pos};
    case '\'':
        return {VBToken::Apostrophe, start, pos};
    default:
        return {VBToken::Other, start, pos};
    }
}

// A short name of a token code for messages and the disassembly ("IDENT", "(", ...); "?" + code
// for codes not listed above.
std::string TokenName(VBToken token);

// The scanner component of this system (the implementation behind "DIDizi.Scanner"). It scans
// one line at a time:
//   - blanks (spaces and tabs) are skipped; the end of the text gives EndOfLine, again and again;
//   - an identifier is an ASCII letter (or any byte from 0x80 up, so UTF-8 letters count)
//     followed by letters, digits, "_" and such bytes; Symbol is it in upper case (ASCII);
//   - a number is digits with an optional "." fraction and an optional exponent ("E", an
//     optional sign, digits), or "." followed by digits; Number is it as written;
//   - a literal runs from a double quote to the next one, without any escape; Literal is the
//     text between them; a missing closing quote gives UnterminatedLiteral;
//   - "(", ")", ",", "=" and "'" are one-character tokens; the apostrophe does not end the scan;
//   - any other character is Other, one character long.
// Position is the byte offset of the read position in the line.
class VBTokenScanner : public ScannerComponent
{
public:
    void SetSource(const std::string &text) override;
    int32_t GetToken() override;
    std::string Symbol() override { return m_symbol; }
    std::string Literal() override { return m_literal; }
    std::string Number() override { return m_number; }
    int32_t Position() override { return m_position; }
    void PositionWithError(int32_t &position, int16_t &severity, std::string &message) override;
    std::string ErrorMsg() override { return m_errorMsg; }
    void SetComplexLiterals(bool value) override { m_complexLiterals = value; }

    // The same state without copies, for VBScan's fast path.
    VBToken Next();
    void SetSourceView(std::string_view text);
    const std::string &SymbolRef() const { return m_symbol; }
    const std::string &LiteralRef() const { return m_literal; }
    const std::string &NumberRef() const { return m_number; }
    const std::string &ErrorMsgRef() const { return m_errorMsg; }
    void MoveTo(int32_t position, int16_t severity, std::string_view message);
    bool ComplexLiterals() const { return m_complexLiterals; }
    // True when the last Next() read again the token read just before it (after a step back),
    // so that Symbol, Literal and Number are still those of that token.
    bool LastWasRepeat() const { return m_repeat; }

private:
    VBToken Scan();

    std::string m_text;
    int32_t m_position = 0;
    std::string m_symbol;
    std::string m_literal;
    std::string m_number;
    std::string m_errorMsg;
    bool m_complexLiterals = true;
    // The last token read: a step back to its start reads it again without scanning.
    int32_t m_lastStart = -1;
    int32_t m_lastEnd = 0;
    VBToken m_lastToken = VBToken::EndOfLine;
    bool m_repeat = false;
};

} // namespace korvel
