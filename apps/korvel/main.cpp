// korvel: the command-line tool of the teach server.
#include "Commands.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// One row of the dispatch table: the command word, its entry point, which gets the arguments after
// the word, and its line in the usage listing.
struct Subcommand
{
    const char *name;
    int (*run)(const std::vector<std::string> &);
    const char *summary;
};

// The listing follows this order, and dispatch takes the first row whose name matches exactly.
const Subcommand kSubcommands[] = {
    {"reg", korvel::cli::RunReg, "read and write the configuration store, import and export .reg"},
    {"ini", korvel::cli::RunIni, "read and write initialisation files (partinfo.ini, ...)"},
    {"text", korvel::cli::RunText, "print a localised operator text by its id"},
    {"run", korvel::cli::RunRun, "run a part program against the controller simulator"},
    {"check", korvel::cli::RunCheck, "load a part program and report whether it compiles"},
    {"fit", korvel::cli::RunFit, "fit a feature to a file of probe points"},
    {"results", korvel::cli::RunResultsCommand, "the results database: list, show, spc, export"},
};

void PrintUsage(FILE *out)
{
    std::fprintf(out,
                 "usage: korvel COMMAND [ARGUMENTS]\n"
                 "\n"
                 "The command-line tool of the KorvelTeacher part-program teaching server.\n"
                 "\n"
                 "Commands:\n");
    for (const auto &sub : kSubcommands)
        std::fprintf(out, "  %-6s %s\n", sub.name, sub.summary);
    std::fprintf(out,
                 "\n"
                 "Every command has --help. Exit status: 0 success, 1 not found or failed,\n"
                 "2 usage error.\n"
                 "\n"
                 "Environment:\n"
                 "  KORVEL_REGISTRY  the configuration store file\n"
                 "                   (default $XDG_DATA_HOME/korvel/registry.sqlite3)\n");
}

} // namespace

int main(int argc, char **argv)
{
    // With no command at all, the usage goes to standard error and the status is kUsage.
    if (argc < 2) {
        PrintUsage(stderr);
        return korvel::cli::kUsage;
    }
    const std::string command = argv[1];
    // These are recognised only as the first argument; after a command, --help is the subcommand's
    // own.
    if (command == "--help" || command == "-h" || command == "help") {
        PrintUsage(stdout);
        return korvel::cli::kSuccess;
    }
    // The subcommand gets only the arguments after its name, not the program name or the command
    // word.
    std::vector<std::string> args(argv + 2, argv + argc);
    for (const auto &sub : kSubcommands)
        if (command == sub.name)
            return sub.run(args);
    std::fprintf(stderr, "korvel: unknown command '%s'\n\n", command.c_str());
    PrintUsage(stderr);
    return korvel::cli::kUsage;
}

namespace korvel::cli {

// Looks at every argument, so a value such as in "--results --help" also counts as a request for
// help.
bool WantsHelp(const std::vector<std::string> &args)
{
    for (const auto &arg : args)
        if (arg == "--help" || arg == "-h")
            return true;
    return false;
}

// Prints the problem, a blank line and then the full usage text, and returns kUsage for the caller
// to return as its exit status.
int UsageError(const char *command, const std::string &problem, const char *usage)
{
    std::fprintf(stderr, "korvel %s: %s\n\n%s", command, problem.c_str(), usage);
    return kUsage;
}

// Prints one line and returns kNotFound, which the callers return as their exit status.
int Failure(const char *command, const std::string &message)
{
    std::fprintf(stderr, "korvel %s: %s\n", command, message.c_str());
    return kNotFound;
}

} // namespace korvel::cli
