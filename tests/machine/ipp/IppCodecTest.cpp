/*
 * Checks the protocol codec's text rules case by case: tags, numbers and their round trip, nested
 * items, property paths, whole command and response lines with the error number a server answers,
 * the CR LF line framer and the error table. The table tests pair an input text with its expected
 * validity and decoded value, and SCOPED_TRACE names the input that fails.
 */
#include "machine/ipp/IppCodec.h"
#include "machine/ipp/IppErrors.h"

#include <gtest/gtest.h>

#include <string>

using namespace korvel::ipp;

namespace {

// kind and number are checked only on valid rows, and every valid tag must format back to its own
// text.
struct TagCase
{
    const char *text;
    bool valid;
    TagKind kind;
    int number;
};

TEST(IppCodecTest, TagsOfBothQueuesAndTheServersOwn)
{
    // A tag is exactly five characters: five digits for a command (00000 refused), or an
    // upper-case E and four digits for an event, where E0000 is the unsolicited tag. Short,
    // six-character, lower-case e and letter-bearing tags are all refused.
    const TagCase cases[] = {
        {"04711", true, TagKind::Command, 4711},
        {"00001", true, TagKind::Command, 1},
        {"99999", true, TagKind::Command, 99999},
        {"E3333", true, TagKind::Event, 3333},
        {"E0000", true, TagKind::Unsolicited, 0},
        {"00000", false, {}, 0},
        {"20", false, {}, 0},
        {"E20", false, {}, 0},
        {"A4711", false, {}, 0},
        {"0001a", false, {}, 0},
        {"e0001", false, {}, 0},
        {"012345", false, {}, 0},
    };
    for (const TagCase &c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<Tag> tag = ParseTag(c.text);
        ASSERT_EQ(tag.has_value(), c.valid);
        if (!c.valid)
            continue;
        EXPECT_EQ(tag->kind, c.kind);
        EXPECT_EQ(tag->number, c.number);
        EXPECT_EQ(FormatTag(*tag), c.text);
    }
}

struct NumberCase
{
    const char *text;
    bool valid;
    double value;
};

TEST(IppCodecTest, NumbersFollowTheProtocolsSyntax)
{
    // From these rows: the sign is optional; up to 16 digits are accepted but 17 are not; a dot
    // may lead or trail but not stand alone; the exponent takes e or E and at most three digits
    // (E002 passes, E0010 fails); a trailing blank is refused.
    const NumberCase cases[] = {
        {"0", true, 0},
        {"+90", true, 90},
        {"-1.2", true, -1.2},
        {"1234567890123456", true, 1234567890123456.0},
        {"12345678901234567", false, 0},
        {"-0000", true, 0},
        {"+0000.5E7", true, 5e6},
        {"3.8E002", true, 380},
        {"-6.382E-012", true, -6.382e-12},
        {"3.9e2", true, 390},
        {".5", true, 0.5},
        {"5.", true, 5},
        {"-.", false, 0},
        {"+", false, 0},
        {"+1.2E", false, 0},
        {"+1.2E0010", false, 0},
        {"0.34.33", false, 0},
        {"1e", false, 0},
        {"", false, 0},
        {"1 ", false, 0},
    };
    for (const NumberCase &c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<double> value = ParseNumber(c.text);
        ASSERT_EQ(value.has_value(), c.valid);
        if (c.valid) {
            EXPECT_DOUBLE_EQ(*value, c.value);
        }
    }
}

TEST(IppCodecTest, FormattedNumbersReadBackExactly)
{
    // Each value must parse back within a relative 1e-15. Whole values are written without a
    // decimal point, so -26 becomes "-26".
    const double values[]
        = {0.0,    1.0,   -26.0,  0.1,        1.0 / 3.0,          -123.456789012345,
           1e-300, 1e300, 2.5e-7, 100000.125, 0.30000000000000004};
    for (double value : values) {
        const std::string text = FormatNumber(value);
        SCOPED_TRACE(text);
        ASSERT_TRUE(IsNumberText(text));
        const std::optional<double> back = ParseNumber(text);
        ASSERT_TRUE(back);
        EXPECT_NEAR(*back, value, std::abs(value) * 1e-15);
    }
    EXPECT_EQ(FormatNumber(-26), "-26");
    EXPECT_EQ(FormatNumber(0.5), "0.5");
}

TEST(IppCodecTest, ItemsNestWithBlanksWhereAllowed)
{
    // Blanks may follow a comma or precede a closing parenthesis. The dotted name Tool.A is a call
    // of its own, and Z(-4.003E-01) decodes to -0.4003.
    const auto items = ParseItems(
        "GoTo(Tool.A(45),Z(-4.003E-01),Y(-0.129), X(+1.245E01), Tool.B(4.0) ), \"a b\", OBB");
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), 3u);
    const Item &go = (*items)[0];
    EXPECT_EQ(go.kind, ItemKind::Call);
    EXPECT_EQ(go.text, "GoTo");
    ASSERT_EQ(go.args.size(), 5u);
    EXPECT_EQ(go.args[0].text, "Tool.A");
    EXPECT_DOUBLE_EQ(go.args[1].args[0].number, -0.4003);
    EXPECT_EQ((*items)[1].kind, ItemKind::String);
    EXPECT_EQ((*items)[1].text, "a b");
    EXPECT_EQ((*items)[2].kind, ItemKind::Name);

    // Each text breaks one rule: a trailing comma, "#", a blank after a dot, a blank inside a
    // number, an unclosed call, an open string, an extra ")", a leading "(" or comma, two items
    // without a comma, a tab in a string, a name starting with a dot. Each one must also come with
    // a reason.
    const char *bad[]
        = {"X(1,)", "X(#)",   "Tool. GoToPar()", "X(+1.2 E2)",   "X(1",       "\"open", "X(1))",
           "(3",    ", X(1)", "X(1) Y(2)",       "Tool,A(3) x(", "X(\"\t\")", ".(1)"};
    for (const char *text : bad) {
        SCOPED_TRACE(text);
        std::string why;
        EXPECT_FALSE(ParseItems(text, &why));
        EXPECT_FALSE(why.empty());
    }
}

// 10000 open calls are refused, while kMaxItemDepth - 1 nested calls, each closed, are accepted.
TEST(IppCodecTest, DeepNestingIsRefusedNotRecursedInto)
{
    std::string deep;
    for (int i = 0; i < 10000; ++i)
        deep += "A(";
    EXPECT_FALSE(ParseItems(deep));
    std::string shallow;
    for (int i = 0; i < kMaxItemDepth - 1; ++i)
        shallow += "A(";
    shallow += std::string(kMaxItemDepth - 1, ')');
    EXPECT_TRUE(ParseItems(shallow));
}

TEST(IppCodecTest, PropertyPathsSplitAtDots)
{
    EXPECT_EQ(PropertyPath("Tool.PtMeasPar.Speed.Max"),
              (std::vector<std::string> {"Tool", "PtMeasPar", "Speed", "Max"}));
    EXPECT_EQ(PropertyPath("X"), (std::vector<std::string> {"X"}));
}

// tagKnown says whether the line's tag could be read even when the line is refused, so an error
// answer can carry it.
struct CommandCase
{
    const char *line;
    int error; // IppError number, 0 for a command
    bool tagKnown;
};

TEST(IppCodecTest, CommandLinesOrTheErrorTheServerAnswers)
{
    // Event-tagged commands are valid. 00000, E0000 and bad tags give IllegalTag with no tag. Six
    // digits give NoSpaceAtPos6 but still read a tag. A tab or a non-ASCII byte gives
    // IllegalCharacter. A missing "()" or a trailing blank gives IncorrectArguments. An empty line
    // gives IllegalTag.
    const CommandCase cases[] = {
        {"00080 PtMeas(X(1.33), Y(-2.6E01), Z(30.998), IJK(2,2,2))", 0, true},
        {"E0490 OnMoveReportE(Time(1), Dis(10), X(), Y(), Z())", 0, true},
        {"00220 GetCsyTransformation(JogDisplayCsy)", 0, true},
        {"00010 StartSession ( )", 0, true},
        {"A2345 GoTo(X(3.1))", static_cast<int>(IppError::IllegalTag), false},
        {"00000 GoTo(X(2.1))", static_cast<int>(IppError::IllegalTag), false},
        {"E0000 AbortE()", static_cast<int>(IppError::IllegalTag), false},
        {"012345 GoTo(X(3.1))", static_cast<int>(IppError::NoSpaceAtPos6), true},
        {"00001 GoTo(X(1))\t", static_cast<int>(IppError::IllegalCharacter), true},
        {"00001 GoTo(X(\xc3\xa9))", static_cast<int>(IppError::IllegalCharacter), true},
        {"05601 ()", static_cast<int>(IppError::IllegalCommand), true},
        {"05501 GoTo(X(1,)", static_cast<int>(IppError::IncorrectArguments), true},
        {"05801 GoTo(X(+1.1.2))", static_cast<int>(IppError::BadArgument), true},
        {"05901 GoTo(\"hello)", static_cast<int>(IppError::BadArgument), true},
        {"00001 Home", static_cast<int>(IppError::IncorrectArguments), true},
        {"00001 Home() ", static_cast<int>(IppError::IncorrectArguments), true},
        {"", static_cast<int>(IppError::IllegalTag), false},
    };
    for (const CommandCase &c : cases) {
        SCOPED_TRACE(c.line);
        const CommandParse parse = ParseCommandLine(c.line);
        EXPECT_EQ(parse.error, c.error) << parse.why;
        EXPECT_EQ(parse.command.has_value(), c.error == 0);
        EXPECT_EQ(parse.tag.has_value(), c.tagKnown);
    }
    const CommandParse move = ParseCommandLine("00080 PtMeas(X(1.33), IJK(0,0,1))");
    ASSERT_TRUE(move.command);
    EXPECT_EQ(move.command->method, "PtMeas");
    // Formatting normalises blanks: each argument comma is followed by one blank.
    EXPECT_EQ(FormatCommandLine(*move.command), "00080 PtMeas(X(1.33), IJK(0, 0, 1))");
}

TEST(IppCodecTest, ResponseLinesOfEachKind)
{
    const auto data = ParseResponseLine("00005 # X(99.93), Y(17.148)");
    ASSERT_TRUE(data);
    EXPECT_EQ(data->kind, ResponseKind::Data);
    ASSERT_EQ(data->data.size(), 2u);
    EXPECT_DOUBLE_EQ(data->data[1].args[0].number, 17.148);

    // The error number is written with four digits; 0500 reads back as 500.
    const auto error = ParseResponseLine("E0000 ! Error(3, 0500, HealthCheck, \"Emergency stop\")");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->tag.kind, TagKind::Unsolicited);
    EXPECT_EQ(error->error.severity, 3);
    EXPECT_EQ(error->error.number, 500);
    EXPECT_EQ(error->error.method, "HealthCheck");
    EXPECT_EQ(error->error.text, "Emergency stop");

    // Quotes inside the method text are written as "#" and inside the message as an apostrophe,
    // and the number is padded to four digits, so 6 becomes "0006". The line must parse back.
    const ResponseLine made = MakeError(Tag {TagKind::Command, 7}, 2, 6, "GoTo(\"x\")", "a\"b");
    const std::string line = FormatResponseLine(made);
    EXPECT_EQ(line, "00007 ! Error(2, 0006, \"GoTo(#x#)\", \"a'b\")");
    EXPECT_TRUE(ParseResponseLine(line));
    EXPECT_EQ(FormatResponseLine(MakeAck(Tag {TagKind::Event, 20})), "E0020 &");

    // Refused: no blank after the marker, an unknown "$" marker, "#" written without a blank or
    // tag, an unsolicited ack, a blank after "Tool.", 17 digits, an exponent of four digits, a
    // severity with a leading zero, an error number not written with four digits, an Error with
    // too few arguments, a non-Error after "!" and an empty data line.
    const char *bad[] = {
        "03101 &start",
        "03102 %oops",
        "03103 $ X(3)",
        "03104 #X(3)",
        "033A1 # \"x\"",
        "03302# X(3)",
        "E0000 &",
        "A3304 # X(2)",
        "03401 # Tool. GoToPars(\"x\")",
        "02903 # X(12345678901234567)",
        "02904 # X(17.2E1234)",
        "00603 ! Error(01, 0512, \"me\", \"No daemons are active\")",
        "00604 ! Error(1, 512, \"me\", \"No daemons are active\")",
        "00601 ! Error(1, 0512, \"start\")",
        "00602 ! Tool(1, 0512, \"me\", \"No daemons are active\")",
        "00001 #",
        "00001 # ",
    };
    for (const char *text : bad) {
        SCOPED_TRACE(text);
        std::string why;
        EXPECT_FALSE(ParseResponseLine(text, &why));
        EXPECT_FALSE(why.empty());
    }
}

TEST(IppCodecTest, FramerSplitsAtCrLfAndFlagsTheRest)
{
    // Lines end at CR LF; a partial line stays pending across Feed calls, so "%\r" alone yields
    // nothing until its "\n" arrives.
    LineFramer framer;
    framer.Feed("00001 &\r\n00001 ");
    auto first = framer.Next();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->text, "00001 &");
    EXPECT_FALSE(first->badEnd);
    EXPECT_FALSE(framer.Next());
    framer.Feed("%\r");
    EXPECT_FALSE(framer.Next());
    framer.Feed("\nbare\n");
    EXPECT_EQ(framer.Next()->text, "00001 %");
    // "bare" ends with a lone LF, so it is still returned as a line but flagged badEnd.
    auto bare = framer.Next();
    ASSERT_TRUE(bare);
    EXPECT_TRUE(bare->badEnd);

    // An over-long line keeps at most kMaxLineLength + 1 bytes pending. When its CR LF arrives it
    // is reported as tooLong, and the line after it frames normally.
    framer.Feed(std::string(kMaxLineLength + 10, 'x'));
    EXPECT_FALSE(framer.Next());
    framer.Feed(std::string(kMaxLineLength, 'y'));
    EXPECT_FALSE(framer.Next());
    EXPECT_LE(framer.Pending(), kMaxLineLength + 1);
    framer.Feed("\r\n00002 &\r\n");
    auto longLine = framer.Next();
    ASSERT_TRUE(longLine);
    EXPECT_TRUE(longLine->tooLong);
    EXPECT_EQ(framer.Next()->text, "00002 &");
}

TEST(IppErrorsTest, TheTableKnowsSeveritiesAndTexts)
{
    EXPECT_EQ(Info(IppError::EmergencyStop).severity, 3);
    EXPECT_STREQ(Info(IppError::UseClearAllErrorsToContinue).text,
                 "Use ClearAllErrors to continue");
    EXPECT_EQ(Info(IppError::ArgumentOutOfRange).severity, 1);
    // Numbers that are not in the table give nullptr rather than an entry.
    EXPECT_EQ(FindIppError(8888), nullptr);
}

} // namespace
