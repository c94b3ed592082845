// One million position updates through XYZHandler::ProcessData without painting (no picture
// box), against a baseline that only copies the same update texts into four strings. The
// updates are what the machine sends while moving: a few changed trailing digits per axis, and
// now and then a whole value with status and unit. Compare the two times of one run.
#include "monitors/ui/XYZHandler.h"

#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Updates()
{
    std::vector<std::string> updates;
    updates.push_back("a6543.321 Em"
                      "b0000.54 E"
                      "c1000.001-E"
                      "d0000.09 A");
    for (int i = 0; i < 99; ++i) {
        const std::string digits = std::to_string(1000 + i * 37);
        updates.push_back("a" + digits.substr(2) + "b" + digits.substr(1) + "c" + digits.substr(3));
    }
    return updates;
}

void BM_XYZHandlerProcessData(benchmark::State &state)
{
    const auto updates = Updates();
    korvel::XYZHandler handler;
    handler.Initialize(nullptr, nullptr, nullptr);
    handler.SetDecimalSeparator(",");
    size_t i = 0;
    for (auto _ : state) {
        handler.ProcessData(updates[i]);
        benchmark::DoNotOptimize(handler.DisplayLine(korvel::XYZHandler::kX).data());
        if (++i == updates.size())
            i = 0;
    }
}
BENCHMARK(BM_XYZHandlerProcessData)->Iterations(1000000);

// Baseline: the same texts copied into four kept strings, the least any readout must do.
void BM_CopyUpdateStrings(benchmark::State &state)
{
    const auto updates = Updates();
    std::array<std::string, 4> kept;
    size_t i = 0;
    for (auto _ : state) {
        for (auto &line : kept)
            line.assign(updates[i]);
        benchmark::DoNotOptimize(kept[0].data());
        if (++i == updates.size())
            i = 0;
    }
}
BENCHMARK(BM_CopyUpdateStrings)->Iterations(1000000);

} // namespace
