/*
 * Runs a program in a forked child whose standard input, output and error are files in a temporary
 * folder, waits for it, and then reads both output files back. The folder lives for the whole
 * call, so the files are still there after the child has been reaped.
 */
#include "support/RunProgram.h"

#include "support/TempDir.h"

#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

namespace korvel::test {

namespace {

std::string Slurp(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

ProgramResult RunProgram(const std::string &program, const std::vector<std::string> &args,
                         const std::string &input,
                         const std::map<std::string, std::string> &environment)
{
    TempDir dir;
    // The input is written to a file before the fork, so the child reads it at its own pace, and
    // an empty input gives it an immediate end of file.
    const std::string in = dir.Write("stdin", input);
    const std::string out = dir.File("stdout");
    const std::string err = dir.File("stderr");
    ProgramResult result;
    const pid_t pid = fork();
    if (pid < 0) {
        result.err = "fork failed";
        return result;
    }
    if (pid == 0) {
        // These are set in the child only, after the fork, so the test process's own environment
        // is untouched.
        for (const auto &[name, value] : environment)
            setenv(name.c_str(), value.c_str(), 1);
        const int inFd = open(in.c_str(), O_RDONLY);
        const int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(inFd, 0);
        dup2(outFd, 1);
        dup2(errFd, 2);
        std::vector<char *> argv;
        argv.push_back(const_cast<char *>(program.c_str()));
        for (const auto &arg : args)
            argv.push_back(const_cast<char *>(arg.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage {};
    if (wait4(pid, &status, 0, &usage) != pid)
        return result;
    // A child ended by a signal reports 128 plus the signal's number, e.g. 137 for SIGKILL (9).
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // 127 is the child's own code for a failed execv, so no usage is reported and peakMemoryKb
    // stays -1.
    if (result.exitCode != 127)
        result.peakMemoryKb = usage.ru_maxrss;
    result.out = Slurp(out);
    result.err = Slurp(err);
    return result;
}

ProgramResult RunKorvel(const std::vector<std::string> &args, const std::string &input,
                        const std::map<std::string, std::string> &environment)
{
    return RunProgram(std::string(KORVEL_BIN_DIR) + "/korvel", args, input, environment);
}

} // namespace korvel::test
