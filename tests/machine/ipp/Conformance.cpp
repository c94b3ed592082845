/*
 * Reduces a server conversation to its structure and produces such conversations from an IppServer
 * on a VirtualMachine. Structure parses each response line, drops unsolicited ones, groups a
 * signature per line under its formatted tag and merges runs of number-only data lines.
 * ServeCommandFile feeds one command at a time and drains the server's queue before sending the
 * next, collecting every line the server writes.
 */
#include "Conformance.h"

#include "machine/VirtualMachine.h"
#include "machine/ipp/IppCodec.h"
#include "machine/ipp/IppServer.h"

namespace korvel::ipp::test {

namespace {

// Ack, complete and error lines map to "&", "%" and "!". A data line lists its items' kinds, names
// by their text and calls as name plus "()", for example "# X() Y()". A line of numbers only,
// which includes an empty data list because numbers starts true, becomes "# numbers".
std::string Signature(const ResponseLine &line)
{
    switch (line.kind) {
    case ResponseKind::Ack:
        return "&";
    case ResponseKind::Complete:
        return "%";
    case ResponseKind::Error:
        return "!";
    case ResponseKind::Data:
        break;
    }
    bool numbers = true;
    std::string out = "#";
    for (const Item &item : line.data) {
        numbers = numbers && item.kind == ItemKind::Number;
        switch (item.kind) {
        case ItemKind::Number:
            out += " number";
            break;
        case ItemKind::String:
            out += " string";
            break;
        case ItemKind::Name:
            out += " " + item.text;
            break;
        case ItemKind::Call:
            // A call with an empty name is written as "list()".
            out += " " + (item.text.empty() ? std::string("list") : item.text) + "()";
            break;
        }
    }
    return numbers ? "# numbers" : out;
}

} // namespace

std::map<std::string, std::vector<std::string>> Structure(const std::vector<std::string> &lines)
{
    std::map<std::string, std::vector<std::string>> structure;
    for (const std::string &text : lines) {
        const std::optional<ResponseLine> line = ParseResponseLine(text);
        if (!line) {
            // Unparseable lines are kept verbatim under "?" so they show up in the comparison.
            structure["?"].push_back(text);
            continue;
        }
        if (line->tag.kind == TagKind::Unsolicited)
            continue;
        std::vector<std::string> &kinds = structure[FormatTag(line->tag)];
        const std::string signature = Signature(*line);
        // Only consecutive "# numbers" lines under the same tag are merged, so the number of
        // scanned points does not change the structure.
        if (signature == "# numbers" && !kinds.empty() && kinds.back() == signature)
            continue;
        kinds.push_back(signature);
    }
    return structure;
}

std::vector<std::string> ServeCommandFile(const std::vector<std::string> &commands)
{
    // No state file and a fixed seed of 1, so each run touches the same points.
    machine::VirtualMachine machine({}, 1);
    std::vector<std::string> out;
    IppServerOptions options;
    options.tools = {{"Probe1", "1", "1"}};
    IppServer server(machine, options, [&out](const std::string &line) { out.push_back(line); });
    for (const std::string &command : commands) {
        server.Receive(command);
        // RunNext is called until it returns false, so each command has finished before the next
        // one is received.
        while (server.RunNext()) { }
    }
    return out;
}

} // namespace korvel::ipp::test
