// Fuzz target of the machine link's codec: any bytes split into lines; each line read as a
// command and as a response never crashes, and whatever reads formats into a line that reads
// back the same.
#include "machine/ipp/IppCodec.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

void Check(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "IppCodecFuzz: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace korvel::ipp;
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    LineFramer framer;
    // Feed in two pieces so that lines cut across reads are exercised.
    framer.Feed(bytes.substr(0, size / 2));
    framer.Feed(bytes.substr(size / 2));
    framer.Feed("\r\n");
    while (std::optional<LineFramer::Line> line = framer.Next()) {
        Check(line->text.size() <= kMaxLineLength, "a framed line is longer than allowed");
        const CommandParse command = ParseCommandLine(line->text);
        Check(command.command.has_value() == (command.error == 0), "command and error disagree");
        if (command.command) {
            const CommandParse again = ParseCommandLine(FormatCommandLine(*command.command));
            Check(again.command.has_value(), "a formatted command does not read back");
            Check(again.command->method == command.command->method, "the method changed");
            Check(again.command->args == command.command->args, "the arguments changed");
        }
        std::string why;
        const std::optional<ResponseLine> response = ParseResponseLine(line->text, &why);
        Check(response.has_value() || !why.empty(), "a refused response without a reason");
        if (response) {
            const std::optional<ResponseLine> again
                = ParseResponseLine(FormatResponseLine(*response));
            Check(again.has_value(), "a formatted response does not read back");
            Check(again->tag == response->tag && again->kind == response->kind,
                  "the tag or kind changed");
            Check(again->data == response->data, "the data changed");
        }
    }
    return 0;
}
