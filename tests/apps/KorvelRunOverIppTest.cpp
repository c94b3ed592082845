// korvel run against a machine behind the machine link: korvel-ippserver in a process of its
// own serving the virtual machine over I++ DME.
#include "services/RegEntry.h"
#include "support/IppServerProcess.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace korvel::test {
namespace {

// Adjacent string literals join the source-directory macro and the sample's path.
const std::string kSample = KORVEL_SOURCE_DIR "/resources/samples/bracket";

std::string Slurp(const std::string &path)
{
    // A file that cannot be read yields an empty string, so a missing points or report file
    // compares as empty.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void SetMachineSetting(const std::string &text)
{
    // Sets Korvel\Machine\Interface, the setting whose bad value run reports by that name.
    RegEntry machine;
    machine.CreateKey("Korvel\\Machine");
    machine.SetString("Interface", text);
}

// A port on which nothing listens: a server's, after it has gone.
uint16_t DeadPort()
{
    // A server is started only to obtain a port it was given, then killed, so a connection to that
    // port is refused.
    IppServerProcess server;
    const uint16_t port = server.Port();
    server.Kill();
    return port;
}

std::string CrLf(const std::vector<std::string> &lines)
{
    // Every line ends in CR LF, like the program files.
    std::string text;
    for (const auto &line : lines)
        text += line + "\r\n";
    return text;
}

// The report without its clock time, which is the only line that may differ between two runs.
std::string WithoutTime(const std::string &report)
{
    std::istringstream lines(report);
    std::string kept, line;
    // Drops every line containing "Time:".
    while (std::getline(lines, line))
        if (line.find("Time:") == std::string::npos)
            kept += line + "\n";
    return kept;
}

struct RunOutcome
{
    ProgramResult result;
    std::string points;
    std::string report;
};

class KorvelRunOverIpp : public ::testing::Test
{
protected:
    // A program that touches the top face and a bore of the part and measures a plane and a
    // circle from them; returns its folder.
    std::string TouchingProgram()
    {
        std::vector<std::string> main {
            "Attribute VB_Name = \"modMain\"", "Option Explicit", "", "", "", "Sub Main()"};
        char command[160];
        // Four touches at the corners of a 160 by 120 rectangle at z -400, each with the upward
        // vector 0,0,1, then a plane from them.
        for (const auto &[x, y] : {std::pair {270, 215}, {430, 215}, {430, 335}, {270, 335}}) {
            std::snprintf(command, sizeof command, "    AddCommand \"VT %d,%d,-400,0,0,1\"", x, y);
            main.push_back(command);
        }
        main.push_back("    AddCommand \"MF PLANE1,2,350,275,-400,0,0,1\"");
        // Eight touches on a 6 mm radius around (305, 275) at z -403, approaching outwards along
        // (-cos, -sin, 0), then a circle of 12 diameter.
        for (int i = 0; i < 8; ++i) {
            const double angle = i * 3.14159265358979323846 / 4;
            std::snprintf(command, sizeof command,
                          "    AddCommand \"VT %.4f,%.4f,-403,%.4f,%.4f,0\"",
                          305 + 6 * std::cos(angle), 275 + 6 * std::sin(angle), -std::cos(angle),
                          -std::sin(angle));
            main.push_back(command);
        }
        main.push_back("    AddCommand \"MF CIRCLE1,5,305,275,-403,0,0,1,12\"");
        main.push_back("    SendCommands");
        main.push_back("End Sub");
        m_dir.Write("program/ModMain.bas", CrLf(main));
        m_dir.Write("program/ModSupport.bas",
                    CrLf({"Attribute VB_Name = \"modSupport\"", "Option Explicit", ""}));
        m_dir.Write("program/partinfo.ini",
                    CrLf({"[Part]", "Name=Touching", "Language=VisualBasic"}));
        // The folder holds the two modules and partinfo.ini.
        return m_dir.File("program");
    }

    // korvel run of a program with its points and report, with a fresh configuration store
    // (and so a fresh virtual machine state) for each run.
    RunOutcome RunOf(const std::string &program, const std::vector<std::string> &more)
    {
        // The temporary store lasts for this one run. m_runs numbers the points and report files,
        // so a later run does not overwrite an earlier one.
        TempRegistry registry;
        const std::string points = m_dir.File("points" + std::to_string(m_runs) + ".csv");
        const std::string report = m_dir.File("report" + std::to_string(m_runs) + ".txt");
        ++m_runs;
        std::vector<std::string> args {"run",  "--no-results", "--points",
                                       points, "--report",     report};
        args.insert(args.end(), more.begin(), more.end());
        // The program folder goes last, after all options.
        args.push_back(program);
        RunOutcome run;
        run.result = RunKorvel(args);
        run.points = Slurp(points);
        run.report = Slurp(report);
        return run;
    }
    RunOutcome RunSample(const std::vector<std::string> &more) { return RunOf(kSample, more); }

    TempDir m_dir;
    int m_runs = 0;
};

TEST_F(KorvelRunOverIpp, SameCommandsPointsAndReportAsTheVirtualMachineInProcess)
{
    const std::string touching = TouchingProgram();
    // A tip calibrated on the sphere first: its effective radius compensates every touch.
    const std::string calibrate = "CF FX,19.05";
    // Two seeds times two programs, each pair against a fresh server process.
    for (const char *seed : {"1", "7"}) {
        for (const std::string &program : {touching, kSample}) {
            IppServerProcess server({"--seed", seed});
            ASSERT_TRUE(server.Started()) << server.Output();
            // The run over the link and the in-process run use the same seed and start command.
            // Standard output and the points must match byte for byte, and the report must match
            // apart from its time line.
            const RunOutcome overLink = RunOf(
                program,
                {"--seed", seed, "--controller-init", calibrate, "--machine", server.Url()});
            ASSERT_EQ(overLink.result.exitCode, 0) << overLink.result.err;
            const RunOutcome inProcess
                = RunOf(program, {"--seed", seed, "--controller-init", calibrate});
            ASSERT_EQ(inProcess.result.exitCode, 0) << inProcess.result.err;

            const std::string row = program + ", seed " + seed;
            EXPECT_EQ(overLink.result.out, inProcess.result.out) << row;
            EXPECT_EQ(overLink.points, inProcess.points) << row;
            EXPECT_EQ(WithoutTime(overLink.report), WithoutTime(inProcess.report)) << row;
            if (program == touching) {
                // Every touch came back over the link, to the last digit written.
                EXPECT_EQ(std::count(inProcess.points.begin(), inProcess.points.end(), '\n'),
                          1 + 12)
                    << inProcess.points;
                EXPECT_NE(inProcess.report.find("CIRCLE1"), std::string::npos) << inProcess.report;
            }
        }
    }
}

TEST_F(KorvelRunOverIpp, ARefusedConnectionIsAClearErrorAndTheRunFails)
{
    // The port of a killed server, so the connection is refused.
    const std::string url = "ipp://127.0.0.1:" + std::to_string(DeadPort());
    const RunOutcome run = RunSample({"--machine", url});
    EXPECT_EQ(run.result.exitCode, 2);
    EXPECT_NE(run.result.err.find("The machine at 127.0.0.1 cannot be reached"), std::string::npos)
        << run.result.err;
    // Standard output stays empty for a machine that was never reached.
    EXPECT_EQ(run.result.out, "") << "nothing was sent to a machine that is not there";
}

TEST_F(KorvelRunOverIpp, TheOptionOverridesTheSettingAndBadValuesAreRefused)
{
    const std::string dead = "ipp://127.0.0.1:" + std::to_string(DeadPort());
    struct Case
    {
        const char *setting; // nullptr: not set
        std::vector<std::string> options;
        int exitCode;
        const char *says; // on standard error
    };
    const Case cases[] = {
        {nullptr, {}, 0, ""},
        {"virtual", {}, 0, ""},
        {dead.c_str(), {}, 2, "cannot be reached"},
        {dead.c_str(), {"--machine", "virtual"}, 0, ""},
        {"virtual", {"--machine", dead}, 2, "cannot be reached"},
        {"serial:/dev/ttyS0", {}, 2, "the setting Korvel\\Machine\\Interface holds"},
        {"serial:/dev/ttyS0", {"--machine", "virtual"}, 0, ""},
        {nullptr, {"--machine", "ipp://127.0.0.1:70000"}, 2, "--machine holds"},
        {nullptr, {"--machine", "ipp://"}, 2, "names no machine"},
        {nullptr, {"--machine", ""}, 2, "names no machine"},
        {nullptr, {"--machine"}, 2, "--machine takes"},
    };
    for (const Case &c : cases) {
        TempRegistry registry;
        if (c.setting)
            SetMachineSetting(c.setting);
        std::vector<std::string> args {"run", "--quiet", "--no-results"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        // With the single option bare --machine, the program path is left off so the option is the
        // last argument and has no value.
        if (c.options.size() != 1)
            args.push_back(kSample);
        const ProgramResult result = RunKorvel(args);
        const std::string row = std::string(c.setting ? c.setting : "(no setting)") + " / "
            + (c.options.empty() ? std::string("(no option)") : c.options.back());
        EXPECT_EQ(result.exitCode, c.exitCode) << row << "\n" << result.err;
        // Cases that expect no message search for "", which is always found, so only the exit code
        // is checked for them.
        EXPECT_NE(result.err.find(c.says), std::string::npos) << row << "\n" << result.err;
    }
}

} // namespace
} // namespace korvel::test
