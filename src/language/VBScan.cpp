/*
 * Classifies the identifiers that the scanner component returns as structural keywords, reserved
 * words or plain identifiers, and passes every other scanner call on to the component. When the
 * registry returns the built-in VBTokenScanner, VBScan calls it directly through m_builtIn, which
 * avoids string copies; any other component is reached through the ScannerComponent interface.
 * Classification uses a reserved-word hash table that is built on first use, plus a mask per first
 * letter that turns most identifiers away before any hashing. Keywords are tested before the
 * reserved table, so SUB and END come out as keywords even though both are also reserved words.
 */
#include "language/VBScan.h"

#include "automation/ComponentRegistry.h"
#include "automation/TextUtil.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace korvel {

namespace {

// The reserved words, "|"-separated with a "|" at each end, matched as "|" + word + "|".
constexpr std::string_view kReservedWords[] = {
    "|ABS|AND|APPACTIVATE|ARRAY|ASC|ATN|BASE|BEEP|BOOLEAN|BRANCH|BYTE|CALL|CASE|CBOOL|CBYTE|"
    "CCUR|CDATE|CDBL|CHDIR|CHDRIVE|CHOOSE|CHR|CINT|CIRCLE|CLEAR|CLNG|CLOSE|COMMAND|COMPARE|",
    "|CONST|COS|CREATEOBJECT|CSNG|CSTR|CURDIR|CURRENCY|CVAR|CVERR|DATE|DATEADD|DATEDIFF|"
    "DATEPART|DATESERIAL|DATEVALUE|DDB|DEFTYPE|DIM|DIR|DO|DOEVENTS|DOUBLE|EACH|ELSE|END|",
    "|ENVIRON|EOF|EQV|ERASE|ERR|ERRO|ERROR|EXIT|EXP|EXPLICIT|FILEATTR|FILECOPY|FILEDATETIME|"
    "FILELEN|FIX|FOR|FORMAT|FREEFILE|FUNCTION|FV|GET|GETATTR|GETOBJECT|GOSUB|GOTO|HEX|HOUR|",
    "|IF|IMP|INPUT|INSTR|INT|INTEGER|IPMT|IRR|IS|ISARRAY|ISDATE|ISEMPTY|ISERROR|ISMISSING|"
    "ISNULL|ISNUMERIC|ISOBJECT|KILL|LBOUND|LCASE|LEFT|LEN|LET|LIKE|LINE|LOC|LOCK|LOF|LOG|",
    "|LONG|LOOP|LSET|LTRIM|ME|MID|MINUTE|MIRR|MKDIR|MOD|MODULE|MONTH|NAME|NEW|NEXT|NOT|NOW|"
    "NPER|NPV|OBJECT|OCT|ON|OPEN|OPTION|OR|PMT|PPMT|PRINT|PRIVATE|PROPERTY|PSET|PUBLIC|PUT|PV|",
    "|QBCOLOR|RAISE|RANDOMIZE|RATE|REDIM|RESET|RESUME|RETURN|RGB|RIGHT|RMDIR|RND|RSET|RTRIM|"
    "SECOND|SEEK|SELECT|SENDKEYS|SET|SETATTR|SGN|SHELL|SIN|SINGLE|SLN|SPACE|SPC|SQR|STATIC|",
    "|STOP|STR|STRCOMP|STRCONV|STRING|SUB|SWITCH|SYD|TAB|TAN|THEN|TIME|TIMER|TIMESERIAL|"
    "TIMEVALUE|TRIM|TYPENAME|UBOUND|UCASE|UNLOCK|VAL|VARIANT|VARTYPE|WEEKDAY|WEND|WHILE|WIDTH|"
    "WITH|WRITE|XOR|YEAR|",
};

// The words of the strings above in an open-addressing hash table: looking a word up in it
// answers what searching for "|" + word + "|" in them answers (a scanned word never holds "|"),
// without scanning 1,400 characters for every identifier.
class ReservedTable
{
public:
    ReservedTable()
    {
        for (std::string_view group : kReservedWords) {
            // Start skips each group's leading bar, and each word ends at the next bar. For
            // "|ABS|AND|" the words are ABS and AND; start then equals the size and the loop
            // stops. Every group ends in a bar, so find never returns npos here.
            size_t start = 1;
            while (start < group.size()) {
                const size_t bar = group.find('|', start);
                Insert(group.substr(start, bar - start));
                start = bar + 1;
            }
        }
        // Only the lengths of the keywords are noted. ATTRIBUTE is not a reserved word, and
        // without its bit MayBeWord would reject it before KeywordOf could see it.
        for (std::string_view keyword : {"SUB", "END", "OPTION", "ATTRIBUTE"})
            NoteLength(keyword);
    }

    // False when no keyword or reserved word has this first letter (any case) and length: the
    // symbol is then a plain identifier without looking further.
    bool MayBeWord(char first, size_t length) const
    {
        first = UpperAscii(first);
        // The length test also keeps the shift below inside the 16-bit mask.
        if (first < 'A' || first > 'Z' || length > kLongest)
            return false;
        // Bit n of a letter's mask is set when some word starting with that letter has n
        // characters. For "X1" the X mask holds only bit 3 (XOR), so the answer is false without
        // hashing.
        return (m_lengths[first - 'A'] >> length) & 1u;
    }

    bool Contains(std::string_view word) const
    {
        if (word.empty() || word.size() > kLongest)
            return false;
        // Linear probing: an empty slot ends the search. The table holds fewer words than slots,
        // so an empty slot is always reached and the loop terminates.
        for (size_t slot = Hash(word) & kMask;; slot = (slot + 1) & kMask) {
            if (m_slots[slot].empty())
                return false;
            if (m_slots[slot] == word)
                return true;
        }
    }

private:
    static constexpr size_t kSlots = 1024; // a power of two, five times the number of words
    static constexpr size_t kMask = kSlots - 1;
    static constexpr size_t kLongest = 12; // "CREATEOBJECT", "FILEDATETIME"

    static size_t Hash(std::string_view word)
    {
        uint32_t hash = 2166136261u; // FNV-1a
        for (const char c : word)
            hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
        return hash;
    }

    // Expects an upper-case ASCII first letter, which every stored word and keyword has.
    void NoteLength(std::string_view word) { m_lengths[word[0] - 'A'] |= 1u << word.size(); }

    void Insert(std::string_view word)
    {
        NoteLength(word);
        // Insert probes the same way Contains does, so each word lies on the probe path that
        // Contains follows.
        size_t slot = Hash(word) & kMask;
        while (!m_slots[slot].empty())
            slot = (slot + 1) & kMask;
        m_slots[slot] = word;
    }

    // The views point into the kReservedWords literals, which live for the whole program.
    std::array<std::string_view, kSlots> m_slots {};
    std::array<uint16_t, 26> m_lengths {}; // bit n: a word of n letters
};

const ReservedTable &Reserved()
{
    // Built once on first use; C++ initialises a function-local static exactly once, even with
    // several threads.
    static const ReservedTable table;
    return table;
}

VBToken KeywordOf(std::string_view symbol)
{
    // Four entries, compared without regard to case.
    switch (symbol.size()) {
    case 3:
        if (EqualsNoCase(symbol, "SUB"))
            return VBToken::Sub;
        if (EqualsNoCase(symbol, "END"))
            return VBToken::End;
        break;
    case 6:
        if (EqualsNoCase(symbol, "OPTION"))
            return VBToken::Option;
        break;
    case 9:
        if (EqualsNoCase(symbol, "ATTRIBUTE"))
            return VBToken::Attribute;
        break;
    default:
        break;
    }
    return VBToken::Identifier;
}

VBToken Classify(std::string_view symbol)
{
    // "END" passes the E mask and KeywordOf returns End, so the table is never consulted. "FOR"
    // gets Identifier from KeywordOf and Reserved from Contains. "FOO" passes the mask (FIX, FOR)
    // but fails Contains, so it stays Identifier.
    if (symbol.empty() || !Reserved().MayBeWord(symbol[0], symbol.size()))
        return VBToken::Identifier;
    const VBToken keyword = KeywordOf(symbol);
    if (keyword != VBToken::Identifier)
        return keyword;
    // Contains compares exactly, so the symbol must already be upper case, as scanner symbols and
    // ClassifyIdentifier's buffer are.
    if (Reserved().Contains(symbol))
        return VBToken::Reserved;
    return VBToken::Identifier;
}

} // namespace

VBScan::VBScan() = default;
VBScan::~VBScan() = default;

void VBScan::Initialize()
{
    Initialize(ComponentRegistry::Instance().CreateAs<ScannerComponent>(kScannerProgId));
}

void VBScan::Initialize(std::shared_ptr<ScannerComponent> component)
{
    m_component = std::move(component);
    // Set only when the component is a VBTokenScanner (VBScanComponent included). Any other
    // component leaves it null, and every call then goes through the interface.
    m_builtIn = dynamic_cast<VBTokenScanner *>(m_component.get());
}

void VBScan::Terminate()
{
    // The raw pointer is cleared before the component is released, so it never points at a freed
    // object.
    m_builtIn = nullptr;
    m_component.reset();
}

VBToken VBScan::GetToken()
{
    // When the scanner reports a reread after a step back, its symbol is unchanged, so m_lastClass
    // is reused instead of classifying again.
    if (m_builtIn) {
        const VBToken token = m_builtIn->Next();
        if (token != VBToken::Identifier)
            return token;
        // Read again after a step back: the same identifier, classified already.
        if (!m_builtIn->LastWasRepeat())
            m_lastClass = Classify(m_builtIn->SymbolRef());
        return m_lastClass;
    }
    // The component returns plain int codes; its identifiers are classified from the upper-case
    // Symbol.
    const auto token = static_cast<VBToken>(m_component->GetToken());
    if (token != VBToken::Identifier)
        return token;
    return Classify(m_component->Symbol());
}

void VBScan::Source(const std::string &text)
{
    if (m_builtIn)
        m_builtIn->SetSourceView(text);
    else
        m_component->SetSource(text);
}

std::string VBScan::Symbol()
{
    std::string symbol = m_builtIn ? m_builtIn->SymbolRef() : m_component->Symbol();
    // The built-in scanner is the component itself, so this call reaches it on both paths.
    m_component->SetComplexLiterals(false);
    return symbol;
}

std::string VBScan::Literal()
{
    return m_builtIn ? m_builtIn->LiteralRef() : m_component->Literal();
}

std::string VBScan::Number()
{
    return m_builtIn ? m_builtIn->NumberRef() : m_component->Number();
}

int32_t VBScan::Position()
{
    // Used on both paths; for the built-in scanner this returns its own position field.
    return m_component->Position();
}

void VBScan::PositionWithError(int32_t position, int16_t severity, std::string_view message)
{
    if (m_builtIn) {
        m_builtIn->MoveTo(position, severity, message);
        return;
    }
    // The interface takes references, so the message is copied into a string here; the built-in
    // path passes the view directly.
    std::string text(message);
    m_component->PositionWithError(position, severity, text);
}

std::string VBScan::ErrorMsg()
{
    return m_component->ErrorMsg();
}

VBToken VBScan::ClassifySymbol(std::string_view symbol)
{
    return Classify(symbol);
}

VBToken VBScan::ClassifyIdentifier(std::string_view text)
{
    const ReservedTable &table = Reserved();
    if (text.empty())
        return VBToken::Identifier;
    if (!table.MayBeWord(text[0], text.size()))
        return VBToken::Identifier;
    char upper[16]; // MayBeWord is false for anything longer than the longest word
    // Upper-cases into the stack buffer so that Contains, which compares exactly, sees the form
    // the scanner produces.
    for (size_t i = 0; i < text.size(); ++i)
        upper[i] = UpperAscii(text[i]);
    return Classify(std::string_view(upper, text.size()));
}

bool VBScan::IsReservedWord(std::string_view word)
{
    // Exact match: "SUB" is found, "sub" is not.
    return Reserved().Contains(word);
}

VBToken VBScan::KeywordCode(const std::string &symbol)
{
    // Only the four keywords count: "FOR" gives Identifier here although it is reserved.
    return KeywordOf(symbol);
}

} // namespace korvel
