#pragma once

// Small POSIX TCP helpers for both sides of the machine link: addresses "HOST:PORT", a
// listening socket, a connection with a deadline, whole writes, and reads with a deadline.

#include <cstdint>
#include <string>

namespace korvel::ipp {

// The port the machine link uses unless told otherwise.
constexpr uint16_t kDefaultPort = 1294;

struct HostPort
{
    std::string host;
    uint16_t port = kDefaultPort;
};

// "HOST:PORT", "HOST" (the default port) or "[V6ADDR]:PORT"; false for anything else.
bool ParseHostPort(const std::string &text, HostPort &out);
// "ipp://HOST:PORT" (also without the port); false when text is no such address.
bool ParseIppUrl(const std::string &text, HostPort &out);

// A listening socket on address (numeric or a name); -1 and the reason on failure.
int ListenTcp(const HostPort &address, std::string *error);
// The port a bound socket listens on (for port 0).
uint16_t LocalPort(int fd);
// A connected socket, or -1 and the reason (a refusal, no answer within timeoutMs).
int ConnectTcp(const HostPort &address, int timeoutMs, std::string *error);
// Writes all of data; false when the peer is gone. Never raises SIGPIPE.
bool SendAll(int fd, const std::string &data);
// Waits up to timeoutMs for bytes to read: 1 they came, 0 timed out, -1 the socket failed.
int WaitReadable(int fd, int timeoutMs);
// Appends the bytes there are to out without waiting: 1 some came, 0 none (another reader may
// have taken them), -1 the connection ended or failed.
int ReceiveAvailable(int fd, std::string &out);
// Both: waits up to timeoutMs for bytes and appends them to out. 1 bytes came, 0 timed out, -1
// the connection ended or failed.
int ReceiveSome(int fd, std::string &out, int timeoutMs);
void CloseSocket(int fd);

} // namespace korvel::ipp
