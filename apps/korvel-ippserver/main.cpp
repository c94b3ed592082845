// korvel-ippserver: the virtual measuring machine served over the machine link (TCP).
#include "machine/VirtualMachine.h"
#include "machine/ipp/IppSocket.h"
#include "machine/ipp/IppTcpServer.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The server that the signal handler stops. It is set only after Listen succeeds and cleared once
// Serve returns, so a signal outside that window finds nothing to stop.
korvel::ipp::IppTcpServer *g_server = nullptr;

// Installed for SIGINT and SIGTERM. Stopping the server lets Serve return, and main then ends with
// status 0.
void OnSignal(int)
{
    if (g_server)
        g_server->Stop();
}

// Printed on standard output for --help, and on standard error after an unknown option.
const char kUsage[] = "Usage: korvel-ippserver [options]\n"
                      "Serves the virtual measuring machine over I++ DME 1.4 to one client at a "
                      "time.\n\n"
                      "  --listen ADDR:PORT  where to listen (default 127.0.0.1:1294); an address "
                      "beyond\n"
                      "                      this computer (0.0.0.0, a network address) only "
                      "when given here\n"
                      "  --seed N            the seed of the virtual machine's probe noise "
                      "(default 1)\n"
                      "  --state FILE        where the machine keeps its tip calibrations "
                      "(default: in memory)\n"
                      "  --report-ready      print \"listening on ADDR:PORT\" once clients may "
                      "connect\n"
                      "  --help              this text\n";

} // namespace

int main(int argc, char **argv)
{
    // Listens on the loopback address with the default port until --listen names another address.
    korvel::ipp::HostPort address {"127.0.0.1", korvel::ipp::kDefaultPort};
    uint64_t seed = 1;
    std::string state;
    bool reportReady = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option that needs a value but comes last has no value, so it falls through to the
        // unknown-option branch and the program exits with 2.
        const bool hasValue = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--listen" && hasValue) {
            if (!korvel::ipp::ParseHostPort(argv[++i], address)) {
                std::fprintf(stderr, "korvel-ippserver: not an address ADDR:PORT: %s\n", argv[i]);
                return 2;
            }
        } else if (arg == "--seed" && hasValue) {
            char *end = nullptr;
            // Base 10, and any character left after the digits rejects the text: "12x" stops with
            // status 2.
            seed = std::strtoull(argv[++i], &end, 10);
            if (!end || *end) {
                std::fprintf(stderr, "korvel-ippserver: not a number: %s\n", argv[i]);
                return 2;
            }
        } else if (arg == "--state" && hasValue) {
            // An empty path keeps the tip calibrations in memory.
            state = argv[++i];
        } else if (arg == "--report-ready") {
            reportReady = true;
        } else {
            std::fprintf(stderr, "korvel-ippserver: unknown option %s\n%s", arg.c_str(), kUsage);
            return 2;
        }
    }

    korvel::machine::VirtualMachine machine(state, seed);
    korvel::ipp::IppServerOptions options;
    // Ten tools named "0" to "9". Each entry repeats the same one-character string in its three
    // fields.
    for (char tip = '0'; tip <= '9'; ++tip)
        options.tools.push_back({std::string(1, tip), std::string(1, tip), std::string(1, tip)});
    korvel::ipp::IppTcpServer server(machine, options);
    std::string error;
    // A listen failure exits with 1, kept apart from status 2 for bad options.
    if (!server.Listen(address, &error)) {
        std::fprintf(stderr, "korvel-ippserver: %s\n", error.c_str());
        return 1;
    }
    // The handlers are installed only once the server exists and is listening.
    g_server = &server;
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    if (reportReady) {
        // The port comes from the server, not from the parsed address. Flushing makes the line
        // visible at once to a script reading through a pipe.
        std::printf("listening on %s:%u\n", address.host.c_str(), unsigned(server.Port()));
        std::fflush(stdout);
    }
    // Blocks until OnSignal calls Stop.
    server.Serve();
    g_server = nullptr;
    return 0;
}
