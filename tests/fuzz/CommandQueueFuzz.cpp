// Fuzz target of the command batching: any bytes are lines of AddCommand and QueueCommand texts
// (the part-program text of AddCommand statements and keyword arguments). Nothing crashes, the
// block state keeps its invariants, every queued command is a piece of the input, a marker
// error or a skip command, and every batch holds exactly what was pending.
#include "automation/TextUtil.h"
#include "language/MachineAgent.h"
#include "language/VBBatch.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

void Check(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "CommandQueueFuzz: %s\n", what);
        std::abort();
    }
}

class CountingAgent : public korvel::MachineAgent
{
public:
    void AgentSendCommand(const korvel::Variant &batch) override
    {
        Check(batch.ArraySize() > 0, "an empty batch was sent");
        commands += batch.ArraySize();
    }
    std::shared_ptr<korvel::CommonData> CommonData() override { return nullptr; }
    size_t commands = 0;
};

bool IsUpperAscii(const std::string &text)
{
    for (char c : text)
        if (c >= 'a' && c <= 'z')
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::string_view bytes(reinterpret_cast<const char *>(data), size);
    korvel::VBBatch batch;
    CountingAgent agent;
    // The first byte chooses teaching and the skipped blocks.
    const uint8_t flags = size ? data[0] : 0;
    const bool blockOnMove = flags & 1;
    if (flags & 2)
        batch.EnableBlock("REPEAT");
    if (flags & 4)
        batch.EnableBlock("a");

    size_t queued = 0;
    while (!bytes.empty()) {
        const size_t end = bytes.find('\n');
        const std::string_view line = bytes.substr(0, end);
        bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);

        const size_t before = batch.Pending().size();
        if (!line.empty() && line[0] == '!')
            batch.QueueCommand(line.substr(1), blockOnMove);
        else
            batch.AddCommand(line, blockOnMove);
        const auto &pending = batch.Pending();
        for (size_t i = before; i < pending.size(); ++i) {
            const std::string &command = pending[i];
            Check(!korvel::TrimSpaces(command).empty(), "a blank command was queued");
            const bool marker = command == "S0" || command == "S1" || command.rfind("~E ", 0) == 0
                || command == "WM XI0";
            Check(marker || line.find(command) != std::string_view::npos,
                  "a queued command is not a piece of its text");
        }
        queued += pending.size() - before;

        const std::string &open = batch.OpenBlock();
        Check(korvel::CharacterCount(open) <= korvel::VBBatch::kMaxBlockName,
              "block name too long");
        Check(IsUpperAscii(open), "block name not upper case");
        if (line.size() % 3 == 0) {
            const size_t pendingCount = batch.Pending().size();
            const size_t sentBefore = agent.commands;
            batch.SendCommands(agent);
            Check(batch.Pending().empty(), "commands left after sending");
            const size_t sent = agent.commands - sentBefore;
            Check(sent == pendingCount || (sent == 2 && pendingCount == 1 && batch.MovePending()),
                  "the batch does not hold what was pending");
        }
    }
    batch.SendCommands(agent);
    Check(agent.commands >= queued, "queued commands were lost");
    return 0;
}
