/*
 * Checks TaskPlanner, which turns a task line into a TaskPlan of records and command batches,
 * against a ControllerSim. Most cases are table rows. Each row plans one line on a fresh
 * controller and compares the record kinds and first elements, the start of the last command sent
 * and whether an error was set. It then runs the batches and expects no controller error events.
 * Separate tests follow state that carries across plans on one controller (feature numbering,
 * saved frames, the active frame after alignment), and the last test checks the task-line parser
 * SimTaskLine.
 */
#include "sim/TaskPlanner.h"
#include "sim/ControllerSim.h"
#include "sim/SimTaskLine.h"

#include "services/StringRes.h"

#include <gtest/gtest.h>

using namespace korvel;
using namespace korvel::sim;

namespace {

// The planner's texts come from the string tables beside the programs.
class TextEnvironment : public ::testing::Environment
{
public:
    // gtest calls this once before any test, so every planner already sees the program folder and
    // language.
    void SetUp() override
    {
        SetProgramFolder(KORVEL_BIN_DIR);
        SetResLanguage(1033);
    }
};
// The namespace-scope initializer registers the environment before main runs; gtest takes
// ownership of the pointer.
const auto *const kTexts = ::testing::AddGlobalTestEnvironment(new TextEnvironment);

// A record as "kind|element 1".
std::vector<std::string> Summary(const TaskPlan &plan)
{
    std::vector<std::string> summary;
    for (const Variant &record : plan.records)
        summary.push_back(record.At(0).ToString() + "|"
                          + (record.ArraySize() > 1 ? record.At(1).ToString() : ""));
    return summary;
}

std::string LastCommand(const TaskPlan &plan)
{
    // Gives an empty string when nothing was sent, so the prefix check in a row then fails instead
    // of reading past an empty vector.
    if (plan.batches.empty() || plan.batches.back().empty())
        return {};
    return plan.batches.back().back();
}

// Runs the plan's batches; returns the error events' descriptions.
std::vector<std::string> Execute(ControllerSim &controller, const TaskPlan &plan)
{
    std::vector<std::string> errors;
    for (const auto &batch : plan.batches) {
        controller.ExecuteBatch(batch);
        // Notices are taken after each batch, so the errors keep batch order. Only Error events
        // count, and element 2 of their data is the description.
        for (const ControllerNotice &notice : controller.TakeNotices())
            if (notice.kind == ControllerNotice::Kind::Event && notice.event == MonitorEvent::Error)
                errors.push_back(notice.data.At(2).ToString());
    }
    return errors;
}

struct Row
{
    const char *line;
    std::vector<std::string> records; // "kind|element 1"
    const char *lastCommand; // prefix of the last command sent; nullptr: nothing sent
    // Whether plan.error must be non-empty.
    bool error = false;
};

class TaskPlannerRows : public ::testing::TestWithParam<Row>
{
};

} // namespace

TEST_P(TaskPlannerRows, PlansRecordsAndCommands)
{
    const Row &row = GetParam();
    ControllerSim controller;
    TaskPlanner planner(controller);
    TaskPlan plan = planner.Plan(row.line);
    // Only the emptiness of plan.error is compared with the row's flag; the message is printed on
    // a mismatch.
    EXPECT_EQ(!plan.error.empty(), row.error) << plan.error;
    EXPECT_EQ(Summary(plan), row.records);
    if (row.lastCommand)
        EXPECT_EQ(LastCommand(plan).rfind(row.lastCommand, 0), 0u) << LastCommand(plan);
    else
        EXPECT_TRUE(plan.batches.empty());
    // everything a task sends is understood by the controller
    EXPECT_EQ(Execute(controller, plan), std::vector<std::string>());
}

// Each row starts on a fresh controller, so feature numbers begin at 1 in every row. Options
// inside a nested /MEASURE value use a doubled slash. With //MEASUREONLY there, the measured
// circles leave no records, yet the construction still names CIRCLE1 and CIRCLE2, as in the
// LineAgent row.
INSTANTIATE_TEST_SUITE_P(
    Tasks, TaskPlannerRows,
    ::testing::Values(
        Row {"MeasureTasks.Measure Point", {"3|POINT1"}, "MF POINT1,1,"},
        Row {"MeasureTasks.Measure Circle /MEASUREONLY /ACTUALSONLY", {}, "MA CIRCLE1,5,"},
        Row {"MeasureTasks.Measure Line", {"3|LINE1"}, "MF LINE1,3,"},
        Row {"MeasureTasks.Measure Plane", {"3|PLANE1"}, "MF PLANE1,2,"},
        Row {"MeasureTasks.Measure Cone", {"3|CONE1"}, "MF CONE1,14,"},
        Row {"MeasureTasks.Measure Cylinder", {"3|CYLINDER1"}, "MF CYLINDER1,11,"},
        Row {"MeasureTasks.Measure Width", {"3|SLOT1"}, "MF SLOT1,22,"},
        Row {"MeasureTasks.Measure Sphere", {"3|SPHERE1"}, "MF SPHERE1,9,"},
        Row {"MeasureTasks.Measure Ellipse", {"3|ELLIPSE1"}, "MF ELLIPSE1,17,"},
        Row {"MeasureTasks.Measure OffsetPlane", {"3|PLANE1"}, "MF PLANE1,2,"},
        Row {"MeasureTasks.Measure StepCylinder", {"3|CYLINDER1"}, "MF CYLINDER1,12,"},
        Row {"BoltCircleTasks.Measure Circle",
             {"3|CIRCLE1", "3|CIRCLE2", "3|CIRCLE3", "3|CIRCLE4"},
             "MC CIRCLE4,4,CIRCLE1,CIRCLE2,CIRCLE3"},
        Row {"ConstructTasks.PointAgent /MEASURE=\"MeasureTasks.Measure\"",
             {"3|CIRCLE1", "3|CIRCLE2", "3|POINT3"},
             "MC POINT3,1,CIRCLE1,CIRCLE2"},
        Row {"ConstructTasks.LineAgent /MEASURE=\"MeasureTasks.Measure //MEASUREONLY "
             "//ACTUALSONLY\"",
             {"3|LINE3"},
             "MC LINE3,3,CIRCLE1,CIRCLE2"},
        Row {"ConstructTasks.WidthAgent /MEASURE=\"MeasureTasks.Measure\" /MEASUREONLY",
             {},
             "MC WEB3,20,"},
        Row {"RelationTasks.DistanceAgent /MEASURE=MeasureTasks.Measure",
             {"3|CIRCLE1", "3|CIRCLE2", "3|DISTANCE3"},
             "MD DISTANCE3,CIRCLE1,CIRCLE2,DIST"},
        Row {"RelationTasks.ParallelismAgent /MEASURE=\"MeasureTasks.Measure //MEASUREONLY\"",
             {"3|PARALLELISM3"},
             "MD PARALLELISM3,CIRCLE1,CIRCLE2,PAR"},
        Row {"RefFrameTasks.Agent /MEASURE=\"MeasureTasks.Measure\"",
             {"2|BB REPEAT", "2|RR 0", "3|PLANE1", "3|LINE2", "3|POINT3", "2|LV PLANE1"},
             "SR 1,@Part Alignment@"},
        Row {"RefFrameTasks.Agent /SETREFFRAME16 /MEASURE=\"MeasureTasks.Measure //MEASUREONLY\" "
             "/NOSKIPBLOCK",
             {"2|LV PLANE1"},
             "SR 16,@Machine Alignment@"},
        Row {"TipSelectTasks.SelectTip", {"2|GT 1"}, "GT 1"},
        Row {"TipSelectTasks.SelectTip /NOCODE", {}, "GT 1"},
        Row {"TipCalibrateTasks.CalibrateTip",
             {"2|AM 170.0000,400.0000,-405.0000"},
             "CF FX, 19.0500"},
        Row {"MachineTasks.Agent LOCATESPHERE", {"3|SPHERE1"}, "MF SPHERE1,9,"},
        Row {"MachineTasks.Agent PROBEANGLEA", {"2|GT A90B0"}, "GT A90B0"},
        Row {"MachineTasks.Agent SETORIGIN", {"3|CIRCLE1", "2|ES CIRCLE1"}, "ES CIRCLE1"},
        Row {"MachineTasks.Agent OFFSETANGLE", {"2|MO 0"}, "MO 0"},
        Row {"MachineTasks.Agent OFFSETCOORDINATES", {"2|EO 0.0000,0.0000,0.0000"}, "EO "},
        Row {"MachineTasks.Agent ESTABLISHOFFSET", {"2|EO 0.0000,0.0000,0.0000"}, "EO "},
        Row {"MachineTasks.Agent AUTOLEVEL", {"3|PLANE1", "2|LV PLANE1"}, "LV PLANE1"},
        Row {"MachineTasks.Agent SAVEDATUM", {"2|SR 1,@Datum 1@"}, "SR 1,@Datum 1@"},
        Row {"MachineTasks.Agent RECALLDATUM", {}, nullptr, true},
        Row {"MachineTasks.Agent DELETEDATUM", {}, nullptr, true},
        Row {"MachineTasks.Agent OPERATOR",
             {"1|OpWait \"Press Continue when the machine is ready\""},
             "OW @"},
        Row {"MachineTasks.Agent USERINSTRUCTION",
             {"1|CrtData \"@Follow the instructions on the screen@\""},
             "PM @"},
        Row {"MachineTasks.Agent IDENTIFICATION", {"2|ID @Part identification@"}, "ID @"},
        Row {"MachineTasks.Agent READPOSITION", {"1|ReadPosition \"POINT1\""}, "SF POINT1"},
        Row {"MachineTasks.Agent TEMPCOMP", {"2|IT"}, "IT"},
        Row {"MachineTasks.Agent PARK", {"1|Park \"\""}, "PK"},
        Row {"MachineTasks.Agent DELETEFEATURE", {}, nullptr, true},
        Row {"MachineTasks.Agent TQSTRING SD 25", {"2|SD 25"}, "SD 25"},
        Row {"MotionTasks.RecordMove MOVE", {"1|Move \"350.0000,275.0000,-355.0000\""}, "AM "},
        Row {"MotionTasks.RecordMove SEEK", {"1|Touch \"380.0000,295.0000,-400.0000\""}, "TC "},
        Row {"WorkPlaneTasks.SelectPlane", {"1|PlaneYZ"}, "YZ"},
        Row {"SupportTasks.Agent FEATUREDATA CIRCLE9", {}, nullptr, true},
        Row {"MeasureTasks.Measure Banana", {}, nullptr, true},
        Row {"No.Such Task", {}, nullptr, true}));

TEST(TaskPlannerTest, AlignmentMovesTheOriginToThePart)
{
    ControllerSim controller;
    TaskPlanner planner(controller);
    TaskPlan plan = planner.Plan("RefFrameTasks.Agent /MEASURE=\"MeasureTasks.Measure\"");
    ASSERT_TRUE(Execute(controller, plan).empty());
    // The plan ends by saving frame 1, and executing it leaves that frame active.
    EXPECT_EQ(controller.ActiveFrame(), 1);
    // the block's corner is near the new origin
    Vec3 corner = controller.ToCurrent({250, 200, -400});
    EXPECT_NEAR(corner.x, 0, 0.05);
    EXPECT_NEAR(corner.y, 0, 0.05);
    EXPECT_NEAR(corner.z, 0, 0.05);
    // the block-end marker closes the recorded block but is never sent
    for (const auto &batch : plan.batches)
        for (const std::string &command : batch)
            EXPECT_NE(command, "EB");
    EXPECT_EQ(plan.records.back().At(plan.records.back().ArraySize() - 1).ToString(), "EB");
}

TEST(TaskPlannerTest, FeatureNumbersContinueAcrossTasks)
{
    ControllerSim controller;
    for (const char *line : {"MeasureTasks.Measure Circle", "MeasureTasks.Measure Plane",
                             "MeasureTasks.Measure Circle"}) {
        // A new planner is made per task on the same controller. The numbers come from the
        // controller, so they run 1, 2, 3 across kinds instead of restarting per planner or per
        // kind.
        TaskPlanner planner(controller);
        ASSERT_TRUE(Execute(controller, planner.Plan(line)).empty());
    }
    EXPECT_EQ(controller.FeatureNames(),
              (std::vector<std::string> {"CIRCLE1", "PLANE2", "CIRCLE3"}));
    // the second circle is the next hole of the part, not the first again
    EXPECT_NE(controller.FindFeature("CIRCLE1")->position.x,
              controller.FindFeature("CIRCLE3")->position.x);
}

TEST(TaskPlannerTest, TaughtProcedureReproducesTheReportLines)
{
    // Keeps only the ReportLine events from the notices of one batch.
    auto reportLines = [](ControllerSim &controller, const std::vector<std::string> &commands) {
        controller.ExecuteBatch(commands);
        std::vector<std::string> lines;
        for (const ControllerNotice &notice : controller.TakeNotices())
            if (notice.kind == ControllerNotice::Kind::Event
                && notice.event == MonitorEvent::ReportLine)
                lines.push_back(notice.data.At(0).ToString());
        return lines;
    };
    ControllerSim teach;
    TaskPlan plan = TaskPlanner(teach).Plan("MeasureTasks.Measure Cylinder");
    ASSERT_EQ(plan.records.size(), 1u);
    // Only the first batch is replayed, and the plan was asserted to hold a single record.
    std::vector<std::string> taught = reportLines(teach, plan.batches.front());
    // a later run sends the procedure's commands to a fresh controller
    std::vector<std::string> procedure;
    // Elements 0 and 1 are the kind and name that the rows compare, so the procedure's commands
    // start at index 2.
    for (size_t i = 2; i < plan.records[0].ArraySize(); ++i)
        procedure.push_back(plan.records[0].At(i).ToString());
    ControllerSim run;
    // A fresh controller numbers the feature the same way, so the replayed lines equal the taught
    // ones exactly.
    EXPECT_EQ(reportLines(run, procedure), taught);
    // This keeps the equality from passing with both lists empty.
    EXPECT_GE(taught.size(), 5u);
}

TEST(TaskPlannerTest, TqStringAsksWhenNoCommandIsGiven)
{
    ControllerSim controller;
    std::string asked;
    // The answer is trimmed before it is sent: " SD 30 " goes out as "SD 30".
    TaskPlanner planner(controller, [&](const std::string &prompt) {
        asked = prompt;
        return std::string(" SD 30 ");
    });
    TaskPlan plan = planner.Plan("MachineTasks.Agent TQSTRING");
    EXPECT_FALSE(asked.empty());
    EXPECT_EQ(LastCommand(plan), "SD 30");
    // An empty answer sets cancelled and plans neither batches nor records.
    TaskPlanner declined(controller, [](const std::string &) { return std::string(); });
    TaskPlan none = declined.Plan("MachineTasks.Agent TQSTRING");
    EXPECT_TRUE(none.cancelled);
    EXPECT_TRUE(none.batches.empty());
    EXPECT_TRUE(none.records.empty());
}

TEST(TaskPlannerTest, DatumTasksUseTheLastSavedFrame)
{
    ControllerSim controller;
    // Recall and delete target the highest saved frame, 2, and save takes the next number, 3,
    // naming itself after it. The plans are never executed, so the DR 2 is not sent and the save
    // still sees frames 1 and 2.
    controller.ExecuteBatch({"SR 1,@A@", "SR 2,@B@"});
    EXPECT_EQ(LastCommand(TaskPlanner(controller).Plan("MachineTasks.Agent RECALLDATUM")), "RR 2");
    EXPECT_EQ(LastCommand(TaskPlanner(controller).Plan("MachineTasks.Agent DELETEDATUM")), "DR 2");
    EXPECT_EQ(LastCommand(TaskPlanner(controller).Plan("MachineTasks.Agent SAVEDATUM")),
              "SR 3,@Datum 3@");
}

TEST(TaskPlannerTest, FeatureDataReportsTheFeature)
{
    ControllerSim controller;
    ASSERT_TRUE(
        Execute(controller, TaskPlanner(controller).Plan("MeasureTasks.Measure Circle")).empty());
    // The name matches regardless of case (circle1 finds CIRCLE1). /NOCODE suppresses the record,
    // but the report command is still sent.
    TaskPlan plan = TaskPlanner(controller).Plan("SupportTasks.Agent FEATUREDATA circle1 /NOCODE");
    ASSERT_TRUE(plan.error.empty()) << plan.error;
    EXPECT_TRUE(plan.records.empty());
    EXPECT_EQ(LastCommand(plan).rfind("~7@CIRCLE1", 0), 0u) << LastCommand(plan);
}

TEST(TaskPlannerTest, EveryTaskProgIdIsKnown)
{
    // Every listed ProgID is accepted, and the lookup ignores case.
    for (const std::string &progId : TaskPlanner::TaskProgIds())
        EXPECT_TRUE(TaskPlanner::IsTaskProgId(progId)) << progId;
    EXPECT_TRUE(TaskPlanner::IsTaskProgId("constructtasks.pointagent"));
    EXPECT_FALSE(TaskPlanner::IsTaskProgId("ConstructTasks.BananaAgent"));
}

TEST(SimTaskLineTest, OptionsAndNestedOptions)
{
    SimTaskLine line = SimTaskLine::Parse(
        "ConstructTasks.PointAgent /MEASURE=\"MeasureTasks.Measure //MEASUREONLY //ACTUALSONLY\" "
        "/NOCODE");
    EXPECT_EQ(line.progId, "ConstructTasks.PointAgent");
    EXPECT_TRUE(line.Has("nocode"));
    EXPECT_FALSE(line.Has("MEASUREONLY")); // only inside the wizard's value
    SimTaskLine wizard = line.Nested("MEASURE");
    EXPECT_EQ(wizard.progId, "MeasureTasks.Measure");
    EXPECT_TRUE(wizard.Has("MEASUREONLY"));
    EXPECT_TRUE(wizard.Has("ACTUALSONLY"));
    // Runs of spaces separate words. Word() gives the first word after the ProgID, and words holds
    // them all, so "extra" is the second.
    SimTaskLine words = SimTaskLine::Parse("MachineTasks.Agent   SETORIGIN  extra");
    EXPECT_EQ(words.Word(), "SETORIGIN");
    ASSERT_EQ(words.words.size(), 2u);
    EXPECT_EQ(words.words[1], "extra");
}
