#pragma once

#include <functional>

namespace korvel::test {

// Runs body in a child process, as the unprivileged user "nobody" when the tests run as root
// (file permissions do not bind root). True when the body's checks all passed; failed checks
// are reported by the child on the test's output. Create the files the body needs inside it.
bool RunUnprivileged(const std::function<void()> &body);

} // namespace korvel::test
