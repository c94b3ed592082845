#include "machine/ipp/IppSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace korvel::ipp {

namespace {

bool ParsePort(const std::string &text, uint16_t &port)
{
    // Text longer than five digits is rejected first, so the value stays below 100000 and cannot
    // overflow; "70000" still passes the loop and fails the range check.
    if (text.empty() || text.size() > 5)
        return false;
    unsigned value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + unsigned(c - '0');
    }
    if (value > 65535)
        return false;
    port = static_cast<uint16_t>(value);
    return true;
}

// Callers pass a null pointer when they don't want the reason.
void Say(std::string *error, const std::string &text)
{
    if (error)
        *error = text;
}

addrinfo *Resolve(const HostPort &address, bool passive, std::string *error)
{
    addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = passive ? AI_PASSIVE : 0;
    addrinfo *found = nullptr;
    const std::string port = std::to_string(address.port);
    // The port goes in as decimal text so getaddrinfo puts it into every address it returns; the
    // caller owns the list and must freeaddrinfo it.
    const int status = getaddrinfo(address.host.c_str(), port.c_str(), &hints, &found);
    if (status != 0) {
        Say(error, "cannot resolve " + address.host + ": " + gai_strerror(status));
        return nullptr;
    }
    return found;
}

} // namespace

bool ParseHostPort(const std::string &text, HostPort &out)
{
    HostPort result;
    // In the bracketed form the host is what lies between the brackets, and anything after must be
    // ":PORT" or nothing; "[::1]:80" gives host "::1", port 80.
    if (!text.empty() && text.front() == '[') {
        const size_t close = text.find(']');
        if (close == std::string::npos)
            return false;
        result.host = text.substr(1, close - 1);
        const std::string rest = text.substr(close + 1);
        if (!rest.empty() && (rest.front() != ':' || !ParsePort(rest.substr(1), result.port)))
            return false;
    } else {
        const size_t colon = text.rfind(':');
        // A second colon means an unbracketed IPv6 address. With no colon, substr takes the whole
        // text as the host and the port keeps kDefaultPort: "probe" gives "probe", 1294.
        if (colon != std::string::npos && text.find(':') != colon)
            return false; // a bare IPv6 address needs brackets
        result.host = text.substr(0, colon);
        if (colon != std::string::npos && !ParsePort(text.substr(colon + 1), result.port))
            return false;
    }
    if (result.host.empty())
        return false;
    // Spaces, control characters, non-ASCII bytes, '/' and '@' are refused in any host.
    for (char c : result.host)
        if (c <= ' ' || c > '~' || c == '/' || c == '@')
            return false;
    out = result;
    return true;
}

bool ParseIppUrl(const std::string &text, HostPort &out)
{
    static const std::string kScheme = "ipp://";
    if (text.compare(0, kScheme.size(), kScheme) != 0)
        return false;
    std::string rest = text.substr(kScheme.size());
    if (!rest.empty() && rest.back() == '/')
        rest.pop_back();
    return ParseHostPort(rest, out);
}

int ListenTcp(const HostPort &address, std::string *error)
{
    addrinfo *found = Resolve(address, true, error);
    if (!found)
        return -1;
    int fd = -1;
    std::string reason = "no usable address";
    // Tries each resolved address in turn; reason keeps the errno text of the last failure, and a
    // backlog of 4 limits pending connections.
    for (addrinfo *a = found; a; a = a->ai_next) {
        fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0)
            continue;
        const int on = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (bind(fd, a->ai_addr, a->ai_addrlen) == 0 && listen(fd, 4) == 0)
            break;
        reason = std::strerror(errno);
        close(fd);
        fd = -1;
    }
    freeaddrinfo(found);
    if (fd < 0)
        Say(error,
            "cannot listen on " + address.host + ":" + std::to_string(address.port) + ": "
                + reason);
    return fd;
}

uint16_t LocalPort(int fd)
{
    sockaddr_storage address {};
    socklen_t length = sizeof address;
    if (getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return 0;
    if (address.ss_family == AF_INET)
        return ntohs(reinterpret_cast<sockaddr_in *>(&address)->sin_port);
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<sockaddr_in6 *>(&address)->sin6_port);
    return 0;
}

int ConnectTcp(const HostPort &address, int timeoutMs, std::string *error)
{
    addrinfo *found = Resolve(address, false, error);
    if (!found)
        return -1;
    int fd = -1;
    std::string reason = "no usable address";
    for (addrinfo *a = found; a; a = a->ai_next) {
        fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (fd < 0)
            continue;
        int status = connect(fd, a->ai_addr, a->ai_addrlen);
        // A non-blocking connect answers EINPROGRESS; poll for writability up to timeoutMs, then
        // SO_ERROR says whether the connection succeeded.
        if (status != 0 && errno == EINPROGRESS) {
            pollfd p {fd, POLLOUT, 0};
            status = poll(&p, 1, timeoutMs);
            if (status == 0) {
                reason = "no answer within " + std::to_string(timeoutMs) + " ms";
                status = -1;
            } else if (status > 0) {
                int soError = 0;
                socklen_t length = sizeof soError;
                getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &length);
                status = soError == 0 ? 0 : -1;
                if (soError)
                    reason = std::strerror(soError);
            } else {
                reason = std::strerror(errno);
            }
        } else if (status != 0) {
            reason = std::strerror(errno);
        }
        if (status == 0) {
            // Back to blocking mode for later writes; TCP_NODELAY sends each short line without
            // waiting to coalesce.
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            const int on = 1;
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            break;
        }
        close(fd);
        fd = -1;
    }
    freeaddrinfo(found);
    if (fd < 0)
        Say(error,
            "cannot connect to " + address.host + ":" + std::to_string(address.port) + ": "
                + reason);
    return fd;
}

bool SendAll(int fd, const std::string &data)
{
    size_t sent = 0;
    while (sent < data.size()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error instead of SIGPIPE; EINTR is
        // retried, while 0 or any other error ends with false.
        const ssize_t n = send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

int WaitReadable(int fd, int timeoutMs)
{
    pollfd p {fd, POLLIN, 0};
    const int ready = poll(&p, 1, timeoutMs);
    // An interrupted poll counts as a timeout, so callers simply wait again.
    if (ready < 0)
        return errno == EINTR ? 0 : -1;
    return ready == 0 ? 0 : 1;
}

int ReceiveAvailable(int fd, std::string &out)
{
    char buffer[16384];
    // MSG_DONTWAIT keeps this call from blocking on a blocking socket; a return of 0 is the peer's
    // orderly close and maps to -1.
    const ssize_t n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
        return 0;
    if (n <= 0)
        return -1;
    out.append(buffer, static_cast<size_t>(n));
    return 1;
}

int ReceiveSome(int fd, std::string &out, int timeoutMs)
{
    const int ready = WaitReadable(fd, timeoutMs);
    return ready <= 0 ? ready : ReceiveAvailable(fd, out);
}

void CloseSocket(int fd)
{
    // The -1 left by a failed open is ignored, so callers need not check before closing.
    if (fd >= 0)
        close(fd);
}

} // namespace korvel::ipp
