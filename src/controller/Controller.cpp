/*
 * Simulates a measuring-machine controller: each text command is split into a code and arguments,
 * looked up in a static table of handlers, and turned into moves and touches on a machine,
 * coordinate-frame changes, fitted or constructed features, and notices for the caller. Handlers
 * do not return results. They queue ControllerNotice entries (moves, prompts, monitor events,
 * report lines), which the caller collects with TakeNotices, or they set answer fields such as
 * m_s7. Features are stored in machine coordinates and converted to the current axes and units
 * only when events and report lines are built. Touches build up in m_touches until a measure or
 * calibrate command takes them.
 */
#include "controller/Controller.h"

#include "automation/FeatureKind.h"
#include "automation/NumberedError.h"
#include "automation/TextUtil.h"
#include "controller/Measurement.h"
#include "metrology/Construct.h"
#include "metrology/Fit.h"
#include "metrology/Relations.h"
#include "services/StringRes.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <iterator>
#include <set>
#include <unordered_map>

namespace korvel::controller {

namespace {

// Error numbers of the error events the simulator posts.
constexpr int32_t kErrorUnknownCommand = 1001;
constexpr int32_t kErrorNoFrame = 1002;
constexpr int32_t kErrorNoFeature = 1003;
constexpr int32_t kErrorInvalidArguments = 1004;
constexpr int32_t kErrorMeasure = 1005; // a feature that cannot be fitted, a failed calibration
// Machine errors are 1010 + the machine's error kind.
constexpr int32_t kErrorMachine = 1010;

// Codes that are accepted and change nothing the simulator models.
const std::set<std::string> &QuietCodes()
{
    // Checked only after the handler table, so a code listed both here and in the table, such as
    // "BO", runs its handler.
    static const std::set<std::string> codes
        = {"AH", "AL", "BL", "BO", "BZ", "C0", "C1", "C6", "CH", "CL", "FM", "IL", "L0", "L1", "LF",
           "LM", "LP", "MM", "MN", "NEWCSV", "NEWLOG", "NEWRPT", "OS", "P0", "P1", "PF", "R0", "R1",
           "RD", "RS", "SM", "SP", "SW", "TB", "WM", "~6", "~8", "~F", "EB", "BB", "BQ", "EQ",
           // The window's clear-error command: the controller keeps no machine error latched.
           "%&C"};
    return codes;
}

} // namespace

// Example: "MF @A,B@, 2" gives code "MF" and the arguments "@A,B@" and "2". The comma inside the @
// pair does not split. The code is upper-cased in place, so it no longer keeps the case of the
// line.
void SplitCommand(const std::string &command, std::string &code,
                  std::vector<std::string_view> &args)
{
    // The arguments are views of the command; code and args keep their storage from one command
    // to the next.
    std::string_view text = TrimSpaces(command);
    // The code runs up to the first blank. Without a blank the whole line is the code and there
    // are no arguments.
    const size_t blank = text.find(' ');
    code.assign(text.substr(0, blank));
    MakeUpperAscii(code);
    args.clear();
    auto add = [&](std::string_view arg) {
        args.push_back(TrimSpaces(arg));
    };
    if (blank != std::string_view::npos) {
        const std::string_view rest = text.substr(blank + 1);
        size_t start = 0;
        // The quote-aware scan is needed only when an '@' appears. Otherwise a plain find on
        // commas is enough.
        if (rest.find('@') == std::string_view::npos) {
            // no text argument: every comma separates
            for (size_t comma; (comma = rest.find(',', start)) != std::string_view::npos;
                 start = comma + 1)
                add(rest.substr(start, comma - start));
        } else {
            bool inText = false;
            for (size_t i = 0; i < rest.size(); ++i) {
                if (rest[i] == '@') {
                    inText = !inText;
                } else if (rest[i] == ',' && !inText) {
                    add(rest.substr(start, i - start));
                    start = i + 1;
                }
            }
        }
        // Whatever follows the last comma is always added, so "AM 1,2," keeps an empty third
        // argument.
        add(rest.substr(start));
        // A remainder that trims to nothing yields no arguments rather than one empty one.
        if (args.size() == 1 && args[0].empty())
            args.clear();
    }
}

// Strips an @ pair, or a lone leading @ when the closing one is missing. Anything else is returned
// unchanged.
std::string Unquote(std::string_view arg)
{
    if (arg.size() >= 2 && arg.front() == '@' && arg.back() == '@')
        return std::string(arg.substr(1, arg.size() - 2));
    if (!arg.empty() && arg.front() == '@')
        return std::string(arg.substr(1));
    return std::string(arg);
}

namespace {

// Plain decimals ("-12.5", "0.001") of up to 15 digits: the digits are an exact
// double and so is the power of ten, so one division rounds correctly, as from_chars would.
bool ParsePlainDecimal(std::string_view t, double &value)
{
    // Exact powers of ten up to 1e15. The fraction digit count indexes this table, and the
    // 15-digit limit keeps that index in range.
    static constexpr double kPowers[]
        = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    // The caller guarantees t is non-empty, so reading *p here is in bounds.
    const char *p = t.data();
    const char *const end = p + t.size();
    const bool negative = *p == '-';
    if (negative)
        ++p;
    uint64_t digits = 0;
    auto readDigits = [&] {
        const char *const first = p;
        for (; p != end && *p >= '0' && *p <= '9'; ++p)
            digits = digits * 10 + static_cast<uint64_t>(*p - '0');
        return static_cast<int>(p - first);
    };
    // Example: "-12.5" gives digits 125, with whole 2 and fraction 1. That yields 125 / 10 = 12.5,
    // which is then negated.
    const int whole = readDigits();
    int fraction = 0;
    if (p != end && *p == '.') {
        ++p;
        fraction = readDigits();
    }
    // 15 digits at most, so that they (and their power of ten) are exact
    if (p != end || whole + fraction == 0 || whole + fraction > 15)
        return false;
    value = static_cast<double>(digits) / kPowers[fraction];
    if (negative)
        value = -value;
    return true;
}

} // namespace

bool ParseNumber(std::string_view text, double &value)
{
    std::string_view t = TrimSpaces(text);
    if (t.empty())
        return false;
    // One leading plus is dropped because neither parser below accepts it.
    if (t.front() == '+')
        t.remove_prefix(1);
    if (t.empty())
        return false;
    if (ParsePlainDecimal(t, value))
        return true;
    auto result = std::from_chars(t.data(), t.data() + t.size(), value);
    // The whole text must be consumed, and the result must be finite, so "1e999" and "3x" are
    // rejected.
    return result.ec == std::errc() && result.ptr == t.data() + t.size() && std::isfinite(value);
}

Controller::Controller(machine::Machine &machine)
    : m_machine(machine)
{
    // Keeps m_tip's initial name when the machine reports none, and records the tip's calibration
    // under that name.
    const machine::TipInfo tip = m_machine.Tip();
    if (!tip.name.empty())
        m_tip = tip.name;
    m_calibrated[m_tip] = tip.calibrated;
}

Controller::~Controller() = default;

void Controller::Execute(const std::string &command)
{
    // Every line is recorded, including those skipped or rejected below.
    m_transcript.push_back(command);
    // The split command's storage is reused; a command executed within another (from a
    // listener, say) splits into storage of its own.
    std::string ownCode;
    std::vector<std::string_view> ownArgs;
    // Only the outermost call uses the member buffers. A nested call's arguments would otherwise
    // overwrite the views its caller is still reading.
    const bool nested = m_splitBusy;
    std::string &code = nested ? ownCode : m_splitCode;
    std::vector<std::string_view> &args = nested ? ownArgs : m_splitArgs;
    m_splitBusy = true;
    struct Release
    {
        bool &busy;
        bool nested;
        // The outer call clears the flag on exit. A nested call leaves it set for the call still
        // running around it.
        ~Release() { busy = nested; }
    } release {m_splitBusy, nested};
    SplitCommand(command, code, args);
    if (code.empty())
        return;
    // Between S1 and S0 every command is dropped unexecuted. S0 ends the skip and is not
    // dispatched itself.
    if (m_skipping) {
        if (code == "S0")
            m_skipping = false;
        return;
    }
    Dispatch(code, args, command);
}

void Controller::ExecuteBatch(const std::vector<std::string> &commands)
{
    for (const std::string &command : commands)
        Execute(command);
}

// Each call returns only the notices posted since the previous call.
std::vector<ControllerNotice> Controller::TakeNotices()
{
    // Moved out into a vector of their size: m_notices keeps its capacity for the next batch.
    std::vector<ControllerNotice> notices(std::make_move_iterator(m_notices.begin()),
                                          std::make_move_iterator(m_notices.end()));
    m_notices.clear();
    return notices;
}

// Index 1 gives the linear decimals and index 2 the rotary ones. Any other index gives 0.
int16_t Controller::S6A(int16_t index) const
{
    if (index == 1)
        return m_decimalsLinear;
    if (index == 2)
        return m_decimalsRotary;
    return 0;
}

void Controller::SetDecimals(int16_t linear, int16_t rotary)
{
    m_decimalsLinear = linear;
    m_decimalsRotary = rotary;
}

std::string Controller::FrameName(int32_t frame) const
{
    auto found = m_frames.find(frame);
    return found == m_frames.end() ? std::string() : found->second.name;
}

Vec3 Controller::MachinePosition() const
{
    return m_machine.Position();
}

Vec3 Controller::Position() const
{
    return ToCurrent(m_machine.Position());
}

// Goes through MoveTo, so the jog also yields a move notice and any machine error.
void Controller::SetMachinePosition(Vec3 position)
{
    MoveTo(position);
}

bool Controller::Tip0Calibrated() const
{
    // A tip that was never selected or calibrated counts as not calibrated.
    auto found = m_calibrated.find("0");
    return found != m_calibrated.end() && found->second;
}

double Controller::TipRadius() const
{
    return m_machine.Tip().radius;
}

// With all set, every kept point is handed over. Otherwise the trailing points that still belong
// to the open m_touches stay behind.
std::vector<TouchedPoint> Controller::TakeTouchedPoints(bool all)
{
    std::vector<TouchedPoint> taken;
    if (all) {
        taken.swap(m_kept);
        return taken;
    }
    // the points of the feature being measured stay until it is named
    const size_t open = std::min(m_touches.size(), m_kept.size());
    taken.assign(m_kept.begin(), m_kept.end() - static_cast<std::ptrdiff_t>(open));
    m_kept.erase(m_kept.begin(), m_kept.end() - static_cast<std::ptrdiff_t>(open));
    return taken;
}

// Hands over the open touches and starts an empty list for the next feature.
std::vector<TouchedPoint> Controller::TakeTouches(const std::string &feature)
{
    std::vector<TouchedPoint> touches;
    touches.swap(m_touches);
    m_touches.reserve(touches.size()); // the next feature is likely touched as often
    // TouchAt appends to both lists together, so the last touches.size() kept points are the same
    // touches. They receive the feature's name here.
    if (m_keepPoints) {
        const size_t count = std::min(touches.size(), m_kept.size());
        for (size_t i = m_kept.size() - count; i < m_kept.size(); ++i)
            m_kept[i].feature = feature;
    }
    return touches;
}

int Controller::ReportDecimals() const
{
    // A linear decimals setting of zero or below falls back to four places.
    return m_decimalsLinear > 0 ? m_decimalsLinear : 4;
}

const Feature *Controller::FindFeature(std::string_view name) const
{
    // Names are normalised the same way "DF" and MeasureFeature build keys: unquoted, trimmed and
    // upper-cased.
    auto found = m_features.find(UpperAscii(std::string(TrimSpaces(Unquote(name)))));
    return found == m_features.end() ? nullptr : &found->second;
}

std::vector<std::string> Controller::FeatureNames() const
{
    return m_featureOrder;
}

// Returns one more than the largest trailing number of up to six digits in any name. "P12" and
// "C3" give 13, and names without trailing digits are ignored. Returns 1 when there are none.
int Controller::NextFeatureNumber() const
{
    int next = 1;
    for (const auto &[name, feature] : m_features) {
        // An all-digit name has no non-digit, so the whole name is taken as its number.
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

void Controller::Post(MonitorEvent event, Variant data)
{
    ControllerNotice notice;
    notice.kind = ControllerNotice::Kind::Event;
    notice.event = event;
    notice.data = std::move(data);
    m_notices.push_back(std::move(notice));
}

// The event payload is the error number, a fixed resource text, and the description.
void Controller::PostError(int32_t number, const std::string &description)
{
    Post(MonitorEvent::Error,
         Variant::ArrayOf({Variant(number), Variant(GetResString(46001)), Variant(description)}));
}

std::string MachineErrorDescription(const machine::MachineError &error)
{
    using K = machine::MachineErrorKind;
    // Default for kinds not named below. Link and None share it explicitly.
    int32_t id = 46047;
    switch (error.kind) {
    case K::NotHomed:
        id = 46042;
        break;
    case K::OutOfVolume:
        id = 46043;
        break;
    case K::NoSurface:
        id = 46044;
        break;
    case K::Aborted:
        id = 46045;
        break;
    case K::Collision:
        id = 46046;
        break;
    case K::Link:
    case K::None:
        id = 46047;
        break;
    case K::Refused:
        id = 46048;
        break;
    case K::EmergencyStop:
        id = 46055;
        break;
    }
    return GetResStringFormat(id, error.text);
}

int32_t MachineErrorNumber(machine::MachineErrorKind kind)
{
    // Example: a kind whose value is 2 is posted as error 1012.
    return kErrorMachine + static_cast<int32_t>(kind);
}

void Controller::PostMachineError(const machine::MachineError &error)
{
    PostError(MachineErrorNumber(error.kind), MachineErrorDescription(error));
}

void Controller::PostReport(std::string line)
{
    VariantArray elements;
    elements.emplace_back(std::move(line));
    Post(MonitorEvent::ReportLine, Variant(std::move(elements)));
}

// Remembers the machine's last error while a call runs.
class ErrorCatcher : public machine::MachineListener
{
public:
    explicit ErrorCatcher(machine::Machine &machine)
        : m_machine(machine)
        , m_previous(machine.Listener())
    {
        m_machine.SetListener(this);
    }
    // Restores the listener that was installed before, so catchers nest in scope order.
    ~ErrorCatcher() override { m_machine.SetListener(m_previous); }
    ErrorCatcher(const ErrorCatcher &) = delete;
    ErrorCatcher &operator=(const ErrorCatcher &) = delete;

    void MachinePosition(Vec3 position) override
    {
        if (m_previous)
            m_previous->MachinePosition(position);
    }
    void MachineFailed(const machine::MachineError &error) override
    {
        failed = true;
        lastError = error;
        if (m_previous)
            m_previous->MachineFailed(error);
    }
    bool failed = false;
    machine::MachineError lastError;

private:
    machine::Machine &m_machine;
    machine::MachineListener *m_previous;
};

void Controller::MoveTo(Vec3 machine)
{
    ControllerNotice notice;
    notice.kind = ControllerNotice::Kind::Move;
    // The notice records the real start and end positions, so a move that stops short still shows
    // how far it got.
    notice.from = m_machine.Position();
    ErrorCatcher catcher(m_machine);
    const bool moved = m_machine.MoveTo(machine);
    notice.to = m_machine.Position();
    m_notices.push_back(notice);
    // A failed move that reported nothing to the listener is posted as a Link error with empty
    // text.
    if (!moved)
        PostMachineError(catcher.failed ? catcher.lastError
                                        : machine::MachineError {machine::MachineErrorKind::Link,
                                                                 std::string()});
}

void Controller::TouchAt(Vec3 machine, Vec3 approach)
{
    const Vec3 from = m_machine.Position();
    // A zero approach means travelling toward the target. If the probe is already there, it
    // touches straight down.
    if (Length(approach) < 1e-12)
        approach = Length(machine - from) > 1e-9 ? machine - from : Vec3 {0, 0, -1};
    approach = Normalised(approach);
    ErrorCatcher catcher(m_machine);
    const machine::TouchResult result = m_machine.Touch(machine, approach);
    ControllerNotice notice;
    notice.kind = ControllerNotice::Kind::Move;
    notice.from = from;
    // A missed touch is drawn up to the target point, a hit up to the probe centre where it
    // touched.
    notice.to = result.touched ? result.centre : machine;
    notice.touch = result.touched;
    m_notices.push_back(notice);
    if (!result.touched) {
        machine::MachineError error = result.error;
        // The result's own error takes precedence. The listener's last error is used only when the
        // result carries none.
        if (error.kind == machine::MachineErrorKind::None)
            error = catcher.lastError;
        // A missed surface, or an error with no text, is described by the target point in the
        // current axes, written with the report decimals.
        if (error.kind == machine::MachineErrorKind::NoSurface || error.text.empty()) {
            const Vec3 at = ToCurrent(machine);
            const int decimals = ReportDecimals();
            error.text = FormatFixed(at.x, decimals) + "," + FormatFixed(at.y, decimals) + ","
                + FormatFixed(at.z, decimals);
        }
        PostMachineError(error);
        return;
    }
    // The touch starts unnamed. TakeTouches names it once the feature is defined.
    m_touches.push_back({std::string(), result.centre, result.approach});
    if (m_keepPoints)
        m_kept.push_back(m_touches.back());
}

// Reads three numbers starting at args[first]. It fails on too few arguments or any non-number,
// and leaves point unchanged on failure.
bool Controller::ParsePoint(const std::vector<std::string_view> &args, size_t first,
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

bool Controller::SetTolerance(const std::vector<std::string_view> &args, Vec3 &tolerance)
{
    Vec3 value;
    if (!ParsePoint(args, 0, value))
        return false;
    // Tolerances are kept in the units they were given in, as the controller answers them.
    tolerance = value;
    return true;
}

void Controller::AnswerVector(Vec3 v)
{
    m_s7 = v.x;
    m_s8 = v.y;
    m_s10 = v.z;
}

void Controller::AnnounceFrame()
{
    Post(MonitorEvent::RefFrame, Variant::ArrayOf({Variant(int16_t(0)), Variant(m_activeFrame)}));
}

// One received command: its code, its arguments and the whole line.
struct Controller::Call
{
    const std::string &code;
    const std::vector<std::string_view> &args;
    const std::string &command;
};

void Controller::Dispatch(const std::string &code, const std::vector<std::string_view> &args,
                          const std::string &command)
{
    const Call call {code, args, command};
    const auto &handlers = Handlers();
    // The table is checked first, so exact "~1" goes to the prompt handler. Longer codes starting
    // with "~1" or "~7" fall to the prefix branch.
    if (auto found = handlers.find(code); found != handlers.end())
        found->second(*this, call);
    else if (code.rfind("~7", 0) == 0 || code.rfind("~1", 0) == 0)
        ScreenOrReportText(call); // "~7@text@" is written without a blank after the code
    else if (QuietCodes().count(code) == 0) // quiet codes are accepted and change nothing
        PostError(kErrorUnknownCommand, GetResStringFormat(46002, command));
}

void Controller::ScreenOrReportText(const Call &c)
{
    // The text is read from the raw line, because the code was upper-cased and would have lost the
    // text's case. The first two characters are the "~7" or "~1" prefix.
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

const std::unordered_map<std::string, Controller::Handler> &Controller::Handlers()
{
    using S = Controller;
    // Shared by the handlers below: rejects the whole line as invalid arguments.
    static constexpr auto invalid = [](S &s, const Call &c) {
        s.PostError(kErrorInvalidArguments, GetResStringFormat(46006, c.command));
    };
    // Accepts only whole numbers within one million either way. "3" gives 3, while "3.5" and "2e7"
    // are rejected.
    static constexpr auto frameNumber = [](const Call &c, int32_t &frame) {
        double value = 0;
        if (c.args.empty() || !ParseNumber(c.args[0], value) || value != std::floor(value)
            || std::fabs(value) > 1e6)
            return false;
        frame = static_cast<int32_t>(value);
        return true;
    };
    static constexpr Handler units = [](S &s, const Call &c) {
        s.m_system.inches = c.code == "IN";
    };
    static constexpr Handler tolerance = [](S &s, const Call &c) {
        // TU holds the move tolerance and TV the touch tolerance. Without arguments the tolerance
        // is answered instead of set.
        Vec3 &tolerance = c.code == "TU" ? s.m_moveTolerance : s.m_touchTolerance;
        if (c.args.empty())
            s.AnswerVector(tolerance);
        else if (!s.SetTolerance(c.args, tolerance))
            invalid(s, c);
    };
    static constexpr Handler plane = [](S &s, const Call &c) {
        // XY is stored as 2, YZ as 3 and ZX as 4. MeasureFeature maps 3 to the X normal and 4 to
        // the Y normal, and anything else to Z.
        s.m_workPlane = c.code == "XY" ? 2 : c.code == "YZ" ? 3 : 4;
        s.Post(MonitorEvent::WorkPlane, Variant::ArrayOf({Variant(s.m_workPlane)}));
    };
    static constexpr Handler move = [](S &s, const Call &c) {
        Vec3 point;
        if (!s.ParsePoint(c.args, 0, point))
            return invalid(s, c);
        // AM only moves. TC and VT probe toward the point.
        if (c.code == "AM")
            return s.MoveTo(s.ToMachine(point));
        Vec3 normal;
        // Only VT with six or more arguments supplies a surface normal. Otherwise normal keeps its
        // default, and TouchAt falls back to the direction of travel if the resulting approach has
        // no length.
        if (c.code == "VT" && c.args.size() >= 6) {
            if (!s.ParsePoint(c.args, 3, normal) || Length(normal) < 1e-12)
                return invalid(s, c);
        }
        // the probe moves against the surface normal (current axes)
        s.TouchAt(s.ToMachine(point), s.m_system.DirectionToMachine(normal) * -1.0);
    };
    // a speed or a distance of the machine, in current units; one that is no positive
    // number leaves the machine's as it is (these codes never were errors)
    static constexpr Handler machineValue = [](S &s, const Call &c) {
        double value = 0;
        if (c.args.empty() || !ParseNumber(c.args[0], value) || value <= 0)
            return;
        // Dividing by UnitScale converts the current units to millimetres, the unit the machine
        // takes.
        const double mm = value / s.UnitScale();
        machine::Machine &m = s.m_machine;
        // SD sets the speed, TD the touch speed, BO the approach distance, and OD (the remaining
        // code) the search distance.
        if (c.code == "SD")
            m.SetSpeed(mm);
        else if (c.code == "TD")
            m.SetTouchSpeed(mm);
        else if (c.code == "BO")
            m.SetProbingDistances(mm, m.SearchDistance());
        else
            m.SetProbingDistances(m.ApproachDistance(), mm);
    };
    static constexpr Handler prompt = [](S &s, const Call &c) {
        ControllerNotice notice;
        notice.kind = c.code == "OW" ? ControllerNotice::Kind::OperatorWait
                                     : ControllerNotice::Kind::Prompt;
        // The text is taken from the raw line after the first blank rather than from the split
        // arguments, so commas inside it are kept.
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
        // EX, EY and EZ select axes 0, 1 and 2.
        s.SetOriginAxis(c.code == "EX" ? 0 : c.code == "EY" ? 1 : 2, c.args[0]);
    };
    static constexpr Handler measure = [](S &s, const Call &c) {
        s.MeasureFeature(c.args, c.code == "MA");
    };
    static constexpr Handler nothing = [](S &, const Call &) {
    };
    static constexpr Handler shift = [](S &s, const Call &c) {
        Vec3 offset;
        if (!s.ParsePoint(c.args, 0, offset))
            return invalid(s, c);
        s.m_system.Shift(offset);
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
             int32_t frame = 0;
             // Frame 0 is the base frame and cannot be saved over. RR and RT accept it.
             if (!frameNumber(c, frame) || frame <= 0)
                 return invalid(s, c);
             // Saves the current frame under this number, replacing any frame already stored
             // there, and makes it active.
             s.m_frames[frame] = Frame {c.args.size() > 1 ? Unquote(c.args[1]) : std::string(),
                                        s.m_system.GetFrame()};
             s.m_activeFrame = frame;
             s.AnnounceFrame();
         }},
        {"RT",
         [](S &s, const Call &c) {
             int32_t frame = 0;
             if (!frameNumber(c, frame))
                 return invalid(s, c);
             // Answers 1 when the frame exists and 0 otherwise.
             s.m_s7 = s.FrameExists(frame) ? 1 : 0;
         }},
        {"RR",
         [](S &s, const Call &c) {
             int32_t frame = 0;
             if (!frameNumber(c, frame))
                 return invalid(s, c);
             if (frame == 0) {
                 // Frame 0 resets to a default frame rather than looking one up.
                 s.m_system.SetFrame({});
             } else {
                 auto found = s.m_frames.find(frame);
                 if (found == s.m_frames.end())
                     return s.PostError(kErrorNoFrame, GetResStringFormat(46004, frame));
                 s.m_system.SetFrame(found->second.frame);
             }
             s.m_activeFrame = frame;
             s.AnnounceFrame();
         }},
        {"DR",
         [](S &s, const Call &c) {
             int32_t frame = 0;
             if (!frameNumber(c, frame))
                 return invalid(s, c);
             if (s.m_frames.erase(frame) == 0)
                 return s.PostError(kErrorNoFrame, GetResStringFormat(46004, frame));
             // Deleting the active frame falls back to frame 0.
             if (s.m_activeFrame == frame) {
                 s.m_activeFrame = 0;
                 s.m_system.SetFrame({});
                 s.AnnounceFrame();
             }
         }},
        {"CF",
         [](S &s, const Call &c) {
             if (c.args.empty()) {
                 s.m_s7 = s.Tip0Calibrated() ? 1 : 0;
                 return;
             }
             double diameter = 0;
             // Calibration takes the form "CF FX,diameter" with a positive diameter in current
             // units.
             if (c.args.size() < 2 || !EqualsNoCase(c.args[0], "FX")
                 || !ParseNumber(c.args[1], diameter) || diameter <= 0)
                 return invalid(s, c);
             s.CalibrateTip(diameter / s.UnitScale());
         }},
        {"GT",
         [](S &s, const Call &c) {
             if (c.args.empty()) {
                 // Without arguments, reports the tip set (kind 0) and the current tip (kind 3).
                 s.Post(MonitorEvent::Tip,
                        Variant::ArrayOf({Variant(int16_t(0)), Variant(s.m_tipSet)}));
                 s.Post(MonitorEvent::Tip,
                        Variant::ArrayOf({Variant(int16_t(3)), Variant(s.m_tip)}));
                 return;
             }
             const std::string tip = Unquote(c.args[0]);
             ErrorCatcher catcher(s.m_machine);
             if (!s.m_machine.SelectTip(tip))
                 return s.PostMachineError(catcher.lastError);
             s.m_tip = tip;
             s.m_calibrated[tip] = s.m_machine.Tip().calibrated;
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
             Vec3 point;
             if (c.args.empty())
                 s.MoveTo(ParkPosition());
             else if (s.ParsePoint(c.args, 0, point))
                 s.MoveTo(s.ToMachine(point));
             else
                 invalid(s, c);
         }},
        {"PM", prompt},
        {"OW", prompt},
        {"~1", prompt},
        {"ID",
         [](S &s, const Call &c) {
             // An argument of "~F" produces no report line.
             if (!c.args.empty() && c.args[0] != "~F")
                 s.PostReport("T|" + Unquote(c.args[0]));
         }},
        {"~E",
         [](S &s, const Call &c) {
             double number = 0;
             if (c.args.empty() || !ParseNumber(c.args[0], number))
                 return s.PostError(kErrorInvalidArguments, GetResStringFormat(46006, c.command));
             std::string failed;
             std::string_view text = TrimSpaces(c.command);
             // The description is everything after the first comma in the raw line, so commas
             // within it are kept.
             size_t comma = text.find(',');
             if (comma != std::string_view::npos)
                 failed = std::string(text.substr(comma + 1));
             s.PostError(static_cast<int32_t>(number), GetResStringFormat(46003, failed));
             // PostError has just appended a notice, so back() is that error.
             s.m_notices.back().shownByProgram = true;
         }},
        {"IT",
         [](S &s, const Call &c) {
             std::string text = c.args.empty() ? GetResString(46007) : Unquote(c.args[0]);
             s.Post(MonitorEvent::TempComp, Variant::ArrayOf({Variant(text)}));
         }},
        {"DF",
         [](S &s, const Call &c) {
             if (c.args.empty())
                 return invalid(s, c);
             std::string name = UpperAscii(std::string(TrimSpaces(Unquote(c.args[0]))));
             // Deleting an unknown name is an error and leaves the order list untouched.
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
             // One argument sets all three axes to the same value or feature. Three or more set
             // one axis each, and two is invalid.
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
        {"EO", shift},
        {"MR",
         [](S &s, const Call &c) {
             // With one argument, MR sets all three origins. Any other count is handled like EO,
             // as a shift by three numbers.
             if (c.args.size() != 1)
                 return shift(s, c);
             for (int axis = 0; axis < 3; ++axis)
                 s.SetOriginAxis(axis, c.args[0]);
         }},
        {"LV",
         [](S &s, const Call &c) {
             if (c.args.empty())
                 return invalid(s, c);
             s.Level(c.args[0]);
         }},
        {"MO",
         [](S &s, const Call &c) {
             if (c.args.empty())
                 return invalid(s, c);
             s.Rotate(c.args[0]);
         }},
        {"SD", machineValue},
        {"TD", machineValue},
        {"BO", machineValue},
        {"OD", machineValue},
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
             // IM changes nothing. SF records a point at the probe's position when SF itself runs.
             if (c.args.empty())
                 return invalid(s, c);
             Feature point;
             point.name = UpperAscii(Unquote(c.args[0]));
             point.type = ToCode(FeatureKind::Point);
             point.position = s.m_machine.Position();
             // The point serves as both nominal and actual, and is reported as actuals only.
             s.StoreFeature(point, point, true);
         }},
    };
    return table;
}

void Controller::SetOriginAxis(int axis, std::string_view arg)
{
    double value = 0;
    // A number makes the probe's present place read that value on the axis. A feature name makes
    // the feature's position read zero.
    if (ParseNumber(arg, value)) {
        // the probe's present place reads `value` in the current units
        m_system.SetOriginAxis(axis, m_machine.Position(), value);
        return;
    }
    const Feature *feature = FindFeature(arg);
    if (!feature) {
        PostError(kErrorNoFeature, GetResStringFormat(46005, Unquote(arg)));
        return;
    }
    m_system.SetOriginAxis(axis, feature->position, 0);
}

void Controller::Level(std::string_view name)
{
    const Feature *plane = FindFeature(name);
    if (!plane)
        return PostError(kErrorNoFeature, GetResStringFormat(46005, Unquote(name)));
    // The level is rejected as invalid arguments when m_system.Level refuses the plane's
    // direction.
    if (!m_system.Level(plane->direction))
        PostError(kErrorInvalidArguments, GetResStringFormat(46006, std::string(name)));
}

void Controller::Rotate(std::string_view arg)
{
    double angle = 0;
    if (ParseNumber(arg, angle)) {
        // A number is an angle in degrees about Z. Otherwise the named line's direction becomes
        // the X axis.
        m_system.RotateZ(angle * 3.14159265358979323846 / 180);
        return;
    }
    const Feature *line = FindFeature(arg);
    if (!line)
        return PostError(kErrorNoFeature, GetResStringFormat(46005, Unquote(arg)));
    if (!m_system.RotateXTo(line->direction))
        PostError(kErrorInvalidArguments, GetResStringFormat(46006, std::string(arg)));
}

void Controller::MeasureFeature(const std::vector<std::string_view> &args, bool actualsOnly)
{
    double type = 0;
    // The arguments are a non-empty name, a known type, and then nominal values. Every value must
    // be numeric, or nothing is measured.
    if (args.size() < 2 || Unquote(args[0]).empty() || !ParseNumber(args[1], type)
        || !IsKnownFeatureType(static_cast<int16_t>(type)))
        return PostError(
            kErrorInvalidArguments,
            GetResStringFormat(46006, args.empty() ? std::string() : std::string(args[0])));
    std::vector<double> values;
    for (size_t i = 2; i < args.size(); ++i) {
        double v = 0;
        if (!ParseNumber(args[i], v))
            return PostError(kErrorInvalidArguments,
                             GetResStringFormat(46006, std::string(args[i])));
        values.push_back(v);
    }
    const std::string name = UpperAscii(Unquote(args[0]));
    // The nominal is built from the values in the current axes, then converted to machine
    // coordinates to match the touches.
    const Feature nominal = ToMachine(FeatureFromValues(name, static_cast<int16_t>(type), values));
    std::vector<Touch> touches;
    // Takes every touch since the last measure and labels the kept copies with this feature's
    // name.
    for (const TouchedPoint &point : TakeTouches(name))
        touches.push_back({point.centre, point.approach});
    const Vec3 workNormal = m_system.DirectionToMachine(m_workPlane == 3       ? Vec3 {1, 0, 0}
                                                            : m_workPlane == 4 ? Vec3 {0, 1, 0}
                                                                               : Vec3 {0, 0, 1});
    const FitOutcome fit = FitFeature(nominal, touches, TipRadius(), workNormal);
    // A failed fit posts an error and stores nothing, and the touches already taken are discarded.
    if (!fit.ok)
        return PostError(kErrorMeasure, fit.error);
    StoreFeature(nominal, fit.feature, actualsOnly);
}

void Controller::CalibrateTip(double sphereDiameter)
{
    // With fewer than four touches and a known sphere position, the probe touches the sphere
    // itself. Any earlier touches are discarded.
    if (m_touches.size() < 4 && m_sphereKnown) {
        // the calibration cycle: the pole, four points at 45 degrees and four on the equator,
        // searching far enough for a sphere whose size is not what was said
        m_touches.clear();
        const double approach = m_machine.ApproachDistance(), search = m_machine.SearchDistance();
        // The probing distances are widened to at least a quarter of the diameter, then restored
        // after the cycle. Example: a 25 mm sphere searches at least 6.25 mm.
        m_machine.SetProbingDistances(std::max(approach, sphereDiameter / 4),
                                      std::max(search, sphereDiameter / 4));
        const double pi = 3.14159265358979323846;
        std::vector<Vec3> normals = {{0, 0, 1}};
        for (double elevation : {pi / 4, 0.0})
            for (int i = 0; i < 4; ++i) {
                // The four points at 45 degrees elevation are turned 45 degrees, so they fall
                // between the equator points at 0, 90, 180 and 270 degrees.
                const double angle = i * pi / 2 + (elevation > 0 ? pi / 4 : 0);
                normals.push_back({std::cos(angle) * std::cos(elevation),
                                   std::sin(angle) * std::cos(elevation), std::sin(elevation)});
            }
        for (const Vec3 &normal : normals)
            TouchAt(m_sphere + normal * (sphereDiameter / 2), normal * -1.0);
        m_machine.SetProbingDistances(approach, search);
    }
    const std::vector<TouchedPoint> touches = TakeTouches("CF");
    std::vector<metrology::Vector3> centres;
    for (const TouchedPoint &touch : touches)
        centres.emplace_back(touch.centre.x, touch.centre.y, touch.centre.z);
    std::string error;
    double radius = 0;
    try {
        // the probe centres lie on a sphere one tip radius larger than the reference sphere
        const auto fit = metrology::FitSphere(centres);
        // Example: a 25 mm sphere whose touched centres fit a radius of 26.5 gives a tip radius of
        // 1.5.
        radius = fit.feature.radius - sphereDiameter / 2;
        if (!(radius > 0))
            error = GetResString(46050);
    } catch (const NumberedError &raised) {
        error = raised.Description();
    }
    ErrorCatcher catcher(m_machine);
    // Calibration always applies to tip "0". It is selected first and then given the measured
    // radius.
    if (error.empty() && (!m_machine.SelectTip("0") || !m_machine.SetTipCalibration("0", radius)))
        error = catcher.lastError.text;
    // On any error the current tip and its calibration record stay as they were.
    if (!error.empty())
        return PostError(kErrorMeasure, GetResStringFormat(46049, "0", error));
    m_tip = "0";
    m_calibrated["0"] = true;
    Post(MonitorEvent::Tip, Variant::ArrayOf({Variant(int16_t(1)), Variant(m_tip)}));
}

namespace {

metrology::Vector3 E(Vec3 v)
{
    return {v.x, v.y, v.z};
}

Vec3 V(const metrology::Vector3 &v)
{
    return {v.x(), v.y(), v.z()};
}

GeometryLayout LayoutOf(const Feature &feature)
{
    return FeatureKindOf(feature.type).layout;
}

metrology::Line LineOf(const Feature &f)
{
    // The line's length is taken from the magnitude of the feature's direction, and its unit
    // direction from the normalised vector.
    return {E(f.position), E(Normalised(f.direction)), Length(f.direction)};
}

metrology::Plane PlaneOf(const Feature &f)
{
    return {E(f.position), E(Normalised(f.direction))};
}

} // namespace

void Controller::ConstructFeature(const std::vector<std::string_view> &args)
{
    double type = 0;
    // The arguments are a name, a known type, and one or more source feature names. Every source
    // must exist before anything is built.
    if (args.size() < 3 || !ParseNumber(args[1], type)
        || !IsKnownFeatureType(static_cast<int16_t>(type)))
        return PostError(
            kErrorInvalidArguments,
            GetResStringFormat(46006, args.empty() ? std::string() : std::string(args[0])));
    std::vector<const Feature *> sources;
    for (size_t i = 2; i < args.size(); ++i) {
        const Feature *source = FindFeature(args[i]);
        if (!source)
            return PostError(kErrorNoFeature, GetResStringFormat(46005, Unquote(args[i])));
        sources.push_back(source);
    }
    // By default the constructed feature lies at the mean of its sources and takes the first
    // source's direction and sizes; where the geometry defines the construction (the meeting
    // point of a line and a plane, the line of two planes or of two points, a circle through
    // three centres, a plane through three) it is that.
    Feature built = *sources.front();
    built.name = UpperAscii(Unquote(args[0]));
    built.type = static_cast<int16_t>(type);
    // Form is cleared because a constructed feature has no form of its own.
    built.hasForm = false;
    built.form = 0;
    Vec3 sum;
    for (const Feature *source : sources)
        sum = sum + source->position;
    built.position = sum * (1.0 / static_cast<double>(sources.size()));
    const GeometryLayout want = LayoutOf(built);
    const Feature &a = *sources.front();
    const Feature &b = *sources.back();
    try {
        std::vector<metrology::Vector3> centres;
        for (const Feature *source : sources)
            centres.push_back(E(source->position));
        // A point from two sources meets where a line crosses a plane or another line. Other pairs
        // keep the mean.
        if (want == GeometryLayout::Point && sources.size() == 2) {
            const GeometryLayout la = LayoutOf(a), lb = LayoutOf(b);
            if (la == GeometryLayout::Line && lb == GeometryLayout::Plane)
                built.position = V(metrology::Intersect(LineOf(a), PlaneOf(b)));
            else if (la == GeometryLayout::Plane && lb == GeometryLayout::Line)
                built.position = V(metrology::Intersect(LineOf(b), PlaneOf(a)));
            else if (la == GeometryLayout::Line && lb == GeometryLayout::Line)
                built.position = V(metrology::Intersect(LineOf(a), LineOf(b)));
        } else if (want == GeometryLayout::Line && sources.size() >= 2) {
            if (LayoutOf(a) == GeometryLayout::Plane && LayoutOf(b) == GeometryLayout::Plane) {
                const metrology::Line line = metrology::Intersect(PlaneOf(a), PlaneOf(b));
                built.position = V(line.point);
                // The line of two planes is given 100 times the intersection's direction, and
                // LineOf reads that magnitude as its length.
                built.direction = V(line.direction) * 100.0;
            } else {
                // Otherwise the line runs from the first source to the last, with the distance
                // between them as its length.
                built.direction = b.position - a.position;
            }
        } else if (want == GeometryLayout::Circle && sources.size() >= 3) {
            const auto circle = metrology::CircleThroughCentres(centres);
            built.position = V(circle.feature.centre);
            built.direction = V(circle.feature.normal);
            built.size1 = 2 * circle.feature.radius;
        } else if (want == GeometryLayout::Plane && sources.size() >= 3) {
            const auto plane = metrology::PlaneThroughCentres(centres);
            built.position = V(plane.feature.point);
            built.direction = V(plane.feature.normal);
        }
    } catch (const NumberedError &error) {
        // Any geometry failure stores nothing and posts the feature's name with the error's text.
        return PostError(kErrorMeasure, GetResStringFormat(46041, built.name, error.Description()));
    }
    // The construction serves as its own nominal and is reported as actuals only.
    StoreFeature(built, built, true);
}

void Controller::ReportRelation(const std::vector<std::string_view> &args)
{
    // The arguments are a name, two existing features, and an optional characteristic, defaulting
    // to "DIST".
    if (args.size() < 3)
        return PostError(
            kErrorInvalidArguments,
            GetResStringFormat(46006, args.empty() ? std::string() : std::string(args[0])));
    const Feature *a = FindFeature(args[1]);
    const Feature *b = FindFeature(args[2]);
    if (!a || !b)
        return PostError(kErrorNoFeature,
                         GetResStringFormat(46005, Unquote(!a ? args[1] : args[2])));
    std::string name = UpperAscii(Unquote(args[0]));
    std::string characteristic = args.size() > 3 ? UpperAscii(Unquote(args[3])) : "DIST";
    // the relation in the current axes: a position is measured in the current XY plane
    const Feature currentA = ToCurrent(*a), currentB = ToCurrent(*b);
    // The features are scaled to millimetres for the computation. Lengths are then scaled back to
    // current units, while angles stay in degrees. Example: in inches, 25.4 mm becomes 1.
    double value = RelationValue(Transformed(currentA, {}, 1 / UnitScale()),
                                 Transformed(currentB, {}, 1 / UnitScale()), characteristic);
    bool isAngle = characteristic == "ANG" || characteristic == "ANGY";
    if (!isAngle)
        value *= UnitScale();
    Feature relation;
    relation.name = name;
    relation.type = ToCode(FeatureKind::Distance);
    // The relation is stored at b's machine position, with its value in current units in size1.
    relation.position = b->position;
    relation.size1 = value;
    // A redefined name keeps its first place in the order list.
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

double RelationValue(const Feature &a, const Feature &b, const std::string &characteristic)
{
    const metrology::Vector3 pa = E(a.position), pb = E(b.position);
    const metrology::Vector3 na = E(Normalised(a.direction)), nb = E(Normalised(b.direction));
    // The angle between the two directions is computed once in degrees and shared by ANG and ANGY.
    const double angle = metrology::AngleBetween(na, nb) * 180.0 / 3.14159265358979323846;
    const double cosine = std::clamp(na.dot(nb), -1.0, 1.0);
    if (characteristic == "POS") {
        // true position in the XY plane: twice the distance of b's centre from a's
        const metrology::Plane xy {pa, metrology::Vector3::UnitZ()};
        return metrology::Position2D(pb, pa, xy, 0).position;
    }
    if (characteristic == "ANG")
        return angle;
    if (characteristic == "ANGY")
        return std::fabs(90.0 - angle);
    // orientation over a reference length of 50 mm
    if (characteristic == "PERP")
        return 50.0 * std::fabs(cosine);
    if (characteristic == "PAR")
        return 50.0 * std::sqrt(std::max(0.0, 1 - cosine * cosine));
    // RUN, TRUN and CONC all measure b's centre against a's axis through its position.
    if (characteristic == "RUN" || characteristic == "TRUN" || characteristic == "CONC")
        return metrology::Concentricity(pb, metrology::Line {pa, na, 0});
    // Any characteristic not named above falls back to the distance between the two positions.
    return metrology::Distance(pa, pb);
}

void Controller::StoreFeature(const Feature &nominalMachine, const Feature &measuredMachine,
                              bool actualsOnly)
{
    // The stored copy stays in machine coordinates. Only the event and report copies below are
    // converted to the current axes.
    const std::string &name = measuredMachine.name;
    if (m_features.count(name) == 0)
        m_featureOrder.push_back(name);
    m_features[name] = measuredMachine;
    Feature nominal = ToCurrent(nominalMachine);
    Feature measured = ToCurrent(measuredMachine);
    Post(MonitorEvent::Feature,
         Variant::ArrayOf(
             {Variant(ToId(FeatureEventKind::Added)), Variant(name), Variant(measured.type)}));
    Post(MonitorEvent::Geometry, GeometryEventData(measured));
    // Each report line is posted separately, in the order ReportLines returns them.
    for (std::string &line :
         ReportLines(nominal, measured, UnitScale(), ReportDecimals(), actualsOnly))
        PostReport(std::move(line));
}

} // namespace korvel::controller
