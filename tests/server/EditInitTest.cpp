// The header of a new program: controller commands to the host and program lines to the editor.
#include "ServerTestFakes.h"

namespace korvel::test {
namespace {

using ::testing::ElementsAre;

// SetUser writes string values under the operator's registry key, and EditInit reads them there on
// each call.
class EditInitTest : public ServerFixture
{
protected:
    void SetUser(std::initializer_list<std::pair<const char *, const char *>> values)
    {
        RegEntry user;
        user.OpenKey("Users\\Operator");
        for (const auto &[name, value] : values)
            user.SetString(name, value);
    }
    void SetMotion()
    {
        // These are the thirteen motion values that only the computer-control part of the header
        // uses. With four decimals, Clearance 25.4 becomes "CL 25.4000".
        SetUser({{"ProbeSpeed", "10"},
                 {"TableSpeed", "5"},
                 {"OverDrive", "2"},
                 {"Altitude", "50"},
                 {"Backoff", "1"},
                 {"Clearance", "25.4"},
                 {"TouchSpeed", "3"},
                 {"MoveToleranceX", "0.5"},
                 {"MoveToleranceY", "0.5"},
                 {"MoveToleranceZ", "0.5"},
                 {"TouchToleranceX", "1"},
                 {"TouchToleranceY", "2"},
                 {"TouchToleranceZ", "3"}});
    }
    // Runs EditInit and returns (commands, program lines).
    std::pair<std::vector<std::string>, std::vector<std::string>> Header()
    {
        // The host's line list grows across calls, and the window records do too. Clearing the
        // window records and remembering the host count first means only what this one EditInit
        // call produced is returned.
        window->calls.clear();
        window->instructions.clear();
        const size_t before = host->Lines().size();
        controller->EditInit();
        const auto lines = host->Lines();
        return {std::vector<std::string>(lines.begin() + before, lines.end()),
                window->ProgramLines()};
    }
};

// With SuppressIL false, the program gains a leading TQString "IL" line that no controller command
// mirrors. Without DCCAVAILABLE, no motion values are sent at all. The six commands map one to one
// onto the remaining program lines.
TEST_F(EditInitTest, MetricWithoutComputerControl)
{
    host->properties["SuppressIL"] = Variant(false);
    StartTeacher();
    const auto [commands, lines] = Header();
    EXPECT_THAT(commands, ElementsAre("ME", "R0", "BL", "MM", "RD", "FP @PRBSTRG@"));
    EXPECT_THAT(lines,
                ElementsAre("TQString \"IL\"", "Metric", "RemeasureOff", "Bilateral", "Mmc",
                            "Cartesian", "Tipfile \"@PRBSTRG@\""));
    for (const PostedLine &posted : host->agentContext->posted) {
        EXPECT_FALSE(posted.acknowledge);
        EXPECT_FALSE(posted.synchronous);
    }
    // The window is cleared and run before the header is written, and the changed flag is cleared
    // last, so the header itself does not leave the program marked as changed.
    EXPECT_THAT(window->calls.front(), "CommandClear");
    EXPECT_THAT(window->calls[1], "CommandRun");
    EXPECT_EQ(window->calls.back(), "PartChangedClear");
    // Every program line is a kind-1 record with the one line.
    for (const Variant &record : window->instructions) {
        EXPECT_EQ(record.ArraySize(), 2u);
        EXPECT_EQ(record.At(0).TypeName(), "Integer");
    }
}

// With computer control, the motion values follow the six fixed commands in both lists, each with
// four decimals. No table speed appears because ROTARYTABLEAVAILABLE is unset.
TEST_F(EditInitTest, MetricWithComputerControlUsesFourDecimals)
{
    host->properties["DCCAVAILABLE"] = Variant(true);
    host->properties["SuppressIL"] = Variant(true);
    SetMotion();
    StartTeacher();
    const auto [commands, lines] = Header();
    EXPECT_THAT(commands,
                ElementsAre("ME", "R0", "BL", "MM", "RD", "FP @PRBSTRG@", "SD 10.0000", "OD 2.0000",
                            "AL 50.0000", "BO 1.0000", "CL 25.4000", "TD 3.0000",
                            "TU 0.5000,0.5000,0.5000", "TV 1.0000,2.0000,3.0000"));
    // The first six program lines are the fixed ones (Metric through Tipfile). With the "IL" line
    // suppressed, the motion lines start at index 6.
    EXPECT_THAT(std::vector<std::string>(lines.begin() + 6, lines.end()),
                ElementsAre("Speed \"10.0000\"", "OverDrive \"2.0000\"", "Altitude \"50.0000\"",
                            "Backoff \"1.0000\"", "Clearance \"25.4000\"", "TouchSpeed \"3.0000\"",
                            "MoveTolerance \"0.5000,0.5000,0.5000\"",
                            "TouchTolerance \"1.0000,2.0000,3.0000\""));
    EXPECT_EQ(lines.front(), "Metric"); // no "IL" line
}

TEST_F(EditInitTest, InchDividesAndTheTableSpeedKeepsItsValue)
{
    host->properties["DCCAVAILABLE"] = Variant(true);
    host->properties["ROTARYTABLEAVAILABLE"] = Variant(int16_t(-1));
    host->properties["SuppressIL"] = Variant::Null();
    SetMotion();
    SetUser({{"Units", "Inch"}, {"ProbeSpeed", "254"}});
    StartTeacher();
    const auto [commands, lines] = Header();
    ASSERT_GE(commands.size(), 9u);
    EXPECT_EQ(commands[0], "IN");
    EXPECT_EQ(commands[6], "SD 10.0000");
    EXPECT_EQ(commands[7], "SW 5.000");
    EXPECT_EQ(commands[11], "CL 1.0000");
    EXPECT_EQ(lines[0], "Inch"); // Null suppresses the "IL" line too
    EXPECT_EQ(lines[7], "TableSpeed \"5.000\"");
}

// The decimals come from the common data, not from a constant. Linear 2 gives "10.00" and "TV
// 1.00,2.00,3.00", and rotary 1 gives "SW 5.0".
TEST_F(EditInitTest, DecimalsComeFromTheCommonData)
{
    host->properties["DCCAVAILABLE"] = Variant(true);
    host->properties["ROTARYTABLEAVAILABLE"] = Variant(true);
    host->properties["SuppressIL"] = Variant(true);
    SetMotion();
    commonData->linear = 2;
    commonData->rotary = 1;
    StartTeacher();
    const auto [commands, lines] = Header();
    EXPECT_EQ(lines[6], "Speed \"10.00\"");
    EXPECT_EQ(commands[7], "SW 5.0");
    EXPECT_EQ(commands.back(), "TV 1.00,2.00,3.00");
}

// The unit name is compared case-sensitively, so "inch" falls back to metric. ProbeSpeed 254 is
// then sent as it stands.
TEST_F(EditInitTest, LowerCaseInchIsMetric)
{
    host->properties["DCCAVAILABLE"] = Variant(true);
    host->properties["SuppressIL"] = Variant(true);
    SetMotion();
    SetUser({{"Units", "inch"}, {"ProbeSpeed", "254"}});
    StartTeacher();
    const auto [commands, lines] = Header();
    EXPECT_EQ(commands[0], "ME");
    EXPECT_EQ(lines[0], "Metric");
    EXPECT_EQ(commands[6], "SD 254.0000");
}

// Each EditInit reads the operator's settings afresh. After the change, DisplayMode Polar turns
// "RD" into "PF", Remeasure Yes turns "R0" into "R1", and DefaultProbeFile replaces PRBSTRG in
// both the command and the Tipfile line. The session also remembers "PF" as its display mode
// command.
TEST_F(EditInitTest, SettingsAreReadAgainEachTime)
{
    host->properties["SuppressIL"] = Variant(true);
    StartTeacher();
    EXPECT_EQ(Header().first[4], "RD");
    SetUser({{"DisplayMode", "Polar"}, {"Remeasure", "Yes"}, {"DefaultProbeFile", "TIPS2"}});
    const auto [commands, lines] = Header();
    EXPECT_EQ(commands[1], "R1");
    EXPECT_EQ(commands[4], "PF");
    EXPECT_EQ(commands[5], "FP @TIPS2@");
    EXPECT_EQ(lines[5], "Tipfile \"@TIPS2@\"");
    EXPECT_EQ(controller->Session().DisplayModeCommandText(), "PF");
}

// With the agent terminated, no command or program line is produced. The window is still cleared,
// run and marked unchanged.
TEST_F(EditInitTest, WithoutATaskAgentOnlyClearsAndStarts)
{
    StartTeacher();
    host->agent->Terminate();
    const auto [commands, lines] = Header();
    EXPECT_TRUE(commands.empty());
    EXPECT_TRUE(lines.empty());
    EXPECT_THAT(window->calls, ElementsAre("CommandClear", "CommandRun", "PartChangedClear"));
}

// A SuppressIL value that is not a boolean makes the property read fail. The header stops before
// any command is sent, PartChangedClear is skipped, and one error box titled "Error at: " is
// shown.
TEST_F(EditInitTest, FailingPropertyReadEndsWithTheErrorReport)
{
    host->properties["SuppressIL"] = Variant("not a boolean");
    StartTeacher();
    dialogs.AnswerMessageBox(kResultOk);
    const auto [commands, lines] = Header();
    EXPECT_TRUE(commands.empty());
    EXPECT_FALSE(window->Called("PartChangedClear"));
    ASSERT_EQ(dialogs.Questions().size(), 1u);
    EXPECT_EQ(dialogs.Questions()[0].title.rfind("Error at: ", 0), 0u);
}

// An s7Value of 0 means reference frame 16 is missing, so the operator is asked. The
// machine-alignment answer sends "RT 16", "SR 16,@Machine Alignment@" and "RT 16" again, then
// checks tip 0 on the window directly instead of queueing it.
TEST_F(EditInitTest, ReferenceFrame16MissingAsksHowToEstablishIt)
{
    StartTeacher();
    commonData->s7Value = 0;
    dialogs.AnswerReferenceFrame(kContinueMachine);
    controller->Session().CheckReferenceFrame16();
    EXPECT_THAT(host->Lines(), ElementsAre("RT 16", "SR 16,@Machine Alignment@", "RT 16"));
    EXPECT_TRUE(window->Called("CommandCheckTip0"));
    EXPECT_TRUE(controller->Commands().Pending().empty()); // no "TIP0" posted
}

} // namespace
} // namespace korvel::test
