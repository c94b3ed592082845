#pragma once

#include <map>
#include <string>
#include <vector>

namespace korvel::test {

struct ProgramResult
{
    int exitCode = -1;
    std::string out;
    std::string err;
    long peakMemoryKb = -1; // the program's peak resident memory; -1 when it could not start
};

// Runs a program with arguments (no shell), feeding input on its standard input, and collects
// its exit status and both outputs. Extra environment variables are added to the current ones.
ProgramResult RunProgram(const std::string &program, const std::vector<std::string> &args,
                         const std::string &input = {},
                         const std::map<std::string, std::string> &environment = {});

// The built korvel tool.
ProgramResult RunKorvel(const std::vector<std::string> &args, const std::string &input = {},
                        const std::map<std::string, std::string> &environment = {});

} // namespace korvel::test
