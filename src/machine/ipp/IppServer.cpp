/*
 * Serves a line-based measuring-machine command protocol over one machine. Receive parses each
 * line, checks the tag, acknowledges the command, runs methods ending in 'E' at once through
 * ExecuteFast and queues all others. RunNext then takes one queued command, Execute gates it on
 * session and error state and hands it to Methods::Run, and Finish sends its completion. Methods
 * keeps the tools, per-tool parameters, report formats and coordinate transformations, and drives
 * the machine. The server is the machine's listener: MachinePosition and MachineFailed record
 * position and errors, and DueReports feeds the OnMoveReportE daemon. Session, error flags, queue,
 * daemons and position sit under m_mutex, and all output goes through Send under m_sendMutex.
 */
#include "machine/ipp/IppServer.h"

#include "machine/ipp/IppErrors.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

namespace korvel::ipp {

using machine::Vec3;

namespace {

// Also the smallest Time an OnMoveReportE daemon accepts; DueReports holds back any report that
// would follow the previous one sooner than this.
constexpr double kMinReportInterval = 0.1; // seconds: at most ten reports a second

// A method is fast when its name ends in 'E', as in AbortE or GetPropE. Receive requires such a
// method to carry an event tag and runs it outside the queue. An empty name is never fast.
bool IsFastMethod(const std::string &method)
{
    return !method.empty() && method.back() == 'E';
}

} // namespace

// What one command sends, and whether it failed.
struct IppServer::Result
{
    // Every data and error line of the command goes out through this server's Send.
    IppServer *server;
    // Tag and method are copied into each data and error line this command sends.
    Tag tag;
    std::string method;
    // Set only when an error of at least kSeverityNeedsClear was sent. Scan stops on it, and
    // ExecuteFast skips the first move report when it is set.
    bool failed = false;
    // Set by MachineError when the machine reports the motion as aborted.
    bool aborted = false;

    // Each call sends one data line under the command's tag.
    void Data(std::vector<Item> items) { server->Send(MakeData(tag, std::move(items))); }
    // A negative severity takes the level from the error table; GetErrorInfo passes 3 to override
    // it.
    void Error(IppError error, int severity = -1)
    {
        const IppErrorInfo &info = Info(error);
        const int level = severity >= 0 ? severity : info.severity;
        server->Send(MakeError(tag, level, static_cast<int>(error), method, info.text));
        // An error at or above kSeverityNeedsClear puts the whole server into error state. From
        // then on Execute refuses commands until ClearAllErrors. The flag is set under m_mutex,
        // which this method locks itself.
        if (level >= kSeverityNeedsClear) {
            failed = true;
            std::lock_guard lock(server->m_mutex);
            server->m_inError = true;
        }
    }
};

// The methods of the protocol over the machine and the server's own model of tools,
// parameters and report formats.
class IppServer::Methods
{
public:
    // Act is the value in force, Def the starting value, and Min and Max the inclusive range that
    // SetProp enforces.
    struct Param
    {
        double act = 0, def = 0, min = 0, max = 0;
    };
    // A tool's identity together with its own copy of every parameter block.
    struct ToolState
    {
        IppServerTool tool;
        std::map<std::string, Param> params; // "GoToPar.Speed", "PtMeasPar.Approach", ...
    };

    // Builds the tool list in a fixed order. NoTool is at index 0, then the configured tools in
    // order, then RefTool and BaseTool if any tool is configured. Each tool gets its own parameter
    // map, seeded from the machine's current settings.
    Methods(IppServer &server, machine::Machine &machine, const IppServerOptions &options)
        : m_server(server)
        , m_machine(machine)
        , m_options(options)
    {
        // Each call returns a fresh map, so SetProp on one tool never changes another tool's
        // values. Retract alone allows -1 as its minimum.
        const auto makeParams = [&machine] {
            std::map<std::string, Param> params;
            params["GoToPar.Speed"] = {machine.Speed(), machine.Speed(), 1, 500};
            params["GoToPar.Accel"] = {1000, 1000, 1, 3000};
            params["PtMeasPar.Speed"] = {machine.TouchSpeed(), machine.TouchSpeed(), 0.1, 100};
            params["PtMeasPar.Accel"] = {100, 100, 1, 2000};
            params["PtMeasPar.Approach"]
                = {machine.ApproachDistance(), machine.ApproachDistance(), 0, 100};
            params["PtMeasPar.Search"]
                = {machine.SearchDistance(), machine.SearchDistance(), 0, 100};
            params["PtMeasPar.Retract"]
                = {machine.ApproachDistance(), machine.ApproachDistance(), -1, 100};
            return params;
        };
        // NoTool has an empty tip, so ChangeTool to it never calls SelectTip.
        m_tools.push_back({{"NoTool", "", "NoTool"}, makeParams()});
        for (const IppServerTool &tool : options.tools)
            m_tools.push_back({tool, makeParams()});
        if (!options.tools.empty()) {
            // RefTool and BaseTool both use the first configured tool's tip.
            m_tools.push_back({{"RefTool", options.tools.front().tip, "RefTool"}, makeParams()});
            // The defaults of every tool; usable, but not listed among the tools.
            m_tools.push_back({{"BaseTool", options.tools.front().tip, "BaseTool"}, makeParams()});
        }
        // The first tool after NoTool whose tip matches the machine's tip becomes active. For
        // example, with A on tip t1 and B on t2 and the machine on t2, m_active is 2. A configured
        // tool wins over RefTool because the loop stops at the first match. Starting at 1 keeps
        // NoTool's empty tip from ever matching. With no match, m_active stays -1.
        const std::string tip = machine.Tip().name;
        for (size_t i = 1; i < m_tools.size(); ++i)
            if (m_tools[i].tool.tip == tip) {
                m_active = static_cast<int>(i);
                break;
            }
        StartSession();
    }

    // Resets only the report formats, to X,Y,Z for point measurement and X,Y,Z,Q for scans. Tools,
    // parameters and transformations stay as they were.
    void StartSession()
    {
        m_ptMeasFormat = {Item::MakeCall("X"), Item::MakeCall("Y"), Item::MakeCall("Z")};
        m_scanFormat
            = {Item::MakeCall("X"), Item::MakeCall("Y"), Item::MakeCall("Z"), Item::MakeCall("Q")};
    }

    // Dispatches every queued method that Execute does not handle itself; all answers go through
    // r.
    void Run(const CommandLine &c, Result &r);
    // GetProp and GetPropE.
    void GetProp(const CommandLine &c, Result &r);
    // The values of a report format at a position.
    std::optional<std::vector<Item>> Report(const std::vector<Item> &format, Vec3 position,
                                            Vec3 normal, Result *r) const;
    // True when format is a non-empty list of bare, argument-free calls with distinct, known
    // names. IJK, ER and Q count as known only when measured is set.
    bool ValidReportFormat(const std::vector<Item> &format, bool measured) const;

private:
    // Null while no tool is defined (m_active is -1).
    ToolState *Active() { return m_active >= 0 ? &m_tools[m_active] : nullptr; }
    // Exact-name search that returns the first match, or -1. BaseTool can be found here although
    // EnumTools does not list it.
    int FindTool(const std::string &name) const
    {
        for (size_t i = 0; i < m_tools.size(); ++i)
            if (m_tools[i].tool.name == name)
                return static_cast<int>(i);
        return -1;
    }
    // Pushes the active tool's Act values for speeds and the approach and search distances into
    // the machine. Accel and Retract stay in the map only. Every key read here exists from
    // makeParams, so operator[] inserts nothing.
    void ApplyParams()
    {
        ToolState *tool = Active();
        if (!tool)
            return;
        m_machine.SetSpeed(tool->params["GoToPar.Speed"].act);
        m_machine.SetTouchSpeed(tool->params["PtMeasPar.Speed"].act);
        m_machine.SetProbingDistances(tool->params["PtMeasPar.Approach"].act,
                                      tool->params["PtMeasPar.Search"].act);
    }
    // A motion needs a homed machine and a known tool; measuring also a real one.
    bool CanMove(Result &r, bool measure)
    {
        // The checks run in order. An unhomed machine without a tool therefore gets
        // IllegalCommand, not ToolNotDefined.
        if (!m_machine.IsHomed()) {
            r.Error(IppError::IllegalCommand);
            return false;
        }
        if (m_active < 0) {
            r.Error(IppError::ToolNotDefined);
            return false;
        }
        // Index 0 is NoTool, which may move but not measure.
        if (measure && m_active == 0) {
            r.Error(IppError::IllegalCommand);
            return false;
        }
        // Every accepted motion turns user control off, so IsUserEnabled then answers 0.
        m_userEnabled = false;
        return true;
    }
    void MachineError(const machine::MachineError &error, Result &r)
    {
        // Maps each machine failure kind to its protocol error. Only Aborted also marks the result
        // as aborted.
        switch (error.kind) {
        case machine::MachineErrorKind::Aborted:
            r.aborted = true;
            r.Error(IppError::TransactionAborted);
            break;
        case machine::MachineErrorKind::NotHomed:
            r.Error(IppError::IllegalCommand);
            break;
        case machine::MachineErrorKind::OutOfVolume:
            r.Error(IppError::TargetPositionOutOfMachineVolume);
            break;
        case machine::MachineErrorKind::NoSurface:
            r.Error(IppError::NoTouch);
            break;
        case machine::MachineErrorKind::Collision:
            r.Error(IppError::Collision);
            break;
        case machine::MachineErrorKind::Link:
            r.Error(IppError::ControllerCommunicationsFailure);
            break;
        case machine::MachineErrorKind::EmergencyStop:
            r.Error(IppError::EmergencyStop);
            break;
        // Any other kind becomes UnableToMove.
        default:
            r.Error(IppError::UnableToMove);
            break;
        }
    }
    // Probes toward target and reports in format. With collect, it appends only the numbers
    // instead of sending a line.
    void Touch(Vec3 target, Vec3 normal, const std::vector<Item> &format, Result &r,
               std::vector<Item> *collect);
    // Probes each target-and-normal pair with the scan format and sends the values in lines of up
    // to ten points.
    void Scan(const std::vector<std::pair<Vec3, Vec3>> &points, Result &r);
    void SetProp(const CommandLine &c, Result &r);
    void EnumProp(const CommandLine &c, Result &r, bool all);
    // The tool and the parameter key a property path names, from a "Tool"/"FoundTool" start.
    ToolState *PropertyTool(const std::string &first, Result &r)
    {
        // -2 marks a first element other than Tool or FoundTool. -1 from either source means no
        // tool is defined there.
        const int index = first == "Tool" ? m_active : first == "FoundTool" ? m_found : -2;
        if (index == -2) {
            r.Error(IppError::BadProperty);
            return nullptr;
        }
        if (index < 0) {
            r.Error(IppError::ToolNotDefined);
            return nullptr;
        }
        return &m_tools[index];
    }

    IppServer &m_server;
    machine::Machine &m_machine;
    const IppServerOptions &m_options;
    // The order fixed by the constructor: NoTool, configured tools, then RefTool and BaseTool.
    std::vector<ToolState> m_tools; // [0] is NoTool
    int m_active = -1; // -1 UnDefTool
    // Index chosen by the last successful FindTool; -1 before any, or after a FindTool that
    // failed.
    int m_found = -1;
    // Turned on by EnableUser, and off by DisableUser, Home and any accepted motion.
    bool m_userEnabled = false;
    // Format PtMeas reports use; set by OnPtMeasReport and reset on each StartSession.
    std::vector<Item> m_ptMeasFormat;
    std::vector<Item> m_scanFormat;
    // Changed only by SetCoordSystem, and only to a system whose transformation is absent or all
    // zeros.
    std::string m_coordSystem = "MachineCsy";
    // Six numbers per system name, created as zeros the first time Get- or SetCsyTransformation
    // names that system.
    std::map<std::string, std::vector<double>> m_transformations;
    std::mutex m_propMutex; // GetPropE reads parameters while a command runs
};

bool IppServer::Methods::ValidReportFormat(const std::vector<Item> &format, bool measured) const
{
    // An empty format is rejected, so a report always has at least one item.
    if (format.empty())
        return false;
    std::vector<std::string> seen;
    for (const Item &item : format) {
        // For example, "X(),Y(),X()" fails on the second X, "IJK()" fails when measured is false,
        // and "X(1)" fails because it has an argument.
        if (item.kind != ItemKind::Call || !item.args.empty())
            return false;
        // No R(): the machine has no rotary table.
        static const char *const kGet[] = {"X", "Y", "Z", "Tool.A", "Tool.B", "Tool.C"};
        static const char *const kMeasured[] = {"IJK", "ER", "Q"};
        const bool known = std::any_of(std::begin(kGet), std::end(kGet),
                                       [&](const char *n) { return item.text == n; })
            || (measured
                && std::any_of(std::begin(kMeasured), std::end(kMeasured),
                               [&](const char *n) { return item.text == n; }));
        if (!known || std::find(seen.begin(), seen.end(), item.text) != seen.end())
            return false;
        seen.push_back(item.text);
    }
    return true;
}

std::optional<std::vector<Item>> IppServer::Methods::Report(const std::vector<Item> &format,
                                                            Vec3 position, Vec3 normal,
                                                            Result *r) const
{
    // Builds one call per format item, in format order, carrying that item's value.
    std::vector<Item> out;
    for (const Item &item : format) {
        const std::string &n = item.text;
        if (n == "X")
            out.push_back(Item::MakeCall(n, {Item::MakeNumber(position.x)}));
        else if (n == "Y")
            out.push_back(Item::MakeCall(n, {Item::MakeNumber(position.y)}));
        else if (n == "Z")
            out.push_back(Item::MakeCall(n, {Item::MakeNumber(position.z)}));
        else if (n == "Tool.A" || n == "Tool.B" || n == "Tool.C")
            out.push_back(Item::MakeCall(n, {Item::MakeNumber(0)})); // a fixed probe
        else if (n == "IJK")
            out.push_back(Item::MakeCall(n,
                                         {Item::MakeNumber(normal.x), Item::MakeNumber(normal.y),
                                          Item::MakeNumber(normal.z)}));
        else if (n == "ER")
            out.push_back(Item::MakeCall(n, {Item::MakeNumber(m_machine.Tip().radius)}));
        else if (n == "Q")
            out.push_back(Item::MakeCall(n, {Item::MakeNumber(0)}));
        else {
            // R(): the machine has no rotary table.
            if (r)
                r->Error(IppError::ArgumentNotSupported);
            // Errors go to r only when a result is given. DueReports passes null, and an unknown
            // name then just yields no report.
            return std::nullopt;
        }
    }
    return out;
}

void IppServer::Methods::Touch(Vec3 target, Vec3 normal, const std::vector<Item> &format, Result &r,
                               std::vector<Item> *collect)
{
    // The probe travels against the surface normal, so the normal is negated to give the travel
    // direction.
    const machine::TouchResult touch = m_machine.Touch(target, normal * -1.0);
    // A failed touch is reported through MachineError and leaves collect untouched.
    if (!touch.touched) {
        MachineError(touch.error, r);
        return;
    }
    // The reported normal points back against the direction the machine actually approached from.
    const Vec3 measuredNormal = touch.approach * -1.0;
    std::optional<std::vector<Item>> report = Report(format, touch.centre, measuredNormal, &r);
    if (!report)
        return;
    // Only numbers are kept and item names are dropped. The default scan format thus adds four
    // numbers per point: X, Y, Z and Q.
    if (collect) {
        for (const Item &item : *report)
            for (const Item &value : item.args)
                collect->push_back(value);
    } else {
        r.Data(std::move(*report));
    }
}

void IppServer::Methods::Scan(const std::vector<std::pair<Vec3, Vec3>> &points, Result &r)
{
    // For example, 23 points go out as lines of 10, 10 and 3 points, which is 40, 40 and 12
    // numbers with the default format.
    constexpr size_t kPointsPerLine = 10;
    std::vector<Item> line;
    size_t inLine = 0;
    for (const auto &[target, normal] : points) {
        Touch(target, normal, m_scanFormat, r, &line);
        // The scan stops only on an error that set failed, and the partial line is then not sent.
        // After a lower-severity error the point is skipped and the scan goes on.
        if (r.failed)
            return;
        if (++inLine == kPointsPerLine) {
            r.Data(std::move(line));
            line.clear();
            inLine = 0;
        }
    }
    // The last, shorter line is sent only if it holds any points.
    if (!line.empty())
        r.Data(std::move(line));
}

// Answers every requested property in a single data line. The first bad argument sends an error
// and no data at all.
void IppServer::Methods::GetProp(const CommandLine &c, Result &r)
{
    // GetPropE runs from ExecuteFast while a queued command may be running, so parameter access is
    // serialised here.
    std::lock_guard lock(m_propMutex);
    if (c.args.empty()) {
        r.Error(IppError::IncorrectArguments);
        return;
    }
    std::vector<Item> out;
    for (const Item &arg : c.args) {
        if (arg.kind != ItemKind::Call || !arg.args.empty()) {
            r.Error(IppError::IncorrectArguments);
            return;
        }
        std::vector<std::string> path = PropertyPath(arg.text);
        ToolState *tool = PropertyTool(path[0], r);
        if (!tool)
            return;
        const bool noTool = tool == &m_tools[0];
        // This is the text after the first element and the one separator character that follows
        // it. For example, "Tool.Name" gives "Name".
        const std::string rest = arg.text.substr(path[0].size() + (path.size() > 1 ? 1 : 0));
        if (rest == "Name" || rest == "Id") {
            out.push_back(Item::MakeCall(
                arg.text, {Item::MakeString(rest == "Name" ? tool->tool.name : tool->tool.id)}));
            continue;
        }
        // The probe always points along +Z.
        if (rest == "Alignment") {
            out.push_back(Item::MakeCall(
                arg.text, {Item::MakeNumber(0), Item::MakeNumber(0), Item::MakeNumber(1)}));
            continue;
        }
        // NoTool has no radius; for it the name falls through to the parameter check and fails
        // there.
        if (rest == "AvrRadius" && !noTool) {
            out.push_back(Item::MakeCall(arg.text, {Item::MakeNumber(m_machine.Tip().radius)}));
            continue;
        }
        if (rest == "CollisionVolume" && !noTool) {
            // A box around the tip's ball, in the tool's own axes.
            const double radius = m_machine.Tip().radius;
            // The reply is OBB followed by fifteen numbers: a zero origin, the tip radius three
            // times, then the three unit axes in order.
            std::vector<Item> box {Item::MakeName("OBB")};
            for (double v : {0.0, 0.0, 0.0, radius, radius, radius, 1.0, 0.0, 0.0, 0.0, 1.0, 0.0,
                             0.0, 0.0, 1.0})
                box.push_back(Item::MakeNumber(v));
            out.push_back(Item::MakeCall(arg.text, std::move(box)));
            continue;
        }
        // Parameter blocks: GoToPar.Speed[.Act|.Def|.Max|.Min]
        if (path.size() < 3 || path.size() > 4 || (noTool && path[1] == "PtMeasPar")) {
            r.Error(noTool ? IppError::IllegalCommand : IppError::BadProperty);
            return;
        }
        const auto found = tool->params.find(path[1] + "." + path[2]);
        if (found == tool->params.end()) {
            r.Error(IppError::BadProperty);
            return;
        }
        const Param &param = found->second;
        // A missing field means Act. For example, "Tool.PtMeasPar.Speed.Max" reads 100.
        const std::string field = path.size() == 4 ? path[3] : "Act";
        double value = 0;
        if (field == "Act")
            value = param.act;
        else if (field == "Def")
            value = param.def;
        else if (field == "Max")
            value = param.max;
        else if (field == "Min")
            value = param.min;
        else {
            r.Error(IppError::BadProperty);
            return;
        }
        out.push_back(Item::MakeCall(arg.text, {Item::MakeNumber(value)}));
    }
    r.Data(std::move(out));
}

// Sets each argument's Act value in turn. A malformed argument stops the whole command, but values
// set before it stay set.
void IppServer::Methods::SetProp(const CommandLine &c, Result &r)
{
    std::unique_lock lock(m_propMutex);
    if (c.args.empty()) {
        r.Error(IppError::IncorrectArguments);
        return;
    }
    bool active = false;
    for (const Item &arg : c.args) {
        const auto numbers = arg.Numbers();
        // Each argument must be a call holding exactly one number.
        if (arg.kind != ItemKind::Call || !numbers || numbers->size() != 1) {
            r.Error(IppError::IncorrectArguments);
            return;
        }
        std::vector<std::string> path = PropertyPath(arg.text);
        ToolState *tool = PropertyTool(path[0], r);
        if (!tool)
            return;
        const bool noTool = tool == &m_tools[0];
        // Only Act can be set, so a four-element path must end in Act.
        if (path.size() < 3 || path.size() > 4 || (path.size() == 4 && path[3] != "Act")
            || (noTool && path[1] == "PtMeasPar")) {
            r.Error(noTool ? IppError::IllegalCommand : IppError::BadProperty);
            return;
        }
        const auto found = tool->params.find(path[1] + "." + path[2]);
        if (found == tool->params.end()) {
            r.Error(IppError::BadProperty);
            return;
        }
        const double value = (*numbers)[0];
        // An out-of-range value is reported but does not stop the loop; later arguments are still
        // applied.
        if (value < found->second.min || value > found->second.max) {
            r.Error(IppError::ArgumentOutOfRange);
            continue;
        }
        found->second.act = value;
        // This records whether any change hit the active tool, including through a FoundTool path
        // that names the same tool.
        active = active || tool == Active();
    }
    // The lock is released before ApplyParams touches the machine.
    lock.unlock();
    if (active)
        ApplyParams();
}

// Lists the properties below one path, one data line of name and type each. EnumAllProp also lists
// the Act, Def, Max and Min fields of every parameter.
void IppServer::Methods::EnumProp(const CommandLine &c, Result &r, bool all)
{
    if (c.args.size() != 1 || c.args[0].kind != ItemKind::Call || !c.args[0].args.empty()) {
        r.Error(IppError::IncorrectArguments);
        return;
    }
    const std::vector<std::string> path = PropertyPath(c.args[0].text);
    ToolState *tool = PropertyTool(path[0], r);
    if (!tool)
        return;
    const bool noTool = tool == &m_tools[0];
    // Sends one data line of name and type.
    const auto line = [&r](const std::string &name, const char *type) {
        r.Data({Item::MakeString(name), Item::MakeString(type)});
    };
    // Each parameter is listed twice, once as Number and once as Property. For example,
    // EnumProp(Tool.GoToPar()) sends four lines: Speed twice, then Accel twice.
    const auto block = [&](const std::string &name) {
        for (const char *field : name == "GoToPar"
                 ? std::vector<const char *> {"Speed", "Accel"}
                 : std::vector<const char *> {"Speed", "Accel", "Approach", "Search", "Retract"}) {
            line(field, "Number");
            line(field, "Property");
            if (all)
                for (const char *sub : {"Act", "Def", "Max", "Min"})
                    line(sub, "Number");
        }
    };
    // At tool level, NoTool lists only Name, Id and GoToPar.
    if (path.size() == 1) {
        line("Name", "String");
        line("Id", "String");
        line("GoToPar", "Property");
        if (all)
            block("GoToPar");
        if (noTool)
            return;
        line("PtMeasPar", "Property");
        if (all)
            block("PtMeasPar");
        line("AvrRadius", "Number");
        return;
    }
    if (path.size() == 2 && (path[1] == "GoToPar" || path[1] == "PtMeasPar")) {
        if (noTool && path[1] == "PtMeasPar") {
            r.Error(IppError::IllegalCommand);
            return;
        }
        block(path[1]);
        return;
    }
    // A three-element path must name an existing parameter. Its four fields are then listed.
    if (path.size() == 3 && tool->params.count(path[1] + "." + path[2])) {
        for (const char *sub : {"Act", "Def", "Max", "Min"})
            line(sub, "Number");
        return;
    }
    // Any other path, including one that is too deep, is a bad argument.
    r.Error(IppError::BadArgument);
}

void IppServer::Methods::Run(const CommandLine &c, Result &r)
{
    const std::string &m = c.method;
    // Yields all arguments as plain numbers, or nullopt if any argument is not a number. An empty
    // argument list gives an empty vector.
    const auto numbers = [&c]() -> std::optional<std::vector<double>> {
        std::vector<double> values;
        for (const Item &arg : c.args) {
            if (arg.kind != ItemKind::Number)
                return std::nullopt;
            values.push_back(arg.number);
        }
        return values;
    };
    // Sends IncorrectArguments itself, so callers only act on true.
    const auto noArgs = [&]() {
        if (!c.args.empty())
            r.Error(IppError::IncorrectArguments);
        return c.args.empty();
    };
    // Returns the single string argument, or reports an error and returns null.
    const auto oneString = [&]() -> const std::string * {
        if (c.args.size() != 1) {
            r.Error(IppError::IncorrectArguments);
            return nullptr;
        }
        if (c.args[0].kind != ItemKind::String) {
            r.Error(IppError::BadArgument);
            return nullptr;
        }
        return &c.args[0].text;
    };

    // A failed home gives ErrorDuringHome. User control is switched off even when the arguments
    // were rejected.
    if (m == "Home") {
        if (noArgs() && !m_machine.Home())
            r.Error(IppError::ErrorDuringHome);
        m_userEnabled = false;
    } else if (m == "IsHomed") {
        if (noArgs())
            r.Data({Item::MakeCall("IsHomed", {Item::MakeNumber(m_machine.IsHomed() ? 1 : 0)})});
    } else if (m == "EnableUser" || m == "DisableUser") {
        if (noArgs())
            m_userEnabled = m == "EnableUser";
    } else if (m == "IsUserEnabled") {
        if (noArgs())
            r.Data({Item::MakeCall("IsUserEnabled", {Item::MakeNumber(m_userEnabled ? 1 : 0)})});
    } else if (m == "GetMachineClass") {
        if (noArgs())
            r.Data({Item::MakeCall("GetMachineClass", {Item::MakeString("CartCMM")})});
    } else if (m == "GetDMEVersion") {
        if (noArgs())
            r.Data({Item::MakeCall("DMEVersion", {Item::MakeString("1.4")})});
    } else if (m == "GetXtdErrStatus") {
        // Execute lets this method through while in error, so the client can query state before
        // clearing.
        if (noArgs()) {
            r.Data({Item::MakeCall("IsHomed", {Item::MakeNumber(m_machine.IsHomed() ? 1 : 0)})});
            r.Data({Item::MakeCall("IsUserEnabled", {Item::MakeNumber(m_userEnabled ? 1 : 0)})});
        }
    } else if (m == "GetErrorInfo") {
        // The number is truncated to int before lookup. A missing, non-number or unknown code gets
        // ArgumentOutOfRange at severity 3.
        const IppErrorInfo *info = c.args.size() == 1 && c.args[0].kind == ItemKind::Number
            ? FindIppError(static_cast<int>(c.args[0].number))
            : nullptr;
        if (!info)
            r.Error(IppError::ArgumentOutOfRange, 3);
        else
            r.Data({Item::MakeString(info->text)});
    } else if (m == "OnPtMeasReport" || m == "OnScanReport") {
        // A rejected format leaves the previous one in place. An accepted one is stored as given.
        if (!ValidReportFormat(c.args, true))
            r.Error(IppError::BadProperty);
        else
            (m == "OnPtMeasReport" ? m_ptMeasFormat : m_scanFormat) = c.args;
    } else if (m == "Get") {
        if (!ValidReportFormat(c.args, false)) {
            r.Error(IppError::BadProperty);
            return;
        }
        // Reports the current position. The fixed normal is never used, since IJK is not allowed
        // in a Get format.
        if (std::optional<std::vector<Item>> report
            = Report(c.args, m_machine.Position(), Vec3 {0, 0, 1}, &r))
            r.Data(std::move(*report));
    } else if (m == "GoTo") {
        // Starts from the current position, so axes not named keep their value. For example,
        // GoTo(Z(50)) from (10,20,30) moves to (10,20,50).
        if (c.args.empty()) {
            r.Error(IppError::IncorrectArguments);
            return;
        }
        Vec3 target = m_machine.Position();
        for (const Item &arg : c.args) {
            const auto values = arg.Numbers();
            if (arg.kind != ItemKind::Call || !values || values->size() != 1) {
                r.Error(IppError::IncorrectArguments);
                return;
            }
            const double v = (*values)[0];
            if (arg.text == "X")
                target.x = v;
            else if (arg.text == "Y")
                target.y = v;
            else if (arg.text == "Z")
                target.z = v;
            else if ((arg.text == "Tool.A" || arg.text == "Tool.B" || arg.text == "Tool.C")
                     && v == 0)
                continue; // the fixed probe stands there already
            else {
                r.Error(IppError::ArgumentNotSupported);
                return;
            }
        }
        // Arguments are checked before CanMove, so a rejected GoTo leaves user control as it was.
        if (!CanMove(r, false))
            return;
        // The error reported is the one MachineFailed last recorded.
        if (!m_machine.MoveTo(target))
            MachineError(m_server.LastError(), r);
    } else if (m == "PtMeas") {
        // IJK is optional and needs three numbers. Every other argument is a single-number axis,
        // and at least one axis is required.
        Vec3 target = m_machine.Position();
        std::optional<Vec3> normal;
        bool axis = false;
        for (const Item &arg : c.args) {
            const auto values = arg.Numbers();
            if (arg.kind != ItemKind::Call || !values) {
                r.Error(IppError::IncorrectArguments);
                return;
            }
            if (arg.text == "IJK" && values->size() == 3) {
                normal = Vec3 {(*values)[0], (*values)[1], (*values)[2]};
                continue;
            }
            if (values->size() != 1) {
                r.Error(IppError::IncorrectArguments);
                return;
            }
            axis = true;
            if (arg.text == "X")
                target.x = (*values)[0];
            else if (arg.text == "Y")
                target.y = (*values)[0];
            else if (arg.text == "Z")
                target.z = (*values)[0];
            else {
                r.Error(IppError::ArgumentNotSupported);
                return;
            }
        }
        if (!axis) {
            r.Error(IppError::IncorrectArguments);
            return;
        }
        // CanMove comes before the direction check, so even a VectorHasNoNorm failure turns user
        // control off.
        if (!CanMove(r, true))
            return;
        // Without IJK, the direction points from the target back to the machine, so the probe
        // travels from where it stands toward the target. For example, at (0,0,10) PtMeas(Z(0))
        // gives (0,0,1), and the probe moves down. A target equal to the position, with no IJK,
        // has no direction.
        const Vec3 direction = normal ? *normal : m_machine.Position() - target;
        if (machine::Length(direction) < 1e-12) {
            r.Error(IppError::VectorHasNoNorm);
            return;
        }
        Touch(target, machine::Normalised(direction), m_ptMeasFormat, r, nullptr);
    } else if (m == "EnumTools") {
        // Sends one line per tool, including NoTool and RefTool but not BaseTool.
        if (noArgs())
            for (const ToolState &tool : m_tools)
                if (tool.tool.name != "BaseTool")
                    r.Data({Item::MakeString(tool.tool.name)});
    } else if (m == "FindTool" || m == "ChangeTool" || m == "SetTool"
               || m == "GetChangeToolAction") {
        const std::string *name = oneString();
        if (!name)
            return;
        const int index = FindTool(*name);
        // UnDefTool is never a real entry. Naming it, or an unknown tool, also clears FoundTool
        // when the method is FindTool.
        if (*name == "UnDefTool") {
            if (m == "FindTool")
                m_found = -1;
            r.Error(IppError::ToolNotDefined);
            return;
        }
        if (index < 0) {
            if (m == "FindTool")
                m_found = -1;
            r.Error(IppError::ToolNotFound);
            return;
        }
        if (m == "FindTool") {
            m_found = index;
        } else if (m == "GetChangeToolAction") {
            // The answer is always a plain switch at the origin.
            r.Data({Item::MakeCall("ChangeToolAction",
                                   {Item::MakeName("Switch"),
                                    Item::MakeCall("X", {Item::MakeNumber(0)}),
                                    Item::MakeCall("Y", {Item::MakeNumber(0)}),
                                    Item::MakeCall("Z", {Item::MakeNumber(0)})})});
        } else {
            // ChangeTool and SetTool both select the tip. If that fails, the active tool is
            // unchanged. Success makes the tool's own parameters take effect through ApplyParams.
            const std::string &tip = m_tools[index].tool.tip;
            if (!tip.empty() && !m_machine.SelectTip(tip)) {
                r.Error(IppError::ToolNotFound);
                return;
            }
            m_active = index;
            ApplyParams();
        }
    } else if (m == "AlignTool") {
        // The arguments are either four numbers (a vector and an angle limit) or eight (two
        // vectors, then the limit at index 6). Both vectors must be unit length to within 1e-6.
        const auto values = numbers();
        if (!values || (values->size() != 4 && values->size() != 8)) {
            r.Error(IppError::IncorrectArguments);
            return;
        }
        const Vec3 first {(*values)[0], (*values)[1], (*values)[2]};
        const Vec3 second = values->size() == 8 ? Vec3 {(*values)[3], (*values)[4], (*values)[5]}
                                                : Vec3 {1, 0, 0};
        if (std::abs(machine::Length(first) - 1) > 1e-6
            || std::abs(machine::Length(second) - 1) > 1e-6) {
            r.Error(IppError::IncorrectArguments);
            return;
        }
        // A fixed probe: its main axis points down, so it is aligned to (0, 0, 1) only.
        const double alpha = (*values)[values->size() == 4 ? 3 : 6];
        // The angle in degrees between the requested axis and +Z; clamping keeps rounding outside
        // [-1, 1] from breaking acos.
        const double angle = std::acos(std::clamp(first.z, -1.0, 1.0)) * 180 / std::numbers::pi;
        // For example, (0, sin 5°, cos 5°) is accepted with a limit of 10 and refused with a limit
        // of 2. A limit of zero or less still accepts an exactly vertical axis.
        if (angle > std::max(alpha, 1e-9)) {
            r.Error(IppError::ToolNotFound);
            return;
        }
        // The reply always reports the probe along (0,0,1) and echoes the second vector unchanged.
        std::vector<Item> reached {Item::MakeNumber(0), Item::MakeNumber(0), Item::MakeNumber(1)};
        if (values->size() == 8)
            for (int i = 3; i < 6; ++i)
                reached.push_back(Item::MakeNumber((*values)[i]));
        r.Data({Item::MakeCall("", std::move(reached))});
    } else if (m == "SetCoordSystem") {
        static const char *const kSystems[]
            = {"MachineCsy", "MoveableMachineCsy", "MultipleArmCsy", "PartCsy"};
        // The argument must be a single name, one of the four systems.
        if (c.args.size() != 1 || c.args[0].kind != ItemKind::Name
            || std::none_of(std::begin(kSystems), std::end(kSystems),
                            [&](const char *s) { return c.args[0].text == s; })) {
            r.Error(IppError::BadArgument);
            return;
        }
        const auto transformation = m_transformations.find(c.args[0].text);
        // MachineCsy never appears in m_transformations, since only Get- and SetCsyTransformation
        // add entries, so switching to it always succeeds. A system never given a transformation
        // also counts as identity.
        const bool identity = transformation == m_transformations.end()
            || std::all_of(transformation->second.begin(), transformation->second.end(),
                           [](double v) { return v == 0; });
        if (!identity) {
            // Moving in a shifted or turned system is not done here; saying so beats moving
            // somewhere else.
            r.Error(IppError::ArgumentNotSupported);
            return;
        }
        m_coordSystem = c.args[0].text;
    } else if (m == "GetCoordSystem") {
        if (noArgs())
            r.Data({Item::MakeCall("CoordSystem", {Item::MakeName(m_coordSystem)})});
    } else if (m == "GetCsyTransformation" || m == "SetCsyTransformation") {
        static const char *const kSystems[] = {"PartCsy",   "JogDisplayCsy",      "JogMoveCsy",
                                               "SensorCsy", "MoveableMachineCsy", "MultipleArmCsy"};
        // Get takes only the system name; Set takes the name followed by six numbers.
        const size_t want = m == "GetCsyTransformation" ? 1 : 7;
        if (c.args.size() != want || c.args[0].kind != ItemKind::Name
            || std::none_of(std::begin(kSystems), std::end(kSystems),
                            [&](const char *s) { return c.args[0].text == s; })) {
            r.Error(IppError::BadArgument);
            return;
        }
        // operator[] creates the entry on first use. Resizing to six zeros makes a Get of a
        // never-set system answer six zeros.
        std::vector<double> &values = m_transformations[c.args[0].text];
        values.resize(6, 0.0);
        if (want == 1) {
            std::vector<Item> items;
            for (double v : values)
                items.push_back(Item::MakeNumber(v));
            r.Data({Item::MakeCall("GetCsyTransformation", std::move(items))});
            return;
        }
        std::vector<double> next;
        // The new values are built separately, so any rejection below leaves the stored
        // transformation as it was.
        for (size_t i = 1; i < 7; ++i) {
            if (c.args[i].kind != ItemKind::Number) {
                r.Error(IppError::BadArgument);
                return;
            }
            next.push_back(c.args[i].number);
        }
        // The fourth number must lie between 0 and 180.
        if (next[3] < 0 || next[3] > 180) {
            r.Error(IppError::ThetaOutOfRange);
            return;
        }
        // A non-zero transformation for the system now in use is refused, unless that system is
        // MachineCsy. This keeps the active system at identity, as SetCoordSystem requires.
        // Setting all zeros is allowed.
        if (c.args[0].text == m_coordSystem && m_coordSystem != "MachineCsy"
            && std::any_of(next.begin(), next.end(), [](double v) { return v != 0; })) {
            r.Error(IppError::ArgumentNotSupported);
            return;
        }
        values = next;
    } else if (m == "ScanOnLine") {
        // Ten numbers: start point, end point, surface normal and step length.
        const auto v = numbers();
        if (!v || v->size() != 10) {
            r.Error(IppError::IncorrectArguments);
            return;
        }
        const Vec3 start {(*v)[0], (*v)[1], (*v)[2]}, end {(*v)[3], (*v)[4], (*v)[5]};
        const Vec3 normal {(*v)[6], (*v)[7], (*v)[8]};
        const double step = (*v)[9];
        if (machine::Length(normal) < 1e-12) {
            r.Error(IppError::VectorHasNoNorm);
            return;
        }
        const double length = machine::Length(end - start);
        // The step count is bounded by maxScanPoints before the machine moves.
        if (length < 1e-12 || step <= 0 || length / step > m_options.maxScanPoints) {
            r.Error(IppError::IncorrectArguments);
            return;
        }
        if (!CanMove(r, true))
            return;
        // The count is rounded and at least 1; count+1 points include both ends. For example, a 10
        // mm line with step 3 gives count 3, so points fall at 0, 3.33, 6.67 and 10.
        const int count = std::max(1, static_cast<int>(std::lround(length / step)));
        std::vector<std::pair<Vec3, Vec3>> points;
        for (int i = 0; i <= count; ++i)
            points.emplace_back(start + (end - start) * (double(i) / count),
                                machine::Normalised(normal));
        Scan(points, r);
    } else if (m == "ScanOnCircle") {
        // Twelve numbers: centre, start point and axis, then delta, surface angle and step. Delta
        // and step are in the same unit, and delta is converted from degrees below.
        const auto v = numbers();
        if (!v || v->size() != 12) {
            r.Error(IppError::IncorrectArguments);
            return;
        }
        const Vec3 centre {(*v)[0], (*v)[1], (*v)[2]}, start {(*v)[3], (*v)[4], (*v)[5]};
        const Vec3 axis {(*v)[6], (*v)[7], (*v)[8]};
        const double delta = (*v)[9], surface = (*v)[10], step = (*v)[11];
        if (machine::Length(axis) < 1e-12) {
            r.Error(IppError::VectorHasNoNorm);
            return;
        }
        const Vec3 n = machine::Normalised(axis);
        const Vec3 radial = start - centre;
        const double radius = machine::Length(radial);
        // The start must lie in the plane through the centre normal to the axis, within 1e-6 of
        // the radius.
        if (radius < 1e-12 || std::abs(machine::Dot(radial, n)) > 1e-6 * radius || step <= 0
            || std::abs(delta) / step > m_options.maxScanPoints) {
            r.Error(IppError::IncorrectArguments);
            return;
        }
        if (!CanMove(r, true))
            return;
        // u points from the centre to the start and w is n × u, so positive delta turns from u
        // toward w.
        const Vec3 u = radial * (1 / radius);
        const Vec3 w = machine::Cross(n, u);
        // For example, delta 90 with step 30 gives count 3, so points fall at 0°, 30°, 60° and
        // 90°.
        const int count = std::max(1, static_cast<int>(std::lround(std::abs(delta) / step)));
        const double sfa = surface * std::numbers::pi / 180;
        std::vector<std::pair<Vec3, Vec3>> points;
        for (int i = 0; i <= count; ++i) {
            const double a = delta * std::numbers::pi / 180 * i / count;
            // With a surface angle of 0, the normal is the outward radial direction, so the probe
            // travels toward the axis. A non-zero angle tilts the normal toward the axis
            // direction.
            const Vec3 dir = u * std::cos(a) + w * std::sin(a);
            points.emplace_back(centre + dir * radius,
                                machine::Normalised(dir * std::cos(sfa) + n * std::sin(sfa)));
        }
        Scan(points, r);
    } else if (m == "ScanOnLineHint" || m == "ScanOnCircleHint" || m == "ScanUnknownHint") {
        // Hints only let a machine slow down; the virtual machine measures exactly anyway.
        const auto v = numbers();
        // Accepts one or two numbers and changes nothing.
        if (!v || v->empty() || v->size() > 2)
            r.Error(IppError::IncorrectArguments);
    } else if (m == "AlignPart" || m == "CenterPart" || m == "TiltCenterPart" || m == "TiltPart"
               || m == "LockAxis" || m == "ReQualify" || m == "ScanInPlaneEndIsSphere"
               || m == "ScanInPlaneEndIsPlane" || m == "ScanInPlaneEndIsCyl"
               || m == "ScanInCylEndIsSphere" || m == "ScanInCylEndIsPlane"
               || m == "ScanUnknownDensity" || m == "ScanOnCurve" || m == "ScanOnCurveDensity"
               || m == "ScanOnCurveHint" || m == "LockPosition") {
        // No rotary table, no requalification and no contour following on this machine.
        r.Error(IppError::UnsupportedCommand);
    } else if (m == "SetProp") {
        SetProp(c, r);
    } else if (m == "GetProp") {
        GetProp(c, r);
    } else if (m == "EnumProp" || m == "EnumAllProp") {
        EnumProp(c, r, m == "EnumAllProp");
    } else {
        r.Error(IppError::UnsupportedCommand);
    }
}

// Methods holds a reference to the server's own copy of the options. The last position is seeded
// so that a first move report has a position before the machine reports any motion.
IppServer::IppServer(machine::Machine &machine, IppServerOptions options, Sink sink)
    : m_machine(machine)
    , m_options(std::move(options))
    , m_sink(std::move(sink))
    , m_methods(std::make_unique<Methods>(*this, m_machine, m_options))
{
    m_lastPosition = m_machine.Position();
    m_machine.SetListener(this);
}

IppServer::~IppServer()
{
    // The server unregisters only if it is still the machine's listener, so a listener installed
    // later stays in place.
    if (m_machine.Listener() == this)
        m_machine.SetListener(nullptr);
}

bool IppServer::InSession() const
{
    std::lock_guard lock(m_mutex);
    return m_session;
}

// All output goes through here, serialised so lines from queued commands, fast commands and
// machine callbacks never interleave.
void IppServer::Send(const ResponseLine &response)
{
    std::lock_guard lock(m_sendMutex);
    m_sink(FormatResponseLine(response));
}

// The checks run in order: an over-long line, then a bad line end, then framing errors, then
// malformed commands, then a tag that does not fit the method.
void IppServer::Receive(const std::string &line, bool tooLong, bool badEnd)
{
    CommandParse parse = ParseCommandLine(line);
    // A line whose tag cannot be read is answered under unsolicited tag 0.
    const Tag replyTag = parse.tag.value_or(Tag {TagKind::Unsolicited, 0});
    const auto protocolError = [&](IppError error) {
        const IppErrorInfo &info = Info(error);
        Send(MakeError(replyTag, info.severity, static_cast<int>(error), "Receive", info.text));
    };
    // An over-long line gets BufferFull whatever it parsed as.
    if (tooLong) {
        protocolError(IppError::BufferFull);
        return;
    }
    // A bad line end is reported only when the parse itself found nothing wrong.
    if (badEnd && parse.error == 0) {
        protocolError(IppError::IllegalCharacter);
        return;
    }
    // Errors in the tag or line framing get a bare error line with no acknowledgement or
    // completion.
    if (!parse.command
        && (parse.error == static_cast<int>(IppError::IllegalTag)
            || parse.error == static_cast<int>(IppError::NoSpaceAtPos6)
            || parse.error == static_cast<int>(IppError::IllegalCharacter)
            || parse.error == static_cast<int>(IppError::BufferFull))) {
        protocolError(static_cast<IppError>(parse.error));
        return;
    }
    if (!parse.command) {
        // A readable tag with a malformed command: a transaction that fails at once.
        Send(MakeAck(replyTag));
        const IppErrorInfo &info = Info(static_cast<IppError>(parse.error));
        Send(MakeError(replyTag, info.severity, parse.error, "Receive", info.text));
        Send(MakeComplete(replyTag));
        return;
    }
    const CommandLine &command = *parse.command;
    const bool fast = IsFastMethod(command.method);
    // A fast method needs an event tag, and any other method must not have one.
    if (fast != (command.tag.kind == TagKind::Event)) {
        protocolError(IppError::IllegalTag);
        return;
    }
    // Every command that gets this far is acknowledged before it runs or is queued.
    Send(MakeAck(command.tag));
    if (fast) {
        ExecuteFast(command, line);
        return;
    }
    // The command waits here until RunNext takes it.
    std::lock_guard lock(m_mutex);
    m_queue.push_back({command, line});
}

// Runs one queued command to completion and returns false if none was waiting.
bool IppServer::RunNext()
{
    Queued next;
    {
        std::lock_guard lock(m_mutex);
        if (m_queue.empty())
            return false;
        next = std::move(m_queue.front());
        m_queue.pop_front();
        // m_running tells Abort and MachineFailed that a command owns the machine.
        m_running = true;
    }
    // The command runs outside m_mutex, so fast commands and machine callbacks are not blocked
    // meanwhile.
    Result result {this, next.command.tag, next.command.method};
    Execute(next.command, next.line, result);
    Finish(next.command, result);
    return true;
}

bool IppServer::HasQueued() const
{
    std::lock_guard lock(m_mutex);
    return !m_queue.empty();
}

void IppServer::Execute(const CommandLine &command, const std::string &line, Result &result)
{
    (void)line;
    const std::string &m = command.method;
    // The flags are copied under the lock and then used unlocked, because Result::Error and the
    // branches below take m_mutex themselves.
    bool session, inError, aborted;
    {
        std::lock_guard lock(m_mutex);
        session = m_session;
        inError = m_inError;
        aborted = m_aborted;
    }
    if (m == "StartSession") {
        if (!command.args.empty()) {
            result.Error(IppError::IncorrectArguments);
            return;
        }
        // A second StartSession inside a session is a protocol error. A new session clears error,
        // abort and daemon state and resets report formats, but keeps tools and parameters.
        if (session) {
            result.Error(IppError::ProtocolError);
            return;
        }
        std::lock_guard lock(m_mutex);
        m_session = true;
        m_inError = false;
        m_aborted = false;
        m_daemons.clear();
        m_methods->StartSession();
        return;
    }
    // EndSession is accepted even outside a session.
    if (m == "EndSession") {
        if (!command.args.empty()) {
            result.Error(IppError::IncorrectArguments);
            return;
        }
        std::lock_guard lock(m_mutex);
        m_session = false;
        m_daemons.clear();
        return;
    }
    // Every other command needs an open session.
    if (!session) {
        result.Error(IppError::IllegalCommand);
        return;
    }
    // ClearAllErrors is the one command that passes the error gate below and clears both flags.
    if (m == "ClearAllErrors") {
        if (!command.args.empty()) {
            result.Error(IppError::IncorrectArguments);
            return;
        }
        std::lock_guard lock(m_mutex);
        m_inError = false;
        m_aborted = false;
        return;
    }
    // After an abort nothing else runs. In error, only GetXtdErrStatus runs.
    if (aborted || (inError && m != "GetXtdErrStatus")) {
        result.Error(IppError::UseClearAllErrorsToContinue);
        return;
    }
    if (m == "StopDaemon" || m == "StopAllDaemons") {
        std::optional<Tag> tag;
        // The argument is a name read as a tag, and StopDaemon requires an event tag.
        // StopAllDaemons takes no arguments.
        if (command.args.size() == 1 && command.args[0].kind == ItemKind::Name)
            tag = ParseTag(command.args[0].text);
        if (m == "StopAllDaemons" ? !command.args.empty() : !tag || tag->kind != TagKind::Event) {
            result.Error(m == "StopAllDaemons" ? IppError::IncorrectArguments
                                               : IppError::BadArgument);
            return;
        }
        bool stopped;
        {
            std::lock_guard lock(m_mutex);
            // For StopAllDaemons the result is whether any daemon existed; StopDaemon replaces it
            // with whether its tag was erased.
            stopped = !m_daemons.empty();
            if (m == "StopAllDaemons")
                m_daemons.clear();
            else
                stopped = m_daemons.erase(tag->number) > 0;
        }
        if (!stopped)
            result.Error(m == "StopAllDaemons" ? IppError::NoDaemonsAreActive
                                               : IppError::DaemonDoesNotExist);
        return;
    }
    // Everything else reaches the protocol methods.
    m_methods->Run(command, result);
}

// Answers a fast command within Receive's call. It always sends its completion here, except for an
// accepted AbortE, whose completion Abort or Finish sends.
void IppServer::ExecuteFast(const CommandLine &command, const std::string &line)
{
    Result result {this, command.tag, command.method};
    const std::string &m = command.method;
    bool session, inError;
    {
        std::lock_guard lock(m_mutex);
        session = m_session;
        // Error state counts both the error and abort flags here.
        inError = m_inError || m_aborted;
    }
    if (!session) {
        result.Error(IppError::IllegalCommand);
    } else if (m == "AbortE") {
        if (!command.args.empty()) {
            result.Error(IppError::IncorrectArguments);
        } else {
            Abort(command);
            return;
        }
    } else if (m == "GetErrStatusE") {
        if (command.args.empty())
            result.Data({Item::MakeCall("ErrStatus", {Item::MakeNumber(inError ? 1 : 0)})});
        else
            result.Error(IppError::IncorrectArguments);
    } else if (inError) {
        result.Error(IppError::UseClearAllErrorsToContinue);
    } else if (m == "GetPropE") {
        m_methods->GetProp(command, result);
    } else if (m == "OnMoveReportE") {
        // Time(x) and Dis(x) set the daemon's options, and every other argument joins its report
        // format. For example, OnMoveReportE(Time(0.5),X(),Y(),Z()) reports X, Y and Z at least
        // every half second.
        Daemon daemon;
        daemon.tag = command.tag;
        bool bad = false;
        for (const Item &arg : command.args) {
            const auto values = arg.Numbers();
            if ((arg.text == "Time" || arg.text == "Dis") && arg.kind == ItemKind::Call && values
                && values->size() == 1) {
                (arg.text == "Time" ? daemon.time : daemon.distance) = (*values)[0];
                // A Time below kMinReportInterval, or a Dis of zero or less, makes the request
                // invalid.
                bad = bad
                    || (arg.text == "Time" ? (*values)[0] < kMinReportInterval : (*values)[0] <= 0);
            } else {
                daemon.format.push_back(arg);
            }
        }
        if (bad || daemon.format.empty() || !m_methods->ValidReportFormat(daemon.format, false)) {
            result.Error(IppError::BadProperty);
        } else {
            bool exists;
            {
                std::lock_guard lock(m_mutex);
                // Only one daemon may exist. A second request with any tag gets
                // DaemonAlreadyExists.
                exists = !m_daemons.empty();
                if (!exists)
                    m_daemons[command.tag.number] = std::move(daemon);
            }
            if (exists)
                result.Error(IppError::DaemonAlreadyExists);
        }
    } else {
        result.Error(IppError::UnsupportedCommand);
    }
    (void)line;
    // The completion goes out before the first report, so that report follows it.
    Send(MakeComplete(command.tag));
    if (m == "OnMoveReportE" && !result.failed)
        MachinePosition(LastPosition()); // the first report: where the machine stands
}

// Marks the server aborted and answers every queued command with TransactionAborted and a
// completion. If a command is running, it stops the machine and leaves AbortE's completion for
// Finish to send after the running command's own.
void IppServer::Abort(const CommandLine &command)
{
    std::vector<Queued> dropped;
    bool running;
    {
        std::lock_guard lock(m_mutex);
        m_aborted = true;
        // Queued commands are moved out under the lock and answered after it is released.
        dropped.assign(std::make_move_iterator(m_queue.begin()),
                       std::make_move_iterator(m_queue.end()));
        m_queue.clear();
        running = m_running;
        if (running)
            m_abortTag = command.tag;
    }
    if (running)
        m_machine.Abort();
    for (const Queued &queued : dropped) {
        const IppErrorInfo &info = Info(IppError::TransactionAborted);
        Send(MakeError(queued.command.tag, info.severity,
                       static_cast<int>(IppError::TransactionAborted), queued.command.method,
                       info.text));
        Send(MakeComplete(queued.command.tag));
    }
    if (!running)
        Send(MakeComplete(command.tag));
}

// Clears the running mark and sends the command's completion, then the completion of any AbortE
// that arrived while it ran.
void IppServer::Finish(const CommandLine &command, Result &result)
{
    std::optional<Tag> abortTag;
    {
        std::lock_guard lock(m_mutex);
        m_running = false;
        abortTag = m_abortTag;
        m_abortTag.reset();
    }
    (void)result;
    Send(MakeComplete(command.tag));
    if (abortTag)
        Send(MakeComplete(*abortTag));
}

// Drops the queue and daemons and closes the session with both error flags cleared.
void IppServer::Disconnect()
{
    std::lock_guard lock(m_mutex);
    m_queue.clear();
    m_daemons.clear();
    m_session = false;
    m_inError = false;
    m_aborted = false;
}

// Listener callback for each new position; due reports are collected under the lock and sent after
// it.
void IppServer::MachinePosition(Vec3 position)
{
    std::vector<ResponseLine> reports;
    {
        std::lock_guard lock(m_mutex);
        m_lastPosition = position;
        DueReports(reports, false);
    }
    for (const ResponseLine &report : reports)
        Send(report);
}

// Sends only reports held back as pending; other due reports go out from MachinePosition.
void IppServer::Tick()
{
    std::vector<ResponseLine> reports;
    {
        std::lock_guard lock(m_mutex);
        DueReports(reports, true);
    }
    for (const ResponseLine &report : reports)
        Send(report);
}

// A daemon is due on its first report, when its Time has passed, or when the machine has moved.
// Movement counts when no Dis is set, or when it reaches Dis. For example, with Dis(5) and the
// last report at the origin, (3,0,0) is not due but (6,0,0) is.
void IppServer::DueReports(std::vector<ResponseLine> &reports, bool pendingOnly)
{
    // m_mutex is held.
    const auto now = std::chrono::steady_clock::now();
    for (auto &[number, daemon] : m_daemons) {
        const double elapsed = std::chrono::duration<double>(now - daemon.last).count();
        // Any change of position, however small, counts as moved.
        const bool moved = machine::Length(m_lastPosition - daemon.lastPosition) > 0;
        const bool due = !daemon.reported || (daemon.time > 0 && elapsed >= daemon.time)
            || (moved
                && (daemon.distance <= 0
                    || machine::Length(m_lastPosition - daemon.lastPosition) >= daemon.distance));
        if (!due || (pendingOnly && !daemon.pending))
            continue;
        // A due report within kMinReportInterval of the last one is marked pending. A later Tick
        // sends the position current at that time.
        if (daemon.reported && elapsed < kMinReportInterval) {
            // Too soon after the last report: the next tick sends where the machine stands.
            daemon.pending = true;
            continue;
        }
        // The report's timestamps advance even when the format yields no values, so the daemon is
        // not retried on every call.
        if (auto report = m_methods->Report(daemon.format, m_lastPosition, Vec3 {0, 0, 1}, nullptr))
            reports.push_back(MakeData(daemon.tag, std::move(*report)));
        daemon.last = now;
        daemon.lastPosition = m_lastPosition;
        daemon.reported = true;
        daemon.pending = false;
    }
}

// Records the error for LastError, which GoTo reads after a failed move.
void IppServer::MachineFailed(const machine::MachineError &error)
{
    // An emergency stop or any failure outside a command reaches the client at once; failures
    // of a command are answered with its tag by the command itself.
    bool running;
    {
        std::lock_guard lock(m_mutex);
        m_lastError = error;
        running = m_running;
        // A failure outside a command, during a session, puts the server into error state.
        if (!running && m_session)
            m_inError = true;
    }
    // Aborts and failures during a command send nothing here. Any other failure is announced as
    // EmergencyStop under unsolicited tag 0, whatever its kind.
    if (running || error.kind == machine::MachineErrorKind::Aborted)
        return;
    const IppErrorInfo &info = Info(IppError::EmergencyStop);
    Send(MakeError(Tag {TagKind::Unsolicited, 0}, info.severity,
                   static_cast<int>(IppError::EmergencyStop), "Machine", info.text));
}

// Returns a copy taken under the lock.
machine::Vec3 IppServer::LastPosition() const
{
    std::lock_guard lock(m_mutex);
    return m_lastPosition;
}

// Returns a copy taken under the lock; the value is whatever MachineFailed stored last.
machine::MachineError IppServer::LastError() const
{
    std::lock_guard lock(m_mutex);
    return m_lastError;
}

} // namespace korvel::ipp
