/*
 * Turns a task line into a TaskPlan: the command batches to send, the code records to store, and a
 * title, prompt, error or cancel flag. Plan parses the line, matches the upper-case ProgID against
 * the Builders table (an exact key, or a prefix for keys ending in "*") and runs that builder. The
 * builder reads the controller's present state and the simulated part to choose commands, and
 * machine tasks dispatch again on their first word through MachineBuilders. New feature names are
 * numbered from the controller's next feature number, and m_planned keeps this plan's names so
 * counts include features that do not exist yet. The controller is only read here.
 */
#include "sim/TaskPlanner.h"

#include "automation/FeatureKind.h"
#include "automation/TextUtil.h"
#include "services/StringRes.h"
#include "sim/ControllerSim.h"
#include "sim/SimPart.h"

#include <cctype>
#include <cmath>

namespace korvel::sim {

namespace {

// The word that names features of a type code.
std::string TypeWord(int16_t type)
{
    return FeatureKindOf(type).word;
}

// Kind codes from this table go into the "MC" construct command and choose the word of the new
// feature's name.
struct ConstructKind
{
    const char *agent;
    FeatureKind kind;
    int16_t Type() const { return ToCode(kind); }
};
// The agent names both select the construct kind from the ProgID's class and, through TaskProgIds,
// form the "ConstructTasks.<agent>" ProgIDs.
const ConstructKind kConstructs[] = {
    {"PointAgent", FeatureKind::Point},   {"CircleAgent", FeatureKind::Circle},
    {"PlaneAgent", FeatureKind::Plane},   {"LineAgent", FeatureKind::Line},
    {"ConeAgent", FeatureKind::Cone},     {"CylinderAgent", FeatureKind::Cylinder},
    {"SphereAgent", FeatureKind::Sphere}, {"EllipseAgent", FeatureKind::Ellipse},
    {"WidthAgent", FeatureKind::Web},
};

// characteristic is the last field of the "MD" command, and word is the prefix of the new
// relation's name.
struct RelationKind
{
    const char *agent;
    const char *characteristic;
    const char *word;
};
// "RelationTasks.DistanceAgent" selects the DistanceAgent row and plans "MD
// DISTANCE<n>,<first>,<second>,DIST".
const RelationKind kRelations[] = {
    {"PositionAgent", "POS", "POSITION"},
    {"DistanceAgent", "DIST", "DISTANCE"},
    {"AngleAgent", "ANG", "ANGLE"},
    {"AngularityAgent", "ANGY", "ANGULARITY"},
    {"PerpendicularityAgent", "PERP", "PERPENDICULARITY"},
    {"ParallelismAgent", "PAR", "PARALLELISM"},
    {"CircularRunoutAgent", "RUN", "RUNOUT"},
    {"TotalRunoutAgent", "TRUN", "TOTALRUNOUT"},
    {"ConcCoaxAgent", "CONC", "CONCENTRICITY"},
};

// The class part of a ProgID ("ConstructTasks.PointAgent" -> "POINTAGENT").
std::string ClassOf(const std::string &progId)
{
    // Without a dot the whole ID is used as the class.
    size_t dot = progId.find('.');
    return UpperAscii(dot == std::string::npos ? progId : progId.substr(dot + 1));
}

// Marks the plan as failed; the text says why (never empty, even without string tables).
void Fail(TaskPlan &plan, const std::string &text)
{
    plan.error = text.empty() ? std::string("Task failed") : text;
}

// The row of a kind table whose agent class (upper case) is cls; nullptr when none is.
template<typename Kind, size_t N>
const Kind *FindKind(const Kind (&table)[N], const std::string &cls)
{
    for (const Kind &kind : table) {
        // cls comes from ClassOf and is upper case, so "relationtasks.distanceagent" matches the
        // DistanceAgent row.
        if (cls == UpperAscii(kind.agent))
            return &kind;
    }
    return nullptr;
}

// A feature made by one controller command: the command as the task's batch, a kind 3 record
// (the feature's procedure) when code is recorded, and the text as title and prompt.
void OneCommandFeature(TaskPlan &plan, const std::string &name, const std::string &command,
                       bool code, int32_t textId)
{
    // The record is [3, name, command]; AddCommands records carry no name, only the kind and the
    // commands.
    if (code)
        plan.records.push_back(
            Variant::ArrayOf({Variant(int16_t(3)), Variant(name), Variant(command)}));
    plan.batches.push_back({command});
    plan.title = GetResStringFormat(textId, name);
    plan.prompt = plan.title;
}

} // namespace

TaskPlanner::TaskPlanner(const controller::Controller &controller, AskText ask)
    : m_controller(controller)
    , m_ask(std::move(ask))
{
}

const std::vector<std::pair<std::string, TaskPlanner::Builder>> &TaskPlanner::Builders()
{
    // Keys are upper case, and the first matching key in this order wins; the "*" keys match any
    // ProgID that begins with their prefix.
    static const std::vector<std::pair<std::string, Builder>> builders = {
        {"MEASURETASKS.MEASURE", &TaskPlanner::MeasureTask},
        {"SIMPLEMEASURETASKS.MEASURE", &TaskPlanner::MeasureTask},
        {"BOLTCIRCLETASKS.MEASURE", &TaskPlanner::BoltCircleTask},
        {"CONSTRUCTTASKS.*", &TaskPlanner::ConstructTask},
        {"RELATIONTASKS.*", &TaskPlanner::RelationTask},
        {"REFFRAMETASKS.AGENT", &TaskPlanner::RefFrameTask},
        {"TIPSELECTTASKS.SELECTTIP", &TaskPlanner::SelectTipTask},
        {"TIPCALIBRATETASKS.CALIBRATETIP", &TaskPlanner::CalibrateTipTask},
        {"MACHINETASKS.AGENT", &TaskPlanner::MachineTask},
        {"MOTIONTASKS.RECORDMOVE", &TaskPlanner::RecordMoveTask},
        {"WORKPLANETASKS.SELECTPLANE", &TaskPlanner::WorkPlaneTask},
        {"SUPPORTTASKS.AGENT", &TaskPlanner::FeatureDataTask},
    };
    return builders;
}

const std::vector<std::pair<std::string, TaskPlanner::Builder>> &TaskPlanner::MachineBuilders()
{
    static const std::vector<std::pair<std::string, Builder>> builders = {
        {"LOCATESPHERE", &TaskPlanner::LocateSphere},
        {"PROBEANGLEA", &TaskPlanner::ProbeAngle},
        {"SETORIGIN", &TaskPlanner::SetOrigin},
        {"OFFSETANGLE", &TaskPlanner::OffsetAngle},
        {"OFFSETCOORDINATES", &TaskPlanner::OffsetCoordinates},
        {"ESTABLISHOFFSET", &TaskPlanner::OffsetCoordinates},
        {"AUTOLEVEL", &TaskPlanner::AutoLevel},
        {"SAVEDATUM", &TaskPlanner::SaveDatum},
        {"RECALLDATUM", &TaskPlanner::RecallDatum},
        {"DELETEDATUM", &TaskPlanner::DeleteDatum},
        {"OPERATOR", &TaskPlanner::Operator},
        {"USERINSTRUCTION", &TaskPlanner::UserInstruction},
        {"IDENTIFICATION", &TaskPlanner::Identification},
        {"READPOSITION", &TaskPlanner::ReadPosition},
        {"TEMPCOMP", &TaskPlanner::TempComp},
        {"PARK", &TaskPlanner::Park},
        {"DELETEFEATURE", &TaskPlanner::DeleteFeature},
        {"TQSTRING", &TaskPlanner::TqString},
    };
    return builders;
}

std::vector<std::string> TaskPlanner::TaskProgIds()
{
    // IDs are kept in mixed case for display; IsTaskProgId compares them case-insensitively.
    std::vector<std::string> ids
        = {"MeasureTasks.Measure", "SimpleMeasureTasks.Measure", "BoltCircleTasks.Measure",
           "RefFrameTasks.Agent",  "TipSelectTasks.SelectTip",   "TipCalibrateTasks.CalibrateTip",
           "MachineTasks.Agent",   "MotionTasks.RecordMove",     "WorkPlaneTasks.SelectPlane",
           "SupportTasks.Agent"};
    for (const ConstructKind &kind : kConstructs)
        ids.push_back(std::string("ConstructTasks.") + kind.agent);
    for (const RelationKind &kind : kRelations)
        ids.push_back(std::string("RelationTasks.") + kind.agent);
    return ids;
}

bool TaskPlanner::IsTaskProgId(const std::string &progId)
{
    for (const std::string &id : TaskProgIds())
        if (EqualsNoCase(id, progId))
            return true;
    return false;
}

TaskPlan TaskPlanner::Plan(const std::string &taskLine)
{
    TaskPlan plan;
    SimTaskLine line = SimTaskLine::Parse(taskLine);
    // Numbering restarts from the controller's next number on each Plan call, and m_planned is
    // cleared so names from an earlier plan are not counted again.
    m_nextNumber = m_controller.NextFeatureNumber();
    m_planned.clear();
    std::string id = UpperAscii(line.progId);
    for (const auto &[key, builder] : Builders()) {
        // "CONSTRUCTTASKS.*" matches "CONSTRUCTTASKS.POINTAGENT" because the ID starts with
        // "CONSTRUCTTASKS."; a class not in the kind table then fails inside the builder.
        bool match
            = key == id || (key.back() == '*' && id.rfind(key.substr(0, key.size() - 1), 0) == 0);
        if (match) {
            (this->*builder)(line, plan);
            // The default title uses the ProgID and first word as written, not upper-cased.
            if (plan.title.empty())
                plan.title = line.progId + (line.words.empty() ? "" : " " + line.words.front());
            return plan;
        }
    }
    // No builder matched, so the plan holds only an error naming the ProgID.
    Fail(plan, GetResStringFormat(46025, line.progId));
    return plan;
}

TaskPlanner::Flags TaskPlanner::OwnFlags(const SimTaskLine &line) const
{
    Flags flags;
    // Code is recorded unless either NOCODE or MEASUREONLY is given.
    flags.code = !line.Has("NOCODE") && !line.Has("MEASUREONLY");
    flags.actualsOnly = line.Has("ACTUALSONLY");
    return flags;
}

TaskPlanner::Flags TaskPlanner::WizardFlags(const SimTaskLine &line) const
{
    Flags own = OwnFlags(line);
    Flags flags = own;
    // The nested MEASURE line can only narrow what is recorded: code needs both lines to allow it,
    // and actuals-only holds if either line asks for it. With /MEASURE="SimpleMeasureTasks.Measure
    // //NOCODE" the measured sources get no records, while the construct's own record still
    // follows OwnFlags.
    if (line.Has("MEASURE")) {
        SimTaskLine wizard = line.Nested("MEASURE");
        flags.code = own.code && !wizard.Has("NOCODE") && !wizard.Has("MEASUREONLY");
        flags.actualsOnly = own.actualsOnly || wizard.Has("ACTUALSONLY");
    }
    return flags;
}

std::string TaskPlanner::NewName(const std::string &word)
{
    // The counter is shared by all words: with next number 7, a CIRCLE and then a LINE are named
    // CIRCLE7 and LINE8.
    return word + std::to_string(m_nextNumber++);
}

std::string TaskPlanner::Number(double value) const
{
    return controller::FormatFixed(value, m_controller.ReportDecimals());
}

std::string TaskPlanner::Point(Vec3 machine) const
{
    // Points are kept in machine coordinates and converted to the active frame only when
    // formatted.
    Vec3 p = m_controller.ToCurrent(machine);
    return Number(p.x) + "," + Number(p.y) + "," + Number(p.z);
}

std::string TaskPlanner::VectorTouch(const TouchTarget &touch) const
{
    // The normal goes through the frame's direction conversion rather than the point conversion
    // used for the touch point.
    const Vec3 normal = m_controller.System().DirectionToCurrent(touch.normal);
    return "VT " + Point(touch.point) + "," + Number(normal.x) + "," + Number(normal.y) + ","
        + Number(normal.z);
}

int TaskPlanner::CountOf(const std::string &word) const
{
    int count = 0;
    // For word "CIRCLE", "CIRCLE3" counts, while "CIRCLE" and "CIRCLEX" do not; existing and
    // planned names both count.
    auto counts = [&](const std::string &name) {
        return name.rfind(word, 0) == 0 && name.size() > word.size()
            && std::isdigit(static_cast<unsigned char>(name[word.size()]));
    };
    for (const std::string &name : m_controller.FeatureNames())
        count += counts(name) ? 1 : 0;
    for (const std::string &name : m_planned)
        count += counts(name) ? 1 : 0;
    return count;
}

void TaskPlanner::AddCommands(TaskPlan &plan, std::vector<std::string> batch, bool record, int kind)
{
    // The record is the kind followed by every command; an empty batch may still be recorded but
    // is never sent.
    if (record) {
        VariantArray code {Variant(static_cast<int16_t>(kind))};
        for (const std::string &command : batch)
            code.emplace_back(command);
        plan.records.emplace_back(std::move(code));
    }
    if (!batch.empty())
        plan.batches.push_back(std::move(batch));
}

std::string TaskPlanner::Measure(const std::string &word, Flags flags, TaskPlan &plan)
{
    // The number of features already named with the type's word picks which instance of the part
    // to measure: with two such names, Pick(word, 2) is used. Pick(word, 0) serves only to find
    // the type.
    return MeasureFeature(SimPart::Pick(word, CountOf(TypeWord(SimPart::Pick(word, 0).type))),
                          flags, plan);
}

std::string TaskPlanner::MeasureFeature(Feature machine, Flags flags, TaskPlan &plan)
{
    // A feature of type 0 plans nothing and yields an empty name.
    if (machine.type == 0)
        return {};
    std::string name = NewName(TypeWord(machine.type));
    machine.name = name;
    m_planned.push_back(name);
    std::vector<std::string> commands;
    // The same clearance move comes before and after the touches.
    commands.push_back("AM " + Point(ClearancePoint(machine)));
    for (const TouchTarget &touch : TouchPlan(machine))
        commands.push_back(VectorTouch(touch));
    commands.push_back("AM " + Point(ClearancePoint(machine)));
    Feature current = m_controller.ToCurrent(machine);
    std::string measure
        = (flags.actualsOnly ? "MA " : "MF ") + name + "," + std::to_string(machine.type);
    // At least three values are kept: {1, 2, 3, 10, 0, 0} is sent as {1, 2, 3, 10}.
    std::vector<double> values = FeatureValues(current);
    // trailing zeros are what the controller assumes for missing values
    while (values.size() > 3 && std::fabs(values.back()) < 1e-12)
        values.pop_back();
    for (double value : values)
        measure += "," + Number(value);
    commands.push_back(measure);
    if (flags.code) {
        // The record holds the kind, the name and every command of the batch, the moves and
        // touches included.
        VariantArray record {Variant(int16_t(3)), Variant(name)};
        for (const std::string &command : commands)
            record.emplace_back(command);
        plan.records.emplace_back(std::move(record));
    }
    plan.batches.push_back(std::move(commands));
    return name;
}

std::vector<std::string> TaskPlanner::Sources(size_t count, Flags wizard, TaskPlan &plan)
{
    std::vector<std::string> names;
    std::vector<std::string> existing = m_controller.FeatureNames();
    // relations (type 19) are no geometry to build on
    std::vector<std::string> usable;
    for (const std::string &name : existing) {
        const Feature *feature = m_controller.FindFeature(name);
        if (feature && feature->type != ToCode(FeatureKind::Distance))
            usable.push_back(name);
    }
    // The last count usable names in the controller's list are taken: for count 2 and usable
    // {PLANE1, LINE2, POINT3} these are LINE2 and POINT3. With fewer usable names, new circles are
    // measured to make up the count.
    size_t have = std::min(usable.size(), count);
    for (size_t i = usable.size() - have; i < usable.size(); ++i)
        names.push_back(usable[i]);
    while (names.size() < count)
        names.push_back(Measure("CIRCLE", wizard, plan));
    return names;
}

void TaskPlanner::MeasureTask(const SimTaskLine &line, TaskPlan &plan)
{
    std::string word = line.Word();
    // An unknown word fails before anything is planned.
    if (SimPart::Features(word).empty()) {
        Fail(plan, GetResStringFormat(46025, line.progId + " " + word));
        return;
    }
    std::string name = Measure(word, OwnFlags(line), plan);
    plan.title = GetResStringFormat(46014, name);
    plan.prompt = GetResStringFormat(46015, name);
}

void TaskPlanner::BoltCircleTask(const SimTaskLine &line, TaskPlan &plan)
{
    // The bolt circle is the circle through the centres of the bores on it: the three bores
    // are measured, then the circle is constructed through them.
    const Flags own = OwnFlags(line);
    // The bolt circle taken from the part only supplies the type code for the name and the
    // construct command.
    const Feature circle = SimPart::Pick("BOLTCIRCLE", 0);
    std::string command;
    // The three bores use fixed part indices 0 to 2 rather than CountOf; with next number 7 they
    // get numbers 7, 8 and 9, and the bolt circle gets 10.
    for (int bore = 0; bore < 3; ++bore)
        command += "," + MeasureFeature(SimPart::Pick("CIRCLE", bore), own, plan);
    const std::string name = NewName(TypeWord(circle.type));
    m_planned.push_back(name);
    OneCommandFeature(plan, name, "MC " + name + "," + std::to_string(circle.type) + command,
                      own.code, 46016);
    plan.title = GetResStringFormat(46014, name);
    plan.prompt = GetResStringFormat(46015, name);
}

void TaskPlanner::ConstructTask(const SimTaskLine &line, TaskPlan &plan)
{
    const ConstructKind *kind = FindKind(kConstructs, ClassOf(line.progId));
    if (!kind) {
        Fail(plan, GetResStringFormat(46025, line.progId));
        return;
    }
    // Measured sources follow the wizard flags, while the construct's own record follows only the
    // task's own flags.
    std::vector<std::string> sources = Sources(2, WizardFlags(line), plan);
    std::string name = NewName(TypeWord(kind->Type()));
    m_planned.push_back(name);
    OneCommandFeature(plan, name,
                      "MC " + name + "," + std::to_string(kind->Type()) + "," + sources[0] + ","
                          + sources[1],
                      OwnFlags(line).code, 46016);
}

void TaskPlanner::RelationTask(const SimTaskLine &line, TaskPlan &plan)
{
    const RelationKind *kind = FindKind(kRelations, ClassOf(line.progId));
    if (!kind) {
        Fail(plan, GetResStringFormat(46025, line.progId));
        return;
    }
    std::vector<std::string> sources = Sources(2, WizardFlags(line), plan);
    std::string name = NewName(kind->word);
    m_planned.push_back(name);
    OneCommandFeature(
        plan, name, "MD " + name + "," + sources[0] + "," + sources[1] + "," + kind->characteristic,
        OwnFlags(line).code, 46017);
}

void TaskPlanner::RefFrameTask(const SimTaskLine &line, TaskPlan &plan)
{
    Flags own = OwnFlags(line);
    // The repeat block is recorded only when code is recorded and NOSKIPBLOCK is absent.
    bool block = own.code && !line.Has("NOSKIPBLOCK");
    // The alignment is skipped when the program is repeated: the part has not moved.
    if (block)
        plan.records.push_back(Variant::ArrayOf({Variant(int16_t(2)), Variant("BB REPEAT")}));
    Flags wizard = WizardFlags(line);
    // The touches are recorded in the frame that is active now; a run may begin in any frame
    // (the one the last run or the teaching left), so the program recalls this one first.
    if (wizard.code)
        plan.records.push_back(Variant::ArrayOf(
            {Variant(int16_t(2)), Variant("RR " + std::to_string(m_controller.ActiveFrame()))}));
    // Plane, edge and point are measured in this order, each as its own batch before the alignment
    // batch.
    std::string plane = Measure("PLANE", wizard, plan);
    std::string edge = Measure("LINE", wizard, plan);
    std::string point = Measure("POINT", wizard, plan);
    bool frame16 = line.Has("SETREFFRAME16");
    // The alignment is saved as frame 16 when SETREFFRAME16 is given and as frame 1 otherwise.
    std::vector<std::string> batch
        = {"LV " + plane, "MO " + edge,
           "EZ " + plane, "EY " + edge,
           "EX " + point, frame16 ? "SR 16,@Machine Alignment@" : "SR 1,@Part Alignment@"};
    if (block)
        batch.push_back("EB");
    // AddCommands copies the batch into the record before moving it, so the record keeps "EB"
    // after the sent batch loses it.
    AddCommands(plan, batch, own.code);
    if (block) {
        // "EB" is for the program's block logic, never for the controller
        plan.batches.back().pop_back();
    }
    plan.title = GetResString(46018);
    plan.prompt = GetResString(46018);
}

void TaskPlanner::SelectTipTask(const SimTaskLine &line, TaskPlan &plan)
{
    std::string tip = m_controller.ActiveTip();
    int next = 1;
    // A single-digit tip moves to the next tip, wrapping modulo 5: "3" becomes 4 and "9" becomes
    // 0; any other tip name gives 1.
    if (tip.size() == 1 && std::isdigit(static_cast<unsigned char>(tip[0])))
        next = (tip[0] - '0' + 1) % 5;
    std::string name = std::to_string(next);
    AddCommands(plan, {"GT " + name}, OwnFlags(line).code);
    plan.title = GetResStringFormat(46019, name);
    plan.prompt = plan.title;
}

void TaskPlanner::CalibrateTipTask(const SimTaskLine &line, TaskPlan &plan)
{
    Feature sphere = SimPart::Sphere();
    std::vector<std::string> batch = {"AM " + Point(ClearancePoint(sphere))};
    for (const TouchTarget &touch : TouchPlan(sphere))
        batch.push_back(VectorTouch(touch));
    batch.push_back("AM " + Point(ClearancePoint(sphere)));
    // The sphere's size is scaled by the controller's unit scale before formatting.
    batch.push_back("CF FX, " + Number(sphere.size1 * m_controller.UnitScale()));
    AddCommands(plan, batch, OwnFlags(line).code);
    plan.title = GetResStringFormat(46020, m_controller.ActiveTip());
    plan.prompt = plan.title;
}

void TaskPlanner::MachineTask(const SimTaskLine &line, TaskPlan &plan)
{
    std::string word = line.Word();
    for (const auto &[key, builder] : MachineBuilders()) {
        // The first word is upper-cased by Word, so machine words match in any case.
        if (key == word) {
            (this->*builder)(line, plan);
            if (plan.title.empty())
                plan.title = GetResStringFormat(46022, word);
            if (plan.prompt.empty())
                plan.prompt = plan.title;
            return;
        }
    }
    Fail(plan, GetResStringFormat(46025, line.progId + " " + word));
}

void TaskPlanner::RecordMoveTask(const SimTaskLine &line, TaskPlan &plan)
{
    // SEEK plans a touch on the top face; any other word plans a move to the boss's clearance
    // point.
    bool seek = line.Word() == "SEEK";
    // The operator has jogged the probe over the part: above the boss, or onto the top face.
    Feature target = SimPart::Pick(seek ? "PLANE" : "STEPCYLINDER", 0);
    Vec3 point = seek ? target.position + Vec3 {30, 20, 0} : ClearancePoint(target);
    std::string text = Point(point);
    // The same point text appears in the command, in the kind 1 record and in the title.
    plan.batches.push_back({(seek ? "TC " : "AM ") + text});
    if (OwnFlags(line).code)
        plan.records.push_back(Variant::ArrayOf(
            {Variant(int16_t(1)), Variant((seek ? "Touch \"" : "Move \"") + text + "\"")}));
    plan.title = GetResStringFormat(46026, text);
    plan.prompt = plan.title;
}

void TaskPlanner::WorkPlaneTask(const SimTaskLine &line, TaskPlan &plan)
{
    static const char *const codes[] = {"XY", "YZ", "ZX"};
    // The plane moves one step in the order XY, YZ, ZX, wrapping: a work plane of 2 gives index 0,
    // so YZ is chosen.
    int current = m_controller.WorkPlane() - 2; // 0 .. 2
    std::string code = codes[(current + 1 + 3) % 3];
    plan.batches.push_back({code});
    if (OwnFlags(line).code)
        plan.records.push_back(Variant::ArrayOf({Variant(int16_t(1)), Variant("Plane" + code)}));
    plan.title = GetResStringFormat(46021, code);
    plan.prompt = plan.title;
}

void TaskPlanner::FeatureDataTask(const SimTaskLine &line, TaskPlan &plan)
{
    // The feature is named by the second word; when it is not found, the plan fails with a message
    // naming it.
    std::string name = line.words.size() > 1 ? line.words[1] : std::string();
    const Feature *feature = m_controller.FindFeature(name);
    if (!feature) {
        Fail(plan, GetResStringFormat(46005, name));
        return;
    }
    Feature current = m_controller.ToCurrent(*feature);
    // The text reads "NAME (type): X x Y y Z z" in the active frame, with " S size" added when the
    // size is not zero.
    std::string text = current.name + " (" + std::to_string(current.type) + "): X "
        + Number(current.position.x) + " Y " + Number(current.position.y) + " Z "
        + Number(current.position.z);
    if (current.size1 != 0)
        text += " S " + Number(current.size1);
    // The report is sent to the controller but never recorded.
    plan.batches.push_back({"~7@" + text + "@"});
    plan.title = GetResStringFormat(46027, current.name, text);
    plan.prompt = plan.title;
}

void TaskPlanner::LocateSphere(const SimTaskLine &line, TaskPlan &plan)
{
    // LocateSphere sets no prompt; MachineTask then copies the title into it.
    std::string name = Measure("SPHERE", OwnFlags(line), plan);
    plan.title = GetResStringFormat(46014, name);
}

void TaskPlanner::ProbeAngle(const SimTaskLine &line, TaskPlan &plan)
{
    static const char *const angles[] = {"A0B0", "A90B0", "A90B90", "A90B180", "A90B270"};
    std::string tip = m_controller.ActiveTip();
    size_t next = 1;
    // The tip moves to the next of the five angles, wrapping from the last to the first; an
    // unknown tip gives "A90B0".
    for (size_t i = 0; i < 5; ++i)
        if (tip == angles[i])
            next = (i + 1) % 5;
    AddCommands(plan, {std::string("GT ") + angles[next]}, OwnFlags(line).code);
    plan.title = GetResStringFormat(46019, angles[next]);
}

void TaskPlanner::SetOrigin(const SimTaskLine &line, TaskPlan &plan)
{
    // The origin is the last usable feature, or a circle measured for it when there is none.
    std::vector<std::string> source = Sources(1, OwnFlags(line), plan);
    AddCommands(plan, {"ES " + source[0]}, OwnFlags(line).code);
}

void TaskPlanner::OffsetAngle(const SimTaskLine &line, TaskPlan &plan)
{
    AddCommands(plan, {"MO 0"}, OwnFlags(line).code);
}

void TaskPlanner::OffsetCoordinates(const SimTaskLine &line, TaskPlan &plan)
{
    AddCommands(plan, {"EO " + Number(0) + "," + Number(0) + "," + Number(0)}, OwnFlags(line).code);
}

void TaskPlanner::AutoLevel(const SimTaskLine &line, TaskPlan &plan)
{
    std::string plane = Measure("PLANE", OwnFlags(line), plan);
    AddCommands(plan, {"LV " + plane}, OwnFlags(line).code);
}

void TaskPlanner::SaveDatum(const SimTaskLine &line, TaskPlan &plan)
{
    int frame = 1;
    // The first frame from 1 to 14 that does not exist is used; when all of them exist, frame 15
    // is used whether or not it exists.
    while (frame < 15 && m_controller.FrameExists(frame))
        ++frame;
    std::string number = std::to_string(frame);
    AddCommands(plan, {"SR " + number + ",@Datum " + number + "@"}, OwnFlags(line).code);
}

namespace {
int LastSavedFrame(const controller::Controller &controller)
{
    // The highest saved frame from 15 down to 1 wins, frame 16 counts only when none of those
    // exists, and 0 means there is none.
    for (int frame = 15; frame >= 1; --frame)
        if (controller.FrameExists(frame))
            return frame;
    return controller.FrameExists(16) ? 16 : 0;
}
} // namespace

void TaskPlanner::RecallDatum(const SimTaskLine &line, TaskPlan &plan)
{
    int frame = LastSavedFrame(m_controller);
    if (frame == 0) {
        Fail(plan, GetResString(46024));
        return;
    }
    AddCommands(plan, {"RR " + std::to_string(frame)}, OwnFlags(line).code);
}

void TaskPlanner::DeleteDatum(const SimTaskLine &line, TaskPlan &plan)
{
    int frame = LastSavedFrame(m_controller);
    if (frame == 0) {
        Fail(plan, GetResString(46024));
        return;
    }
    AddCommands(plan, {"DR " + std::to_string(frame)}, OwnFlags(line).code);
}

void TaskPlanner::Operator(const SimTaskLine &line, TaskPlan &plan)
{
    std::string text = GetResString(46011);
    // The operator-wait text from the string table goes into both the command and its kind 1
    // record.
    plan.batches.push_back({"OW @" + text + "@"});
    if (OwnFlags(line).code)
        plan.records.push_back(
            Variant::ArrayOf({Variant(int16_t(1)), Variant("OpWait \"" + text + "\"")}));
}

void TaskPlanner::UserInstruction(const SimTaskLine &line, TaskPlan &plan)
{
    std::string text = GetResString(46012);
    plan.batches.push_back({"PM @" + text + "@"});
    if (OwnFlags(line).code)
        plan.records.push_back(
            Variant::ArrayOf({Variant(int16_t(1)), Variant("CrtData \"@" + text + "@\"")}));
}

void TaskPlanner::Identification(const SimTaskLine &line, TaskPlan &plan)
{
    AddCommands(plan, {"ID @" + GetResString(46013) + "@"}, OwnFlags(line).code);
}

void TaskPlanner::ReadPosition(const SimTaskLine &line, TaskPlan &plan)
{
    std::string name = NewName("POINT");
    m_planned.push_back(name);
    // Both commands go in one batch, so they are sent together under one acknowledgement.
    plan.batches.push_back({"IM", "SF " + name});
    if (OwnFlags(line).code)
        plan.records.push_back(
            Variant::ArrayOf({Variant(int16_t(1)), Variant("ReadPosition \"" + name + "\"")}));
}

void TaskPlanner::TempComp(const SimTaskLine &line, TaskPlan &plan)
{
    AddCommands(plan, {"IT"}, OwnFlags(line).code);
}

void TaskPlanner::Park(const SimTaskLine &line, TaskPlan &plan)
{
    plan.batches.push_back({"PK"});
    if (OwnFlags(line).code)
        plan.records.push_back(Variant::ArrayOf({Variant(int16_t(1)), Variant("Park \"\"")}));
}

void TaskPlanner::DeleteFeature(const SimTaskLine &line, TaskPlan &plan)
{
    std::string name = line.words.size() > 1 ? UpperAscii(line.words[1]) : std::string();
    if (name.empty()) {
        // Without a word, the last name in the controller's feature list is deleted; with no
        // features at all, the plan fails.
        std::vector<std::string> names = m_controller.FeatureNames();
        if (names.empty()) {
            Fail(plan, GetResString(46023));
            return;
        }
        name = names.back();
    }
    AddCommands(plan, {"DF " + name}, OwnFlags(line).code);
}

void TaskPlanner::TqString(const SimTaskLine &line, TaskPlan &plan)
{
    std::string command;
    // Words after the first are joined with single blanks: "MachineTasks.Agent TQSTRING GO HOME"
    // sends "GO HOME".
    for (size_t i = 1; i < line.words.size(); ++i)
        command += (i > 1 ? " " : "") + line.words[i];
    // The operator is asked only when no words follow and a question callback exists; the answer
    // is trimmed.
    if (command.empty() && m_ask)
        command = std::string(TrimSpaces(m_ask(GetResString(46010))));
    if (command.empty()) {
        // An empty command cancels the plan without an error, and SimTask then finishes it
        // aborted.
        plan.cancelled = true;
        return;
    }
    AddCommands(plan, {command}, OwnFlags(line).code);
}

} // namespace korvel::sim
