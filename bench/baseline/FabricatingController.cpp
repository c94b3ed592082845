/*
 * Simulates a measuring controller that takes text commands, keeps their effects as state and
 * answers with queued notices. Execute records each command in the transcript, splits it into an
 * upper-cased code and arguments, and, unless commands are being skipped between "S1" and "S0",
 * hands it to Dispatch, which looks the code up in a table of handlers built once. Positions,
 * frame origins and features are held in machine millimetres, and ToMachine and ToCurrent convert
 * through m_origin and UnitScale to the coordinates and units the commands use. Events, moves and
 * prompts pile up in m_notices until TakeNotices hands them over, while query answers go to m_s7,
 * m_s8 and m_s10.
 */
#include "baseline/FabricatingController.h"

#include "automation/FeatureKind.h"
#include "automation/TextUtil.h"
#include "services/StringRes.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <set>
#include <unordered_map>

namespace korvel::baseline {

namespace {

// Error numbers of the error events the simulator posts.
constexpr int32_t kErrorUnknownCommand = 1001;
constexpr int32_t kErrorNoFrame = 1002;
constexpr int32_t kErrorNoFeature = 1003;
constexpr int32_t kErrorInvalidArguments = 1004;

// Codes that are accepted and change nothing the simulator models.
const std::set<std::string> &QuietCodes()
{
    // Built on the first call and kept for the rest of the run.
    static const std::set<std::string> codes
        = {"AH",     "AL", "BL", "BO", "BZ", "C0", "C1", "C6", "CH", "CL", "FM",     "IL",
           "L0",     "L1", "LF", "LM", "LP", "LV", "MM", "MN", "MO", "MR", "NEWCSV", "NEWLOG",
           "NEWRPT", "OD", "OS", "P0", "P1", "PF", "R0", "R1", "RD", "RS", "SD",     "SM",
           "SP",     "SW", "TB", "TD", "WM", "~6", "~8", "~F", "EB", "BB", "BQ",     "EQ"};
    return codes;
}

} // namespace

// The code is the text up to the first blank, upper-cased. With no blank the whole line is the
// code, so "~7@text@" gives the code "~7@TEXT@". The rest is split at commas that lie outside
// @...@ text, so "PM @a, b@, 3" gives the code "PM" and the two arguments "@a, b@" and "3".
void SplitCommand(const std::string &command, std::string &code, std::vector<std::string> &args)
{
    args.clear();
    std::string_view text = TrimSpaces(command);
    size_t blank = text.find(' ');
    code = UpperAscii(std::string(text.substr(0, blank)));
    if (blank == std::string_view::npos)
        return;
    std::string_view rest = text.substr(blank + 1);
    std::string current;
    bool inText = false;
    // Each '@' flips the in-text state and is kept in the argument, so Unquote can strip it later.
    for (char c : rest) {
        if (c == '@')
            inText = !inText;
        if (c == ',' && !inText) {
            args.emplace_back(TrimSpaces(current));
            current.clear();
        } else {
            current += c;
        }
    }
    // The last argument has no comma after it, so it is added after the loop. A trailing comma
    // leaves an empty last argument: "A x," gives "x" and "".
    args.emplace_back(TrimSpaces(current));
    // A code followed only by blanks gets no arguments rather than one empty argument.
    if (args.size() == 1 && args[0].empty())
        args.clear();
}

// "@abc@" and an unclosed "@abc" both give "abc", and a lone "@" gives an empty string.
std::string Unquote(const std::string &arg)
{
    if (arg.size() >= 2 && arg.front() == '@' && arg.back() == '@')
        return arg.substr(1, arg.size() - 2);
    if (!arg.empty() && arg.front() == '@')
        return arg.substr(1);
    return arg;
}

// The whole trimmed text must be one finite number: "+2.5" gives 2.5, while "2.5mm", "", "inf" and
// "nan" fail. The '+' is skipped first because std::from_chars does not accept a leading plus
// sign.
bool ParseNumber(const std::string &text, double &value)
{
    std::string_view t = TrimSpaces(text);
    if (t.empty())
        return false;
    if (t.front() == '+')
        t.remove_prefix(1);
    auto result = std::from_chars(t.data(), t.data() + t.size(), value);
    return result.ec == std::errc() && result.ptr == t.data() + t.size() && std::isfinite(value);
}

FabricatingController::FabricatingController() = default;

// Every command goes into the transcript, even an empty one or one dropped while skipping. Once
// "S1" has set m_skipping, every code other than "S0" is dropped until "S0" ends the skip.
void FabricatingController::Execute(const std::string &command)
{
    m_transcript.push_back(command);
    std::string code;
    std::vector<std::string> args;
    SplitCommand(command, code, args);
    if (code.empty())
        return;
    if (m_skipping) {
        if (code == "S0")
            m_skipping = false;
        return;
    }
    Dispatch(code, args, command);
}

void FabricatingController::ExecuteBatch(const std::vector<std::string> &commands)
{
    for (const std::string &command : commands)
        Execute(command);
}

// The swap leaves m_notices empty, and the caller gets every pending notice in the order it was
// posted.
std::vector<ControllerNotice> FabricatingController::TakeNotices()
{
    std::vector<ControllerNotice> notices;
    notices.swap(m_notices);
    return notices;
}

// Index 1 answers the linear decimals, index 2 the rotary decimals, and any other index 0.
int16_t FabricatingController::S6A(int16_t index) const
{
    if (index == 1)
        return m_decimalsLinear;
    if (index == 2)
        return m_decimalsRotary;
    return 0;
}

void FabricatingController::SetDecimals(int16_t linear, int16_t rotary)
{
    m_decimalsLinear = linear;
    m_decimalsRotary = rotary;
}

// An unknown frame gives an empty name.
std::string FabricatingController::FrameName(int32_t frame) const
{
    auto found = m_frames.find(frame);
    return found == m_frames.end() ? std::string() : found->second.name;
}

Vec3 FabricatingController::Position() const
{
    return ToCurrent(m_position);
}

// The move goes through MoveTo, so it also queues a non-touch Move notice.
void FabricatingController::SetMachinePosition(Vec3 position)
{
    MoveTo(position, false);
}

// ToCurrent run backwards. With origin (10, 0, 0) and a unit scale of 0.5, current x 2 gives
// machine x 2 / 0.5 + 10 = 14.
Vec3 FabricatingController::ToMachine(Vec3 current) const
{
    return current * (1.0 / UnitScale()) + m_origin;
}

Vec3 FabricatingController::ToCurrent(Vec3 machine) const
{
    return (machine - m_origin) * UnitScale();
}

// Report values use 4 decimals when no positive linear decimals have been set.
int FabricatingController::ReportDecimals() const
{
    return m_decimalsLinear > 0 ? m_decimalsLinear : 4;
}

// The name is unquoted, trimmed and upper-cased the same way stored names are, so "@ p1@" finds
// "P1".
const SimFeature *FabricatingController::FindFeature(const std::string &name) const
{
    auto found = m_features.find(UpperAscii(std::string(TrimSpaces(Unquote(name)))));
    return found == m_features.end() ? nullptr : &found->second;
}

// The names come in the order they were first stored. Storing a name again keeps its first place.
std::vector<std::string> FabricatingController::FeatureNames() const
{
    return m_featureOrder;
}

// Takes the run of trailing digits of each stored name: "P12" gives 13, "CIR007" gives 8, and an
// all-digit "42" gives 43. Names with no trailing digits, or with more than six, are skipped,
// which keeps the number within int. The result is at least 1.
int FabricatingController::NextFeatureNumber() const
{
    int next = 1;
    for (const auto &[name, feature] : m_features) {
        size_t digits = name.find_last_not_of("0123456789");
        std::string_view tail
            = std::string_view(name).substr(digits == std::string::npos ? 0 : digits + 1);
        if (tail.empty() || tail.size() > 6)
            continue;
        int number = 0;
        std::from_chars(tail.data(), tail.data() + tail.size(), number);
        next = std::max(next, number + 1);
    }
    return next;
}

void FabricatingController::Post(MonitorEvent event, Variant data)
{
    ControllerNotice notice;
    notice.kind = ControllerNotice::Kind::Event;
    notice.event = event;
    notice.data = std::move(data);
    m_notices.push_back(std::move(notice));
}

// The error data is the number, resource string 46001 and the description.
void FabricatingController::PostError(int32_t number, const std::string &description)
{
    Post(MonitorEvent::Error,
         Variant::ArrayOf({Variant(number), Variant(GetResString(46001)), Variant(description)}));
}

void FabricatingController::PostReport(const std::string &line)
{
    Post(MonitorEvent::ReportLine, Variant::ArrayOf({Variant(line)}));
}

// The notice takes "from" before m_position changes. Updating the position first would make every
// move start where it ends.
void FabricatingController::MoveTo(Vec3 machine, bool touch)
{
    ControllerNotice notice;
    notice.kind = ControllerNotice::Kind::Move;
    notice.from = m_position;
    notice.to = machine;
    notice.touch = touch;
    m_position = machine;
    m_notices.push_back(notice);
}

// Needs three numbers at args[first] to args[first + 2] and ignores any further arguments. On
// failure, point is left unchanged.
bool FabricatingController::ParsePoint(const std::vector<std::string> &args, size_t first,
                                       Vec3 &point) const
{
    if (args.size() < first + 3)
        return false;
    double v[3];
    for (size_t i = 0; i < 3; ++i)
        if (!ParseNumber(args[first + i], v[i]))
            return false;
    point = {v[0], v[1], v[2]};
    return true;
}

// On a parse failure the stored tolerance keeps its old value.
bool FabricatingController::SetTolerance(const std::vector<std::string> &args, Vec3 &tolerance)
{
    Vec3 value;
    if (!ParsePoint(args, 0, value))
        return false;
    // Tolerances are kept in the units they were given in, as the controller answers them.
    tolerance = value;
    return true;
}

// Query answers are x in m_s7, y in m_s8 and z in m_s10.
void FabricatingController::AnswerVector(Vec3 v)
{
    m_s7 = v.x;
    m_s8 = v.y;
    m_s10 = v.z;
}

void FabricatingController::AnnounceFrame()
{
    Post(MonitorEvent::RefFrame, Variant::ArrayOf({Variant(int16_t(0)), Variant(m_activeFrame)}));
}

// One received command: its code, its arguments and the whole line.
struct FabricatingController::Call
{
    // These are references to the caller's strings, so a Call is only valid while Dispatch runs.
    const std::string &code;
    const std::vector<std::string> &args;
    const std::string &command;
};

// An exact code match wins. A code that fails to match but starts with "~7" or "~1", such as
// "~7@TEXT@", goes to the text path. Any other code outside the quiet set posts error 1001 with
// resource 46002 and the whole command.
void FabricatingController::Dispatch(const std::string &code, const std::vector<std::string> &args,
                                     const std::string &command)
{
    const Call call {code, args, command};
    const auto &handlers = Handlers();
    if (auto found = handlers.find(code); found != handlers.end())
        found->second(*this, call);
    else if (code.rfind("~7", 0) == 0 || code.rfind("~1", 0) == 0)
        ScreenOrReportText(call); // "~7@text@" is written without a blank after the code
    else if (QuietCodes().count(code) == 0) // quiet codes are accepted and change nothing
        PostError(kErrorUnknownCommand, GetResStringFormat(46002, command));
}

// The text comes from the raw command, not the upper-cased code, so its case is kept. The first
// two characters, the code, are dropped, the @ quotes are removed and trailing CR and LF are cut.
// "~7@Hello@" becomes the report line "T|Hello", and a "~1" text becomes a prompt.
void FabricatingController::ScreenOrReportText(const Call &c)
{
    std::string_view text = TrimSpaces(c.command);
    std::string rest(TrimSpaces(text.substr(2)));
    std::string line = Unquote(rest);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.pop_back();
    if (c.code.rfind("~7", 0) == 0) {
        PostReport("T|" + std::string(TrimSpaces(line)));
    } else {
        ControllerNotice notice;
        notice.kind = ControllerNotice::Kind::Prompt;
        notice.text = std::string(TrimSpaces(line));
        m_notices.push_back(notice);
    }
}

const std::unordered_map<std::string, FabricatingController::Handler> &
FabricatingController::Handlers()
{
    using S = FabricatingController;
    // Posts error 1004 with resource 46006 and the whole command.
    static constexpr auto invalid = [](S &s, const Call &c) {
        s.PostError(kErrorInvalidArguments, GetResStringFormat(46006, c.command));
    };
    // The first argument must be a whole number no larger than 1e6 in size, which keeps the cast
    // within int32_t. "3.0" is accepted and "3.5" is rejected.
    static constexpr auto frameNumber = [](const Call &c, int32_t &frame) {
        double value = 0;
        if (c.args.empty() || !ParseNumber(c.args[0], value) || value != std::floor(value)
            || std::fabs(value) > 1e6)
            return false;
        frame = static_cast<int32_t>(value);
        return true;
    };
    // "IN" switches to inches and "ME" to metric.
    static constexpr Handler units = [](S &s, const Call &c) {
        s.m_inches = c.code == "IN";
    };
    // "TU" works on the move tolerance and "TV" on the touch tolerance. With no arguments the
    // handler answers the tolerance, and otherwise it sets it.
    static constexpr Handler tolerance = [](S &s, const Call &c) {
        Vec3 &tolerance = c.code == "TU" ? s.m_moveTolerance : s.m_touchTolerance;
        if (c.args.empty())
            s.AnswerVector(tolerance);
        else if (!s.SetTolerance(c.args, tolerance))
            invalid(s, c);
    };
    // The registered codes give 2 for "XY", 3 for "YZ" and 4 for "ZX".
    static constexpr Handler plane = [](S &s, const Call &c) {
        s.m_workPlane = c.code == "XY" ? 2 : c.code == "YZ" ? 3 : 4;
        s.Post(MonitorEvent::WorkPlane, Variant::ArrayOf({Variant(s.m_workPlane)}));
    };
    // The point is in current coordinates and is turned into machine millimetres. "AM" is a plain
    // move, while "TC" and "VT" are touches.
    static constexpr Handler move = [](S &s, const Call &c) {
        Vec3 point;
        if (!s.ParsePoint(c.args, 0, point))
            return invalid(s, c);
        s.MoveTo(s.ToMachine(point), c.code != "AM");
    };
    // The text is everything after the first blank of the raw command, so commas inside it stay.
    // "OW" gives an operator wait, and "PM" and "~1" give a prompt.
    static constexpr Handler prompt = [](S &s, const Call &c) {
        ControllerNotice notice;
        notice.kind = c.code == "OW" ? ControllerNotice::Kind::OperatorWait
                                     : ControllerNotice::Kind::Prompt;
        std::string_view text = TrimSpaces(c.command);
        size_t blank = text.find(' ');
        std::string all
            = blank == std::string_view::npos ? std::string() : std::string(text.substr(blank + 1));
        if (c.code == "~1" && blank == std::string_view::npos && text.size() > 2)
            all = std::string(text.substr(2)); // "~1@text@" written without a blank
        notice.text = Unquote(std::string(TrimSpaces(all)));
        s.m_notices.push_back(notice);
    };
    static constexpr Handler originAxis = [](S &s, const Call &c) {
        if (c.args.empty())
            return invalid(s, c);
        s.SetOriginAxis(c.code == "EX" ? 0 : c.code == "EY" ? 1 : 2, c.args[0]);
    };
    // "MA" reports actuals only, and "MF" also reports nominals and tolerances.
    static constexpr Handler measure = [](S &s, const Call &c) {
        s.MeasureFeature(c.args, c.code == "MA");
    };
    static constexpr Handler nothing = [](S &, const Call &) {
    };

    static const std::unordered_map<std::string, Handler> table = {
        {"S1",
         [](S &s, const Call &) {
             s.m_skipping = true;
         }},
        {"S0", nothing}, // not skipping: nothing to end
        {"IN", units},
        {"ME", units},
        {"TU", tolerance},
        {"TV", tolerance},
        {"SR",
         [](S &s, const Call &c) {
             // The frame number must be positive. The frame keeps the present origin and an
             // optional name from the second argument, replaces any frame with the same number,
             // and becomes the active frame.
             int32_t frame = 0;
             if (!frameNumber(c, frame) || frame <= 0)
                 return invalid(s, c);
             s.m_frames[frame]
                 = Frame {c.args.size() > 1 ? Unquote(c.args[1]) : std::string(), s.m_origin};
             s.m_activeFrame = frame;
             s.AnnounceFrame();
         }},
        {"RT",
         [](S &s, const Call &c) {
             int32_t frame = 0;
             if (!frameNumber(c, frame))
                 return invalid(s, c);
             s.m_s7 = s.FrameExists(frame) ? 1 : 0;
         }},
        {"RR",
         [](S &s, const Call &c) {
             // Frame 0 goes back to the machine origin. An unknown frame posts error 1002 and
             // leaves the active frame and origin as they were.
             int32_t frame = 0;
             if (!frameNumber(c, frame))
                 return invalid(s, c);
             if (frame == 0) {
                 s.m_origin = {};
             } else {
                 auto found = s.m_frames.find(frame);
                 if (found == s.m_frames.end())
                     return s.PostError(kErrorNoFrame, GetResStringFormat(46004, frame));
                 s.m_origin = found->second.origin;
             }
             s.m_activeFrame = frame;
             s.AnnounceFrame();
         }},
        {"DR",
         [](S &s, const Call &c) {
             // Deleting the active frame falls back to frame 0 with a zero origin and announces
             // it. Deleting any other frame leaves the active frame alone.
             int32_t frame = 0;
             if (!frameNumber(c, frame))
                 return invalid(s, c);
             if (s.m_frames.erase(frame) == 0)
                 return s.PostError(kErrorNoFrame, GetResStringFormat(46004, frame));
             if (s.m_activeFrame == frame) {
                 s.m_activeFrame = 0;
                 s.m_origin = {};
                 s.AnnounceFrame();
             }
         }},
        {"CF",
         [](S &s, const Call &c) {
             // With no arguments, answers in m_s7 whether tip 0 is calibrated. "CF FX, d" with a
             // positive d marks it calibrated and selects tip "0".
             if (c.args.empty()) {
                 s.m_s7 = s.m_tip0Calibrated ? 1 : 0;
                 return;
             }
             double diameter = 0;
             if (c.args.size() < 2 || !EqualsNoCase(c.args[0], "FX")
                 || !ParseNumber(c.args[1], diameter) || diameter <= 0)
                 return invalid(s, c);
             s.m_tip0Calibrated = true;
             s.m_tip = "0";
             s.Post(MonitorEvent::Tip, Variant::ArrayOf({Variant(int16_t(1)), Variant(s.m_tip)}));
         }},
        {"GT",
         [](S &s, const Call &c) {
             // With no arguments, posts the tip set (kind 0) and then the tip (kind 3). With an
             // argument, selects that tip and posts kind 1.
             if (c.args.empty()) {
                 s.Post(MonitorEvent::Tip,
                        Variant::ArrayOf({Variant(int16_t(0)), Variant(s.m_tipSet)}));
                 s.Post(MonitorEvent::Tip,
                        Variant::ArrayOf({Variant(int16_t(3)), Variant(s.m_tip)}));
                 return;
             }
             s.m_tip = Unquote(c.args[0]);
             s.Post(MonitorEvent::Tip, Variant::ArrayOf({Variant(int16_t(1)), Variant(s.m_tip)}));
         }},
        {"FP",
         [](S &s, const Call &c) {
             if (c.args.empty())
                 return invalid(s, c);
             s.m_tipSet = Unquote(c.args[0]);
             s.Post(MonitorEvent::Tip,
                    Variant::ArrayOf({Variant(int16_t(0)), Variant(s.m_tipSet)}));
         }},
        {"XY", plane},
        {"YZ", plane},
        {"ZX", plane},
        {"AM", move},
        {"TC", move},
        {"VT", move},
        {"PK",
         [](S &s, const Call &c) {
             // With no arguments the probe goes to ParkPosition, which is used as machine
             // coordinates as it is. A given point is first converted from current coordinates.
             Vec3 point;
             if (c.args.empty())
                 s.MoveTo(ParkPosition(), false);
             else if (s.ParsePoint(c.args, 0, point))
                 s.MoveTo(s.ToMachine(point), false);
             else
                 invalid(s, c);
         }},
        {"PM", prompt},
        {"OW", prompt},
        {"~1", prompt},
        {"ID",
         [](S &s, const Call &c) {
             // Writes the text line unless the first argument is "~F".
             if (!c.args.empty() && c.args[0] != "~F")
                 s.PostReport("T|" + Unquote(c.args[0]));
         }},
        {"~E",
         [](S &s, const Call &c) {
             // The first argument gives the error number. The description is the raw text after
             // the first comma, untrimmed: "~E 5, bad" gives number 5 with " bad".
             double number = 0;
             if (c.args.empty() || !ParseNumber(c.args[0], number))
                 return s.PostError(kErrorInvalidArguments, GetResStringFormat(46006, c.command));
             std::string failed;
             std::string_view text = TrimSpaces(c.command);
             size_t comma = text.find(',');
             if (comma != std::string_view::npos)
                 failed = std::string(text.substr(comma + 1));
             s.PostError(static_cast<int32_t>(number), GetResStringFormat(46003, failed));
         }},
        {"IT",
         [](S &s, const Call &c) {
             // With no argument, resource 46007 is used as the text.
             std::string text = c.args.empty() ? GetResString(46007) : Unquote(c.args[0]);
             s.Post(MonitorEvent::TempComp, Variant::ArrayOf({Variant(text)}));
         }},
        {"DF",
         [](S &s, const Call &c) {
             if (c.args.empty())
                 return invalid(s, c);
             // The name is normalized as FindFeature does, so the erase matches the stored key.
             std::string name = UpperAscii(std::string(TrimSpaces(Unquote(c.args[0]))));
             if (s.m_features.erase(name) == 0)
                 return s.PostError(kErrorNoFeature, GetResStringFormat(46005, name));
             s.m_featureOrder.erase(
                 std::remove(s.m_featureOrder.begin(), s.m_featureOrder.end(), name),
                 s.m_featureOrder.end());
             s.Post(MonitorEvent::Feature,
                    Variant::ArrayOf({Variant(ToId(FeatureEventKind::Removed)), Variant(name)}));
         }},
        {"EX", originAxis},
        {"EY", originAxis},
        {"EZ", originAxis},
        {"ES",
         [](S &s, const Call &c) {
             // One argument sets all three axes. Three or more set x, y and z in turn, and exactly
             // two are invalid.
             if (c.args.size() == 1) {
                 for (int axis = 0; axis < 3; ++axis)
                     s.SetOriginAxis(axis, c.args[0]);
             } else if (c.args.size() >= 3) {
                 for (int axis = 0; axis < 3; ++axis)
                     s.SetOriginAxis(axis, c.args[axis]);
             } else {
                 invalid(s, c);
             }
         }},
        {"EO",
         [](S &s, const Call &c) {
             // The offset is in current units and is turned into millimetres. With a unit scale of
             // 0.5, an offset of 1 moves the origin by 2.
             Vec3 offset;
             if (!s.ParsePoint(c.args, 0, offset))
                 return invalid(s, c);
             s.m_origin = s.m_origin + offset * (1.0 / s.UnitScale());
         }},
        {"MF", measure},
        {"MA", measure},
        {"MC",
         [](S &s, const Call &c) {
             s.ConstructFeature(c.args);
         }},
        {"MD",
         [](S &s, const Call &c) {
             s.ReportRelation(c.args);
         }},
        {"ZZ",
         [](S &s, const Call &) {
             s.m_zerosSet = true;
         }},
        {"IM", nothing}, // the position is latched by the following "SF"
        {"SF",
         [](S &s, const Call &c) {
             if (c.args.empty())
                 return invalid(s, c);
             // The point takes the present machine position as it is, because StoreFeature expects
             // machine coordinates. Its nominal and measured values are the same, and it reports
             // actuals only.
             SimFeature point;
             point.name = UpperAscii(Unquote(c.args[0]));
             point.type = ToCode(FeatureKind::Point);
             point.position = s.m_position;
             s.StoreFeature(point, point, true);
         }},
    };
    return table;
}

// A number sets the origin so that the probe's present position reads that value. For example,
// machine x 50, value 10 and a unit scale of 1 give origin x 40, and ToCurrent gives back (50 −
// 40) × 1 = 10. A feature name instead puts the origin on that feature's stored position along
// this axis, so the feature reads 0 there. Anything else posts error 1003.
void FabricatingController::SetOriginAxis(int axis, const std::string &arg)
{
    double value = 0;
    double *origin = axis == 0 ? &m_origin.x : axis == 1 ? &m_origin.y : &m_origin.z;
    double machine = axis == 0 ? m_position.x : axis == 1 ? m_position.y : m_position.z;
    if (ParseNumber(arg, value)) {
        // the probe's present place reads `value` in the current units
        *origin = machine - value / UnitScale();
        return;
    }
    const SimFeature *feature = FindFeature(arg);
    if (!feature) {
        PostError(kErrorNoFeature, GetResStringFormat(46005, Unquote(arg)));
        return;
    }
    const Vec3 &p = feature->position;
    *origin = axis == 0 ? p.x : axis == 1 ? p.y : p.z;
}

// The arguments are a non-empty name, a known type code and then the geometry numbers in current
// coordinates. Any argument that is not a number rejects the whole command. The deviations are
// added in current units, and both versions are then moved back to machine millimetres for
// StoreFeature.
void FabricatingController::MeasureFeature(const std::vector<std::string> &args, bool actualsOnly)
{
    double type = 0;
    if (args.size() < 2 || Unquote(args[0]).empty() || !ParseNumber(args[1], type)
        || !IsKnownFeatureType(static_cast<int16_t>(type)))
        return PostError(kErrorInvalidArguments,
                         GetResStringFormat(46006, args.empty() ? "" : args[0]));
    std::vector<double> values;
    for (size_t i = 2; i < args.size(); ++i) {
        double v = 0;
        if (!ParseNumber(args[i], v))
            return PostError(kErrorInvalidArguments, GetResStringFormat(46006, args[i]));
        values.push_back(v);
    }
    SimFeature nominal
        = FeatureFromValues(UpperAscii(Unquote(args[0])), static_cast<int16_t>(type), values);
    SimFeature measured = WithDeviations(nominal, UnitScale());
    StoreFeature(Untransformed(nominal, m_origin, UnitScale()),
                 Untransformed(measured, m_origin, UnitScale()), actualsOnly);
}

// The arguments are the name, the type and one or more source feature names. Any unknown source
// posts error 1003 and stores nothing.
void FabricatingController::ConstructFeature(const std::vector<std::string> &args)
{
    double type = 0;
    if (args.size() < 3 || !ParseNumber(args[1], type)
        || !IsKnownFeatureType(static_cast<int16_t>(type)))
        return PostError(kErrorInvalidArguments,
                         GetResStringFormat(46006, args.empty() ? "" : args[0]));
    std::vector<const SimFeature *> sources;
    for (size_t i = 2; i < args.size(); ++i) {
        const SimFeature *source = FindFeature(args[i]);
        if (!source)
            return PostError(kErrorNoFeature, GetResStringFormat(46005, Unquote(args[i])));
        sources.push_back(source);
    }
    // The constructed feature lies at the mean of its sources; it takes the first source's
    // direction and sizes, so a construction is exact once its sources are measured.
    SimFeature built = *sources.front();
    built.name = UpperAscii(Unquote(args[0]));
    built.type = static_cast<int16_t>(type);
    Vec3 sum;
    for (const SimFeature *source : sources)
        sum = sum + source->position;
    // Sources at (0, 0, 0) and (10, 0, 0) give the position (5, 0, 0).
    built.position = sum * (1.0 / static_cast<double>(sources.size()));
    // For a line, the direction runs from the first source to the last, here (10, 0, 0), so its
    // length is the distance between them.
    if (built.type == ToCode(FeatureKind::Line) && sources.size() >= 2)
        built.direction = sources.back()->position - sources.front()->position;
    StoreFeature(built, built, true);
}

// The arguments are the name, features a and b, and an optional characteristic that defaults to
// "DIST". The value is worked out in machine millimetres, so lengths are scaled to current units
// and angles are not. The result is stored as a Distance feature at b's position with the value in
// size1, and it is reported with empty nominal and tolerance fields.
void FabricatingController::ReportRelation(const std::vector<std::string> &args)
{
    if (args.size() < 3)
        return PostError(kErrorInvalidArguments,
                         GetResStringFormat(46006, args.empty() ? "" : args[0]));
    const SimFeature *a = FindFeature(args[1]);
    const SimFeature *b = FindFeature(args[2]);
    if (!a || !b)
        return PostError(kErrorNoFeature,
                         GetResStringFormat(46005, Unquote(!a ? args[1] : args[2])));
    std::string name = UpperAscii(Unquote(args[0]));
    std::string characteristic = args.size() > 3 ? UpperAscii(Unquote(args[3])) : "DIST";
    double value = RelationValue(*a, *b, characteristic);
    bool isAngle = characteristic == "ANG" || characteristic == "ANGY";
    if (!isAngle)
        value *= UnitScale();
    SimFeature relation;
    relation.name = name;
    relation.type = ToCode(FeatureKind::Distance);
    relation.position = b->position;
    relation.size1 = value;
    if (m_features.count(name) == 0)
        m_featureOrder.push_back(name);
    m_features[name] = relation;
    Post(MonitorEvent::Feature,
         Variant::ArrayOf({Variant(ToId(FeatureEventKind::Added)), Variant(name),
                           Variant(ToCode(FeatureKind::Distance))}));
    PostReport("F|" + name + "|19");
    PostReport("R|" + name + "|" + characteristic + "||" + FormatFixed(value, ReportDecimals())
               + "||");
}

// A zero direction counts as (0, 0, 1), and angles are in degrees. For example, a at the origin
// with direction (0, 0, 1) and b at (3, 4, 0) give d = (3, 4, 0), along = 0 and radial = 5. "POS"
// then gives 10 (it uses x and y only), "CONC" gives 10, and "DIST" and any unknown characteristic
// give 5.
double RelationValue(const SimFeature &a, const SimFeature &b, const std::string &characteristic)
{
    Vec3 d = b.position - a.position;
    auto unit = [](Vec3 v) {
        double length = Length(v);
        return length > 0 ? v * (1.0 / length) : Vec3 {0, 0, 1};
    };
    Vec3 na = unit(a.direction), nb = unit(b.direction);
    double cosine = std::clamp(na.x * nb.x + na.y * nb.y + na.z * nb.z, -1.0, 1.0);
    double angle = std::acos(cosine) * 180.0 / 3.14159265358979;
    // distance of b's centre from a's axis
    double along = d.x * na.x + d.y * na.y + d.z * na.z;
    double radial = Length(d - na * along);
    if (characteristic == "POS")
        return 2 * std::sqrt(d.x * d.x + d.y * d.y);
    if (characteristic == "ANG")
        return angle;
    if (characteristic == "ANGY")
        return std::fabs(90.0 - angle);
    if (characteristic == "PERP")
        return 50.0 * std::fabs(cosine);
    if (characteristic == "PAR")
        return 50.0 * std::sqrt(std::max(0.0, 1 - cosine * cosine));
    if (characteristic == "RUN" || characteristic == "TRUN" || characteristic == "CONC")
        return 2 * radial;
    return Length(d);
}

// The measured feature is kept in machine millimetres under its name, and only a new name is added
// to the order. What is posted is converted to current units: a Feature Added event, then the
// Geometry event, then the report lines in order.
void FabricatingController::StoreFeature(const SimFeature &nominalMachine,
                                         const SimFeature &measuredMachine, bool actualsOnly)
{
    const std::string &name = measuredMachine.name;
    if (m_features.count(name) == 0)
        m_featureOrder.push_back(name);
    m_features[name] = measuredMachine;
    SimFeature nominal = Transformed(nominalMachine, m_origin, UnitScale());
    SimFeature measured = Transformed(measuredMachine, m_origin, UnitScale());
    Post(MonitorEvent::Feature,
         Variant::ArrayOf(
             {Variant(ToId(FeatureEventKind::Added)), Variant(name), Variant(measured.type)}));
    Post(MonitorEvent::Geometry, GeometryEventData(measured));
    for (const std::string &line :
         ReportLines(nominal, measured, UnitScale(), ReportDecimals(), actualsOnly))
        PostReport(line);
}

} // namespace korvel::baseline
