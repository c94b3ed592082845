// One host context call, MachineProperty("Version") (a text out, a Long back), made by the teach
// server to korvel-simhost over the session bus, against the same call on the simulated host in
// the same process: the price of the automation transport. Compare the times of one run (the
// ratio), not their size. Runs on the session bus of the environment, or on a private one.
#include "DbusBench.h"

#include "sim/SimHost.h"

#include <benchmark/benchmark.h>

namespace {

void BM_HostCallInProcess(benchmark::State &state)
{
    korvel::bench::Application();
    korvel::sim::SimHost host;
    std::shared_ptr<korvel::HostContext> context = host.Context();
    for (auto _ : state)
        benchmark::DoNotOptimize(context->MachineProperty("Version"));
}
BENCHMARK(BM_HostCallInProcess);

void BM_HostCallOverBus(benchmark::State &state)
{
    static korvel::bench::BusHostSetup setup;
    if (!setup.bus) {
        state.SkipWithError(setup.error.c_str());
        return;
    }
    std::shared_ptr<korvel::HostContext> context = setup.bus->Context();
    if (context->MachineProperty("Version").ToLong() != 104) {
        state.SkipWithError("the host answered another version");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(context->MachineProperty("Version"));
}
BENCHMARK(BM_HostCallOverBus)->UseRealTime();

} // namespace
