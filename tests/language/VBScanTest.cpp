// The token scanner: the component's tokens and VBScan's keyword and reserved-word layer.
#include "LanguageTestSupport.h"

#include "automation/NumberedError.h"
#include "support/Raised.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvel {
namespace {

using test::MakeScan;

// Every token of a line up to and including the first end of line, as "code" or
// "code:text" where the token has a text (identifier and reserved words: Symbol, literal:
// Literal, number: Number).
std::string Tokens(VBScan &scan, const std::string &line)
{
    scan.Source(line);
    std::string result;
    // The guard stops after 100 tokens, so a scanner that never reports end of line ends the
    // string with a marker instead of looping forever.
    for (int guard = 0; guard < 100; ++guard) {
        const VBToken token = scan.GetToken();
        if (!result.empty())
            result += " ";
        result += std::to_string(static_cast<int32_t>(token));
        // Only the identifier, reserved-word and keyword tokens and the literal and number tokens
        // carry a text; all others are written as their code alone.
        switch (token) {
        case VBToken::Identifier:
        case VBToken::Reserved:
        case VBToken::Sub:
        case VBToken::End:
        case VBToken::Option:
        case VBToken::Attribute:
            result += ":" + scan.Symbol();
            break;
        case VBToken::Literal:
            result += ":" + scan.Literal();
            break;
        case VBToken::Number:
            result += ":" + scan.Number();
            break;
        default:
            break;
        }
        if (token == VBToken::EndOfLine)
            return result;
    }
    return result + " (no end of line)";
}

// One table row: name is the test name suffix, line is the scanned text, and tokens is the
// expected Tokens string.
struct TokenRow
{
    const char *name;
    const char *line;
    const char *tokens;
};

class VBScanTokens : public ::testing::TestWithParam<TokenRow>
{
};

TEST_P(VBScanTokens, GivesTheDocumentedCodes)
{
    auto scan = MakeScan();
    EXPECT_EQ(Tokens(*scan, GetParam().line), GetParam().tokens);
}

const TokenRow kTokenRows[] = {
    {"Declaration", "Sub Main()", "52:SUB 8:MAIN 0 2 6"},
    {"ForLine", "    For H = 1 to 5", "50:FOR 8:H 28 9:1 8:TO 9:5 6"},
    {"ForWithStep", "For i = 1 To 10 Step 2", "50:FOR 8:I 28 9:1 8:TO 9:10 8:STEP 9:2 6"},
    {"EndSub", "End Sub", "53:END 52:SUB 6"},
    {"OptionExplicit", "Option Explicit", "51:OPTION 50:EXPLICIT 6"},
    {"Attribute", "Attribute VB_Name = \"modMain\"", "54:ATTRIBUTE 8:VB_NAME 28 7:modMain 6"},
    {"CommentedStatement", "    ' SendCommands", "37 8:SENDCOMMANDS 6"},
    {"AddCommand", "    AddCommand \"SP 1,2\"", "8:ADDCOMMAND 7:SP 1,2 6"},
    {"ErroIsReserved", "erro", "50:ERRO 6"},
    {"StepAndToAreIdentifiers", "STEP TO", "8:STEP 8:TO 6"},
    {"MixedCaseReserved", "dim Dim DIM", "50:DIM 50:DIM 50:DIM 6"},
    {"EmptyLine", "", "6"},
    {"OnlyBlanks", " \t  ", "6"},
    {"Numbers", "12 3.25 .5 1E5 2.5e-3", "9:12 9:3.25 9:.5 9:1E5 9:2.5e-3 6"},
    {"ArgumentsWithCommas", "Foo \"a\", B, 3", "8:FOO 7:a 4 8:B 4 9:3 6"},
    {"EmptyLiteral", "X \"\"", "8:X 7: 6"},
    {"ApostropheInsideLiteral", "X \"it's\"", "8:X 7:it's 6"},
    {"UnterminatedLiteral", "X \"open", "8:X 90 6"},
    {"OtherCharacters", "a+b", "8:A 99 8:B 6"},
    {"Underscores", "Ab_1 x2", "8:AB_1 8:X2 6"},
    {"Utf8Letters", "Höhe", "8:HöHE 6"},
};
// The lambda names each instantiation after its row's name field.
INSTANTIATE_TEST_SUITE_P(Rows, VBScanTokens, ::testing::ValuesIn(kTokenRows),
                         [](const auto &info) { return std::string(info.param.name); });

// "Sub Main()" yields four tokens (Sub, Main, "(", ")"); every later call must go on returning end
// of line.
TEST(VBScan, EndOfLineRepeats)
{
    auto scan = MakeScan();
    scan->Source("Sub Main()");
    for (int i = 0; i < 4; ++i)
        scan->GetToken();
    EXPECT_EQ(scan->GetToken(), VBToken::EndOfLine);
    EXPECT_EQ(scan->GetToken(), VBToken::EndOfLine);
    EXPECT_EQ(scan->GetToken(), VBToken::EndOfLine);
}

TEST(VBScan, EveryReservedWordIsFiftyExceptTheKeywords)
{
    // Reserved words taken from across the set, including NEXT, DIM and FOR; each must scan as
    // Reserved.
    const std::vector<std::string> words
        = {"ABS",     "APPACTIVATE", "CREATEOBJECT", "DATESERIAL", "ERRO",     "FILEDATETIME",
           "GOSUB",   "ISMISSING",   "MODULE",       "QBCOLOR",    "SENDKEYS", "TIMESERIAL",
           "WEEKDAY", "XOR",         "YEAR",         "NEXT",       "DIM",      "FOR"};
    auto scan = MakeScan();
    for (const auto &word : words) {
        EXPECT_TRUE(VBScan::IsReservedWord(word)) << word;
        scan->Source(word);
        EXPECT_EQ(scan->GetToken(), VBToken::Reserved) << word;
    }
    // In the set, but the keyword table answers first.
    EXPECT_TRUE(VBScan::IsReservedWord("END"));
    // KeywordCode ignores case ("end", "sUb"). Any word that is not an exact keyword, such as
    // "ATTRIBUTES", comes back as Identifier.
    EXPECT_EQ(VBScan::KeywordCode("end"), VBToken::End);
    EXPECT_EQ(VBScan::KeywordCode("Option"), VBToken::Option);
    EXPECT_EQ(VBScan::KeywordCode("sUb"), VBToken::Sub);
    EXPECT_EQ(VBScan::KeywordCode("ATTRIBUTE"), VBToken::Attribute);
    EXPECT_EQ(VBScan::KeywordCode("ATTRIBUTES"), VBToken::Identifier);
    // Whole words only, upper case only.
    for (const char *word : {"AB", "ABSX", "BS", "abs", "", "ABS|AND", "|"})
        EXPECT_FALSE(VBScan::IsReservedWord(word)) << word;
}

TEST(VBScan, TheWholeReservedWordSet)
{
    // ATTRIBUTE is missing from this list; it is only a keyword.
    const std::string all
        = "ABS AND APPACTIVATE ARRAY ASC ATN BASE BEEP BOOLEAN BRANCH BYTE CALL CASE CBOOL CBYTE "
          "CCUR CDATE CDBL CHDIR CHDRIVE CHOOSE CHR CINT CIRCLE CLEAR CLNG CLOSE COMMAND COMPARE "
          "CONST COS CREATEOBJECT CSNG CSTR CURDIR CURRENCY CVAR CVERR DATE DATEADD DATEDIFF "
          "DATEPART DATESERIAL DATEVALUE DDB DEFTYPE DIM DIR DO DOEVENTS DOUBLE EACH ELSE END "
          "ENVIRON EOF EQV ERASE ERR ERRO ERROR EXIT EXP EXPLICIT FILEATTR FILECOPY FILEDATETIME "
          "FILELEN FIX FOR FORMAT FREEFILE FUNCTION FV GET GETATTR GETOBJECT GOSUB GOTO HEX HOUR "
          "IF IMP INPUT INSTR INT INTEGER IPMT IRR IS ISARRAY ISDATE ISEMPTY ISERROR ISMISSING "
          "ISNULL ISNUMERIC ISOBJECT KILL LBOUND LCASE LEFT LEN LET LIKE LINE LOC LOCK LOF LOG "
          "LONG LOOP LSET LTRIM ME MID MINUTE MIRR MKDIR MOD MODULE MONTH NAME NEW NEXT NOT NOW "
          "NPER NPV OBJECT OCT ON OPEN OPTION OR PMT PPMT PRINT PRIVATE PROPERTY PSET PUBLIC PUT "
          "PV QBCOLOR RAISE RANDOMIZE RATE REDIM RESET RESUME RETURN RGB RIGHT RMDIR RND RSET "
          "RTRIM SECOND SEEK SELECT SENDKEYS SET SETATTR SGN SHELL SIN SINGLE SLN SPACE SPC SQR "
          "STATIC STOP STR STRCOMP STRCONV STRING SUB SWITCH SYD TAB TAN THEN TIME TIMER "
          "TIMESERIAL TIMEVALUE TRIM TYPENAME UBOUND UCASE UNLOCK VAL VARIANT VARTYPE WEEKDAY "
          "WEND WHILE WIDTH WITH WRITE XOR YEAR";
    size_t count = 0;
    auto scan = MakeScan();
    size_t start = 0;
    // Splits the list at single blanks. For the last word no blank is found, so it ends at the end
    // of the string, and start becomes size + 1, which stops the loop.
    while (start < all.size()) {
        size_t blank = all.find(' ', start);
        if (blank == std::string::npos)
            blank = all.size();
        const std::string word = all.substr(start, blank - start);
        start = blank + 1;
        ++count;
        EXPECT_TRUE(VBScan::IsReservedWord(word)) << word;
        scan->Source(word);
        // Among these words, only END, OPTION and SUB scan as keywords; every other word scans as
        // Reserved.
        const VBToken expected = word == "END" ? VBToken::End
            : word == "OPTION"                 ? VBToken::Option
            : word == "SUB"                    ? VBToken::Sub
                                               : VBToken::Reserved;
        EXPECT_EQ(scan->GetToken(), expected) << word;
    }
    // 204 words in all, so a word added to or dropped from the list fails the test.
    EXPECT_EQ(count, 204u);
}

TEST(VBScan, ErrorMessageSurvivesStepBackAndClearsWithNewSource)
{
    auto scan = MakeScan();
    scan->Source("Foo , 3");
    EXPECT_EQ(scan->GetToken(), VBToken::Identifier);
    const int32_t p = scan->Position();
    EXPECT_EQ(scan->GetToken(), VBToken::Comma);
    // p lies just after "Foo", so the comma is read again; severity 2 stores "Literal Expected".
    scan->PositionWithError(p, 2, "Literal Expected");
    EXPECT_EQ(scan->ErrorMsg(), "Literal Expected");
    // Read again from p.
    EXPECT_EQ(scan->GetToken(), VBToken::Comma);
    const int32_t q = scan->Position();
    EXPECT_EQ(scan->GetToken(), VBToken::Number);
    // A severity 1 call with an empty message leaves the stored message as it was, and the
    // position still moves back.
    scan->PositionWithError(q, 1, "");
    EXPECT_EQ(scan->ErrorMsg(), "Literal Expected");
    EXPECT_EQ(scan->GetToken(), VBToken::Number);
    EXPECT_EQ(scan->Number(), "3");
    scan->Source("Bar");
    EXPECT_EQ(scan->ErrorMsg(), "");
}

// A component that is not ours: VBScan goes through the contract only, and classifies its
// identifiers itself.
class ScriptedComponent : public ScannerComponent
{
public:
    // The scripted (code, symbol) pairs that GetToken hands out in order.
    std::vector<std::pair<int32_t, std::string>> tokens; // code, symbol
    // Index of the next scripted token; it also serves as the Position value.
    size_t next = 0;
    bool complexLiterals = true;
    std::string source;
    std::vector<std::string> calls;

    void SetSource(const std::string &text) override
    {
        source = text;
        next = 0;
    }
    int32_t GetToken() override
    {
        // Once the script is used up, every call returns 6, the end-of-line code.
        if (next >= tokens.size())
            return 6;
        return tokens[next++].first;
    }
    // Symbol belongs to the token returned last, and is empty before the first GetToken.
    std::string Symbol() override { return next ? tokens[next - 1].second : ""; }
    std::string Literal() override { return "lit"; }
    std::string Number() override { return "42"; }
    int32_t Position() override { return static_cast<int32_t>(next); }
    void PositionWithError(int32_t &position, int16_t &severity, std::string &message) override
    {
        // Each call is logged as "position/severity/message", so a test can check what VBScan
        // passed on.
        calls.push_back(std::to_string(position) + "/" + std::to_string(severity) + "/" + message);
        // Moving back sets the script index, so the tokens from that point are replayed.
        next = static_cast<size_t>(position);
    }
    std::string ErrorMsg() override { return "from component"; }
    void SetComplexLiterals(bool value) override { complexLiterals = value; }
};

// VBScan sorts the raw identifier code 8 by its symbol: SUB becomes the Sub keyword, WHILE becomes
// Reserved and FOO stays Identifier. Code 4 becomes Comma, and the unknown 77 is passed through.
TEST(VBScan, WrapsAnyComponentThroughItsContract)
{
    auto component = std::make_shared<ScriptedComponent>();
    component->tokens = {{8, "SUB"}, {8, "WHILE"}, {8, "FOO"}, {4, ""}, {77, ""}};
    VBScan scan;
    scan.Initialize(component);
    scan.Source("anything");
    EXPECT_EQ(component->source, "anything");
    EXPECT_EQ(scan.GetToken(), VBToken::Sub);
    EXPECT_TRUE(component->complexLiterals) << "GetToken reads Symbol without touching it";
    EXPECT_EQ(scan.GetToken(), VBToken::Reserved);
    EXPECT_EQ(scan.GetToken(), VBToken::Identifier);
    EXPECT_EQ(scan.Symbol(), "FOO");
    // After VBScan::Symbol has been called the test expects complex literals to be switched off on
    // the component, though GetToken left the flag set.
    EXPECT_FALSE(component->complexLiterals);
    EXPECT_EQ(scan.GetToken(), VBToken::Comma);
    EXPECT_EQ(static_cast<int32_t>(scan.GetToken()), 77) << "unknown codes pass through";
    // VBScan is called with plain values here and must pass them on to the component's reference
    // parameters unchanged, giving "1/2/Expected Delimiter".
    scan.PositionWithError(1, 2, "Expected Delimiter");
    EXPECT_EQ(component->calls, std::vector<std::string> {"1/2/Expected Delimiter"});
    EXPECT_EQ(scan.ErrorMsg(), "from component");
    EXPECT_EQ(scan.Literal(), "lit");
    EXPECT_EQ(scan.Number(), "42");
}

// With the prog id removed from the registry, Initialize raises error 429. Once a test scanner is
// registered, Initialize succeeds, and Terminate leaves the scan uninitialized again.
TEST(VBScan, InitializeRaisesTheCreationErrorWithoutAComponent)
{
    ComponentRegistry::Instance().Unregister(kScannerProgId);
    VBScan scan;
    EXPECT_EQ(test::ErrorNumberOf([&] { scan.Initialize(); }), 429);
    test::RegisterTestScanner();
    scan.Initialize();
    EXPECT_TRUE(scan.IsInitialized());
    scan.Source("Sub X()");
    EXPECT_EQ(scan.GetToken(), VBToken::Sub);
    scan.Terminate();
    EXPECT_FALSE(scan.IsInitialized());
}

} // namespace
} // namespace korvel
