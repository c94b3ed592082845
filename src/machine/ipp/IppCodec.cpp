/*
 * Reads and writes the text lines of the machine link. Bytes are passed to LineFramer::Feed, and
 * Next is called until it gives nothing; Next cuts lines at LF and flags those that are too long
 * or not ended by CR. Each line then goes to ParseCommandLine or ParseResponseLine, which check
 * printable characters, length, the five-character tag and the layout before the recursive-descent
 * ItemReader turns the argument text into a tree of Items. The Format functions build the same
 * text back from Tag, Item and ResponseLine values. Every parser reports failure as an empty
 * optional, an error number or a reason text rather than by throwing.
 */
#include "machine/ipp/IppCodec.h"

#include "machine/ipp/IppErrors.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace korvel::ipp {

namespace {

// Plain ASCII comparisons, so any char value is accepted, negative ones included, and the result
// never depends on the locale.
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsAlpha(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Only 32 to 126 pass, so tab, CR, LF and every byte above 127 are rejected.
bool IsPrintable(char c)
{
    return c >= 32 && c <= 126;
}

// The reason is optional: callers may pass a null pointer when they only need the yes or no.
void Say(std::string *why, const char *text)
{
    if (why)
        *why = text;
}

// A recursive-descent reader of items over one line.
class ItemReader
{
public:
    // Holds only a view, so the text must outlive the reader; reading starts at position 0.
    explicit ItemReader(std::string_view text)
        : m_text(text)
    {
    }

    // list -> [item {"," item}] with blanks around commas
    bool ReadList(std::vector<Item> &items, char closer, int depth)
    {
        SkipBlanks();
        // An empty or all-blank list is accepted. The closer is not consumed: ReadArguments steps
        // over the ')' itself, and ParseItems passes '\0' so that only the end of the text ends
        // the top-level list.
        if (AtEnd() || Peek() == closer)
            return true;
        for (;;) {
            Item item;
            if (!ReadItem(item, depth))
                return false;
            items.push_back(std::move(item));
            SkipBlanks();
            if (AtEnd() || Peek() == closer)
                return true;
            if (Peek() != ',')
                return Fail("a comma or the end of the list expected");
            // After a comma another item is required, so "1, )" fails in ReadItem with "an item
            // expected".
            ++m_pos;
            SkipBlanks();
        }
    }

    bool AtEnd() const { return m_pos >= m_text.size(); }
    char Peek() const { return m_text[m_pos]; }
    void SkipBlanks()
    {
        while (!AtEnd() && Peek() == ' ')
            ++m_pos;
    }
    size_t Position() const { return m_pos; }
    const std::string &Why() const { return m_why; }
    // Failures return false up through every nested call, and only the first reason is kept. That
    // is the innermost and most specific one.
    bool Fail(const char *why)
    {
        if (m_why.empty())
            m_why = why;
        return false;
    }

private:
    // item -> String | Number | Name ["(" list ")"]
    bool ReadItem(Item &item, int depth)
    {
        // Depth counts open parentheses, because ReadArguments passes depth + 1. In "((1))" the
        // number is read at depth 2, so an item inside 16 nested parentheses is refused, which
        // bounds the recursion.
        if (depth >= kMaxItemDepth)
            return Fail("items nested too deeply");
        if (AtEnd())
            return Fail("an item expected");
        const char c = Peek();
        if (c == '"')
            return ReadString(item);
        // A sign or a point is enough to start a number here; ReadNumber decides whether it really
        // is one.
        if (IsDigit(c) || c == '+' || c == '-' || c == '.')
            return ReadNumber(item);
        if (IsAlpha(c))
            return ReadNameOrCall(item, depth);
        // A parenthesis without a name is a bare list, stored as a call with an empty name.
        if (c == '(')
            return ReadArguments(item, std::string(), depth);
        return Fail("an item expected");
    }

    bool ReadString(Item &item)
    {
        // Starts just after the opening quote. Strings have no escapes, so the next quote always
        // ends the string and a string can never contain one.
        const size_t start = ++m_pos;
        while (!AtEnd() && Peek() != '"') {
            if (!IsPrintable(Peek()))
                return Fail("an illegal character in a string");
            ++m_pos;
        }
        if (AtEnd())
            return Fail("a string without its closing quote");
        item = Item::MakeString(std::string(m_text.substr(start, m_pos - start)));
        ++m_pos;
        return true;
    }

    // The scan is loose: "1.2.3", a lone "-" and "1e" are taken whole. ParseNumber then rejects
    // them as a whole, so the error is "a malformed number" rather than a comma error further on.
    bool ReadNumber(Item &item)
    {
        const size_t start = m_pos;
        if (Peek() == '+' || Peek() == '-')
            ++m_pos;
        while (!AtEnd() && (IsDigit(Peek()) || Peek() == '.'))
            ++m_pos;
        if (!AtEnd() && (Peek() == 'E' || Peek() == 'e')) {
            ++m_pos;
            if (!AtEnd() && (Peek() == '+' || Peek() == '-'))
                ++m_pos;
            while (!AtEnd() && IsDigit(Peek()))
                ++m_pos;
        }
        const std::string_view text = m_text.substr(start, m_pos - start);
        const std::optional<double> value = ParseNumber(text);
        if (!value)
            return Fail("a malformed number");
        item.kind = ItemKind::Number;
        // The text is kept exactly as written, so FormatItem echoes "1.50" unchanged instead of
        // reformatting the value.
        item.text = std::string(text);
        item.number = *value;
        item.args.clear();
        return true;
    }

    // name -> BasicName {"." BasicName}
    bool ReadName(std::string &name)
    {
        const size_t start = m_pos;
        for (;;) {
            // Every part must start with a letter: "Tool.PtMeasPar.Speed" and "E0553" are names,
            // while "A.1" and a trailing "A." fail.
            if (AtEnd() || !IsAlpha(Peek()))
                return Fail("a name expected");
            while (!AtEnd() && (IsAlpha(Peek()) || IsDigit(Peek())))
                ++m_pos;
            if (AtEnd() || Peek() != '.')
                break;
            ++m_pos;
        }
        name = std::string(m_text.substr(start, m_pos - start));
        return true;
    }

    bool ReadNameOrCall(Item &item, int depth)
    {
        std::string name;
        if (!ReadName(name))
            return false;
        const size_t afterName = m_pos;
        SkipBlanks();
        if (AtEnd() || Peek() != '(') {
            // Blanks are allowed between a name and its '(' ("X (1)" is a call). When no
            // parenthesis follows, the position goes back to just after the name, so the skipped
            // blanks are left unread.
            m_pos = afterName;
            item = Item::MakeName(std::move(name));
            return true;
        }
        return ReadArguments(item, std::move(name), depth);
    }

    // arguments -> "(" list ")"; without a name they are a bare list: (0, 0, 1)
    bool ReadArguments(Item &item, std::string name, int depth)
    {
        ++m_pos;
        std::vector<Item> args;
        if (!ReadList(args, ')', depth + 1))
            return false;
        // ReadList also returns true at the end of the text, so an unclosed "X(1" is caught here.
        if (AtEnd())
            return Fail("a closing parenthesis expected");
        ++m_pos;
        item = Item::MakeCall(std::move(name), std::move(args));
        return true;
    }

    // m_pos is the index of the next unread character; m_why is empty until the first failure.
    std::string_view m_text;
    size_t m_pos = 0;
    std::string m_why;
};

// No escaping is done, so callers must keep quotes out of the text, as FormatResponseLine does.
std::string FormatQuoted(const std::string &text)
{
    return "\"" + text + "\"";
}

} // namespace

std::optional<Tag> ParseTag(std::string_view text)
{
    // Exactly five characters. "00042" is command 42, "E0042" is event 42 and "E0000" is
    // unsolicited. "00000" is refused, and so is a lowercase 'e'.
    if (text.size() != 5)
        return std::nullopt;
    const bool event = text[0] == 'E';
    if (!event && !IsDigit(text[0]))
        return std::nullopt;
    int number = 0;
    for (size_t i = event ? 1 : 0; i < 5; ++i) {
        if (!IsDigit(text[i]))
            return std::nullopt;
        number = number * 10 + (text[i] - '0');
    }
    if (event)
        return Tag {number == 0 ? TagKind::Unsolicited : TagKind::Event, number};
    if (number == 0)
        return std::nullopt;
    return Tag {TagKind::Command, number};
}

std::string FormatTag(Tag tag)
{
    // Eight bytes hold the five characters and the terminator. The modulo keeps the width at five:
    // command 123456 prints "23456" and event 12345 prints "E2345". An unsolicited tag prints
    // "E0000" whatever its number is.
    char text[8];
    if (tag.kind == TagKind::Command)
        std::snprintf(text, sizeof text, "%05d", tag.number % 100000);
    else
        std::snprintf(text, sizeof text, "E%04d",
                      tag.kind == TagKind::Unsolicited ? 0 : tag.number % 10000);
    return text;
}

bool IsNumberText(std::string_view text)
{
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    int digits = 0;
    bool point = false;
    // The loop stops at the second point or at any other character. Leading zeros count as digits.
    // "-1.5E+03", ".5" and "1." pass; "." and "1.2.3" fail.
    for (; i < text.size(); ++i) {
        if (IsDigit(text[i]))
            ++digits;
        else if (text[i] == '.' && !point)
            point = true;
        else
            break;
    }
    if (digits == 0 || digits > kMaxNumberDigits)
        return false;
    if (i == text.size())
        return true;
    if (text[i] != 'E' && text[i] != 'e')
        return false;
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    const size_t exponentStart = i;
    while (i < text.size() && IsDigit(text[i]))
        ++i;
    const size_t exponentDigits = i - exponentStart;
    // The exponent needs one to three digits: "1e" and "1e1234" fail, while "1e-300" passes.
    return i == text.size() && exponentDigits >= 1 && exponentDigits <= 3;
}

std::optional<double> ParseNumber(std::string_view text)
{
    if (!IsNumberText(text))
        return std::nullopt;
    // std::from_chars does not accept a leading '+', so the sign is removed first.
    if (text.front() == '+')
        text.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // std::from_chars leaves the value unchanged when it is out of range, so the result is built
    // by hand: "1e999" gives HUGE_VAL and "-1e-999" gives -0.0. IsNumberText guarantees that a
    // character follows the 'e'.
    if (error == std::errc::result_out_of_range) {
        // Beyond the range of a double: the nearest representable magnitude (or zero).
        const bool negative = text.front() == '-';
        const bool tiny = text.find_first_of("eE") != std::string_view::npos
            && text[text.find_first_of("eE") + 1] == '-';
        value = tiny ? 0.0 : HUGE_VAL;
        return negative ? -value : value;
    }
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::string FormatNumber(double value)
{
    if (!std::isfinite(value))
        return "0";
    // This also catches -0.0, which compares equal to 0, so zero never prints as "-0".
    if (value == 0)
        return "0";
    char text[64];
    auto [end, error] = std::to_chars(text, text + sizeof text, value);
    std::string out(text, end);
    // The shortest round-trip text can exceed 16 digits: 0.1 + 0.2 gives "0.30000000000000004". In
    // that case "%.16g" gives "0.3". The exponent form is the last resort when even that text
    // breaks the digit limit.
    if (error != std::errc() || !IsNumberText(out)) {
        std::snprintf(text, sizeof text, "%.16g", value);
        out = text;
        if (!IsNumberText(out)) {
            std::snprintf(text, sizeof text, "%.15e", value);
            out = text;
        }
    }
    return out;
}

Item Item::MakeNumber(double value)
{
    Item item;
    item.kind = ItemKind::Number;
    // The text is fixed when the item is made. A value that is not finite is stored as 0, to match
    // its "0" text.
    item.text = FormatNumber(value);
    item.number = std::isfinite(value) ? value : 0;
    return item;
}

Item Item::MakeString(std::string text)
{
    Item item;
    item.kind = ItemKind::String;
    item.text = std::move(text);
    return item;
}

Item Item::MakeName(std::string name)
{
    Item item;
    item.kind = ItemKind::Name;
    item.text = std::move(name);
    return item;
}

Item Item::MakeCall(std::string name, std::vector<Item> args)
{
    Item item;
    item.kind = ItemKind::Call;
    item.text = std::move(name);
    item.args = std::move(args);
    return item;
}

std::optional<std::vector<double>> Item::Numbers() const
{
    std::vector<double> numbers;
    // An item with no arguments, or one that is not a call, gives an empty vector rather than
    // nothing.
    numbers.reserve(args.size());
    for (const Item &arg : args) {
        if (arg.kind != ItemKind::Number)
            return std::nullopt;
        numbers.push_back(arg.number);
    }
    return numbers;
}

std::optional<std::vector<Item>> ParseItems(std::string_view text, std::string *why)
{
    ItemReader reader(text);
    std::vector<Item> items;
    if (!reader.ReadList(items, '\0', 0)) {
        if (why)
            *why = reader.Why();
        return std::nullopt;
    }
    reader.SkipBlanks();
    // ReadList stops before the end only at a NUL character, the closer passed above, so anything
    // left over means an embedded NUL or text after it.
    if (!reader.AtEnd()) {
        Say(why, "characters after the last item");
        return std::nullopt;
    }
    return items;
}

std::string FormatItem(const Item &item)
{
    switch (item.kind) {
    case ItemKind::Number:
        // The value is formatted only for a Number item whose text was left empty; parsed items
        // and those from MakeNumber carry their text.
        return item.text.empty() ? FormatNumber(item.number) : item.text;
    case ItemKind::String:
        return FormatQuoted(item.text);
    case ItemKind::Name:
        return item.text;
    case ItemKind::Call:
        // A bare list has an empty name, so it prints as "(0, 0, 1)".
        return item.text + "(" + FormatItems(item.args) + ")";
    }
    return {};
}

std::string FormatItems(const std::vector<Item> &items)
{
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i)
            out += ", ";
        out += FormatItem(items[i]);
    }
    return out;
}

std::vector<std::string> PropertyPath(std::string_view name)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t dot = name.find('.', start);
        // Passing npos as the count takes the rest of the text. "A..B" gives "A", "" and "B", and
        // an empty name gives one empty part.
        parts.emplace_back(name.substr(start, dot == std::string_view::npos ? dot : dot - start));
        if (dot == std::string_view::npos)
            break;
        start = dot + 1;
    }
    return parts;
}

CommandParse ParseCommandLine(std::string_view line)
{
    CommandParse parse;
    // Each failure returns a copy of parse as it stands, so the tag already read goes back with
    // the error number.
    auto fail = [&parse](IppError error, const char *why) {
        parse.error = static_cast<int>(error);
        parse.why = why;
        return parse;
    };
    // The tag is read before any other check, so the error answer can carry the command's tag.
    // E0000 is dropped here because a command may not use it, so errors on such a line go to E0000
    // as unreadable.
    if (line.size() >= 5)
        parse.tag = ParseTag(line.substr(0, 5));
    if (parse.tag && parse.tag->kind == TagKind::Unsolicited)
        parse.tag.reset();
    for (char c : line)
        if (!IsPrintable(c))
            return fail(IppError::IllegalCharacter, "a character outside the printable range");
    if (line.size() > kMaxLineLength)
        return fail(IppError::BufferFull, "the line is too long");
    if (!parse.tag)
        return fail(IppError::IllegalTag, "the line does not begin with a tag");
    if (line.size() < 6 || line[5] != ' ')
        return fail(IppError::NoSpaceAtPos6, "no space after the tag");
    const std::string_view rest = line.substr(6);
    size_t i = 0;
    // The method name is letters, with digits allowed after the first character. A second blank
    // after the tag leaves the name empty and gives IllegalCommand.
    while (i < rest.size() && (IsAlpha(rest[i]) || (i > 0 && IsDigit(rest[i]))))
        ++i;
    if (i == 0)
        return fail(IppError::IllegalCommand, "a method name expected");
    CommandLine command;
    command.tag = *parse.tag;
    command.method = std::string(rest.substr(0, i));
    size_t j = i;
    while (j < rest.size() && rest[j] == ' ')
        ++j;
    if (j >= rest.size() || rest[j] != '(')
        return fail(IppError::IncorrectArguments, "an opening parenthesis expected");
    if (rest.back() != ')')
        return fail(IppError::IncorrectArguments, "the line must end with a closing parenthesis");
    std::string why;
    std::optional<std::vector<Item>> args
        = ParseItems(rest.substr(j + 1, rest.size() - j - 2), &why);
    if (!args) {
        parse.why = why;
        // The error number depends on ItemReader's exact reason texts. A malformed number or any
        // reason that mentions a string gives BadArgument, and every other reason gives
        // IncorrectArguments, so rewording those texts changes the answer.
        parse.error = static_cast<int>(why == "a malformed number"
                                               || why.find("string") != std::string::npos
                                           ? IppError::BadArgument
                                           : IppError::IncorrectArguments);
        return parse;
    }
    command.args = std::move(*args);
    parse.command = std::move(command);
    return parse;
}

std::string FormatCommandLine(const CommandLine &command)
{
    // No CR LF is appended; the caller ends the line.
    return FormatTag(command.tag) + " " + command.method + "(" + FormatItems(command.args) + ")";
}

std::optional<ResponseLine> ParseResponseLine(std::string_view line, std::string *why)
{
    for (char c : line)
        if (!IsPrintable(c)) {
            Say(why, "a character outside the printable range");
            return std::nullopt;
        }
    if (line.size() > kMaxLineLength) {
        Say(why, "the line is too long");
        return std::nullopt;
    }
    ResponseLine response;
    // Unlike a command, a response with no readable tag is simply rejected. E0000 is accepted as a
    // tag here.
    const std::optional<Tag> tag = line.size() >= 5 ? ParseTag(line.substr(0, 5)) : std::nullopt;
    if (!tag) {
        Say(why, "the line does not begin with a tag");
        return std::nullopt;
    }
    response.tag = *tag;
    if (line.size() < 7 || line[5] != ' ') {
        Say(why, "no space after the tag");
        return std::nullopt;
    }
    const char kind = line[6];
    if (kind != '&' && kind != '%' && kind != '#' && kind != '!') {
        Say(why, "an unknown response kind");
        return std::nullopt;
    }
    response.kind = static_cast<ResponseKind>(kind);
    if (response.kind == ResponseKind::Ack || response.kind == ResponseKind::Complete) {
        // An acknowledgement or completion is exactly seven characters, for example "00042 &".
        if (line.size() != 7) {
            Say(why, "characters after an acknowledgement or completion");
            return std::nullopt;
        }
        if (tag->kind == TagKind::Unsolicited) {
            Say(why, "E0000 is only for data and errors");
            return std::nullopt;
        }
        return response;
    }
    if (line.size() < 9 || line[7] != ' ') {
        Say(why, "no space after the response kind");
        return std::nullopt;
    }
    std::optional<std::vector<Item>> items = ParseItems(line.substr(8), why);
    if (!items)
        return std::nullopt;
    // A data line of blanks only parses as an empty list, so it is refused here.
    if (items->empty()) {
        Say(why, "a data line without data");
        return std::nullopt;
    }
    if (response.kind == ResponseKind::Data) {
        response.data = std::move(*items);
        return response;
    }
    // Error(F1, F2, F3, Text): one digit, four digits, the method (quoted or not), the text.
    if (items->size() != 1 || (*items)[0].kind != ItemKind::Call || (*items)[0].text != "Error"
        || (*items)[0].args.size() != 4) {
        Say(why, "an error line is Error(severity, number, method, text)");
        return std::nullopt;
    }
    const std::vector<Item> &args = (*items)[0].args;
    // The check uses the text as written, so the severity "3" passes while "03" or "3.0" fails,
    // and the number must be written with four digits, as in "0042".
    const auto digitsOnly = [](const Item &item, size_t count) {
        if (item.kind != ItemKind::Number || item.text.size() != count)
            return false;
        for (char c : item.text)
            if (!IsDigit(c))
                return false;
        return true;
    };
    if (!digitsOnly(args[0], 1) || !digitsOnly(args[1], 4)
        || (args[2].kind != ItemKind::String && args[2].kind != ItemKind::Name)
        || args[3].kind != ItemKind::String) {
        Say(why, "an error line is Error(digit, four digits, method, \"text\")");
        return std::nullopt;
    }
    // digitsOnly has already limited these to 0 .. 9 and 0 .. 9999, so the casts are exact.
    response.error.severity = static_cast<int>(args[0].number);
    response.error.number = static_cast<int>(args[1].number);
    response.error.method = args[2].text;
    response.error.text = args[3].text;
    return response;
}

std::string FormatResponseLine(const ResponseLine &response)
{
    std::string out = FormatTag(response.tag) + " " + static_cast<char>(response.kind);
    if (response.kind == ResponseKind::Data) {
        out += " " + FormatItems(response.data);
    } else if (response.kind == ResponseKind::Error) {
        char numbers[32];
        // The modulo keeps one digit and four digits, which is what ParseResponseLine's digit
        // check demands.
        std::snprintf(numbers, sizeof numbers, "%d, %04d, ", response.error.severity % 10,
                      response.error.number % 10000);
        // The method goes as a string; a quote inside it would end the string early.
        std::string method = response.error.method;
        // Quotes and unprintable characters are replaced in the method and in the text, so the
        // line always parses back with the same number of arguments.
        for (char &c : method)
            if (c == '"' || !IsPrintable(c))
                c = '#';
        std::string text = response.error.text;
        for (char &c : text)
            if (c == '"' || !IsPrintable(c))
                c = '\'';
        out += " Error(" + std::string(numbers) + FormatQuoted(method) + ", " + FormatQuoted(text)
            + ")";
    }
    return out;
}

ResponseLine MakeAck(Tag tag)
{
    // Aggregate order is tag, kind, data and error; acknowledgements and completions leave the
    // last two empty.
    return ResponseLine {tag, ResponseKind::Ack, {}, {}};
}

ResponseLine MakeComplete(Tag tag)
{
    return ResponseLine {tag, ResponseKind::Complete, {}, {}};
}

ResponseLine MakeData(Tag tag, std::vector<Item> data)
{
    return ResponseLine {tag, ResponseKind::Data, std::move(data), {}};
}

ResponseLine MakeError(Tag tag, int severity, int number, std::string method, std::string text)
{
    return ResponseLine {tag,
                         ResponseKind::Error,
                         {},
                         ErrorReport {severity, number, std::move(method), std::move(text)}};
}

void LineFramer::Feed(std::string_view bytes)
{
    // Consumed bytes are erased only once they make up at least half the buffer. The buffer stays
    // bounded while the cost of erasing is spread over many lines.
    if (m_start > 0 && m_start >= m_buffer.size() / 2) {
        m_buffer.erase(0, m_start);
        m_start = 0;
    }
    m_buffer.append(bytes);
}

std::optional<LineFramer::Line> LineFramer::Next()
{
    for (;;) {
        const size_t newline = m_buffer.find('\n', m_start);
        if (newline == std::string::npos) {
            // Keep at most one line's worth of an unfinished line; the rest is dropped and the
            // line reported too long once its end arrives.
            if (Pending() > kMaxLineLength + 1) {
                m_discarding = true;
                m_buffer.erase(m_start + kMaxLineLength + 1);
            }
            return std::nullopt;
        }
        Line line;
        size_t end = newline;
        // A bare LF, including an empty "\n", still yields the line but with badEnd set. "\r\n"
        // alone gives a valid empty line.
        if (end > m_start && m_buffer[end - 1] == '\r')
            --end;
        else
            line.badEnd = true;
        line.text = m_buffer.substr(m_start, end - m_start);
        m_start = newline + 1;
        // The line that overflowed is returned cut to the maximum and flagged, and the flag ends
        // with it.
        if (m_discarding || line.text.size() > kMaxLineLength) {
            line.tooLong = true;
            line.text.resize(std::min(line.text.size(), kMaxLineLength));
            m_discarding = false;
        }
        return line;
    }
}

} // namespace korvel::ipp
