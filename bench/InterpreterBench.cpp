// A part program of nested loops (300 x 1000) whose body calls Speed, Move and an AddCommand
// with ";" and "@" in its text, run by VBMachine against an agent that drops the batches,
// compared with native C++ loops that do the same string work and hand over the same batches.
// Two baselines: one queues through the same batch code (VBBatch, so the difference is the
// price of interpreting), one with plain strings and a hand-written split. Compare the times
// of one run (the ratios), not their size. Goal: interpreted <= 3 x native.
#include "language/MachineAgent.h"
#include "language/ModuleText.h"
#include "language/VBBatch.h"
#include "language/VBLibrary.h"
#include "language/VBMachine.h"
#include "language/VBScan.h"
#include "language/VBToken.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kOuter = 300;
constexpr int kInner = 1000;

const char *const kMain = "Attribute VB_Name = \"modMain\"\r\n"
                          "Option Explicit\r\n"
                          "\r\n"
                          "\r\n"
                          "\r\n"
                          "Sub Main()\r\n"
                          "    For I = 1 To 300\r\n"
                          "        For J = 1 To 1000\r\n"
                          "            Speed 50\r\n"
                          "            Move \"10,20,30\"\r\n"
                          "            AddCommand \"PM @Step; one@;SD 25\"\r\n"
                          "        Next J\r\n"
                          "    Next I\r\n"
                          "End Sub\r\n";

// Drops every batch, counting its commands so that nothing is optimised away.
class DiscardingAgent : public korvel::MachineAgent
{
public:
    void AgentSendCommand(const korvel::Variant &batch) override
    {
        ++batches;
        commands += batch.ArraySize();
        benchmark::DoNotOptimize(batch.At(0));
    }
    std::shared_ptr<korvel::CommonData> CommonData() override { return nullptr; }
    long batches = 0;
    long commands = 0;
};

// 2 batches per pass: {PM @Step; one@, SD 25, SD 50} (the first pass only SD 50), {AM 10,20,30}.
constexpr long kBatches = 2L * kOuter * kInner;
constexpr long kCommands = 4L * kOuter * kInner - 2;

void Expect(benchmark::State &state, const DiscardingAgent &agent)
{
    if (agent.batches != kBatches || agent.commands != kCommands)
        state.SkipWithError("the batches differ from the expected ones");
}

void BM_Interpreted(benchmark::State &state)
{
    korvel::VBLibrary library;
    korvel::VBScan scan;
    scan.Initialize(std::make_shared<korvel::VBTokenScanner>());
    korvel::ModuleReader reader(kMain);
    std::string error;
    if (!library.LoadModuleText(reader, scan, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (auto _ : state) {
        DiscardingAgent agent;
        korvel::VBMachine machine;
        machine.Initialize(&library, &agent);
        machine.Start("MAIN");
        while (machine.IsRunning())
            machine.ClockTick();
        Expect(state, agent);
    }
}
BENCHMARK(BM_Interpreted)->Unit(benchmark::kMillisecond);

void BM_NativeSameBatchCode(benchmark::State &state)
{
    for (auto _ : state) {
        DiscardingAgent agent;
        korvel::VBBatch batch;
        for (int16_t i = 1; i <= kOuter; ++i) {
            for (int16_t j = 1; j <= kInner; ++j) {
                const std::string speed = "50";
                batch.AddCommand("SD " + speed, false);
                batch.SendCommands(agent);
                const std::string move = "10,20,30";
                batch.AddCommand("AM " + move, false);
                batch.SendCommands(agent);
                const std::string text = "PM @Step; one@;SD 25";
                batch.AddCommand(text, false);
            }
        }
        Expect(state, agent);
    }
}
BENCHMARK(BM_NativeSameBatchCode)->Unit(benchmark::kMillisecond);

// Plain strings: the ";" split honours one "@" pair, the batch is built from the pending list.
void Queue(std::vector<std::string> &pending, std::string_view text)
{
    for (;;) {
        size_t end = text.find(';');
        if (end == std::string_view::npos)
            break;
        const size_t open = text.find('@');
        if (open != std::string_view::npos && open < end) {
            const size_t close = text.find('@', open + 1);
            if (close == std::string_view::npos)
                break;
            end = text.find(';', close + 1);
            if (end == std::string_view::npos)
                break;
        }
        if (end > 0)
            pending.emplace_back(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
    if (!text.empty())
        pending.emplace_back(text);
}

void Send(std::vector<std::string> &pending, DiscardingAgent &agent)
{
    korvel::VariantArray batch;
    batch.reserve(pending.size());
    for (auto &command : pending)
        batch.emplace_back(std::move(command));
    pending.clear();
    agent.AgentSendCommand(korvel::Variant(std::move(batch)));
}

void BM_NativePlainStrings(benchmark::State &state)
{
    for (auto _ : state) {
        DiscardingAgent agent;
        std::vector<std::string> pending;
        for (int16_t i = 1; i <= kOuter; ++i) {
            for (int16_t j = 1; j <= kInner; ++j) {
                const std::string speed = "50";
                Queue(pending, "SD " + speed);
                Send(pending, agent);
                const std::string move = "10,20,30";
                Queue(pending, "AM " + move);
                Send(pending, agent);
                Queue(pending, "PM @Step; one@;SD 25");
            }
        }
        Expect(state, agent);
    }
}
BENCHMARK(BM_NativePlainStrings)->Unit(benchmark::kMillisecond);

} // namespace
