// korvel run / korvel check: a part program run headless against the machine controller on
// the virtual machine, or only loaded.
#include "Commands.h"
#include "RunResults.h"

#include "automation/ComponentRegistry.h"
#include "automation/MonitorEvent.h"
#include "automation/NumberedError.h"
#include "components/TqbReportEngine.h"
#include "controller/Controller.h"
#include "language/Disassembler.h"
#include "language/ErrorPlace.h"
#include "language/MachineAgent.h"
#include "language/ProgramCheck.h"
#include "language/VBMachine.h"
#include "language/VBPartProgram.h"
#include "language/VBScan.h"
#include "language/VBToken.h"
#include "machine/ipp/IppMachine.h"
#include "services/AtomicFile.h"
#include "services/StringRes.h"
#include "sim/ControllerSim.h"
#include "sim/MachineSetting.h"
#include "sim/SimCommonData.h"
#include "sim/SimPart.h"

#include <cinttypes>
#include <cstdlib>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korvel::cli {

namespace {

// Exit statuses of run and check besides kSuccess and kUsage.
constexpr int kLoadFailed = 1;
// RunProgram returns this when the I++ machine cannot be connected or a points or report file
// cannot be written, and RunOn returns it when the run throws or when any controller error was
// counted.
constexpr int kRunFailed = 2;

// RunRun prints this on --help and also appends it after the problem text of every usage error of
// run.
const char *const kRunUsage
    = "usage: korvel run [--repeat] [--controller-init \"COMMANDS\"] [--quiet] [--trace] "
      "[--keep-going]\n"
      "                  [--points FILE] [--report FILE] [--seed N] [--machine MACHINE]\n"
      "                  [--results DATABASE | --no-results] PROGRAM\n"
      "\n"
      "Runs the part program PROGRAM (its partinfo.ini or its folder) against the machine\n"
      "controller on the virtual machine and prints every controller command it sends, one\n"
      "line each: the batch number, a tab, the command (backslash, carriage return, line feed\n"
      "and tab written as \\\\, \\r, \\n and \\t). SLEEP waits for real. The virtual\n"
      "machine keeps its tip calibrations in virtual-cmm.state beside the configuration store.\n"
      "\n"
      "  --repeat                 run as a repeated run: blocks named REPEAT are skipped\n"
      "  --controller-init CMDS   controller commands, separated by \";\", executed on the\n"
      "                           controller before the run and not printed\n"
      "  --points FILE            write every touched point to FILE: a header line, then\n"
      "                           \"feature,x,y,z,i,j,k\": the feature that used it (empty when\n"
      "                           none did), the probe centre and the approach direction, in\n"
      "                           machine millimetres\n"
      "  --report FILE            write the inspection report the report engine makes of the\n"
      "                           run to FILE\n"
      "  --seed N                 the seed of the virtual machine's probe noise (default 1)\n"
      "  --machine MACHINE        the machine: virtual (the virtual machine in this program)\n"
      "                           or ipp://HOST:PORT (a machine controller that speaks\n"
      "                           I++ DME); by default the setting Korvel\\Machine\\Interface,\n"
      "                           else virtual. A machine that cannot be reached is a\n"
      "                           run-time error\n"
      "  --quiet                  print only the number of commands and batches\n"
      "  --keep-going             go on after a controller error: each is reported on standard\n"
      "                           error as it happens, and the exit status is 2 at the end\n"
      "  --trace                  print each executed source line on standard error\n"
      "  --results DATABASE       keep the results in DATABASE (an SQLite file or a\n"
      "                           postgresql:// address; see korvel results --help); by\n"
      "                           default the configured results database, if any\n"
      "  --no-results             keep no results\n"
      "\n"
      "Exit status: 0 the program ran to its end, 1 it could not be loaded (the reason on\n"
      "standard error), 2 a run-time error or a usage error. A run-time error, of the program\n"
      "or of the controller (a feature that cannot be measured, a touch that finds nothing),\n"
      "ends the run and is reported on standard error as \"error NUMBER (SOURCE): DESCRIPTION\"\n"
      "and, on the next line, where it happened: \"FILE:LINE: in PROCEDURE: STATEMENT\n"
      "(failing name: NAME)\".\n";

// RunCheck prints this on --help and also appends it after the problem text of every usage error
// of check.
const char *const kCheckUsage
    = "usage: korvel check [--disassemble] [--werror] PROGRAM\n"
      "\n"
      "Loads the part program PROGRAM (its partinfo.ini or its folder) and reports whether it\n"
      "compiles; nothing is run. Then it warns about what runs otherwise than it reads, one\n"
      "line each on standard error: \"FILE:LINE: warning: TEXT\". It warns about FOR loops\n"
      "whose constant bounds or step lie outside -32768 to 32767 (the body runs once), Step 0\n"
      "and negative steps, calls of procedures that do not exist, procedures that call\n"
      "themselves (directly or through others), BeginBlock and EndBlock out of balance, and\n"
      "keywords called with the wrong number of arguments.\n"
      "\n"
      "  --disassemble   print the opcodes of every procedure\n"
      "  --werror        the warnings are errors (\"FILE:LINE: error: TEXT\", exit status 1)\n"
      "\n"
      "Exit status: 0 loaded (warnings do not change it), 1 it could not be loaded (the reason\n"
      "on standard error) or --werror and something was found, 2 usage error.\n";

// The program information file of PROGRAM: the file itself, or partinfo.ini in the folder.
std::string InformationFile(const std::string &program)
{
    // The error_code overload keeps a missing or unreadable path from throwing: is_directory then
    // returns false, and the path is used as given, so Load rejects it with its own message.
    std::error_code error;
    if (std::filesystem::is_directory(program, error))
        return (std::filesystem::path(program) / "partinfo.ini").string();
    return program;
}

// The language's own scanner serves as "DIDizi.Scanner" unless one is registered already.
void RegisterScanner()
{
    // The registry is process-wide, so the check leaves any scanner registered earlier in place,
    // and calling this more than once registers only once.
    auto &registry = ComponentRegistry::Instance();
    if (!registry.IsRegistered(kScannerProgId))
        registry.Register(kScannerProgId, [] { return std::make_shared<VBTokenScanner>(); });
}

// Loads the program; false (with the reason on standard error) when it cannot be loaded.
bool Load(const std::string &command, const std::string &program, VBPartProgram &partProgram)
{
    ApplyStartupLanguage(ConfiguredLanguage());
    // Both the language and the scanner are set up before LoadProject runs.
    RegisterScanner();
    const std::string pif = InformationFile(program);
    std::error_code fsError;
    // Checked first so that a missing file gets a message naming the resolved path (for the folder
    // "prog", "prog/partinfo.ini") rather than whatever LoadProject would report.
    if (!std::filesystem::is_regular_file(pif, fsError)) {
        std::fprintf(stderr, "korvel %s: %s: no such program information file\n", command.c_str(),
                     pif.c_str());
        return false;
    }
    std::string error;
    try {
        // LoadProject fails either by returning false with its reason in error or by throwing a
        // NumberedError; both ways reach the same printing below.
        if (partProgram.LoadProject(pif, error))
            return true;
    } catch (const NumberedError &raised) {
        error = "Error at " + raised.Source() + ",  " + raised.Description();
    }
    // A program in another language has been refused with a message already.
    // The module's path and its error are separated by a carriage return: a line break here.
    std::string shown;
    // Traced: "a\rb" becomes "a\nb", "a\r\nb" becomes "a\nb" because the \r is dropped and the \n
    // kept, and a trailing "\r" becomes "\n".
    for (size_t at = 0; at < error.size(); ++at) {
        if (error[at] != '\r')
            shown += error[at];
        else if (at + 1 < error.size() && error[at + 1] == '\n')
            continue; // the "\n" that follows is the line break
        else
            shown += '\n';
    }
    error = std::move(shown);
    // An empty reason prints nothing, but the load still counts as failed.
    if (!error.empty())
        std::fprintf(stderr, "%s\n", error.c_str());
    return false;
}

// A command as one printable line.
std::string Escaped(const std::string &command)
{
    std::string text;
    // Escaping only ever lengthens the text, so the unescaped size is a lower bound.
    text.reserve(command.size());
    // The backslash itself is doubled, so an escaped "\r" cannot be confused with a real backslash
    // followed by r; for example, "PT 1\r\n" prints as PT 1\r\n with literal backslashes.
    for (char c : command) {
        switch (c) {
        case '\\':
            text += "\\\\";
            break;
        case '\r':
            text += "\\r";
            break;
        case '\n':
            text += "\\n";
            break;
        case '\t':
            text += "\\t";
            break;
        default:
            text += c;
        }
    }
    return text;
}

// Splits at ";" outside "@...@" texts; empty pieces are dropped.
std::vector<std::string> SplitCommands(const std::string &text)
{
    // Used for the --controller-init text.
    std::vector<std::string> commands;
    std::string current;
    bool inText = false;
    for (char c : text) {
        // The toggle happens before the ';' test, so the '@' itself stays in the piece: "SR
        // 16,@a;b@;GO" gives "SR 16,@a;b@" and "GO". An unbalanced '@' keeps the rest of the text
        // in one piece.
        if (c == '@')
            inText = !inText;
        if (c == ';' && !inText) {
            // Only pieces made of spaces alone are dropped (a tab counts as content), and a kept
            // piece keeps its leading spaces: "A; B" gives "A" and " B".
            if (current.find_first_not_of(' ') != std::string::npos)
                commands.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    // The last piece, which has no ';' after it, gets the same test, so "A;" gives just "A".
    if (current.find_first_not_of(' ') != std::string::npos)
        commands.push_back(current);
    return commands;
}

// The agent of a headless run: every batch goes to the controller and, unless quiet, to
// standard output; the touched points and the report lines are gathered when asked for.
class SimulatorAgent : public MachineAgent
{
public:
    // m_data is built on the same controller and handed to the language machine through
    // CommonData(). results may be null (with --no-results, or when no store could be opened) and
    // is not owned here.
    SimulatorAgent(std::shared_ptr<controller::Controller> controller, bool quiet, bool keepGoing,
                   RunResults *results)
        : m_controller(std::move(controller))
        , m_data(std::make_shared<sim::SimCommonData>(m_controller))
        , m_quiet(quiet)
        , m_keepGoing(keepGoing)
        , m_results(results)
    {
    }

    // Must be called before the run: it makes the controller record touched points and starts the
    // text with its header line.
    void KeepPoints()
    {
        m_keepPoints = true;
        m_controller->KeepTouchedPoints(true);
        m_points = "feature,x,y,z,i,j,k\n";
    }
    // Creates the engine and posts "!I" then "!S" before any report line; ReportText posts the
    // closing code.
    void KeepReport()
    {
        m_engine = std::make_unique<TqbReportEngine>();
        Report("!I");
        Report("!S");
    }

    // The language machine calls this once per batch: each command is counted and printed, then
    // the batch is executed, and then its notices are handled.
    void AgentSendCommand(const Variant &batch) override
    {
        ++m_batches;
        std::vector<std::string> commands;
        commands.reserve(batch.ArraySize());
        for (const auto &element : batch.Elements())
            commands.push_back(element.ToString());
        for (const auto &command : commands) {
            ++m_commands;
            if (!m_quiet)
                std::printf("%d\t%s\n", m_batches, Escaped(command).c_str());
        }
        // Flushed before ExecuteBatch so that the batch's lines are out before the controller acts
        // on it, for example during a SLEEP that really waits.
        std::fflush(stdout);
        m_controller->ExecuteBatch(commands);
        // Nobody animates or prompts in a headless run, and nobody reads the controller's
        // transcript: a long run keeps no memory of what it sent. Its report lines are kept
        // as results.
        std::optional<NumberedError> failed;
        // Drains the notices that this batch's execution queued.
        for (const controller::ControllerNotice &notice : m_controller->TakeNotices()) {
            if (notice.kind != controller::ControllerNotice::Kind::Event)
                continue;
            // The first controller error of the batch ends the run once the batch's results
            // are kept: what follows would be measured in a frame or with a feature that
            // failed. The errors a program shows itself ("~E") are no failures.
            if (notice.event == MonitorEvent::Error && !notice.shownByProgram
                && notice.data.ArraySize() >= 3) {
                NumberedError error(notice.data.At(0).ToLong(), notice.data.At(1).ToString(),
                                    notice.data.At(2).ToString());
                ++m_controllerErrors;
                // With keep-going, every error is printed when it happens and counted, and RunOn
                // turns the count into exit status 2 at the end. Without it, only the first error
                // is kept for the throw, but later ones are still counted.
                if (m_keepGoing) {
                    std::fflush(stdout);
                    std::fprintf(stderr, "error %d (%s): %s\n", error.Number(),
                                 error.Source().c_str(), error.Description().c_str());
                } else if (!failed) {
                    failed = std::move(error);
                }
            }
            // Error notices also arrive here and are skipped; only report lines go on.
            if (notice.event != MonitorEvent::ReportLine)
                continue;
            // A report line goes to the report engine and to the results independently, to each
            // only when it is present.
            if (m_engine)
                Report(notice.data.At(0).ToString());
            if (m_results && notice.data.ArraySize() > 0)
                m_results->Line(notice.data.Elements()[0].ToString());
        }
        // Called after all of the batch's notices and before any throw, so the features of a batch
        // that ends the run are still complete in the results.
        if (m_results)
            m_results->BatchDone();
        m_controller->ClearTranscript();
        // Points are taken every batch, so the controller's store is emptied as the run goes.
        if (m_keepPoints)
            AddPoints(m_controller->TakeTouchedPoints());
        // Thrown only after the results and points are kept; RunOn's NumberedError handler reports
        // it and returns kRunFailed.
        if (failed)
            throw *failed;
    }
    std::shared_ptr<korvel::CommonData> CommonData() override { return m_data; }

    int Batches() const { return m_batches; }
    int ControllerErrors() const { return m_controllerErrors; }
    int Commands() const { return m_commands; }

    // The points file's text, the points of no feature last.
    std::string Points()
    {
        // Called after the run: this last take is appended after what the per-batch takes already
        // added.
        AddPoints(m_controller->TakeTouchedPoints(true));
        return m_points;
    }
    // The report's text; aborted: the run ended with an error.
    std::string ReportText(bool aborted)
    {
        // Requires KeepReport to have been called, since Report uses m_engine unchecked. Each call
        // posts the closing code again.
        Report(aborted ? "!A" : "!T");
        return m_report;
    }

private:
    void AddPoints(const std::vector<controller::TouchedPoint> &points)
    {
        // snprintf bounds the output to the buffer and truncates rather than overruns.
        char buffer[200];
        for (const controller::TouchedPoint &p : points) {
            // + 0.0: no "-0.000000"
            std::snprintf(buffer, sizeof buffer, ",%.6f,%.6f,%.6f,%.9f,%.9f,%.9f\n",
                          p.centre.x + 0.0, p.centre.y + 0.0, p.centre.z + 0.0, p.approach.x + 0.0,
                          p.approach.y + 0.0, p.approach.z + 0.0);
            // The feature name (empty for none) is put before the leading comma of the numbers,
            // which gives the "feature,x,y,z,i,j,k" columns.
            m_points += p.feature + buffer;
        }
    }
    void Report(const std::string &line)
    {
        // The line is posted, the engine is given a time slice, and then its output is read back
        // within the same call.
        m_engine->PostTQB(line);
        m_engine->TimeSlice();
        // Reads messages until the engine returns an empty one.
        for (std::string text = m_engine->ReportMessage(); !text.empty();
             text = m_engine->ReportMessage()) {
            // "~I" is a line of the report ("/H" first: highlighted); the rest is for a screen
            if (text.rfind("~I", 0) != 0)
                continue;
            text.erase(0, 2);
            if (text.rfind("/H", 0) == 0)
                text.erase(0, 2);
            m_report += text + "\n";
        }
        // Error messages and log events are drained and discarded so they do not build up in the
        // engine.
        while (!m_engine->ErrorMessage().empty()) { }
        while (!m_engine->LogEvent().empty()) { }
    }

    std::shared_ptr<controller::Controller> m_controller;
    std::shared_ptr<sim::SimCommonData> m_data;
    bool m_quiet;
    bool m_keepGoing;
    RunResults *m_results;
    // Counts every controller error, with or without keep-going; any non-zero count makes RunOn
    // return kRunFailed.
    int m_controllerErrors = 0;
    // Incremented before printing, so the first batch is printed as 1.
    int m_batches = 0;
    int m_commands = 0;
    bool m_keepPoints = false;
    std::string m_points;
    std::unique_ptr<TqbReportEngine> m_engine;
    std::string m_report;
};

// Filled by RunRun from the command line and read by RunProgram and RunOn.
struct RunOptions
{
    bool repeat = false;
    bool quiet = false;
    bool trace = false;
    bool keepGoing = false;
    // The default matches the usage text's default of 1.
    uint64_t seed = 1;
    bool noResults = false;
    std::string results;
    std::string controllerInit;
    std::string pointsFile;
    std::string reportFile;
    std::string program;
    // The machine as resolved by sim::ChooseMachine.
    ipp::MachineChoice machine;
};

// Declared here because RunProgram calls it before its definition.
int RunOn(const RunOptions &options, VBPartProgram &program, SimulatorAgent &agent);

int RunProgram(const RunOptions &options)
{
    VBPartProgram program;
    // Loading comes first, so a program that cannot be loaded never reaches the machine, and the
    // exit status is 1.
    if (!Load("run", options.program, program))
        return kLoadFailed;

    // The state file and the seed are passed whichever machine was chosen.
    const std::unique_ptr<machine::Machine> theMachine
        = ipp::CreateMachine(options.machine, sim::DefaultMachineStateFile(), options.seed);
    // Only an IppMachine is connected explicitly; a failed connection is a run-time error with
    // status 2, as the usage text says.
    if (auto *link = dynamic_cast<ipp::IppMachine *>(theMachine.get())) {
        std::string why;
        if (!link->Connect(&why)) {
            std::fprintf(stderr, "korvel run: %s\n", why.c_str());
            return kRunFailed;
        }
    }
    auto runController = std::make_shared<controller::Controller>(*theMachine);
    runController->SetCalibrationSphere(sim::SimPart::Sphere().position);
    // As a workstation session that goes on with the machine alignment: frame 16 is the
    // machine's frame, which taught alignments recall before they touch.
    runController->Execute("SR 16,@Machine Alignment@");
    for (const auto &command : SplitCommands(options.controllerInit))
        runController->Execute(command);
    // The notices and transcript left by the init commands are discarded, so the first batch's
    // TakeNotices sees only the run's own; an error in an init command therefore does not fail the
    // run.
    runController->TakeNotices();
    runController->ClearTranscript();

    std::unique_ptr<RunResults> results;
    if (!options.noResults) {
        std::string error;
        // The program name is the folder that holds the information file:
        // "parts/bracket/partinfo.ini" gives "bracket"; a bare "partinfo.ini" has an empty parent
        // path and gives "".
        results = RunResults::Start(options.results, InformationFile(options.program),
                                    std::filesystem::path(InformationFile(options.program))
                                        .parent_path()
                                        .filename()
                                        .string(),
                                    error);
        // Null with an error means the run goes on without results after this message; null
        // without an error means no store is configured, and nothing is printed.
        if (!error.empty())
            std::fprintf(stderr, "korvel run: no results kept: %s\n", error.c_str());
    }
    SimulatorAgent agent(runController, options.quiet, options.keepGoing, results.get());
    if (!options.pointsFile.empty())
        agent.KeepPoints();
    if (!options.reportFile.empty())
        agent.KeepReport();
    // Any status other than kSuccess counts as an abort, both for the results' End and for the
    // report's closing code.
    const int status = RunOn(options, program, agent);
    if (results)
        results->End(status != kSuccess);
    // what was measured is written even when the run failed half-way
    std::string error;
    // Both files are written after End. A failed write replaces the status with kRunFailed, and a
    // failed points file returns before the report is written.
    if (!options.pointsFile.empty()
        && !WriteFileAtomically(options.pointsFile, agent.Points(), &error)) {
        std::fprintf(stderr, "korvel run: %s: %s\n", options.pointsFile.c_str(), error.c_str());
        return kRunFailed;
    }
    if (!options.reportFile.empty()
        && !WriteFileAtomically(options.reportFile, agent.ReportText(status != kSuccess), &error)) {
        std::fprintf(stderr, "korvel run: %s: %s\n", options.reportFile.c_str(), error.c_str());
        return kRunFailed;
    }
    return status;
}

int RunOn(const RunOptions &options, VBPartProgram &program, SimulatorAgent &agent)
{
    // The language machine is local, so its state ends with this call while the agent and
    // controller live on in RunProgram.
    VBMachine machine;
    machine.Initialize(&program.Library(), &agent);
    machine.SetCallDepthLimit(ConfiguredCallDepthLimit());
    if (options.trace) {
        // The lambda remembers the last procedure and line, so a source line spanning several
        // opcodes prints once, while coming back to the same line after another one prints it
        // again.
        machine.SetTraceHook([last = std::pair<const VBProcedure *, int32_t>()](
                                 const VBProcedure &procedure, int32_t ip) mutable {
            const int32_t line = procedure.Opcode(ip).nLine;
            if (last.first == &procedure && last.second == line)
                return;
            last = {&procedure, line};
            std::fprintf(stderr, "%s:%d:%s\n", procedure.Name().c_str(), line,
                         procedure.LineSource(line).c_str());
        });
    }
    try {
        // The REPEAT block is enabled after Start and before the first ClockTick.
        machine.Start("MAIN");
        if (options.repeat)
            machine.EnableBlock("REPEAT");
        while (machine.IsRunning())
            machine.ClockTick();
    } catch (const NumberedError &error) {
        // Flushing first puts the commands already printed ahead of the error text when both
        // streams go to the same terminal.
        std::fflush(stdout);
        std::fprintf(stderr, "error %d (%s): %s\n", error.Number(), error.Source().c_str(),
                     error.Description().c_str());
        ErrorPlace place;
        // The second line, which says where the error happened, is printed only when
        // LastErrorPlace finds a place.
        if (LastErrorPlace(machine, place))
            std::fprintf(stderr, "%s\n", FormatErrorPlace(place).c_str());
        return kRunFailed;
    } catch (const std::exception &error) {
        std::fflush(stdout);
        std::fprintf(stderr, "error %d (korvel run): %s\n", kGeneralError, error.what());
        return kRunFailed;
    }
    // The summary is printed only when the run reached its end.
    if (options.quiet)
        std::printf("%d commands in %d batches\n", agent.Commands(), agent.Batches());
    // With keep-going, counted controller errors still turn a finished run into exit status 2.
    return agent.ControllerErrors() == 0 ? kSuccess : kRunFailed;
}

} // namespace

int RunRun(const std::vector<std::string> &args)
{
    // --help or -h anywhere in the arguments wins, even after a program or in place of an option's
    // value.
    if (WantsHelp(args)) {
        std::fputs(kRunUsage, stdout);
        return kSuccess;
    }
    RunOptions options;
    std::vector<std::string> programs;
    std::optional<std::string> machineText;
    // Options and the program may come in any order; a repeated option overwrites the earlier
    // value.
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        if (arg == "--machine") {
            if (i + 1 >= args.size())
                return UsageError("run", "--machine takes virtual or ipp://HOST:PORT", kRunUsage);
            // Only the text is stored here; sim::ChooseMachine checks it after all arguments have
            // been read.
            machineText = args[++i];
        } else if (arg == "--repeat")
            options.repeat = true;
        else if (arg == "--quiet")
            options.quiet = true;
        else if (arg == "--trace")
            options.trace = true;
        else if (arg == "--keep-going")
            options.keepGoing = true;
        else if (arg == "--no-results")
            options.noResults = true;
        else if (arg == "--results") {
            if (i + 1 >= args.size())
                return UsageError("run", "--results takes the database", kRunUsage);
            options.results = args[++i];
        } else if (arg == "--controller-init") {
            if (i + 1 >= args.size())
                return UsageError("run", "--controller-init takes the commands", kRunUsage);
            options.controllerInit = args[++i];
        } else if (arg == "--points" || arg == "--report") {
            // Only --points and --report reject an empty value.
            if (i + 1 >= args.size() || args[i + 1].empty())
                return UsageError("run", arg + " takes a file", kRunUsage);
            (arg == "--points" ? options.pointsFile : options.reportFile) = args[++i];
        } else if (arg == "--seed") {
            char *end = nullptr;
            // A missing value becomes "", which fails the !*text test below.
            const char *text = i + 1 < args.size() ? args[i + 1].c_str() : "";
            const unsigned long long seed = std::strtoull(text, &end, 10);
            // Rejects an empty value, trailing characters ("12x"), and a leading '-', which
            // strtoull would otherwise accept by negating; for example, "--seed 42" gives 42.
            if (!*text || *end || text[0] == '-')
                return UsageError("run", "--seed takes a whole number", kRunUsage);
            options.seed = seed;
            ++i;
        } else if (arg.size() > 1 && arg[0] == '-')
            return UsageError("run", "unknown option '" + arg + "'", kRunUsage);
        else
            programs.push_back(arg);
    }
    // Exactly one program; zero and two or more get different messages.
    if (programs.size() != 1)
        return UsageError("run", programs.empty() ? "no program given" : "one program only",
                          kRunUsage);
    options.program = programs.front();
    std::string machineError;
    // Without --machine, machineText is empty and ChooseMachine picks the default described in the
    // usage text.
    const std::optional<ipp::MachineChoice> machine = sim::ChooseMachine(machineText, machineError);
    if (!machine)
        return UsageError("run", machineError, kRunUsage);
    options.machine = *machine;
    return RunProgram(options);
}

int RunCheck(const std::vector<std::string> &args)
{
    if (WantsHelp(args)) {
        std::fputs(kCheckUsage, stdout);
        return kSuccess;
    }
    bool disassemble = false;
    bool werror = false;
    std::vector<std::string> programs;
    // No check option takes a value, so each argument is a flag or the program.
    for (const auto &arg : args) {
        if (arg == "--disassemble")
            disassemble = true;
        else if (arg == "--werror")
            werror = true;
        else if (arg.size() > 1 && arg[0] == '-')
            return UsageError("check", "unknown option '" + arg + "'", kCheckUsage);
        else
            programs.push_back(arg);
    }
    if (programs.size() != 1)
        return UsageError("check", programs.empty() ? "no program given" : "one program only",
                          kCheckUsage);
    VBPartProgram program;
    if (!Load("check", programs.front(), program))
        return kLoadFailed;
    // The disassembly goes to standard output and the warnings to standard error, so they can be
    // separated.
    if (disassemble)
        std::fputs(Disassemble(program.Library()).c_str(), stdout);
    const std::vector<ProgramWarning> warnings = ProgramCheck().Check(program.Library());
    for (const ProgramWarning &warning : warnings)
        std::fprintf(stderr, "%s\n",
                     FormatProgramWarning(warning, werror ? "error" : "warning").c_str());
    // With --werror, any warning gives status 1, as the usage text says; otherwise warnings never
    // change the status.
    return werror && !warnings.empty() ? kLoadFailed : kSuccess;
}

} // namespace korvel::cli
