#pragma once

// The codec of the machine link: tags, the items of commands and data, command lines and
// response lines, and the framing of lines on the byte stream. Pure functions over bytes: every
// parser takes any bytes and either returns a value or says why not; nothing here throws on
// outside input.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvel::ipp {

// The longest line either side sends or accepts, without its CR LF.
constexpr size_t kMaxLineLength = 65536;
// The most digits a number may have.
constexpr int kMaxNumberDigits = 16;
// The deepest nesting of items a parser follows (deeper is a malformed line, never a crash).
constexpr int kMaxItemDepth = 16;

enum class TagKind {
    Command, // 00001 .. 99999, the standard queue
    Event, // E0001 .. E9999, the fast queue
    Unsolicited, // E0000, sent by the server on its own
};

struct Tag
{
    TagKind kind = TagKind::Command;
    int number = 1;

    bool operator==(const Tag &) const = default;
};

// The five characters of a tag, or nothing when they are not one.
std::optional<Tag> ParseTag(std::string_view text);
// "00042", "E0042", "E0000".
std::string FormatTag(Tag tag);

// Whether the text is a number of the protocol: sign, digits with at most one decimal point
// (at least one digit, at most 16), an exponent of one to three digits.
bool IsNumberText(std::string_view text);
// The value of a number text, or nothing when it is not one.
std::optional<double> ParseNumber(std::string_view text);
// The shortest text that reads back as the same value within the 16 digits the protocol allows;
// integral values without a decimal point. Not finite values give "0".
std::string FormatNumber(double value);

enum class ItemKind {
    Number, // text as written, number its value
    String, // text is the content between the quotes
    Name, // a bare name or event tag: MachineCsy, OBB, E0553
    Call, // text is a (dotted) name, args its arguments: X(1), Tool.PtMeasPar.Speed(); an
          // empty name for a bare list (0, 0, 1)
};

struct Item
{
    ItemKind kind = ItemKind::Name;
    std::string text;
    double number = 0;
    std::vector<Item> args;

    static Item MakeNumber(double value);
    static Item MakeString(std::string text);
    static Item MakeName(std::string name);
    static Item MakeCall(std::string name, std::vector<Item> args = {});

    bool operator==(const Item &) const = default;
    // The number arguments of a call, or nothing when one of them is not a number.
    std::optional<std::vector<double>> Numbers() const;
};

// A comma-separated list of items (possibly empty); blanks are allowed around commas, around an
// opening and before a closing parenthesis. On failure why says what is wrong.
std::optional<std::vector<Item>> ParseItems(std::string_view text, std::string *why = nullptr);
std::string FormatItem(const Item &item);
// Items separated by ", ".
std::string FormatItems(const std::vector<Item> &items);

// The dotted parts of a property name: "Tool.PtMeasPar.Speed" gives Tool, PtMeasPar, Speed.
std::vector<std::string> PropertyPath(std::string_view name);

struct CommandLine
{
    Tag tag;
    std::string method;
    std::vector<Item> args;
};

// The outcome of reading a command line: the command, or the error number (IppError) the
// server answers with and whether the tag was readable (else the answer goes to E0000).
struct CommandParse
{
    std::optional<CommandLine> command;
    int error = 0;
    std::optional<Tag> tag;
    std::string why;
};

CommandParse ParseCommandLine(std::string_view line);
std::string FormatCommandLine(const CommandLine &command);

enum class ResponseKind : char {
    Ack = '&',
    Complete = '%',
    Data = '#',
    Error = '!',
};

struct ErrorReport
{
    int severity = 0;
    int number = 0;
    std::string method; // the failing method (or the failing command line, as some servers do)
    std::string text;
};

struct ResponseLine
{
    Tag tag;
    ResponseKind kind = ResponseKind::Ack;
    std::vector<Item> data; // Data lines
    ErrorReport error; // Error lines
};

// A response line without its CR LF, or nothing (why says what is wrong).
std::optional<ResponseLine> ParseResponseLine(std::string_view line, std::string *why = nullptr);
std::string FormatResponseLine(const ResponseLine &response);
ResponseLine MakeAck(Tag tag);
ResponseLine MakeComplete(Tag tag);
ResponseLine MakeData(Tag tag, std::vector<Item> data);
ResponseLine MakeError(Tag tag, int severity, int number, std::string method, std::string text);

// Splits a byte stream into lines at CR LF. A line longer than kMaxLineLength is cut off and
// flagged; a line ended by a bare LF is flagged as ill-terminated (an illegal character).
class LineFramer
{
public:
    struct Line
    {
        std::string text;
        bool tooLong = false;
        bool badEnd = false;
    };

    void Feed(std::string_view bytes);
    // The next complete line, or nothing until more bytes arrive.
    std::optional<Line> Next();
    // Bytes of an unfinished line held back.
    size_t Pending() const { return m_buffer.size() - m_start; }

private:
    std::string m_buffer;
    size_t m_start = 0;
    bool m_discarding = false; // inside a line that was already too long
};

} // namespace korvel::ipp
