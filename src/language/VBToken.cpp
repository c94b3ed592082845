#include "language/VBToken.h"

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
    return "?" + std::to_string(static_cast<int32_t>(token));
}

namespace {

bool IsBlank(unsigned char c)
{
    return c == ' ' || c == '\t';
}

bool IsDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

bool IsIdentifierStart(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0x80;
}

bool IsIdentifierPart(unsigned char c)
{
    return IsIdentifierStart(c) || IsDigit(c) || c == '_';
}

} // namespace

void VBTokenScanner::SetSource(const std::string &text)
{
    SetSourceView(text);
}

void VBTokenScanner::SetSourceView(std::string_view text)
{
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
    const size_t size = m_text.size();
    size_t pos = static_cast<size_t>(m_position);
    while (pos < size && IsBlank(static_cast<unsigned char>(m_text[pos])))
        ++pos;
    if (pos >= size) {
        m_position = static_cast<int32_t>(size);
        return VBToken::EndOfLine;
    }
    const char *text = m_text.data();
    const unsigned char c = static_cast<unsigned char>(text[pos]);
    const size_t start = pos;
    VBToken token;
    if (IsIdentifierStart(c)) {
        ++pos;
        while (pos < size && IsIdentifierPart(static_cast<unsigned char>(text[pos])))
            ++pos;
        m_symbol.assign(text + start, pos - start);
        for (char &ch : m_symbol)
            if (ch >= 'a' && ch <= 'z')
                ch = static_cast<char>(ch - 'a' + 'A');
        token = VBToken::Identifier;
    } else if (IsDigit(c) || (c == '.' && pos + 1 < size && IsDigit(text[pos + 1]))) {
        while (pos < size && IsDigit(text[pos]))
            ++pos;
        if (pos + 1 < size && text[pos] == '.' && IsDigit(text[pos + 1])) {
            ++pos;
            while (pos < size && IsDigit(text[pos]))
                ++pos;
        } else if (pos < size && text[pos] == '.') {
            ++pos; // "1." is a number too
        }
        if (pos < size && (text[pos] == 'E' || text[pos] == 'e')) {
            size_t exponent = pos + 1;
            if (exponent < size && (text[exponent] == '+' || text[exponent] == '-'))
                ++exponent;
            if (exponent < size && IsDigit(text[exponent])) {
                pos = exponent;
                while (pos < size && IsDigit(text[pos]))
                    ++pos;
            }
        }
        m_number.assign(text + start, pos - start);
        token = VBToken::Number;
    } else if (c == '"') {
        const size_t close = m_text.find('"', pos + 1);
        if (close == std::string::npos) {
            pos = size;
            token = VBToken::UnterminatedLiteral;
        } else {
            m_literal.assign(text + pos + 1, close - pos - 1);
            pos = close + 1;
            token = VBToken::Literal;
        }
    } else {
        ++pos;
        switch (c) {
        case '(':
            token = VBToken::LeftParen;
            break;
        case ')':
            token = VBToken::RightParen;
            break;
        case ',':
            token = VBToken::Comma;
            break;
        case '=':
            token = VBToken::Equals;
            break;
        case '\'':
            token = VBToken::Apostrophe;
            break;
        default:
            token = VBToken::Other;
            break;
        }
    }
    m_position = static_cast<int32_t>(pos);
    return token;
}

void VBTokenScanner::PositionWithError(int32_t &position, int16_t &severity, std::string &message)
{
    MoveTo(position, severity, message);
}

void VBTokenScanner::MoveTo(int32_t position, int16_t severity, std::string_view message)
{
    if (position < 0)
        position = 0;
    if (static_cast<size_t>(position) > m_text.size())
        position = static_cast<int32_t>(m_text.size());
    m_position = position;
    if (severity == 2)
        m_errorMsg.assign(message.data(), message.size());
}

} // namespace korvel
