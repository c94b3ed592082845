/*
 * Implements the built-in scanner component. It holds one line of text, scans tokens from a byte
 * offset with ScanTokenAt, and keeps the text of the last identifier, number and literal. Next
 * remembers the span of the last token, so moving back to its start returns that token again
 * without rescanning.
 */
#include "language/VBToken.h"
#include "automation/TextUtil.h"

namespace korvel {

std::string TokenName(VBToken token)
{
    switch (token) {
    case VBToken::LeftParen:
        return "(";
    case VBToken::RightParen:
        return ")";
    case VBToken::Comma:
        return ",";
    case VBToken::EndOfLine:
        return "EOL";
    case VBToken::Literal:
        return "LITERAL";
    case VBToken::Identifier:
        return "IDENT";
    case VBToken::Number:
        return "NUMBER";
    case VBToken::Equals:
        return "=";
    case VBToken::Apostrophe:
        return "'";
    case VBToken::Reserved:
        return "RESERVED";
    case VBToken::Option:
        return "OPTION";
    case VBToken::Sub:
        return "SUB";
    case VBToken::End:
        return "END";
    case VBToken::Attribute:
        return "ATTRIBUTE";
    case VBToken::UnterminatedLiteral:
        return "UNTERMINATED";
    case VBToken::Other:
        return "OTHER";
    }
    // Codes not listed above, such as a value cast from a component, print as "?" and the number,
    // for example "?12".
    return "?" + std::to_string(static_cast<int32_t>(token));
}

void VBTokenScanner::SetSource(const std::string &text)
{
    SetSourceView(text);
}

void VBTokenScanner::SetSourceView(std::string_view text)
{
    // The text is copied, so the caller's buffer may change afterwards. Setting m_lastStart to -1
    // keeps position 0 of the new line from being taken for a reread.
    m_text.assign(text.data(), text.size());
    m_position = 0;
    m_errorMsg.clear();
    m_lastStart = -1;
    m_repeat = false;
}

int32_t VBTokenScanner::GetToken()
{
    return static_cast<int32_t>(Next());
}

VBToken VBTokenScanner::Next()
{
    // A step back to where the last token began, for example MoveTo(4) after a token spanning 4 to
    // 9, returns that token and jumps to 9. Symbol, number and literal still hold its text.
    if (m_position == m_lastStart) {
        m_position = m_lastEnd;
        m_repeat = true;
        return m_lastToken;
    }
    m_repeat = false;
    m_lastStart = m_position;
    m_lastToken = Scan();
    m_lastEnd = m_position;
    return m_lastToken;
}

VBToken VBTokenScanner::Scan()
{
    size_t pos = static_cast<size_t>(m_position);
    const VBTokenSpan span = ScanTokenAt(m_text, pos);
    const char *text = m_text.data();
    switch (span.token) {
    case VBToken::Identifier:
        // Only the field for the token's kind is overwritten; the others keep the text of earlier
        // tokens.
        m_symbol.assign(text + span.begin, span.end - span.begin);
        MakeUpperAscii(m_symbol);
        break;
    case VBToken::Number:
        m_number.assign(text + span.begin, span.end - span.begin);
        break;
    case VBToken::Literal:
        m_literal.assign(text + span.begin, span.end - span.begin);
        break;
    default:
        break;
    }
    m_position = static_cast<int32_t>(pos);
    return span.token;
}

void VBTokenScanner::PositionWithError(int32_t &position, int16_t &severity, std::string &message)
{
    MoveTo(position, severity, message);
}

void VBTokenScanner::MoveTo(int32_t position, int16_t severity, std::string_view message)
{
    // Clamped into 0 to the text size: -5 becomes 0, and any position past the end becomes the
    // end, where the next token is EndOfLine.
    if (position < 0)
        position = 0;
    if (static_cast<size_t>(position) > m_text.size())
        position = static_cast<int32_t>(m_text.size());
    m_position = position;
    if (severity == 2)
        m_errorMsg.assign(message.data(), message.size());
}

} // namespace korvel
