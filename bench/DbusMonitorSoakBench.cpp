// A soak of the monitor path: 200 monitor events a second for 60 s (KORVEL_SOAK_SECONDS changes
// the length), posted by the teach server through korvel-simhost, which broadcasts each back to
// the teach server's monitor over the session bus. Fails when an event is lost or comes out of
// order; reports the memory growth of both processes after the first tenth of the soak. Not a
// test: run it by hand (build/bench/DbusMonitorSoakBench).
#include "DbusBench.h"

#include "automation/HostContext.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>

namespace {

constexpr int16_t kSoakEvent = 10; // attached for, not routed by the teach server
constexpr int kPerSecond = 200;

// Counts the events and checks their sequence numbers.
class CountingMonitor : public korvel::MonitorObject
{
public:
    void ProcessEvent(int16_t id, const korvel::Variant &data) override
    {
        if (id != kSoakEvent)
            return;
        const int32_t sequence = data.At(0).ToLong();
        if (sequence != next)
            ++outOfOrder;
        next = sequence + 1;
        ++received;
    }
    void ProcessMessage(int16_t, const korvel::Variant &) override { }

    int32_t next = 0;
    long received = 0;
    long outOfOrder = 0;
};

void BM_MonitorEventSoak(benchmark::State &state)
{
    static korvel::bench::BusHostSetup setup;
    if (!setup.bus) {
        state.SkipWithError(setup.error.c_str());
        return;
    }
    const char *length = std::getenv("KORVEL_SOAK_SECONDS");
    const int seconds = length && std::atoi(length) > 0 ? std::atoi(length) : 60;
    std::shared_ptr<korvel::HostContext> context = setup.bus->Context();
    auto monitor = std::make_shared<CountingMonitor>();
    context->MonitorAttach(monitor, korvel::Variant::ArrayOf({korvel::Variant(kSoakEvent)}));

    for (auto _ : state) {
        int32_t posted = 0;
        long failedPosts = 0;
        long selfAfterWarmup = 0, hostAfterWarmup = 0;
        QElapsedTimer clock;
        clock.start();
        QTimer pace;
        pace.setTimerType(Qt::PreciseTimer);
        QEventLoop loop;
        QObject::connect(&pace, &QTimer::timeout, &loop, [&] {
            // as many events as the clock says are due: 200 a second on average
            const qint64 due = clock.elapsed() * kPerSecond / 1000;
            while (posted < due) {
                const korvel::Variant data = korvel::Variant::ArrayOf(
                    {korvel::Variant(posted),
                     korvel::Variant("R|SOAK|X|10.0000|10.0012|-0.1|0.1")});
                try {
                    context->MonitorEventPost(kSoakEvent, data);
                } catch (const korvel::NumberedError &) {
                    ++failedPosts;
                }
                ++posted;
            }
            if (!selfAfterWarmup && clock.elapsed() >= seconds * 100) {
                selfAfterWarmup = korvel::bench::ResidentKiB(0);
                hostAfterWarmup = korvel::bench::ResidentKiB(setup.HostPid());
            }
            if (clock.elapsed() >= seconds * 1000LL)
                loop.quit();
        });
        pace.start(5);
        loop.exec();
        pace.stop();
        // what is still on its way arrives
        korvel::bench::PumpUntil([&] { return monitor->received >= posted; }, 5000);

        state.counters["posted"] = posted;
        state.counters["received"] = double(monitor->received);
        state.counters["lost"] = double(posted - monitor->received);
        state.counters["out_of_order"] = double(monitor->outOfOrder);
        state.counters["failed_posts"] = double(failedPosts);
        state.counters["teacher_growth_KiB"]
            = double(korvel::bench::ResidentKiB(0) - selfAfterWarmup);
        state.counters["host_growth_KiB"]
            = double(korvel::bench::ResidentKiB(setup.HostPid()) - hostAfterWarmup);
        if (monitor->received != posted || monitor->outOfOrder || failedPosts)
            state.SkipWithError("monitor events were lost, failed or came out of order");
    }
    context->MonitorDetach(monitor);
}
BENCHMARK(BM_MonitorEventSoak)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
