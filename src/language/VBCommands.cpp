/*
 * Holds the keyword table of the program language. Each row pairs a Keyword with its upper-case
 * name, a count, a KeywordForm and a command code. FindKeyword looks up a called name without
 * regard to case, through an index built once at start-up. KeywordInfoOf indexes the table
 * directly, and the other functions build command strings from codes and arguments.
 */
#include "language/VBCommands.h"
#include "automation/TextUtil.h"

#include "automation/Variant.h"

#include <cassert>
#include <charconv>
#include <cstdint>
#include <string_view>

namespace korvel {

namespace {

using F = KeywordForm;
using K = Keyword;

// ORDER KW
constexpr KeywordInfo kKeywords[] = {
    {K::Manual, "MANUAL", 0, F::Fixed, "MN"},
    {K::ServoOff, "SERVOOFF", 0, F::Fixed, "OS"},
    {K::EndBlock, "ENDBLOCK", 0, F::Fixed, "EB"},
    {K::BeginSkip, "BEGINSKIP", 0, F::Fixed, "BQ"},
    {K::EndSkip, "ENDSKIP", 0, F::Fixed, "EQ"},
    {K::CalibChanger, "CALIBCHANGER", 0, F::Fixed, "C6"},
    {K::PlaneXY, "PLANEXY", 0, F::Fixed, "XY"},
    {K::PlaneYZ, "PLANEYZ", 0, F::Fixed, "YZ"},
    {K::PlaneZX, "PLANEZX", 0, F::Fixed, "ZX"},
    {K::LogFull, "LOGFULL", 0, F::Fixed, "LF"},
    {K::LogPartial, "LOGPARTIAL", 0, F::Fixed, "LP"},
    {K::Polar, "POLAR", 0, F::Fixed, "PF"},
    {K::Cartesian, "CARTESIAN", 0, F::Fixed, "RD"},
    {K::ReportOn, "REPORTON", 0, F::Fixed, "P1"},
    {K::ReportOff, "REPORTOFF", 0, F::Fixed, "P0"},
    {K::LogOn, "LOGON", 0, F::Fixed, "L1"},
    {K::LogOff, "LOGOFF", 0, F::Fixed, "L0"},
    {K::CsvOff, "CSVOFF", 0, F::Fixed, "C0"},
    {K::Rfs, "RFS", 0, F::Fixed, "RS"},
    {K::Mmc, "MMC", 0, F::Fixed, "MM"},
    {K::Bilateral, "BILATERAL", 0, F::Fixed, "BL"},
    {K::Limit, "LIMIT", 0, F::Fixed, "LM"},
    {K::Inch, "INCH", 0, F::Fixed, "IN"},
    {K::Metric, "METRIC", 0, F::Fixed, "ME"},
    {K::RemeasureOn, "REMEASUREON", 0, F::Fixed, "R1"},
    {K::RemeasureOff, "REMEASUREOFF", 0, F::Fixed, "R0"},
    {K::NewRpt, "NEWRPT", 0, F::Fixed, "NEWRPT"},
    {K::SendCommands, "SENDCOMMANDS", 0, F::Own, ""},
    {K::Shutdown, "SHUTDOWN", 0, F::Own, ""},
    {K::Startup, "STARTUP", 0, F::Own, ""},
    {K::FormFeed, "FORMFEED", 0, F::Fixed, "ID ~F"},

    {K::AddCommand, "ADDCOMMAND", 1, F::Own, ""},
    {K::TQString, "TQSTRING", 1, F::Own, ""},
    {K::OpWait, "OPWAIT", 1, F::Own, ""},
    {K::ReadPosition, "READPOSITION", 1, F::Own, ""},
    {K::Park, "PARK", 1, F::Own, ""},
    {K::BeginBlock, "BEGINBLOCK", 1, F::Prefix, "BB"},
    {K::TipFile, "TIPFILE", 1, F::Prefix, "FP"},
    {K::Level, "LEVEL", 1, F::Prefix, "LV"},
    {K::Offset, "OFFSET", 1, F::Prefix, "EO"},
    {K::SetXOrigin, "SETXORIGIN", 1, F::Prefix, "EX"},
    {K::SetYOrigin, "SETYORIGIN", 1, F::Prefix, "EY"},
    {K::SetZOrigin, "SETZORIGIN", 1, F::Prefix, "EZ"},
    {K::SetXYZOrigin, "SETXYZORIGIN", 1, F::Prefix, "ES"},
    {K::TransOrigin, "TRANSORIGIN", 1, F::Prefix, "MR"},
    {K::Rotate, "ROTATE", 1, F::Prefix, "MO"},
    {K::SaveDatum, "SAVEDATUM", 1, F::BareOrPrefix, "SR"},
    {K::RecallDatum, "RECALLDATUM", 1, F::BareOrPrefix, "RR"},
    {K::DeleteDatum, "DELETEDATUM", 1, F::BareOrPrefix, "DR"},
    {K::SetFormat, "SETFORMAT", 1, F::Prefix, "FM"},
    {K::IdData, "IDDATA", 1, F::BareOrPrefix, "ID"},
    {K::CrtData, "CRTDATA", 1, F::BareOrPrefix, "PM"},
    {K::CsvOn, "CSVON", 1, F::Prefix, "C1"},
    {K::TouchSpeed, "TOUCHSPEED", 1, F::BareOrPrefix, "TD"},
    {K::Speed, "SPEED", 1, F::BareOrPrefix, "SD"},
    {K::Backoff, "BACKOFF", 1, F::BareOrPrefix, "BO"},
    {K::Overdrive, "OVERDRIVE", 1, F::BareOrPrefix, "OD"},
    {K::Clearance, "CLEARANCE", 1, F::BareOrPrefix, "CL"},
    {K::Altitude, "ALTITUDE", 1, F::BareOrPrefix, "AL"},
    {K::TableSpeed, "TABLESPEED", 1, F::BareOrPrefix, "SW"},
    {K::MoveTolerance, "MOVETOLERANCE", 1, F::BareOrPrefix, "TU"},
    {K::TempComp, "TEMPCOMP", 1, F::BareOrPrefix, "IT"},
    {K::TableAngle, "TABLEANGLE", 1, F::Prefix, "TB"},
    {K::Move, "MOVE", 1, F::Prefix, "AM"},
    {K::WaitMove, "WAITMOVE", 1, F::Prefix, "WM"},
    {K::Touch, "TOUCH", 1, F::Prefix, "TC"},
    {K::VectorTouch, "VECTORTOUCH", 1, F::Prefix, "VT"},
    {K::MachineScale, "MACHINESCALE", 1, F::Prefix, "SM"},
    {K::PartScale, "PARTSCALE", 1, F::Prefix, "SP"},
    {K::TouchTolerance, "TOUCHTOLERANCE", 1, F::BareOrPrefix, "TV"},
    {K::NewCsv, "NEWCSV", 1, F::Prefix, "NEWCSV"},
    {K::NewLog, "NEWLOG", 1, F::Prefix, "NEWLOG"},
    {K::AbortPartPg, "ABORTPARTPG", 1, F::Own, ""},
    {K::WrtRptFile, "WRTRPTFILE", 1, F::Prefix, "~8"},
    {K::Sleep, "SLEEP", 1, F::Own, ""},
    {K::DeleteRefFrame, "DELETEREFFRAME", 1, F::BareOrPrefix, "DR"},
    {K::DeleteFeature, "DELETEFEATURE", 1, F::BareOrPrefix, "DF"},
    {K::SaveRefFrame, "SAVEREFFRAME", 1, F::BareOrPrefix, "SR"},
    {K::RecallRefFrame, "RECALLREFFRAME", 1, F::BareOrPrefix, "RR"},
    {K::Dim, "DIM", 1, F::Own, ""},
    {K::Next, "NEXT", 1, F::Own, ""},

    {K::WrtCrt, "WRTCRT", 2, F::Own, ""},
    {K::WrtRpt, "WRTRPT", 2, F::Own, ""},

    {K::For, "FOR", 4, F::Own, ""},
};
// With TableInOrder below, this makes row i the row of Keyword value i, which KeywordInfoOf relies
// on, and gives every Keyword a row.
static_assert(std::size(kKeywords) == kKeywordCount, "one table row per Keyword (ORDER KW)");

constexpr bool TableInOrder()
{
    for (int i = 0; i < kKeywordCount; ++i)
        if (static_cast<int>(kKeywords[i].keyword) != i)
            return false;
    return true;
}
static_assert(TableInOrder(), "table rows in the order of Keyword (ORDER KW)");

// Every call of a program looks here first, so the lookup is a bucket by length and first
// letter and a compare with the one to three names in it.
constexpr size_t kMaxKeywordLength = 14;
// Four slots per bucket let a bucket hold at most three names and always keep a 0 after them, as
// the constructor's assert requires.
constexpr size_t kBucketSize = 4;

struct KeywordIndex
{
    // Table positions + 1 of the names in each bucket; 0 ends a bucket.
    uint8_t buckets[kMaxKeywordLength + 1][26][kBucketSize] = {};

    // Built once when g_index is initialised. Row i is stored as i + 1, so the zero-filled slots
    // read as empty.
    KeywordIndex()
    {
        for (int i = 0; i < kKeywordCount; ++i) {
            const std::string_view name = kKeywords[i].name;
            assert(name.size() <= kMaxKeywordLength && name[0] >= 'A' && name[0] <= 'Z');
            uint8_t *bucket = buckets[name.size()][name[0] - 'A'];
            size_t used = 0;
            while (bucket[used] != 0)
                ++used;
            assert(used + 1 < kBucketSize);
            bucket[used] = static_cast<uint8_t>(i + 1);
        }
    }
};

const KeywordIndex g_index;

} // namespace

const KeywordInfo &KeywordInfoOf(Keyword keyword)
{
    return kKeywords[static_cast<int>(keyword)];
}

const KeywordInfo *FindKeyword(std::string_view name)
{
    // Names longer than the longest keyword, or not starting with a letter, cannot match and would
    // fall outside the index.
    if (name.empty() || name.size() > kMaxKeywordLength)
        return nullptr;
    const char first = UpperAscii(name[0]);
    if (first < 'A' || first > 'Z')
        return nullptr;
    // For "move", length 4 and "M" select the bucket holding MOVE, the only four-letter keyword
    // starting with M. Its remaining letters, upper-cased, match "MOVE".
    for (const uint8_t *entry = g_index.buckets[name.size()][first - 'A']; *entry != 0; ++entry) {
        const KeywordInfo &info = kKeywords[*entry - 1];
        // The first letter already matched through the choice of bucket, so comparison starts at
        // the second. With equal lengths, the names are equal once every letter matches.
        size_t i = 1;
        while (i < name.size() && UpperAscii(name[i]) == info.name[i])
            ++i;
        if (i == name.size())
            return &info;
    }
    return nullptr;
}

std::string FormedCommand(const KeywordInfo &info, const std::string &argument)
{
    std::string command = info.code;
    // Fixed and Own rows give the code alone and ignore the argument. Own rows have an empty code,
    // so they give "".
    switch (info.form) {
    case KeywordForm::Fixed:
    case KeywordForm::Own:
        break;
    // For SPEED ("SD"), argument "50" gives "SD 50" and an empty argument gives "SD". A Prefix row
    // such as MOVE always adds the blank, so "" gives "AM ".
    case KeywordForm::BareOrPrefix:
        if (argument.empty())
            break;
        [[fallthrough]];
    case KeywordForm::Prefix:
        command += ' ';
        command += argument;
        break;
    }
    return command;
}

std::string OpWaitCommand(const std::string &text)
{
    // "" gives "OW", "@x@" is passed through as "OW @x@", and plain "x" is wrapped to the same "OW
    // @x@".
    if (text.empty())
        return "OW";
    if (text.front() == '@')
        return "OW " + text;
    return "OW @" + text + "@";
}

std::string WriteTextCommand(const char *code, const std::string &text, int16_t flag)
{
    std::string command = code;
    // A nonzero flag wraps the text in "@" and uses a single blank for empty text. Flag 0 gives "@
    // " + text + CR + "@", so "ok" becomes the code followed by "@ ok\r@".
    if (flag != 0)
        command += "@" + (text.empty() ? std::string(" ") : text) + "@";
    else
        command += "@ " + text + "\r@";
    return command;
}

std::string AbortCommand(int16_t number)
{
    // The number goes through Variant's string form, as the error code does in
    // VBBatch::DisplayFcsError.
    return "~6 " + Variant(number).StrForm();
}

std::string ShortestDecimal(double value)
{
    // 400 bytes hold any double in fixed notation; the largest values need over 300 digits.
    char buffer[400];
    // Without a precision, to_chars gives the shortest fixed text that reads back as the same
    // double: 0.1 gives "0.1", and 1e20 gives "100000000000000000000".
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    std::string text(buffer, result.ptr);
    // Negative zero prints as "-0"; it is shown as "0".
    if (text == "-0")
        text = "0";
    return text;
}

} // namespace korvel
