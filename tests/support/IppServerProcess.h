#pragma once

#include "support/TempDir.h"

#include <cstdint>
#include <string>
#include <vector>

namespace korvel::test {

// The built korvel-ippserver as a process of its own, listening on a free loopback port.
// It ends (SIGTERM, then waited for) when the object goes.
class IppServerProcess
{
public:
    // Starts the server with these further arguments (e.g. "--seed", "1"); Started() says
    // whether it listens.
    explicit IppServerProcess(const std::vector<std::string> &args = {});
    ~IppServerProcess();
    IppServerProcess(const IppServerProcess &) = delete;
    IppServerProcess &operator=(const IppServerProcess &) = delete;

    bool Started() const { return m_port != 0; }
    uint16_t Port() const { return m_port; }
    // "ipp://127.0.0.1:PORT"
    std::string Url() const;
    // What the server said before it listened (or instead).
    const std::string &Output() const { return m_output; }
    // Ends the server at once (SIGKILL) and waits for it.
    void Kill();

private:
    TempDir m_dir;
    int m_pid = -1;
    uint16_t m_port = 0;
    std::string m_output;
};

} // namespace korvel::test
