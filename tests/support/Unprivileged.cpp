/*
 * Runs a test body in a forked child process, which drops to a fixed unprivileged user id when the
 * tests run as root; the parent's result is the child's exit status.
 */
#include "support/Unprivileged.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

namespace korvel::test {

bool RunUnprivileged(const std::function<void()> &body)
{
    // Flushing before the fork keeps buffered output from being written twice, once by each
    // process.
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        constexpr uid_t kNobody = 65534;
        if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
            std::fprintf(stderr, "cannot become an unprivileged user\n");
            _exit(2);
        }
        body();
        std::fflush(nullptr);
        // _exit skips the child's static destructors and atexit handlers, and its code carries the
        // gtest result to the parent.
        _exit(testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace korvel::test
