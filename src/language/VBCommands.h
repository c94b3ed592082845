#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace korvel {

// The built-in keywords of the part-program language and the controller commands they make.
// Keep Keyword and the table in VBCommands.cpp in the same order (grep ORDER KW).

// ORDER KW
enum class Keyword : int16_t {
    // no argument
    Manual,
    ServoOff,
    EndBlock,
    BeginSkip,
    EndSkip,
    CalibChanger,
    PlaneXY,
    PlaneYZ,
    PlaneZX,
    LogFull,
    LogPartial,
    Polar,
    Cartesian,
    ReportOn,
    ReportOff,
    LogOn,
    LogOff,
    CsvOff,
    Rfs,
    Mmc,
    Bilateral,
    Limit,
    Inch,
    Metric,
    RemeasureOn,
    RemeasureOff,
    NewRpt,
    SendCommands,
    Shutdown,
    Startup,
    FormFeed,
    // one argument
    AddCommand,
    TQString,
    OpWait,
    ReadPosition,
    Park,
    BeginBlock,
    TipFile,
    Level,
    Offset,
    SetXOrigin,
    SetYOrigin,
    SetZOrigin,
    SetXYZOrigin,
    TransOrigin,
    Rotate,
    SaveDatum,
    RecallDatum,
    DeleteDatum,
    SetFormat,
    IdData,
    CrtData,
    CsvOn,
    TouchSpeed,
    Speed,
    Backoff,
    Overdrive,
    Clearance,
    Altitude,
    TableSpeed,
    MoveTolerance,
    TempComp,
    TableAngle,
    Move,
    WaitMove,
    Touch,
    VectorTouch,
    MachineScale,
    PartScale,
    TouchTolerance,
    NewCsv,
    NewLog,
    AbortPartPg,
    WrtRptFile,
    Sleep,
    DeleteRefFrame,
    DeleteFeature,
    SaveRefFrame,
    RecallRefFrame,
    Dim,
    Next,
    // two arguments
    WrtCrt,
    WrtRpt,
    // four arguments
    For,
};
constexpr int kKeywordCount = static_cast<int>(Keyword::For) + 1;

// How a keyword's command is formed.
enum class KeywordForm : int8_t {
    Fixed, // the code alone
    Prefix, // code + " " + argument, whatever the argument
    BareOrPrefix, // the code alone for an empty argument, else code + " " + argument
    Own, // a rule of its own (executed by the interpreter)
};

struct KeywordInfo
{
    Keyword keyword;
    const char *name; // upper case
    int16_t argCount;
    KeywordForm form;
    const char *code; // "" for KeywordForm::Own
};

// The table entry of a keyword.
const KeywordInfo &KeywordInfoOf(Keyword keyword);
// The keyword of a name, compared without regard to case; nullptr when it is no keyword.
const KeywordInfo *FindKeyword(std::string_view name);

// The command of a Fixed, Prefix or BareOrPrefix keyword for its argument text.
std::string FormedCommand(const KeywordInfo &info, const std::string &argument);

// OPWAIT: "OW" for "", "OW " + text when it begins with "@", else "OW @" + text + "@".
std::string OpWaitCommand(const std::string &text);
// WRTCRT ("~1") and WRTRPT ("~7"): a flag of 0 ends the text with a carriage return.
std::string WriteTextCommand(const char *code, const std::string &text, int16_t flag);
// ABORTPARTPG: "~6 " + the number in signed decimal form (" 3", "-1").
std::string AbortCommand(int16_t number);
// A real as the shortest decimal text that reads back as the same value, "." as decimal
// point whatever the locale, never an exponent.
std::string ShortestDecimal(double value);

} // namespace korvel
