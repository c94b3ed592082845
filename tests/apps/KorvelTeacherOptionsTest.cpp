// korvel-teacher's command line: what --help and --version tell, and the options it refuses.
#include "support/IppServerProcess.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace korvel::test {
namespace {

ProgramResult RunTeacher(const std::vector<std::string> &args)
{
    return RunProgram(std::string(KORVEL_BIN_DIR) + "/korvel-teacher", args, {},
                      {{"QT_QPA_PLATFORM", "offscreen"}});
}

TEST(KorvelTeacherOptions, HelpListsEveryOptionAndVersionPrintsTheVersion)
{
    const ProgramResult help = RunTeacher({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    for (const char *option : {"--pacing", "--language", "--screen", "--settings", "--command",
                               "--report-ready", "--version"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option << "\n" << help.out;

    const ProgramResult version = RunTeacher({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_NE(version.out.find("korvel-teacher "), std::string::npos) << version.out;
}

TEST(KorvelTeacherOptions, HelpAndVersionAnswerWithoutAnyDisplay)
{
    // A terminal without a window system: the X11 platform and no display to connect to.
    const std::map<std::string, std::string> noDisplay
        = {{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}};
    const std::string program = std::string(KORVEL_BIN_DIR) + "/korvel-teacher";
    for (const char *asked : {"--help", "-h", "--version"}) {
        const ProgramResult result = RunProgram(program, {asked}, {}, noDisplay);
        EXPECT_EQ(result.exitCode, 0) << asked << "\n" << result.err;
        EXPECT_NE(
            result.out.find(std::string(asked) == "--version" ? "korvel-teacher " : "--screen"),
            std::string::npos)
            << asked << "\n"
            << result.out;
    }
}

TEST(KorvelTeacherOptions, WrongValuesAreRefusedBeforeAnythingStarts)
{
    TempRegistry registry;
    struct Case
    {
        std::vector<std::string> args;
        const char *says;
    };
    const Case cases[] = {
        {{"--pacing", "slow"}, "--pacing takes interactive or immediate"},
        {{"--screen", "300x200"}, "--screen takes WxH"},
        {{"--screen", "wide"}, "--screen takes WxH"},
        {{"--language", "german"}, "--language takes a language id"},
        {{"--machine", "tcp://127.0.0.1:1294"}, "names no machine"},
        {{"--machine", "ipp://127.0.0.1:99999"}, "names no machine"},
        {{"--machine", ""}, "names no machine"},
    };
    for (const Case &c : cases) {
        const ProgramResult result = RunTeacher(c.args);
        EXPECT_EQ(result.exitCode, 2) << c.args[1];
        EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
    }
}

// The machine named by --machine is the one the workstation connects to at the start; one that
// cannot be reached is said, and the window starts anyway (the next command tries again).
TEST(KorvelTeacherOptions, MachineOverTheLinkThatCannotBeReachedIsSaidAndTheWindowStarts)
{
    TempRegistry registry;
    TempDir home;
    uint16_t port = 0;
    {
        IppServerProcess server;
        ASSERT_TRUE(server.Started()) << server.Output();
        port = server.Port();
    }
    const std::string url = "ipp://127.0.0.1:" + std::to_string(port);
    const ProgramResult result
        = RunProgram(std::string(KORVEL_BIN_DIR) + "/korvel-teacher",
                     {"--machine", url, "--pacing", "immediate", "--command", "TERMINATE"}, {},
                     {{"QT_QPA_PLATFORM", "offscreen"},
                      {"HOME", home.Path()},
                      {"XDG_DATA_HOME", home.Path() + "/data"}});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.err.find("The machine at 127.0.0.1 cannot be reached"), std::string::npos)
        << result.err;

    // With the host on the bus, the machine is the host's.
    const ProgramResult withHost = RunTeacher({"--host", "org.korvel.Nobody", "--machine", url});
    EXPECT_EQ(withHost.exitCode, 2);
    EXPECT_NE(withHost.err.find("--machine cannot be used with --host"), std::string::npos)
        << withHost.err;
}

// korvel-simhost refuses a machine it cannot name before it takes a name on the bus.
TEST(KorvelSimhostOptions, AMachineThatIsNoMachineIsRefused)
{
    TempRegistry registry;
    for (const char *machine : {"ipp://", "ipp://127.0.0.1:0x50", "virtual-cmm"}) {
        const ProgramResult result = RunProgram(
            std::string(KORVEL_BIN_DIR) + "/korvel-simhost", {"--no-teacher", "--machine", machine},
            {}, {{"QT_QPA_PLATFORM", "offscreen"}, {"DBUS_SESSION_BUS_ADDRESS", ""}});
        EXPECT_EQ(result.exitCode, 2) << machine << "\n" << result.err;
        EXPECT_NE(result.err.find("names no machine"), std::string::npos) << result.err;
    }
}

} // namespace
} // namespace korvel::test
