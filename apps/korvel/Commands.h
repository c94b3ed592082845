#pragma once

#include <string>
#include <vector>

namespace korvel::cli {

// Exit statuses of every subcommand.
enum ExitStatus { kSuccess = 0, kNotFound = 1, kUsage = 2 };

// Each takes the arguments after its own name and returns the exit status.
int RunReg(const std::vector<std::string> &args);
int RunIni(const std::vector<std::string> &args);
int RunText(const std::vector<std::string> &args);
int RunRun(const std::vector<std::string> &args);
int RunCheck(const std::vector<std::string> &args);
int RunFit(const std::vector<std::string> &args);
int RunResultsCommand(const std::vector<std::string> &args);

// "--help" or "-h" among the arguments.
bool WantsHelp(const std::vector<std::string> &args);

// "korvel COMMAND: problem", a blank line and the usage on standard error; returns kUsage.
int UsageError(const char *command, const std::string &problem, const char *usage);
// "korvel COMMAND: message" on standard error; returns kNotFound.
int Failure(const char *command, const std::string &message);

} // namespace korvel::cli
