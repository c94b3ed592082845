// Fuzz target of the machine link's server: any bytes from a client, split into lines, never
// crash or stall it; every line it answers reads as a response, and every command it
// acknowledged is completed.
#include "machine/VirtualMachine.h"
#include "machine/ipp/IppCodec.h"
#include "machine/ipp/IppServer.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

namespace {

void Check(bool condition, const char *what, const std::string &line)
{
    if (!condition) {
        std::fprintf(stderr, "IppServerFuzz: %s: %s\n", what, line.c_str());
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace korvel::ipp;
    korvel::machine::VirtualMachine machine({}, 1);
    std::multiset<std::string> open; // acknowledged, not yet completed
    IppServerOptions options;
    options.tools = {{"0", "0", "0"}, {"1", "1", "1"}};
    IppServer server(machine, options, [&open](const std::string &line) {
        const std::optional<ResponseLine> response = ParseResponseLine(line);
        Check(response.has_value(), "an answer that does not read", line);
        const std::string tag = FormatTag(response->tag);
        if (response->kind == ResponseKind::Ack) {
            open.insert(tag);
        } else if (response->kind == ResponseKind::Complete) {
            const auto found = open.find(tag);
            Check(found != open.end(), "a completion without acknowledgement", line);
            open.erase(found);
        }
    });
    // Start a session so that the commands reach the machine.
    server.Receive("00001 StartSession()");
    server.Receive("00002 Home()");
    LineFramer framer;
    framer.Feed(std::string_view(reinterpret_cast<const char *>(data), size));
    framer.Feed("\r\n");
    int lines = 0;
    while (std::optional<LineFramer::Line> line = framer.Next()) {
        if (++lines > 200)
            break;
        server.Receive(line->text, line->tooLong, line->badEnd);
        for (int i = 0; i < 1000 && server.RunNext(); ++i) { }
    }
    while (server.RunNext()) { }
    Check(open.empty(), "an acknowledged command was never completed", "");
    return 0;
}
