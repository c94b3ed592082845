#pragma once

#include "automation/ScannerComponent.h"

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
